/*
 * Checks what a project system answers about a tree of solutions, projects, folders and files:
 * property values, build kinds, build steps, output paths, property lists and files for an
 * archive. The fixture builds a solution at /w/a.kqp with one project P, and each test adds nodes
 * and sets properties per configuration before asking. Answers depend on where a value is set, on
 * the node or above it and under "Common" or a named configuration, so many tests change one
 * property and ask again. Tests that touch the disk point the project at a temporary directory;
 * the hooks for opening files and updating items are static and are reset at the end of their
 * test.
 */
#include "TestProjectSystem.h"

#include "Builder.h"
#include "PackageArchiveInterface.h"
#include "ProjectDirectoryProjectPropertyValue.h"
#include "ProjectMacrosProjectPropertyValue.h"
#include "ProjectPropertyValue.h"
#include "PropertyValueGroupClass.h"
#include "PropertyValueGroupValue.h"
#include "PropertyValueList.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// The two configuration names used throughout. Values under "Common" serve a named configuration
// that has none of its own.
const QString Debug = QStringLiteral("Debug");
const QString Common = QStringLiteral("Common");

class Queries : public ::testing::Test
{
protected:
  void SetUp() override
  {
    s = tb.solution(QStringLiteral("/w/a.kqp"));
    p = tb.project(s, QStringLiteral("P"));
  }
  // Takes over the list and deletes it, so the result of propertyClasses() can be passed in
  // directly. The order is kept, because several tests compare whole lists.
  QStringList names(PropertyValueList *values)
  {
    QStringList result;
    for (PropertyValue *v : *values)
      result << v->propertyClass()->name();
    delete values;
    return result;
  }
  TestProjectSystem ps;
  // Refers to ps, which therefore has to be declared first.
  TreeBuilder tb{ps};
  ProjectElement *s = nullptr, *p = nullptr;
};

// Records what the checks report.
class RecordingBuilder : public Builder
{
public:
  // The kind of message is put in front of the text, so one list shows both the order and the
  // severity of what was reported.
  void status(const QString &text) override { lines << QStringLiteral("status ") + text; }
  void note(const QString &text) override { lines << QStringLiteral("note ") + text; }
  void error(const QString &text) override { lines << QStringLiteral("error ") + text; }
  QStringList lines;
};

class FakeArchive : public PackageArchiveInterface
{
public:
  bool hasFile(const QString &memberName) const override { return members.contains(memberName); }
  // Inserting replaces an existing entry, so adding a member a second time would show up as a
  // changed disk path.
  void addFile(const QString &diskPath, const QString &memberName) override
  {
    members.insert(memberName, diskPath);
  }
  QMap<QString, QString> members;
};

} // namespace

TEST_F(Queries, ValuesOfANode)
{
  // A value of a class that is not per-configuration lives under "Common".
  ProjectPropertyValue codec(ps.file_codec, Debug, p);
  EXPECT_EQ(codec.configuration(), Common);
  codec.setValue("UTF-8");
  // Although the value object was made for Debug, the text was stored on the project under
  // "Common".
  EXPECT_EQ(ProjectSystem::localPropertyValue(p, ps.file_codec, Common), QStringLiteral("UTF-8"));
  // A lookup for Debug finds the same text by falling back to "Common".
  EXPECT_EQ(ps.propertyValue(p, ps.file_codec, Debug), QStringLiteral("UTF-8"));

  ProjectPropertyValue type(ps.project_type, Debug, p);
  tb.set(p, Common, ps.project_type->name(), QStringLiteral("Library"));
  // The value sits on the same node but under "Common", and for Debug that already counts as
  // inherited.
  EXPECT_TRUE(type.isInherited());
  EXPECT_EQ(type.valueText(), QStringLiteral("Library"));
  type.setValue("Staging");
  // setValue() stored a Debug value of its own, which now hides the "Library" under "Common".
  EXPECT_FALSE(type.isInherited());
  // clone() hands over a new object, which the caller has to delete.
  std::unique_ptr<PropertyValue> copy(type.clone());
  EXPECT_EQ(copy->valueText(), QStringLiteral("Staging"));

  // A string list shows the node's own piece; the lookup gives both.
  const PropertyClass *defines = ps.propertyClass(QStringLiteral("c_preprocessor_definitions"));
  tb.set(s, Debug, defines->name(), QStringLiteral("S"));
  tb.set(p, Debug, defines->name(), QStringLiteral("P"));
  ProjectPropertyValue piece(defines, Debug, p);
  EXPECT_EQ(piece.valueText(), QStringLiteral("P"));
  // List properties add up along the tree, outermost first and joined by semicolons: "S" from the
  // solution, then "P" from the project. Other properties take the nearest value.
  EXPECT_EQ(ps.propertyValue(p, defines, Debug), QStringLiteral("S;P"));

  // Writing the project directory or the macros resolves file paths again.
  ProjectElement *f = tb.file(p, QStringLiteral("$(SRC)x.c"));
  ProjectElement *g = tb.file(p, QStringLiteral("y.c"));
  // Asked before the directory is set, so the later checks prove that an answer already given is
  // worked out again.
  EXPECT_EQ(ps.filePath(g, Debug), QStringLiteral("/w/y.c"));
  ProjectDirectoryProjectPropertyValue directory(ps.project_directory, Debug, p);
  EXPECT_EQ(directory.configuration(), Common);
  directory.setValue("fw");
  // A relative project directory starts at the solution's directory: /w, then fw, then y.c.
  EXPECT_EQ(ps.filePath(g, Debug), QStringLiteral("/w/fw/y.c"));
  ProjectMacrosProjectPropertyValue macros(ps.macros_, Common, p);
  macros.setValue("SRC=src/");
  // The macro expands to "src/", with its slash, so "$(SRC)x.c" becomes "src/x.c" below /w/fw.
  EXPECT_EQ(ps.filePath(f, Debug), QStringLiteral("/w/fw/src/x.c"));
  std::unique_ptr<PropertyValue> directoryCopy(directory.clone());
  // The copy must keep the derived class, since writing the directory or the macros does more than
  // storing a plain property.
  EXPECT_NE(dynamic_cast<ProjectDirectoryProjectPropertyValue *>(directoryCopy.get()), nullptr);
  std::unique_ptr<PropertyValue> macrosCopy(macros.clone());
  EXPECT_NE(dynamic_cast<ProjectMacrosProjectPropertyValue *>(macrosCopy.get()), nullptr);
}

// Checks buildKind() for project types, file extensions, exclusions and nodes that are never
// built. The numbers are the interface: callers compare them directly, so a changed value breaks
// the code that switches on it.
TEST_F(Queries, BuildKinds)
{
  struct Row
  {
    const char *projectType;
    const char *externalLink;
    int projectKind;
    int cKind;
  };
  // The two columns of numbers are the kinds of the project and of a C file in it. A C file
  // normally gives 2, but the project can override that: 9 under Staging and 0 under Combining. An
  // external link command turns an externally built executable from 5 into 7.
  const Row rows[] = {{"Executable", "", 7, 2},
                      {"Library", "", 8, 2},
                      {"Object file", "", 0, 2},
                      {"Staging", "", 9, 9},
                      {"Combining", "", 10, 0},
                      {"Externally Built Executable", "", 5, 2},
                      {"Externally Built Executable", "make", 7, 2},
                      {"Externally Built Library", "", 8, 2}};
  for (const Row &row : rows) {
    // A fresh system for each row keeps one row's properties from reaching the next.
    TestProjectSystem system;
    TreeBuilder b(system);
    ProjectElement *sol = b.solution(QStringLiteral("/w/a.kqp"));
    ProjectElement *proj = b.project(sol, QStringLiteral("P"));
    b.set(proj, Common, QStringLiteral("project_type"), QString::fromLatin1(row.projectType));
    b.set(proj, Common, QStringLiteral("external_link_command"),
          QString::fromLatin1(row.externalLink));
    ProjectElement *c = b.file(proj, QStringLiteral("a.c"));
    EXPECT_EQ(system.buildKind(proj, Debug), row.projectKind) << row.projectType;
    EXPECT_EQ(system.buildKind(c, Debug), row.cKind) << row.projectType;
  }

  struct FileRow
  {
    const char *fileName;
    int kind;
  };
  // The extension alone decides here, and case is ignored, as "l.CXX" shows. Headers, text, linker
  // scripts and names without an extension give 0.
  const FileRow files[] = {{"a.c", 2},   {"b.cpp", 3}, {"c.S", 4},  {"d.asm", 4}, {"e.o", 5},
                           {"f.a", 5},   {"g.elf", 5}, {"h.h", 0},  {"i.txt", 0}, {"j.ld", 0},
                           {"k.cc", 3},  {"l.CXX", 3}, {"noext", 0}};
  for (const FileRow &row : files) {
    ProjectElement *file = tb.file(p, QString::fromLatin1(row.fileName));
    EXPECT_EQ(ps.buildKind(file, Debug), row.kind) << row.fileName;
    // Kinds 2 to 4 are the compiled ones; objects, archives and executables at 5 are not.
    EXPECT_EQ(ps.isCompiled(file, Debug), row.kind >= 2 && row.kind <= 4) << row.fileName;
  }

  ProjectElement *excluded = tb.file(p, QStringLiteral("x.c"));
  tb.set(excluded, Debug, QStringLiteral("build_exclude_from_build"), QStringLiteral("Yes"));
  // An excluded file gives 1 instead of its usual 2. It is still compilable by type, but it isn't
  // compiled and adds no build step.
  EXPECT_EQ(ps.buildKind(excluded, Debug), 1);
  EXPECT_TRUE(ps.isCompilable(excluded, Debug));
  EXPECT_FALSE(ps.isCompiled(excluded, Debug));
  EXPECT_TRUE(ps.isExcludedFromBuild(excluded, Debug));
  EXPECT_EQ(ps.buildStepCount(excluded, Debug, 0), 0);
  // The exclusion was set for Debug, so Release still sees an ordinary C file.
  EXPECT_EQ(ps.buildKind(excluded, QStringLiteral("Release")), 2);

  // A "Common" exclusion on a file beats the project's "No" for Debug.
  ProjectElement *everywhere = tb.file(p, QStringLiteral("y.c"));
  tb.set(p, Debug, QStringLiteral("build_exclude_from_build"), QStringLiteral("No"));
  tb.set(everywhere, Common, QStringLiteral("build_exclude_from_build"), QStringLiteral("Yes"));
  // The file is searched completely, Debug and then "Common", before the project is asked.
  // Searching every node for Debug first would find the project's "No".
  EXPECT_TRUE(ps.isExcludedFromBuild(everywhere, Debug));

  ProjectElement *script = tb.file(p, QStringLiteral("flash.ld"));
  // Kind 0 does not mean excluded: a linker script is never compiled, yet it can take part in the
  // build or be left out of it.
  EXPECT_FALSE(ps.isExcludedFromBuild(script, Debug));
  tb.set(script, Debug, QStringLiteral("build_exclude_from_build"), QStringLiteral("Yes"));
  EXPECT_TRUE(ps.isExcludedFromBuild(script, Debug));

  // Folders count only when file-named; nodes without a project take no part.
  ProjectElement *folder = tb.folder(p, QStringLiteral("F"));
  EXPECT_EQ(ps.buildKind(folder, Debug), 0);
  ProjectElement *loose = tb.file(s, QStringLiteral("loose.c"));
  EXPECT_EQ(ps.buildKind(loose, Debug), 0);
  EXPECT_EQ(ps.buildKind(s, Debug), 0);
  // Configuration nodes are children in the tree as well, so walks over it meet them and need a 0
  // here.
  EXPECT_EQ(ps.buildKind(p->configurationNode(Debug), Debug), 0);
}

TEST_F(Queries, ProjectLevelQueries)
{
  ProjectElement *stage = tb.project(s, QStringLiteral("St"));
  tb.set(stage, Common, QStringLiteral("project_type"), QStringLiteral("Staging"));
  // Without a setting, staging projects don't build in parallel and other projects do. An explicit
  // "Yes" or "No" overrides either default.
  EXPECT_FALSE(ps.canBuildInParallel(stage, Debug));
  tb.set(stage, Debug, QStringLiteral("project_can_build_in_parallel"), QStringLiteral("Yes"));
  EXPECT_TRUE(ps.canBuildInParallel(stage, Debug));
  EXPECT_TRUE(ps.canBuildInParallel(p, Debug));
  tb.set(p, Debug, QStringLiteral("project_can_build_in_parallel"), QStringLiteral("No"));
  EXPECT_FALSE(ps.canBuildInParallel(p, Debug));
  EXPECT_TRUE(ps.isExecutableProject(p, Debug));
  EXPECT_FALSE(ps.isExecutableProject(stage, Debug));
  // A null node is allowed and gets the default platform.
  EXPECT_EQ(ps.nodePlatform(nullptr), QStringLiteral("ARM"));
  EXPECT_EQ(ps.nodePlatform(p), QStringLiteral("ARM"));
  // Unlike the platform, the codec of a null node is a null string, which differs from the
  // "Default" of a project that sets none.
  EXPECT_TRUE(ps.fileCodec(nullptr).isNull());
  EXPECT_EQ(ps.fileCodec(p), QStringLiteral("Default"));

  tb.set(p, Common, QStringLiteral("package_dependencies"), QStringLiteral("a;b"));
  ProjectElement *sub = tb.subSolution(s, QStringLiteral("Sub"));
  ProjectElement *q = tb.project(sub, QStringLiteral("Q"));
  tb.set(q, Common, QStringLiteral("package_dependencies"), QStringLiteral("b;c"));
  QStringList packages;
  ps.collectPackageDependencies(s, packages);
  // The walk goes through sub-solutions and keeps the order of first appearance: "a;b" and then
  // "b;c" give a, b, c, with b listed once.
  EXPECT_EQ(packages, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}

TEST_F(Queries, PropertyListsOfEachKind)
{
  ProjectElement *c = tb.file(p, QStringLiteral("a.c"));
  // The whole list is compared, so both the set of properties and their order are fixed.
  EXPECT_EQ(names(ps.propertyClasses(c, Debug)),
            (QStringList{QStringLiteral("file_codec"), QStringLiteral("file_open_with"),
                         QStringLiteral("file_type"), QStringLiteral("build_exclude_from_build"),
                         QStringLiteral("build_always_rebuild"),
                         QStringLiteral("gcc_optimization_level"),
                         QStringLiteral("build_object_file_name")}));
  ProjectElement *cpp = tb.file(p, QStringLiteral("a.cpp"));
  QStringList cppNames = names(ps.propertyClasses(cpp, Debug));
  EXPECT_TRUE(cppNames.contains(QStringLiteral("cpp_enable_rtti")));
  // The underscore keeps this name apart from the fixture's solution s.
  ProjectElement *s_ = tb.file(p, QStringLiteral("a.s"));
  EXPECT_TRUE(names(ps.propertyClasses(s_, Debug)).contains(QStringLiteral("asm_source_options")));
  // A text file has two entries fewer than the C file above, as it isn't compiled.
  EXPECT_EQ(names(ps.propertyClasses(tb.file(p, QStringLiteral("r.txt")), Debug)).size(), 5);

  // External projects: their own option lists and none of the compiler's.
  ProjectElement *ext = tb.project(s, QStringLiteral("E"));
  tb.set(ext, Common, QStringLiteral("project_type"), QStringLiteral("Externally Built Executable"));
  QStringList external = names(ps.propertyClasses(tb.file(ext, QStringLiteral("e.c")), Debug));
  EXPECT_TRUE(external.contains(QStringLiteral("c_additional_options")));
  EXPECT_TRUE(external.contains(QStringLiteral("c_only_additional_options")));
  EXPECT_TRUE(external.contains(QStringLiteral("compile_post_build_command_wd")));
  EXPECT_FALSE(external.contains(QStringLiteral("gcc_optimization_level")));
  // The object file name stays last, as in the list of an ordinary C file.
  EXPECT_EQ(external.last(), QStringLiteral("build_object_file_name"));

  ProjectElement *stage = tb.project(s, QStringLiteral("St"));
  tb.set(stage, Common, QStringLiteral("project_type"), QStringLiteral("Staging"));
  // In a staging project a file gets the staging properties whatever its name is; "x" has no
  // extension.
  EXPECT_EQ(names(ps.propertyClasses(tb.file(stage, QStringLiteral("x")), Debug)),
            (QStringList{QStringLiteral("stage_output_filepath"), QStringLiteral("stage_command"),
                         QStringLiteral("stage_command_wd"),
                         QStringLiteral("build_exclude_from_build"),
                         QStringLiteral("stage_set_readonly")}));
  // The first entry is a heading made of "type: " and the project type, which shows that a folder
  // takes its type from the project.
  EXPECT_EQ(names(ps.propertyClasses(tb.folder(stage, QStringLiteral("SF")), Debug)),
            (QStringList{QStringLiteral("type: Staging"),
                         QStringLiteral("build_exclude_from_build"),
                         QStringLiteral("build_always_rebuild"), QStringLiteral("file_type"),
                         QStringLiteral("file_codec")}));
  QStringList folder = names(ps.propertyClasses(tb.folder(p, QStringLiteral("F")), Debug));
  // Just the first four names are compared, so properties that follow can change without breaking
  // this.
  EXPECT_EQ(folder.mid(0, 4),
            (QStringList{QStringLiteral("type: Object file"),
                         QStringLiteral("build_intermediate_directory"),
                         QStringLiteral("unity_build_file_name"),
                         QStringLiteral("unity_build_exclude_filter")}));
  EXPECT_EQ(names(ps.propertyClasses(p, Debug)),
            (QStringList{QStringLiteral("type: Executable"),
                         QStringLiteral("build_exclude_from_build"),
                         QStringLiteral("build_always_rebuild"), QStringLiteral("file_codec")}));
  QStringList solution = names(ps.propertyClasses(s, Debug));
  EXPECT_EQ(solution.size(), 7);
  EXPECT_EQ(solution.first(), QStringLiteral("type: Executable"));
  EXPECT_EQ(solution.last(), QStringLiteral("file_codec"));
  // A configuration node has no properties of its own to show. The result is an empty list and not
  // null, which names() relies on.
  EXPECT_TRUE(names(ps.propertyClasses(ps.newConfiguration(p, Debug), Debug)).isEmpty());
  // Without a project around it the file gets a shorter list than even the text file in P.
  EXPECT_EQ(names(ps.propertyClasses(tb.file(s, QStringLiteral("l.c")), Debug)).size(), 3);
}

// Checks folders whose sources are built as one unity file: which children go into it, how many
// steps result, and how the flags argument changes that. The value 0x400 makes the folder count as
// an ordinary one.
TEST_F(Queries, UnityFoldersAndSteps)
{
  ProjectElement *unity = tb.folder(p, QStringLiteral("U"));
  tb.set(unity, Common, QStringLiteral("unity_build_file_name"), QStringLiteral("unity.c"));
  tb.set(unity, Common, QStringLiteral("unity_build_exclude_filter"), QStringLiteral("x*.c"));
  ProjectElement *a = tb.file(unity, QStringLiteral("src/a.c"));
  ProjectElement *b = tb.file(unity, QStringLiteral("src/b.c"));
  ProjectElement *x = tb.file(unity, QStringLiteral("lib/xa.c"));
  EXPECT_TRUE(ps.isUnityBuildFolder(unity, Debug, 0));
  EXPECT_FALSE(ps.isUnityBuildFolder(unity, Debug, 0x400));
  // One step for the unity file that covers a.c and b.c, plus one for xa.c, which the filter keeps
  // out.
  EXPECT_EQ(ps.buildStepCount(unity, Debug, 0), 2);
  // With the unity build off, each of the three files is a step of its own.
  EXPECT_EQ(ps.buildStepCount(unity, Debug, 0x400), 3);
  EXPECT_EQ(ps.buildStepCount(unity, Debug, 0x10), 0);
  ProjectSystem::NodeList included, excluded;
  // The walk starts at the first child and goes on through its siblings, so the folder itself is
  // not passed.
  ps.partitionUnityFiles(ProjectSystem::firstChild(unity), Debug, {QStringLiteral("x*.c")},
                         included, excluded);
  EXPECT_EQ(included, (ProjectSystem::NodeList{a, b}));
  EXPECT_EQ(excluded, ProjectSystem::NodeList{x});
  // Patterns are found anywhere in the name, "/" included, case-sensitive.
  included.clear();
  excluded.clear();
  ps.partitionUnityFiles(ProjectSystem::firstChild(unity), Debug,
                         {QStringLiteral("c/[a]"), QStringLiteral("B.c")}, included, excluded);
  // "c/[a]" is found in the middle of "src/a.c". "B.c" does not match "src/b.c", because case
  // counts.
  EXPECT_EQ(excluded, ProjectSystem::NodeList{a}) << "src/a.c holds \"c/a\"";
  EXPECT_EQ(ps.buildStepCount(p, Debug, 0), 3) << "the project and its unity folder";

  std::vector<BuildStep> steps;
  ProjectElement *plain = tb.folder(p, QStringLiteral("Plain"));
  ProjectElement *inner = tb.file(plain, QStringLiteral("i.c"));
  ps.addFileSteps(p, Debug, 0, steps);
  // An assertion and not an expectation, since the next lines index into the vector.
  ASSERT_EQ(steps.size(), 2u);
  // The unity folder itself is the node of the step, while the plain folder is replaced by the
  // file inside it.
  EXPECT_EQ(steps[0].node, unity);
  EXPECT_EQ(steps[1].node, inner);
  steps.clear();
  ps.addFileSteps(p, Debug, 0x400, steps);
  // With 0x400 the unity folder opens up as well: its three files and i.c make four steps.
  EXPECT_EQ(steps.size(), 4u);

  QStringList outputs;
  ps.collectOutputFiles(ProjectSystem::firstChild(p), Debug, outputs, true, 0);
  // Two names for four source files, as the merged files have no outputs of their own.
  EXPECT_EQ(outputs.size(), 2) << outputs.join(QLatin1Char(0x20)).toStdString();
  QStringList inputs;
  ps.collectInputFileNames(ProjectSystem::firstChild(p), Debug, inputs);
  // Inputs list the real source files in tree order, including the merged ones and the one the
  // filter excludes.
  EXPECT_EQ(inputs, (QStringList{QStringLiteral("src/a.c"), QStringLiteral("src/b.c"),
                                 QStringLiteral("lib/xa.c"), QStringLiteral("i.c")}));
}

// Follows a link output through its by-products: their names, the checks that they exist, the
// clean that removes them and the linker script used. The steps build on each other, as the map
// and hex settings made early are needed by the checks and the clean further down.
TEST_F(Queries, LinkOutputsAndTheirChecks)
{
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const QString out = temp.path() + QStringLiteral("/out/app.elf");
  QDir().mkpath(temp.path() + QStringLiteral("/out"));
  QString file;
  // Without the linker_map_file setting there is no map, and the result is false instead of a
  // name.
  EXPECT_FALSE(ps.mapFile(p, Debug, out, file));
  tb.set(p, Debug, QStringLiteral("linker_map_file"), QStringLiteral("Yes"));
  ASSERT_TRUE(ps.mapFile(p, Debug, out, file));
  // The extension is replaced, not appended: app.elf becomes app.map.
  EXPECT_EQ(file, temp.path() + QStringLiteral("/out/app.map"));
  EXPECT_FALSE(ps.postLinkOutputFile(p, Debug, out, file));
  tb.set(p, Debug, QStringLiteral("linker_output_format"), QStringLiteral("hex"));
  ASSERT_TRUE(ps.postLinkOutputFile(p, Debug, out, file));
  // The output format gives the new extension, so "hex" turns app.elf into app.hex.
  EXPECT_EQ(file, temp.path() + QStringLiteral("/out/app.hex"));
  // Relative outputs are made absolute.
  ASSERT_TRUE(ps.mapFile(p, Debug, QStringLiteral("out/app.elf"), file));
  // A relative output is taken from the current directory of the process and not from the project.
  EXPECT_EQ(file, QDir::currentPath() + QStringLiteral("/out/app.map"));

  RecordingBuilder builder;
  // The last argument changes the result as well as the message: when it is true, a missing map
  // counts as present.
  EXPECT_TRUE(ps.mapFileExists(p, Debug, out, &builder, true)) << "quiet: a missing map is fine";
  EXPECT_TRUE(builder.lines.isEmpty());
  EXPECT_FALSE(ps.mapFileExists(p, Debug, out, &builder, false));
  EXPECT_EQ(builder.lines,
            QStringList{QStringLiteral("status ") + temp.path() +
                        QStringLiteral("/out/app.map does not exist.")});
  QString absolute;
  QDateTime time;
  builder.lines.clear();
  // Here the same flag silences the message, but the result stays false, unlike with
  // mapFileExists().
  EXPECT_FALSE(ps.outputExists(temp.path(), QStringLiteral("out/app.elf"), absolute, time,
                               &builder, true));
  EXPECT_TRUE(builder.lines.isEmpty());
  EXPECT_FALSE(ps.outputExists(temp.path(), QStringLiteral("out/app.elf"), absolute, time,
                               &builder, false));
  // The message shows the path as it was passed in, while the map check above prints the absolute
  // one.
  EXPECT_EQ(builder.lines, QStringList{QStringLiteral("status out/app.elf does not exist.")});
  // The absolute path is filled in even though the file is missing.
  EXPECT_EQ(absolute, out);

  // Empty files are enough, since existence is all that is checked. The listing keeps the full
  // name and appends its extension: app.elf.lst.
  for (const char *name : {"app.elf", "app.map", "app.hex", "app.elf.lst"}) {
    QFile touch(temp.path() + QStringLiteral("/out/") + QString::fromLatin1(name));
    ASSERT_TRUE(touch.open(QIODevice::WriteOnly));
  }
  EXPECT_TRUE(ps.outputExists(temp.path(), QStringLiteral("out/app.elf"), absolute, time,
                              &builder, false));
  EXPECT_TRUE(time.isValid());
  EXPECT_TRUE(ps.postLinkOutputExists(p, Debug, out, &builder, false));
  builder.lines.clear();
  ps.cleanLinkOutputs(p, Debug, out, false, &builder);
  // The order is fixed: the output, the converted file, the map, then the listing. Each removal
  // gives one note.
  EXPECT_EQ(builder.lines,
            (QStringList{QStringLiteral("note Remove ") + out,
                         QStringLiteral("note Remove ") + temp.path() + QStringLiteral("/out/app.hex"),
                         QStringLiteral("note Remove ") + temp.path() + QStringLiteral("/out/app.map"),
                         QStringLiteral("note Remove ") + out + QStringLiteral(".lst")}));
  // The notes alone would not prove a deletion, so the directory itself is looked at.
  EXPECT_TRUE(QDir(temp.path() + QStringLiteral("/out")).isEmpty());
  EXPECT_FALSE(ps.removeBuildFile(out, &builder, false)) << "a missing file is silent";
  // Still the four notes from the clean, so the failed removal added none.
  EXPECT_EQ(builder.lines.size(), 4);

  // The linker script: the first one taking part.
  EXPECT_FALSE(ps.linkerScriptFile(p, Debug, file));
  ProjectElement *script = tb.file(p, QStringLiteral("flash.ld"));
  ASSERT_TRUE(ps.linkerScriptFile(p, Debug, file));
  EXPECT_EQ(file, QStringLiteral("/w/flash.ld"));
  tb.set(script, Debug, QStringLiteral("build_exclude_from_build"), QStringLiteral("Yes"));
  EXPECT_FALSE(ps.linkerScriptFile(p, Debug, file));
  // Excluded for Debug, the script is still found when Release is asked for. The search starts at
  // the solution and goes down into the project.
  EXPECT_EQ(ps.findFileOfType(s, QStringLiteral("Release"), QStringLiteral("Linker Script")),
            script);
}

// Asks for the output of a given kind directly, whatever the node's own kind is. The last argument
// chooses between a path relative to the project directory and an absolute one.
TEST_F(Queries, OutputFilesByKind)
{
  ProjectElement *c = tb.file(p, QStringLiteral("src/a.c"));
  // The output directory is made from the project and configuration names, "P Debug". The source's
  // "src/" is dropped, so a.o lies directly in it.
  EXPECT_EQ(ps.outputFileOfKind(2, c, Debug, false), QStringLiteral("P Debug/a.o"));
  EXPECT_EQ(ps.outputFileOfKind(2, c, Debug, true), QStringLiteral("/w/P Debug/a.o"));
  // Kinds 7 and 8 take their name from the project and differ in the extension, .elf or .a.
  EXPECT_EQ(ps.outputFileOfKind(7, p, Debug, false), QStringLiteral("P Debug/P.elf"));
  EXPECT_EQ(ps.outputFileOfKind(8, p, Debug, false), QStringLiteral("P Debug/P.a"));
  EXPECT_TRUE(ps.outputFileOfKind(0, c, Debug, true).isEmpty());
  EXPECT_TRUE(ps.outputFileOfKind(1, c, Debug, true).isEmpty());
  // For kind 5 the file is its own output, so its path comes back unchanged.
  EXPECT_EQ(ps.outputFileOfKind(5, c, Debug, false), QStringLiteral("src/a.c"));
  // A project of kind 5 has an output only once external_build_file_name is set, as it is just
  // below.
  EXPECT_TRUE(ps.outputFileOfKind(5, p, Debug, false).isEmpty());
  tb.set(p, Debug, QStringLiteral("external_build_file_name"), QStringLiteral("/abs/app.elf"));
  EXPECT_EQ(ps.outputFileOfKind(5, p, Debug, true), QStringLiteral("/abs/app.elf"));
  EXPECT_TRUE(ps.outputFileOfKind(9, p, Debug, false).isEmpty());
  // Kind 9 keeps the "src/" of the file, in contrast to the object file of kind 2.
  EXPECT_EQ(ps.outputFileOfKind(9, c, Debug, false), QStringLiteral("P Debug/src/a.c"));
  EXPECT_TRUE(ps.outputFileOfKind(10, c, Debug, false).isEmpty());
  EXPECT_TRUE(ps.outputFileOfKind(10, p, Debug, false).isEmpty());
  QStringList outputs;
  ps.outputFileNames(ps.newConfiguration(p, Debug), Debug, outputs);
  // A node without an output still adds an entry, an empty string, so callers must be ready for
  // empty names in the list.
  EXPECT_EQ(outputs, QStringList{QString()}) << "always exactly one name";
}

TEST_F(Queries, NamedFilesFallBackToTheProjectDirectory)
{
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  tb.set(p, Common, QStringLiteral("project_directory"), temp.path());
  QString file;
  // No property is set yet, so there is no name to look for.
  EXPECT_FALSE(ps.memoryMapFile(p, Debug, file));
  tb.set(p, Debug, QStringLiteral("linker_memory_map_file"), QStringLiteral("board.xml"));
  // The result tells whether the file exists. The path is filled in even when it doesn't, so it
  // can be used in a message.
  EXPECT_FALSE(ps.memoryMapFile(p, Debug, file));
  EXPECT_EQ(file, temp.path() + QStringLiteral("/board.xml"));
  QFile board(file);
  ASSERT_TRUE(board.open(QIODevice::WriteOnly));
  board.close();
  EXPECT_TRUE(ps.memoryMapFile(p, Debug, file));

  // A placement file in the project wins over the property.
  QFile placement(temp.path() + QStringLiteral("/place.xml"));
  ASSERT_TRUE(placement.open(QIODevice::WriteOnly));
  // The document type in the content marks this as a placement file; the name "place.xml" says
  // nothing about it.
  placement.write("<?xml version=\"1.0\"?>\n<!DOCTYPE Linker_Placement_File>\n<Root/>\n");
  // Closing writes the buffered text out, so it is on disk before the project system reads the
  // file.
  placement.close();
  tb.file(p, QStringLiteral("place.xml"));
  ASSERT_TRUE(ps.sectionPlacementFile(p, Debug, file));
  EXPECT_EQ(file, temp.path() + QStringLiteral("/place.xml"));
}

// Where toolchains put by-products: the expanded intermediate directory, in
// the project directory when relative, made when missing.
TEST_F(Queries, IntermediateFilesGoInTheMadeIntermediateDirectory)
{
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  tb.set(p, Common, QStringLiteral("project_directory"), temp.path());
  ProjectElement *f = tb.file(p, QStringLiteral("src/main.c"));
  const QString made = temp.path() + QStringLiteral("/P Debug");
  EXPECT_EQ(ps.intermediateDirectory(f, Debug), made);
  // The directory was not there before, so the call above made it.
  EXPECT_TRUE(QFileInfo(made).isDir());
  EXPECT_EQ(ps.intermediateFilePath(f, Debug, QStringLiteral("main_PP.c")),
            made + QStringLiteral("/main_PP.c"));
  const QString elsewhere = temp.path() + QStringLiteral("/other/obj");
  tb.set(p, Debug, QStringLiteral("build_intermediate_directory"), elsewhere + QStringLiteral("/"));
  // The trailing slash of the setting is dropped, otherwise joining a file name would give a
  // double slash. Both missing levels, "other" and "obj", are made.
  EXPECT_EQ(ps.intermediateDirectory(f, Debug), elsewhere);
  EXPECT_TRUE(QFileInfo(elsewhere).isDir());
  // A null node gives an empty string and makes nothing.
  EXPECT_EQ(ps.intermediateDirectory(nullptr, Debug), QString());
}

// Collects the files below a base directory under names relative to it: with the base /w/src, the
// file /w/src/deep/d.c becomes "deep/d.c". Folders in the tree don't show in the name, as the file
// in F proves.
TEST_F(Queries, FilesIntoAnArchive)
{
  ProjectElement *f = tb.file(p, QStringLiteral("src/main.c"));
  tb.file(tb.folder(p, QStringLiteral("F")), QStringLiteral("src/deep/d.c"));
  tb.file(p, QStringLiteral("src/known.c"));
  tb.file(p, QStringLiteral("$(ProjectDir)/src/gen.c"));
  tb.file(p, QStringLiteral("/other/o.c"));
  FakeArchive archive;
  // Put in beforehand with a value that is no path, to show whether an existing member is written
  // again.
  archive.members.insert(QStringLiteral("known.c"), QStringLiteral("already"));
  ps.addFilesToArchive(QStringLiteral("/w/src"), s, &archive);
  // The solution file lies outside the base but shares "/w": "../a.kqp".
  // Names with macros and files sharing nothing with the base stay out.
  EXPECT_EQ(archive.members.keys(),
            (QStringList{QStringLiteral("../a.kqp"), QStringLiteral("deep/d.c"),
                         QStringLiteral("known.c"), QStringLiteral("main.c")}));
  // The member that was already there is left alone.
  EXPECT_EQ(archive.members.value(QStringLiteral("known.c")), QStringLiteral("already"));
  EXPECT_EQ(archive.members.value(QStringLiteral("main.c")), ps.filePath(f, Common));
}

namespace {
// Filled by the free functions below, which are installed as hooks and can't reach the fixture's
// members.
QStringList openedFiles;
void recordOpen(const QString &path)
{
  openedFiles << path;
}
QList<int> itemUpdates;
// Notes the flags and ignores the item, so the pointer that arrives here is never followed.
void recordItemUpdate(ProjectItem *, int flags)
{
  itemUpdates << flags;
}
} // namespace

// Reads property groups from a file, opens a file named by a property, and checks when a changed
// project property asks for a display update. The groups file must be closed before the first
// query, or its text might still be in the buffer.
TEST_F(Queries, PropertyGroupsAndOpeningFiles)
{
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  QFile groups(temp.path() + QStringLiteral("/groups.xml"));
  ASSERT_TRUE(groups.open(QIODevice::WriteOnly));
  groups.write("<!DOCTYPE Property_Groups_File>\n<propertyGroups>\n"
               "  <group name=\"Board\" default=\"Rev1\"><groupEntry name=\"Rev1\"/>"
               "<groupEntry name=\"Rev2\"/></group>\n"
               "  <group name=\"Chip\"><groupEntry name=\"A\"/></group>\n"
               "</propertyGroups>\n");
  groups.close();
  tb.set(p, Common, QStringLiteral("project_directory"), temp.path());
  tb.set(p, Common, QStringLiteral("property_groups_file_path"),
         QStringLiteral("$(ProjectDir)/groups.xml"));
  std::unique_ptr<PropertyValueList> values(ps.propertyClasses(p, Debug));
  // The four entries a project normally has, plus one for each of the two groups in the file.
  ASSERT_EQ(values->size(), 6);
  // The groups come after the normal entries, in the order of the file, so the first one is at
  // index 4.
  auto *board = dynamic_cast<PropertyValueGroupValue *>(values->at(4));
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->propertyClass()->name(), QStringLiteral("Board"));
  EXPECT_EQ(values->at(5)->propertyClass()->name(), QStringLiteral("Chip"));
  PropertyValueGroupClass *group = ps.propertyGroup(p, Debug, QStringLiteral("Board"));
  ASSERT_NE(group, nullptr);
  // Nothing is set on the project yet, so the group's default applies.
  EXPECT_EQ(ps.propertyGroupValue(p, Debug, group), QStringLiteral("Rev1"));
  // A chosen group entry is stored as an ordinary property named after the group, here for Debug.
  tb.set(p, Debug, QStringLiteral("Board"), QStringLiteral("Rev2"));
  EXPECT_EQ(ps.propertyGroupValue(p, Debug, group), QStringLiteral("Rev2"));
  EXPECT_EQ(ps.propertyGroup(p, Debug, QStringLiteral("None")), nullptr);
  tb.set(p, Common, QStringLiteral("property_groups_file_path"), QString());
  // An empty path means that there is no groups file, and the result is null.
  EXPECT_EQ(ps.propertyGroupsFile(p, Debug), nullptr);

  StandardProjectSystem::setFileOpener(recordOpen);
  tb.set(p, Debug, QStringLiteral("linker_memory_map_file"), QStringLiteral("maps/$(Configuration).xml"));
  const PropertyClass *map = ps.propertyClass(QStringLiteral("linker_memory_map_file"));
  // The macro $(Configuration) becomes "Debug", and the relative path is completed with the
  // project directory. The path handed to the opener is also returned.
  EXPECT_EQ(ps.openPropertyFile(p, map, Debug), temp.path() + QStringLiteral("/maps/Debug.xml"));
  EXPECT_EQ(openedFiles, QStringList{temp.path() + QStringLiteral("/maps/Debug.xml")});
  // The property was set for Debug, so Release has no file name: the result is empty and the
  // opener isn't called.
  EXPECT_TRUE(ps.openPropertyFile(p, map, QStringLiteral("Release")).isEmpty());
  EXPECT_EQ(openedFiles.size(), 1);
  // The opener is shared by all project systems, so it is removed before other tests run.
  StandardProjectSystem::setFileOpener(nullptr);

  // Setting a project's property from any node below asks for its item to
  // show the properties again.
  ProjectSystem::setItemUpdateHook(recordItemUpdate);
  ProjectElement *f = tb.file(p, QStringLiteral("a.c"));
  // Called with the file, but the value is stored on the project that contains it.
  ps.setProjectPropertyValue(f, ps.project_type, Debug, QStringLiteral("Library"));
  EXPECT_TRUE(itemUpdates.isEmpty()) << "no item shows the project";
  ProjectSystem::setNodeItem(p, reinterpret_cast<ProjectItem *>(&itemUpdates));
  ps.setProjectPropertyValue(f, ps.project_type, Debug, QStringLiteral("Staging"));
  // One call, one update, carrying the flag value 2.
  EXPECT_EQ(itemUpdates, QList<int>{2});
  EXPECT_EQ(ProjectSystem::localPropertyValue(p, ps.project_type, Debug), QStringLiteral("Staging"));
  // The node and the hook are both cleared, so nothing done later in the process reaches this
  // test's recorder.
  ProjectSystem::setNodeItem(p, nullptr);
  ProjectSystem::setItemUpdateHook(nullptr);
}
