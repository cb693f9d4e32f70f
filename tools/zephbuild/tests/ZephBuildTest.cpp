#include "ProgramTestSupport.h"
#include "ZephBuildTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

// zephbuild run from the installation as a user would: its options and
// messages, its lookups, and real builds of the example solution with the
// installation's tool chain, checked with readelf and run under qemu.

using namespace programtest;

namespace {

const QString install = QStringLiteral(MORVALEN_INSTALL_TREE);
const QString zephbuild = install + "/bin/zephbuild";
const QString sample = install + "/samples/hello";

// A copy of the example solution in a directory of its own, and a root
// user directory of its own, so that no test touches the user's settings.
class ZephBuildTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(tmp.isValid());
    dir = tmp.path() + "/hello";
    user = tmp.path() + "/user";
    QDir().mkpath(dir);
    for (const QString &name : QDir(sample).entryList(QDir::Files))
      ASSERT_TRUE(QFile::copy(sample + "/" + name, dir + "/" + name)) << name.toStdString();
    elf = dir + "/hello Debug/hello.elf";
  }

  ToolRun zb(QStringList arguments, const QString &directory = QString())
  {
    arguments.prepend(user);
    arguments.prepend("-rootuserdir");
    return run(zephbuild, arguments, directory.isEmpty() ? dir : directory, 300000);
  }

  // Output with the machine's paths replaced by names.
  QString normalised(const QByteArray &text) const
  {
    QString t = QString::fromUtf8(text);
    t.replace(dir, "$(SampleDir)");
    t.replace(install, "$(TolmDir)");
    t.replace(user, "$(RootUserDir)");
    return t;
  }

  QTemporaryDir tmp;
  QString dir, user, elf;
};

// Standard output and error, each cut to its ends when long (names of
// tens of thousands of characters).
std::string text(const ToolRun &r)
{
  const auto cut = [](const QByteArray &b) { return b.size() > 4000 ? b.left(2000) + "\n...\n" + b.right(2000) : b; };
  return (cut(r.out) + "\n--- stderr ---\n" + cut(r.err)).toStdString();
}

// What the cross GCC driver says of compiling that source.
QString driverMessage(const QString &source)
{
  ToolRun gcc = run(QStringLiteral("arm-none-eabi-gcc"), {"-c", source, "-o", "/dev/null"});
  EXPECT_NE(gcc.status, 0) << "the driver compiled " << source.left(200).toStdString();
  for (const QString &line : QString::fromUtf8(gcc.err).split('\n'))
    if (line.contains("fatal error:"))
      return line;
  ADD_FAILURE() << "no fatal error from the driver: " << gcc.err.left(2000).toStdString();
  return QString();
}

// The usage on standard error: asked for with -help (status 0), or for a
// command line with nothing to build (status 1, as for a wrong option).  It
// says that -config is required and what -gcc runs.
TEST(ZephBuildUsage, UsageOnStandardErrorWithHelpOrNothingToBuild)
{
  const struct
  {
    QStringList arguments;
    int status;
  } cases[] = {{{}, 1}, {{"-help", "-config", "Debug"}, 0}};
  for (const auto &c : cases) {
    const ToolRun r = run(zephbuild, c.arguments);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.contains("ZephBuild - Release ")) << r.err.constData();
    EXPECT_TRUE(r.err.contains("\nUsage: ZephBuild [option] -config 'name' <project>.kqp\n\n"
                               "  -config is required.\n\n  -batch                 batch build\n"))
        << r.err.constData();
    EXPECT_TRUE(r.err.contains("  -gcc                   use gcc toolchain\n\n"
                               "  -gcc runs $(ARMGCCDIR)/$(ARMGCCPREFIX)gcc;"))
        << r.err.constData();
    EXPECT_TRUE(r.err.contains("arm-none-eabi-gcc found on the PATH is used.\n\n"
                               "Usage: ZephBuild [option] -config 'name' -template 'name' -project 'name'\n"
                               "       ZephBuild [option] -config 'name' -type 'type' -project 'name'\n"))
        << r.err.constData();
    EXPECT_TRUE(r.err.endsWith("  -property name=value set project property 'name' to 'value'\n"));
  }
}

TEST_F(ZephBuildTest, OptionAndConsistencyErrors)
{
  struct Case
  {
    QStringList arguments;
    const char *message;
  } cases[] = {
      {{"-config", "Debug", "-bogus", "hello.kqp"}, "unrecognised option -bogus"},
      {{"-config"}, "expected argument for option -config"},
      {{"-config", "Debug", "-threadnum", "many", "hello.kqp"}, "bad value 'many' for option -threadnum"},
      {{"-config", "Debug", "-solution", "s", "-project", "p", "hello.kqp"}, "-solution and -project are exclusive."},
      {{"-config", "Debug"}, ".kqp file or -template or -type must be specified."},
      {{"hello.kqp"}, "-config must be specified."},
      {{"-config", "Debug", "-template", "T"}, "-project must be specified with -template."},
      {{"-config", "Debug", "-type", "Executable"}, "-project must be specified with -type."},
  };
  for (const Case &c : cases) {
    const ToolRun r = zb(c.arguments);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(QString::fromUtf8(r.err), zephbuild + ": error: " + c.message + "\n") << text(r);
    EXPECT_FALSE(QFileInfo::exists(dir + "/hello Debug")) << c.message;
  }
}

TEST_F(ZephBuildTest, LookupFailuresListWhatThereIs)
{
  struct Case
  {
    QStringList arguments;
    const char *listing;
  } cases[] = {
      {{"-config", "Debug", "-project", "nope", "hello.kqp"}, "can't find project 'nope' supported projects:\nhello\nhello_debugio\n"},
      {{"-config", "Debug", "-solution", "nope", "hello.kqp"}, "can't find solution 'nope' supported solutions:\nhello\n"},
      {{"-config", "Nope", "hello.kqp"}, "can't find configuration 'Nope' supported configurations:\nDebug\nDebugIO\nRelease\n"},
      {{"-config", "Debug", "-type", "Nope", "-project", "x"},
       "can't find project type 'Nope' project types:\nExecutable\nLibrary\nObject file\nStaging\nCombining\n"
       "Externally Built Executable\n"},
      {{"-config", "Debug", "-template", "Nope", "-project", "x", "-templatesfile", "$(TolmDir)/none/*.xml"},
       "can't find template 'Nope' installed templates:\n"},
  };
  for (const Case &c : cases) {
    const ToolRun r = zb(c.arguments);
    EXPECT_EQ(r.status, 1) << text(r);
    EXPECT_TRUE(r.out.endsWith(c.listing)) << text(r);
    EXPECT_EQ(r.err, "") << text(r);
    EXPECT_FALSE(QFileInfo::exists(dir + "/hello Debug")) << c.listing;
  }
  // An unknown property lists every property of the node with its value.
  const ToolRun r = zb({"-config", "Debug", "-project", "hello", "-property", "no_such_property=1", "hello.kqp"});
  EXPECT_EQ(r.status, 1);
  const QString out = QString::fromUtf8(r.out);
  ASSERT_TRUE(out.contains("can't find property 'no_such_property' supported properties:\n")) << text(r);
  const QStringList listed = out.section("supported properties:\n", 1).split('\n', Qt::SkipEmptyParts);
  EXPECT_FALSE(listed.isEmpty()) << text(r);
  EXPECT_TRUE(listed.contains("build_exclude_from_build=No")) << text(r);
  for (const QString &line : listed)
    EXPECT_TRUE(QRegularExpression("^\\w+=").match(line).hasMatch()) << line.toStdString();
}

TEST_F(ZephBuildTest, BadSolutionFiles)
{
  ToolRun r = zb({"-config", "Debug", "missing.kqp"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(QString::fromUtf8(r.err), "load error: " + dir + "/missing.kqp does not exist\n");
  writeFile(dir + "/bad.kqp", "<!DOCTYPE Sarnel_Project_File>\n<solution Name=\"x\">\n  <project Name=\"a\">\n</solution>\n");
  r = zb({"-config", "Debug", "bad.kqp"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(QString::fromUtf8(r.err).startsWith("load error: bad XML file - " + dir + "/bad.kqp")) << text(r);
  writeFile(dir + "/empty.kqp", "");
  r = zb({"-config", "Debug", "empty.kqp"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.startsWith("load error: ")) << text(r);
}

// -show lists every command of the build, in order, and runs none: the
// golden listing holds the example's whole tool chain command lines.
TEST_F(ZephBuildTest, ShowListsTheCommandsAndRunsNothing)
{
  // The installation named through a link beside the example, so that the
  // listing's words do not depend on the folder the installation is in (a
  // path with blanks is quoted).
  const QString linked = tmp.path() + "/tolm";
  ASSERT_TRUE(QFile::link(install, linked));
  const ToolRun r = zb({"-config", "Debug", "-show", "-threadnum", "1", "-tolmdir", linked, "hello.kqp"});
  EXPECT_EQ(r.status, 0) << text(r);
  EXPECT_EQ(r.err, "");
  const QByteArray golden = readFile(QStringLiteral(MORVALEN_TEST_DATA "/show_debug.txt"));
  QString shown = QString::fromUtf8(r.out);
  shown.replace(linked, "$(TolmDir)");
  EXPECT_EQ(normalised(shown.toUtf8()).toStdString(), golden.toStdString());
  // Found by zephbuild itself, the installation's own path is in the same
  // commands, word for word as sh reads them.
  const ToolRun own = zb({"-config", "Debug", "-show", "-threadnum", "1", "hello.kqp"});
  EXPECT_EQ(own.status, 0) << text(own);
  const QStringList ownLines = QString::fromUtf8(own.out).split('\n'), linkedLines = QString::fromUtf8(r.out).split('\n');
  ASSERT_EQ(ownLines.size(), linkedLines.size()) << text(own);
  for (int i = 0; i < ownLines.size(); ++i) {
    if (shownProgram(linkedLines[i]).isEmpty()) {
      EXPECT_EQ(ownLines[i], linkedLines[i]);
      continue;
    }
    QStringList words = shellWords(linkedLines[i].trimmed());
    words.replaceInStrings(linked, install);
    EXPECT_EQ(shellWords(ownLines[i].trimmed()), words) << ownLines[i].toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(dir + "/hello Debug/main.o"));
  EXPECT_FALSE(QFileInfo::exists(elf));
  // Nothing runs, so a tool chain that is not there fails nothing.
  const ToolRun none = zb({"-config", "Debug", "-show", "-tolmdir", tmp.path() + "/nowhere", "hello.kqp"});
  EXPECT_EQ(none.status, 0) << text(none);
  EXPECT_TRUE(none.out.contains("/nowhere/gcc/arm-none-eabi/bin/cc1 ")) << text(none);
}

// On several builders the scheduler hands the steps out one by one: the
// listing holds the same commands, the removals of the intermediate files
// among them, and still nothing runs.
TEST_F(ZephBuildTest, ShowOnSeveralBuildersListsTheSameCommands)
{
  const ToolRun one = zb({"-config", "Debug", "-show", "-threadnum", "1", "hello.kqp"});
  const ToolRun four = zb({"-config", "Debug", "-show", "-threadnum", "4", "hello.kqp"});
  ASSERT_EQ(one.status, 0) << text(one);
  ASSERT_EQ(four.status, 0) << text(four);
  auto commands = [](const QByteArray &out) {
    QStringList lines;
    for (QString line : QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts)) {
      line = line.remove(QRegularExpression("^\\d+>")).trimmed();
      if (line.startsWith('/') || line.startsWith("rm "))
        lines << line;
    }
    lines.sort();
    return lines;
  };
  EXPECT_EQ(commands(four.out), commands(one.out)) << text(four);
  EXPECT_EQ(commands(four.out).filter(QRegularExpression("^rm ")).size(), 3) << text(four);
  EXPECT_FALSE(QFileInfo::exists(dir + "/hello Debug/main.o"));
}

// A build that fails without a failed command (the project system's own
// error: here no memory map) still ends with status 1.
TEST_F(ZephBuildTest, ProjectSystemErrorFailsTheBuild)
{
  QFile::remove(dir + "/memory_map.xml");
  const ToolRun r = zb({"-config", "Debug", "-threadnum", "1", "hello.kqp"});
  EXPECT_EQ(r.status, 1) << text(r);
  EXPECT_TRUE(r.out.contains("no linker script or memory map file specified") ||
              r.out.contains("memory map file does not exist")) << text(r);
  EXPECT_TRUE(r.err.endsWith("There were 1 build errors\n")) << text(r);
  EXPECT_FALSE(QFile::exists(elf));
}

TEST_F(ZephBuildTest, JobPrefixesWithSeveralThreads)
{
  const ToolRun one = zb({"-config", "Debug", "-echo", "-threadnum", "1", "hello.kqp"});
  ASSERT_EQ(one.status, 0) << text(one);
  EXPECT_FALSE(QRegularExpression("(^|\\n)\\d+>").match(QString::fromUtf8(one.out)).hasMatch()) << text(one);
  const ToolRun two = zb({"-config", "Debug", "-echo", "-rebuild", "-threadnum", "2", "hello.kqp"});
  ASSERT_EQ(two.status, 0) << text(two);
  QStringList lines = QString::fromUtf8(two.out).split('\n', Qt::SkipEmptyParts);
  // The solution's loading is no builder's.
  while (!lines.isEmpty() && lines.first().startsWith("  "))
    lines.removeFirst();
  ASSERT_GT(lines.size(), 8) << text(two);
  QSet<QString> prefixes;
  for (const QString &line : lines) {
    const auto m = QRegularExpression("^([12])>\\S").match(line);
    ASSERT_TRUE(m.hasMatch()) << line.toStdString();
    prefixes << m.captured(1);
  }
  EXPECT_EQ(prefixes.size(), 2) << text(two);
  EXPECT_EQ(groups(one.out), groups(two.out));
}

// The build flags of the options, seen in what the build does: -clean
// removes the outputs quietly (15) or naming each (7), -order -verbose
// (4) builds nothing and names what is up to date, no option (8) builds
// quietly.
TEST_F(ZephBuildTest, BuildFlagsOfTheOptions)
{
  ToolRun r = zb({"-config", "Debug", "hello.kqp"});
  ASSERT_EQ(r.status, 0) << text(r);
  EXPECT_FALSE(r.out.contains("does not exist.")) << text(r);
  EXPECT_TRUE(r.out.contains("Compiling 'main.c' from project 'hello' in configuration 'Debug'")) << text(r);
  ASSERT_TRUE(QFile::exists(elf));

  r = zb({"-config", "Debug", "-order", "-verbose", "-threadnum", "1", "hello.kqp"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.contains("'hello Debug/main.o' is up to date\n")) << text(r);
  EXPECT_TRUE(r.out.contains("'hello Debug/hello.elf' is up to date\n")) << text(r);

  r = zb({"-config", "Debug", "-clean", "hello.kqp"});
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.out.contains("Remove ")) << text(r);
  EXPECT_FALSE(QFile::exists(elf));
  EXPECT_FALSE(QFile::exists(dir + "/hello Debug/main.o"));

  r = zb({"-config", "Debug", "-order", "hello.kqp"});
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(QFile::exists(dir + "/hello Debug/main.o")) << text(r);

  ASSERT_EQ(zb({"-config", "Debug", "hello.kqp"}).status, 0);
  r = zb({"-config", "Debug", "-clean", "-verbose", "-threadnum", "1", "hello.kqp"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.contains("Remove " + (dir + "/hello Debug/hello.elf").toUtf8() + "\n")) << text(r);
  EXPECT_TRUE(r.out.contains("Remove " + (dir + "/hello Debug/main.o").toUtf8() + "\n")) << text(r);
  EXPECT_FALSE(QFile::exists(elf));

  r = zb({"-config", "Debug", "-time", "hello.kqp"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(QRegularExpression("\\nbuild time \\d+ seconds\\n$").match(QString::fromUtf8(r.out)).hasMatch())
      << text(r);
}

TEST_F(ZephBuildTest, GlobalMacrosAndPropertiesReachTheCommands)
{
  const ToolRun r = zb({"-config", "Debug", "-show", "-threadnum", "1", "-D", "LEVEL=3", "-D", "EMPTY",
                        "-project", "hello", "-property", "c_preprocessor_definitions=LEVEL_$(LEVEL);E$(EMPTY:none)",
                        "-property", "arm_linker_stack_size", "hello.kqp"});
  ASSERT_EQ(r.status, 0) << text(r);
  EXPECT_TRUE(r.out.contains(" -DLEVEL_3 -DEnone ")) << text(r);
  // A property without "=" is set to the empty value.
  EXPECT_TRUE(r.out.contains(" -symbols '__STACKSIZE__=0;")) << text(r);
}

// The example built for real: linkgen's script puts every section at the
// map's addresses, the program runs under qemu to the status it computes,
// a second build runs nothing, the header's users are rebuilt after it
// changes, and one or four builders make the same ELF.
TEST_F(ZephBuildTest, ExampleBuildsRunsAndRebuildsWhatChanged)
{
  ToolRun r = zb({"-config", "Debug", "hello.kqp"});
  ASSERT_EQ(r.status, 0) << text(r);
  ASSERT_TRUE(QFile::exists(elf)) << text(r);
  EXPECT_EQ(groups(r.out), QStringList({"Assembling 'startup.s'", "Compiling 'main.c'", "Compiling 'stats.c'",
                                        "Generating linker script 'hello.ld'", "Linking hello.elf"}))
      << text(r);

  const ToolRun sections = run("arm-none-eabi-readelf", {"-S", "-s", "-l", "-W", elf});
  const QString s = QString::fromUtf8(sections.out);
  auto section = [&](const char *name) {
    const auto m = QRegularExpression(QString("\\] %1\\s+\\S+\\s+([0-9a-f]{8}) ").arg(QRegularExpression::escape(name))).match(s);
    return m.hasMatch() ? m.captured(1).toUInt(nullptr, 16) : 0xFFFFFFFFu;
  };
  auto symbol = [&](const char *name) {
    const auto m = QRegularExpression(QString(":\\s+([0-9a-f]{8})\\s+\\d+\\s+\\w+\\s+\\w+\\s+\\w+\\s+\\S+\\s+%1\\n").arg(QRegularExpression::escape(name))).match(s);
    return m.hasMatch() ? m.captured(1).toUInt(nullptr, 16) : 0xFFFFFFFFu;
  };
  EXPECT_EQ(section(".vectors"), 0u) << s.toStdString();
  EXPECT_LT(section(".text"), 0x40000u);
  EXPECT_EQ(section(".data"), 0x20000000u);
  EXPECT_EQ(symbol("__FLASH_segment_start__"), 0u);
  EXPECT_EQ(symbol("__FLASH_segment_end__"), 0x40000u);
  EXPECT_EQ(symbol("__RAM_segment_start__"), 0x20000000u);
  EXPECT_EQ(symbol("__RAM_segment_end__"), 0x20010000u);
  EXPECT_EQ(symbol("__data_start__"), 0x20000000u);
  const unsigned dataLoad = symbol("__data_load_start__");
  EXPECT_GE(dataLoad, section(".rodata"));
  EXPECT_LT(dataLoad, 0x40000u);
  EXPECT_EQ(symbol("__stack_end__") - symbol("__stack_start__"), 1024u);
  EXPECT_GE(symbol("__stack_start__"), 0x20000000u);
  // .data is loaded in FLASH and runs in RAM.
  EXPECT_TRUE(QRegularExpression(QString("LOAD\\s+0x[0-9a-f]+ 0x20000000 0x%1 ").arg(dataLoad, 8, 16, QChar('0')))
                  .match(s).hasMatch())
      << s.toStdString();

  const ToolRun qemu = run("qemu-system-arm", {"-M", "mps2-an385", "-semihosting", "-nographic", "-monitor", "none",
                                               "-serial", "none", "-kernel", elf}, QString(), 60000);
  EXPECT_EQ(qemu.status, 42) << text(qemu);
  // qemu writes the program's semihosting output on its standard error.
  EXPECT_TRUE((qemu.out + qemu.err).contains("Hello from the Cortex-M3 example\nprimes below 100: 25\n"
                                              "sum of weights: 19\nexit status: 42\n"))
      << text(qemu);

  r = zb({"-config", "Debug", "-echo", "hello.kqp"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(groups(r.out), QStringList()) << text(r);
  EXPECT_FALSE(r.out.contains("/bin/")) << text(r);

  const QByteArray first = readFile(elf);
  const QDateTime startupTime = QFileInfo(dir + "/hello Debug/startup.o").lastModified();
  QThread::msleep(20);
  QFile header(dir + "/stats.h");
  ASSERT_TRUE(header.open(QIODevice::Append));
  header.write("\n");
  header.close();
  r = zb({"-config", "Debug", "hello.kqp"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(groups(r.out), QStringList({"Compiling 'main.c'", "Compiling 'stats.c'", "Linking hello.elf"})) << text(r);
  EXPECT_EQ(QFileInfo(dir + "/hello Debug/startup.o").lastModified(), startupTime);

  ASSERT_EQ(zb({"-config", "Debug", "-rebuild", "-threadnum", "1", "hello.kqp"}).status, 0);
  const QByteArray serial = readFile(elf);
  ASSERT_EQ(zb({"-config", "Debug", "-rebuild", "-threadnum", "4", "hello.kqp"}).status, 0);
  const QString copy = tmp.path() + "/serial.elf";
  writeFile(copy, serial);
  EXPECT_EQ(run("cmp", {copy, elf}).status, 0);
  EXPECT_FALSE(first.isEmpty());
}

// A C file with an error: gcc's own lines pass through, the count of
// failed commands ends the run, and no object is left.
TEST_F(ZephBuildTest, CompileErrorIsCountedAndLeavesNoObject)
{
  writeFile(dir + "/stats.c", "#include \"stats.h\"\nint count_primes(int limit)\n{\n  return limit +;\n}\n");
  ToolRun r = zb({"-config", "Debug", "-threadnum", "1", "hello.kqp"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.contains((dir + "/stats.c:4:17: error: ").toUtf8())) << text(r);
  EXPECT_TRUE(r.err.endsWith("There were 1 build errors\n")) << text(r);
  EXPECT_FALSE(QFile::exists(dir + "/hello Debug/stats.o"));
  EXPECT_FALSE(QFile::exists(dir + "/hello Debug/stats.asm"));
  EXPECT_FALSE(QFile::exists(elf));

  // Two errors in one file are two build errors, as gcc's own lines count
  // them.
  writeFile(dir + "/stats.c", "#include \"stats.h\"\nint count_primes(int limit)\n{\n  undeclared_name = 1;\n"
                              "  return limit +;\n}\n");
  r = zb({"-config", "Debug", "-threadnum", "1", "hello.kqp"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.count(": error: "), 2) << text(r);
  EXPECT_TRUE(r.err.endsWith("There were 2 build errors\n")) << text(r);
  writeFile(dir + "/stats.c", "#include \"stats.h\"\nint count_primes(int limit)\n{\n  return limit +;\n}\n");

  // With -nostderr the tool's messages come on standard output.
  r = zb({"-config", "Debug", "-threadnum", "1", "-nostderr", "hello.kqp"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.contains((dir + "/stats.c:4:17: error: ").toUtf8())) << text(r);
  EXPECT_EQ(r.err, "There were 1 build errors\n");

  // Two failing files on two builders, kept going to the link, which
  // fails for want of their objects: every builder's failures count.
  writeFile(dir + "/main.c", "int main(void) { return x; }\n");
  r = zb({"-config", "Debug", "-threadnum", "2", "-keepgoing", "hello.kqp"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.endsWith("There were 3 build errors\n")) << text(r);
  EXPECT_EQ(r.out.count("Build failed - continuing because 'keep going on error' has been enabled"), 3) << text(r);
  EXPECT_TRUE(r.out.contains("1>") && r.out.contains("2>")) << text(r);
}

// A tool chain that is not installed: the program that can't be started
// is named, and the build fails.
TEST_F(ZephBuildTest, ToolThatCannotStartIsNamed)
{
  const QString nowhere = tmp.path() + "/nowhere";
  QDir().mkpath(nowhere + "/bin");
  const ToolRun r = zb({"-config", "Debug", "-threadnum", "1", "-tolmdir", nowhere, "hello.kqp"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.contains(("can't execute command \"" + nowhere + "/gcc/arm-none-eabi/bin/cc1\": No such file or directory\n").toUtf8()))
      << text(r);
  EXPECT_TRUE(r.err.endsWith("There were 1 build errors\n")) << text(r);
}

// An output directory that can't be made (here a file has its name) is
// named, the build fails, and the file is left as it was.
TEST_F(ZephBuildTest, OutputDirectoryThatCannotBeMadeIsNamed)
{
  const QString blocker = dir + "/hello Debug";
  const QByteArray kept = "not a directory\n";
  {
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(kept), kept.size());
  }
  const ToolRun r = zb({"-config", "Debug", "-threadnum", "1", "hello.kqp"});
  EXPECT_EQ(r.status, 1) << text(r);
  EXPECT_TRUE(r.out.contains(("Error creating directory " + blocker + "\n").toUtf8())) << text(r);
  EXPECT_TRUE(r.err.contains("build errors\n")) << text(r);
  QFile f(blocker);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), kept);
}

// A file listed twice (or two files of one name) makes one object: the
// second compile is refused before it runs, on one builder or several, so
// that two compiles never write the same files at once.
TEST_F(ZephBuildTest, FileListedTwiceIsRefusedBeforeItsSecondCompile)
{
  QFile solution(dir + "/hello.kqp");
  ASSERT_TRUE(solution.open(QIODevice::ReadOnly));
  QByteArray kqp = solution.readAll();
  solution.close();
  const QByteArray once = "<file file_name=\"main.c\" />";
  ASSERT_EQ(kqp.count(once), 1);
  kqp.replace(once, once + "\n      <file file_name=\"./main.c\" />");
  ASSERT_TRUE(solution.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(solution.write(kqp), kqp.size());
  solution.close();
  for (const char *threads : {"1", "4"}) {
    QDir(dir + "/hello Debug").removeRecursively();
    const ToolRun r = zb({"-config", "Debug", "-threadnum", threads, "hello.kqp"});
    EXPECT_EQ(r.status, 1) << threads << text(r);
    EXPECT_EQ(r.out.count("Compiling 'main.c'"), 1) << threads << text(r);
    EXPECT_TRUE(r.out.contains("The object file hello Debug/main.o has been supplied more than once\n"))
        << threads << text(r);
    EXPECT_FALSE(r.out.contains("Assembler messages")) << threads << text(r);
    EXPECT_FALSE(QFileInfo::exists(elf)) << threads;
  }
}

// Projects made on the command line from a project type and from a
// template, with files and properties.
TEST_F(ZephBuildTest, ProjectsFromATypeOrATemplate)
{
  const QStringList properties = {"-property", "arm_core_type=Cortex-M3", "-property", "arm_instruction_set=Thumb",
                                  "-property", "link_include_standard_libraries=No", "-property", "project_type=Executable"};
  const QStringList files = {"-file", "main.c", "-file", "stats.c", "-file", "startup.s", "-file", "memory_map.xml",
                             "-file", "placement.xml"};
  ToolRun r = zb(QStringList{"-config", "Common", "-type", "Executable", "-project", "typed", "-threadnum", "2"} +
                 properties + files);
  ASSERT_EQ(r.status, 0) << text(r);
  const QString typed = dir + "/typed Common/typed.elf";
  ASSERT_TRUE(QFile::exists(typed)) << text(r);
  EXPECT_EQ(run("qemu-system-arm", {"-M", "mps2-an385", "-semihosting", "-nographic", "-monitor", "none", "-serial",
                                    "none", "-kernel", typed}, QString(), 60000).status, 42);

  writeFile(tmp.path() + "/templates.xml",
            "<projects>\n  <project template_name=\"CM3\" type=\"Executable\" description=\"Cortex-M3 program\">\n"
            "    <property name=\"arm_core_type\" value=\"Cortex-M3\"/>\n"
            "    <property name=\"arm_instruction_set\" value=\"Thumb\"/>\n"
            "    <property name=\"link_include_standard_libraries\" value=\"No\"/>\n"
            "  </project>\n  <project template_name=\"Other\" type=\"Library\"/>\n</projects>\n");
  r = zb(QStringList{"-config", "Common", "-template", "Nope", "-project", "t", "-templatesfile", tmp.path() + "/templates.xml"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.endsWith("can't find template 'Nope' installed templates:\nCM3\nOther\n")) << text(r);
  r = zb(QStringList{"-config", "Common", "-template", "CM3", "-project", "templated", "-templatesfile",
                     tmp.path() + "/templates.xml", "-show"} + files);
  EXPECT_EQ(r.status, 0) << text(r);
  EXPECT_TRUE(r.out.contains("-mcpu=cortex-m3")) << text(r);
  EXPECT_TRUE(r.out.contains("Linking templated.elf from project 'templated'")) << text(r);
}

} // namespace

namespace {

// A solution of libraries and a staging project whose dependencies put the
// projects in another order than the file's: base, then lib, then gen,
// then app, then solo.
const char *const orderSolution =
    "<!DOCTYPE Sarnel_Project_File>\n"
    "<solution Name=\"deps\" target=\"8\" version=\"2\">\n"
    "  <configuration Name=\"Common\" arm_core_type=\"Cortex-M3\" arm_instruction_set=\"Thumb\"\n"
    "    build_intermediate_directory=\"obj\" build_output_directory=\"out\" />\n"
    "  <project Name=\"app\">\n"
    "    <configuration Name=\"Common\" project_directory=\"app\" project_type=\"Library\"\n"
    "      c_user_include_directories=\"../lib;../base;../gen/out\" project_dependencies=\"lib;gen\" />\n"
    "    <file file_name=\"app.c\" />\n"
    "  </project>\n"
    "  <project Name=\"lib\">\n"
    "    <configuration Name=\"Common\" project_directory=\"lib\" project_type=\"Library\"\n"
    "      c_user_include_directories=\"../base\" project_dependencies=\"base\" />\n"
    "    <file file_name=\"lib.c\" />\n"
    "    <file file_name=\"lib.h\" />\n"
    "  </project>\n"
    "  <project Name=\"gen\">\n"
    "    <configuration Name=\"Common\" project_directory=\"gen\" project_type=\"Staging\"\n"
    "      stage_output_filepath=\"out/$(InputFileName)\"\n"
    "      stage_command=\"cp &quot;$(RelInputPath)&quot; &quot;$(StageOutputFilePath)&quot;\" />\n"
    "    <file file_name=\"gen.h\" />\n"
    "  </project>\n"
    "  <project Name=\"base\">\n"
    "    <configuration Name=\"Common\" project_directory=\"base\" project_type=\"Library\" />\n"
    "    <file file_name=\"base.c\" />\n"
    "    <file file_name=\"base.h\" />\n"
    "  </project>\n"
    "  <project Name=\"solo\">\n"
    "    <configuration Name=\"Common\" project_directory=\"solo\" project_type=\"Library\" />\n"
    "    <file file_name=\"solo.c\" />\n"
    "  </project>\n"
    "  <configuration Name=\"Debug\" />\n"
    "</solution>\n";

} // namespace

// -order builds nothing: alone it prints only the loading of the solution,
// with -verbose what each output's check finds, in the order of the build;
// on one builder and on several alike, before and after a build, and after
// a header that some of the objects include has changed.
TEST_F(ZephBuildTest, OrderShowsTheBuildOrderAndBuildsNothing)
{
  const QString d = tmp.path() + "/deps";
  for (const char *project : {"app", "lib", "gen", "base", "solo"})
    ASSERT_TRUE(QDir().mkpath(d + "/" + project));
  ASSERT_TRUE(writeFile(d + "/deps.kqp", orderSolution));
  ASSERT_TRUE(writeFile(d + "/app/app.c", "#include \"lib.h\"\n#include \"gen.h\"\nint app(void) { return lib() + GEN; }\n"));
  ASSERT_TRUE(writeFile(d + "/lib/lib.c", "#include \"base.h\"\n#include \"lib.h\"\nint lib(void) { return base() * 2; }\n"));
  ASSERT_TRUE(writeFile(d + "/lib/lib.h", "int lib(void);\n"));
  ASSERT_TRUE(writeFile(d + "/gen/gen.h", "#define GEN 3\n"));
  ASSERT_TRUE(writeFile(d + "/base/base.c", "#include \"base.h\"\nint base(void) { return 1; }\n"));
  ASSERT_TRUE(writeFile(d + "/base/base.h", "int base(void);\n"));
  ASSERT_TRUE(writeFile(d + "/solo/solo.c", "int solo(void) { return 7; }\n"));
  QString all;
  auto order = [&](const QStringList &options) {
    const ToolRun r = zb(QStringList{"-config", "Debug"} + options + QStringList{"deps.kqp"}, d);
    EXPECT_EQ(r.status, 0) << text(r);
    EXPECT_EQ(r.err, "");
    QString out = QString::fromUtf8(r.out);
    out.replace(d, "$(Dir)");
    out.replace(QRegularExpression("\\(\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d\\)"), "(time)");
    all += "--- " + options.join(' ') + "\n" + out;
  };
  const QStringList outputs = {"base/obj/base.o", "base/out/base.a", "lib/obj/lib.o", "lib/out/lib.a",
                               "gen/out/gen.h",   "app/obj/app.o",   "app/out/app.a", "solo/obj/solo.o",
                               "solo/out/solo.a"};
  auto times = [&] {
    QStringList list;
    for (const QString &file : outputs) {
      const QFileInfo info(d + "/" + file);
      list << file + (info.exists() ? " " + QString::number(info.lastModified().toMSecsSinceEpoch()) : " missing");
    }
    return list;
  };

  order({"-order", "-threadnum", "1"});
  order({"-order", "-verbose", "-threadnum", "1"});
  order({"-order", "-verbose", "-threadnum", "3"});
  for (const QString &file : outputs)
    EXPECT_FALSE(QFileInfo::exists(d + "/" + file)) << file.toStdString();

  ToolRun r = zb({"-config", "Debug", "-threadnum", "1", "deps.kqp"}, d);
  ASSERT_EQ(r.status, 0) << text(r);
  const QStringList built = times();
  order({"-order", "-verbose", "-threadnum", "1"});

  // Touched in the second the objects were made: seen at full precision.
  ASSERT_EQ(QProcess::execute("touch", {d + "/base/base.h"}), 0);
  order({"-order", "-threadnum", "1"});
  order({"-order", "-verbose", "-threadnum", "1"});
  order({"-order", "-verbose", "-threadnum", "3"});
  EXPECT_EQ(times(), built);

  const QByteArray golden = readFile(QStringLiteral(MORVALEN_TEST_DATA "/order_deps.txt"));
  EXPECT_EQ(all.toStdString(), golden.toStdString());

  // What -order found out of date is what a build then rebuilds.
  r = zb({"-config", "Debug", "-threadnum", "1", "deps.kqp"}, d);
  ASSERT_EQ(r.status, 0) << text(r);
  QStringList rebuilt;
  for (const QString &line : QString::fromUtf8(r.out).split('\n'))
    if (line.contains(" from project "))
      rebuilt << line.trimmed().section(" from project ", 0, 0);
  EXPECT_EQ(rebuilt, QStringList({"Compiling 'base.c'", "Archiving 'base.a'", "Compiling 'lib.c'", "Archiving 'lib.a'"}))
      << text(r);
}

// Inputs a user did not mean: file names longer than any path the system
// can open, and option files that are not files.

// A source named by a text of more than 32,767 characters keeps its file type
// (it is compiled, not silently left out) and the build fails naming it, with
// the compiler's own message, as the driver gives it for the same file.
TEST_F(ZephBuildTest, LongSourceNamesAreBuiltAndTheirFailureNamed)
{
  struct Case
  {
    QString name;
    const char *shown; // the name in the "Compiling" line
  } cases[] = {
      {QString("d/").repeated(16384) + "x.c", "x.c"},           // 32,771 characters, nested directories
      {QString("sub/").repeated(10000) + "deep.main.c", "deep.main.c"},
      {QString("n").repeated(40000) + ".c", nullptr},          // one long name
  };
  for (const Case &c : cases) {
    QByteArray project = readFile(dir + "/hello.kqp");
    ASSERT_TRUE(project.contains("<file file_name=\"stats.c\" />"));
    project.replace("<file file_name=\"stats.c\" />",
                    "<file file_name=\"stats.c\" />\n      <file file_name=\"" + c.name.toUtf8() + "\" />");
    ASSERT_TRUE(writeFile(dir + "/long.kqp", project));
    const QString label = QString::number(c.name.size()) + " characters";
    const ToolRun r = zb({"-config", "Debug", "-project", "hello", "long.kqp"});
    EXPECT_EQ(r.status, 1) << label.toStdString() << "\n" << text(r);
    const QString shown = c.shown ? QString::fromLatin1(c.shown) : c.name;
    EXPECT_TRUE(groups(r.out).contains("Compiling '" + shown + "'")) << label.toStdString() << "\n" << text(r);
    const QString message = driverMessage(dir + "/" + c.name);
    EXPECT_TRUE(message.endsWith(c.name + ": File name too long")) << message.right(200).toStdString();
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(message)) << label.toStdString() << "\n" << text(r);
    EXPECT_FALSE(QFileInfo::exists(dir + "/hello Debug/hello.elf")) << label.toStdString();
    QDir(dir + "/hello Debug").removeRecursively();
  }
}

// A directory named as an option file reads as nothing: it is an error that
// names it, and nothing is built, as the GCC driver refuses "@dir".
TEST_F(ZephBuildTest, DirectoryAsOptionFileIsAnError)
{
  ASSERT_TRUE(QDir().mkpath(dir + "/opts"));
  const QStringList lines[] = {
      {"@opts"},
      {"-config", "Debug", "@opts", "hello.kqp"},
      {"@" + dir + "/opts/", "-config", "Debug", "hello.kqp"},
  };
  for (const QStringList &arguments : lines) {
    const ToolRun r = zb(arguments);
    const QString word = arguments.filter(QRegularExpression("^@")).first();
    EXPECT_EQ(r.status, 1) << text(r);
    EXPECT_EQ(QString::fromUtf8(r.err),
              zephbuild + ": error: can't open indirect file " + word.mid(1) + ": Is a directory\n")
        << text(r);
    EXPECT_FALSE(QFileInfo::exists(dir + "/hello Debug")) << text(r);
  }
  // The driver refuses it too.
  const ToolRun gcc = run(QStringLiteral("arm-none-eabi-gcc"), {"@opts"}, dir);
  EXPECT_EQ(gcc.status, 1);
  EXPECT_TRUE(gcc.err.contains("@-file refers to a directory")) << gcc.err.toStdString();
}

// A misspelt property name and a value outside a property's enumeration
// are warnings naming the file, the attribute's line and the nearest name
// or the valid values; the correct sample gives none.
TEST_F(ZephBuildTest, MisspeltPropertiesAndValuesAreWarnings)
{
  ToolRun r = zb({"-config", "Debug", "-show", "hello.kqp"});
  EXPECT_EQ(r.status, 0) << text(r);
  EXPECT_FALSE(r.out.contains("warning:")) << text(r);
  QByteArray kqp = readFile(dir + "/hello.kqp");
  ASSERT_TRUE(kqp.contains("gcc_optimization_level=\"None\"") && kqp.contains("project_type=\"Executable\""));
  kqp.replace("gcc_optimization_level=\"None\"", "gcc_optimisation_level=\"None\"");
  const int executable = kqp.indexOf("project_type=\"Executable\"");
  kqp.replace(executable, int(strlen("project_type=\"Executable\"")), "project_type=\"Executible\"");
  writeFile(dir + "/hello.kqp", kqp);
  auto lineOf = [&](const char *text) { return kqp.left(kqp.indexOf(text)).count('\n') + 1; };
  r = zb({"-config", "Debug", "-show", "hello.kqp"});
  EXPECT_EQ(r.status, 0) << text(r);
  const QString typeLine = "hello.kqp:" + QString::number(lineOf("project_type=\"Executible\"")) +
                           ": warning: property project_type has no value \"Executible\" (valid values: Executable, "
                           "Library, Object file, Staging, Combining, Externally Built Executable)\n";
  const QString levelLine = "hello.kqp:" + QString::number(lineOf("gcc_optimisation_level")) +
                            ": warning: unknown property gcc_optimisation_level (did you mean gcc_optimization_level?)\n";
  EXPECT_TRUE(QString::fromUtf8(r.out).contains(typeLine)) << text(r);
  EXPECT_TRUE(QString::fromUtf8(r.out).contains(levelLine)) << text(r);
}

// The simulator's memory map, a property a project sets for zephload and
// the IDE to run it, is a known property: no warning, and a misspelling of
// it is offered its name.
TEST_F(ZephBuildTest, TheSimulatorsMemoryMapIsAKnownProperty)
{
  QByteArray kqp = readFile(dir + "/hello.kqp");
  const QByteArray type = "project_type=\"Executable\" />";
  ASSERT_TRUE(kqp.contains(type));
  const QByteArray set = "arm_simulator_memory_simulation_parameter=\"ROM;0x0;0x80000;RAM;0x20000000;0x40000\"\n      ";
  writeFile(dir + "/hello.kqp", QByteArray(kqp).replace(kqp.indexOf(type), 0, set));
  ToolRun r = zb({"-config", "Debug", "-show", "hello.kqp"});
  EXPECT_EQ(r.status, 0) << text(r);
  EXPECT_FALSE(r.out.contains("warning:")) << text(r);
  EXPECT_FALSE(r.err.contains("warning:")) << text(r);

  writeFile(dir + "/hello.kqp",
            QByteArray(kqp).replace(kqp.indexOf(type), 0, QByteArray(set).replace("simulation_parameter", "simulation_paramter")));
  r = zb({"-config", "Debug", "-show", "hello.kqp"});
  EXPECT_EQ(r.status, 0) << text(r);
  EXPECT_TRUE(QString::fromUtf8(r.out).contains(
      ": warning: unknown property arm_simulator_memory_simulation_paramter (did you mean "
      "arm_simulator_memory_simulation_parameter?)\n"))
      << text(r);
}

// A CMSIS-style start-up, whose entry is Reset_Handler, against the
// default entry property: the real linker (with --fatal-warnings) fails
// with only its warning, and the build names the symbol and the property
// that sets it.  With the property naming the start-up's entry, it links.
TEST_F(ZephBuildTest, EntrySymbolMissingNamesTheEntryProperty)
{
  QFile startup(dir + "/startup.s");
  ASSERT_TRUE(startup.open(QIODevice::ReadOnly));
  QByteArray source = startup.readAll();
  startup.close();
  ASSERT_TRUE(source.contains("reset_handler"));
  source.replace("reset_handler", "Reset_Handler");
  ASSERT_TRUE(writeFile(dir + "/startup.s", source));

  struct Case
  {
    const char *what;
    QStringList properties;
    int status;
    bool named;
  } cases[] = {
    {"fatal warnings", {"-property", "arm_linker_treat_warnings_as_errors=Yes"}, 1, true},
    {"warnings kept", {"-property", "arm_linker_treat_warnings_as_errors=No",
                       "-property", "build_treat_warnings_as_errors=No"}, 0, false},
    {"entry property set", {"-property", "arm_linker_treat_warnings_as_errors=Yes",
                            "-property", "gcc_entry_point=Reset_Handler"}, 0, false},
  };
  for (const Case &c : cases) {
    QFile::remove(elf);
    QStringList arguments = {"-config", "Debug", "-project", "hello", "-threadnum", "1"};
    arguments << c.properties << "hello.kqp";
    const ToolRun r = zb(arguments);
    EXPECT_EQ(r.status, c.status) << c.what << text(r);
    const QByteArray named = "error: cannot find entry symbol reset_handler: no symbol of the program has "
                             "that name; set the project property gcc_entry_point (Entry Point) to the "
                             "start-up's entry symbol\n";
    EXPECT_EQ(r.err.contains(named), c.named) << c.what << text(r);
    if (c.status != 0) {
      EXPECT_TRUE(r.err.contains("cannot find entry symbol reset_handler; defaulting to")) << c.what << text(r);
      EXPECT_TRUE(r.err.endsWith("There were 1 build errors\n")) << c.what << text(r);
      EXPECT_FALSE(QFile::exists(elf)) << c.what;
    } else {
      EXPECT_TRUE(QFile::exists(elf)) << c.what;
    }
  }
  // The last build's program starts at its start-up: the ELF header's
  // entry (readelf) is Reset_Handler's address (nm) with the Thumb bit.
  const ToolRun header = run("arm-none-eabi-readelf", {"-h", elf}, dir, 60000);
  const QRegularExpressionMatch entry =
    QRegularExpression("Entry point address:\\s+0x([0-9a-f]+)").match(QString::fromUtf8(header.out));
  ASSERT_TRUE(entry.hasMatch()) << text(header);
  const ToolRun symbols = run("arm-none-eabi-nm", {elf}, dir, 60000);
  const QRegularExpressionMatch handler =
    QRegularExpression("(?m)^([0-9a-f]+) T Reset_Handler$").match(QString::fromUtf8(symbols.out));
  ASSERT_TRUE(handler.hasMatch()) << text(symbols);
  EXPECT_EQ(entry.captured(1).toUInt(nullptr, 16) | 1u, handler.captured(1).toUInt(nullptr, 16) | 1u);
}
