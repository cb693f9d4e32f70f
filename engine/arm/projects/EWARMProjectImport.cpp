/*
 * Turns ewp project files and eww workspaces into a new solution with the help of the shared
 * ProjectImport. A single project file goes through importConfigurations once, a workspace sends
 * each of its projects there, and finishSolution then writes or abandons the result. The first
 * configuration creates the project and, for an executable, its device template; that
 * configuration and the later ones then set output, include, definition and library values. Files
 * are added last, and addFile collects their paths in importedPaths_ so that template files of the
 * same name can be dropped. Settings and elements that are not read go to the import report.
 */
#include "EWARMProjectImport.h"

#include "ProjectElement.h"
#include "ProjectImport.h"
#include "ProjectSystem.h"
#include "ProjectTemplates.h"
#include "PropertyClass.h"

#include <QFileInfo>

namespace {

const QString common = QStringLiteral("Common");

// Indexed by the "Variant" number, so the order of the entries matters and an insertion would
// shift the cores after it. Index 38 is "Cortex-M3", both 39 and 40 are "Cortex-M4", and index 28
// has an empty name.
const char *const cores[54] = {
  "ARM7TDMI", "ARM7TDMI-S", "ARM710T", "ARM720T", "ARM740T", "ARM7EJ-S", "ARM9TDMI", "ARM920T",
  "ARM922T", "ARM940T", "ARM9E", "ARM9E-S", "ARM926EJ-S", "ARM946E-S", "ARM966E-S", "ARM968E-S",
  "ARM10E", "ARM1020E", "ARM1022E", "ARM1026EJ-S", "ARM1136J", "ARM1136J-S", "ARM1136JF",
  "ARM1136JF-S", "ARM1176J", "ARM1176J-S", "ARM1176JF", "ARM1176JF-S", "", "SC000", "SC100", "SC300",
  "XScale", "XScale-IR7", "Cortex-M0", "Cortex-M0+", "Cortex-M1", "Cortex-MS1", "Cortex-M3",
  "Cortex-M4", "Cortex-M4", "Cortex-M7", "Cortex-R4", "Cortex-R4F", "Cortex-R5", "Cortex-R5",
  "Cortex-R7", "Cortex-R7F", "Cortex-A5", "Cortex-A5", "Cortex-A7", "Cortex-A8", "Cortex-A9",
  "Cortex-A15"};

// Takes the file name up to its first dot, so "app.test.ewp" gives "app". It names solutions as
// well as projects.
QString solutionName(const QString &path)
{
  return QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0);
}

QString directoryOf(const QString &path)
{
  return QFileInfo(path).absolutePath();
}

// Backslashes are turned first, then the project directory macro becomes ".": "$PROJ_DIR$\lib\a.a"
// ends as "./lib/a.a", relative to the directory the project is created with.
QString projectPath(QString text)
{
  text = ProjectImport::normalisePath(text);
  text.replace(QLatin1String("$PROJ_DIR$"), QLatin1String("."));
  return text;
}

// An option without states gives an empty string, which toInt() turns into 0, so a missing flag
// counts as off.
QString first(const QStringList &states)
{
  return states.isEmpty() ? QString() : states.first();
}

// The options of the tools that the import reads; the others are named in
// the report.
const QMap<QString, QStringList> &readOptions()
{
  // This table decides which settings blocks are read and which options are reported as not
  // imported. An option read further down has to be listed here too, or the report would name it
  // although it was used.
  static const QMap<QString, QStringList> options = {
    {"General", {"OGCoreOrChip", "OGChipSelectEditMenu", "Variant", "GOutputBinary", "ExePath"}},
    {"ICCARM", {"CCDefines", "CCIncludePath2"}},
    {"ILINK", {"IlinkAdditionalLibs"}},
    {"IARCHIVE", {"IarchiveOverride", "IarchiveOutput"}},
  };
  return options;
}

} // namespace

QString EWARMProjectImport::coreName(int variant)
{
  // The bound has to match the size of the cores table, since the next step indexes it directly.
  if (variant < 0 || variant >= 54)
    return QStringLiteral("None");
  return QString::fromLatin1(cores[variant]);
}

QString EWARMProjectImport::importProject(const QString &filePath)
{
  // The document is read before the solution is created, so an unreadable file throws without
  // leaving a new solution behind.
  const QDomDocument document = ProjectImport::readXMLDocument(filePath);
  ProjectElement *solution = import_.system().newSolution(solutionName(filePath), directoryOf(filePath));
  const bool done = importConfigurations(filePath, document, solution);
  return import_.finishSolution(solution, done);
}

QString EWARMProjectImport::importWorkspace(const QString &filePath)
{
  const QDomDocument workspace = ProjectImport::readXMLDocument(filePath);
  ProjectElement *solution = import_.system().newSolution(solutionName(filePath), directoryOf(filePath));
  const QDomElement root = workspace.documentElement();
  import_.noteUnread(filePath, root, {"project", "batchBuild"});
  // All projects of the workspace share one solution. Entries with an empty or missing path are
  // skipped.
  for (const QDomElement &project : ProjectImport::childElements(root, QStringLiteral("project"))) {
    QString path = ProjectImport::normalisePath(ProjectImport::childText(project, QStringLiteral("path")));
    path.replace(QLatin1String("$WS_DIR$"), QLatin1String("."));
    if (path.isEmpty())
      continue;
    // Relative paths are taken from the workspace's directory, not the current one:
    // "$WS_DIR$\app\app.ewp" becomes "./app/app.ewp" and then gets that directory in front.
    if (QFileInfo(path).isRelative())
      path = directoryOf(filePath) + QLatin1Char('/') + path;
    const QDomDocument document = ProjectImport::readXMLDocument(path);
    // One project whose template choice is declined abandons the whole solution, including the
    // projects imported before it.
    if (!importConfigurations(path, document, solution))
      return import_.finishSolution(solution, false);
  }
  return import_.finishSolution(solution, true);
}

bool EWARMProjectImport::importConfigurations(const QString &filePath, const QDomDocument &document,
                                              ProjectElement *solution)
{
  ProjectSystem &system = import_.system();
  const QDomElement root = document.documentElement();
  import_.noteUnread(filePath, root, {"fileVersion", "configuration", "file", "group"});
  const QList<QDomElement> configurations = ProjectImport::childElements(root, QStringLiteral("configuration"));
  // The names are collected before the main loop because the first configuration already hands the
  // full list to the template.
  QStringList names;
  for (const QDomElement &c : configurations) {
    const QString name = ProjectImport::childText(c, QStringLiteral("name"));
    if (!name.isEmpty())
      names << name;
  }
  const QString projectName = solutionName(filePath);
  ProjectElement *project = nullptr;
  // The paths belong to one project; left over from the previous project of a workspace, they
  // would drop template files that this project did not replace.
  importedPaths_.clear();

  for (const QDomElement &c : configurations) {
    import_.noteUnread(filePath, c, {"name", "toolchain", "debug", "settings"});
    bool chip = false;
    QString device, core, exePath, archiveOverride, archiveOutput;
    bool library = false;
    QStringList defines, includes, libraries;
    // The settings blocks are visited in document order, and the values they yield are gathered in
    // locals and applied once the loop is done.
    for (const QDomElement &settings : ProjectImport::descendantElements(c, QStringLiteral("settings"))) {
      const QString tool = ProjectImport::childText(settings, QStringLiteral("name"));
      const QDomElement data = ProjectImport::childElement(settings, QStringLiteral("data"));
      if (!readOptions().contains(tool)) {
        import_.note(filePath, settings, QStringLiteral("settings %1 not imported").arg(tool));
        continue;
      }
      QStringList unread;
      for (const QDomElement &option : ProjectImport::childElements(data, QStringLiteral("option"))) {
        const QString name = ProjectImport::childText(option, QStringLiteral("name"));
        // An unread option is named when it has at least one non-empty state, and once per
        // settings block, so options left blank do not fill the report.
        if (!readOptions().value(tool).contains(name) &&
            !ProjectImport::optionStates(data, name).isEmpty() && !unread.contains(name))
          unread << name;
      }
      if (!unread.isEmpty())
        import_.note(filePath, settings,
                     QStringLiteral("%1 options not imported: %2").arg(tool, unread.join(QStringLiteral(", "))));
      if (tool == QLatin1String("General")) {
        chip = first(ProjectImport::optionStates(data, QStringLiteral("OGCoreOrChip"))).toInt() != 0;
        // The device is what follows the first blank of the menu entry: "AB12 Maker AB12" gives
        // "Maker AB12". An entry without a blank gives an empty device.
        const QString menu = first(ProjectImport::optionStates(data, QStringLiteral("OGChipSelectEditMenu")));
        const int blank = int(menu.indexOf(QLatin1Char(' ')));
        device = blank < 0 ? QString() : menu.mid(blank + 1);
        const QStringList variant = ProjectImport::optionStates(data, QStringLiteral("Variant"));
        // A missing "Variant" leaves the core empty, while a state that is not a number converts
        // to 0 and so selects the first core of the table.
        core = variant.isEmpty() ? QString() : coreName(variant.first().toInt());
        library = first(ProjectImport::optionStates(data, QStringLiteral("GOutputBinary"))).toInt() != 0;
        exePath = first(ProjectImport::optionStates(data, QStringLiteral("ExePath")));
      } else if (tool == QLatin1String("ICCARM")) {
        defines = ProjectImport::optionStates(data, QStringLiteral("CCDefines"));
        includes = ProjectImport::optionStates(data, QStringLiteral("CCIncludePath2"));
      } else if (tool == QLatin1String("ILINK")) {
        libraries = ProjectImport::optionStates(data, QStringLiteral("IlinkAdditionalLibs"));
      } else if (tool == QLatin1String("IARCHIVE") && library) {
        // The library flag comes from the "General" block, so archive options count when that
        // block stands before this one in the configuration.
        archiveOverride = first(ProjectImport::optionStates(data, QStringLiteral("IarchiveOverride")));
        archiveOutput = first(ProjectImport::optionStates(data, QStringLiteral("IarchiveOutput")));
      }
    }
    // A configuration with a name other than Common, Debug or Release has its values stored under
    // Common. The lists of several such configurations are therefore joined there by
    // setImportedList.
    const QString configuration =
        ProjectImport::settingsConfiguration(ProjectImport::childText(c, QStringLiteral("name")));
    // The first configuration decides for the whole project whether it is a library or an
    // executable and which device or core its template is chosen for.
    const bool firstConfiguration = project == nullptr;
    if (firstConfiguration) {
      project = system.newProject(solution, projectName, directoryOf(filePath),
                                  library ? QStringLiteral("Library") : QStringLiteral("Executable"));
      // The solution's configurations are handled and the index renewed before the template is
      // instantiated for the same names.
      for (const QString &name : names)
        ProjectTemplates::configurationOf(system, solution, name);
      system.reindex();
      if (!library) {
        // The chip's device name is looked up when the file selects a chip, the core's name
        // otherwise. False means that no template was chosen, and it travels up to finishSolution,
        // which then writes nothing.
        if (!import_.instantiateDeviceTemplate(chip ? device : core, solution, project,
                                               names.join(QLatin1Char(';'))))
          return false;
      } else {
        // A library gets no template, so its core type is set here. A core that the property does
        // not list, such as "None" or an empty name, falls back to Cortex-M3.
        const PropertyClass *coreType = system.propertyClass(QStringLiteral("arm_core_type"));
        QString value = core;
        if (!coreType || !coreType->enumerationValues().contains(value))
          value = QStringLiteral("Cortex-M3");
        system.setLocalValue(project, QStringLiteral("arm_core_type"), common, value);
      }
    }
    if (library) {
      QString output;
      if (archiveOverride == QLatin1String("1")) {
        // The name is a Windows path like every other path of the file.
        output = projectPath(archiveOutput);
      } else {
        // Without an override the archive is named after the project in the executable directory:
        // "Debug\Exe" and project "demo" give "Debug/Exe/demo.a".
        output = ProjectImport::normalisePath(exePath) + QLatin1Char('/') + projectName + QStringLiteral(".a");
      }
      system.setLocalValue(project, QStringLiteral("build_output_file_name"), configuration, output);
    }
    // The CMSIS directory goes in front of the file's own include paths. A configuration without
    // include paths leaves the property as the template set it.
    if (!includes.isEmpty()) {
      QStringList list{QStringLiteral("$(PackagesDir)/CMSIS_4/CMSIS/Include")};
      for (const QString &state : includes) {
        QString entry = ProjectImport::normalisePath(ProjectImport::simplified(state));
        // The path has been normalised by now, so "portable\IAR" matches as well. addFile makes
        // the same replacement, which keeps include directories and source files on the same port.
        entry.replace(QLatin1String("portable/IAR"), QLatin1String("portable/GCC"));
        entry.replace(QLatin1String("$PROJ_DIR$"), QLatin1String("."));
        list << entry;
      }
      import_.setImportedList(project, QStringLiteral("c_user_include_directories"), configuration,
                           list.join(QLatin1Char(';')));
    }
    if (!defines.isEmpty())
      import_.setImportedList(project, QStringLiteral("c_preprocessor_definitions"), configuration,
                           defines.join(QLatin1Char(';')));
    if (!libraries.isEmpty()) {
      QStringList list;
      for (const QString &state : libraries)
        list << projectPath(state);
      import_.setImportedList(project, QStringLiteral("linker_additional_files"), configuration,
                           list.join(QLatin1Char(';')));
    }
  }
  // A file without configurations creates no project but does not count as a failure, so a
  // workspace goes on with its next entry.
  if (!project)
    return true;
  // The order matters: addFiles fills importedPaths_, which the next call compares with the
  // template's files, and the index is renewed after both have changed the tree.
  addFiles(filePath, root, project, nullptr);
  import_.dropTemplateFilesReplacedBy(project, importedPaths_);
  system.reindex();
  return true;
}

// Walks the children in document order and calls itself for nested groups. A null folder stands
// for the top level, where groups become folders of the project itself and loose files go into
// "Source Files".
void EWARMProjectImport::addFiles(const QString &filePath, const QDomElement &parent,
                                  ProjectElement *project, ProjectElement *folder)
{
  ProjectSystem &system = import_.system();
  for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
    if (e.tagName() == QLatin1String("file")) {
      ProjectElement *into = folder ? folder : system.findOrCreateFolder(project, QStringLiteral("Source Files"), QString());
      addFile(filePath, e, into);
    } else if (e.tagName() == QLatin1String("group")) {
      import_.noteUnread(filePath, e, {"name", "file", "group"});
      ProjectElement *sub = system.findOrCreateFolder(folder ? folder : project,
                                                      ProjectImport::childText(e, QStringLiteral("name")), QString());
      addFiles(filePath, e, project, sub);
    }
  }
}

void EWARMProjectImport::addFile(const QString &filePath, const QDomElement &file, ProjectElement *folder)
{
  import_.noteUnread(filePath, file, {"name"});
  // The separators are turned before the replacements below, which look for forward slashes.
  QString path = ProjectImport::normalisePath(ProjectImport::childText(file, QStringLiteral("name")));
  path.replace(QLatin1String("portable/IAR"), QLatin1String("portable/GCC"));
  path.replace(QLatin1String("$PROJ_DIR$"), QLatin1String("."));
  if (path.isEmpty())
    return;
  auto *node = new ProjectElement("file");
  ProjectSystem::appendChild(folder, node);
  ProjectSystem::setFileName(node, path);
  // Records the rewritten path; the file name at its end is what later decides whether a template
  // file gives way.
  importedPaths_ << path;
  // Such files stay visible in the project but are left out of the build in all configurations.
  // The test is case-sensitive and looks at the whole path, so "./src/startup_x.c" is excluded and
  // "./src/boot.S" is not.
  if (path.endsWith(QLatin1String(".s")) || path.contains(QLatin1String("startup")))
    import_.system().setLocalValue(node, QStringLiteral("build_exclude_from_build"), common,
                                   QStringLiteral("Yes"));
}
