#pragma once

#include "StepStateFile.h"

#include "BuildStep.h"
#include "ProjectSystem.h"

#include <QDateTime>
#include <QHash>
#include <QMap>

#include <functional>
#include <memory>
#include <set>
#include <vector>

class AddressRangeList;
class Builder;
class Idler;
class MemoryMap;
class PropertyValueGroupFile;

// The toolchain-independent project system: how a node takes part in a
// build (its build kind), which properties a node shows, the unity-build
// folders and build-step counts, the outputs of the link step and their
// existence checks, and the file-type rule.  The toolchain project systems
// derive from it and supply the property lists and output names through
// the virtual operations below.
//
// Build kinds (buildKind): 0 none, 1 excluded, 2 C, 3 C++, 4 assembly,
// 5 link input, 7 executable project, 8 library project, 9 staged file or
// staging project, 10 combining project.  Build flags used here: 0x10 the
// children have build steps of their own, 0x400 unity builds off.
class StandardProjectSystem : public ProjectSystem
{
  Q_OBJECT

public:
  enum BuildKind
  {
    NoBuild = 0,
    ExcludedBuild = 1,
    CBuild = 2,
    CppBuild = 3,
    AssemblyBuild = 4,
    LinkInputBuild = 5,
    ExecutableBuild = 7,
    LibraryBuild = 8,
    StagedBuild = 9,
    CombiningBuild = 10
  };
  enum
  {
    ChildrenHaveStepsFlag = 0x10,
    UnityBuildsOffFlag = 0x400
  };

  // loadFileTypes are offered after "Detect" by the load-file types;
  // compilerPropertyXml holds further property definitions, each element
  // with a "tool" attribute ("compiler" and "linker" ones are listed with
  // the compiler or linker classes; one without is dropped).
  StandardProjectSystem(const QStringList &fileTypes, const QStringList &projectTypes,
                        const QString &templatesPath,
                        const QStringList &loadFileTypes = QStringList(),
                        const QString &compilerPropertyXml = QString());
  ~StandardProjectSystem() override;

  // ---- ProjectSystem ----
  PropertyValueList *propertyClasses(ProjectElement *node, const QString &configuration) override;
  // "file_type" when set, else the cached type, else by extension (and the
  // document type of XML files).
  QString fileType(ProjectElement *node, const QString &configuration) override;
  // The absolute output file (also when empty); for an executable then its
  // post-link output and its map file when it makes them; then the
  // toolchain's additional output files.  Appended to names.
  void outputFileNames(ProjectElement *node, const QString &configuration,
                       QStringList &names) override;
  bool isExecutableProject(ProjectElement *node, const QString &configuration) override;
  bool isCompilable(ProjectElement *node, const QString &configuration) override;
  bool isCompiled(ProjectElement *node, const QString &configuration) override;
  bool isExcludedFromBuild(ProjectElement *node, const QString &configuration) override;
  int buildStepCount(ProjectElement *node, const QString &configuration, int flags) override;
  bool isUnityBuildFolder(ProjectElement *node, const QString &configuration,
                          int flags) override;

  // ---- The lists a node shows (each appends a class not listed yet) ----
  // What C, C++ and assembly files share.
  PropertyClassList &commonCompilerPropertyClasses(ProjectElement *node,
                                                   const QString &configuration,
                                                   PropertyClassList &list);
  virtual PropertyClassList &compilerPropertyClasses(ProjectElement *node,
                                                     const QString &configuration,
                                                     PropertyClassList &list);
  virtual PropertyClassList &cppPropertyClasses(ProjectElement *node, const QString &configuration,
                                                PropertyClassList &list);
  virtual PropertyClassList &assemblerPropertyClasses(ProjectElement *node,
                                                      const QString &configuration,
                                                      PropertyClassList &list);
  virtual PropertyClassList &linkerPropertyClasses(ProjectElement *node,
                                                   const QString &configuration,
                                                   PropertyClassList &list);
  virtual void archiverPropertyClasses(ProjectElement *node, const QString &configuration,
                                       PropertyClassList &list);
  // The classes a project of the type shows.
  virtual void projectTypePropertyClasses(ProjectElement *node, const QString &configuration,
                                          PropertyClassList &list, const QString &projectType);
  // projectTypePropertyClasses for every project type, in a fixed order.
  virtual void allProjectTypePropertyClasses(ProjectElement *node, const QString &configuration,
                                             PropertyClassList &list);
  virtual void debugPropertyClasses(ProjectElement *node, const QString &configuration,
                                    PropertyClassList &list);
  virtual void processorPropertyClasses(ProjectElement *node, const QString &configuration,
                                        PropertyClassList &list);
  // Further files a build of the kind makes beside the output.
  virtual void additionalOutputFiles(ProjectElement *node, const QString &configuration, int kind,
                                     const QString &absoluteOutput, QStringList &files);

  // The project properties of the selected target connection, which the
  // debugger lists show first; a name is listed once.
  void addTargetPropertyClass(PropertyClass *property);
  void removeTargetPropertyClass(PropertyClass *property);
  PropertyClass *findTargetPropertyClass(const QString &name) const;
  // The classes this system made, in the order it made them (those it does
  // not register too).
  PropertyClassList ownPropertyClasses() const;

  // ---- Project queries ----
  QString projectType(ProjectElement *node, const QString &configuration);
  bool canBuildInParallel(ProjectElement *project, const QString &configuration);
  QString nodePlatform(ProjectElement *node);
  QString fileCodec(ProjectElement *node);
  int buildKind(ProjectElement *node, const QString &configuration);

  // Depth-first from start: the first file of the type not excluded.
  ProjectElement *findFileOfType(ProjectElement *start, const QString &configuration,
                                 const QString &type);
  PropertyValueGroupFile *propertyGroupsFile(ProjectElement *node, const QString &configuration);
  PropertyValueGroupClass *propertyGroup(ProjectElement *node, const QString &configuration,
                                         const QString &groupName);
  // The file a file-valued property names, in the project directory when
  // relative, handed to the installed opener (the main window); returns
  // the path.
  typedef void (*FileOpener)(const QString &path);
  static void setFileOpener(FileOpener opener);
  QString openPropertyFile(ProjectElement *node, const PropertyClass *property,
                           const QString &configuration);

  // ---- Unity builds and build steps ----
  // Files at and after first (and below the other nodes) split by whether
  // an exclude pattern matches some part of their expanded file name.
  void partitionUnityFiles(ProjectElement *first, const QString &configuration,
                           const QStringList &patterns, NodeList &included, NodeList &excluded);
  void collectOutputFiles(ProjectElement *first, const QString &configuration,
                          QStringList &outputs, bool final, int flags);
  void collectInputFileNames(ProjectElement *first, const QString &configuration,
                             QStringList &names);
  void addFileSteps(ProjectElement *node, const QString &configuration, int flags,
                    std::vector<BuildStep> &steps);

  // ---- Outputs of the link step ----
  bool outputExists(const QString &directory, const QString &fileName, QString &absolutePath,
                    QDateTime &time, Builder *builder, bool quiet);
  bool mapFile(ProjectElement *node, const QString &configuration, const QString &outputPath,
               QString &result);
  bool mapFileExists(ProjectElement *node, const QString &configuration,
                     const QString &outputPath, Builder *builder, bool quiet);
  bool postLinkOutputFile(ProjectElement *node, const QString &configuration,
                          const QString &outputPath, QString &result);
  bool postLinkOutputExists(ProjectElement *node, const QString &configuration,
                            const QString &outputPath, Builder *builder, bool quiet);
  void cleanLinkOutputs(ProjectElement *node, const QString &configuration,
                        const QString &outputPath, bool quiet, Builder *builder);
  // Removes a build output that exists, reporting it unless quiet (a
  // builder that only shows commands is told, and nothing is removed).
  bool removeBuildFile(const QString &path, Builder *builder, bool quiet);

  // ---- Records of what a step ran ----
  // The file beside an output that holds the record of the step that made
  // it: ".<name>.cmd" in the output's directory.
  static QString stepRecordFile(const QString &absoluteOutput);
  // What the commands would run, worked out without running or writing
  // anything: each command's working directory and words, and the errors
  // the project system reported while making them.
  // key names the step among the planned commands kept (empty: none).
  QByteArray plannedStepRecord(Builder *builder, const QByteArray &key,
                               const std::function<void(Builder *)> &commands);
  // The key of a step making absoluteOutput from node.
  QByteArray plannedStepKey(const char *step, ProjectElement *node, const QString &configuration,
                            int kind, int flags, const Builder *builder, const QString &absoluteOutput,
                            const QString &outputFile, const QStringList &inputs);
  // True when the stored record of the step making absoluteOutput equals
  // the planned one; else tells why unless quiet.
  bool stepRecordUnchanged(const QString &absoluteOutput, const QByteArray &record,
                           const QString &outputFile, Builder *builder, bool quiet);
  // The line of a step record that runs linkgen, empty when it runs none.
  static QByteArray linkerScriptCommand(const QByteArray &record);
  // Whether a step may write and remove files itself: not while its
  // commands are only planned or only shown.
  bool writesFiles(const Builder *builder) const;
  // True while plannedStepRecord runs a step's command making: decisions
  // that depend on files (a linker script found up to date) are then
  // taken the one way, so that the record depends on the properties alone.
  bool planningCommands() const { return planningCommands_; }
  bool linkerScriptFile(ProjectElement *node, const QString &configuration, QString &result);

  // ---- Builds --------------------------------------------------------------

  enum NodeBuildFlags
  {
    CleanNodeFlag = 0x1,
    ForceFlag = 0x2,
    NoBuildFlag = 0x4,
    QuietFlag = 0x8,
    InvertedToToolchainFlag = 0x200
  };
  // Builds a project, folder or file in the configuration (see the build
  // flags of ProjectSystem): 1 when it or a child was built, or would be.
  int buildNode(ProjectElement *node, const QString &configuration, Builder *builder,
                Idler *idler, int flags) override;
  // The toolchain's command lines of a compile (kinds 2 to 4), link (7) or
  // archive (8); the base runs nothing.
  virtual void runToolchainStep(ProjectElement *node, const QString &configuration, int kind,
                                const QString &outputFile, const QString &absoluteOutput,
                                const QStringList &inputs, Builder *builder, int flags,
                                bool quiet, bool clean, bool notInverted);
  // The first existing file D/name for the directories D of the list (empty
  // ones skipped), each tried under firstBase, as written and under
  // secondBase; empty when none.
  static QString findFileInDirectories(const QString &firstBase, const QString &secondBase,
                                       const QString &name, const QStringList &directories);
  // An included file: as named, in the directory, then in the node's user
  // include directories, its property-group entries' include directories
  // and its system include directories.
  virtual QString findIncludeFile(const QString &directory, const QString &fileName,
                                  ProjectElement *node, const QString &configuration);
  // The libraries every link of the node takes: those of the chosen
  // property-group entries, then the node's "linker_additional_files".
  virtual QStringList libraryFiles(ProjectElement *node, const QString &configuration);
  // A compiled file's dependency list (cached, else read from its
  // dependency file), an executable's or a library's link inputs.
  void buildDependencies(ProjectElement *node, const QString &configuration, int flags,
                         QStringList &list) override;

  void addBuildKindProperty(PropertyClass *property, int kind);
  bool isBuildKindProperty(ProjectElement *node, const QString &configuration,
                           const PropertyClass *property, int kind) const;
  virtual bool propertiesUnchangedSince(ProjectElement *node, const QString &configuration,
                                        const QDateTime &since, int kind, Builder *builder,
                                        bool quiet);
  bool fileUnchangedSince(ProjectElement *node, const QString &configuration,
                          const QDateTime &since, const QString &propertyName, Builder *builder,
                          bool quiet);
  bool propertyUnchangedSince(ProjectElement *node, const PropertyClass *property,
                              const QString &configuration, const QDateTime &since) const;

  // The make-style dependency file beside an object file: the object's
  // name less its last extension, then ".d" (obj/a.b.o gives obj/a.b.d).
  static QString dependencyFilePath(const QString &objectFile);
  // Whether QDir::cleanPath would give the path back unchanged: absolute,
  // with no empty, "." or ".." part and no slash at its end.
  static bool isCleanAbsolutePath(const QString &path);
  virtual QStringList readDependencyFile(const QString &projectDirectory,
                                         const QString &inputFile, const QString &absoluteOutput);
  // The rule's prerequisites of a dependency file's text ("\ " a blank,
  // "$$" a dollar), relative ones in the project directory.
  static QStringList parseDependencyText(const QString &projectDirectory, const QByteArray &text);
  static void readDependencyEntry(const QString &projectDirectory, QStringList &list,
                                  const QString &entry);
  // True when every dependency exists and none is newer than the output
  // (modification times at the file system's full precision); a dependency
  // equal to skipped is passed over.
  bool dependenciesAreOlder(const QString &projectDirectory, const QString &outputFile,
                            qint64 outputTime, const QStringList &dependencies, Builder *builder,
                            bool quiet, const QString *skipped = nullptr);
  bool propertyUpToDate(ProjectElement *node, const PropertyClass *property,
                        const QString &configuration, const QDateTime &since, Builder *builder,
                        bool quiet, bool checkFile);
  QString printfLibraryVariant(ProjectElement *node, const QString &configuration);
  QString scanfLibraryVariant(ProjectElement *node, const QString &configuration);

  // ---- Memory maps (parsed once, kept until the file or its macros change) --

  // The cached map of the file (owned by the cache), or null when it can't
  // be loaded.
  MemoryMap *loadMemoryMap(const QString &path, const QString &macros, bool preprocess);
  MemoryMap *memoryMap(ProjectElement *node, const QString &configuration);
  virtual MemoryMap *registerDefinitions(ProjectElement *node, const QString &configuration);
  // The project's memory segments as address ranges (kind 1 read-only, 2
  // write-only, 3 no access, else 0), touching ranges of a kind joined.
  bool memoryRanges(ProjectElement *node, const QString &configuration, AddressRangeList &list);
  // The memory map document of the board's segments in
  // "linker_section_placements_segments" ("NAME ACCESS START SIZE" each,
  // ";" between them): null when the property holds no segment.
  QString boardMemoryDefinition(ProjectElement *node, const QString &configuration);
  // Writes that document to the file; false when there is none or the file
  // can't be written.
  bool writeBoardMemoryDefinition(ProjectElement *node, const QString &configuration,
                                  const QString &path);

  // The output check at full precision: the output's time (-1 when it
  // does not exist, reported unless quiet) and its absolute path.
  qint64 outputTimeOf(const QString &directory, const QString &fileName, QString &absolutePath,
                      Builder *builder, bool quiet);
  // Modification time in nanoseconds since the epoch; -1 when missing.
  static qint64 fileTime(const QString &path);
  // fileTime as the up-to-date checks of a build see it: each file looked
  // at once while nothing can have written it (see fileTimesEpoch).
  qint64 buildFileTime(const QString &path);
  // The whole stat of such a look.
  StepStateFile::Stamp buildFileStamp(const QString &path);
  // The first look buildFileStamp takes at a compiled file's input: the
  // stamp the build directory's state took ahead of the first prerequisite
  // of the output's dependency file, when that names this input.
  void primeInputStamp(const QString &absoluteOutput, const QString &input);

  // ---- The state of build directories ----
  // With keepStepStates on, the up-to-date checks take the step records and
  // dependency files beside outputs from each build directory's state (see
  // StepStateFile), reading only the files the state does not know as they
  // are; saveStepStates writes what changed.  Off (the start), every check
  // reads the files.
  void keepStepStates(bool on);
  bool keepsStepStates() const { return stepStates_ != nullptr; }
  bool saveStepStates();
  const QHash<QString, QStringList> &dependencyCache() const { return dependencyCache_; }

  // ---- Planned commands kept between builds ----
  // The commands each step was planned to run, by a key of the step (its
  // kind, flags, node, files and configuration).  A program that knows
  // every input of the planning (the files it read, the environment, the
  // command line, the engine itself) to be as it was when the commands
  // were planned sets reuse, and the steps take their commands from here
  // instead of planning them; a step not found is planned and added.
  // watch, when set, is called with true before a step's planning and
  // false after it, for the program to note what the planning reads.
  struct PlannedCommands
  {
    QHash<QByteArray, QByteArray> records;
    bool reuse = false;
    bool changed = false;
    int reused = 0, planned = 0;
    std::function<void(bool)> watch;
  };
  // Null (the start): every step is planned.  The commands outlive the build.
  void usePlannedCommands(PlannedCommands *planned) { plannedCommands_ = planned; }

protected:
  void forgetBuildValues() override;

private:
  void createBuildPropertyClasses(const QStringList &loadFileTypes,
                                  const QString &compilerPropertyXml);
  // Appends the registered classes of those names not listed yet.
  void appendNamed(PropertyClassList &list, std::initializer_list<const char *> names) const;
  // The output check of a node kind with its dependencies; absoluteOutput
  // receives the resolved output.
  bool outputUpToDate(ProjectElement *node, const QString &configuration, int kind,
                      const QString &outputFile, const QStringList &dependencies, int result,
                      Builder *builder, bool quiet, QString &absoluteOutput);
  bool compiledFileUpToDate(ProjectElement *node, const QString &configuration, int kind,
                            const QString &outputFile, const QString &inputFile, int result,
                            Builder *builder, bool quiet, QString &absoluteOutput);
  int buildUnityFolder(ProjectElement *folder, const QString &configuration, Builder *builder,
                       Idler *idler, int flags, int result);
  int compileNode(ProjectElement *node, const QString &configuration, int kind, Builder *builder,
                  Idler *idler, int flags, int result);
  // The commands of a compile, from the pre-compile to the post-compile
  // command, and of a link or archive.
  void runCompileCommands(ProjectElement *node, const QString &configuration, int kind,
                          const QString &outputFile, const QString &absoluteOutput,
                          QString inputFile, Builder *builder, int flags, bool quiet, bool clean);
  void runLinkCommands(ProjectElement *node, const QString &configuration, int kind,
                       const QString &outputFile, const QString &absoluteOutput,
                       const QStringList &inputs, Builder *builder, int flags, bool quiet,
                       bool clean);
  int linkOrArchive(ProjectElement *node, const QString &configuration, int kind,
                    Builder *builder, Idler *idler, int flags, int result);
  int stageFile(ProjectElement *node, const QString &configuration, Builder *builder,
                Idler *idler, int flags, int result);
  int combine(ProjectElement *node, const QString &configuration, Builder *builder, Idler *idler,
              int flags, int result);
  // The read-only command of a staged or combined output, then the end of
  // its group; 0 when the copy failed.
  int finishCopy(ProjectElement *node, const QString &configuration, const QString &directory,
                 const QString &absoluteOutput, const QString &readOnly, Builder *builder);
  int buildExternalProject(ProjectElement *node, const QString &configuration, Builder *builder,
                           int flags);
  bool runUserCommand(ProjectElement *node, const QString &configuration, const QString &title,
                      const QString &commandProperty, const QString &directoryProperty,
                      const MacroMap &macros, Builder *builder);

  std::vector<std::unique_ptr<PropertyClass>> buildClasses_;
  PropertyClassList xmlCompilerClasses_;
  PropertyClassList xmlLinkerClasses_;
  PropertyClassList targetPropertyClasses_;
  std::set<const PropertyClass *> buildKindProperties_[11];
  QHash<QString, QStringList> dependencyCache_;
  // What the lines of dependency files that go on a rule name, by project
  // directory and text, for one build.
  QHash<QString, QHash<QByteArray, QStringList>> dependencyLines_;
  struct CachedMemoryMap
  {
    std::shared_ptr<MemoryMap> map;
    QString macros;
  };
  QMap<QString, CachedMemoryMap> memoryMaps_;
  // Times of dependencies outside the project (system and library headers,
  // which a build does not write), for one build.
  QHash<QString, qint64> outsideFileTimes_;
  int outsideFileTimesGeneration_ = -1;
  // The build kinds of files, worked out once per build.
  QHash<QPair<const ProjectElement *, QString>, int> buildKinds_;
  // The file each object of an executable's build came from, by project,
  // configuration and object name: a second file of the same object is
  // refused before either compile writes it.
  struct ObjectKey
  {
    const ProjectElement *project;
    QString configuration;
    QString object;
    bool operator==(const ObjectKey &other) const
    {
      return project == other.project && configuration == other.configuration && object == other.object;
    }
  };
  friend size_t qHash(const ObjectKey &key, size_t seed)
  {
    return qHashMulti(seed, key.project, key.configuration, key.object);
  }
  QHash<ObjectKey, const ProjectElement *> objectSources_;
  int uncachedBuildKind(ProjectElement *node, const QString &configuration);
  // The stats buildFileTime has seen since fileTimesEpoch last changed.
  QHash<QString, StepStateFile::Stamp> fileTimes_;
  std::unique_ptr<StepStateFile> stepStates_;
  // A file beside an output as read (false: not there); fileBesideOutput
  // through the state when one is kept.
  static bool readBesideOutput(const QString &absoluteOutput, StepStateFile::Part part,
                               QByteArray &bytes);
  bool fileBesideOutput(const QString &absoluteOutput, StepStateFile::Part part, QByteArray &bytes);
  // The generation of the files that the state's stamps taken ahead belong
  // to: one for each stretch of a build in which file times are kept (they
  // end where the build may have written files), none (0) outside.
  quint64 filesGeneration() const { return cachingFileTimes ? quint64(uint(fileTimesEpoch)) + 1 : 0; }
  int fileTimesSeen_ = -1;

  bool planningCommands_ = false;
  PlannedCommands *plannedCommands_ = nullptr;

  bool excludedByProperty(ProjectElement *node, const QString &configuration);
  QStringList unityExcludePatterns(ProjectElement *folder, const QString &configuration);
};
