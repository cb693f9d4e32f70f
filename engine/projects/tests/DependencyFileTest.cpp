/*
 * Checks how compiler dependency files are turned into path lists, how file times and property
 * changes decide whether an output is current, and how a target's dependencies are put together.
 * The lowest layer is parsing text against a directory; above it readDependencyFile finds the .d
 * file from the object path, and buildDependencies keeps what it read in a cache keyed by that
 * object path. The property tests write values on nodes and ask whether these matter for a file, a
 * configuration and a kind of build. Some tests run the external programs touch and gcc, so both
 * must be installed.
 */
#include "TestProjectSystem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

// Several tests pass paths whose parent directories do not exist yet, so they depend on
// writeTestFile creating them. A failure ends this helper, not the calling test.
void writeFile(const QString &path, const QByteArray &text)
{
  ASSERT_TRUE(writeTestFile(path, text));
}

} // namespace

TEST(DependencyFiles, RuleLinesEscapesAndEmptyRules)
{
  // A backslash before a blank keeps the blank in the name and "$$" stands for one dollar sign.
  // Relative names get the directory in front. The two rules without prerequisites add nothing, so
  // /abs/z.h is absent from the result.
  const QStringList list = StandardProjectSystem::parseDependencyText(
      "/p", "main.o: main.c inc/a.h \\\n  inc/b\\ c.h lib$$x.h\n\ninc/a.h:\n/abs/z.h:\n");
  EXPECT_EQ(list, QStringList({"/p/main.c", "/p/inc/a.h", "/p/inc/b c.h", "/p/lib$x.h"}));
  // Tabs continue a rule too; CR LF line ends are taken.
  EXPECT_EQ(StandardProjectSystem::parseDependencyText("/p", "x.o: /a.h \\\r\n\t/b.h\r\n"),
            QStringList({"/a.h", "/b.h"}));
}

// Lines of plain ASCII are read on their bytes, others as decoded text: a
// line gives the same entries either way (a last entry with a non-ASCII
// name sends it the other way).
TEST(DependencyFiles, AsciiAndOtherLinesAreReadAlike)
{
  // Each line probes one detail of the syntax: escaped blanks, runs of dollars and backslashes, a
  // second colon, unusual white space, an empty line, or a continuation at the very end of the
  // text.
  const char *const lines[] = {
      "a.o: a.c b.h",           "a.o: a\\ b.c  c$$d.h \\",  " \tx.h\ty.h \\",     "a.o:b.c",
      "a.o: : b.h",             "a.o:  \\",                   "\\ : x",               "  \\\\ x.h",
      "a.o: $$$ $$$$ \\\\ \\#",  "a.o: h\\#1.h x\\\\ y",  "a.o: /abs.h :res.h rel.h", "x:\ty.h",
      "a.o: \v\fb.h",           "",                           "a.o: tail\\",          "\t",
  };
  for (const char *line : lines) {
    const QByteArray ascii = QByteArray(line) + "\n";
    const QStringList plain = StandardProjectSystem::parseDependencyText("/p", ascii);
    QByteArray other = QByteArray(line);
    // A continuation backslash has to remain the last character, so it is taken off and put back
    // behind the extra name. "a.o: tail\" becomes "a.o: tail ü.h\"; appended directly, the text
    // would turn the backslash into an escape for the blank.
    const bool continued = other.endsWith('\\');
    if (continued)
      other.chop(1);
    other += " \xc3\xbc.h" + QByteArray(continued ? "\\" : "") + "\n";
    QStringList decoded = StandardProjectSystem::parseDependencyText("/p", other);
    // Where the line holds a rule, the extra entry is its last one.
    if (!decoded.isEmpty() && decoded.last() == QString::fromUtf8("/p/\xc3\xbc.h"))
      decoded.removeLast();
    // What remains after taking off the extra entry must equal the ASCII reading, including the
    // cases where both are empty.
    EXPECT_EQ(plain, decoded) << line;
  }
  // The same with CR LF line ends and several lines in one text.
  EXPECT_EQ(StandardProjectSystem::parseDependencyText("", "a.o: x\\ y.h \\\r\n z$$.h\r\n\r\nz$$.h:\r\n"),
            QStringList({"x y.h", "z$.h"}));
  // An empty directory adds no prefix, not even a slash. Here one rule spans an ASCII line and a
  // non-ASCII one, so the way of reading changes in the middle of the rule.
  EXPECT_EQ(StandardProjectSystem::parseDependencyText("", "a.o: x\\ y.h \\\r\n z$$\xc3\xa9.h\r\n"),
            QStringList({"x y.h", QString::fromUtf8("z$\xc3\xa9.h")}));
}

TEST(DependencyFiles, OnlyTheLastExtensionIsDropped)
{
  EXPECT_EQ(StandardProjectSystem::dependencyFilePath("obj/main.o"), "obj/main.d");
  EXPECT_EQ(StandardProjectSystem::dependencyFilePath("obj/a.b.o"), "obj/a.b.d");
  // The dot belongs to a directory, so the file has no extension and ".d" is appended. A name that
  // starts with its one dot, as ".o" does, is likewise kept whole.
  EXPECT_EQ(StandardProjectSystem::dependencyFilePath("/x.y/obj"), "/x.y/obj.d");
  EXPECT_EQ(StandardProjectSystem::dependencyFilePath("/w/.o"), "/w/.o.d");
  // Dropping everything after the first dot would map both objects to a.d, and one would read the
  // other's dependencies.
  EXPECT_NE(StandardProjectSystem::dependencyFilePath("a.o"),
            StandardProjectSystem::dependencyFilePath("a.b.o"));
}

// An output path is looked at as it is only where QDir::cleanPath would
// give it back unchanged; the answer is checked against cleanPath itself.
TEST(DependencyFiles, OutputPathsTakenAsTheyAreOnlyWhereCleanPathKeepsThem)
{
  struct Case
  {
    const char *path;
    bool clean;
  };
  // Names such as "..o" and "..." are ordinary although they start with dots; just "." and ".." as
  // whole components count. Relative paths and "/" are refused even where cleanPath would leave
  // them alone.
  const Case cases[] = {
      {"/w/obj/main.o", true},        {"/w/obj/.main.o.cmd", true}, {"/w/obj/..o", true},
      {"/w/obj/...", true},           {"/w/a b/x.o", true},         {"/w/.hidden/x.o", true},
      {"/w/obj//main.o", false},      {"/w/./obj/main.o", false},   {"/w/obj/../main.o", false},
      {"/w/obj/.", false},            {"/w/obj/..", false},         {"/w/obj/", false},
      {"//w/obj/main.o", false},      {"w/obj/main.o", false},      {"./obj/main.o", false},
      {"/", false},                   {"", false},                  {"/w/obj/x.o/.", false},
  };
  for (const Case &c : cases) {
    const QString path = QString::fromUtf8(c.path);
    // A false answer is the harmless direction, so the reverse check against cleanPath is made for
    // absolute paths other than "/", which cleanPath returns unchanged despite the refusal.
    EXPECT_EQ(StandardProjectSystem::isCleanAbsolutePath(path), c.clean) << c.path;
    // Whatever it takes as it is, cleanPath gives back unchanged.
    if (StandardProjectSystem::isCleanAbsolutePath(path))
      EXPECT_EQ(QDir::cleanPath(path), path) << c.path;
    else if (c.path[0] == '/' && std::string(c.path) != "/")
      EXPECT_NE(QDir::cleanPath(path), path) << c.path;
  }
  // A non-ASCII name is as clean as its ASCII twin.
  EXPECT_TRUE(StandardProjectSystem::isCleanAbsolutePath(QString::fromUtf8("/w/\xc3\xa9t\xc3\xa9/x.o")));
}

TEST(DependencyFiles, BadInputGivesAPartialOrEmptyList)
{
  QTemporaryDir dir;
  TestProjectSystem ps;
  // The object itself is never created; its path serves to locate a.d beside it.
  const QString object = dir.filePath("a.o");
  // Missing and empty files.
  EXPECT_TRUE(ps.readDependencyFile(dir.path(), "a.c", object).isEmpty());
  // The same a.d is rewritten for each case and read through the same project system, so every
  // read has to reflect the current content.
  writeFile(dir.filePath("a.d"), "");
  EXPECT_TRUE(ps.readDependencyFile(dir.path(), "a.c", object).isEmpty());
  // Truncated in the middle of a continued rule.
  writeFile(dir.filePath("a.d"), "a.o: a.c b.h \\\n  c");
  // The last name counts although the text ends without a line break.
  EXPECT_EQ(ps.readDependencyFile(dir.path(), "a.c", object),
            QStringList({dir.filePath("a.c"), dir.filePath("b.h"), dir.filePath("c")}));
  // Binary: nothing.
  QByteArray binary(4096, '\0');
  // Random content varies from run to run; the zero byte set below guarantees one near the start,
  // so the data is binary whatever the generator gave.
  for (int i = 0; i < binary.size(); ++i)
    binary[i] = char(QRandomGenerator::global()->bounded(256));
  binary[10] = '\0';
  writeFile(dir.filePath("a.d"), binary);
  EXPECT_TRUE(ps.readDependencyFile(dir.path(), "a.c", object).isEmpty());
  // Lone backslashes, colons and blanks.
  writeFile(dir.filePath("a.d"), "\\\n:\n: \n \\ \\\n\\\\ : x\n");
  const QStringList odd = ps.readDependencyFile(dir.path(), "a.c", object);
  // Just an upper bound: the point is that the reader copes with such lines, not which names it
  // makes of them.
  EXPECT_LE(odd.size(), 4);
  // Huge: read up to the limit without trouble.
  QByteArray huge = "a.o: ";
  // Reserving first spares repeated growth while about 20 MiB are appended.
  huge.reserve(20 * 1024 * 1024);
  while (huge.size() < 20 * 1024 * 1024)
    huge += "some/header/file_with_a_long_name.h \\\n ";
  writeFile(dir.filePath("a.d"), huge);
  const QStringList many = ps.readDependencyFile(dir.path(), "a.c", object);
  // Each entry takes 39 bytes, so the file holds over 500000 names. The bound of 100000, about 3.9
  // MB of text, leaves room for a read limit but fails if little or nothing is read.
  EXPECT_GT(many.size(), 100000);
}

// The lines that go on a rule recur from file to file (the same headers,
// wrapped alike); each file still gets exactly its own names, relative
// ones in the directory it is read for, whatever was read before.
TEST(DependencyFiles, RecurringLinesGiveEachFileItsOwnNames)
{
  QTemporaryDir dir;
  TestProjectSystem ps;
  const QString one = dir.filePath("one"), two = dir.filePath("two");
  ASSERT_TRUE(QDir().mkpath(one + "/obj") && QDir().mkpath(two + "/obj"));
  // Holds relative names and an absolute one. Read for one and for two, "inc/x.h" must give
  // different paths while "/abs/y.h" stays the same, so a remembered line must not carry the
  // directory it was first read for.
  const QByteArray shared = " inc/x.h /abs/y.h \\\n inc/z\\ w.h\n";
  writeFile(one + "/obj/a.d", "obj/a.o: a.c inc/a.h \\\n" + shared);
  writeFile(one + "/obj/b.d", "obj/b.o: b.c \\\n" + shared + "inc/x.h:\n");
  // The same names as in shared, but wrapped with CR LF and split over other lines.
  writeFile(two + "/obj/c.d", "obj/c.o: /src/c.c \\\r\n inc/x.h /abs/y.h \\\r\n inc/z\\ w.h\r\n");
  writeFile(two + "/obj/d.d", "obj/d.o: d.c \\\n" + shared);
  struct Case
  {
    QString directory, object;
    QStringList names;
  };
  const QList<Case> cases = {
      {one, "a", {one + "/a.c", one + "/inc/a.h", one + "/inc/x.h", "/abs/y.h", one + "/inc/z w.h"}},
      {one, "b", {one + "/b.c", one + "/inc/x.h", "/abs/y.h", one + "/inc/z w.h"}},
      {two, "c", {"/src/c.c", two + "/inc/x.h", "/abs/y.h", two + "/inc/z w.h"}},
      {two, "d", {two + "/d.c", two + "/inc/x.h", "/abs/y.h", two + "/inc/z w.h"}},
  };
  // Twice over: the second time every recurring line has been read.
  for (int round = 0; round < 2; ++round)
    for (const Case &c : cases)
      EXPECT_EQ(ps.readDependencyFile(c.directory, c.object + ".c", c.directory + "/obj/" + c.object + ".o"), c.names)
          << c.object.toStdString() << " round " << round;
  // A file rewritten with other lines gives its new names.
  writeFile(one + "/obj/b.d", "obj/b.o: b.c \\\n inc/other.h\n");
  // The old lines of b.d have been read twice by now; none of their names may show up again.
  EXPECT_EQ(ps.readDependencyFile(one, "b.c", one + "/obj/b.o"), QStringList({one + "/b.c", one + "/inc/other.h"}));
}

TEST(DependencyFiles, TimesAtFullPrecision)
{
  QTemporaryDir dir;
  TestProjectSystem ps;
  writeFile(dir.filePath("out.o"), "o");
  writeFile(dir.filePath("dep.h"), "h");
  // The header is newer by less than a second.
  QProcess::execute("touch", {"-d", "2026-01-01 10:00:00.200", dir.filePath("out.o")});
  QProcess::execute("touch", {"-d", "2026-01-01 10:00:00.700", dir.filePath("dep.h")});
  // Read once and used for all three comparisons, which is sound because out.o is not touched
  // again.
  const qint64 out = StandardProjectSystem::fileTime(dir.filePath("out.o"));
  // The times are .200 and .700 of the same second. Compared in whole seconds they would be equal,
  // and the newer header would go unnoticed.
  EXPECT_FALSE(ps.dependenciesAreOlder(dir.path(), "out.o", out, {"dep.h"}, nullptr, true));
  QProcess::execute("touch", {"-d", "2026-01-01 10:00:00.100", dir.filePath("dep.h")});
  EXPECT_TRUE(ps.dependenciesAreOlder(dir.path(), "out.o", out, {"dep.h"}, nullptr, true));
  // A missing dependency counts as not older, which makes the output out of date.
  EXPECT_FALSE(ps.dependenciesAreOlder(dir.path(), "out.o", out, {"gone.h"}, nullptr, true));
  EXPECT_EQ(StandardProjectSystem::fileTime(dir.filePath("gone.h")), -1);
}

TEST(BuildProperties, KindSetsAndVariants)
{
  TestProjectSystem ps;
  PropertyClass *defines = ps.propertyClass("c_preprocessor_definitions");
  ASSERT_TRUE(defines);
  // Kinds 2, 3 and 4 take the preprocessor definitions and kind 7 does not. The null node shows
  // that these sets can be asked for without a project.
  for (int kind : {2, 3, 4})
    EXPECT_TRUE(ps.isBuildKindProperty(nullptr, "Debug", defines, kind)) << kind;
  EXPECT_FALSE(ps.isBuildKindProperty(nullptr, "Debug", defines, 7));
  EXPECT_TRUE(ps.isBuildKindProperty(nullptr, "Debug", ps.propertyClass("linker_additional_options"), 7));
  EXPECT_TRUE(ps.isBuildKindProperty(nullptr, "Debug", ps.stage_command, 9));
  EXPECT_TRUE(ps.isBuildKindProperty(nullptr, "Debug", ps.combine_command, 10));
  EXPECT_TRUE(ps.isBuildKindProperty(nullptr, "Debug", ps.build_debug_information, 7));
  EXPECT_FALSE(ps.isBuildKindProperty(nullptr, "Debug", ps.build_debug_information, 8));
  // The external compile commands are read by name but not registered.
  EXPECT_EQ(ps.propertyClass("external_c_compile_command"), nullptr);

  TreeBuilder t(ps);
  ProjectElement *root = t.solution("/w/s.kqp");
  ProjectElement *p = t.project(root, "P");
  struct Case
  {
    const char *level, *fp, *wp, *wc;
    const char *expected;
  } printfCases[] = {{"int", "No", "No", "Yes", "int_nwp_wchar"},
                     {"int", "Yes", "No", "Yes", "float_long_wchar"},
                     {"long", "No", "No", "No", "long_nwp"},
                     {"long long", "Yes", "Yes", "No", "float_long_long"},
                     {"long long", "No", "Yes", "No", "long_long"}};
  // All four properties are set in each round, so nothing carries over. With floating point on,
  // level int yields "float_long" and "_nwp" is absent even though width and precision are off;
  // "_wchar" follows its own switch.
  for (const Case &c : printfCases) {
    t.set(p, "Common", "linker_printf_fmt_level", c.level);
    t.set(p, "Common", "linker_printf_fp_enabled", c.fp);
    t.set(p, "Common", "linker_printf_width_precision_supported", c.wp);
    t.set(p, "Common", "linker_printf_wchar_enabled", c.wc);
    EXPECT_EQ(ps.printfLibraryVariant(p, "Debug"), c.expected);
  }
  t.set(p, "Common", "linker_scanf_fmt_level", "int");
  t.set(p, "Common", "linker_scanf_fp_enabled", "No");
  // Character group matching has not been set yet, and "_cc" appears; once it is set to No below,
  // the suffix goes away.
  EXPECT_EQ(ps.scanfLibraryVariant(p, "Debug"), "int_cc");
  t.set(p, "Common", "linker_scanf_character_group_matching_enabled", "No");
  t.set(p, "Common", "linker_scanf_fp_enabled", "Yes");
  EXPECT_EQ(ps.scanfLibraryVariant(p, "Debug"), "float_long");
}

TEST(BuildProperties, ChangesApplyByNodeAndConfiguration)
{
  TestProjectSystem ps;
  TreeBuilder t(ps);
  ProjectElement *root = t.solution("/w/s.kqp");
  t.configuration(root, "Debug");
  t.configuration(root, "Release");
  ProjectElement *a = t.project(root, "A");
  ProjectElement *b = t.project(root, "B");
  ProjectElement *file = t.file(a, "main.c");
  // Ten seconds back, so that every change made by this test falls after it.
  const QDateTime before = QDateTime::currentDateTime().addSecs(-10);
  PropertyClass *defines = ps.propertyClass("c_preprocessor_definitions");
  // A value for Release does not touch a Debug build, so the file still counts as unchanged.
  ps.setPropertyValue(a, defines, "Release", "X=1");
  EXPECT_TRUE(ps.propertiesUnchangedSince(file, "Debug", before, 2, nullptr, true));
  // Common applies to Debug, but B is not above the file in the tree, so the change has no bearing
  // on it.
  ps.setPropertyValue(b, defines, "Common", "Y=1");
  EXPECT_TRUE(ps.propertiesUnchangedSince(file, "Debug", before, 2, nullptr, true));
  EXPECT_TRUE(ps.propertiesUnchangedSince(file, "Debug", before, 7, nullptr, true));
  // This one meets both conditions: A contains the file, and Common reaches Debug.
  ps.setPropertyValue(a, defines, "Common", "Z=1");
  EXPECT_FALSE(ps.propertiesUnchangedSince(file, "Debug", before, 2, nullptr, true));
  // Measured from a moment after the change, the same log entry no longer counts.
  EXPECT_TRUE(ps.propertiesUnchangedSince(file, "Debug", QDateTime::currentDateTime().addSecs(10),
                                          2, nullptr, true));
  EXPECT_FALSE(ps.propertyUnchangedSince(file, defines, "Debug", before));
  EXPECT_TRUE(ps.propertyUnchangedSince(nullptr, defines, "Debug", before));
}

TEST(BuildProperties, IncludeFilesAreFoundInTheIncludeDirectories)
{
  QTemporaryDir dir;
  TestProjectSystem ps;
  EXPECT_EQ(StandardProjectSystem::findFileInDirectories("/a", "/b", "x.h", {}), QString());
  TreeBuilder t(ps);
  ProjectElement *root = t.solution(dir.filePath("s.kqp"));
  ProjectElement *p = t.project(root, "P");
  // Relative to the solution's directory, so "inc" below means p/inc, while the system directory
  // is given as an absolute path outside the project.
  t.set(p, "Common", "project_directory", "p");
  ProjectElement *file = t.file(p, "src/main.c");
  writeFile(dir.filePath("p/inc/a.h"), "");
  writeFile(dir.filePath("sys/s.h"), "");
  writeFile(dir.filePath("p/here.h"), "");
  t.set(p, "Common", "c_user_include_directories", "inc");
  t.set(p, "Common", "c_system_include_directories", dir.filePath("sys"));
  EXPECT_EQ(ps.findIncludeFile(QString(), "a.h", file, "Debug"), dir.filePath("p/inc/a.h"));
  EXPECT_EQ(ps.findIncludeFile(QString(), "s.h", file, "Debug"), dir.filePath("sys") + "/s.h");
  // here.h lies in neither include directory; it is found through the directory passed as first
  // argument.
  EXPECT_EQ(ps.findIncludeFile(dir.filePath("p"), "here.h", file, "Debug"), dir.filePath("p/here.h"));
  EXPECT_EQ(ps.findIncludeFile(QString(), "none.h", file, "Debug"), QString());
  // a.h exists, but without a node there are no include directories to search.
  EXPECT_EQ(ps.findIncludeFile(QString(), "a.h", nullptr, "Debug"), QString());
}

TEST(BuildDependencies, CompiledFilesLinksAndTheSolutionsFiles)
{
  QTemporaryDir dir;
  TestProjectSystem ps;
  TreeBuilder t(ps);
  ProjectElement *root = t.solution(dir.filePath("s.kqp"));
  t.configuration(root, "Debug");
  ProjectElement *lib = t.project(root, "Lib");
  t.set(lib, "Common", "project_type", "Library");
  t.set(lib, "Common", "project_directory", "lib");
  ProjectElement *libFile = t.file(lib, "util.c");
  ProjectElement *app = t.project(root, "App");
  t.set(app, "Common", "project_directory", "app");
  t.set(app, "Common", "project_dependencies", "Lib");
  // extra.o is never created: the list names inputs whether or not they exist.
  t.set(app, "Common", "linker_additional_files", "$(ProjectDir)/extra.o");
  ProjectElement *main = t.file(app, "main.c");
  writeFile(dir.filePath("app/main.c"), "#include \"inc/a.h\"\n#include \"b c.h\"\nint main(){}\n");
  writeFile(dir.filePath("app/inc/a.h"), "");
  writeFile(dir.filePath("app/b c.h"), "");
  writeFile(dir.filePath("lib/util.c"), "int util(void){return 1;}\n");

  // The compiler's own dependency file, read once and then taken from the cache.
  const QString object = ps.outputFileOfKind(StandardProjectSystem::CBuild, main, "Debug", true);
  ASSERT_FALSE(object.isEmpty());
  // The compiler does not create the output directory.
  QDir().mkpath(QFileInfo(object).path());
  QProcess gcc;
  // Running in the project directory makes gcc write relative names into the .d file, which then
  // resolve to app/.... The blank in "b c.h" is written with an escape, so real compiler output
  // goes through that path too.
  gcc.setWorkingDirectory(dir.filePath("app"));
  gcc.start("gcc", {"-MMD", "-c", "main.c", "-o", object});
  ASSERT_TRUE(gcc.waitForFinished(30000));
  ASSERT_EQ(gcc.exitCode(), 0) << gcc.readAllStandardError().toStdString();
  QStringList list;
  ps.buildDependencies(main, "Debug", 0, list);
  const QStringList expected{dir.filePath("app/main.c"), dir.filePath("app/inc/a.h"),
                             dir.filePath("app/b c.h")};
  EXPECT_EQ(list, expected);
  EXPECT_EQ(ps.dependencyCache().value(object), expected);
  // With the .d file gone, the same list can come from nowhere but the cache.
  QFile::remove(StandardProjectSystem::dependencyFilePath(object));
  list.clear();
  ps.buildDependencies(main, "Debug", 0, list);
  EXPECT_EQ(list, expected);
  // Without a dependency file nor a cache entry: nothing, and nothing cached.
  list.clear();
  // util.c was never compiled. Caching the empty answer would hide a dependency file that appears
  // later.
  ps.buildDependencies(libFile, "Debug", 0, list);
  EXPECT_TRUE(list.isEmpty());
  EXPECT_FALSE(ps.dependencyCache().contains(
      ps.outputFileOfKind(StandardProjectSystem::CBuild, libFile, "Debug", true)));

  // An executable: its objects, the library it depends on, then its libraries.
  list.clear();
  ps.buildDependencies(app, "Debug", 0, list);
  // The order is part of the expectation: objects, then the library of the dependency, then
  // additional files with their macro expanded.
  EXPECT_EQ(list, (QStringList{object,
                               ps.outputFileOfKind(StandardProjectSystem::LibraryBuild, lib,
                                                   "Debug", true),
                               dir.filePath("app/extra.o")}));
  // A library: its objects.
  list.clear();
  ps.buildDependencies(lib, "Debug", 0, list);
  EXPECT_EQ(list, QStringList{ps.outputFileOfKind(StandardProjectSystem::CBuild, libFile, "Debug",
                                                  true)});
  list.clear();
  // Neither a solution nor a null node is a target with inputs, so both calls leave the list
  // empty.
  ps.buildDependencies(root, "Debug", 0, list);
  ps.buildDependencies(nullptr, "Debug", 0, list);
  EXPECT_TRUE(list.isEmpty());

  // The files of the solution, with their dependencies when asked, each once.
  EXPECT_EQ(ps.solutionFilePaths(root, "Debug", false),
            (QStringList{dir.filePath("app/main.c"), dir.filePath("lib/util.c")}));
  // The headers come from the cached entry of main.c, since its .d file was removed above. The
  // result is sorted by path, not in build order.
  EXPECT_EQ(ps.solutionFilePaths(root, "Debug", true),
            (QStringList{dir.filePath("app/b c.h"), dir.filePath("app/inc/a.h"),
                         dir.filePath("app/main.c"), dir.filePath("lib/util.c")}));
  // A file node or null in place of a solution gives an empty list.
  EXPECT_EQ(ps.solutionFilePaths(main, "Debug", true), QStringList());
  EXPECT_EQ(ps.solutionFilePaths(nullptr, "Debug", true), QStringList());
}

TEST(BuildProperties, ChangesSinceATime)
{
  TestProjectSystem ps;
  TreeBuilder t(ps);
  QTemporaryDir dir;
  ProjectElement *root = t.solution(dir.filePath("s.kqp"));
  ProjectElement *p = t.project(root, "P");
  const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
  // Building the tree took place within the last second and must not count as a change.
  EXPECT_FALSE(ps.hasChangesSince(before));
  ps.setPropertyValue(p, ps.propertyClass("c_preprocessor_definitions"), "Common", "X=1");
  // Fatal, as first() below needs an entry.
  ASSERT_FALSE(ps.changeLog().isEmpty());
  const QDateTime newest = ps.changeLog().first().time;
  EXPECT_TRUE(ps.hasChangesSince(before));
  // The bound is inclusive: a change at exactly the given time counts, and one millisecond later
  // it does not.
  EXPECT_TRUE(ps.hasChangesSince(newest));
  EXPECT_FALSE(ps.hasChangesSince(newest.addMSecs(1)));
}
