#include "BuildLogEvent.h"
#include "ConciseBuilder.h"
#include "Idler.h"
#include "NullBuilder.h"
#include "BuildLogEventQueue.h"
#include "GCCDiagnosticParser.h"
#include "GCCProjectSystem.h"
#include "ProjectElement.h"
#include "RecordingBuilder.h"
#include "TolmBuilder.h"
#include "TolmIdler.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

void writeFile(const QString &path, const QByteArray &text)
{
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

QByteArray readFile(const QString &path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString run(const QString &program, const QStringList &args = {}, const QString &wd = QString())
{
  QProcess p;
  p.setWorkingDirectory(wd);
  p.start(program, args);
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

void setTime(const QString &path, const char *when)
{
  QProcess::execute("touch", {"-d", when, path});
}

// The fixture solution as a solution file: the same projects and settings
// as the tree made in code below.
const QByteArray fixtureSolutionFile =
    "<!DOCTYPE Sarnel_Project_File>\n"
    "<solution Name=\"Fixture\" version=\"2\">\n"
    "  <project Name=\"util\">\n"
    "    <configuration Name=\"Common\" project_directory=\"util\" project_type=\"Library\"/>\n"
    "    <file file_name=\"util.c\"/>\n"
    "    <file file_name=\"util.h\"/>\n"
    "  </project>\n"
    "  <project Name=\"capp\">\n"
    "    <configuration Name=\"Common\" project_directory=\"capp\" project_type=\"Executable\"\n"
    "      c_user_include_directories=\".;../util\"\n"
    "      c_preprocessor_definitions=\"HDR=&lt;stdio.h&gt;;GREETING=&quot;hi&quot;;SEP=&quot;a\\;b&quot;\"\n"
    "      project_dependencies=\"util\"/>\n"
    "    <file file_name=\"main.c\"/>\n"
    "    <folder Name=\"unity\">\n"
    "      <configuration Name=\"Common\" unity_build_file_name=\"unity/unity_all.c\"\n"
    "        unity_build_exclude_filter=\"_test\"/>\n"
    "      <file file_name=\"unity/u1.c\"/>\n"
    "      <file file_name=\"unity/u2.c\"/>\n"
    "      <file file_name=\"unity/u_test.c\"/>\n"
    "    </folder>\n"
    "  </project>\n"
    "  <project Name=\"cppapp\">\n"
    "    <configuration Name=\"Common\" project_directory=\"cppapp\" project_type=\"Executable\"\n"
    "      c_user_include_directories=\"../util\" project_dependencies=\"util\"/>\n"
    "    <file file_name=\"main.cpp\"/>\n"
    "  </project>\n"
    "  <project Name=\"stage\">\n"
    "    <configuration Name=\"Common\" project_directory=\"stage\" project_type=\"Staging\"\n"
    "      stage_output_filepath=\"out/$(InputFileName)\"\n"
    "      stage_command=\"/bin/cp &quot;$(RelInputPath)&quot; &quot;$(StageOutputFilePath)&quot;\"/>\n"
    "    <file file_name=\"data.txt\"/>\n"
    "  </project>\n"
    "  <project Name=\"ext\">\n"
    "    <configuration Name=\"Common\" project_directory=\"ext\"\n"
    "      project_type=\"Externally Built Executable\" external_build_command=\"make\"\n"
    "      external_build_file_name=\"hello\"/>\n"
    "  </project>\n"
    "  <configuration Name=\"Debug\"/>\n"
    "</solution>\n";

// The fixture solution, made in code (or read from its solution file): a
// library, a C program with a unity folder that uses it, a C++ program, a
// staging project and a project built by make.
class Fixture
{
public:
  explicit Fixture(const QString &dir, bool fromFile = false)
    : dir(dir),
      ps(QString(), QString(), {QString()}, QString(), QStringLiteral("$(GCCDIR)"), true, false)
  {
    writeFile(dir + "/util/util.h", "#ifndef UTIL_H\n#define UTIL_H\n"
                                    "#ifdef __cplusplus\nextern \"C\"\n#endif\nint twice(int);\n#endif\n");
    writeFile(dir + "/util/util.c", "#include \"util.h\"\nint twice(int x) { return 2 * x; }\n");
    writeFile(dir + "/capp/main.c",
              "#include HDR\n#include \"util.h\"\n#include \"inc/config.h\"\n"
              "extern const char *u1(void), *u2(void), *u_test(void);\n"
              "int main(void) { printf(\"%d %s %s %s %s %s\\n\", twice(21), GREETING, SEP, u1(), u2(), u_test()); return 0; }\n");
    writeFile(dir + "/capp/inc/config.h", "#define CONFIGURED 1\n");
    writeFile(dir + "/capp/unity/u1.c", "const char *u1(void) { return \"u1\"; }\n");
    writeFile(dir + "/capp/unity/u2.c", "#include \"../inc/config.h\"\nconst char *u2(void) { return \"u2\"; }\n");
    writeFile(dir + "/capp/unity/u_test.c", "const char *u_test(void) { return \"ut\"; }\n");
    writeFile(dir + "/cppapp/main.cpp",
              "#include <cstdio>\n#include \"util.h\"\nstruct A { int v = twice(4); };\n"
              "int main() { A a; std::printf(\"cpp %d\\n\", a.v); return 0; }\n");
    writeFile(dir + "/stage/data.txt", "staged data\n");
    writeFile(dir + "/ext/hello.c", "#include <stdio.h>\nint main(void){puts(\"ext\");return 0;}\n");
    writeFile(dir + "/ext/Makefile", "hello: hello.c\n\tgcc -o hello hello.c\n");

    if (fromFile) {
      writeFile(dir + "/fixture.kqp", fixtureSolutionFile);
      root = ps.loadSolution(QString(), dir + "/fixture.kqp", nullptr, nullptr, QString());
      ps.setSolution(root);
      ps.reindex();
      util = ps.findProject(root, "util");
      capp = ps.findProject(root, "capp");
      unity = ps.childFolder(capp, "unity");
      cppapp = ps.findProject(root, "cppapp");
      stage = ps.findProject(root, "stage");
      ext = ps.findProject(root, "ext");
      makeBuilders();
      return;
    }
    root = new ProjectElement("solution");
    ProjectSystem::setName(root, "Fixture");
    root->setPath(Path(dir + "/fixture.kqp"));
    ps.setSolution(root);
    ps.newConfiguration(root, "Debug");

    util = project("util", "Library");
    file(util, "util.c");
    file(util, "util.h");
    capp = project("capp", "Executable");
    set(capp, "c_user_include_directories", ".;../util");
    set(capp, "c_preprocessor_definitions", "HDR=<stdio.h>;GREETING=\"hi\";SEP=\"a\\;b\"");
    set(capp, "project_dependencies", "util");
    file(capp, "main.c");
    unity = new ProjectElement("folder");
    ProjectSystem::setName(unity, "unity");
    ProjectSystem::appendChild(capp, unity);
    set(unity, "unity_build_file_name", "unity/unity_all.c");
    set(unity, "unity_build_exclude_filter", "_test");
    file(unity, "unity/u1.c");
    file(unity, "unity/u2.c");
    file(unity, "unity/u_test.c");
    cppapp = project("cppapp", "Executable");
    set(cppapp, "c_user_include_directories", "../util");
    set(cppapp, "project_dependencies", "util");
    file(cppapp, "main.cpp");
    stage = project("stage", "Staging");
    set(stage, "stage_output_filepath", "out/$(InputFileName)");
    set(stage, "stage_command", "/bin/cp \"$(RelInputPath)\" \"$(StageOutputFilePath)\"");
    file(stage, "data.txt");
    ext = project("ext", "Externally Built Executable");
    set(ext, "external_build_command", "make");
    set(ext, "external_build_file_name", "hello");
    ps.reindex();
    makeBuilders();
  }

  void makeBuilders()
  {
    for (int i = 0; i < 16; ++i) {
      builders.emplace_back(new TolmBuilder(i + 1, new GCCDiagnosticParser));
      jobSlots[i] = builders.back().get();
    }
  }

  ProjectElement *project(const char *name, const char *type)
  {
    auto *p = new ProjectElement("project");
    ProjectSystem::setName(p, name);
    ProjectSystem::appendChild(root, p);
    set(p, "project_directory", name);
    set(p, "project_type", type);
    ps.reindex();
    return p;
  }
  ProjectElement *file(ProjectElement *parent, const char *name)
  {
    auto *f = new ProjectElement("file");
    ProjectSystem::appendChild(parent, f);
    f->setFileName(name);
    return f;
  }
  void set(ProjectElement *node, const char *name, const QString &value)
  {
    ps.setLocalValue(node, name, "Common", value);
  }

  // One build with n jobSlots: the result, with every command line echoed.
  int build(int n, int flags = 0)
  {
    for (auto &b : builders) {
      b->reset();
      b->buildFlags = flags | 0x800;
    }
    TolmIdler idler;
    BuildLogEventQueue::global().discard();
    const int result = ps.build(root, "Debug", n, jobSlots, &idler, flags | 0x800, true, false);
    commands.clear();
    errors.clear();
    groups.clear();
    while (BuildLogEvent *e = BuildLogEventQueue::global().take()) {
      if (e->type == 1 && (e->text.startsWith("Compiling ") || e->text.startsWith("Linking ") ||
                           e->text.startsWith("Archiving ")))
        groups << e->text;
      if (e->type == 9 && e->value == 0x100400)
        commands << e->text;
      if (e->type == 9 && e->value == 4)
        errors << e->text;
    }
    BuildLogEventQueue::global().discard();
    return result;
  }
  QStringList compiled() const
  {
    QStringList names = groups;
    names.sort();
    return names;
  }
  QString output(ProjectElement *p) { return ps.outputFileName(p, "Debug", true); }
  QStringList outputs()
  {
    QStringList files;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString f = it.next();
      if (f.endsWith(".o") || f.endsWith(".a") || f.endsWith("/capp") || f.endsWith("/cppapp") ||
          f.endsWith("/out/data.txt"))
        files << f;
    }
    files.sort();
    return files;
  }

  QString dir;
  GCCProjectSystem ps;
  ProjectElement *root, *util, *capp, *unity, *cppapp, *stage, *ext;
  std::vector<std::unique_ptr<TolmBuilder>> builders;
  Builder *jobSlots[16];
  QStringList commands;
  QStringList errors;
  QStringList groups;
};

} // namespace

// The whole cycle over the tree made in code and over the one read from
// the solution file.
class GCCFixtureBuild : public ::testing::TestWithParam<bool>
{
};

INSTANTIATE_TEST_SUITE_P(MadeInCodeAndRead, GCCFixtureBuild, ::testing::Bool());

TEST_P(GCCFixtureBuild, FixtureSolutionBuildsRunsAndIsUpToDate)
{
  QTemporaryDir tmp;
  Fixture f(tmp.path(), GetParam());
  ASSERT_NE(f.capp, nullptr);
  ASSERT_NE(f.unity, nullptr);
  ASSERT_NE(f.ext, nullptr);
  ASSERT_EQ(f.build(4), 1) << f.errors.join("\n").toStdString();
  EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join("\n").toStdString();
  EXPECT_EQ(run(f.output(f.capp)), "42 hi a;b u1 u2 ut\n");
  EXPECT_EQ(run(f.output(f.cppapp)), "cpp 8\n");
  EXPECT_EQ(readFile(f.dir + "/stage/out/data.txt"), "staged data\n");
  EXPECT_EQ(run(f.dir + "/ext/hello"), "ext\n");
  // The unity file includes the folder's files but the excluded one.
  const QByteArray unityText = readFile(f.dir + "/capp/unity/unity_all.c");
  EXPECT_EQ(unityText, "#include \"" + f.dir.toUtf8() + "/capp/unity/u1.c\"\n#include \"" +
                           f.dir.toUtf8() + "/capp/unity/u2.c\"\n");

  // A second build runs nothing (make decides for itself) and answers 0...
  // except that the external project's build command always runs.
  f.build(4);
  QStringList ran = f.compiled();
  EXPECT_TRUE(ran.isEmpty()) << ran.join(' ').toStdString();
  EXPECT_EQ(f.commands, QStringList({"make"}));

  // A header named by some dependency files: only those objects and the
  // link rerun.
  const QString header = f.dir + "/capp/inc/config.h";
  // Touched in the same second as the objects were made: full-precision
  // times still see it.
  setTime(header, "now");
  EXPECT_EQ(f.build(1, 0x44), 1); // status check: out of date, nothing run
  EXPECT_TRUE(f.commands.isEmpty());
  f.build(4);
  EXPECT_EQ(f.compiled(), QStringList({"Compiling 'main.c'", "Compiling 'unity'", "Linking 'capp'"}));

  // A changed definition rebuilds the compiles of that project with the note.
  f.ps.setPropertyValue(f.cppapp, f.ps.propertyClass("c_preprocessor_definitions"), "Common",
                        "EXTRA=1");
  f.build(2);
  EXPECT_EQ(f.compiled(), QStringList({"Compiling 'main.cpp'", "Linking 'cppapp'"}))
      << f.compiled().join(", ").toStdString();

  // Clean removes every output.
  f.build(1, 7);
  EXPECT_EQ(f.outputs(), QStringList());
}

TEST(GCCBuild, OneSlotAndEightGiveTheSameOutputs)
{
  QTemporaryDir tmp;
  Fixture f(tmp.path());
  ASSERT_EQ(f.build(1), 1);
  const QStringList files = f.outputs();
  ASSERT_GE(files.size(), 8);
  QMap<QString, QByteArray> first;
  for (const QString &file : files)
    first[file] = readFile(file);
  QStringList firstCommands = f.commands;
  f.build(1, 7);
  ASSERT_TRUE(f.outputs().isEmpty());
  ASSERT_EQ(f.build(8), 1);
  EXPECT_EQ(f.outputs(), files);
  for (const QString &file : files)
    EXPECT_TRUE(readFile(file) == first[file]) << file.toStdString();
  // The in-process chmod of a parallel build is not echoed.
  firstCommands = firstCommands.filter(QRegularExpression("^(?!chmod )"));
  firstCommands.sort();
  f.commands.sort();
  EXPECT_EQ(firstCommands.join("\n").toStdString(), f.commands.join("\n").toStdString());
}

// The up-to-date checks of one build keep the file times they have seen
// only as long as nothing can have written the files: a header the build
// stages, and a library it archives again, are seen as they are afterwards
// by the steps that follow, on one job slot and on several.
TEST(GCCBuild, FilesWrittenByEarlierStepsAreSeenByLaterOnes)
{
  for (const int jobs : {1, 4}) {
    QTemporaryDir tmp;
    Fixture f(tmp.path());
    writeFile(f.dir + "/stage/gen.h", "#define VALUE 1\n");
    f.file(f.stage, "gen.h");
    ProjectElement *app = f.project("genapp", "Executable");
    f.set(app, "c_user_include_directories", "../stage/out;../util");
    f.set(app, "project_dependencies", "stage;util");
    writeFile(f.dir + "/genapp/main.c", "#include <stdio.h>\n#include \"gen.h\"\n#include \"util.h\"\n"
                                        "int main(void) { printf(\"%d\\n\", twice(VALUE)); return 0; }\n");
    f.file(app, "main.c");
    f.ps.reindex();
    ASSERT_EQ(f.build(jobs), 1) << f.errors.join("\n").toStdString();
    EXPECT_EQ(run(f.output(app)), "2\n");
    ASSERT_EQ(f.build(jobs), 1); // make always runs
    ASSERT_TRUE(f.compiled().isEmpty()) << f.compiled().join(", ").toStdString();

    // The staged header is looked at by the staging step before it copies
    // it, and by the compile of the program after.
    writeFile(f.dir + "/stage/gen.h", "#define VALUE 5\n");
    setTime(f.dir + "/stage/gen.h", "now");
    f.build(jobs);
    EXPECT_EQ(f.compiled(), QStringList({"Compiling 'main.c'", "Linking 'genapp'"}))
        << jobs << ": " << f.compiled().join(", ").toStdString();
    EXPECT_EQ(run(f.output(app)), "10\n");

    // The library is looked at by its own archive step before it is made
    // again, and by the links of the programs after.
    writeFile(f.dir + "/util/util.c", "#include \"util.h\"\nint twice(int x) { return x + x + 1; }\n");
    setTime(f.dir + "/util/util.c", "now");
    f.build(jobs);
    const QStringList ran = f.compiled();
    for (const char *link : {"Linking 'capp'", "Linking 'cppapp'", "Linking 'genapp'"})
      EXPECT_TRUE(ran.contains(link)) << jobs << ": " << link << " in " << ran.join(", ").toStdString();
    EXPECT_EQ(run(f.output(app)), "11\n");
    EXPECT_EQ(run(f.output(f.cppapp)), "cpp 9\n");
    ASSERT_EQ(f.build(jobs), 1);
    EXPECT_TRUE(f.compiled().isEmpty()) << jobs << ": " << f.compiled().join(", ").toStdString();
  }
}

// A project whose files are steps of their own learns from the scheduler
// that one of them was built: the staging project's post-stage command runs
// on several job slots as on one, and only when a file was staged.
TEST(GCCBuild, PostStageCommandAfterStagedFilesOnAnyNumberOfSlots)
{
  for (const int jobs : {1, 4}) {
    QTemporaryDir tmp;
    Fixture f(tmp.path());
    f.set(f.stage, "stage_post_build_command", "/usr/bin/touch posted");
    f.set(f.stage, "stage_post_build_command_wd", "$(ProjectDir)");
    const QString posted = f.dir + "/stage/posted";
    ASSERT_EQ(f.build(jobs), 1) << f.errors.join("\n").toStdString();
    EXPECT_TRUE(QFileInfo::exists(posted)) << jobs;
    QFile::remove(posted);
    f.build(jobs);
    EXPECT_FALSE(QFileInfo::exists(posted)) << jobs;
    setTime(f.dir + "/stage/data.txt", "now");
    f.build(jobs);
    EXPECT_TRUE(QFileInfo::exists(posted)) << jobs;
    EXPECT_TRUE(f.commands.contains("/usr/bin/touch posted")) << jobs << ": " << f.commands.join(", ").toStdString();
  }
}

// During a build the files of a folder share its macros, and a text is
// expanded once for all of them: the object names the compiles are given
// are those worked out outside a build, for every form of text and for
// file names holding the characters a reference is made of.
TEST(GCCBuild, ObjectNamesInABuildAreThoseOutsideIt)
{
  QTemporaryDir tmp;
  Fixture f(tmp.path());
  ProjectElement *p = f.project("names", "Library");
  const QStringList names = {"plain.c",  "two words.c", "pa(re)n.c", "co:lon.c", "do$llar.c", "noext",
                             "x.y.z.c",  "sub/deep.c",  "\u00fcml.c"};
  std::vector<ProjectElement *> files;
  for (const QString &name : names) {
    writeFile(f.dir + "/names/" + name, "int x;\n");
    files.push_back(f.file(p, name.toUtf8().constData()));
  }
  // Every file a C file, without values of its own.
  f.ps.setLocalValue(p, "file_type", "Common", "C");
  // One file with a value of its own shares nothing.
  f.ps.setLocalValue(files[1], "c_preprocessor_definitions", "Common", "OWN=1");
  f.ps.reindex();
  const QStringList texts = {
      "$(IntDir)/$(InputName)$(OBJ)",
      "obj/$(InputDir)/$(InputFileName).$(InputExt).o",
      "obj/$(ProjectNodeName)-$(RelInputPath)-$(Configuration)$(OBJ)",
      "obj/$(InputPath)$(OBJ)",
      "obj/$(Nowhere:$(InputName)).o",
      "obj/$(Nowhere::$(InputName)).o",
      "obj/$(InputName:x)$$.o",
      "obj/$(InputName$(OBJ)).o",
      "obj/$(InputName",
      "obj/($(InputName)).o",
      "obj/$(ProjectName)/$(InputName)$(OBJ)",
  };
  for (const QString &text : texts) {
    f.ps.setLocalValue(p, "build_object_file_name", "Common", text);
    QStringList expected;
    for (ProjectElement *file : files)
      expected << f.ps.outputFileOfKind(2, file, "Debug", false);
    RecordingBuilder builder;
    Builder *slot = &builder;
    f.ps.build(p, "Debug", 1, &slot, nullptr, 0, false, false);
    QStringList objects;
    for (const RecordingBuilder::Command &c : builder.commands) {
      const int o = int(c.arguments.indexOf("-o"));
      if (c.arguments.contains("-c") && o >= 0 && o + 1 < c.arguments.size())
        objects << c.arguments[o + 1];
    }
    EXPECT_EQ(objects.join('|').toStdString(), expected.join('|').toStdString()) << text.toStdString();
  }
}

TEST(GCCBuild, CommandLinesForATableOfSettings)
{
  QTemporaryDir tmp;
  Fixture f(tmp.path());
  const QString gcc = f.ps.toolPath(f.capp, "Debug", "gcc");
  EXPECT_TRUE(QFileInfo(gcc).isExecutable()) << gcc.toStdString();
  ProjectElement *main = ProjectSystem::firstChild(f.capp);
  while (main && !ProjectSystem::isFile(main))
    main = ProjectSystem::nextSibling(main);
  struct Case
  {
    const char *property;
    const char *value;
    QStringList expectedTail; // what follows the -I/-D/-MD options
  } cases[] = {
      {nullptr, nullptr, {"-g", "-std=gnu99", "main.c", "-o", "obj/main.o"}},
      {"gcc_optimization_level", "Debug", {"-g", "-std=gnu99", "-Os", "main.c", "-o", "obj/main.o"}},
      {"gcc_optimization_level", "Level 2", {"-g", "-std=gnu99", "-O2", "main.c", "-o", "obj/main.o"}},
      {"build_quietly", "No", {"-v", "-g", "-std=gnu99", "main.c", "-o", "obj/main.o"}},
      {"build_treat_warnings_as_errors", "Yes", {"-Werror", "-g", "-std=gnu99", "main.c", "-o", "obj/main.o"}},
      {"build_suppress_warnings", "Yes", {"-w", "-g", "-std=gnu99", "main.c", "-o", "obj/main.o"}},
      {"gcc_enable_all_warnings", "Yes", {"-Wall", "-g", "-std=gnu99", "main.c", "-o", "obj/main.o"}},
      {"build_debug_information", "No", {"-std=gnu99", "main.c", "-o", "obj/main.o"}},
      {"c_enforce_ansi_checking", "Yes", {"-g", "-std=gnu99", "-pedantic", "main.c", "-o", "obj/main.o"}},
      {"gcc_omit_frame_pointer", "Yes", {"-g", "-std=gnu99", "-fomit-frame-pointer", "main.c", "-o", "obj/main.o"}},
      {"gcc_c_language_standard", "c11", {"-g", "-std=c11", "main.c", "-o", "obj/main.o"}},
      {"c_additional_options", "-fno-builtin;-DX=1", {"-fno-builtin", "-DX=1", "-g", "-std=gnu99", "main.c", "-o", "obj/main.o"}},
      {"c_only_additional_options", "-fshort-enums", {"-fshort-enums", "-g", "-std=gnu99", "main.c", "-o", "obj/main.o"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.property ? c.property : "defaults");
    Fixture g(tmp.path() + "/" + (c.property ? c.property : "defaults"));
    ProjectElement *m = ProjectSystem::firstChild(g.capp);
    while (m && !ProjectSystem::isFile(m))
      m = ProjectSystem::nextSibling(m);
    if (c.property)
      g.set(g.capp, c.property, c.value);
    QStringList args;
    QString problem;
    ASSERT_TRUE(g.ps.compileArguments(m, "Debug", 2, "main.c", "obj/main.o", args, problem));
    const QStringList head = {gcc, "-c", "-fmessage-length=0", "-I.", "-I../util", "-DHDR=<stdio.h>",
                              "-DGREETING=\"hi\"", "-DSEP=\"a;b\"", "-MD", "-MF", "obj/main.d",
                              "-MQ", "obj/main.o"};
    EXPECT_EQ(args.mid(0, head.size()), head);
    EXPECT_EQ(args.mid(head.size()), c.expectedTail);
  }
  // C++ and assembly.
  QStringList args;
  QString problem;
  ASSERT_TRUE(f.ps.compileArguments(main, "Debug", 3, "m.cpp", "m.o", args, problem));
  EXPECT_EQ(args.mid(0, 4), QStringList({f.ps.toolPath(main, "Debug", "g++"), "-c", "-fno-exceptions", "-fno-rtti"}));
  EXPECT_TRUE(args.contains("-std=gnu++98"));
  args.clear();
  ASSERT_TRUE(f.ps.compileArguments(main, "Debug", 4, "s.s", "s.o", args, problem));
  EXPECT_EQ(args.mid(args.size() - 4), QStringList({"-xassembler-with-cpp", "s.s", "-o", "s.o"}));
  EXPECT_TRUE(args.contains("-std=gnu++98"));
  // The link groups its inputs.
  EXPECT_EQ(f.ps.linkArguments(f.capp, "Debug", {"a.o", "b.a"}, "out/capp"),
            QStringList({f.ps.toolPath(f.capp, "Debug", "g++"), "-g", "-Wl,--start-group", "a.o",
                         "b.a", "-Wl,--end-group", "-o", "out/capp"}));
}

TEST(GCCBuild, EchoedCompileIsTheCommandThatRuns)
{
  QTemporaryDir tmp;
  Fixture f(tmp.path());
  ASSERT_EQ(f.build(1), 1);
  // The echoed compile is the command line that ran, and running that
  // argument vector by hand makes the same object.
  ProjectElement *m = ProjectSystem::firstChild(f.capp);
  while (m && !ProjectSystem::isFile(m))
    m = ProjectSystem::nextSibling(m);
  const QString object = f.ps.outputFileOfKind(2, m, "Debug", false);
  QStringList args;
  QString problem;
  ASSERT_TRUE(f.ps.compileArguments(m, "Debug", 2, "main.c", object, args, problem));
  EXPECT_TRUE(f.commands.contains(TolmBuilder::commandLineText(args)))
      << TolmBuilder::commandLineText(args).toStdString();
  args[args.indexOf("-o") + 1] = "byhand.o";
  args[args.indexOf("-MF") + 1] = "byhand.d";
  const QString program = args.takeFirst();
  QProcess p;
  p.setWorkingDirectory(f.dir + "/capp");
  p.start(program, args);
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  EXPECT_TRUE(readFile(f.dir + "/capp/byhand.o") == readFile(f.dir + "/capp/" + object));
  EXPECT_FALSE(readFile(f.dir + "/capp/byhand.o").isEmpty());
}

TEST(GCCBuild, OptionsFilesAndTheirFaults)
{
  QTemporaryDir tmp;
  Fixture f(tmp.path());
  // Lines of any length, comments left out, a last line without a line end.
  const QByteArray longOption = "-DLONG=" + QByteArray(5000, 'x');
  writeFile(f.dir + "/opts.txt", "-O2\n// comment\n# comment\n/* block\nstill */\n" + longOption +
                                     "\n-DLAST=1");
  QStringList options;
  ASSERT_TRUE(ProjectSystem::loadOptionsFile(f.dir + "/opts.txt", options));
  EXPECT_EQ(options, QStringList({"-O2", QString::fromLatin1(longOption), "-DLAST=1"}));
  EXPECT_FALSE(ProjectSystem::loadOptionsFile(f.dir + "/missing.txt", options));

  // An options file that can't be read fails the compile.
  f.set(f.capp, "c_additional_options_from_file", f.dir + "/missing.txt");
  EXPECT_EQ(f.build(1), 2);
  EXPECT_TRUE(f.errors.contains("Cannot load options file: " + f.dir + "/missing.txt"));

  // A changed options file rebuilds the compiles that read it.
  f.set(f.capp, "c_additional_options_from_file", f.dir + "/opts.txt");
  ASSERT_EQ(f.build(1), 1) << f.errors.join('\n').toStdString();
  f.build(1);
  EXPECT_TRUE(f.compiled().isEmpty());
  setTime(f.dir + "/opts.txt", "now");
  f.build(1);
  EXPECT_EQ(f.compiled(), QStringList({"Compiling 'main.c'", "Compiling 'u_test.c'",
                                       "Compiling 'unity'", "Linking 'capp'"}));
}

TEST(GCCBuild, FailuresReportAndStopCleanly)
{
  QTemporaryDir tmp;
  Fixture f(tmp.path());
  writeFile(f.dir + "/capp/unity/u1.c", "this is not C\n");
  EXPECT_EQ(f.build(4), 2);
  // The failed object is gone, so the next build tries again.
  EXPECT_FALSE(QFileInfo::exists(f.dir + "/capp/capp Debug/unity_all.o"));
  // Keep going builds everything else.
  EXPECT_EQ(f.build(4, 0x80), 2);
  EXPECT_EQ(run(f.output(f.cppapp)), "cpp 8\n");

  // A staging command that can't run closes its group and fails.
  f.set(f.stage, "stage_command", "/no/such/cp x y");
  setTime(f.dir + "/stage/data.txt", "now");
  writeFile(f.dir + "/capp/unity/u1.c", "const char *u1(void) { return \"u1\"; }\n");
  EXPECT_EQ(f.build(2), 2);
  EXPECT_TRUE(f.errors.contains("Error starting process /no/such/cp: No such file or directory"))
      << f.errors.join('\n').toStdString();
}

// gcc's own dependency files for headers whose names hold blanks and "$"
// give exactly the headers included.
TEST(GCCBuild, DependencyFilesOfOddHeaderNames)
{
  QTemporaryDir tmp;
  const QString d = tmp.path();
  writeFile(d + "/my hdr.h", "#define A 1\n");
  writeFile(d + "/cost$.h", "#define B 2\n");
  writeFile(d + "/sub dir/deep name.h", "#define C 3\n");
  writeFile(d + "/src.x.c", "#include \"my hdr.h\"\n#include \"cost$.h\"\n#include \"sub dir/deep name.h\"\n"
                            "int v = A + B + C;\n");
  writeFile(d + "/src.c", "int w;\n");
  QProcess gcc;
  gcc.setWorkingDirectory(d);
  gcc.start("gcc", {"-c", "src.x.c", "-o", "obj/src.x.o", "-MD", "-MF",
                    StandardProjectSystem::dependencyFilePath("obj/src.x.o"), "-MQ", "obj/src.x.o"});
  QDir(d).mkpath("obj");
  ASSERT_TRUE(gcc.waitForFinished(60000));
  ASSERT_EQ(gcc.exitCode(), 0) << gcc.readAllStandardError().toStdString();
  QProcess plain;
  plain.setWorkingDirectory(d);
  plain.start("gcc", {"-c", "src.c", "-o", "obj/src.o", "-MD", "-MF",
                      StandardProjectSystem::dependencyFilePath("obj/src.o"), "-MQ", "obj/src.o"});
  ASSERT_TRUE(plain.waitForFinished(60000));
  Fixture f(d + "/fixture");
  // The compiler's own predefinitions header is named too.
  auto ours = [&](const QStringList &all) {
    return all.filter(QRegularExpression("^(?!/usr/)"));
  };
  EXPECT_EQ(ours(f.ps.readDependencyFile(d, "src.x.c", d + "/obj/src.x.o")),
            QStringList({d + "/src.x.c", d + "/my hdr.h", d + "/cost$.h", d + "/sub dir/deep name.h"}));
  // a.c and a.x.c keep dependency files of their own.
  EXPECT_EQ(ours(f.ps.readDependencyFile(d, "src.c", d + "/obj/src.o")), QStringList({d + "/src.c"}));
}

// What the compilers write for headers with every character make has to
// escape (or might be thought to), on lines the compiler continues, with and
// without -MP: the reader gives exactly the files included.
TEST(GCCBuild, DependencyFilesOfEscapedNamesFromRealCompilers)
{
  QTemporaryDir tmp;
  const QString d = tmp.path();
  const QStringList names = {"in c/sp ace.h",  "in c/dol$lar.h", "in c/two$$dollars.h", "in c/ha#sh.h",
                             "in c/pct%x.h",   "in c/back\\sl.h", "in c/colon:x.h",     "in c/quo'te.h",
                             "in c/\u00fcn\u00ef.h", "in c/a b  c.h", "in c/end\\.h",
                             "in c/" + QString(120, 'l') + ".h"};
  QByteArray source;
  for (const QString &name : names) {
    writeFile(d + "/" + name, "#define X_" + QByteArray::number(int(source.size())) + " 1\n");
    source += "#include \"" + name.toUtf8() + "\"\n";
  }
  source += "int v;\n";
  writeFile(d + "/m a.c", source);
  QDir(d).mkpath("obj");
  QStringList expected = {d + "/m a.c"};
  for (const QString &name : names)
    expected << d + "/" + name;
  for (const QString &compiler : {QStringLiteral("gcc"), QStringLiteral("arm-none-eabi-gcc")})
    for (const bool phony : {false, true}) {
      QStringList args = {"-c", "m a.c", "-o", "obj/m a.o", "-MD", "-MF", "obj/m a.d", "-MQ", "obj/m a.o"};
      if (phony)
        args << "-MP";
      QProcess cc;
      cc.setWorkingDirectory(d);
      cc.start(compiler, args);
      ASSERT_TRUE(cc.waitForFinished(60000));
      ASSERT_EQ(cc.exitCode(), 0) << cc.readAllStandardError().toStdString();
      const QByteArray text = readFile(d + "/obj/m a.d");
      ASSERT_TRUE(text.contains("\\\n")) << "no continued line";
      Fixture f(d + "/fixture");
      const QStringList read =
          f.ps.readDependencyFile(d, "m a.c", d + "/obj/m a.o").filter(QRegularExpression("^(?!/usr/)"));
      EXPECT_EQ(read.join('|').toStdString(), expected.join('|').toStdString())
          << compiler.toStdString() << (phony ? " -MP" : "") << "\n" << text.toStdString();
      for (const QString &file : read)
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    }
}

TEST(GCCBuild, CombiningProject)
{
  QTemporaryDir tmp;
  Fixture f(tmp.path());
  writeFile(f.dir + "/comb/a.txt", "alpha\n");
  writeFile(f.dir + "/comb/b.txt", "beta\n");
  ProjectElement *comb = f.project("comb", "Combining");
  f.set(comb, "combine_output_filepath", "out/all.txt");
  f.set(comb, "combine_command", "/bin/cat $(CombiningRelInputPaths) > \"$(CombiningOutputFilePath)\"");
  f.set(comb, "combine_set_readonly", "Yes");
  f.file(comb, "a.txt");
  f.file(comb, "b.txt");
  f.ps.reindex();
  QDir().mkpath(f.dir + "/comb/out");
  ASSERT_EQ(f.build(2), 1) << f.errors.join('\n').toStdString();
  const QString out = f.dir + "/comb/out/all.txt";
  EXPECT_EQ(readFile(out), "alpha\nbeta\n");
  EXPECT_FALSE(QFileInfo(out).permission(QFile::WriteOwner));
  EXPECT_EQ(f.build(2), 1); // only make runs
  EXPECT_FALSE(f.groups.contains("Combining 'comb'"));
  setTime(f.dir + "/comb/b.txt", "now");
  QFile::setPermissions(out, QFile::ReadOwner | QFile::WriteOwner);
  f.build(1);
  EXPECT_TRUE(f.commands.contains("/bin/cat a.txt b.txt > " + out));
}

TEST(GCCBuild, DefinitionsAreMacroExpandedAndReachTheCompilerAsOneWordEach)
{
  QTemporaryDir tmp;
  Fixture f(tmp.path());
  // A known build macro is expanded; an unknown one stays as written, and
  // neither a blank nor a shell character splits or changes a definition.
  f.set(f.capp, "c_preprocessor_definitions",
        "HDR=<stdio.h>;GREETING=\"hi\";SEP=\"a\\;b\";ID=$(id);PN=$(ProjectName);"
        "SH=`echo x` $HOME;Q='q'");
  ProjectElement *m = ProjectSystem::firstChild(f.capp);
  while (m && !ProjectSystem::isFile(m))
    m = ProjectSystem::nextSibling(m);
  QStringList args;
  QString problem;
  ASSERT_TRUE(f.ps.compileArguments(m, "Debug", 2, "main.c",
                                    f.ps.outputFileOfKind(2, m, "Debug", false), args, problem));
  for (const char *word : {"-DID=$(id)", "-DPN=capp", "-DSH=`echo x` $HOME", "-DQ='q'",
                           "-DSEP=\"a;b\""})
    EXPECT_EQ(args.count(word), 1) << word << ": " << args.join('|').toStdString();
  QStringList defines;
  for (const QString &a : std::as_const(args))
    if (a.startsWith("-D"))
      defines << a;
  const QString empty = f.dir + "/empty.c";
  writeFile(empty, "");
  const QString macros = run("gcc", QStringList{"-E", "-dM"} + defines + QStringList{empty});
  for (const char *line : {"#define ID $(id)\n", "#define PN capp\n", "#define SH `echo x` $HOME\n",
                           "#define Q 'q'\n"})
    EXPECT_TRUE(macros.contains(line)) << line;
  // The whole build with those definitions runs.
  ASSERT_EQ(f.build(2), 1) << f.errors.join("\n").toStdString();
  EXPECT_EQ(run(f.output(f.capp)), "42 hi a;b u1 u2 ut\n");
}

// The single-file commands: their command lines on a recording builder,
// then run by the host compiler.
TEST(GCCBuild, PreprocessAndSyntaxCheck)
{
  QTemporaryDir tmp;
  Fixture f(tmp.path());
  ProjectElement *main = f.ps.findNode(f.capp, "main.c");
  ProjectElement *cpp = f.ps.findNode(f.cppapp, "main.cpp");
  ProjectElement *header = f.file(f.util, "other.h");
  ASSERT_TRUE(main && cpp);
  ProjectSystem &base = f.ps;
  EXPECT_TRUE(base.canPreprocess(main, "Debug"));
  EXPECT_TRUE(base.canPreprocess(cpp, "Debug"));
  EXPECT_FALSE(base.canPreprocess(header, "Debug"));
  EXPECT_FALSE(base.canPreprocess(f.capp, "Debug"));
  EXPECT_FALSE(base.canAnalyze(main, "Debug"));

  const QString capp = tmp.path() + "/capp";
  const QString gcc = f.ps.toolPath(main, "Debug", "gcc");
  const QString gxx = f.ps.toolPath(cpp, "Debug", "g++");
  const QStringList definitions = {"-I.", "-I../util", "-DHDR=<stdio.h>", "-DGREETING=\"hi\"",
                                   "-DSEP=\"a;b\""};
  EXPECT_EQ(base.preprocessorArguments(main, "Debug"), definitions);
  EXPECT_EQ(base.indexerArguments(main, "Debug"), definitions);
  {
    RecordingBuilder recorder;
    const QString output = base.preprocessCommand(main, "Debug", &recorder);
    EXPECT_EQ(output, capp + "/capp Debug/main_PP.c");
    EXPECT_TRUE(QFileInfo(capp + "/capp Debug").isDir()) << "the intermediate directory is made";
    base.syntaxCheckCommand(cpp, "Debug", &recorder);
    ASSERT_EQ(recorder.commands.size(), 2u);
    EXPECT_EQ(recorder.commands[0].arguments,
              QStringList({gcc, "-c", "-E"}) + definitions + QStringList({"main.c", "-o", output}));
    EXPECT_EQ(recorder.commands[0].workingDirectory, capp);
    EXPECT_EQ(recorder.commands[0].outputFile, output);
    EXPECT_EQ(recorder.commands[1].arguments,
              QStringList({gxx, "-c", "-fno-exceptions", "-fno-rtti", "-I../util", "-fsyntax-only",
                           "main.cpp"}));
    EXPECT_EQ(recorder.commands[1].workingDirectory, tmp.path() + "/cppapp");
    EXPECT_EQ(recorder.commands[1].outputFile, QString());
    EXPECT_EQ(recorder.groups, QStringList({"begin Preprocessing main.c", "end",
                                            "begin Checking Syntax main.cpp", "end"}));
    // Exceptions and RTTI on leave their options out; the name keeps its
    // extensions after the first dot.
    f.set(f.cppapp, "cpp_enable_exceptions", "Yes");
    f.set(f.cppapp, "cpp_enable_rtti", "Yes");
    cpp->setFileName("main.tpl.cpp");
    recorder.commands.clear();
    EXPECT_EQ(base.preprocessCommand(cpp, "Debug", &recorder).toStdString(),
              (tmp.path() + "/cppapp/cppapp Debug/main.tpl_PP.tpl.cpp").toStdString());
    EXPECT_EQ(recorder.commands[0].arguments.mid(0, 3), QStringList({gxx, "-c", "-E"}));
    cpp->setFileName("main.cpp");
    f.set(f.cppapp, "cpp_enable_exceptions", "No");
    f.set(f.cppapp, "cpp_enable_rtti", "No");
  }

  // Run for real: the preprocessed text holds the definitions' values; a
  // good file checks clean and writes nothing, a broken one fails with
  // gcc's error at its line.
  TolmBuilder &builder = *f.builders[0];
  builder.reset();
  BuildLogEventQueue::global().discard();
  f.ps.buildFailed = false;
  const QString output = base.preprocessCommand(main, "Debug", &builder);
  EXPECT_FALSE(f.ps.buildFailed);
  const QByteArray text = readFile(output);
  EXPECT_TRUE(text.contains("\"hi\", \"a;b\"")) << text.right(400).toStdString();
  EXPECT_TRUE(text.contains("printf")) << "stdio.h was included";
  base.syntaxCheckCommand(cpp, "Debug", &builder);
  EXPECT_FALSE(f.ps.buildFailed);
  writeFile(tmp.path() + "/capp/broken.c", "int ok;\nint f( { return 0; }\n");
  ProjectElement *broken = f.file(f.capp, "broken.c");
  BuildLogEventQueue::global().discard();
  base.syntaxCheckCommand(broken, "Debug", &builder);
  EXPECT_TRUE(f.ps.buildFailed);
  bool sawError = false;
  while (BuildLogEvent *e = BuildLogEventQueue::global().take())
    if (e->type == BuildLogEvent::Result && e->result && e->result->kind() == 4 &&
        e->result->location() == tmp.path() + "/capp/broken.c" && e->result->line() == 2)
      sawError = true;
  BuildLogEventQueue::global().discard();
  EXPECT_TRUE(sawError);
  QDir objects(tmp.path() + "/capp/capp Debug");
  EXPECT_EQ(objects.entryList(QDir::Files), QStringList({"main_PP.c"}));
  f.ps.buildFailed = false;
}

// The quiet builders on the fixture's C program: the null builder takes a
// whole build and leaves nothing behind (no record, no file); the concise
// one runs the commands (the program is made and prints what gcc compiled)
// and reports a compile error, but opens no groups and counts no steps.
TEST(GCCBuild, NullAndConciseBuildersReportOnlyWhatTheyShould)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  Fixture f(dir.path());
  BuildLogEventQueue::global().discard();
  auto drain = [] {
    QList<int> types;
    QStringList errors;
    while (BuildLogEvent *e = BuildLogEventQueue::global().take()) {
      types << e->type;
      if (e->type == 9 && (e->value & 0xff) == 4)
        errors << e->text;
      if (e->type == 8 && e->result)
        errors << e->result->title();
    }
    BuildLogEventQueue::global().discard();
    return std::make_pair(types, errors);
  };
  {
    NullBuilder null;
    Builder *slot = &null;
    f.ps.build(f.capp, "Debug", 1, &slot, nullptr, 0, true, false);
    EXPECT_TRUE(drain().first.isEmpty());
    EXPECT_TRUE(f.outputs().isEmpty()) << f.outputs().join(" ").toStdString();
  }
  {
    ConciseBuilder concise(1, new GCCDiagnosticParser);
    Builder *slot = &concise;
    Idler idler;
    EXPECT_EQ(f.ps.build(f.capp, "Debug", 1, &slot, &idler, 0, true, false), 1);
    const auto [types, errors] = drain();
    for (int type : {1, 2, 3, 4, 5, 6})
      EXPECT_FALSE(types.contains(type)) << "event type " << type;
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(run(f.output(f.capp)), "42 hi a;b u1 u2 ut\n");
  }
  {
    writeFile(f.dir + "/capp/main.c", "int main(void) { return undeclared_name; }\n");
    ConciseBuilder concise(1, new GCCDiagnosticParser);
    Builder *slot = &concise;
    Idler idler;
    EXPECT_EQ(f.ps.build(f.capp, "Debug", 1, &slot, &idler, 0, false, false), 2);
    const auto [types, errors] = drain();
    EXPECT_FALSE(types.contains(1));
    EXPECT_TRUE(errors.join("\n").contains("undeclared_name")) << errors.join("\n").toStdString();
  }
}
