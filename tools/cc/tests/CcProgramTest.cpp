// cc as makefiles and users run it: always by its path in install/libexec,
// off the user's PATH, since the name is the system compiler's.  Its builds are checked against
// what the cross GCC driver makes of the same sources with the same flags.
#include "ProgramTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using programtest::readFile;
using programtest::ToolRun;
using programtest::writeFile;

// Both constants join string literals at compile time, so the macros must expand to plain string
// literals. The absolute path makes sure the installed cc runs and not a compiler of the same name
// found on PATH.
const QString cc = QStringLiteral(MORVALEN_INSTALL_TREE "/libexec/cc");
const QString fixture = QStringLiteral(MORVALEN_TEST_DATA "/program");

// Gives a test a temporary tree with two siblings: work, where cc runs and where files() looks,
// and user, which holds the settings. Keeping them apart lets a test compare files() with an exact
// list of sources and products.
class CcProgramTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // directory.
    ASSERT_TRUE(directory.isValid());
    // The settings the program creates live in the test's own directory.
    qputenv("MORVALEN_ROOT_USER_DIR", QFile::encodeName(directory.filePath("user")));
    work = directory.filePath("work");
    ASSERT_TRUE(QDir().mkpath(work));
  }

  // An empty directory name stands for the work directory. Tests can therefore name files
  // relatively, and the expected messages can quote those same relative names.
  ToolRun runCc(const QStringList &arguments, const QString &in = QString())
  {
    return programtest::run(cc, arguments, in.isEmpty() ? work : in);
  }

  // Creates the parent directories too, so a name such as inc/second.h needs no preparation. The
  // ASSERT macros need a function that returns void, and a failure here leaves this helper but not
  // the test that called it.
  void write(const QString &name, const QByteArray &text)
  {
    QDir().mkpath(QFileInfo(work + "/" + name).absolutePath());
    ASSERT_TRUE(writeFile(work + "/" + name, text));
  }

  // The files below the work directory, relative and sorted.
  QStringList files() const
  {
    QStringList list;
    // Without QDir::Hidden the iterator passes over names that start with a dot. A record such as
    // .add.o.cmd therefore never shows in the list and has to be looked for by its path.
    QDirIterator it(work, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
      list << QDir(work).relativeFilePath(it.next());
    // The iterator gives no fixed order. Sorting makes the result comparable with a literal list,
    // which must itself be written in sorted order.
    list.sort();
    return list;
  }

  // Deletes the tree when the fixture object goes, after the test body has finished with it.
  QTemporaryDir directory;
  QString work;
};

// Copies files with their relative paths and creates directories as files need them, so an empty
// directory is not carried over. QFile::copy refuses to overwrite, so the target must not yet hold
// a file of the same name.
void copyTree(const QString &from, const QString &to)
{
  QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    const QString target = to + "/" + QDir(from).relativeFilePath(file);
    QDir().mkpath(QFileInfo(target).absolutePath());
    ASSERT_TRUE(QFile::copy(file, target)) << target.toStdString();
  }
}
const QByteArray goodSource = "int add(int a, int b) { return a + b; }\n";
const QByteArray badSource = "int f(void) { return undefined_name; }\n"
                             "int g(void) { int x = 1 return x; }\n";
const QByteArray warningSource = "int f(void) { int unused; return 0; }\n"
                                 "int g(int x) { if (x = 2) return 1; return 0; }\n";

TEST_F(CcProgramTest, UsageWithoutArgumentsAndWithHelp)
{
  // Running cc bare is a request for help and not an error: both runs end with 0 and write the
  // same text to standard error, leaving standard output free.
  const ToolRun bare = runCc({});
  const ToolRun help = runCc({"-help"});
  EXPECT_EQ(bare.status, 0);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(bare.out, "");
  EXPECT_EQ(bare.err, help.err);
  const QString text = QString::fromLatin1(bare.err);
  EXPECT_TRUE(text.startsWith("Morvalen for ARM cc - Release ")) << bare.err.toStdString();
  EXPECT_TRUE(text.contains("\n\nUsage: cc [option] file file ...\n\n  -ansi       enforce ANSI checking\n"))
      << bare.err.toStdString();
  // A sample of option lines from the middle of the text, padding and line feed included. The
  // start and the end are checked separately, so a cut-off text is noticed.
  for (const char *line :
       {"  -Ri,name    change the name of the default isr section to 'name'\n",
        "  -Rv,name    change the name of the default vector section to 'name'\n", "  -w          suppress warnings\n",
        "  -we         treat warnings as errors\n", "  -scanf=wp   %[...] and %[^...] character class\n"})
    EXPECT_TRUE(text.contains(line)) << line;
  EXPECT_TRUE(text.endsWith("  -zp=v       set project property save name 'p' to 'v'\n"));
}

TEST_F(CcProgramTest, CompileOnlyPutsTheObjectInTheCurrentDirectory)
{
  write("src/add.c", goodSource);
  const ToolRun r = runCc({"-cpu=Cortex-M3", "-c", "src/add.c"});
  EXPECT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
  EXPECT_EQ(r.err, "");
  // The source lies in src, yet the object lands where cc was run: the directory part of the
  // source name is dropped.
  EXPECT_EQ(files(), (QStringList{"add.o", "src/add.c"}));
  // cc's project has no name to show.
  EXPECT_EQ(r.out, "  Compiling 'add.c' in configuration 'Common'\n");
  // One call reads the ELF header, the processor attributes and the symbols. Architecture v7 with
  // the Microcontroller profile is what a Cortex-M3 object must carry, and the FUNC GLOBAL entry
  // comes from add.
  const ToolRun header = programtest::run("arm-none-eabi-readelf", {"-h", "-A", "-s", "add.o"}, work);
  EXPECT_EQ(header.status, 0) << header.err.toStdString();
  for (const char *fact : {"REL (Relocatable file)", "Machine:                           ARM", "Tag_CPU_arch: v7\n",
                           "Tag_CPU_arch_profile: Microcontroller", " FUNC    GLOBAL DEFAULT"})
    EXPECT_TRUE(header.out.contains(fact)) << fact << "\n" << header.out.toStdString();
}

// Processor options of cc and of the GCC driver for the same code.
struct Target
{
  // Labels failure messages and also names the build directory, as in "make Cortex-M3". It must be
  // unique among the rows, since copyTree can't copy over the files of an earlier row.
  const char *what;
  // Options separated by single spaces. This string goes to make whole as TARGET, while the gcc
  // one is split at the spaces before use.
  const char *cc;
  const char *gcc;
  // The level without its -O: "2" becomes OPT=2 for make and -O2 for the GCC driver.
  const char *optimization;
};

// The rows cover Thumb and ARM code, soft and hard float, and both byte orders. The second and
// third rows expect the same GCC target options although cc is given different spellings, which
// shows that the spellings are equivalent.
const Target targets[] = {
    {"Cortex-M3", "-cpu=Cortex-M3 -Thumb", "-mcpu=cortex-m3 -mthumb -mfloat-abi=soft", "2"},
    {"Cortex-M4 hard float", "-cpu=Cortex-M4 -Thumb -fpu=FPv4-SP-D16 -fpabi=Hard",
     "-mcpu=cortex-m4 -mthumb -mfloat-abi=hard -mfpu=fpv4-sp-d16", "1"},
    {"Cortex-M4 hard float in gcc's spelling", "-mcpu=cortex-m4 -mthumb -fpu=FPv4-SP-D16 -mfloat-abi=hard",
     "-mcpu=cortex-m4 -mthumb -mfloat-abi=hard -mfpu=fpv4-sp-d16", "2"},
    {"Cortex-M0", "-cpu=Cortex-M0 -Thumb", "-mcpu=cortex-m0 -mthumb -mfloat-abi=soft", "s"},
    {"ARM7TDMI", "-cpu=ARM7TDMI", "-mcpu=arm7tdmi -marm -mthumb-interwork -mfloat-abi=soft", "s"},
    {"ARM926EJ-S big-endian", "-cpu=ARM926EJ-S -be", "-mcpu=arm926ej-s -mbig-endian -mthumb-interwork -mfloat-abi=soft",
     "3"},
};

// Takes the directory first, so that the long argument lists below can stand last in the call.
ToolRun runIn(const QString &directory, QString program, const QStringList &arguments)
{
  return programtest::run(program, arguments, directory);
}

// For each target the fixture is built twice, by make with cc and by the GCC driver step by step,
// and the machine code of the two programs is compared byte for byte.
TEST_F(CcProgramTest, MakeBuildsTheTextTheGccDriverBuilds)
{
  // These macros are empty when the tool was not found. The test then fails with the reason
  // instead of passing without having compared anything.
  ASSERT_FALSE(QString(CC_MAKE).isEmpty()) << "GNU make is not installed";
  ASSERT_FALSE(QString(CC_ARM_GCC).isEmpty()) << "arm-none-eabi-gcc is not installed";
  for (const Target &t : targets) {
    const QString build = directory.filePath(QString("make ") + t.what);
    // The reference directory lies inside the build directory, so ../src, ../include and
    // ../script.ld reach the very files that make builds from.
    const QString reference = build + "/reference";
    copyTree(fixture, build);
    ASSERT_TRUE(QDir().mkpath(reference));

    // make hands its recipe lines to a shell, so the path of cc is passed as a shell word. The
    // directory names contain spaces as well, so the build also runs below a path with a space in
    // it.
    const ToolRun make =
        runIn(build, CC_MAKE, {"CC=" + programtest::shellWord(cc), QString("TARGET=") + t.cc, QString("OPT=") + t.optimization});
    // Fatal, because the comparison further down needs app.elf from this build.
    ASSERT_EQ(make.status, 0) << t.what << "\n" << make.out.toStdString() << make.err.toStdString();
    for (const char *made : {"main.o", "util.o", "table.o", "start.o", "libutil.a", "app.elf"})
      EXPECT_TRUE(QFile::exists(build + "/" + made)) << t.what << " " << made;
    // Nothing is left beside the outputs.
    for (const char *gone : {"main.asm", "util.asm", "app.ld"})
      EXPECT_FALSE(QFile::exists(build + "/" + gone)) << t.what << " " << gone;

    // The same sources through the GCC driver, with the code-generation
    // options every compile of the project system gives.
    const QStringList target = QString(t.gcc).split(' ');
    // SCALE=3 differs from the default of 2 in config.h, so a define lost on the way changes the
    // code of step() and shows up in the comparison.
    const QStringList flags = QStringList{QString("-O") + t.optimization,
                                          "-I../include",
                                          "-DSCALE=3",
                                          "-ffunction-sections",
                                          "-fdata-sections",
                                          "-fno-builtin",
                                          "-fshort-enums",
                                          "-fno-common",
                                          "-std=gnu99"};
    for (const char *name : {"main", "util", "table"}) {
      const ToolRun c =
          runIn(reference, CC_ARM_GCC,
                target + flags + QStringList{"-c", QString("../src/") + name + ".c", "-o", QString(name) + ".o"});
      ASSERT_EQ(c.status, 0) << c.err.toStdString();
    }
    // The assembler source gets the target options alone; the optimization, include and define
    // flags are for the C files.
    ASSERT_EQ(runIn(reference, CC_ARM_GCC, target + QStringList{"-c", "../src/start.s", "-o", "start.o"}).status, 0);
    ASSERT_EQ(runIn(reference, "arm-none-eabi-ar", {"rcs", "libutil.a", "util.o", "table.o"}).status, 0);
    // The archive stands last because the linker takes from it what is still undefined at that
    // point, here accumulate and table from main.o. Section collection starts from the entry point
    // and the symbols named with -u: _vectors stays, while unused() in main.c is dropped.
    const ToolRun link =
        runIn(reference, CC_ARM_GCC,
              target + QStringList{"-nostdlib", "-T", "../script.ld", "-Wl,-e,reset_handler", "-Wl,--gc-sections",
                                   "-Wl,-u,_vectors", "-o", "app.elf", "main.o", "start.o", "libutil.a"});
    ASSERT_EQ(link.status, 0) << link.err.toStdString();

    // Extracts the bytes of .text alone. Symbol tables and other sections may differ between the
    // two builds without the code being different.
    for (const QString &dir : {build, reference})
      ASSERT_EQ(runIn(dir, CC_ARM_OBJCOPY, {"-O", "binary", "-j", ".text", "app.elf", "text.bin"}).status, 0);
    const QByteArray ours = readFile(build + "/text.bin");
    const QByteArray theirs = readFile(reference + "/text.bin");
    // Two empty files would compare equal, so the size is checked before the content.
    EXPECT_GT(ours.size(), 16) << t.what;
    // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not pages of binary
    // data.
    EXPECT_TRUE(ours == theirs) << t.what << ": " << ours.size() << " bytes against " << theirs.size();
  }
}

// The steps build on one another: each run compares against the object and the record that the run
// before it left, so they can't be reordered.
TEST_F(CcProgramTest, MakeStyleAvoidanceRebuildsOnlyWhatIsOutOfDate)
{
  write("add.c", "#include \"add.h\"\nint add(int a, int b) { return a + b + BIAS; }\n");
  write("add.h", "#define BIAS 1\n");
  // The same list is used again and again, because the options count when cc decides whether the
  // object is up to date.
  const QStringList compile{"-make", "-cpu=Cortex-M3", "-c", "add.c"};
  ToolRun first = runCc(compile);
  ASSERT_EQ(first.status, 0) << first.out.toStdString() << first.err.toStdString();
  EXPECT_TRUE(first.out.contains("Compiling 'add.c'")) << first.out.toStdString();
  ASSERT_TRUE(QFile::exists(work + "/add.o"));
  // The dependency file names the header.
  EXPECT_TRUE(readFile(work + "/add.d").contains("add.h")) << readFile(work + "/add.d").toStdString();

  const ToolRun again = runCc(compile);
  EXPECT_EQ(again.status, 0);
  EXPECT_FALSE(again.out.contains("Compiling")) << again.out.toStdString();

  // A newer header makes the object out of date.
  QFile header(work + "/add.h");
  // setFileTime needs an open file, and ReadWrite opens it without truncating, so the time changes
  // and the content does not.
  ASSERT_TRUE(header.open(QIODevice::ReadWrite));
  // Five seconds ahead puts the header clearly after the object, even if both were written within
  // one tick of the file system's clock.
  ASSERT_TRUE(header.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
  header.close();
  const ToolRun touched = runCc(compile);
  EXPECT_EQ(touched.status, 0);
  EXPECT_TRUE(touched.out.contains("Compiling 'add.c'")) << touched.out.toStdString();

  // Other options rebuild too: the object was built by other commands.
  // (The header back in the past first, so that its time decides nothing.)
  ASSERT_TRUE(header.open(QIODevice::ReadWrite));
  // The header was stamped five seconds ahead, so it could still be newer than the object just
  // built. Sixty seconds back puts it before that object.
  ASSERT_TRUE(header.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
  header.close();
  // Confirms that the object now counts as up to date, so the rebuild that follows can be put down
  // to the options.
  const ToolRun same = runCc(compile);
  EXPECT_FALSE(same.out.contains("Compiling")) << same.out.toStdString();
  // BIAS2 is a macro that add.c doesn't use, so the code would come out the same. The rebuild
  // follows from the changed command line alone.
  const ToolRun other = runCc({"-make", "-cpu=Cortex-M3", "-DBIAS2", "-c", "add.c"});
  EXPECT_EQ(other.status, 0);
  EXPECT_TRUE(other.out.contains("Compiling 'add.c'")) << other.out.toStdString();
  // Going back to the first options compiles again: what counts is the command of the latest
  // build, not whether these options were ever used before.
  const ToolRun back = runCc(compile);
  EXPECT_TRUE(back.out.contains("Compiling 'add.c'")) << back.out.toStdString();

  // Without -make every run compiles, and leaves no record of it: the next
  // make-style run builds again.
  const ToolRun always = runCc({"-cpu=Cortex-M3", "-c", "add.c"});
  EXPECT_EQ(always.status, 0);
  EXPECT_TRUE(always.out.contains("Compiling 'add.c'")) << always.out.toStdString();
  EXPECT_FALSE(QFile::exists(work + "/.add.o.cmd"));
  const ToolRun after = runCc(compile);
  EXPECT_TRUE(after.out.contains("Compiling 'add.c'")) << after.out.toStdString();
}

TEST_F(CcProgramTest, DebugInformationFollowsG)
{
  write("add.c", goodSource);
  // Pairs the options with whether the object must hold debug information; the first row is the
  // default without any -g.
  const struct
  {
    QStringList options;
    bool debug;
  } rows[] = {{{}, false}, {{"-g"}, true}, {{"-g1"}, true}};
  for (const auto &row : rows) {
    // Without -make the compile is not skipped, so add.o is replaced in each round and readelf
    // looks at the object of the current row.
    const ToolRun r = runCc(row.options + QStringList{"-cpu=Cortex-M3", "-c", "add.c"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const ToolRun sections = programtest::run("arm-none-eabi-readelf", {"-S", "add.o"}, work);
    EXPECT_EQ(sections.out.contains(".debug_info"), row.debug) << row.options.join(' ').toStdString();
  }
}

TEST_F(CcProgramTest, LinkOptionsReachTheLinker)
{
  // Copied into the work directory itself. The compiles below then leave main.o and the others
  // beside script.ld, where the link names them without a path.
  copyTree(fixture, work);
  for (const char *name : {"src/main.c", "src/util.c", "src/table.c", "src/start.s"}) {
    const ToolRun c = runCc({"-cpu=Cortex-M3", "-Thumb", "-O1", "-Iinclude", "-c", name});
    ASSERT_EQ(c.status, 0) << name << c.err.toStdString();
  }
  // The options are chosen for traces that can be checked: -e step as the entry point,
  // -dSTACK_SIZE as an absolute symbol, -M as app.map and -Fhex as app.hex.
  const ToolRun link = runCc({"-cpu=Cortex-M3", "-Thumb", "-M", "-Fhex", "-dSTACK_SIZE=0x400", "-Kstep", "-e", "step",
                              "-o", "app.elf", "main.o", "util.o", "table.o", "start.o", "-xld", "script.ld", "-l-"});
  ASSERT_EQ(link.status, 0) << link.out.toStdString() << link.err.toStdString();
  const QString symbols =
      QString::fromLatin1(programtest::run("arm-none-eabi-readelf", {"-h", "-s", "-W", "app.elf"}, work).out);
  // Takes the address of step from its symbol table row, where readelf prints eight hexadecimal
  // digits.
  const QRegularExpressionMatch step =
      QRegularExpression(" ([0-9a-f]{8}) +\\d+ FUNC +GLOBAL +DEFAULT +\\d+ step\n").match(symbols);
  ASSERT_TRUE(step.hasMatch()) << symbols.toStdString();
  // The header shows the entry point without leading zeros, so the captured text goes through a
  // number: 00000041 becomes 41. The lowest bit marks Thumb code in both places and needs no
  // masking.
  EXPECT_TRUE(symbols.contains("Entry point address:               0x" +
                               QString::number(step.captured(1).toUInt(nullptr, 16), 16)))
      << symbols.toStdString();
  // The value 0x400 given on the command line appears as eight digits, with ABS showing that the
  // symbol belongs to no section.
  EXPECT_TRUE(symbols.contains(QRegularExpression("00000400 +0 NOTYPE +GLOBAL +DEFAULT +ABS STACK_SIZE")))
      << symbols.toStdString();
  EXPECT_TRUE(QFile::exists(work + "/app.map"));
  // The additional output is what objcopy makes of the program.
  ASSERT_EQ(programtest::run(CC_ARM_OBJCOPY, {"-O", "ihex", "app.elf", "reference.hex"}, work).status, 0);
  // Checked first, because two empty files would also pass the comparison that follows.
  EXPECT_FALSE(readFile(work + "/app.hex").isEmpty());
  EXPECT_EQ(readFile(work + "/app.hex"), readFile(work + "/reference.hex"));
}

TEST_F(CcProgramTest, CompileErrorsPassThroughAndLeaveNoObject)
{
  write("bad.c", badSource);
  const ToolRun r = runCc({"-c", "bad.c"});
  EXPECT_EQ(r.status, 1);
  const QString err = QString::fromLocal8Bit(r.err);
  // The name must start a line and appear as it was given on the command line, with no directory
  // in front of it.
  EXPECT_TRUE(err.contains(QRegularExpression("(^|\\n)bad\\.c:1:\\d+: error: 'undefined_name' undeclared")))
      << r.err.toStdString();
  EXPECT_TRUE(err.contains(QRegularExpression("\\nbad\\.c:2:\\d+: error: expected ")));
  // Two errors were reported above, yet the count is 1: it stands for the failed compile and not
  // for the single diagnostics.
  EXPECT_TRUE(err.endsWith("\nThere were 1 build errors\n")) << r.err.toStdString();
  // The failed compile leaves neither an object nor an intermediate file in the work directory.
  EXPECT_EQ(files(), QStringList{"bad.c"});

  // With -nostderr the tool's messages come on standard output.
  const ToolRun quiet = runCc({"-nostderr", "-c", "bad.c"});
  EXPECT_EQ(quiet.status, 1);
  // The exact comparison shows that the diagnostics have moved away, while the closing count stays
  // on standard error.
  EXPECT_EQ(quiet.err, "There were 1 build errors\n");
  EXPECT_TRUE(quiet.out.contains("bad.c:1:")) << quiet.out.toStdString();
  EXPECT_EQ(files(), QStringList{"bad.c"});
}

TEST_F(CcProgramTest, WarningsAreSuppressedByWAndMadeErrorsByWe)
{
  write("warn.c", warningSource);
  // -Wall has to travel inside -Wc, to reach the compiler, since cc refuses a bare -Wall as an
  // unrecognised option.
  const ToolRun plain = runCc({"-Wc,-Wall", "-c", "warn.c"});
  EXPECT_EQ(plain.status, 0);
  EXPECT_TRUE(plain.err.contains("warning: unused variable 'unused'")) << plain.err.toStdString();
  // The removal proves that the object was there despite the warning, and it clears the directory
  // for the next run and for the file list at the end.
  EXPECT_TRUE(QFile::remove(work + "/warn.o"));

  const ToolRun suppressed = runCc({"-w", "-Wc,-Wall", "-c", "warn.c"});
  EXPECT_EQ(suppressed.status, 0);
  EXPECT_EQ(suppressed.err, "");
  EXPECT_TRUE(QFile::remove(work + "/warn.o"));

  const ToolRun errors = runCc({"-we", "-Wc,-Wall", "-c", "warn.c"});
  EXPECT_EQ(errors.status, 1);
  EXPECT_TRUE(errors.err.contains("warn.c:1:")) << errors.err.toStdString();
  // The same diagnostic as in the first run, now reported as an error. The run fails and no object
  // is left.
  EXPECT_TRUE(errors.err.contains("error: unused variable 'unused'")) << errors.err.toStdString();
  EXPECT_TRUE(errors.err.endsWith("There were 1 build errors\n"));
  EXPECT_EQ(files(), QStringList{"warn.c"});
}

TEST_F(CcProgramTest, OptionErrorsStopTheRunBeforeAnyBuild)
{
  write("a.c", goodSource);
  // Without -c the run would go on to link, and a link has to be told the name of its output.
  const ToolRun noOutput = runCc({"a.c"});
  EXPECT_EQ(noOutput.status, 1);
  EXPECT_EQ(noOutput.err, QFile::encodeName(cc) + ": error: -o option required\n");
  EXPECT_EQ(noOutput.out, "");

  // Three faulty options in one run: all are reported, in the order of the command line. "hard" is
  // refused although "Hard" is in the list, so case counts.
  const ToolRun several = runCc({"-Ox", "-fpabi=hard", "-Wall", "-c", "a.c"});
  EXPECT_EQ(several.status, 1);
  const QByteArray program = QFile::encodeName(cc);
  EXPECT_EQ(several.err, program + ": error: x unsupported optimization level\n" + program +
                             ": error: hard unsupported - choose from:\nSoft\nSoftFP\nHard\nNone\n" + program +
                             ": error: unrecognised option -Wall\n");
  EXPECT_EQ(several.out, "");
  EXPECT_EQ(files(), QStringList{"a.c"});
}

// A compile or preprocessing run given no file fails as the GNU driver's
// does, where it used to end with status 0 having done nothing.
TEST_F(CcProgramTest, CompileWithoutAFileFailsAsTheGccDriverDoes)
{
  ASSERT_FALSE(QString(CC_ARM_GCC).isEmpty()) << "arm-none-eabi-gcc is not installed";
  write("a.c", goodSource);
  // In the last case a.c belongs to -o and is no input, so there is still nothing to compile.
  for (const QStringList &arguments : {QStringList{"-c"}, QStringList{"-E"}, QStringList{"-c", "-o", "a.c"}}) {
    const ToolRun reference = programtest::run(CC_ARM_GCC, arguments, work);
    // Makes sure that GCC refuses the line too. Its exact status is left open, while cc must
    // return 1.
    ASSERT_NE(reference.status, 0) << arguments.join(' ').toStdString();
    const ToolRun run = runCc(arguments);
    EXPECT_EQ(run.status, 1) << arguments.join(' ').toStdString();
    EXPECT_EQ(run.err, QFile::encodeName(cc) + ": error: no input files\n") << arguments.join(' ').toStdString();
    EXPECT_EQ(files(), QStringList{"a.c"});
    QFile source(work + "/a.c");
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // The source named as the output must be neither overwritten nor removed by the failing run.
    EXPECT_EQ(source.readAll(), goodSource);
  }
}

TEST_F(CcProgramTest, DryRunShowsTheCommandsAndRunsNone)
{
  // Both sources define add, which a real link would refuse as a duplicate. In a dry run this
  // doesn't matter, as nothing is linked.
  write("a.c", goodSource);
  write("b.c", goodSource);
  write("script.ld", readFile(fixture + "/script.ld"));
  const ToolRun r = runCc({"-n", "-cpu=Cortex-M3", "-o", "app.elf", "a.c", "b.c", "-xld", "script.ld", "-l-"});
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(r.err, "");
  const QStringList lines = QString::fromLocal8Bit(r.out).split('\n');
  // Counts the shown lines whose program is the given tool. Comparing the whole path keeps a short
  // name such as "as" from matching text elsewhere in a line.
  auto commands = [&lines](const QString &tool) {
    int n = 0;
    for (const QString &line : lines)
      if (programtest::shownProgram(line) == QStringLiteral(MORVALEN_INSTALL_TREE "/gcc/arm-none-eabi/bin/") + tool)
        ++n;
    return n;
  };
  // Two C sources take two compiler and two assembler steps, followed by one link.
  EXPECT_EQ(commands("cc1"), 2) << r.out.toStdString();
  EXPECT_EQ(commands("as"), 2);
  EXPECT_EQ(commands("ld"), 1);
  EXPECT_TRUE(r.out.contains(" a.c -o ")) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("-o app.elf")) << r.out.toStdString();
  EXPECT_EQ(files(), (QStringList{"a.c", "b.c", "script.ld"}));
}

TEST_F(CcProgramTest, PreprocessingWritesTheLastFileOnly)
{
  // The two files define TWICE differently, as a product here and as a sum in second.h, so the
  // expanded text tells which definition was used.
  write("first.c", "#define TWICE(x) ((x) * 2)\nint first = TWICE(VALUE);\n");
  write("second.c", "#include \"second.h\"\nint second = TWICE(VALUE);\n");
  write("inc/second.h", "#define TWICE(x) ((x) + (x))\n");
  const ToolRun r = runCc({"-E", "-cpu=Cortex-M3", "-Iinc", "-DVALUE=21", "first.c", "second.c"});
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(r.out.contains("first")) << r.out.toStdString();

  // The code lines are those the GCC driver's preprocessor gives.
  const ToolRun reference =
      programtest::run(CC_ARM_GCC, {"-E", "-mcpu=cortex-m3", "-mthumb", "-Iinc", "-DVALUE=21", "second.c"}, work);
  ASSERT_EQ(reference.status, 0);
  // Keeps the code lines alone. Blank lines and the # line markers, which carry file names, may
  // differ between the two preprocessors.
  auto code = [](const QByteArray &text) {
    QStringList lines;
    for (const QString &line : QString::fromLocal8Bit(text).split('\n'))
      if (!line.isEmpty() && !line.startsWith('#'))
        lines << line;
    return lines;
  };
  EXPECT_EQ(code(r.out), QStringList{"int second = ((21) + (21));"});
  EXPECT_EQ(code(r.out), code(reference.out));
  // Every line is the preprocessor's: no progress line is mixed in.
  for (const QString &line : QString::fromLocal8Bit(r.out).split('\n'))
    EXPECT_TRUE(line.isEmpty() || line.startsWith('#') || line.startsWith("int second")) << line.toStdString();
  EXPECT_EQ(files(), (QStringList{"first.c", "inc/second.h", "second.c"}));

  // With -n the command is shown and nothing is preprocessed; a file that
  // has the name of the preprocessor's output stays as it is.
  write("second_PP.c", "kept\n");
  // Leaves out -Iinc, so second.h could not be found if the preprocessor ran; the status of 0 fits
  // a run that just shows the command.
  const ToolRun shown = runCc({"-n", "-E", "-DVALUE=21", "first.c", "second.c"});
  EXPECT_EQ(shown.status, 0);
  EXPECT_TRUE(shown.out.contains(" -E ")) << shown.out.toStdString();
  EXPECT_TRUE(shown.out.contains("second.c -o ")) << shown.out.toStdString();
  EXPECT_FALSE(shown.out.contains("first.c"));
  EXPECT_FALSE(shown.out.contains("int second"));
  // (Its content is no line of the output; the paths shown may hold any
  // word.)
  EXPECT_FALSE(shown.out.split('\n').contains("kept")) << shown.out.toStdString();
  EXPECT_EQ(readFile(work + "/second_PP.c"), "kept\n");
  // Removed so that the file lists below can again be compared exactly.
  ASSERT_TRUE(QFile::remove(work + "/second_PP.c"));
  EXPECT_EQ(files(), (QStringList{"first.c", "inc/second.h", "second.c"}));

  // A file that does not preprocess fails the run.
  write("broken.c", "#include \"missing.h\"\n");
  const ToolRun broken = runCc({"-E", "broken.c"});
  EXPECT_EQ(broken.status, 1);
  EXPECT_TRUE(broken.err.contains("broken.c:1:")) << broken.err.toStdString();
  EXPECT_TRUE(broken.err.endsWith("There were 1 build errors\n"));
  EXPECT_EQ(files(), (QStringList{"broken.c", "first.c", "inc/second.h", "second.c"}));
}

TEST_F(CcProgramTest, LinkWithoutALinkerScriptFails)
{
  write("a.c", goodSource);
  const ToolRun r = runCc({"-cpu=Cortex-M3", "-o", "app.elf", "a.c"});
  EXPECT_EQ(r.status, 1);
  // The reason comes on standard output, while the closing count goes to standard error.
  EXPECT_TRUE(r.out.contains("no linker script or memory map file specified")) << r.out.toStdString();
  EXPECT_TRUE(r.err.endsWith("There were 1 build errors\n")) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(work + "/app.elf"));
}

TEST_F(CcProgramTest, FileTypeOptionsOverrideTheExtension)
{
  write("code.txt", goodSource);
  write("start.txt", readFile(fixture + "/src/start.s"));
  // Each -x option sets the type for the file that follows, so the two .txt files are compiled as
  // C and assembled. The objects take the base name with .o.
  const ToolRun r = runCc({"-cpu=Cortex-M3", "-c", "-xc", "code.txt", "-xasm", "start.txt"});
  EXPECT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
  EXPECT_EQ(files(), (QStringList{"code.o", "code.txt", "start.o", "start.txt"}));
  const ToolRun symbols = programtest::run("arm-none-eabi-nm", {"code.o", "start.o"}, work);
  EXPECT_TRUE(symbols.out.contains(" T add\n")) << symbols.out.toStdString();
  EXPECT_TRUE(symbols.out.contains(" _vectors\n")) << symbols.out.toStdString();

  // Objects and linker scripts of any name link when their type is given.
  ASSERT_TRUE(QFile::rename(work + "/start.o", work + "/vectors.obj"));
  write("link.txt", readFile(fixture + "/script.ld"));
  // The reset_handler of main.c is not part of this link, so -d gives that name the address of
  // add, which is also the entry point. The -xo type covers vectors.obj, whose extension says
  // nothing about it.
  const ToolRun link = runCc({"-cpu=Cortex-M3", "-e", "add", "-dreset_handler=add", "-o", "app.elf", "-xo",
                              "vectors.obj", "code.o", "-xld", "link.txt", "-l-"});
  EXPECT_EQ(link.status, 0) << link.out.toStdString() << link.err.toStdString();
  const ToolRun linked = programtest::run("arm-none-eabi-nm", {"app.elf"}, work);
  // The vector table must sit at address 0, which shows that link.txt was really used as the
  // linker script.
  EXPECT_TRUE(linked.out.contains("00000000 T _vectors\n")) << linked.out.toStdString();
  EXPECT_TRUE(linked.out.contains(" T add\n")) << linked.out.toStdString();
}

} // namespace

// A directory given as an option file is refused with its name, as the GCC
// driver refuses "@dir", and nothing is compiled, whatever else the command
// line names.
TEST_F(CcProgramTest, DirectoryAsOptionFileIsAnError)
{
  write("src/add.c", goodSource);
  ASSERT_TRUE(QDir().mkpath(work + "/opts"));
  // The directory is named alone, between other options, and by an absolute path with a trailing
  // slash.
  const QStringList lines[] = {
      {"@opts"},
      {"-cpu=Cortex-M3", "-c", "@opts", "src/add.c"},
      {"-cpu=Cortex-M3", "@" + work + "/opts/", "-c", "src/add.c"},
  };
  for (const QStringList &arguments : lines) {
    const ToolRun r = runCc(arguments);
    // Finds the @ word of the line; without its @ it must come back in the message just as it was
    // typed, so the trailing slash of the last case stays.
    const QString word = arguments.filter(QRegularExpression("^@")).first();
    EXPECT_EQ(r.status, 1) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(r.err).startsWith(cc + ": error: can't open indirect file " + word.mid(1) +
                                                    ": Is a directory\n"))
        << r.err.toStdString();
    EXPECT_EQ(files(), (QStringList{"src/add.c"})) << r.out.toStdString();
  }
  // Shows that the GCC driver ends with the same status for such a line, though its wording
  // differs.
  const ToolRun gcc = programtest::run("arm-none-eabi-gcc", {"-c", "@opts", "src/add.c"}, work);
  EXPECT_EQ(gcc.status, 1);
  EXPECT_TRUE(gcc.err.contains("@-file refers to a directory")) << gcc.err.toStdString();
}
