/*
 * Holds a solution as a tree of ProjectElement nodes and works out property values, macros, paths,
 * build order and output names from it. A value is sought from a node upwards through its
 * configuration children, then its macros are expanded with a map that macros() builds from the
 * node, its project and its solution. While cachingMacros_ is on, values, macro maps and output
 * names are remembered, and forgetBuildValues has to follow a change to what they were made from.
 * Maps of projects, solutions and inherited configurations are derived from the tree, so
 * structural edits and renames call reindex or rebuildInheritedConfigurations. Logged property
 * edits stand newest first with the earlier state, which lets the revert methods undo them in
 * turn. The open tree belongs to this object and can be exchanged as a whole with one parked tree.
 */
#include "ProjectSystem.h"

#include "FileUtilities.h"
#include "MacroPropertyClass.h"
#include "PackageArchiveInterface.h"
#include "Path.h"
#include "ProductIdentity.h"
#include "ProjectElement.h"
#include "ProjectLoadProgressInterface.h"
#include "PropertyGroupFileCache.h"
#include "PropertyGroupFileOperations.h"
#include "PropertyValueGroupClass.h"
#include "PropertyValueGroupValue.h"
#include "PropertyValueList.h"
#include "SystemMacros.h"
#include "TextHelpers.h"
#include "Wildcards.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// The names in a directory that are files (directories: false) or
// directories (true), links taken as what they lead to and broken links,
// devices, pipes and sockets left out, hidden names included, in the
// order of QDir::Name; "." and ".." never.  As QDir::entryList with
// QDir::Hidden and QDir::Files or QDir::Dirs | QDir::NoDotAndDotDot, but
// with a stat only for the names whose kind the listing itself does not
// give (links, and file systems that give no kinds): a dynamic folder's
// directory is listed every time its solution opens.
QStringList directoryEntries(const QString &directory, bool directories)
{
  QStringList names;
  const QByteArray path = QFile::encodeName(directory);
  DIR *dir = ::opendir(path.constData());
  if (!dir)
    return names;
  // One buffer serves every stat: it is cut back to the directory and its slash before the next
  // name is added, so "/a/" becomes "/a/x" and then "/a/y".
  QByteArray full = path + '/';
  const qsizetype base = full.size();
  while (const struct dirent *entry = ::readdir(dir)) {
    const char *name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
      continue;
    unsigned char type = entry->d_type;
    // stat follows links, so a link to a file counts as a file. A name whose target is gone fails
    // the stat and is left out.
    if (type == DT_LNK || type == DT_UNKNOWN) {
      full.truncate(base);
      full += name;
      struct stat st;
      if (::stat(full.constData(), &st) != 0)
        continue;
      // Whatever is neither a regular file nor a directory stays DT_UNKNOWN, which matches neither
      // of the kinds asked for below.
      type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_UNKNOWN;
    }
    if (type == (directories ? DT_DIR : DT_REG))
      names << QFile::decodeName(name);
  }
  ::closedir(dir);
  // readdir gives no fixed order, so the names are sorted by code unit, with case counting: "B"
  // comes before "a". The nodes made from the listing then keep the same order from one opening to
  // the next.
  std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.compare(b) < 0; });
  return names;
}

// The most recently constructed project system. The destructor clears it only if it still points
// to the object being destroyed, so a newer one stays reachable.
ProjectSystem *theProjectSystem = nullptr;

// The macros addNodeMacros sets, in the order of nodeMacroValues.
const char *const nodeMacroNames[] = {"ProjectNodeName", "InputDir",  "InputName",   "InputFileName",
                                      "InputExt",        "InputPath", "RelInputPath"};

// What stands for the node's own macro i in a text expanded for all files
// of a parent.
QString nodeMacroMark(int i)
{
  // Three characters: an opening control character, a letter for the index and a closing one.
  // Index 2 gives the letter C between the two. expandMacros relies on this length when it steps
  // over a mark.
  return QString(QChar(1)) + QChar(char16_t(u'A' + i)) + QChar(2);
}

// A text whose expansion takes the node's macros only as they are: no
// reference holds a reference (which would expand what it gives again), no
// date or time macro (which gives another value at another time) and no
// mark.
bool plainTemplateText(const QString &text)
{
  // The test looks at the whole text, not just at references, so a plain file name with "Time" in
  // it also fails. That costs speed alone, as the caller then expands the text in the ordinary
  // way.
  if (text.contains(QLatin1String("Date")) || text.contains(QLatin1String("Time")) ||
      text.contains(QChar(1)) || text.contains(QChar(2)))
    return false;
  // Depth counts the brackets open inside a reference. "$(A)/$(B)" goes 1, 0, 1, 0 and passes,
  // while "$(A$(B))" meets its second dollar at depth 1 and fails.
  int depth = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('$')) {
      if (depth > 0)
        return false;
      if (i + 1 < text.size() && text[i + 1] == QLatin1Char('(')) {
        depth = 1;
        ++i;
      }
    } else if (depth > 0 && c == QLatin1Char('(')) {
      ++depth;
    } else if (depth > 0 && c == QLatin1Char(')')) {
      --depth;
    }
  }
  return true;
}

// A node value that stands in for its mark unchanged.
bool plainMacroValue(const QString &value)
{
  // A value such as "a(1).c" fails here, and expandMacros then does a full expansion for that file
  // instead of filling in the marks.
  for (const QChar c : value)
    if (c == QLatin1Char('$') || c == QLatin1Char('(') || c == QLatin1Char(')') ||
        c == QLatin1Char(':') || c == QChar(1) || c == QChar(2))
      return false;
  return true;
}
// One hook for the whole process, shared by all project systems. It is null until set, so it is
// tested before each call.
ProjectSystem::ItemUpdateHook itemUpdateHook = nullptr;

// The base configuration: a lookup turns to it on each level after the configuration itself and
// those it inherits.
const QString common()
{
  return QStringLiteral("Common");
}

// "src/main.c" gives "main.c", a text without a slash comes back whole, and a text that ends in a
// slash gives an empty one.
QString lastComponent(const QString &text)
{
  int slash = int(text.lastIndexOf(QLatin1Char('/')));
  return slash < 0 ? text : text.mid(slash + 1);
}

// Empty parts vanish, so "a;;b;" gives a and b.
QStringList splitNonEmpty(const QString &text, QChar separator)
{
  return text.split(separator, Qt::SkipEmptyParts);
}

// The element children of a node that are tree nodes, in order.
template <typename Visit> void forEachChild(const ProjectElement *node, Visit visit)
{
  if (!node)
    return;
  // The next sibling is taken before the visit, so a visitor may remove or delete the child it is
  // given. removeConfigurationEverywhere depends on this. Children that are not tree nodes are
  // stepped over.
  for (XMLNode *child = node->firstChild; child;) {
    XMLNode *next = child->nextSibling;
    if (auto *element = ProjectElement::of(child))
      visit(element);
    child = next;
  }
}

// A node counts as within itself. The walk follows parent links, so it has to run while the nodes
// between the two still exist.
bool isWithin(const ProjectElement *node, const ProjectElement *top)
{
  for (const ProjectElement *at = node; at; at = ProjectSystem::parent(at))
    if (at == top)
      return true;
  return false;
}

// Names the loop from the repeated node round to itself: with A, B, C on the stack and B met
// again, the result is B, C, B. If the node is not on the stack, its name alone is given.
QStringList cycleNames(const ProjectSystem::NodeList &stack, const ProjectElement *again)
{
  QStringList names;
  int from = int(stack.indexOf(const_cast<ProjectElement *>(again)));
  for (int i = from; i >= 0 && i < stack.size(); ++i)
    names << ProjectSystem::nodeName(stack[i]);
  names << ProjectSystem::nodeName(const_cast<ProjectElement *>(again));
  return names;
}

} // namespace

// ---- Construction ---------------------------------------------------------

ProjectSystem::ProjectSystem(const QStringList &fileTypes, const QStringList &projectTypes,
                             const QString &templatesPath)
  : templatesPath_(templatesPath), groupFiles_(new PropertyGroupFileCache)
{
  // A table of its own is made only when the process has none yet. systemMacros prefers the
  // process-wide table whenever there is one.
  if (!SystemMacros::instance())
    ownMacros_.reset(new SystemMacros);
  createPropertyClasses(fileTypes, projectTypes);
  theProjectSystem = this;
}

// Both trees go, the open one and the parked one. No signal is sent from here, unlike
// closeSolution.
ProjectSystem::~ProjectSystem()
{
  // The project system owns the loaded tree; nothing of it outlives it.
  delete root_;
  root_ = nullptr;
  delete parked_.root;
  parked_.root = nullptr;
  if (theProjectSystem == this)
    theProjectSystem = nullptr;
}

ProjectSystem *ProjectSystem::instance()
{
  return theProjectSystem;
}

void ProjectSystem::setItemUpdateHook(ItemUpdateHook hook)
{
  itemUpdateHook = hook;
}

// The process-wide table is asked for on every call, so one that is created after this object
// takes over from ownMacros_.
SystemMacros *ProjectSystem::systemMacros() const
{
  SystemMacros *macros = SystemMacros::instance();
  return macros ? macros : ownMacros_.get();
}

// The map passed is empty, so nothing of a node or its project is known here. Node macros need
// expandMacros.
QString ProjectSystem::expandGlobalMacros(const QString &text) const
{
  if (!text.contains(QLatin1Char('$')))
    return text;
  return systemMacros()->expandMacros(MacroMap(), text, true, true);
}

// The time stamped on change log entries. A clock set in clock_ therefore also decides what
// revertChangesSince counts as late enough.
QDateTime ProjectSystem::now() const
{
  return clock_ ? clock_() : QDateTime::currentDateTime();
}

// Keeps the class alive in owned_ whether or not it is registered. An unregistered class can be
// used through its member pointer, but propertyClass does not find it by name.
PropertyClass *ProjectSystem::make(PropertyClass *propertyClass, bool registered)
{
  owned_.emplace_back(propertyClass);
  if (registered)
    registerPropertyClass(propertyClass);
  return propertyClass;
}

// The choices of the three flag properties. Their default, "None", stands outside this list.
QStringList ProjectSystem::paletteColorNames()
{
  static const QStringList names{
      QStringLiteral("Red"),         QStringLiteral("Orange"),      QStringLiteral("Peach"),
      QStringLiteral("Yellow"),      QStringLiteral("Green"),       QStringLiteral("Teal"),
      QStringLiteral("Olive"),       QStringLiteral("Blue"),        QStringLiteral("Purple"),
      QStringLiteral("Maroon"),      QStringLiteral("Steel"),       QStringLiteral("Dark Steel"),
      QStringLiteral("Gray"),        QStringLiteral("Dark Gray"),   QStringLiteral("Charcoal"),
      QStringLiteral("Dark Red"),    QStringLiteral("Dark Orange"), QStringLiteral("Dark Peach"),
      QStringLiteral("Dark Yellow"), QStringLiteral("Dark Green"),  QStringLiteral("Dark Teal"),
      QStringLiteral("Dark Olive"),  QStringLiteral("Dark Blue"),   QStringLiteral("Dark Purple"),
      QStringLiteral("Dark Maroon")};
  return names;
}

// Each choice is written as name, two tildes and group, for example "CP 1252~~Code Pages". The
// list is built on the first call and shared afterwards.
QStringList ProjectSystem::fileCodecNames()
{
  static const QStringList names = [] {
    QStringList list{QStringLiteral("Default~~Common"), QStringLiteral("UTF-8~~Common")};
    const char *const groups[][2] = {
        {"ISO-8859-1", "ISO"},   {"ISO-8859-2", "ISO"},   {"ISO-8859-3", "ISO"},
        {"ISO-8859-4", "ISO"},   {"ISO-8859-5", "ISO"},   {"ISO-8859-6", "ISO"},
        {"ISO-8859-7", "ISO"},   {"ISO-8859-8", "ISO"},   {"ISO-8859-9", "ISO"},
        {"ISO-8859-10", "ISO"},  {"ISO-8859-13", "ISO"},  {"ISO-8859-14", "ISO"},
        {"ISO-8859-15", "ISO"},  {"ISO-8859-16", "ISO"},  {"CP 850", "Code Pages"},
        {"CP 866", "Code Pages"}, {"CP 874", "Code Pages"}, {"CP 1250", "Code Pages"},
        {"CP 1251", "Code Pages"}, {"CP 1252", "Code Pages"}, {"CP 1253", "Code Pages"},
        {"CP 1254", "Code Pages"}, {"CP 1255", "Code Pages"}, {"CP 1256", "Code Pages"},
        {"CP 1257", "Code Pages"}, {"CP 1258", "Code Pages"}, {"BIG-5", "Eastern"},
        {"BIG5-HKSCS", "Eastern"}, {"EUC-JP", "Eastern"},  {"EUC-KR", "Eastern"},
        {"GB2312", "Eastern"},   {"GBK", "Eastern"},      {"GB18030", "Eastern"},
        {"ISO-2022-JP", "Eastern"}, {"Shift-JIS", "Eastern"}, {"TSCII", "Eastern"},
        {"KOI8-R", "Eastern"},   {"KOI8-U", "Eastern"},   {"TIS-620", "Eastern"},
        {"UTF-16", "Others"},    {"Apple Roman", "Others"}, {"HP-Roman8", "Others"}};
    for (const auto &entry : groups)
      list << QString::fromLatin1(entry[0]) + QLatin1String("~~") + QString::fromLatin1(entry[1]);
    return list;
  }();
  return names;
}

// Builds the property classes and the macro descriptions, once, from the constructor. The small
// lambdas fill in the constructor arguments that repeat. Order matters where two classes share a
// name: the one registered later is what a lookup by name finds.
void ProjectSystem::createPropertyClasses(const QStringList &fileTypes,
                                          const QStringList &projectTypes)
{
  const QString general = QStringLiteral("General");
  const QString properties = QStringLiteral("Properties");
  const QString information = QStringLiteral("(Information)");
  const QString fileOptions = QStringLiteral("File Options");
  const QString folderOptions = QStringLiteral("Folder Options");
  const QString buildOptions = QStringLiteral("Build Options");
  const QString generalOptions = QStringLiteral("General Options");
  const QString stagingOptions = QStringLiteral("Staging Options");
  const QString combiningOptions = QStringLiteral("Combining Options");
  const QString empty;
  auto text = [&](const char *name, int type, const QString &page, const QString &group,
                  const char *display, const QString &description = QString(),
                  const QString &defaultValue = QString(), int order = 0) {
    return new PropertyClass(QString::fromLatin1(name), type, page, group,
                             QString::fromLatin1(display), description,
                             defaultValue.isNull() ? QString(QLatin1String("")) : defaultValue,
                             order);
  };
  auto enumeration = [&](const char *name, const QStringList &values, const QString &page,
                         const QString &group, const char *display, const QString &defaultValue,
                         const QString &description = QString()) {
    return new PropertyClass(QString::fromLatin1(name), PropertyClass::Enumeration, values, page,
                             group, QString::fromLatin1(display), description, defaultValue);
  };
  auto boolean = [&](const char *name, const QString &group, const char *display, bool on) {
    return new PropertyClass(QString::fromLatin1(name), general, group,
                             QString::fromLatin1(display), QString(), on);
  };
  // This and commonOnly change the class and hand the same pointer back, so they can be nested
  // inside a call to make.
  auto readOnly = [](PropertyClass *c) {
    c->setReadOnly(true);
    return c;
  };
  auto commonOnly = [](PropertyClass *c) {
    c->setPerConfiguration(false);
    return c;
  };

  // Passing false keeps the class out of the registry. Asking for "date_created" by name then
  // falls to the plain class that propertyValue makes for unknown names.
  date_created = make(readOnly(text("date_created", PropertyClass::String, general, fileOptions,
                                    "Date Created")),
                      false);
  date_modified = make(readOnly(text("date_modified", PropertyClass::String, general,
                                     fileOptions, "Date Modified")),
                       false);
  Platform = make(readOnly(text("Platform", PropertyClass::String, properties, information,
                                "Platform",
                                QStringLiteral("Specifies the platform for the project. The macro "
                                               "$(Platform) is set to this value."),
                                QString::fromLatin1(platformName()))));
  full_path = make(
      readOnly(text("full_path", PropertyClass::String, general, fileOptions, "Full Path")), false);
  relative_path = make(readOnly(text("relative_path", PropertyClass::String, general,
                                     fileOptions, "Relative Path")),
                       false);
  Name = make(readOnly(text("Name", PropertyClass::String, properties, information, "Name",
                            QStringLiteral("Names the item. The macro $(ProjectNodeName) is set "
                                           "to this value."))));
  file_name = make(readOnly(text(
      "file_name", PropertyClass::String, general, fileOptions, "File Name",
      QStringLiteral("The name of the file. This property will have global macro expansion "
                     "applied to it. The following macros are set based on the value: "
                     "$(InputDir) relative directory of file, $(InputName) file name without "
                     "directory or extension, $(InputFileName) file name, $(InputExt) file name "
                     "extension, $(InputPath) absolute path to the file name, $(RelInputPath) "
                     "relative path from project directory to the file name."))));
  file_codec = make(commonOnly(enumeration(
      "file_codec", fileCodecNames(), general, fileOptions, "File Encoding",
      QStringLiteral("Default"),
      QStringLiteral("Specifies the encoding to use when reading and writing the file."))));
  file_open_with = make(commonOnly(enumeration(
      "file_open_with",
      {QStringLiteral("Default"), QStringLiteral("Text Editor"), QStringLiteral("Binary Editor"),
       QStringLiteral("Web Browser"), QStringLiteral("Run File")},
      general, fileOptions, "File Open Action", QStringLiteral("Default"),
      QStringLiteral("Specifies how to open the file when it is double clicked."))));
  // Joining and splitting again puts Default first and also breaks up an entry that itself holds
  // colons: {"C", "C++"} gives Default, C, C++.
  QStringList types = (QStringLiteral("Default:") + fileTypes.join(QLatin1Char(':')))
                          .split(QLatin1Char(':'));
  // With no types the joined text would be "Default:", which splits into Default and an empty
  // choice.
  if (fileTypes.isEmpty())
    types = QStringList{QStringLiteral("Default")};
  file_type = make(commonOnly(enumeration(
      "file_type", types, general, fileOptions, "File Type", QStringLiteral("Default"),
      QStringLiteral("The type of file. Default setting uses the file extension to determine "
                     "file type."))));
  file_flag = make(commonOnly(enumeration("file_flag", paletteColorNames(), general, fileOptions,
                                          "Flag", QStringLiteral("None"))));
  project_flag = make(commonOnly(enumeration("project_flag", paletteColorNames(), general,
                                             QStringLiteral("Project Options"), "Flag",
                                             QStringLiteral("None"))));
  solution_flag = make(commonOnly(enumeration("solution_flag", paletteColorNames(), general,
                                              QStringLiteral("Solution Options"), "Flag",
                                              QStringLiteral("None"))));
  filter = make(commonOnly(text("filter", PropertyClass::StringList, general, folderOptions,
                                "Filter",
                                QStringLiteral("A filter used when adding new files to the "
                                               "project."))));
  path_ = make(commonOnly(text("path", PropertyClass::DirPath, general, folderOptions,
                               "Dynamic Folder Directory")));
  // Shares the stored name "filter" with the class made above, so both read the same setting. As a
  // String it takes the nearest value, while the StringList one gathers values from all levels.
  // Being registered later, this one answers a lookup by name.
  dynamic_filter = make(commonOnly(
      text("filter", PropertyClass::String, general, folderOptions, "Dynamic Folder Filter",
           QStringLiteral("Dynamic folder filter specification - ; seperated wildcards."))));
  recurse = make(commonOnly(boolean("recurse", folderOptions, "Dynamic Folder Recurse", false)));
  exclude = make(text("exclude", PropertyClass::StringList, general, folderOptions,
                      "Dynamic Folder Exclude"));
  project_type = make(enumeration(
      "project_type", projectTypes, general, buildOptions, "Project Type",
      QStringLiteral("Executable"),
      QStringLiteral("Specifies the type of project to build. The options are <b>") +
          projectTypes.join(QStringLiteral(", ")) + QStringLiteral("</b>.")));
  name = make(readOnly(text("name", PropertyClass::String, general, fileOptions,
                            "Solution File Name")),
              false);
  project_directory = make(commonOnly(
      text("project_directory", PropertyClass::String, general, buildOptions, "Project Directory",
           QStringLiteral("Path of the project directory relative to the directory containing "
                          "the project file. The macro $(ProjectDir) is set to the absolute path "
                          "of this property."))));
  full_project_directory = make(readOnly(text("full_project_directory", PropertyClass::String,
                                              general, fileOptions, "Full Project Directory")),
                                false);
  project_dependencies = make(text("project_dependencies", PropertyClass::StringList, general,
                                   buildOptions, "Project Dependencies"));
  project_can_build_in_parallel = make(enumeration(
      "project_can_build_in_parallel",
      {QStringLiteral("Default"), QStringLiteral("Yes"), QStringLiteral("No")}, general,
      buildOptions, "Project Can Build In Parallel", QStringLiteral("Default"),
      QStringLiteral("Specifies that dependent projects can be built in parallel. Default is No "
                     "for Staging and Combining project types, Yes for all other project "
                     "types.")));
  macros_ = make(text("macros", PropertyClass::StringList, general, buildOptions, "Project Macros",
                      QStringLiteral("Specifies macro values which are expanded in project "
                                     "properties and for file names in Common configuration "
                                     "only. Each macro is defined as <b>name=value</b> and are "
                                     "seperated by <b>;</b>.")));
  package_dependencies = make(commonOnly(text("package_dependencies", PropertyClass::StringList,
                                              general, QStringLiteral("Package Options"),
                                              "Package Dependencies")));
  batch_build_configurations = make(text("batch_build_configurations", PropertyClass::StringList,
                                         general, buildOptions, "Batch Build Configurations"));
  inherited_configurations = make(text("inherited_configurations", PropertyClass::StringList,
                                       general, generalOptions, "Inherited Configurations"));
  public_configurations = make(text("public_configurations", PropertyClass::StringList, general,
                                    generalOptions, "Public Configurations"),
                               false);
  private_configurations = make(text("private_configurations", PropertyClass::StringList,
                                     general, generalOptions, "Private Configurations"),
                                false);
  project_inhibit_indexing =
      make(commonOnly(boolean("project_inhibit_indexing", QStringLiteral("Source Code Options"),
                              "Inhibit Source Indexing", false)));

  // These rows supply names and help texts alone. The values of the macros come from macros() and
  // nodeMacroValue.
  const char *const macroTable[][2] = {
      {"Configuration", "The build configuration e.g. ARM Flash Debug."},
      {"EXE", "The default file extension for an executable file including the dot e.g. .elf."},
      {"FolderName", "The folder name of the containing folder."},
      {"InputDir", "The absolute directory of the input file."},
      {"InputExt", "The extension of an input file not including the dot e.g cpp."},
      {"InputFileName", "The name of an input file relative to the project directory."},
      {"InputName",
       "The name of an input file relative to the project directory without the extension."},
      {"InputPath", "The absolute name of an input file including the extension."},
      {"IntDir",
       "The macro-expanded value of the <b>Intermediate Directory</b> project property."},
      {"LIB", "The default file extension for a library file including the dot e.g. .lib."},
      {"OBJ", "The default file extension for an object file including the dot e.g. .o."},
      {"OutDir", "The macro-expanded value of the <b>Output Directory</b> project property."},
      {"PackageExt", "The file extension of a package file e.g. kqq."},
      {"ProjectDir",
       "The absolute value of the <b>Project Directory</b> project property of the current "
       "project. If this isn't set then the directory containing the solution file."},
      {"ProjectName", "The project name of the current project."},
      {"ProjectNodeName", "The name of the selected project node."},
      {"RootOutDir",
       "The macro-expanded value of the <b>Root Output Directory</b> project property."},
      {"RootRelativeOutDir",
       "The relative path to get from the path specified by the <b>Output Directory</b> project "
       "property to the path specified by the <b>Root Output Directory</b> project property."},
      {"RelInputPath", "The relative path of the input file to the project directory."},
      {"SolutionDir", "The absolute path of the directory containing the solution file."},
      {"SolutionExt", "The extension of the solution file without the dot."},
      {"SolutionFileName", "The filename of the solution file."},
      {"SolutionName", "The basename of the solution file."},
      {"SolutionPath", "The absolute path of the solution file."},
      {"ToolChainDir",
       "The macro-expanded value of the <b>Tool Chain Directory</b> project property."}};
  for (const auto &row : macroTable)
    addMacroDescription(QString::fromLatin1(row[0]), QString::fromLatin1(row[1]));

  // Default for both the intermediate and the output directory: project "app" in configuration
  // "Debug" gives "app Debug". intermediateDirectory then takes it as relative to the project
  // directory.
  const QString projectNameConfiguration = QStringLiteral("$(ProjectName) $(Configuration)");
  build_toolchain_directory = make(text("build_toolchain_directory", PropertyClass::DirPath,
                                        general, buildOptions, "Tool Chain Directory"));
  build_treat_warnings_as_errors =
      make(boolean("build_treat_warnings_as_errors", buildOptions, "Treat Warnings as Errors",
                   false));
  build_suppress_warnings =
      make(boolean("build_suppress_warnings", buildOptions, "Suppress Warnings", false));
  build_intermediate_directory =
      make(text("build_intermediate_directory", PropertyClass::DirPath, general, buildOptions,
                "Intermediate Directory", empty, projectNameConfiguration));
  build_output_directory =
      make(text("build_output_directory", PropertyClass::DirPath, general, buildOptions,
                "Output Directory", empty, projectNameConfiguration));
  build_root_output_directory = make(text("build_root_output_directory", PropertyClass::DirPath,
                                          general, buildOptions, "Root Output Directory"));
  build_object_file_name =
      make(text("build_object_file_name", PropertyClass::FileName, QStringLiteral("C/C++"),
                QStringLiteral("Compiler Options"), "Object File Name", empty,
                QStringLiteral("$(IntDir)/$(InputName)$(OBJ)")));
  // Executable and library names are stored under the same property name, so a value set on a node
  // serves both and just the defaults differ. The library class is registered second and is the
  // one found by name; code that wants the executable default has to use this member.
  build_executable_file_name =
      make(text("build_output_file_name", PropertyClass::FileName, QStringLiteral("Linker"),
                QStringLiteral("Linker Options"), "Executable File Name", empty,
                QStringLiteral("$(OutDir)/$(ProjectName)$(EXE)"), -300));
  build_library_file_name =
      make(text("build_output_file_name", PropertyClass::FileName, general,
                QStringLiteral("Library Options"), "Library File Name", empty,
                QStringLiteral("$(OutDir)/$(ProjectName)$(LIB)")));
  build_quietly = make(boolean("build_quietly", buildOptions, "Build Quietly", true));
  build_debug_information =
      make(boolean("build_debug_information", buildOptions, "Include Debug Information", true));
  build_exclude_from_build =
      make(boolean("build_exclude_from_build", buildOptions, "Exclude From Build", false));
  build_always_rebuild =
      make(boolean("build_always_rebuild", buildOptions, "Always Rebuild", false));
  const QStringList readOnlyChoices{QStringLiteral("Yes"), QStringLiteral("No"),
                                    QStringLiteral("Don't")};
  // The default keeps the file's path relative to the project, so files of the same name in
  // different directories do not share one output: "a/x.txt" and "b/x.txt" stay apart below
  // $(OutDir).
  stage_output_filepath =
      make(text("stage_output_filepath", PropertyClass::String, general, stagingOptions,
                "Output File Path", empty, QStringLiteral("$(OutDir)/$(RelInputPath)")));
  stage_command = make(text(
      "stage_command", PropertyClass::BuildCommand, general, stagingOptions, "Stage Command",
      QStringLiteral("The command to execute. This property will have macro expansion applied "
                     "to it with the additional <b>$(StageOutputFilePath)</b> macro set to the "
                     "output filepath of the stage command."),
      QStringLiteral("cp \"$(RelInputPath)\" \"$(StageOutputFilePath)\"")));
  stage_command_wd =
      make(text("stage_command_wd", PropertyClass::String, general, stagingOptions,
                "Stage Command Working Directory", empty, QStringLiteral("$(ProjectDir)")));
  stage_set_readonly = make(enumeration("stage_set_readonly", readOnlyChoices, general,
                                        stagingOptions, "Set To Read-only", QStringLiteral("No")));
  stage_post_build_command = make(text("stage_post_build_command", PropertyClass::BuildCommand,
                                       general, stagingOptions, "Stage Post-Build Command"));
  stage_post_build_command_wd = make(
      text("stage_post_build_command_wd", PropertyClass::String, general, stagingOptions,
           "Stage Post-Build Command Working Directory", empty, QStringLiteral("$(ProjectDir)")));
  combine_output_filepath = make(text("combine_output_filepath", PropertyClass::String, general,
                                      combiningOptions, "Output File Path"));
  combine_command = make(text("combine_command", PropertyClass::BuildCommand, general,
                              combiningOptions, "Combine Command"));
  combine_command_wd =
      make(text("combine_command_wd", PropertyClass::String, general, combiningOptions,
                "Combine Command Working Directory", empty, QStringLiteral("$(ProjectDir)")));
  combine_set_readonly =
      make(enumeration("combine_set_readonly", readOnlyChoices, general, combiningOptions,
                       "Set To Read-only", QStringLiteral("No")));
  property_groups_file_path =
      make(text("property_groups_file_path", PropertyClass::ProjFileName, general, buildOptions,
                "Property Groups File"));
  property_groups_file_path->setSpecialValue(QStringLiteral("XML (*.xml)"));
}

// ---- Registry and defaults --------------------------------------------------

void ProjectSystem::registerPropertyClass(PropertyClass *propertyClass)
{
  // Raising the generation makes every entry in classLookups_ stale, so a name looked up before is
  // sought again and finds the new class. Null is ignored.
  if (propertyClass) {
    registry_.insert(propertyClass->name(), propertyClass);
    registryIndex_.insert(propertyClass->name(), propertyClass);
    ++registryGeneration_;
  }
}

// Removes whatever class holds the name now, and outdates the kept lookups as registration does.
// The object itself is not deleted here.
void ProjectSystem::unregisterPropertyClass(PropertyClass *propertyClass)
{
  if (propertyClass) {
    registry_.remove(propertyClass->name());
    registryIndex_.remove(propertyClass->name());
    ++registryGeneration_;
  }
}

// Finds a class by name, with a small table in front of the index that compares the address of the
// text rather than its characters. Callers that pass the same QString again and again skip the
// hash.
PropertyClass *ProjectSystem::propertyClass(const QString &name) const
{
  // The same storage and length as a kept name: the same text, since the
  // entry's copy keeps that storage from being written or freed.
  const QChar *text = name.constData();
  // The low four bits of the address are dropped as they say little about which text it is. Two
  // texts that fall on the same slot just replace each other.
  ClassLookup &kept = classLookups_[(reinterpret_cast<quintptr>(text) >> 4) % std::size(classLookups_)];
  if (kept.generation == registryGeneration_ && kept.name.constData() == text && kept.name.size() == name.size() &&
      !name.isNull())
    return kept.propertyClass;
  // A name that is not registered is kept too, as null, until the next registration raises the
  // generation.
  PropertyClass *found = registryIndex_.value(name, nullptr);
  kept.name = name;
  kept.propertyClass = found;
  kept.generation = registryGeneration_;
  return found;
}

// These three feed the macros OBJ, LIB and EXE. Here they give no text, so "$(InputName)$(OBJ)"
// comes to the bare input name.
QString ProjectSystem::objectFileExtension() const { return QString(); }
QString ProjectSystem::libraryFileExtension() const { return QString(); }
QString ProjectSystem::executableFileExtension() const { return QString(); }

QString ProjectSystem::projectTemplatesPath() const
{
  return systemMacros()->expandMacros(MacroMap(), templatesPath_, false, true);
}

void ProjectSystem::upgradeNode(ProjectElement *) {}

QString ProjectSystem::upgradeValue(const QString &text)
{
  return text;
}

QString ProjectSystem::platform() const
{
  return QString::fromLatin1(platformName());
}

// Replaces what the caller had in the list instead of adding to it.
void ProjectSystem::outputFileNames(ProjectElement *node, const QString &configuration,
                                    QStringList &names)
{
  names = QStringList{outputFileName(node, configuration, false)};
}

QStringList ProjectSystem::indexerArguments(ProjectElement *node, const QString &configuration)
{
  return preprocessorArguments(node, configuration);
}

void ProjectSystem::appendPreprocessorArguments(ProjectElement *, const QString &,
                                                const QString &, QStringList &)
{
}

bool ProjectSystem::canPreprocess(ProjectElement *, const QString &) { return false; }
void ProjectSystem::syntaxCheckCommand(ProjectElement *, const QString &, Builder *) {}
bool ProjectSystem::canAnalyze(ProjectElement *, const QString &) { return false; }
void ProjectSystem::analyzeCommand(ProjectElement *, const QString &, Builder *) {}

// Has a side effect: the directory is created on disk as well as named. A relative value is taken
// from the project directory, so "app Debug" in a project at /p gives /p/app Debug. Outside a
// project it stays relative to the working directory of the process.
QString ProjectSystem::intermediateDirectory(ProjectElement *node, const QString &configuration)
{
  if (!node)
    return QString();
  QString directory = expandedPropertyValue(node, build_intermediate_directory, configuration);
  const QString project = projectDirectory(projectOf(node));
  if (QDir::isRelativePath(directory) && !project.isEmpty())
    directory = project + QLatin1Char('/') + directory;
  directory = QDir::cleanPath(directory);
  QDir().mkpath(directory);
  return directory;
}

QString ProjectSystem::intermediateFilePath(ProjectElement *node, const QString &configuration,
                                            const QString &fileName)
{
  return intermediateDirectory(node, configuration) + QLatin1Char('/') + fileName;
}

// ---- The tree -----------------------------------------------------------------

ProjectElement *ProjectSystem::newConfiguration(ProjectElement *parent, const QString &name)
{
  // The name has to be set before the node is appended, because appendChild files a configuration
  // in its parent's map under the name it has at that moment.
  if (!parent)
    return nullptr;
  auto *configuration = new ProjectElement("configuration");
  setName(configuration, name);
  appendChild(parent, configuration);
  return configuration;
}

// Copies the node and then each child in order, below the copy. appendChild enters the copied
// configurations in the new parent's map. The copy is linked to no parent by this method, and the
// caller takes charge of it.
ProjectElement *ProjectSystem::copySubtree(const ProjectElement *node)
{
  if (!node)
    return nullptr;
  auto *copy = new ProjectElement(*node);
  forEachChild(node, [&](ProjectElement *child) { appendChild(copy, copySubtree(child)); });
  return copy;
}

// The kind tests accept null and answer false, so the outcome of parent() or of a cast can be
// passed on without a check.
bool ProjectSystem::isSolution(const ProjectElement *node)
{
  return node && node->kind == ProjectElement::SolutionKind;
}

bool ProjectSystem::isConfiguration(const ProjectElement *node)
{
  return node && node->kind == ProjectElement::ConfigurationKind;
}

bool ProjectSystem::isProject(const ProjectElement *node)
{
  return node && node->kind == ProjectElement::ProjectKind;
}

bool ProjectSystem::isFolder(const ProjectElement *node)
{
  return node && node->kind == ProjectElement::FolderKind;
}

bool ProjectSystem::isFile(const ProjectElement *node)
{
  return node && node->kind == ProjectElement::FileKind;
}

// The words are indexed by the kind's number, 0 to 4, so they have to stay in the order of the
// enumeration in ProjectElement.
QString ProjectSystem::kindName(const ProjectElement *node)
{
  static const char *const words[] = {"Solution", "Configuration", "Project", "Folder", "File"};
  if (!node || node->kind < 0 || node->kind > 4)
    return QString();
  return QString::fromLatin1(words[node->kind]);
}

QString ProjectSystem::kindElementName(const ProjectElement *node)
{
  const char *elementName = node ? ProjectElement::elementNameOfKind(node->kind) : nullptr;
  return elementName ? QString::fromLatin1(elementName) : QString();
}

ProjectElement *ProjectSystem::parent(const ProjectElement *node)
{
  return node ? ProjectElement::of(node->parent) : nullptr;
}

ProjectElement *ProjectSystem::firstChild(const ProjectElement *node)
{
  return node ? ProjectElement::of(node->firstChild) : nullptr;
}

// A loop over firstChild and nextSibling ends at the first child for which ProjectElement::of
// gives null, whereas forEachChild steps over such a child.
ProjectElement *ProjectSystem::nextSibling(const ProjectElement *node)
{
  return node ? ProjectElement::of(node->nextSibling) : nullptr;
}

// Looks one level up and no further: a file directly below a project has no parent folder, even if
// the project itself lies in one.
ProjectElement *ProjectSystem::parentFolder(const ProjectElement *node)
{
  ProjectElement *up = parent(node);
  return isFolder(up) ? up : nullptr;
}

// The search begins with the node itself, so a project is its own project.
ProjectElement *ProjectSystem::projectOf(const ProjectElement *node)
{
  for (const ProjectElement *at = node; at; at = parent(at))
    if (isProject(at))
      return const_cast<ProjectElement *>(at);
  return nullptr;
}

// Gives the nearest solution, the node itself included. To go on to the solution around it,
// callers ask for solutionOf(parent(s)); solutionOf(s) would return s for ever.
ProjectElement *ProjectSystem::solutionOf(const ProjectElement *node)
{
  for (const ProjectElement *at = node; at; at = parent(at))
    if (isSolution(at))
      return const_cast<ProjectElement *>(at);
  return nullptr;
}

// The pointer is compared and not followed, so it may belong to a node that has since been
// deleted. Only the open tree is searched, not the parked one.
bool ProjectSystem::containsNode(const void *node) const
{
  if (!node || !root_)
    return false;
  std::function<bool(const ProjectElement *)> walk = [&](const ProjectElement *n) {
    if (n == node)
      return true;
    for (const ProjectElement *c = firstChild(n); c; c = nextSibling(c))
      if (walk(c))
        return true;
    return false;
  };
  return walk(root_);
}

// The former tree is closed, and thereby deleted, before the new root is taken over. Passing the
// root that is already open keeps the tree and just rebuilds the indexes.
void ProjectSystem::setSolution(ProjectElement *root)
{
  if (root_ && root_ != root)
    closeSolution();
  ++treeGeneration_;
  root_ = root;
  reindex();
}

// The solution's path is directory/name.kqp. Directories above it are created if need be, but the
// solution file is not written here. The root belongs to this object as soon as setSolution has
// it.
ProjectElement *ProjectSystem::newSolution(const QString &solutionName, const QString &directory)
{
  auto *root = new ProjectElement("solution");
  setName(root, solutionName);
  setAttribute(root, QStringLiteral("version"), QStringLiteral("2"));
  root->setPath(Path(directory + QLatin1Char('/') + solutionName + QStringLiteral(".kqp")));
  setSolution(root);
  root->resolvePaths(common());
  createParentDirectories(root->path.absFilePath());
  return root;
}

ProjectItem *ProjectSystem::nodeItem(const ProjectElement *node)
{
  return node ? node->item : nullptr;
}

void ProjectSystem::setNodeItem(ProjectElement *node, ProjectItem *item)
{
  if (node)
    node->item = item;
}

bool ProjectSystem::isImported(const ProjectElement *node)
{
  return node && node->imported;
}

bool ProjectSystem::hasAttribute(const ProjectElement *node, const QString &name)
{
  return node && node->hasAttribute(name);
}

QString ProjectSystem::attribute(const ProjectElement *node, const QString &name)
{
  return node ? node->attribute(name) : QString();
}

// Marks the node modified even when the value is the same as before. Values remembered for a build
// are not dropped here; setLocalValue does that after its call.
void ProjectSystem::setAttribute(ProjectElement *node, const QString &name, const QString &value)
{
  if (!node)
    return;
  node->attributeMap.insert(name, value);
  node->modified = true;
}

// The node counts as modified only if the attribute was there to remove.
void ProjectSystem::removeAttribute(ProjectElement *node, const QString &name)
{
  if (node && node->attributeMap.remove(name))
    node->modified = true;
}

// Changes the attribute alone. Maps keyed by the name do not follow: rename reindexes projects and
// solutions, and renameConfiguration moves entries in the configuration maps.
void ProjectSystem::setName(ProjectElement *node, const QString &name)
{
  setAttribute(node, QStringLiteral("Name"), name);
}

void ProjectSystem::setFileName(ProjectElement *node, const QString &fileName)
{
  if (!node)
    return;
  node->setFileName(fileName);
  node->modified = true;
}

QString ProjectSystem::fileNameText(const ProjectElement *node)
{
  return attribute(node, QStringLiteral("file_name"));
}

void ProjectSystem::appendChild(ProjectElement *parent, ProjectElement *child)
{
  if (!parent || !child || parent == child)
    return;
  // A node still in another list leaves it first, so no list is cut.
  if (auto *former = dynamic_cast<ProjectElement *>(child->parent))
    removeChild(former, child);
  // A leftover link would bring the old following siblings along into the new list.
  child->nextSibling = nullptr;
  parent->appendChild(static_cast<XMLNode *>(child));
  // Filed under the name of this moment, so a configuration needs its name before it is appended.
  if (isConfiguration(child))
    parent->configurations.insert(nodeName(child), child);
  parent->modified = true;
}

// Unlinks without deleting, and leaves the caller to keep or delete the child. Does nothing if the
// child belongs to another parent.
void ProjectSystem::removeChild(ProjectElement *parent, ProjectElement *child)
{
  if (!parent || !child || child->parent != parent)
    return;
  parent->removeChild(static_cast<XMLNode *>(child));
  child->parent = nullptr;
  child->nextSibling = nullptr;
  if (isConfiguration(child)) {
    const QString key = nodeName(child);
    // A second configuration of the same name may have taken the map entry since, and that one
    // must stay.
    if (parent->configurations.value(key) == child)
      parent->configurations.remove(key);
  }
  parent->modified = true;
}

// With destroy false the node is taken out of the tree and stays alive in the caller's hands, with
// its log records kept. With destroy true its records, the node and what the tree indexes say of
// it go together.
void ProjectSystem::removeNode(ProjectElement *node, bool destroy)
{
  if (!node)
    return;
  // Asked before anything else, as the node may be gone by the time the answer is used.
  const bool indexed = isProject(node) || isSolution(node);
  if (ProjectElement *up = parent(node))
    removeChild(up, node);
  if (destroy) {
    // The log must not keep records of nodes that no longer exist.
    for (int i = int(changeLog_.size()) - 1; i >= 0; --i)
      if (isWithin(changeLog_[i].node, node))
        changeLog_.removeAt(i);
    // Cleared before the delete, so that reindex finds no tree and just empties its maps.
    if (node == root_)
      root_ = nullptr;
    ++treeGeneration_;
    delete node;
  }
  if (indexed)
    reindex();
}

// A plain delete for a node that stands in no tree, such as a copy from copySubtree. It does not
// unlink, clear log records or reindex; removeNode does these for a node in the tree.
void ProjectSystem::deleteNode(ProjectElement *node)
{
  delete node;
}

// Finds the node's own child for that configuration. Inherited configurations and the levels above
// are not considered.
ProjectElement *ProjectSystem::configurationNode(const ProjectElement *node, const QString &name)
{
  return node ? node->configurationNode(name) : nullptr;
}

// Null gives a shared empty map, so the reference is valid for it too. Otherwise the reference is
// to the node's own map and lasts as long as the node.
const QMap<QString, ProjectElement *> &ProjectSystem::configurationMap(const ProjectElement *node)
{
  static const QMap<QString, ProjectElement *> none;
  return node ? node->configurations : none;
}

// Looks at direct children and compares the name as written, with macros unexpanded: "$(Dir)/a.c"
// matches that same text and not the path it leads to.
ProjectElement *ProjectSystem::findFileChild(const ProjectElement *parent, const QString &fileName)
{
  ProjectElement *found = nullptr;
  forEachChild(parent, [&](ProjectElement *child) {
    if (!found && isFile(child) && child->hasAttribute(QStringLiteral("file_name")) &&
        child->attribute(QStringLiteral("file_name")) == fileName)
      found = child;
  });
  return found;
}

ProjectElement *ProjectSystem::childFolder(const ProjectElement *node, const QString &folderName)
{
  ProjectElement *found = nullptr;
  forEachChild(node, [&](ProjectElement *child) {
    if (!found && isFolder(child) && nodeName(child) == folderName)
      found = child;
  });
  return found;
}

// Searches depth first from the node itself and takes the first match of any kind, configurations
// included, so "Common" can find a configuration child.
ProjectElement *ProjectSystem::findNode(ProjectElement *node, const QString &nodeDisplayName)
{
  if (!node)
    return nullptr;
  if (nodeName(node) == nodeDisplayName)
    return node;
  ProjectElement *found = nullptr;
  forEachChild(node, [&](ProjectElement *child) {
    if (!found)
      found = findNode(child, nodeDisplayName);
  });
  return found;
}

// Asks the nearest solution alone. lookUpValue goes further and tries the enclosing ones when that
// has no list.
QStringList ProjectSystem::inheritedConfigurations(const ProjectElement *node, const QString &name)
{
  const ProjectElement *solution = solutionOf(node);
  return solution ? solution->inheritedConfigurations(name) : QStringList();
}

bool ProjectSystem::isConfigurationName(const ProjectElement *node, const QString &name)
{
  if (!node)
    return false;
  // A configuration defined by any enclosing solution counts, not just those of the nearest one.
  // Common counts even where no solution defines it.
  for (const ProjectElement *s = solutionOf(node); s; s = solutionOf(parent(s)))
    if (s->configurations.contains(name))
      return true;
  return name == common();
}

// Counts the node, the siblings after it and everything below them. Passing a project in the
// middle of a list therefore counts the rest of the list as well.
int ProjectSystem::projectCount(const ProjectElement *node)
{
  int count = 0;
  for (const XMLNode *at = node; at; at = at->nextSibling) {
    auto *element = dynamic_cast<const ProjectElement *>(at);
    if (!element)
      continue;
    if (isProject(element))
      ++count;
    // The call for the first tree node covers all its later siblings itself, so the loop stops
    // after it. Going on would count them again.
    for (const XMLNode *child = element->firstChild; child; child = child->nextSibling)
      if (auto *c = dynamic_cast<const ProjectElement *>(child)) {
        count += projectCount(c);
        break;
      }
  }
  return count;
}

// Counts files directly below the node and in its folders. Projects below are not entered, so for
// a solution this is not the total of its projects' files.
int ProjectSystem::fileCount(const ProjectElement *node)
{
  int count = 0;
  forEachChild(node, [&](ProjectElement *child) {
    if (isFile(child))
      ++count;
    else if (isFolder(child))
      count += fileCount(child);
  });
  return count;
}

int ProjectSystem::childProjectCount(const ProjectElement *node)
{
  int count = 0;
  forEachChild(node, [&](ProjectElement *child) { count += isProject(child) ? 1 : 0; });
  return count;
}

// Without recursive the search stops at nested solutions. The node asked about is tested itself in
// either case, even if it is a solution.
bool ProjectSystem::isModified(const ProjectElement *node, bool recursive)
{
  if (!node)
    return false;
  if (node->modified)
    return true;
  bool any = false;
  forEachChild(node, [&](ProjectElement *child) {
    if (!any && (recursive || !isSolution(child)))
      any = isModified(child, recursive);
  });
  return any;
}

void ProjectSystem::clearFolderFileNames()
{
  std::function<void(ProjectElement *)> walk = [&](ProjectElement *node) {
    for (ProjectElement *child = firstChild(node); child; child = nextSibling(child)) {
      // Files and configurations are passed over whole. Folders, projects and nested solutions are
      // walked into.
      if (isFile(child) || isConfiguration(child))
        continue;
      if (isFolder(child) && !hasAttribute(child, QStringLiteral("path")) &&
          hasAttribute(child, QStringLiteral("file_name"))) {
        // The map is changed directly, since removeAttribute would mark the folder modified. A
        // path resolved from the dropped name is forgotten with it. Folders with a "path"
        // attribute, as dynamic folders have, keep their name.
        child->attributeMap.remove(QStringLiteral("file_name"));
        child->pathsResolved = false;
        child->modified = false;
      }
      walk(child);
    }
  };
  if (root_)
    walk(root_);
}

bool ProjectSystem::isSolutionModified() const
{
  return root_ && isModified(root_, true);
}

// Covers the same nodes as isModified with the same flag, so after this call isModified with that
// flag is false.
void ProjectSystem::clearModified(ProjectElement *node, bool recursive)
{
  if (!node)
    return;
  node->modified = false;
  forEachChild(node, [&](ProjectElement *child) {
    if (recursive || !isSolution(child))
      clearModified(child, recursive);
  });
}

// resolvePaths has to run first, as node->path holds what it worked out. The configuration counts
// because a written name may hold macros that differ from one to another.
Path ProjectSystem::path(ProjectElement *node, const QString &configuration)
{
  if (!node)
    return Path();
  node->resolvePaths(configuration);
  return node->path;
}

// As in the methods after it, a node without a path gives a null text and the empty Path is not
// asked for its parts.
QString ProjectSystem::filePath(ProjectElement *node, const QString &configuration)
{
  Path p = path(node, configuration);
  return p.isEmpty() ? QString() : p.filePath();
}

QString ProjectSystem::absoluteFilePath(ProjectElement *node, const QString &configuration)
{
  Path p = path(node, configuration);
  return p.isEmpty() ? QString() : p.absFilePath();
}

QString ProjectSystem::fileName(ProjectElement *node, const QString &configuration)
{
  Path p = path(node, configuration);
  return p.isEmpty() ? QString() : p.fileName();
}

// The flag is passed on inverted here but as it is in baseName. Keep both as they are, or name and
// extension would be split at different dots.
QString ProjectSystem::fileExtension(ProjectElement *node, const QString &configuration,
                                     bool lastDot)
{
  Path p = path(node, configuration);
  return p.isEmpty() ? QString() : p.extension(!lastDot);
}

QString ProjectSystem::baseName(ProjectElement *node, const QString &configuration, bool lastDot)
{
  Path p = path(node, configuration);
  return p.isEmpty() ? QString() : p.baseName(lastDot);
}

QString ProjectSystem::dirPath(ProjectElement *node, const QString &configuration, bool absolute)
{
  Path p = path(node, configuration);
  return p.isEmpty() ? QString() : p.dirPath(absolute);
}

QString ProjectSystem::expandedFileName(ProjectElement *node, const QString &configuration)
{
  if (!node)
    return QString();
  node->resolvePaths(configuration);
  return node->expandedFileName;
}

// The comparison is made once and kept on the node until inBaseDirectoryKnown is cleared. Both
// sides are compared as Path objects and not as plain text.
bool ProjectSystem::isInBaseDirectory(ProjectElement *node, const QString &configuration)
{
  if (!node)
    return false;
  node->resolvePaths(configuration);
  if (!node->inBaseDirectoryKnown) {
    node->inBaseDirectory = Path(node->path.dirPath(true)) == Path(node->baseDirectory);
    node->inBaseDirectoryKnown = true;
  }
  return node->inBaseDirectory;
}

void ProjectSystem::invalidatePaths(ProjectElement *project)
{
  if (!project)
    return;
  // Marks the project, its folders and its files as unresolved, to be worked out again when next
  // asked for. Projects and solutions nested below are left alone. The signal comes last, so
  // receivers that ask for a path get a fresh one.
  std::function<void(ProjectElement *)> forget = [&](ProjectElement *node) {
    node->pathsResolved = false;
    forEachChild(node, [&](ProjectElement *child) {
      if (isFile(child) || isFolder(child))
        forget(child);
    });
  };
  forget(project);
  emit projectChanged(project);
}

// Keeps "$(IntDir)/x.o" from becoming "/x.o", in the root of the file system, when the directory
// is empty.
QString ProjectSystem::directoryOrDot(const QString &text)
{
  return text.isEmpty() ? QStringLiteral(".") : text;
}

// The Name attribute wins, then the last part of the file name, then "<NULL>" for a node that has
// neither.
QString ProjectSystem::nodeName(ProjectElement *node)
{
  if (!node)
    return QString();
  const QString ownName = node->attribute(QStringLiteral("Name"));
  if (!ownName.isEmpty())
    return ownName;
  if (node->hasAttribute(QStringLiteral("file_name"))) {
    const QString written = node->attribute(QStringLiteral("file_name"));
    // A name with macros is not resolved but cut as written: "$(Src)/main.c" gives "main.c".
    // Expanding it would need the node's macros, one of which is this very name.
    if (written.contains(QLatin1Char('$')))
      return lastComponent(written);
    node->resolvePaths(common());
    return node->path.isEmpty() ? lastComponent(written) : node->path.fileName();
  }
  return QStringLiteral("<NULL>");
}

ProjectElement *ProjectSystem::findNodeByPath(ProjectElement *start, const QString &configuration,
                                              const Path &wanted)
{
  if (!start)
    return nullptr;
  if (isFile(start) || (isFolder(start) && start->hasAttribute(QStringLiteral("file_name")))) {
    // Compares last components before resolving, as that is far cheaper than working out a path
    // for each node. A last component with a macro in it cannot be ruled out that way, so such a
    // node is resolved.
    const QString last = lastComponent(start->attribute(QStringLiteral("file_name")));
    if (last.contains(QLatin1Char('$')) || last == wanted.fileName()) {
      start->resolvePaths(configuration);
      if (start->path == wanted)
        return start;
    }
  } else if (isSolution(start)) {
    start->resolvePaths(configuration);
    if (!start->path.isEmpty() && start->path == wanted)
      return start;
  }
  ProjectElement *found = nullptr;
  forEachChild(start, [&](ProjectElement *child) {
    if (!found)
      found = findNodeByPath(child, configuration, wanted);
  });
  return found;
}

// Tests the files below the node, not the node itself. Children that are not matching files are
// searched further down, through nested projects and solutions too.
bool ProjectSystem::containsPath(ProjectElement *node, const QString &configuration,
                                 const Path &wanted)
{
  bool found = false;
  forEachChild(node, [&](ProjectElement *child) {
    if (found)
      return;
    if (isFile(child) && path(child, configuration) == wanted)
      found = true;
    else
      found = containsPath(child, configuration, wanted);
  });
  return found;
}

// Compares the file name after macro expansion, regardless of case, and takes the first match in
// tree order.
ProjectElement *ProjectSystem::findFileByExpandedName(ProjectElement *start,
                                                      const QString &configuration,
                                                      const QString &fileName)
{
  if (!start)
    return nullptr;
  if (isFile(start) &&
      expandedFileName(start, configuration).compare(fileName, Qt::CaseInsensitive) == 0)
    return start;
  ProjectElement *found = nullptr;
  forEachChild(start, [&](ProjectElement *child) {
    if (!found)
      found = findFileByExpandedName(child, configuration, fileName);
  });
  return found;
}

// The reverse of the map that reindex fills: a project "app" in a nested solution "Sub" has the
// key "app(Sub)" here. The search is linear, and a node that is not in the map gives a null text.
QString ProjectSystem::projectKey(const ProjectElement *node) const
{
  if (!root_ || !node)
    return QString();
  for (auto at = root_->projects.constBegin(); at != root_->projects.constEnd(); ++at)
    if (at.value() == node)
      return at.key();
  return QString();
}

// Asks the nearest solution first and then those around it, so a project in the same solution
// hides one of the same name further out. The name may also be a key with solutions in brackets,
// as reindex makes them.
ProjectElement *ProjectSystem::findProject(const ProjectElement *node, const QString &projectName)
{
  for (const ProjectElement *s = solutionOf(node); s; s = solutionOf(parent(s))) {
    auto at = s->projects.constFind(projectName);
    if (at != s->projects.constEnd())
      return at.value();
  }
  return nullptr;
}

// Rebuilds the maps of projects, solutions and inherited configurations from the tree. It has to
// run after a project or solution is added, removed or renamed, since findProject and the build
// order read these maps and not the tree.
void ProjectSystem::reindex(ProjectLoadProgressInterface *progress)
{
  solutions_.clear();
  projectNames_.clear();
  solutionNames_.clear();
  if (!root_)
    return;
  root_->projects.clear();
  const int total = projectCount(root_);
  int counter = 0;
  std::function<void(ProjectElement *)> walk = [&](ProjectElement *node) {
    forEachChild(node, [&](ProjectElement *child) {
      if (isProject(child)) {
        const QString key = nodeName(child);
        if (progress) {
          progress->setProgress(++counter, total);
          progress->beginGroup(QStringLiteral("Mapping project ") + key, 0);
          progress->endGroup();
        }
        // Each enclosing solution gets the project, under a name that tells the way down to it.
        // For project P in S2, in S1, in root R: S2 has "P", S1 has "P(S2)" and R has "P(S1,S2)".
        // Prepending keeps the outermost solution first.
        QStringList passed;
        for (ProjectElement *s = solutionOf(parent(child)); s; s = solutionOf(parent(s))) {
          if (passed.isEmpty())
            s->projects.insert(key, child);
          else
            s->projects.insert(key + QLatin1Char('(') + passed.join(QLatin1Char(',')) +
                                   QLatin1Char(')'),
                               child);
          passed.prepend(nodeName(s));
        }
      } else if (isSolution(child)) {
        // Cleared on arrival and before its children are walked, so the projects below it go into
        // an empty map. The root's map was emptied before the walk for the same reason.
        child->projects.clear();
        solutions_.insert(nodeName(child), child);
        rebuildInheritedConfigurations(child);
      }
      walk(child);
    });
  };
  walk(root_);
  solutions_.insert(nodeName(root_), root_);
  rebuildInheritedConfigurations(root_);
  projectNames_ = root_->projects.keys();
  solutionNames_ = solutions_.keys();
}

// Projects and solutions are keyed by name, so the maps are rebuilt. The entry of a configuration
// in its parent's map is not moved here; renameConfiguration does that.
void ProjectSystem::rename(ProjectElement *node, const QString &newName)
{
  if (!node)
    return;
  setName(node, newName);
  if (isProject(node) || isSolution(node))
    reindex();
}

// Deletes the open tree and empties what points into it, the change log above all, since its
// records hold node pointers. Property group files go with their cache, so group pointers taken
// from it end here. The signal is sent last, once nothing is open, and not at all if nothing was.
// A parked tree stays.
void ProjectSystem::closeSolution()
{
  const bool hadSolution = root_ != nullptr;
  projectNames_.clear();
  solutionNames_.clear();
  solutions_.clear();
  ++treeGeneration_;
  delete root_;
  root_ = nullptr;
  changeLog_.clear();
  loadingStack_.clear();
  groupFiles_.reset(new PropertyGroupFileCache);
  openedSolutionFileName_ = QString(QLatin1String(""));
  if (hadSolution)
    emit solutionClosed();
}

// Swaps everything that belongs to one solution with the given state. A new member that belongs to
// the open solution has to be added here and to SolutionState, or it would be left beside the
// wrong tree.
void ProjectSystem::exchangeSolutionState(SolutionState &state)
{
  std::swap(root_, state.root);
  std::swap(solutions_, state.solutions);
  std::swap(projectNames_, state.projectNames);
  std::swap(solutionNames_, state.solutionNames);
  std::swap(loadingStack_, state.loadingStack);
  std::swap(changeLog_, state.changeLog);
  std::swap(groupFiles_, state.groupFiles);
  std::swap(openedSolutionFileName_, state.openedSolutionFileName);
  std::swap(templatedProjects_, state.templatedProjects);
  std::swap(dynamicFolders_, state.dynamicFolders);
  std::swap(replacedImports_, state.replacedImports);
  // A state that has not held a solution may bring no cache, while groupsFileOf uses the cache
  // without a test.
  if (!groupFiles_)
    groupFiles_.reset(new PropertyGroupFileCache);
  // Values worked out for the other tree are not this one's.
  ++treeGeneration_;
  // The remembered maps are keyed by node pointers of the tree that has just been moved away.
  forgetBuildValues();
  noteFilesChanged();
}

// Sets the open solution aside and leaves none open, without a signal. There is room for one: with
// a tree already parked the call does nothing.
void ProjectSystem::parkSolution()
{
  if (!root_ || parked_.root)
    return;
  exchangeSolutionState(parked_);
}

// Exchanges the open tree with the parked one, so a second call brings back the first state.
// Without a parked tree nothing happens.
void ProjectSystem::swapParkedSolution()
{
  if (parked_.root)
    exchangeSolutionState(parked_);
}

// Closes whatever is open and brings the parked tree back. The tree has to be closed before the
// exchange, or it would move into the parked place instead of being deleted.
void ProjectSystem::restoreParkedSolution()
{
  if (!parked_.root)
    return;
  closeSolution();
  exchangeSolutionState(parked_);
  // What the closed tree left behind in the parked place goes.
  parked_ = SolutionState();
  emit solutionLoaded();
}

// Reads the lists from the solution's own configuration children: "A;B" gives A and B. lookUpValue
// uses this table and not the attributes, so a change to an attribute has no effect until this has
// run. Nested solutions have tables of their own.
void ProjectSystem::rebuildInheritedConfigurations(ProjectElement *solution)
{
  if (!solution)
    return;
  solution->inheritedConfigurationLists.clear();
  for (auto at = solution->configurations.constBegin(); at != solution->configurations.constEnd();
       ++at)
    if (at.value()->hasAttribute(QStringLiteral("inherited_configurations")))
      solution->inheritedConfigurationLists.insert(
          at.key(), splitNonEmpty(at.value()->attribute(QStringLiteral("inherited_configurations")),
                                  QLatin1Char(';')));
}

// ---- Property lookup ------------------------------------------------------------

bool ProjectSystem::lookUpOn(const ProjectElement *node, const QString &configuration,
                             const QString &propertyName, QString &accumulator,
                             PropertyTrace *trace)
{
  // Looks for the value on one node and in one configuration, without any inheritance. The result
  // says whether the attribute is there, so an attribute set to an empty text still counts as
  // found.
  if (!node)
    return false;
  auto child = node->configurations.constFind(configuration);
  if (child == node->configurations.constEnd())
    return false;
  const ProjectElement *holder = child.value();
  auto value = holder->attributeMap.constFind(propertyName);
  if (value == holder->attributeMap.constEnd())
    return false;
  if (trace)
    trace->append(PropertyTraceEntry{value.value(), child.key(), const_cast<ProjectElement *>(node)});
  // A value found later comes from further out and goes in front: with "b" from the file and then
  // "a" from its project, the list reads "a;b".
  if (accumulator.isEmpty())
    accumulator = value.value();
  else
    accumulator = value.value() + QLatin1Char(';') + accumulator;
  return true;
}

QString ProjectSystem::propertyValue(const ProjectElement *node, const PropertyClass *property,
                                     const QString &configuration, PropertyTrace *trace) const
{
  if (!node || !property)
    return QString();
  // Only the registered classes: a passing one may share an address with
  // an earlier one.
  if (!cachingMacros_ || trace || !buildProperties_.contains(property))
    return lookUpValue(node, property, configuration, trace);
  // During a build values stay what they are, and a node without values of
  // its own reads what the nearest node above it with values reads.
  const ProjectElement *from = node;
  // lookUpValue passes over levels without configurations, so such a node reads what the next
  // level with some reads. A hundred files without settings in one folder thus share one entry. If
  // no level has any, the key holds null and the default is what is remembered.
  while (from && from->configurations.isEmpty())
    from = parent(from);
  return remembered(values_, ValueKey{from, property, configuration},
                    [&] { return lookUpValue(node, property, configuration, nullptr); });
}

// On each level the order is the configuration itself, the ones it inherits as listed, then
// Common; after that comes the parent. A file's Common value therefore beats a "Debug" value on
// its project. A plain property ends at the first hit, while a StringList gathers all of them with
// the outermost first.
QString ProjectSystem::lookUpValue(const ProjectElement *node, const PropertyClass *property,
                                   const QString &configuration, PropertyTrace *trace) const
{
  const QString &propertyName = property->name();
  const bool collects = property->type() == PropertyClass::StringList;
  const QString commonName = common();
  const bool isCommon = configuration == commonName;
  QString result;
  for (const ProjectElement *level = node; level; level = parent(level)) {
    if (level->configurations.isEmpty())
      continue;
    if (lookUpOn(level, configuration, propertyName, result, trace) && !collects)
      return result;
    // For Common itself the level has been read already. Reading it again below would put a list's
    // values in twice.
    if (isCommon)
      continue;
    // The nearest enclosing solution that defines an inheritance list for
    // the configuration gives it.
    QStringList inherited;
    // The search starts at the level, not at the node asked about, so a level outside a nested
    // solution uses the lists of the solution it lies in. An empty list counts as none.
    for (const ProjectElement *s = solutionOf(level); s; s = solutionOf(parent(s))) {
      auto list = s->inheritedConfigurationLists.constFind(configuration);
      if (list != s->inheritedConfigurationLists.constEnd() && !list.value().isEmpty()) {
        inherited = list.value();
        break;
      }
    }
    // The names are taken as they stand in the list. What these configurations inherit in turn is
    // not followed, so a list has to name everything it wants.
    for (const QString &from : std::as_const(inherited))
      if (lookUpOn(level, from, propertyName, result, trace) && !collects)
        return result;
    if (lookUpOn(level, commonName, propertyName, result, trace) && !collects)
      return result;
  }
  // Reached by a list property with whatever was gathered, and by any property that was found
  // nowhere. Null tells the second case, and the default applies to that one alone.
  if (!result.isNull())
    return result;
  // The default's entry in the trace has neither a node nor a configuration, which sets it apart
  // from a value that was found.
  if (trace)
    trace->append(PropertyTraceEntry{property->defaultValue(), QString(), nullptr});
  return property->defaultValue();
}

// An unregistered name is looked up as a plain String: the nearest value wins. The class for it
// lives on the stack and is not among buildProperties_, so its address does not become a key of
// remembered values.
QString ProjectSystem::propertyValue(const ProjectElement *node, const QString &propertyName,
                                     const QString &configuration) const
{
  if (const PropertyClass *property = propertyClass(propertyName))
    return propertyValue(node, property, configuration);
  PropertyClass plain(propertyName, PropertyClass::String, QString(), QString(), QString(),
                      QString(), QString(QLatin1String("")));
  return propertyValue(node, &plain, configuration);
}

// Null means that the node sets no value of its own. The change log stores this result, and the
// revert methods take null as the sign to remove the value instead of writing one.
QString ProjectSystem::localPropertyValue(const ProjectElement *node,
                                          const PropertyClass *property,
                                          const QString &configuration)
{
  QString result;
  if (property)
    lookUpOn(node, configuration, property->name(), result, nullptr);
  return result;
}

// Writes a value without logging it. The configuration child is made if it is missing. Its
// modified flag is noted before the write sets it, so that setPropertyValue can put the earlier
// state in the log.
void ProjectSystem::setLocalValue(ProjectElement *node, const QString &propertyName,
                                  const QString &configuration, const QString &value)
{
  if (!node)
    return;
  ProjectElement *child = node->configurationNode(configuration);
  if (!child)
    child = newConfiguration(node, configuration);
  lastConfigurationModified_ = child->modified;
  setAttribute(child, propertyName, value);
  forgetBuildValues();
}

// The logged way to change a property. The old value and the node's modified flag are read first,
// since making a configuration child marks the node. Records go to the front, with rising serials,
// and hasChangesAfter and the revert methods count on that order.
void ProjectSystem::setPropertyValue(ProjectElement *node, const PropertyClass *property,
                                     const QString &configuration, const QString &value)
{
  if (!node || !property)
    return;
  PropertyChange change;
  change.node = node;
  change.property = property;
  change.configuration = configuration;
  change.oldValue = localPropertyValue(node, property, configuration);
  change.nodeModified = node->modified;
  setLocalValue(node, property->name(), configuration, value);
  change.configurationModified = lastConfigurationModified_;
  change.time = now();
  change.serial = ++changeSerial_;
  changeLog_.prepend(change);
  emit propertyChanged(property);
  // The solution's table of inherited configurations follows its settings.
  if (isSolution(node) && property->name() == QLatin1String("inherited_configurations")) {
    // The table is rebuilt before the signal, so that receivers already read values through the
    // new list.
    rebuildInheritedConfigurations(node);
    emit configurationsChanged(node);
  }
}

// The value goes to the nearest project above the node, or to the node if it is one. Outside a
// project nothing is set. The hook runs after the write, and only for a project that has an item.
void ProjectSystem::setProjectPropertyValue(ProjectElement *node, const PropertyClass *property,
                                            const QString &configuration, const QString &value)
{
  ProjectElement *project = projectOf(node);
  if (!project)
    return;
  setPropertyValue(project, property, configuration, value);
  if (itemUpdateHook && project->item)
    itemUpdateHook(project->item, 2);
}

// Extends the node's own value and leaves inherited ones out of it: with "a" set here, adding "b"
// gives "a;b". For a StringList the inherited values still come in at lookup.
void ProjectSystem::appendPropertyValue(ProjectElement *node, const QString &configuration,
                                        const PropertyClass *property, const QString &text)
{
  if (!node || !property)
    return;
  const QString old = localPropertyValue(node, property, configuration);
  setPropertyValue(node, property, configuration,
                   old.isEmpty() ? text : old + QLatin1Char(';') + text);
}

// Finds the macro map that the files of one parent have in common. Null sends the caller to
// buildMacros: when caching is off, the node is no file, it has configurations, it already has a
// map of its own, or the shared values depend on the file.
ProjectSystem::SharedMacros *ProjectSystem::siblingMacrosOf(ProjectElement *node, const QString &configuration)
{
  if (!cachingMacros_ || !isFile(node) || !node->configurations.isEmpty())
    return nullptr;
  MacroLookups &last = macroLookups_;
  // The last answers are kept because files are asked about in runs. The generation changes with
  // each change to the maps, which matters here: last.shared points into siblingMacros_ and would
  // otherwise outlive its entry.
  if (last.generation != macrosGeneration_ || last.configuration != configuration) {
    last = MacroLookups();
    last.generation = macrosGeneration_;
    last.configuration = configuration;
  }
  if (last.node != node) {
    last.node = node;
    last.nodeHasMap = macroCache_.contains(qMakePair(static_cast<const ProjectElement *>(node), configuration));
  }
  const ProjectElement *up = parent(node);
  if (!last.shared || last.up != up) {
    const auto found = siblingMacros_.find(qMakePair(up, configuration));
    last.up = up;
    last.shared = found != siblingMacros_.end() ? &*found : nullptr;
  }
  SharedMacros *const shared = last.nodeHasMap ? nullptr : last.shared;
  // The inner flag is false when buildMacros saw that directories or macros follow the single
  // file, in which case each sibling needs a full map.
  return shared && shared->shared ? shared : nullptr;
}

// The text expanded once for all the files of a parent, with marks for the
// files' own macros that each file's values then replace: values are not
// scanned again, so this is the expansion whenever the text's references
// hold none of their own and the values hold no character that the marks or
// a reference are made of.
const ProjectSystem::TextTemplate &ProjectSystem::siblingTemplate(SharedMacros &shared, const QString &text)
{
  // A text is prepared once for each parent and configuration, also when it turns out unusable, so
  // that it is not tried again for each file. The reference returned points into the table and may
  // end when another text is added.
  auto made = shared.templates.constFind(text);
  if (made == shared.templates.constEnd()) {
    TextTemplate t;
    if (plainTemplateText(text)) {
      // The shared map may hold the macros of whichever file used it last. All seven are
      // overwritten by marks, so that does not matter.
      MacroMap marked = shared.map;
      for (int i = 0; i < nodeMacroCount; ++i)
        marked.insert(QLatin1String(nodeMacroNames[i]), nodeMacroMark(i));
      t.text = systemMacros()->expandMacros(marked, text, true, true);
      // A dollar that is left over means something was not resolved, and the text has to go
      // through the ordinary expansion for each file.
      t.usable = !t.text.contains(QLatin1Char('$'));
      for (int i = 0; i < nodeMacroCount; ++i)
        if (t.text.contains(nodeMacroMark(i)))
          t.marks |= 1u << i;
    }
    made = shared.templates.insert(text, t);
  }
  return *made;
}

// True means that the expansion is the same for every file that shares the parent's map. False
// means just that this is not known, so the caller has to expand for each file.
bool ProjectSystem::expandsAlikeForSiblings(ProjectElement *node, const QString &text, const QString &configuration)
{
  if (!text.contains(QLatin1Char('$')))
    return true;
  SharedMacros *const shared = siblingMacrosOf(node, configuration);
  if (!shared)
    return false;
  const TextTemplate &made = siblingTemplate(*shared, text);
  return made.usable && made.marks == 0;
}

QString ProjectSystem::expandMacros(ProjectElement *node, const QString &text,
                                    const QString &configuration)
{
  if (!text.contains(QLatin1Char('$')))
    return text;
  // A file that shares its parent's macros: the shared map with the file's
  // own macros set in place, without a map of its own.
  if (SharedMacros *const shared = siblingMacrosOf(node, configuration)) {
    // (A copy: working out the values may add templates.)
    const TextTemplate made = siblingTemplate(*shared, text);
    // Only the values the text takes are worked out.
    QString values[nodeMacroCount];
    // Ends at the first value that cannot stand in for its mark, as the full expansion below is
    // then needed anyway.
    bool plain = made.usable;
    for (int i = 0; plain && i < nodeMacroCount; ++i)
      if (made.marks & (1u << i)) {
        values[i] = nodeMacroValue(node, configuration, i);
        plain = plainMacroValue(values[i]);
      }
    // Without marks the text as made is the expansion itself: shared,
    // not copied.
    if (plain && made.marks == 0)
      return made.text;
    if (plain) {
      const QString &marked = made.text;
      QString result;
      result.reserve(marked.size() + 64);
      qsizetype from = 0;
      // Copies the text between marks and puts in the values. With "out/", mark C and ".o", the
      // mark is found at 4, "out/" and the value "main" are added, and from moves to 7, which
      // leaves ".o" for the end: "out/main.o".
      for (qsizetype at = marked.indexOf(QChar(1)); at >= 0; at = marked.indexOf(QChar(1), at + 1)) {
        const int index = at + 2 < marked.size() && marked[at + 2] == QChar(2)
                              ? marked[at + 1].unicode() - u'A'
                              : -1;
        // An opening character without a proper mark behind it is left in place as text, and the
        // search goes on after it.
        if (index < 0 || index >= nodeMacroCount)
          continue;
        result += QStringView(marked).mid(from, at - from);
        result += values[index];
        from = at + 3;
        at += 2;
      }
      result += QStringView(marked).mid(from);
      return result;
    }
    // shared->node tells whose macros the map holds at present, so several texts for one file set
    // them once. A file sets all seven, and nothing of the file before it is left.
    if (shared->node != node) {
      addNodeMacros(node, configuration, shared->map);
      shared->node = node;
    }
    return systemMacros()->expandMacros(shared->map, text, true, true);
  }
  return systemMacros()->expandMacros(buildMacros(node, configuration), text, true, true);
}

// Gives the node's full macro map, remembered while caching is on. The first file of a parent has
// its map built with probing, to learn whether its siblings may reuse it; each later one copies
// that map and sets its own seven macros. A file that gets a map here is no longer served by
// siblingMacrosOf.
ProjectSystem::MacroMap ProjectSystem::buildMacros(ProjectElement *node,
                                                   const QString &configuration)
{
  if (!cachingMacros_)
    return macros(node, configuration);
  const QPair<const ProjectElement *, QString> key(node, configuration);
  const auto it = macroCache_.constFind(key);
  if (it != macroCache_.constEnd())
    return it.value();
  // Only a file without configurations can share: one with settings of its own may read other
  // directories or macros than its siblings.
  ProjectElement *up = isFile(node) && node->configurations.isEmpty() ? parent(node) : nullptr;
  const QPair<const ProjectElement *, QString> siblingsKey(up, configuration);
  if (up) {
    const auto shared = siblingMacros_.constFind(siblingsKey);
    if (shared != siblingMacros_.constEnd() && shared->shared) {
      MacroMap map = shared->map;
      addNodeMacros(node, configuration, map);
      macroCache_.insert(key, map);
      // The insertion makes the answers kept in macroLookups_ out of date, as this node now has a
      // map.
      ++macrosGeneration_;
      return map;
    }
  }
  const bool first = up && !siblingMacros_.contains(siblingsKey);
  // Both flags speak to macros(), which turns macrosFollowNode_ on when something it works out
  // depends on the node. They are set just for this call, and probing is paid for once for each
  // parent and configuration.
  probingNodeMacros_ = first;
  macrosFollowNode_ = false;
  const MacroMap map = macros(node, configuration);
  probingNodeMacros_ = false;
  if (first)
    siblingMacros_.insert(siblingsKey, SharedMacros{map, !macrosFollowNode_, node});
  macroCache_.insert(key, map);
  ++macrosGeneration_;
  return map;
}

// Builds the map once for the whole list, and not at all if no item holds a dollar. The number and
// order of the items stay the same.
QStringList ProjectSystem::expandMacrosInList(ProjectElement *node, const QStringList &list,
                                              const QString &configuration)
{
  bool any = false;
  for (const QString &item : list)
    if (item.contains(QLatin1Char('$'))) {
      any = true;
      break;
    }
  if (!any)
    return list;
  const MacroMap map = buildMacros(node, configuration);
  QStringList expanded;
  expanded.reserve(list.size());
  for (const QString &item : list)
    expanded << systemMacros()->expandMacros(map, item, true, true);
  return expanded;
}

QString ProjectSystem::expandedPropertyValue(ProjectElement *node, const PropertyClass *property,
                                             const QString &configuration)
{
  return expandMacros(node, propertyValue(node, property, configuration), configuration);
}

QString ProjectSystem::expandedPropertyValue(ProjectElement *node, const QString &propertyName,
                                             const QString &configuration)
{
  return expandMacros(node, propertyValue(node, propertyName, configuration), configuration);
}

// The extra macros win over the node's macros of the same name. They go into a copy, so the
// remembered map does not take them on.
QString ProjectSystem::expandedPropertyValueWith(ProjectElement *node,
                                                 const PropertyClass *property,
                                                 const QString &configuration,
                                                 const MacroMap &extraMacros)
{
  MacroMap map = buildMacros(node, configuration);
  for (auto at = extraMacros.constBegin(); at != extraMacros.constEnd(); ++at)
    map.insert(at.key(), at.value());
  return systemMacros()->expandMacros(map, propertyValue(node, property, configuration), true,
                                      true);
}

// Makes one option from each item: prefix "-I" and value "a;b" give -Ia and -Ib, or -I"a" and
// -I"b" with quote. An empty value gives no options rather than a bare prefix.
QStringList ProjectSystem::optionList(const QString &prefix, ProjectElement *node,
                                      const PropertyClass *property, const QString &configuration,
                                      bool expand, bool escaped, bool quote)
{
  const QString value = propertyValue(node, property, configuration);
  if (value.isEmpty())
    return QStringList();
  // Split before expansion, so a macro whose value holds a semicolon stays inside its one item.
  QStringList items =
      escaped ? splitEscapedList(value, false) : splitNonEmpty(value, QLatin1Char(';'));
  if (expand)
    items = expandMacrosInList(node, items, configuration);
  QStringList options;
  options.reserve(items.size());
  for (const QString &item : std::as_const(items))
    options << (quote ? prefix + QLatin1Char('"') + item + QLatin1Char('"') : prefix + item);
  return options;
}

QStringList ProjectSystem::projectDependencyNames(const ProjectElement *node,
                                                  const QString &configuration,
                                                  bool localOnly) const
{
  if (!node)
    return QStringList();
  QString value = localOnly ? localPropertyValue(node, project_dependencies, configuration)
                            : propertyValue(node, project_dependencies, configuration);
  // Line breaks are taken out so that a list written over several lines gives plain names: "a;", a
  // line break and "b" become a and b. A break without a semicolon joins the two names.
  value.remove(QLatin1Char('\n'));
  value.remove(QLatin1Char('\r'));
  return splitNonEmpty(value, QLatin1Char(';'));
}

// Names that lead to no project are passed over. Names are sought from the node outwards, so the
// same name may mean different projects for two nodes.
ProjectSystem::NodeList ProjectSystem::projectDependencies(const ProjectElement *node,
                                                           const QString &configuration) const
{
  NodeList result;
  for (const QString &dependency : projectDependencyNames(node, configuration, false))
    if (ProjectElement *project = findProject(node, dependency))
      result << project;
  return result;
}

// Goes depth first through the dependencies of each start and lists every project once. If A needs
// B and C, and B needs C, the order is C, B, A with dependenciesFirst and A, B, C without.
ProjectSystem::NodeList ProjectSystem::walkDependencies(const NodeList &starts,
                                                         const QString &configuration,
                                                         QStringList *cycle,
                                                         bool dependenciesFirst) const
{
  NodeList result;
  NodeList walk;
  if (cycle)
    cycle->clear();
  std::function<void(ProjectElement *)> visit = [&](ProjectElement *at) {
    // This test has to come before the one on result. Without dependenciesFirst a project on the
    // walk is in result already, and a cycle would go unnoticed.
    if (walk.contains(at)) {
      // A project on the walk counts as visited: the walk ends.
      if (cycle && cycle->isEmpty())
        *cycle = cycleNames(walk, at);
      return;
    }
    if (result.contains(at))
      return;
    if (!dependenciesFirst)
      result << at;
    walk << at;
    for (ProjectElement *dependency : projectDependencies(at, configuration))
      visit(dependency);
    walk.removeLast();
    if (dependenciesFirst)
      result << at;
  };
  for (ProjectElement *start : starts)
    visit(start);
  return result;
}

// The node itself comes first in the list. A null node gives an empty one.
ProjectSystem::NodeList ProjectSystem::dependencyClosure(ProjectElement *node,
                                                         const QString &configuration,
                                                         QStringList *cycle) const
{
  return walkDependencies(node ? NodeList{node} : NodeList(), configuration, cycle, false);
}

// For a solution the starts are all entries of its project map, which includes the projects of
// nested solutions. A folder or file gives an empty list.
ProjectSystem::NodeList ProjectSystem::projectsInBuildOrder(ProjectElement *node,
                                                            const QString &configuration,
                                                            QStringList *cycle) const
{
  NodeList starts;
  if (isSolution(node))
    starts = node->projects.values();
  else if (isProject(node))
    starts << node;
  return walkDependencies(starts, configuration, cycle, true);
}

// Collects the C and C++ files of the node and of all projects it depends on. A project counts
// only if its type is one of four and indexing is not inhibited in Common. A file needs the
// exclude property to read exactly "No", so any other text leaves it out.
ProjectSystem::NodeList ProjectSystem::indexedSourceFiles(ProjectElement *node,
                                                          const QString &configuration)
{
  NodeList result;
  if (!node)
    return result;
  NodeList closure = dependencyClosure(node, configuration);
  if (!closure.contains(node))
    closure << node;
  static const QStringList indexedTypes{
      QStringLiteral("Executable"), QStringLiteral("Externally Built Executable"),
      QStringLiteral("Library"), QStringLiteral("Externally Built Library")};
  for (ProjectElement *project : std::as_const(closure)) {
    if (!indexedTypes.contains(propertyValue(project, project_type, configuration)) ||
        propertyValue(project, project_inhibit_indexing, common()) == QLatin1String("Yes"))
      continue;
    for (ProjectElement *file : fileNodes(project)) {
      if (propertyValue(file, build_exclude_from_build, configuration) != QLatin1String("No"))
        continue;
      const QString type = fileType(file, configuration);
      if (type == QLatin1String("C") || type == QLatin1String("C++"))
        result << file;
    }
  }
  return result;
}

QString ProjectSystem::propertyGroupValue(ProjectElement *node, const QString &configuration,
                                          const PropertyValueGroupClass *group) const
{
  if (!node || !group)
    return QString();
  PropertyValueGroupValue value(group, node, configuration);
  return value.propertyValue();
}

// ---- Configurations -------------------------------------------------------------

QStringList ProjectSystem::configurationNames(const ProjectElement *node, int flags) const
{
  // Starts at the nearest solution, or at the root for a null node, and goes outwards. The flags
  // choose among Common, hidden and visible names. The result is sorted, has no name twice and is
  // not empty: Common stands in when nothing else fits.
  QStringList names;
  if (flags & WithCommon)
    names << common();
  const ProjectElement *start = node ? solutionOf(node) : root_;
  const QString ownPlatform = platform();
  for (const ProjectElement *at = start; at; at = parent(at)) {
    for (auto c = at->configurations.constBegin(); c != at->configurations.constEnd(); ++c) {
      if (names.contains(c.key()))
        continue;
      // The presence of the attribute decides, whatever its value is.
      if (c.value()->hasAttribute(QStringLiteral("hidden"))) {
        if (flags & WithHidden)
          names << c.key();
      } else if ((flags & WithVisible) && c.key() != common() &&
                 propertyValue(at, Platform, c.key()) == ownPlatform) {
        names << c.key();
      }
    }
  }
  names.sort();
  if (names.isEmpty())
    names << common();
  return names;
}

// Solutions pass both this test and isHiddenConfiguration, while a configuration passes exactly
// one of them.
bool ProjectSystem::isShownConfiguration(const ProjectElement *node)
{
  return isSolution(node) || (isConfiguration(node) && !node->hasAttribute(QStringLiteral("hidden")));
}

bool ProjectSystem::isHiddenConfiguration(const ProjectElement *node)
{
  return isSolution(node) || (isConfiguration(node) && node->hasAttribute(QStringLiteral("hidden")));
}

// Writes to the nearest solution and does nothing if the list is already the same, so no signal is
// sent without a change. The edit does not go into the change log, unlike the same setting made
// through setPropertyValue.
void ProjectSystem::setInheritedConfigurations(ProjectElement *node, const QString &configuration,
                                               const QStringList &list)
{
  ProjectElement *solution = solutionOf(node);
  if (!solution)
    return;
  if (solution->inheritedConfigurations(configuration) == list)
    return;
  ProjectElement *child = solution->configurationNode(configuration);
  if (!child)
    child = newConfiguration(solution, configuration);
  setAttribute(child, QStringLiteral("inherited_configurations"), list.join(QLatin1Char(';')));
  rebuildInheritedConfigurations(solution);
  emit configurationsChanged(solution);
}

// Removes the configuration from the node and from all levels below, nested solutions included.
// The nodes are destroyed, along with log records that point to them. A solution's table is
// rebuilt after its children have been gone through, and the signal follows.
void ProjectSystem::removeConfigurationEverywhere(ProjectElement *node, const QString &name)
{
  bool removedHere = false;
  forEachChild(node, [&](ProjectElement *child) {
    if (isConfiguration(child) && nodeName(child) == name) {
      removeNode(child, true);
      removedHere = true;
    } else {
      removeConfigurationEverywhere(child, name);
    }
  });
  if (removedHere && isSolution(node)) {
    rebuildInheritedConfigurations(node);
    emit configurationsChanged(node);
  }
}

QStringList ProjectSystem::batchBuildConfigurations(const ProjectElement *node,
                                                    const QString &configuration) const
{
  const QStringList items =
      splitNonEmpty(propertyValue(node, batch_build_configurations, configuration),
                    QLatin1Char(';'));
  // Common is a candidate only when it is the single item. In a longer list it is matched against
  // the visible configurations alone.
  const bool onlyCommon = items.size() == 1 && items.first() == common();
  const QStringList candidates =
      configurationNames(node, onlyCommon ? WithCommon | WithVisible : WithVisible);
  QStringList result;
  // The result follows the order of the items. A wildcard adds all its matches, a plain name the
  // first that is equal regardless of case, and an unknown name adds nothing. Repeats are kept, so
  // "*Debug;ARM Debug" can name one configuration twice.
  for (const QString &item : items) {
    if (item.contains(QLatin1Char('*'))) {
      for (const QString &candidate : candidates)
        if (wildcardMatch(item, candidate))
          result << candidate;
      continue;
    }
    for (const QString &candidate : candidates)
      if (candidate.compare(item, Qt::CaseInsensitive) == 0) {
        result << candidate;
        break;
      }
  }
  return result;
}

// ---- Structural edits ---------------------------------------------------------------

ProjectElement *ProjectSystem::addFile(ProjectElement *parent, const QString &filePath)
{
  if (!parent)
    return nullptr;
  ProjectElement *target = parent;
  // A folder takes the file itself. For any other parent the first child folder whose filter lists
  // the extension gets it, and the parent keeps it if none does.
  if (!isFolder(parent)) {
    const int dot = int(filePath.lastIndexOf(QLatin1Char('.')));
    const QString extension = dot < 0 ? QString() : filePath.mid(dot + 1).toLower();
    ProjectElement *chosen = nullptr;
    forEachChild(parent, [&](ProjectElement *child) {
      if (chosen || !isFolder(child))
        return;
      const QString folderFilter = child->hasAttribute(QStringLiteral("filter"))
                                       ? child->attribute(QStringLiteral("filter"))
                                       : propertyValue(child, filter, common());
      // Commas and semicolons both separate. The file's extension is in lower case and has no dot,
      // so a filter "c;cpp" takes "Main.CPP", while ".c" or "C" in a filter matches nothing. A
      // name without a dot matches no folder.
      const QStringList items =
          folderFilter.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts);
      if (items.contains(extension))
        chosen = child;
    });
    if (chosen)
      target = chosen;
  }
  auto *file = new ProjectElement("file");
  appendChild(target, file);
  file->setFileName(filePath);
  return file;
}

// An existing folder is returned as it is, and the filter passed is used for a new one alone. The
// filter goes on the folder's Common configuration, not on the folder itself as setDynamicFolder
// does.
ProjectElement *ProjectSystem::findOrCreateFolder(ProjectElement *parent, const QString &folderName,
                                                  const QString &folderFilter)
{
  if (!parent)
    return nullptr;
  if (ProjectElement *existing = childFolder(parent, folderName))
    return existing;
  auto *folder = new ProjectElement("folder");
  setName(folder, folderName);
  appendChild(parent, folder);
  if (!folderFilter.isEmpty())
    setAttribute(newConfiguration(folder, common()), QStringLiteral("filter"), folderFilter);
  return folder;
}

ProjectElement *ProjectSystem::newProject(ProjectElement *parent, const QString &projectName,
                                          const QString &directory, const QString &projectType)
{
  if (!parent)
    return nullptr;
  auto *project = new ProjectElement("project");
  setName(project, projectName);
  appendChild(parent, project);
  // The name has been set by now, so the project is entered under it.
  reindex();
  ProjectElement *commonChild = newConfiguration(project, common());
  QString relative;
  const Path parentPath = path(parent, common());
  // The directory is stored relative to the parent's: with the parent at /w and the project in
  // /w/app that is "app". Without a parent path, or if no relative form can be made, it is stored
  // as given.
  if (parentPath.isEmpty() || !relativeDirPath(parentPath.dirPath(true), directory, relative))
    relative = directory;
  setAttribute(commonChild, QStringLiteral("project_directory"), relative);
  setAttribute(commonChild, QStringLiteral("project_type"), projectType);
  return project;
}

// Stores the four settings on the folder, empties it and fills it from the disk. Pointers to its
// former files and folders are dead afterwards; its configurations stay.
void ProjectSystem::setDynamicFolder(ProjectElement *folder, const QString &directory,
                                     const QString &nameFilter, bool recurseInto,
                                     const QString &excludePatterns)
{
  if (!folder)
    return;
  setAttribute(folder, QStringLiteral("path"), directory);
  setAttribute(folder, QStringLiteral("filter"), nameFilter);
  setAttribute(folder, QStringLiteral("recurse"),
               recurseInto ? QStringLiteral("Yes") : QStringLiteral("No"));
  setAttribute(folder, QStringLiteral("exclude"), excludePatterns);
  // Collected first and removed in a second pass, so the list is not changed while it is walked.
  NodeList doomed;
  forEachChild(folder, [&](ProjectElement *child) {
    if (!isConfiguration(child))
      doomed << child;
  });
  for (ProjectElement *child : std::as_const(doomed))
    removeNode(child, true);
  refreshDynamicFolder(folder);
}

// Fills the folder from its stored settings and returns the directory read. fill just adds nodes,
// so a folder that already has content has to be emptied first, as setDynamicFolder does.
QString ProjectSystem::refreshDynamicFolder(ProjectElement *folder)
{
  if (!folder)
    return QString();
  const QString written = folder->attribute(QStringLiteral("path"));
  QString directory = expandGlobalMacros(written);
  // A directory written with the folder's build macros ("$(ProjectDir)/src")
  // is found through them; the file names keep the macros as written.
  if (directory.contains(QStringLiteral("$(")))
    directory = expandMacros(folder, written, common());
  // A relative directory is taken from the project around the folder, or from the solution if
  // there is none.
  if (QDir::isRelativePath(directory)) {
    ProjectElement *project = projectOf(folder);
    const QString base = project ? projectDirectory(project) : this->directory(solutionOf(folder));
    directory = base + QLatin1Char('/') + directory;
  }
  const QStringList excludes =
      splitNonEmpty(folder->attribute(QStringLiteral("exclude")), QLatin1Char(';'));
  // walk holds the directories between the start and the present one, entered holds all that this
  // fill has been in. fill needs both to end on links that lead back or meet again.
  QStringList walk;
  QSet<QString> entered;
  fill(folder, directory, written, folder->attribute(QStringLiteral("filter")),
       folder->attribute(QStringLiteral("recurse")) == QLatin1String("Yes"), excludes, walk,
       entered);
  return directory;
}

// Adds the matching files of one directory and, with recursion, a folder for each directory below.
// Two paths are carried along: the real one to read from, and the written one, macros and all,
// that goes into the nodes. A directory that does not exist adds nothing.
void ProjectSystem::fill(ProjectElement *folder, const QString &directory,
                         const QString &writtenDirectory, const QString &nameFilter,
                         bool recursion, const QStringList &excludes, QStringList &walk,
                         QSet<QString> &entered)
{
  QDir dir(directory);
  if (!dir.exists())
    return;
  // A directory already on the walk (a link back to a parent) is not
  // entered again, so filling ends.  Nor is a link to a directory the fill
  // has already entered: links that meet again (as in /sys) would
  // otherwise list the same directories over and over, without end.
  const QFileInfo info(directory);
  const QString canonical = info.canonicalFilePath();
  // A real directory may be entered even if a link to it was followed before, so its files also
  // show in their own place. The return comes before walk grows, which keeps walk.removeLast at
  // the end in step.
  if (canonical.isEmpty() || walk.contains(canonical) ||
      (info.isSymLink() && entered.contains(canonical)))
    return;
  walk << canonical;
  entered.insert(canonical);
  auto excluded = [&](const QString &entry) {
    for (const QString &pattern : excludes)
      if (wildcardMatch(pattern, entry))
        return true;
    return false;
  };
  const QStringList patterns = splitNonEmpty(nameFilter, QLatin1Char(';'));
  for (const QString &entry : directoryEntries(directory, false)) {
    // No pattern at all takes every file. Otherwise one match is enough, but an exclude pattern
    // still overrules it.
    bool taken = patterns.isEmpty();
    for (const QString &pattern : patterns)
      if (wildcardMatch(pattern, entry)) {
        taken = true;
        break;
      }
    if (taken && !excluded(entry))
      addFile(folder, writtenDirectory + QLatin1Char('/') + entry);
  }
  if (recursion) {
    for (const QString &entry : directoryEntries(directory, true)) {
      // Patterns are matched against the bare name, not the path, so excluding "build" leaves out
      // directories of that name on every level, with all they hold.
      if (excluded(entry))
        continue;
      const QString writtenBelow = writtenDirectory + QLatin1Char('/') + entry;
      ProjectElement *sub = findOrCreateFolder(folder, entry, QString());
      setAttribute(sub, QStringLiteral("path"), writtenBelow);
      fill(sub, directory + QLatin1Char('/') + entry, writtenBelow, nameFilter, true, excludes,
           walk, entered);
    }
  }
  walk.removeLast();
}

// ---- Directories and named files ------------------------------------------------------

QString ProjectSystem::directory(ProjectElement *node)
{
  // A solution gives the directory of its file, a project its base directory, and a folder or file
  // that of its project or else of its solution. A configuration, like null, gives a null text.
  if (!node)
    return QString();
  if (isSolution(node)) {
    const Path p = path(node, common());
    return p.isEmpty() ? QString() : p.dirPath(true);
  }
  if (isProject(node)) {
    node->resolvePaths(common());
    return node->baseDirectory;
  }
  if (isFolder(node) || isFile(node)) {
    if (ProjectElement *project = projectOf(node))
      return directory(project);
    return directory(solutionOf(node));
  }
  return QString();
}

// Reads the base directory of the very node it is given and does not look for its project. Callers
// pass projectOf(node), and the null that may come from that gives a null text.
QString ProjectSystem::projectDirectory(ProjectElement *node)
{
  if (!node)
    return QString();
  node->resolvePaths(common());
  return node->baseDirectory;
}

QString ProjectSystem::solutionDirectory()
{
  return root_ ? directory(root_) : QString();
}

// Takes the first file of the type, in tree order, that is not excluded from the build. When there
// is none, result is left as it was.
bool ProjectSystem::findFileOfTypeBelow(ProjectElement *node, const QString &configuration,
                                        const QString &type, QString &result)
{
  bool found = false;
  forEachChild(node, [&](ProjectElement *child) {
    if (found)
      return;
    if (isFile(child) && fileType(child, configuration) == type &&
        !isExcludedFromBuild(child, configuration)) {
      result = path(child, configuration).absFilePath();
      found = true;
      return;
    }
    found = findFileOfTypeBelow(child, configuration, type, result);
  });
  return found;
}

// A file of the wanted type in the tree comes before the property.
bool ProjectSystem::namedFile(ProjectElement *node, const QString &configuration,
                              const QString &type, const QString &propertyName, QString &result)
{
  if (!node)
    return false;
  if (findFileOfTypeBelow(node, configuration, type, result))
    return true;
  const QString value = propertyValue(node, propertyName, configuration);
  if (value.isEmpty())
    return false;
  const QString expanded = expandMacros(node, value, configuration);
  // The expanded name is tried as it is first, which for a relative one means from the working
  // directory of the process, and then from the project directory. If both fail, result still
  // holds the last path tried.
  if (QFileInfo::exists(expanded)) {
    result = expanded;
    return true;
  }
  result = projectDirectory(projectOf(node)) + QLatin1Char('/') + expanded;
  return QFileInfo::exists(result);
}

bool ProjectSystem::memoryMapFile(ProjectElement *node, const QString &configuration,
                                  QString &result)
{
  return namedFile(node, configuration, QStringLiteral("Memory Map"),
                   QStringLiteral("linker_memory_map_file"), result);
}

bool ProjectSystem::sectionPlacementFile(ProjectElement *node, const QString &configuration,
                                         QString &result)
{
  return namedFile(node, configuration, QStringLiteral("Section Placement"),
                   QStringLiteral("linker_section_placement_file"), result);
}

// Drops all that was remembered for a build. The generation has to rise along with it, because
// macroLookups_ keeps a pointer into siblingMacros_, which is emptied here. setLocalValue and
// clearProperty call this on every write.
void ProjectSystem::forgetBuildValues()
{
  macroCache_.clear();
  siblingMacros_.clear();
  ++macrosGeneration_;
  outputNames_.clear();
  values_.clear();
}

// Kind, configuration and absolute are all part of the key, so the relative and the absolute name
// of one file are remembered apart.
QString ProjectSystem::outputFileOfKind(int kind, ProjectElement *node,
                                        const QString &configuration, bool absolute)
{
  if (!node)
    return QString();
  // A file's output name follows from values that stay what they are
  // during a build (a unity folder's file name does not).
  if (cachingMacros_ && isFile(node))
    return remembered(outputNames_, OutputKey{node, kind, absolute, configuration},
                      [&] { return uncachedOutputFileOfKind(kind, node, configuration, absolute); });
  return uncachedOutputFileOfKind(kind, node, configuration, absolute);
}

QString ProjectSystem::uncachedOutputFileOfKind(int kind, ProjectElement *node,
                                                const QString &configuration, bool absolute)
{
  QString value;
  // Some kinds depend on the node: 9 gives nothing for a project, 10 gives something for a project
  // alone, and 5 is the file's own name, or for a project its "external_build_file_name". Any
  // other kind gives an empty name.
  switch (kind) {
  case 2:
  case 3:
  case 4:
    value = propertyValue(node, build_object_file_name, configuration);
    break;
  case 5:
    if (isFile(node))
      value = expandedFileName(node, configuration);
    else if (isProject(node))
      value = propertyValue(node, QStringLiteral("external_build_file_name"), configuration);
    break;
  case 7:
    value = propertyValue(node, build_executable_file_name, configuration);
    break;
  case 8:
    value = propertyValue(node, build_library_file_name, configuration);
    break;
  case 9:
    if (!isProject(node))
      value = propertyValue(node, stage_output_filepath, configuration);
    break;
  case 10:
    if (isProject(node))
      value = propertyValue(node, combine_output_filepath, configuration);
    break;
  default:
    break;
  }
  if (value.isEmpty())
    return QString();
  value = expandMacros(node, value, configuration);
  // Relative names are taken from the project directory, as for intermediateDirectory, but here
  // nothing is created on disk.
  if (absolute && !value.isEmpty() && QDir::isRelativePath(value))
    value = projectDirectory(projectOf(node)) + QLatin1Char('/') + value;
  return value;
}

// Goes through the projects directly below the solution and through nested solutions, and reads
// the list in Common. A package named by several projects is added once, at its first place.
void ProjectSystem::collectPackageDependencies(ProjectElement *solutionNode, QStringList &names)
{
  forEachChild(solutionNode, [&](ProjectElement *child) {
    if (isProject(child)) {
      for (const QString &package :
           splitNonEmpty(propertyValue(child, package_dependencies, common()), QLatin1Char(';')))
        if (!names.contains(package))
          names << package;
    } else if (isSolution(child)) {
      collectPackageDependencies(child, names);
    }
  });
}

// Adds the node, the siblings after it and what lies below them, each under its path relative to
// the base directory. Solution files are added themselves. Files with a macro in the written name
// are left out, as are paths with no relative form and names the archive already has.
void ProjectSystem::addFilesToArchive(const QString &baseDirectory, ProjectElement *first,
                                      PackageArchiveInterface *archive)
{
  if (!archive)
    return;
  for (XMLNode *at = first; at; at = at->nextSibling) {
    auto *node = dynamic_cast<ProjectElement *>(at);
    if (!node)
      continue;
    if (isSolution(node) ||
        (isFile(node) && !fileNameText(node).contains(QLatin1Char('$')))) {
      const Path p = path(node, common());
      QString relative;
      if (!p.isEmpty() && relativeFilePath(baseDirectory, p.absFilePath(), relative) &&
          !archive->hasFile(relative))
        archive->addFile(p.absFilePath(), relative);
    }
    if (isSolution(node) || isProject(node) || isFolder(node))
      addFilesToArchive(baseDirectory, firstChild(node), archive);
  }
}

// ---- Build macros -----------------------------------------------------------------------

ProjectSystem::MacroMap ProjectSystem::macros(ProjectElement *node, const QString &configuration)
{
  SystemMacros *table = systemMacros();
  // The project's own macros go in first, so the built-in ones below replace any of the same name.
  // They are expanded with global macros alone, since the map they would need is just being made.
  MacroMap map = SystemMacros::macrosFromList(
      splitEscapedList(expandGlobalMacros(propertyValue(node, macros_, configuration)), false));
  // If the project or a groups file sets one of the seven node macros itself, the map is not
  // simply shared values plus the file's own, so siblings must not reuse it.
  auto definesNodeMacro = [](const MacroMap &defined) {
    for (const char *name : nodeMacroNames)
      if (defined.contains(QLatin1String(name)))
        return true;
    return false;
  };
  if (probingNodeMacros_ && definesNodeMacro(map))
    macrosFollowNode_ = true;
  if (node) {
    if (ProjectElement *folder = parentFolder(node))
      map.insert(QStringLiteral("FolderName"), nodeName(folder));
    if (ProjectElement *project = projectOf(node)) {
      map.insert(QStringLiteral("ProjectDir"), projectDirectory(project));
      map.insert(QStringLiteral("ProjectName"), nodeName(project));
    }
    if (ProjectElement *solutionNode = solutionOf(node)) {
      const Path file = path(solutionNode, common());
      const QString fileName = file.isEmpty() ? QString() : file.fileName();
      // Cut at the first dot: "app.v2.kqp" gives SolutionName "app" and SolutionExt "v2.kqp". The
      // input file macros cut at the last dot instead.
      const int dot = int(fileName.indexOf(QLatin1Char('.')));
      map.insert(QStringLiteral("SolutionDir"), file.isEmpty() ? QString() : file.dirPath(true));
      map.insert(QStringLiteral("SolutionName"), dot < 0 ? fileName : fileName.left(dot));
      map.insert(QStringLiteral("SolutionFileName"), fileName);
      map.insert(QStringLiteral("SolutionPath"), file.isEmpty() ? QString() : file.absFilePath());
      map.insert(QStringLiteral("SolutionExt"), dot < 0 ? QString() : fileName.mid(dot + 1));
    }
    addNodeMacros(node, configuration, map);
  }
  map.insert(QStringLiteral("Configuration"), configuration);
  map.insert(QStringLiteral("OBJ"), objectFileExtension());
  map.insert(QStringLiteral("EXE"), executableFileExtension());
  map.insert(QStringLiteral("LIB"), libraryFileExtension());
  map.insert(QStringLiteral("PackageExt"), QStringLiteral("kqq"));
  // Entries of the groups file come after the built-in macros and replace them. They come before
  // the directories, whose values may therefore use them.
  if (PropertyValueGroupFile *groups = groupsFileOf(node, configuration)) {
    MacroMap entries;
    PropertyGroupFileOperations(*this, groups).addMacros(node, configuration, entries);
    if (probingNodeMacros_ && definesNodeMacro(entries))
      macrosFollowNode_ = true;
    for (auto at = entries.constBegin(); at != entries.constEnd(); ++at)
      map.insert(at.key(), at.value());
  }
  auto expanded = [&](const PropertyClass *property) {
    const QString value = propertyValue(node, property, configuration);
    if (!value.contains(QLatin1Char('$')))
      return value;
    const QString result = table->expandMacros(map, value, true, true);
    // Whether the expansion reads the node's own macros: with other values
    // in their place it would come out otherwise.
    if (probingNodeMacros_ && !macrosFollowNode_) {
      // Expands once more with a marker in place of each node macro. An output directory with
      // $(InputName) in it comes out otherwise, so the map holds for this one file. After the
      // first such finding no more trials are made.
      MacroMap probe = map;
      for (const char *name : nodeMacroNames)
        if (probe.contains(QLatin1String(name)))
          probe.insert(QLatin1String(name), QStringLiteral("\x01%1\x02").arg(QLatin1String(name)));
      if (table->expandMacros(probe, value, true, true) != result)
        macrosFollowNode_ = true;
    }
    return result;
  };
  // The order decides what may refer to what: the root output directory can use $(IntDir), the
  // output directory can use $(RootOutDir) as well, and the tool chain directory all of them.
  map.insert(QStringLiteral("IntDir"), directoryOrDot(expanded(build_intermediate_directory)));
  const QString rootOut = expanded(build_root_output_directory);
  map.insert(QStringLiteral("RootOutDir"), rootOut);
  const QString out = directoryOrDot(expanded(build_output_directory));
  map.insert(QStringLiteral("OutDir"), out);
  QString relative;
  // The output directory is "." at least, so in practice it is the root output directory that
  // decides: without one there is no relative way to it.
  if (!out.isEmpty() && !rootOut.isEmpty() && relativeDirPath(out, rootOut, relative))
    map.insert(QStringLiteral("RootRelativeOutDir"), relative);
  map.insert(QStringLiteral("ToolChainDir"), expanded(build_toolchain_directory));
  return map;
}

// The index has to agree with nodeMacroNames. For "src/a.tar.gz", 2 gives "a.tar", 3 gives
// "a.tar.gz" and 4 gives "gz". A node without a path gives a null text for all but its name and
// its expanded file name.
QString ProjectSystem::nodeMacroValue(ProjectElement *node, const QString &configuration, int index)
{
  if (index == 0)
    return nodeName(node);
  // Comes before the test for index 6, because this call resolves the node and so fills in the
  // expanded file name returned there.
  const Path input = path(node, configuration);
  if (index == 6)
    return node->expandedFileName;
  if (input.isEmpty())
    return QString();
  if (index == 1)
    return input.dirPath(true);
  if (index == 5)
    return input.absFilePath();
  const QString fileName = input.fileName();
  const int dot = int(fileName.lastIndexOf(QLatin1Char('.')));
  if (index == 2)
    return dot < 0 ? fileName : fileName.left(dot);
  if (index == 3)
    return fileName;
  return dot < 0 ? QString() : fileName.mid(dot + 1);
}

// Files and folders set all seven; a solution, project or configuration sets just ProjectNodeName.
// On a map that held another file's macros, a file therefore leaves none of them behind.
void ProjectSystem::addNodeMacros(ProjectElement *node, const QString &configuration, MacroMap &map)
{
  const int count = isFile(node) || isFolder(node) ? nodeMacroCount : 1;
  for (int i = 0; i < count; ++i)
    map.insert(QLatin1String(nodeMacroNames[i]), nodeMacroValue(node, configuration, i));
}

// ---- Change log ---------------------------------------------------------------------------

void ProjectSystem::dropEmptyConfiguration(ProjectElement *node, ProjectElement *child)
{
  // Removes a configuration child that holds nothing but its name, so that resetting the last
  // property leaves no empty node. The child is deleted here and must not be used by the caller
  // afterwards.
  const QMap<QString, QString> &left = child->attributeMap;
  if (left.size() > 1 || (left.size() == 1 && !left.contains(QStringLiteral("Name"))) ||
      child->firstChild)
    return;
  removeChild(node, child);
  delete child;
  if (isSolution(node)) {
    rebuildInheritedConfigurations(node);
    emit configurationsChanged(node);
  }
}

// Takes a value away without logging it, as the counterpart of setLocalValue. The noted flag is
// false if there was no configuration child. The child itself may be gone on return.
void ProjectSystem::clearProperty(ProjectElement *node, const QString &propertyName,
                                  const QString &configuration)
{
  lastConfigurationModified_ = false;
  forgetBuildValues();
  ProjectElement *child = configurationNode(node, configuration);
  if (!child)
    return;
  lastConfigurationModified_ = child->modified;
  if (child->attributeMap.remove(propertyName))
    child->modified = true;
  dropEmptyConfiguration(node, child);
}

// Removes the node's own value, so that an inherited one or the default shows again; writing an
// empty text would hide them. It is logged just as setPropertyValue does it, even if there was no
// value to remove.
void ProjectSystem::resetProperty(ProjectElement *node, const PropertyClass *property,
                                  const QString &configuration)
{
  if (!node || !property)
    return;
  PropertyChange change;
  change.node = node;
  change.property = property;
  change.configuration = configuration;
  change.oldValue = localPropertyValue(node, property, configuration);
  change.nodeModified = node->modified;
  clearProperty(node, property->name(), configuration);
  change.configurationModified = lastConfigurationModified_;
  change.time = now();
  change.serial = ++changeSerial_;
  changeLog_.prepend(change);
  emit propertyChanged(property);
}

// The newest record stands first and serials rise, so one look at the front is enough.
bool ProjectSystem::hasChangesAfter(quint64 serial) const
{
  return !changeLog_.isEmpty() && changeLog_.first().serial > serial;
}

// Undoes from the newest back to the serial, which stays itself. A value changed from a to b to c
// goes back through b to a. The writes use the unlogged methods, so undoing makes no new records
// and the loop ends.
void ProjectSystem::revertChangesAfter(quint64 serial)
{
  while (!changeLog_.isEmpty() && changeLog_.first().serial > serial) {
    const PropertyChange change = changeLog_.first();
    changeLog_.removeFirst();
    if (!change.node || !change.property)
      continue;
    // Null in the record means the node had no value of its own, so it is removed and not written.
    if (!change.oldValue.isNull())
      setLocalValue(change.node, change.property->name(), change.configuration, change.oldValue);
    else
      clearProperty(change.node, change.property->name(), change.configuration);
    // Set after the value, because the write has marked both nodes. The configuration is looked up
    // afresh, since clearProperty may have deleted it.
    change.node->modified = change.nodeModified;
    if (ProjectElement *child = change.node->configurationNode(change.configuration))
      child->modified = change.configurationModified;
    emit propertyChanged(change.property);
  }
}

// As revertChangesAfter, but by time, and a change made exactly at that time is undone too.
// Changes within one tick of the clock cannot be told apart this way; serials can tell them.
void ProjectSystem::revertChangesSince(const QDateTime &time)
{
  while (!changeLog_.isEmpty()) {
    const PropertyChange change = changeLog_.first();
    if (change.time < time)
      break;
    changeLog_.removeFirst();
    if (!change.node || !change.property)
      continue;
    if (!change.oldValue.isNull())
      setLocalValue(change.node, change.property->name(), change.configuration, change.oldValue);
    else
      clearProperty(change.node, change.property->name(), change.configuration);
    change.node->modified = change.nodeModified;
    if (ProjectElement *child = change.node->configurationNode(change.configuration))
      child->modified = change.configurationModified;
    emit propertyChanged(change.property);
  }
}

// The class is owned but not registered, so a macro description does not show up when a property
// is looked up by name.
void ProjectSystem::addMacroDescription(const QString &name, const QString &description)
{
  auto *macro = new MacroPropertyClass(name, false, description);
  macro->setReadOnly(true);
  macro->setDefaultValue(QLatin1String(""));
  make(macro, false);
  if (!macroDescriptions_.contains(macro))
    macroDescriptions_.append(macro);
}

// Counts a change at exactly that time, to agree with revertChangesSince.
bool ProjectSystem::hasChangesSince(const QDateTime &time) const
{
  return !changeLog_.isEmpty() && changeLog_.first().time >= time;
}

void ProjectSystem::buildDependencies(ProjectElement *, const QString &, int, QStringList &) {}

// Gives the absolute paths of all files below the node, sorted and without repeats. The
// dependencies are whatever buildDependencies adds, which in the implementation here is nothing.
QStringList ProjectSystem::solutionFilePaths(ProjectElement *node, const QString &configuration,
                                             bool withDependencies)
{
  QStringList paths;
  if (!node)
    return paths;
  for (ProjectElement *file : fileNodes(node)) {
    paths << absoluteFilePath(file, configuration);
    if (withDependencies)
      buildDependencies(file, configuration, 0x400, paths);
  }
  for (QString &path : paths)
    path = QFileInfo(path).absoluteFilePath();
  // std::unique drops equal neighbours and no others, so the sort has to come first.
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  return paths;
}

// Renames a configuration in a solution, in its inheritance lists and in the settings of the nodes
// below. It refuses Common and a name already in use as the new one. Equal names count as done. It
// succeeds even if the solution itself has no such configuration, as nodes below may have settings
// for it.
bool ProjectSystem::renameConfiguration(ProjectElement *solutionNode, const QString &oldName,
                                        const QString &newName)
{
  if (newName == oldName)
    return true;
  if (!isSolution(solutionNode) || newName == common() ||
      solutionNode->configurations.contains(newName))
    return false;
  solutionNode->modified = true;
  ProjectElement *renamed = nullptr;
  const QString inheritedKey = QStringLiteral("inherited_configurations");
  for (ProjectElement *child : std::as_const(solutionNode->configurations)) {
    if (nodeName(child) == oldName)
      renamed = child;
    if (!child->hasAttribute(inheritedKey))
      continue;
    // Empty parts are kept here, unlike elsewhere, so joining again changes nothing but the
    // renamed item.
    QStringList items = child->attribute(inheritedKey).split(QLatin1Char(';'));
    bool changed = false;
    for (QString &item : items)
      if (item == oldName) {
        item = newName;
        changed = true;
      }
    if (changed)
      setAttribute(child, inheritedKey, items.join(QLatin1Char(';')));
  }
  if (renamed) {
    // The map is keyed by name, so the entry is taken out under the old name and put back under
    // the new one; setName alone would leave it where it was.
    solutionNode->configurations.remove(oldName);
    setName(renamed, newName);
    solutionNode->configurations.insert(newName, renamed);
  }
  // The settings of the nodes below follow the configuration, so that they
  // keep applying.  Nested solutions keep their own configurations.
  std::function<void(ProjectElement *)> follow = [&](ProjectElement *node) {
    forEachChild(node, [&](ProjectElement *child) {
      if (isSolution(child) || isConfiguration(child))
        return;
      ProjectElement *own = child->configurationNode(oldName);
      // A node that already has settings under the new name keeps both children as they are, since
      // the map has room for one under each name.
      if (own && !child->configurations.contains(newName)) {
        child->configurations.remove(oldName);
        setName(own, newName);
        child->configurations.insert(newName, own);
      }
      follow(child);
    });
  };
  follow(solutionNode);
  // Only now are all names in the lists up to date. The signal follows, so receivers see the
  // finished state.
  rebuildInheritedConfigurations(solutionNode);
  emit configurationsChanged(solutionNode);
  return true;
}

// Replaces plain text in every attribute of this one node, Name included, without moving it in
// maps keyed by the name. An empty text to replace is refused, as it would match everywhere. The
// node is marked modified only if something matched.
void ProjectSystem::replaceInAttributes(ProjectElement *node, const QString &from,
                                        const QString &to)
{
  if (!node || from.isEmpty())
    return;
  for (auto at = node->attributeMap.begin(); at != node->attributeMap.end(); ++at) {
    if (!at.value().contains(from))
      continue;
    at.value().replace(from, to);
    node->modified = true;
  }
}

// Lists the files in tree order and goes into every child, so for a solution or project the files
// of those nested below are included.
ProjectSystem::NodeList ProjectSystem::fileNodes(const ProjectElement *node)
{
  NodeList files;
  std::function<void(const ProjectElement *)> walk = [&](const ProjectElement *at) {
    forEachChild(at, [&](ProjectElement *child) {
      if (isFile(child))
        files << child;
      walk(child);
    });
  };
  walk(node);
  return files;
}

bool ProjectSystem::hasLocalSettings(const ProjectElement *node)
{
  if (!node)
    return false;
  // A file counts as having settings as soon as it has any child node.
  if (isFile(node))
    return firstChild(node) != nullptr;
  // Projects in front are passed over, and the first child of another kind decides. A
  // configuration that stands after a folder or file is therefore not seen.
  for (const XMLNode *child = node->firstChild; child; child = child->nextSibling) {
    auto *element = dynamic_cast<const ProjectElement *>(child);
    if (isConfiguration(element))
      return true;
    if (!isProject(element))
      return false;
  }
  return false;
}
