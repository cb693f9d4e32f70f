/*
 * Pins down the visible behaviour of ProjectSystem: its table of property classes, the lookup of
 * those classes by name, how a file gets its type and full path, and how solutions are made,
 * closed, parked and restored. Apart from the Builder test, each test makes its own
 * TestProjectSystem, so nothing registered or loaded in one is carried by that object into the
 * next. Where nodes are needed, TreeBuilder or newSolution() makes them, and the questions are
 * then put to the ProjectSystem itself. Tests that read or create files work below a
 * QTemporaryDir, which has to outlive the calls that use its path.
 */
#include "TestProjectSystem.h"

#include "Builder.h"
#include "MacroPropertyClass.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Configuration names used by the tests below. A value set under Common is seen when Debug is
// asked, as the y.c case in the file type test shows.
const QString Debug = QStringLiteral("Debug");
const QString Common = QStringLiteral("Common");

} // namespace

// Walks one table of expected attributes, so a property class that is added or changed needs its
// row here kept in step. After the table come the checks that do not fit a column: texts, value
// lists and the winner among classes sharing a name.
TEST(ProjectSystemProperties, EveryRow)
{
  TestProjectSystem ps;
  struct Row
  {
    // A pointer to member, not to an object: the table names the field and the loop applies it to
    // ps. The class is thus reached even when the registry does not answer with it.
    PropertyClass *ProjectSystem::*member;
    const char *name;
    int type;
    const char *defaultValue;
    const char *page;
    const char *group;
    const char *display;
    bool readOnly;
    // True when the property has one value for all configurations; the loop compares its negation
    // with isPerConfiguration().
    bool commonOnly;
    // Whether a lookup by this name gives this very object. False covers both a name with no class
    // and a name answered by another class.
    bool registered;
  };
  using P = PropertyClass;
  // The name column is not unique: "filter" and "build_output_file_name" each stand for two
  // members with different types, defaults or groups, which is why rows are keyed by member.
  // Defaults holding macros, such as "$(IntDir)/$(InputName)$(OBJ)", are expected unexpanded,
  // since defaultValue() gives the text as declared.
  const Row rows[] = {
      {&ProjectSystem::date_created, "date_created", P::String, "", "General", "File", "Date Created", true, false, false},
      {&ProjectSystem::date_modified, "date_modified", P::String, "", "General", "File", "Date Modified", true, false, false},
      {&ProjectSystem::Platform, "Platform", P::String, "ARM", "Properties", "(Information)", "Platform", true, false, true},
      {&ProjectSystem::full_path, "full_path", P::String, "", "General", "File", "Full Path", true, false, false},
      {&ProjectSystem::relative_path, "relative_path", P::String, "", "General", "File", "Relative Path", true, false, false},
      {&ProjectSystem::Name, "Name", P::String, "", "Properties", "(Information)", "Name", true, false, true},
      {&ProjectSystem::file_name, "file_name", P::String, "", "General", "File", "File Name", true, false, true},
      {&ProjectSystem::file_codec, "file_codec", P::Enumeration, "Default", "General", "File", "File Encoding", false, true, true},
      {&ProjectSystem::file_open_with, "file_open_with", P::Enumeration, "Default", "General", "File", "File Open Action", false, true, true},
      {&ProjectSystem::file_type, "file_type", P::Enumeration, "Default", "General", "File", "File Type", false, true, true},
      {&ProjectSystem::file_flag, "file_flag", P::Enumeration, "None", "General", "File", "Flag", false, true, true},
      {&ProjectSystem::project_flag, "project_flag", P::Enumeration, "None", "General", "Project", "Flag", false, true, true},
      {&ProjectSystem::solution_flag, "solution_flag", P::Enumeration, "None", "General", "Solution", "Flag", false, true, true},
      {&ProjectSystem::filter, "filter", P::StringList, "", "General", "Folder", "Filter", false, true, false},
      {&ProjectSystem::path_, "path", P::DirPath, "", "General", "Folder", "Dynamic Folder Directory", false, true, true},
      {&ProjectSystem::dynamic_filter, "filter", P::String, "", "General", "Folder", "Dynamic Folder Filter", false, true, true},
      {&ProjectSystem::recurse, "recurse", P::Boolean, "No", "General", "Folder", "Dynamic Folder Recurse", false, true, true},
      {&ProjectSystem::exclude, "exclude", P::StringList, "", "General", "Folder", "Dynamic Folder Exclude", false, false, true},
      {&ProjectSystem::project_type, "project_type", P::Enumeration, "Executable", "General", "Build", "Project Type", false, false, true},
      {&ProjectSystem::name, "name", P::String, "", "General", "File", "Solution File Name", true, false, false},
      {&ProjectSystem::project_directory, "project_directory", P::String, "", "General", "Build", "Project Directory", false, true, true},
      {&ProjectSystem::full_project_directory, "full_project_directory", P::String, "", "General", "File", "Full Project Directory", true, false, false},
      {&ProjectSystem::project_dependencies, "project_dependencies", P::StringList, "", "General", "Build", "Project Dependencies", false, false, true},
      {&ProjectSystem::project_can_build_in_parallel, "project_can_build_in_parallel", P::Enumeration, "Default", "General", "Build", "Project Can Build In Parallel", false, false, true},
      {&ProjectSystem::macros_, "macros", P::StringList, "", "General", "Build", "Project Macros", false, false, true},
      {&ProjectSystem::package_dependencies, "package_dependencies", P::StringList, "", "General", "Package", "Package Dependencies", false, true, true},
      {&ProjectSystem::batch_build_configurations, "batch_build_configurations", P::StringList, "", "General", "Build", "Batch Build Configurations", false, false, true},
      {&ProjectSystem::inherited_configurations, "inherited_configurations", P::StringList, "", "General", "General", "Inherited Configurations", false, false, true},
      {&ProjectSystem::public_configurations, "public_configurations", P::StringList, "", "General", "General", "Public Configurations", false, false, false},
      {&ProjectSystem::private_configurations, "private_configurations", P::StringList, "", "General", "General", "Private Configurations", false, false, false},
      {&ProjectSystem::project_inhibit_indexing, "project_inhibit_indexing", P::Boolean, "No", "General", "Source Code", "Inhibit Source Indexing", false, true, true},
      {&ProjectSystem::build_toolchain_directory, "build_toolchain_directory", P::DirPath, "", "General", "Build", "Tool Chain Directory", false, false, true},
      {&ProjectSystem::build_treat_warnings_as_errors, "build_treat_warnings_as_errors", P::Boolean, "No", "General", "Build", "Treat Warnings as Errors", false, false, true},
      {&ProjectSystem::build_suppress_warnings, "build_suppress_warnings", P::Boolean, "No", "General", "Build", "Suppress Warnings", false, false, true},
      {&ProjectSystem::build_intermediate_directory, "build_intermediate_directory", P::DirPath, "$(ProjectName) $(Configuration)", "General", "Build", "Intermediate Directory", false, false, true},
      {&ProjectSystem::build_output_directory, "build_output_directory", P::DirPath, "$(ProjectName) $(Configuration)", "General", "Build", "Output Directory", false, false, true},
      {&ProjectSystem::build_root_output_directory, "build_root_output_directory", P::DirPath, "", "General", "Build", "Root Output Directory", false, false, true},
      {&ProjectSystem::build_object_file_name, "build_object_file_name", P::FileName, "$(IntDir)/$(InputName)$(OBJ)", "C/C++", "Compiler", "Object File Name", false, false, true},
      {&ProjectSystem::build_executable_file_name, "build_output_file_name", P::FileName, "$(OutDir)/$(ProjectName)$(EXE)", "Linker", "Linker", "Executable File Name", false, false, false},
      {&ProjectSystem::build_library_file_name, "build_output_file_name", P::FileName, "$(OutDir)/$(ProjectName)$(LIB)", "General", "Library", "Library File Name", false, false, true},
      {&ProjectSystem::build_quietly, "build_quietly", P::Boolean, "Yes", "General", "Build", "Build Quietly", false, false, true},
      {&ProjectSystem::build_debug_information, "build_debug_information", P::Boolean, "Yes", "General", "Build", "Include Debug Information", false, false, true},
      {&ProjectSystem::build_exclude_from_build, "build_exclude_from_build", P::Boolean, "No", "General", "Build", "Exclude From Build", false, false, true},
      {&ProjectSystem::build_always_rebuild, "build_always_rebuild", P::Boolean, "No", "General", "Build", "Always Rebuild", false, false, true},
      {&ProjectSystem::stage_output_filepath, "stage_output_filepath", P::String, "$(OutDir)/$(RelInputPath)", "General", "Staging", "Output File Path", false, false, true},
      {&ProjectSystem::stage_command, "stage_command", P::BuildCommand, "cp \"$(RelInputPath)\" \"$(StageOutputFilePath)\"", "General", "Staging", "Stage Command", false, false, true},
      {&ProjectSystem::stage_command_wd, "stage_command_wd", P::String, "$(ProjectDir)", "General", "Staging", "Stage Command Working Directory", false, false, true},
      {&ProjectSystem::stage_set_readonly, "stage_set_readonly", P::Enumeration, "No", "General", "Staging", "Set To Read-only", false, false, true},
      {&ProjectSystem::stage_post_build_command, "stage_post_build_command", P::BuildCommand, "", "General", "Staging", "Stage Post-Build Command", false, false, true},
      {&ProjectSystem::stage_post_build_command_wd, "stage_post_build_command_wd", P::String, "$(ProjectDir)", "General", "Staging", "Stage Post-Build Command Working Directory", false, false, true},
      {&ProjectSystem::combine_output_filepath, "combine_output_filepath", P::String, "", "General", "Combining", "Output File Path", false, false, true},
      {&ProjectSystem::combine_command, "combine_command", P::BuildCommand, "", "General", "Combining", "Combine Command", false, false, true},
      {&ProjectSystem::combine_command_wd, "combine_command_wd", P::String, "$(ProjectDir)", "General", "Combining", "Combine Command Working Directory", false, false, true},
      {&ProjectSystem::combine_set_readonly, "combine_set_readonly", P::Enumeration, "No", "General", "Combining", "Set To Read-only", false, false, true},
      {&ProjectSystem::property_groups_file_path, "property_groups_file_path", P::ProjFileName, "", "General", "Build", "Property Groups File", false, false, true},
  };
  for (const Row &row : rows) {
    // The dot binds tighter than the pointer-to-member operator, so this reads ps.*(row.member).
    const PropertyClass *c = ps.*row.member;
    // ASSERT rather than EXPECT: a null class ends the test here, before the lines below would
    // dereference it.
    ASSERT_NE(c, nullptr) << row.name;
    const QString name = QString::fromLatin1(row.name);
    EXPECT_EQ(c->name(), name);
    EXPECT_EQ(c->type(), row.type) << row.name;
    EXPECT_EQ(c->defaultValue(), QString::fromLatin1(row.defaultValue)) << row.name;
    EXPECT_EQ(c->page(), QString::fromLatin1(row.page)) << row.name;
    EXPECT_EQ(c->group(), QString::fromLatin1(row.group)) << row.name;
    EXPECT_EQ(c->shortDescription(), QString::fromLatin1(row.display)) << row.name;
    EXPECT_EQ(c->isReadOnly(), row.readOnly) << row.name;
    EXPECT_EQ(c->isPerConfiguration(), !row.commonOnly) << row.name;
    // Compares identity, not attributes. For the StringList row "filter" the lookup gives
    // dynamic_filter, so the comparison is false and matches the row's registered = false.
    EXPECT_EQ(ps.propertyClass(name) == c, row.registered) << row.name;
    if (c->type() == P::Boolean)
      EXPECT_EQ(c->enumerates(), (QStringList{QStringLiteral("No"), QStringLiteral("Yes")}));
  }
  // The later of two classes of one name is the registered one.
  EXPECT_EQ(ps.propertyClass(QStringLiteral("filter")), ps.dynamic_filter);
  // Same rule as for "filter": the executable's class and the library's share a name, and the
  // library's is the one found. The executable's class can only be reached through its member.
  EXPECT_EQ(ps.propertyClass(QStringLiteral("build_output_file_name")), ps.build_library_file_name);
  EXPECT_EQ(ps.build_executable_file_name->order(), -300);

  // Quoted texts.
  EXPECT_EQ(ps.Platform->longDescription(),
            QStringLiteral("Specifies the platform for the project. The macro $(Platform) is set "
                           "to this value."));
  // The spelling is part of the expected text; the comparison is exact, so a change on one side
  // alone makes the test fail.
  EXPECT_EQ(ps.dynamic_filter->longDescription(),
            QStringLiteral("Dynamic folder filter specification - ; seperated wildcards."));
  EXPECT_EQ(ps.project_type->longDescription(),
            QStringLiteral("Specifies the type of project to build. The options are <b>Executable, "
                           "Library, Object file, Staging, Combining, Externally Built Executable, "
                           "Externally Built Library</b>."));
  EXPECT_EQ(ps.project_type->enumerates(), TestProjectSystem::projectTypes());
  // The list is "Default" followed by the known file types. "Default" is also the property's
  // default value, and with it the type comes from the file's extension or document type instead.
  EXPECT_EQ(ps.file_type->enumerates(),
            QStringList{QStringLiteral("Default")} + TestProjectSystem::fileTypes());
  EXPECT_EQ(ps.file_open_with->enumerates(),
            (QStringList{QStringLiteral("Default"), QStringLiteral("Text Editor"),
                         QStringLiteral("Binary Editor"), QStringLiteral("Web Browser"),
                         QStringLiteral("Run File")}));
  // Three choices, which is why the table gives this property the type Enumeration and not
  // Boolean: a Boolean offers only "No" and "Yes". The order is checked too, and here "Yes" comes
  // first.
  EXPECT_EQ(ps.stage_set_readonly->enumerates(),
            (QStringList{QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Don't")}));
  EXPECT_EQ(ps.project_can_build_in_parallel->enumerates(),
            (QStringList{QStringLiteral("Default"), QStringLiteral("Yes"), QStringLiteral("No")}));
  // Size and one entry stand in for the whole list. An entry added or removed before index 11
  // shifts "Dark Steel" and shows up even if the size is made to fit.
  EXPECT_EQ(ps.file_flag->enumerates().size(), 25);
  EXPECT_EQ(ps.file_flag->enumerates().at(11), QStringLiteral("Dark Steel"));
  EXPECT_EQ(ps.solution_flag->enumerates(), ps.file_flag->enumerates());
  EXPECT_EQ(ps.file_codec->enumerates().size(), 44);
  EXPECT_EQ(ps.file_codec->enumerates().first(), QStringLiteral("Default"));
  EXPECT_EQ(ps.file_codec->enumerationLabels().at(2), QStringLiteral("ISO"));
  EXPECT_EQ(ps.file_codec->enumerates().at(1), QStringLiteral("UTF-8"));
  EXPECT_EQ(ps.property_groups_file_path->specialValue(), QStringLiteral("XML (*.xml)"));
  EXPECT_TRUE(ps.macros_->longDescription().startsWith(QStringLiteral("Specifies macro values")));
  EXPECT_TRUE(ps.stage_command->longDescription().contains(QStringLiteral("<b>$(StageOutputFilePath)</b>")));
  // BuildCommand has no type name of its own, so typeName() answers with its fallback.
  EXPECT_EQ(ps.stage_command->typeName(), QStringLiteral("Unknown"));
}

// The descriptions of build macros are property classes too, but kept in a list of their own: they
// carry a name and a text for display and are not found through propertyClass().
TEST(ProjectSystemProperties, MacroDescriptions)
{
  TestProjectSystem ps;
  // The order matters, because entry i is compared with macroDescriptions().at(i) and the texts
  // further down are picked by index. The first 25 names fill indexes 0 to 24, so those set by the
  // build start at 25. Inserting a name means moving the numbers below.
  const char *const names[] = {
      "Configuration", "EXE",         "FolderName",      "InputDir",       "InputExt",
      "InputFileName", "InputName",   "InputPath",       "IntDir",         "LIB",
      "OBJ",           "OutDir",      "PackageExt",      "ProjectDir",     "ProjectName",
      "ProjectNodeName", "RootOutDir", "RootRelativeOutDir", "RelInputPath", "SolutionDir",
      "SolutionExt",   "SolutionFileName", "SolutionName", "SolutionPath",  "ToolChainDir",
      // Those the build sets for its commands.
      "CombiningOutputFilePath", "CombiningRelInputPaths", "StageOutputFilePath", "TargetPath",
      "RelTargetPath", "PostLinkOutputFilePath", "MapPath", "DependencyPath", "Defines",
      "Includes", "Objects", "ObjectsFilePath", "LinkerScriptPath", "AsmOptions", "COptions",
      "COnlyOptions", "CppOnlyOptions", "LinkOptions"};
  // Counts the array, so the expected size follows the list: 25 general names and 18 from the
  // build give 43.
  const int count = int(sizeof names / sizeof names[0]);
  // Must stop the test on a mismatch, since at(i) beyond the end of a shorter list is not allowed.
  ASSERT_EQ(ps.macroDescriptions().size(), count);
  for (int i = 0; i < count; ++i) {
    const PropertyClass *c = ps.macroDescriptions().at(i);
    // The class is named by the whole reference, for example "$(OutDir)", while macroName()
    // further down gives the bare "OutDir".
    const QString reference = QStringLiteral("$(") + QString::fromLatin1(names[i]) + QLatin1Char(')');
    EXPECT_EQ(c->name(), reference);
    EXPECT_EQ(c->shortDescription(), reference);
    EXPECT_EQ(c->type(), PropertyClass::String);
    EXPECT_TRUE(c->defaultValue().isEmpty());
    EXPECT_EQ(c->page(), QStringLiteral("Properties"));
    EXPECT_EQ(c->group(), QStringLiteral("(Build Macro Values)"));
    EXPECT_TRUE(c->isReadOnly());
    EXPECT_FALSE(c->longDescription().isEmpty());
    EXPECT_EQ(ps.propertyClass(reference), nullptr) << "not registered";
    // The list hands out plain PropertyClass pointers; the cast proves that each entry is really a
    // MacroPropertyClass before macroName() is called on it.
    auto *macro = dynamic_cast<const MacroPropertyClass *>(c);
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(macro->macroName(), QString::fromLatin1(names[i]));
  }
  EXPECT_EQ(ps.macroDescriptions().at(0)->longDescription(),
            QStringLiteral("The build configuration e.g. ARM Flash Debug."));
  // Index 17 is RootRelativeOutDir, counting from 0: three rows of five names, then the third name
  // of the fourth row.
  EXPECT_EQ(ps.macroDescriptions().at(17)->longDescription(),
            QStringLiteral("The relative path to get from the path specified by the <b>Output "
                           "Directory</b> project property to the path specified by the <b>Root "
                           "Output Directory</b> project property."));
  EXPECT_EQ(ps.macroDescriptions().at(13)->longDescription(),
            QStringLiteral("The absolute value of the <b>Project Directory</b> project property of "
                           "the current project. If this isn't set then the directory containing "
                           "the solution file."));
  // Written as 25 + 3 to show the place: the fourth name of the build's group, TargetPath.
  EXPECT_EQ(ps.macroDescriptions().at(25 + 3)->longDescription(),
            QStringLiteral("The full path of the output file of the link or compile command."));
  EXPECT_EQ(ps.macroDescriptions().last()->longDescription(),
            QStringLiteral("A space seperated list of compiler options for the external link "
                           "command."));
}

TEST(ProjectSystemProperties, RegistryAndDefaults)
{
  TestProjectSystem ps;
  // Constructing a ProjectSystem is enough to make it the one instance() returns; no further call
  // is needed.
  EXPECT_EQ(ProjectSystem::instance(), &ps);
  // Takes the name of a built-in class on purpose, to see what registering over an existing entry
  // does.
  PropertyClass extra(QStringLiteral("project_type"), PropertyClass::String, QString(), QString(),
                      QString(), QString());
  ps.registerPropertyClass(&extra);
  EXPECT_EQ(ps.propertyClass(QStringLiteral("project_type")), &extra);
  // The object lives on the stack and is destroyed before ps, so it is taken out of the registry
  // while both still exist.
  ps.unregisterPropertyClass(&extra);
  // Unregistering does not bring back the built-in class that was replaced: the registry holds one
  // class for a name, not a stack of them.
  EXPECT_EQ(ps.propertyClass(QStringLiteral("project_type")), nullptr);
  // A second removal of the same class has to be harmless.
  ps.unregisterPropertyClass(&extra);
  EXPECT_EQ(ps.platform(), QStringLiteral("ARM"));
  EXPECT_EQ(ps.upgradeValue(QStringLiteral("x")), QStringLiteral("x"));
  // Both questions accept a null node and answer no.
  EXPECT_FALSE(ps.canPreprocess(nullptr, Debug));
  EXPECT_FALSE(ps.canAnalyze(nullptr, Debug));
  EXPECT_TRUE(ps.projectTemplatesPath().endsWith(QStringLiteral("/targets/project_templates.xml")));
}

TEST(ProjectSystemFileTypes, ByExtensionAndDocumentType)
{
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  // The text is written up to its terminating zero. The QFile is closed when the lambda returns,
  // so the content is on disk before fileType() reads it.
  auto write = [&](const char *name, const char *text) {
    QFile file(temp.path() + QLatin1Char('/') + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  };
  write("place.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE Linker_Placement_File>\n<Root/>");
  // The same document type as place.xml, but behind a comment. The table expects no type for it,
  // so the document type is recognised only where nothing but the XML declaration comes before it.
  write("commented.xml", "<?xml version=\"1.0\"?>\n<!-- note -->\n<!DOCTYPE Linker_Placement_File>\n<Root/>");
  write("board.xml", "<!DOCTYPE Board_Memory_Definition_File>\n<Root/>");
  // Two blanks before the name and an internal subset after it must not hide the document type.
  write("regs.xml", "<!DOCTYPE  Register_Definition_File [ ]>\n<Root/>");
  write("other.xml", "<!DOCTYPE Sarnel_Project_File>\n<solution/>");
  write("plain.xml", "<Root/>");
  TestProjectSystem ps;
  TreeBuilder tb(ps);
  // No s.kqp is written. The path alone places the solution, and the project's files, such as
  // place.xml, are then looked for in its directory.
  ProjectElement *s = tb.solution(temp.path() + QStringLiteral("/s.kqp"));
  ProjectElement *p = tb.project(s, QStringLiteral("P"));
  struct Case
  {
    const char *file;
    const char *type;
  };
  // Only .xml names depend on content; the others get their type from the extension and need not
  // exist. The extension is what follows the last dot, so archive.tar.a is a Library, and case is
  // ignored, so x.O equals x.o. An .xml file that is missing, has no document type or has an
  // unknown one gets an empty type, as does a name without an extension.
  const Case cases[] = {{"main.CPP", "C++"},      {"start.S", "Assembly"},
                        {"a.c", "C"},             {"b.cxx", "C++"},
                        {"c.cc", "C++"},          {"d.h", "Header"},
                        {"e.hpp", "Header"},      {"f.asm", "Assembly"},
                        {"x.o", "Object file"},   {"x.elf", "Executable"},
                        {"x.a", "Library"},       {"flash.ld", "Linker Script"},
                        {"place.xml", "Section Placement"}, {"commented.xml", ""},
                        {"board.xml", "Memory Map"}, {"regs.xml", "Register Definitions"},
                        {"other.xml", ""},        {"plain.xml", ""},
                        {"missing.xml", ""},      {"readme", ""},
                        {"x.O", "Object file"},   {"archive.tar.a", "Library"}};
  for (const Case &c : cases) {
    ProjectElement *file = tb.file(p, QString::fromLatin1(c.file));
    EXPECT_EQ(ps.fileType(file, Debug), QString::fromLatin1(c.type)) << c.file;
    // fileType() leaves its answer on the node, the empty answer included, so this check has to
    // come after the call above.
    EXPECT_EQ(file->fileTypeCache, QString::fromLatin1(c.type)) << c.file;
  }
  // A chosen type holds whatever the extension.
  ProjectElement *header = tb.file(p, QStringLiteral("y.c"));
  // Set under Common and asked for under Debug, so this also goes through the inheritance between
  // configurations. The explicit type wins over the .c extension.
  tb.set(header, Common, QStringLiteral("file_type"), QStringLiteral("Header"));
  EXPECT_EQ(ps.fileType(header, Debug), QStringLiteral("Header"));
  // With no object extension nothing is an object file by extension.
  ps.objectExtension.clear();
  // New nodes are used here because the ones above already hold a cached type.
  EXPECT_EQ(ps.fileType(tb.file(p, QStringLiteral("z.o")), Debug), QString());
  // A name without an extension must not be taken to match the now empty object extension.
  EXPECT_EQ(ps.fileType(tb.file(p, QStringLiteral("noext")), Debug), QString());
  // Directories of nodes.
  EXPECT_EQ(ps.directory(s), temp.path());
  // The project sets no directory of its own and so falls back to the solution's; the file in turn
  // gets the same one.
  EXPECT_EQ(ps.directory(p), temp.path());
  EXPECT_EQ(ps.directory(header), temp.path());
  // A configuration node has no place in the file system, so its directory is empty rather than
  // that of its project.
  EXPECT_TRUE(ps.directory(ps.newConfiguration(p, Debug)).isEmpty());
  EXPECT_EQ(ps.solutionDirectory(), temp.path());
}

TEST(ProjectSystemFileTypes, NewSolution)
{
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  TestProjectSystem ps;
  // QTemporaryDir creates only its own directory, so x and x/y do not exist yet. newSolution() has
  // to create both and forms the file name from the solution's name plus .kqp.
  ProjectElement *s = ps.newSolution(QStringLiteral("Demo"), temp.path() + QStringLiteral("/x/y"));
  EXPECT_EQ(ps.solution(), s);
  EXPECT_EQ(s->path.toString(), temp.path() + QStringLiteral("/x/y/Demo.kqp"));
  EXPECT_TRUE(QFileInfo(temp.path() + QStringLiteral("/x/y")).isDir());
  EXPECT_EQ(ProjectSystem::attribute(s, QStringLiteral("version")), QStringLiteral("2"));
  EXPECT_EQ(s->configurationCount(), 0);
  // No closeSolution() is needed in between: a new solution replaces the loaded one.
  ProjectElement *again = ps.newSolution(QStringLiteral("Next"), temp.path());
  EXPECT_EQ(ps.solution(), again);
}

// Windows that keep something per solution drop it when the solution goes:
// closing a loaded solution, or replacing it, says so once; closing when
// nothing is loaded says nothing.
TEST(ProjectSystemFileTypes, ClosingASolutionIsAnnounced)
{
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  TestProjectSystem ps;
  int closed = 0;
  // Set inside the handler, because only there can the order be seen: by the time of the signal,
  // solution() must already be null. Checked after newSolution() returns, it would show the next
  // solution instead.
  bool treeGoneWhenTold = false;
  // There is no receiver object, so the handler runs directly within the emission. It writes to
  // locals by reference, which therefore have to exist whenever the signal is sent.
  QObject::connect(&ps, &ProjectSystem::solutionClosed, [&] {
    ++closed;
    treeGoneWhenTold = ps.solution() == nullptr;
  });
  ps.closeSolution();
  EXPECT_EQ(closed, 0);
  ps.newSolution(QStringLiteral("Demo"), temp.path());
  EXPECT_EQ(closed, 0);
  // Replacing "Demo" counts as one closing and the explicit close below as the second; the calls
  // made with nothing loaded leave the count at 0 and later at 2.
  ps.newSolution(QStringLiteral("Next"), temp.path());
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(treeGoneWhenTold);
  ps.closeSolution();
  EXPECT_EQ(closed, 2);
  ps.closeSolution();
  EXPECT_EQ(closed, 2);
}

// A solution set aside for another comes back whole: its tree, its project
// lookups and its unsaved changes; the one made meanwhile is closed.
TEST(ProjectSystemFileTypes, AParkedSolutionComesBackUnchanged)
{
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  TestProjectSystem ps;
  ProjectElement *old = ps.newSolution(QStringLiteral("Old"), temp.path());
  ProjectElement *project = ps.newProject(old, QStringLiteral("App"), temp.path(), QStringLiteral("Executable"));
  // Nothing is saved in this test, so this value exists only in the tree in memory. Finding it at
  // the end proves that the tree was kept and not read again from disk.
  ps.setLocalValue(project, QStringLiteral("c_preprocessor_definitions"), QStringLiteral("Common"),
                   QStringLiteral("UNSAVED"));
  ASSERT_TRUE(ps.isSolutionModified());
  // Taken before parking, to compare with the log after the restore: neither parking nor the work
  // on the other solution may add to it or empty it.
  const int changes = int(ps.changeLog().size());
  int closed = 0, loaded = 0;
  // Connected only after the first solution is set up, so both counters cover the parking and
  // everything after it, but not the making of "Old".
  QObject::connect(&ps, &ProjectSystem::solutionClosed, [&] { ++closed; });
  QObject::connect(&ps, &ProjectSystem::solutionLoaded, [&] { ++loaded; });

  ps.parkSolution();
  EXPECT_FALSE(ps.hasSolution());
  EXPECT_EQ(ps.parkedSolution(), old);
  EXPECT_EQ(closed, 0) << "parking closes nothing";
  ProjectElement *fresh = ps.newSolution(QStringLiteral("Fresh"), temp.path());
  // The project "App" belongs to the parked solution; lookups made for that one must not answer
  // for the new one.
  EXPECT_EQ(ps.findProject(fresh, QStringLiteral("App")), nullptr);
  EXPECT_EQ(ps.parkedSolution(), old) << "a new solution leaves the parked one";
  // Swapped, the parked one is loaded and the new one waits.
  ps.swapParkedSolution();
  EXPECT_EQ(ps.solution(), old);
  EXPECT_EQ(ps.parkedSolution(), fresh);
  // The same pointer as before parking, so nodes held by callers stay valid across a swap.
  EXPECT_EQ(ps.findProject(old, QStringLiteral("App")), project);
  // Swapped back on purpose: the restore closes whatever is loaded, which has to be "Fresh" and
  // not "Old".
  ps.swapParkedSolution();
  EXPECT_EQ(ps.solution(), fresh);

  ps.restoreParkedSolution();
  // A total over parking, the new solution, both swaps and the restore. One closing in all means
  // that the swaps announce none.
  EXPECT_EQ(closed, 1) << "the new solution is closed";
  EXPECT_EQ(loaded, 1);
  EXPECT_FALSE(ps.hasParkedSolution());
  ASSERT_EQ(ps.solution(), old);
  EXPECT_TRUE(ps.isSolutionModified());
  EXPECT_EQ(int(ps.changeLog().size()), changes);
  EXPECT_EQ(ps.findProject(old, QStringLiteral("App")), project);
  EXPECT_EQ(ps.propertyValue(project, QStringLiteral("c_preprocessor_definitions"), QStringLiteral("Common")),
            QStringLiteral("UNSAVED"));
  // Nothing parked: nothing changes.
  ps.restoreParkedSolution();
  // With nothing parked, a swap or a restore must not close or unload the current solution.
  ps.swapParkedSolution();
  EXPECT_EQ(ps.solution(), old);
}

// Damaged or misleading .xml content must give an empty type, without a crash and without a
// document type being read out of it.
TEST(ProjectSystemFileTypes, ForgedXmlFilesHaveNoType)
{
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  // 8 << 20 is 8 MiB, far more than is needed to find a document type. The bytes are filled in by
  // a fixed formula, so every run tests the same content.
  QByteArray huge(8 << 20, '\0');
  for (int i = 0; i < huge.size(); ++i)
    huge[i] = char((i * 2654435761u) >> 24);
  // Puts an XML declaration's opening in front of the noise, so the file is not turned down at its
  // first byte. Two bytes replace two, and the size stays the same.
  huge.replace(0, 2, "<?");
  // The length 33 for nul.xml is needed because the text holds a zero byte, at which a plain C
  // string would end: 10 characters up to the blank, the zero, 21 of the name and the closing
  // bracket. In late.xml the document type is well formed and known, but stands behind 2000
  // blanks.
  const std::pair<const char *, QByteArray> files[] = {
      {"huge.xml", huge},
      {"nul.xml", QByteArray("<!DOCTYPE \0Linker_Placement_File>", 33)},
      {"short.xml", QByteArray("<!DOCTYP")},
      {"empty.xml", QByteArray()},
      {"late.xml", QByteArray(2000, ' ') + "<!DOCTYPE Linker_Placement_File>"},
  };
  TestProjectSystem ps;
  TreeBuilder tb(ps);
  ProjectElement *p = tb.project(tb.solution(temp.path() + QStringLiteral("/s.kqp")),
                                 QStringLiteral("P"));
  for (const auto &file : files) {
    QFile out(temp.path() + QLatin1Char('/') + QString::fromLatin1(file.first));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file.second);
    // The file object is still alive when fileType() runs below, so buffered data has to be
    // written out here.
    out.close();
    EXPECT_TRUE(ps.fileType(tb.file(p, QString::fromLatin1(file.first)), Debug).isEmpty())
        << file.first;
  }
  // Without a type there is nothing to build, which buildKind() reports as 0.
  EXPECT_EQ(ps.buildKind(tb.file(p, QStringLiteral("huge.xml")), Debug), 0);
}

// Builder can be used as it is, with defaults that subclasses replace as needed. Each default has
// to accept null nodes and return without effect, save for the step count.
TEST(ProjectSystemFileTypes, BuilderDefaultsDoNothing)
{
  Builder builder;
  EXPECT_EQ(builder.beginGroup(nullptr, QStringLiteral("t"), Debug, 0), nullptr);
  builder.endGroup(nullptr, Debug);
  builder.beginNode(nullptr, Debug);
  // The command "false" would fail if it were started; the default neither starts it nor reports
  // anything.
  builder.runCommand(QStringLiteral("/"), {QStringLiteral("false")}, QString());
  builder.startCommand(QStringLiteral("/"), {QStringLiteral("false")}, QString());
  // Even after startCommand() nothing is running, so a caller looping on poll() ends at once.
  EXPECT_FALSE(builder.poll());
  builder.nextStep();
  builder.error(QStringLiteral("e"));
  builder.warning(QStringLiteral("w"));
  builder.note(QStringLiteral("n"));
  builder.message(QStringLiteral("m"));
  builder.status(QStringLiteral("s"));
  builder.terminate();
  builder.pushGroup(nullptr);
  EXPECT_EQ(builder.diagnosticParser(), nullptr);
  builder.setStepCount(nullptr, Debug, 7);
  // The exception among the defaults: the count is stored in the builder.
  EXPECT_EQ(builder.stepCount, 7);
  EXPECT_EQ(builder.buildFlags, 0);
  // Each builder gives its own punctuation.
  EXPECT_EQ(builder.quoted(QStringLiteral("P")), QStringLiteral("'P'"));
  builder.setTypographic(true);
  // Checks only that the plain quotes are gone, not which characters take their place.
  EXPECT_NE(builder.quoted(QStringLiteral("P")), QStringLiteral("'P'"));
  // The setting belongs to this one builder; the shared global provider must stay as it was.
  EXPECT_FALSE(PunctuationProvider::global().typographic());
}

// Lookups by name answer from the registry as it is now, whatever storage
// the name is asked with: the same literal again and again, a name made
// anew for each lookup (whose storage the allocator may hand out again), a
// name changed in place after a lookup, and across registering and
// unregistering a class of that name.
TEST(ProjectSystemProperties, LookupsByNameFollowTheRegistry)
{
  TestProjectSystem ps;
  // fromLatin1() makes a string with its own storage, unlike QStringLiteral, whose characters are
  // static. Both kinds have to find the same class.
  const PropertyClass *type = ps.propertyClass(QString::fromLatin1("project_type"));
  const PropertyClass *defines = ps.propertyClass(QString::fromLatin1("c_preprocessor_definitions"));
  ASSERT_NE(type, nullptr);
  ASSERT_NE(defines, nullptr);
  ASSERT_NE(type, defines);
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(ps.propertyClass(QStringLiteral("project_type")), type);
    // Made anew each time, of the same length, freed at once.
    EXPECT_EQ(ps.propertyClass(QString::fromLatin1(i % 2 ? "project_type" : "project_typf")),
              i % 2 ? type : nullptr);
    EXPECT_EQ(ps.propertyClass(QString::fromLatin1("c_preprocessor_definitions")), defines);
  }
  QString name = QStringLiteral("project_type");
  // Gives name a buffer of its own before the first lookup. Otherwise the write below would first
  // copy the shared literal elsewhere, and the text would not change in the storage that was just
  // looked up.
  name.detach();
  EXPECT_EQ(ps.propertyClass(name), type);
  name[name.size() - 1] = QLatin1Char('f');
  EXPECT_EQ(ps.propertyClass(name), nullptr);
  name[name.size() - 1] = QLatin1Char('e');
  EXPECT_EQ(ps.propertyClass(name), type);

  const QString fresh = QStringLiteral("a_class_of_this_test");
  // Asked before the class exists, so that a remembered miss would be caught once it is
  // registered.
  EXPECT_EQ(ps.propertyClass(fresh), nullptr);
  PropertyClass extra(fresh, PropertyClass::String, QString(), QString(), QString(), QString());
  ps.registerPropertyClass(&extra);
  EXPECT_EQ(ps.propertyClass(fresh), &extra);
  EXPECT_EQ(ps.propertyClass(QString::fromLatin1("a_class_of_this_test")), &extra);
  PropertyClass other(fresh, PropertyClass::String, QString(), QString(), QString(), QString());
  ps.registerPropertyClass(&other);
  EXPECT_EQ(ps.propertyClass(fresh), &other);
  ps.unregisterPropertyClass(&other);
  // The earlier class of this name does not come back; it lost its entry when the later one was
  // registered.
  EXPECT_EQ(ps.propertyClass(fresh), nullptr);
  // Changes under one name must leave the entries of others alone.
  EXPECT_EQ(ps.propertyClass(QStringLiteral("project_type")), type);
}

// A file's full path: its name taken as the file system takes it (the
// answer of QDir::isRelativePath), relative names below the project's
// directory.
TEST(ProjectSystemFilePaths, RelativeAndAbsoluteNames)
{
  TestProjectSystem ps;
  TreeBuilder tb{ps};
  // Nothing is read from disk here, so /w need not exist; it only supplies the base directory.
  ProjectElement *s = tb.solution(QStringLiteral("/w/a.kqp"));
  ProjectElement *p = tb.project(s, QStringLiteral("P"));
  const QString base = ps.projectDirectory(p);
  ASSERT_FALSE(base.isEmpty());
  for (const char *written : {"main.c", "/abs/b.c", "sub/c.c", "./d.c", "../e.c", ":/res/f.c", ":g.c", "//net/h.c",
                              "~/i.c", " j.c", "\\k.c"}) {
    const QString name = QString::fromLatin1(written);
    ProjectElement *f = tb.file(p, name);
    // The expected path is worked out from Qt's own answer, not from a fixed list, so it follows
    // the platform's rules. "sub/c.c" becomes the base plus "/sub/c.c" and "/abs/b.c" stays as it
    // is. Names starting with a colon count as absolute in Qt because they denote resources, so
    // ":g.c" is not put below the base, while "~/i.c" is, as Qt does not expand the tilde.
    const QString full = QDir::isRelativePath(name) ? base + QLatin1Char('/') + name : name;
    // The expected text is passed through Path and QFileInfo as well, so the comparison is about
    // where the file lies and not about how its path was put together.
    EXPECT_EQ(ps.absoluteFilePath(f, Debug), QFileInfo(Path(full).toString()).absoluteFilePath()) << written;
  }
}
