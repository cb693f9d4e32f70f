#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class ARMNodeProperties;
class Builder;
class ProjectElement;

// The pieces of the link and archive steps of ARM projects: the linker-script
// generation by linkgen and when it is due, the debug I/O library variant,
// indirect (response) files, gap fill and the archive command.
class ARMLinkSteps
{
public:
  // The ";"-joined stack and heap symbols linkgen adds to the script.
  static QString linkgenSymbols(const ARMNodeProperties &node);

  struct ScriptInputs
  {
    QString installationDirectory;
    QString memoryMapFile;
    QString sectionPlacementFile; // empty: none
    QString scriptFile;
  };
  // The linkgen command that writes the script.
  static QStringList linkgenCommand(const ARMNodeProperties &node, const ScriptInputs &inputs);

  // What decides whether a generated script is still good.
  struct ScriptState
  {
    int buildFlags = 0; // 0x1 rebuild, 0x2 force
    bool scriptExists = false;
    bool memoryMapOlder = false;        // than the script
    bool propertiesUnchanged = false;   // the memory-map and stack/heap properties
    bool hasSectionPlacement = false;
    bool sectionPlacementOlder = false; // than the script
    bool placementPropertiesUnchanged = false;
  };
  static bool scriptUpToDate(const ScriptState &state);
  // Regenerated unless up to date and the build is no rebuild.
  static bool scriptNeedsGenerating(const ScriptState &state);
  // The properties whose change makes the script out of date.
  static QStringList scriptProperties();
  static QStringList placementProperties();

  // The debug I/O library variant ("mempoll", "dcc", "bkpt" or empty); ok
  // false with "DCC" on a core that has none.
  static QString debugIOVariant(const ARMNodeProperties &node, bool *ok);

  // The low byte of a gap-fill value in any C base as "0x" and two digits,
  // or empty when that byte is 0 or the text is no number.
  static QString gapFill(const QString &value);

  // The text of an indirect file: one double-quoted name a line, backslashes
  // and double quotes escaped with a backslash.
  static QByteArray indirectFileText(const QStringList &names);
  static QString indirectFileName(const QString &outputPath, const QString &intermediateDirectory);
  // Writes the file; false after "Cannot open file: " to the builder.
  static bool writeIndirectFile(const QString &file, const QStringList &names, Builder *builder);

  // The link step of an executable project.
  struct LinkStep
  {
    const ARMNodeProperties *node = nullptr;
    ProjectElement *element = nullptr;
    QString configuration;
    Builder *builder = nullptr;
    int buildFlags = 0;
    QString outputFile;
    QString outputPath;
    QStringList inputs;
    QString projectDirectory;
    QString intermediateDirectory;
    QString installationDirectory;
    QString toolchainDirectory;
    QString ownLinkerScript;      // the project's own script, or empty
    QString memoryMapFile;        // the project's memory map, or empty
    QString sectionPlacementFile; // empty: none
    QString printfVariant, scanfVariant;
    std::function<bool()> stopped;
    // Writes the temporary memory map from the placement segments.
    std::function<bool(const QString &path)> writeSegmentMemoryMap;
    // The link patch command, run after the gap fill.
    std::function<void()> runLinkPatchCommand;
    // Whether none of the properties changed since the file was written.
    std::function<bool(const QStringList &properties, const QString &file)> propertiesUnchanged;
    std::function<QString(const QString &)> expandMacros;
    std::function<bool(const QString &file, QStringList &options)> loadOptionsFile;
    // False while the commands are only planned or shown: no indirect file
    // or memory map is written.  planned: the linker script is taken as
    // needing its generation, whatever the files say.
    bool writesFiles = true;
    bool planned = false;
  };
  static void link(const LinkStep &step);
  // The memory-map document of "NAME ACCESS START SIZE;..." segments; the
  // null text when there is no segment.
  static QString segmentMemoryMap(const QString &segments);
  // Writes segmentMemoryMap; false without a segment or when the file cannot
  // be written.
  static bool writeSegmentMemoryMap(const QString &segments, const QString &path);
  // The library list of a link: libraries of the light runtime in the
  // installation become their "_small.a" variants.
  static QStringList smallLibraryFiles(const QStringList &files, const QString &installationDirectory);
  // The library-name part after the standard library directory.
  static QStringList standardLibraries(const ARMNodeProperties &node, const QString &debugIOVariant);

  // The archive step of a library project.
  struct ArchiveStep
  {
    const ARMNodeProperties *node = nullptr;
    ProjectElement *element = nullptr;
    QString configuration;
    Builder *builder = nullptr;
    QString outputFile;
    QString outputPath;
    QStringList inputs;
    QString projectDirectory;
    QString intermediateDirectory;
    QString toolchainDirectory;
    std::function<bool()> stopped;
    // False while the commands are only planned or shown: the old archive
    // stays and no indirect file is written.
    bool writesFiles = true;
  };
  static void archive(const ArchiveStep &step);
};
