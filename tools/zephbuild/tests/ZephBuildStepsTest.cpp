#include "ProgramTestSupport.h"
#include "ZephBuildTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>

// What a build step depends on besides its files (the solution's values,
// macros, the command line), builds stopped by a signal, listings that
// change nothing, and libraries whose members went away: zephbuild run from
// the installation, as a user runs it.

using namespace programtest;

namespace {

const QString install = QStringLiteral(MORVALEN_INSTALL_TREE);
const QString zephbuild = install + "/bin/zephbuild";
const QString sample = install + "/samples/hello";

std::string text(const ToolRun &r)
{
  return (r.out + "\n--- stderr ---\n" + r.err).toStdString();
}

// Every file below the directory with its size and modification time.
QMap<QString, QString> snapshot(const QString &directory)
{
  QMap<QString, QString> files;
  QDirIterator it(directory, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QFileInfo info(path);
    files[path] = QString::number(info.size()) + " " +
                  QString::number(info.lastModified().toMSecsSinceEpoch()) + " " +
                  QString::number(info.isDir());
  }
  return files;
}

class StepsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(tmp.isValid());
    dir = tmp.path() + "/work";
    user = tmp.path() + "/user";
    QDir().mkpath(dir);
  }

  ToolRun zb(QStringList arguments)
  {
    arguments.prepend(user);
    arguments.prepend("-rootuserdir");
    return run(zephbuild, arguments, dir, 300000);
  }

  void copySample()
  {
    for (const QString &name : QDir(sample).entryList(QDir::Files))
      ASSERT_TRUE(QFile::copy(sample + "/" + name, dir + "/" + name)) << name.toStdString();
  }

  void edit(const QString &file, const QString &from, const QString &to)
  {
    QString t = QString::fromUtf8(readFile(dir + "/" + file));
    ASSERT_TRUE(t.contains(from)) << from.toStdString();
    t.replace(from, to);
    // A new modification time even on a coarse clock.
    QThread::msleep(10);
    ASSERT_TRUE(writeFile(dir + "/" + file, t.toUtf8()));
  }

  // A library of several C files (one of them in a dynamic folder, one not
  // used by the program) and a program that uses it: the hello example's
  // memory map, placement and start-up code.
  void makeLibrarySolution(int files)
  {
    copySample();
    QDir().mkpath(dir + "/lib/dyn");
    QString fileEntries, declarations, calls;
    for (int i = 0; i < files; ++i) {
      QByteArray body;
      // Enough code that each compile takes a while.
      for (int f = 0; f < 40; ++f)
        body += "int f" + QByteArray::number(i) + "_" + QByteArray::number(f) +
                "(int x)\n{\n  int s = 0;\n  for (int k = 0; k < x; ++k)\n    s += (k * " +
                QByteArray::number(f + i) + ") ^ (s >> 3);\n  return s;\n}\n";
      body += "int f" + QByteArray::number(i) + "(int x)\n{\n  return f" + QByteArray::number(i) +
              "_0(x) + f" + QByteArray::number(i) + "_39(x);\n}\n";
      ASSERT_TRUE(writeFile(dir + QString("/lib/f%1.c").arg(i), body));
      fileEntries += QString("    <file file_name=\"lib/f%1.c\" />\n").arg(i);
      declarations += QString("int f%1(int);\n").arg(i);
      calls += QString("  s += f%1(%1);\n").arg(i);
    }
    ASSERT_TRUE(writeFile(dir + "/lib/extra.c", "int extra(void)\n{\n  return 7;\n}\n"));
    ASSERT_TRUE(writeFile(dir + "/lib/dyn/d1.c", "int d1(void)\n{\n  return 1;\n}\n"));
    ASSERT_TRUE(writeFile(dir + "/lib/dyn/d2.c", "int d2(void)\n{\n  return 2;\n}\n"));
    ASSERT_TRUE(writeFile(dir + "/app.c", (declarations + "int main(void)\n{\n  int s = 0;\n" + calls +
                                           "  return s & 0x7f;\n}\n")
                                              .toUtf8()));
    const QString core = "      arm_architecture=\"v7M\"\n      arm_core_type=\"Cortex-M3\"\n"
                         "      arm_endian=\"Little\"\n      arm_fpu_type=\"None\"\n"
                         "      arm_instruction_set=\"Thumb\"\n";
    const QString kqp =
        "<!DOCTYPE Sarnel_Project_File>\n<solution Name=\"libs\" target=\"8\" version=\"2\">\n"
        "  <project Name=\"lib\">\n    <configuration\n      Name=\"Common\"\n" + core +
        "      project_type=\"Library\" />\n" + fileEntries +
        "    <file file_name=\"lib/extra.c\" />\n"
        "    <folder Name=\"dyn\" filter=\"*.c\" path=\"lib/dyn\" recurse=\"No\" />\n"
        "  </project>\n"
        "  <project Name=\"app\">\n    <configuration\n      Name=\"Common\"\n" + core +
        "      arm_linker_stack_size=\"1024\"\n      link_include_standard_libraries=\"No\"\n"
        "      project_dependencies=\"lib\"\n      project_type=\"Executable\" />\n"
        "    <file file_name=\"app.c\" />\n    <file file_name=\"startup.s\" />\n"
        "    <file file_name=\"memory_map.xml\" />\n    <file file_name=\"placement.xml\" />\n"
        "  </project>\n"
        "  <configuration Name=\"Debug\" build_debug_information=\"Yes\" gcc_optimization_level=\"Level 2\" />\n"
        "</solution>\n";
    ASSERT_TRUE(writeFile(dir + "/libs.kqp", kqp.toUtf8()));
  }

  // The outputs of the library solution, by name.
  QMap<QString, QByteArray> outputs()
  {
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      if (path.endsWith(".o") || path.endsWith(".a") || path.endsWith(".elf"))
        files[path.mid(dir.size() + 1)] = readFile(path);
    }
    return files;
  }

  QString archive()
  {
    QDirIterator it(dir, {"*.a"}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
  }

  QStringList members()
  {
    const ToolRun r = run("arm-none-eabi-ar", {"t", archive()});
    return QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
  }

  QTemporaryDir tmp;
  QString dir, user;
};

} // namespace

// A value changed in the solution file, a macro given with -D, a property
// given on the command line: each rebuilds what it reaches, and the program
// equals one built from nothing with the same values.
TEST_F(StepsTest, ChangedValuesRebuildWhatTheyReach)
{
  copySample();
  edit("hello.kqp", "c_preprocessor_definitions=\"DEBUG\"", "c_preprocessor_definitions=\"DEBUG;PROJ_ID=3\"");
  const QString elf = dir + "/hello Debug/hello.elf";
  ToolRun r = zb({"-config", "Debug", "hello.kqp"});
  ASSERT_EQ(r.status, 0) << text(r);
  r = zb({"-config", "Debug", "hello.kqp"});
  EXPECT_EQ(groups(r.out), QStringList()) << text(r);

  auto clean = [&](const QStringList &extra) {
    const QByteArray built = readFile(elf);
    QDir(dir + "/hello Debug").removeRecursively();
    const ToolRun fresh = zb(QStringList{"-config", "Debug"} + extra + QStringList{"hello.kqp"});
    EXPECT_EQ(fresh.status, 0) << text(fresh);
    return built == readFile(elf) && !built.isEmpty();
  };
  const QStringList all = {"Assembling 'startup.s'", "Compiling 'main.c'", "Compiling 'stats.c'",
                           "Linking hello.elf"};
  const QStringList compiles = {"Compiling 'main.c'", "Compiling 'stats.c'", "Linking hello.elf"};

  // A project define: every compile and assembly takes it.
  edit("hello.kqp", "PROJ_ID=3", "PROJ_ID=4");
  r = zb({"-config", "Debug", "hello.kqp"});
  EXPECT_EQ(r.status, 0) << text(r);
  EXPECT_EQ(groups(r.out), all) << text(r);
  EXPECT_TRUE(clean({}));

  // The optimisation level of the configuration: the C compiles.
  edit("hello.kqp", "gcc_optimization_level=\"None\"", "gcc_optimization_level=\"Level 2\"");
  r = zb({"-config", "Debug", "hello.kqp"});
  EXPECT_EQ(groups(r.out), compiles) << text(r);
  EXPECT_TRUE(clean({}));
  r = zb({"-config", "Debug", "hello.kqp"});
  EXPECT_EQ(groups(r.out), QStringList()) << text(r);

  // A stack size: a symbol of the generated linker script, so the script
  // is made again and the program linked with it; the symbol in the
  // program is the new size by nm.
  edit("hello.kqp", "arm_linker_stack_size=\"1024\"", "arm_linker_stack_size=\"2048\"");
  r = zb({"-config", "Debug", "hello.kqp"});
  EXPECT_EQ(r.status, 0) << text(r);
  EXPECT_EQ(groups(r.out), (QStringList{"Generating linker script 'hello.ld'", "Linking hello.elf"})) << text(r);
  const ToolRun nm = run("arm-none-eabi-nm", {elf});
  EXPECT_TRUE(QString::fromUtf8(nm.out).contains(QRegularExpression("(^|\n)0*800 A __STACKSIZE__\n")))
      << nm.out.toStdString();
  EXPECT_TRUE(clean({}));
  r = zb({"-config", "Debug", "hello.kqp"});
  EXPECT_EQ(groups(r.out), QStringList()) << text(r);

  // A -D macro that a define reads, with the fallback written in the file.
  edit("hello.kqp", "PROJ_ID=4", "PROJ_ID=$(ID:4)");
  r = zb({"-config", "Debug", "hello.kqp"});
  EXPECT_EQ(groups(r.out), QStringList()) << "the fallback is the old value" << text(r);
  r = zb({"-config", "Debug", "-D", "ID=5", "hello.kqp"});
  EXPECT_EQ(groups(r.out), all) << text(r);
  r = zb({"-config", "Debug", "-D", "ID=5", "-echo", "hello.kqp"});
  EXPECT_EQ(groups(r.out), QStringList()) << text(r);
  EXPECT_TRUE(clean({"-D", "ID=5"}));
  r = zb({"-config", "Debug", "hello.kqp"});
  EXPECT_EQ(groups(r.out), all) << "back to the fallback" << text(r);

  // A property given on the command line.
  r = zb({"-config", "Debug", "-project", "hello", "-property", "gcc_optimization_level=Level 1", "hello.kqp"});
  EXPECT_EQ(groups(r.out), compiles) << text(r);
  r = zb({"-config", "Debug", "-project", "hello", "-property", "gcc_optimization_level=Level 1", "hello.kqp"});
  EXPECT_EQ(groups(r.out), QStringList()) << text(r);

  // Another root user directory: its packages' include directory is on
  // every compile's command line.
  r = zb({"-config", "Debug", "-rootuserdir", tmp.path() + "/other user", "hello.kqp"});
  EXPECT_EQ(groups(r.out), all) << text(r);
  r = zb({"-config", "Debug", "-rootuserdir", tmp.path() + "/other user", "hello.kqp"});
  EXPECT_EQ(groups(r.out), QStringList()) << text(r);
}

// The same -D value reaches $(NAME:fallback) written in the solution file
// and given with -property, and the fallback holds without it.
TEST_F(StepsTest, FallbackInTheSolutionFileTakesTheCommandLineMacro)
{
  copySample();
  edit("hello.kqp", "c_preprocessor_definitions=\"DEBUG\"", "c_preprocessor_definitions=\"DEBUG;VAL=$(FOO:1)\"");
  struct Case
  {
    QStringList arguments;
    const char *define;
  } cases[] = {
      {{}, " -DVAL=1 "},
      {{"-D", "FOO=7"}, " -DVAL=7 "},
      {{"-D", "FOO=7", "-property", "c_preprocessor_definitions=DEBUG;VAL=$(FOO:1)"}, " -DVAL=7 "},
      {{"-property", "c_preprocessor_definitions=DEBUG;VAL=$(FOO:1)"}, " -DVAL=1 "},
  };
  for (const Case &c : cases) {
    const ToolRun r = zb(QStringList{"-config", "Debug", "-show", "-threadnum", "1"} + c.arguments +
                         QStringList{"hello.kqp"});
    EXPECT_EQ(r.status, 0) << text(r);
    EXPECT_TRUE(r.out.contains(c.define)) << c.define << text(r);
  }
}

// A macro defined nowhere is named in a warning and gives nothing.
TEST_F(StepsTest, UnknownMacroIsReportedAndExpandsToNothing)
{
  copySample();
  edit("hello.kqp", "c_preprocessor_definitions=\"DEBUG\"", "c_preprocessor_definitions=\"DEBUG;APP=$(APPID)\"");
  const ToolRun r = zb({"-config", "Debug", "-show", "-threadnum", "1", "hello.kqp"});
  EXPECT_EQ(r.status, 0) << text(r);
  EXPECT_EQ(r.out.count("warning: unknown macro $(APPID) expands to nothing\n"), 1) << text(r);
  EXPECT_FALSE(r.out.contains("$(APPID)'") || r.out.contains("-DAPP=$(APPID)")) << text(r);
  EXPECT_TRUE(r.out.contains(" -DAPP= ")) << text(r);
}

// The listing can be pasted into a shell: sh reads back every word as it
// was, the ones with blanks and quotes too.
TEST_F(StepsTest, ShownCommandsAreShellWords)
{
  copySample();
  edit("hello.kqp", "c_preprocessor_definitions=\"DEBUG\"",
       "c_preprocessor_definitions=\"DEBUG;GREETING=&quot;it's&quot;\"");
  const ToolRun r = zb({"-config", "Debug", "-show", "-threadnum", "1", "hello.kqp"});
  ASSERT_EQ(r.status, 0) << text(r);
  QStringList lines;
  for (const QString &line : QString::fromUtf8(r.out).split('\n'))
    if (shownProgram(line).startsWith(install))
      lines << line.trimmed();
  ASSERT_GE(lines.size(), 6) << text(r);
  for (const QString &line : lines) {
    // The words as sh splits them, one per line.
    const ToolRun words = run("/bin/sh", {"-c", "for w in " + line + "; do printf '%s\\n' \"$w\"; done"});
    ASSERT_EQ(words.status, 0) << line.toStdString();
    const QStringList split = QString::fromUtf8(words.out).split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(split.first().startsWith(install)) << line.toStdString();
    if (split.first().endsWith("/cc1")) {
      EXPECT_TRUE(split.contains("-DGREETING=\"it's\"")) << line.toStdString();
      const int o = split.indexOf("-o");
      ASSERT_GE(o, 0);
      EXPECT_TRUE(split.value(o + 1).endsWith("/hello Debug/main.asm") ||
                  split.value(o + 1).endsWith("/hello Debug/stats.asm") ||
                  split.value(o + 1).endsWith("/hello Debug/startup_PP.s"))
          << line.toStdString();
    }
    if (split.first().endsWith("/ld"))
      EXPECT_TRUE(split.contains("hello Debug/main.o")) << line.toStdString();
  }
}

// Listing the commands changes nothing on disk: not on a fresh tree, not
// with the outputs out of date, not with -rebuild or -clean.
TEST_F(StepsTest, ShowChangesNothingOnDisk)
{
  makeLibrarySolution(2);
  const QMap<QString, QString> fresh = snapshot(dir);
  ToolRun r = zb({"-config", "Debug", "-show", "libs.kqp"});
  ASSERT_EQ(r.status, 0) << text(r);
  EXPECT_EQ(snapshot(dir), fresh);
  r = zb({"-config", "Debug", "libs.kqp"});
  ASSERT_EQ(r.status, 0) << text(r);
  ASSERT_FALSE(archive().isEmpty());
  QThread::msleep(10);
  ASSERT_TRUE(writeFile(dir + "/lib/f1.c", readFile(dir + "/lib/f1.c") + "\n"));
  const QMap<QString, QString> built = snapshot(dir);
  for (const QStringList &options : {QStringList{"-show"}, QStringList{"-show", "-rebuild"},
                                     QStringList{"-show", "-clean"}, QStringList{"-show", "-threadnum", "1"}}) {
    r = zb(QStringList{"-config", "Debug"} + options + QStringList{"libs.kqp"});
    EXPECT_EQ(r.status, 0) << text(r);
    EXPECT_EQ(snapshot(dir), built) << options.join(' ').toStdString();
  }
  bool archived = false;
  for (const QString &line : QString::fromUtf8(r.out).split('\n'))
    if (shownProgram(line).endsWith("/ar"))
      archived = archived || shellWords(line.trimmed()).value(1) == "-rcs";
  EXPECT_TRUE(archived) << text(r);
}

// A source gone from a library, from the solution file or from a dynamic
// folder, leaves the archive: it is made again from its members alone.
TEST_F(StepsTest, RemovedSourcesLeaveTheArchive)
{
  makeLibrarySolution(2);
  ToolRun r = zb({"-config", "Debug", "libs.kqp"});
  ASSERT_EQ(r.status, 0) << text(r);
  QStringList expected = {"f0.o", "f1.o", "extra.o", "d1.o", "d2.o"};
  expected.sort();
  QStringList now = members();
  now.sort();
  EXPECT_EQ(now, expected);

  edit("libs.kqp", "    <file file_name=\"lib/extra.c\" />\n", "");
  r = zb({"-config", "Debug", "libs.kqp"});
  EXPECT_EQ(r.status, 0) << text(r);
  EXPECT_TRUE(r.out.contains("Archiving ")) << text(r);
  expected.removeAll("extra.o");
  now = members();
  now.sort();
  EXPECT_EQ(now, expected);

  ASSERT_TRUE(QFile::remove(dir + "/lib/dyn/d2.c"));
  r = zb({"-config", "Debug", "libs.kqp"});
  EXPECT_EQ(r.status, 0) << text(r);
  expected.removeAll("d2.o");
  now = members();
  now.sort();
  EXPECT_EQ(now, expected);

  // And an unchanged library is left alone.
  r = zb({"-config", "Debug", "libs.kqp"});
  EXPECT_FALSE(r.out.contains("Archiving ")) << text(r);
}

// A build stopped by SIGINT, SIGTERM or SIGHUP at many points: it ends as
// the signal ends a program, its children stop, and the next build makes
// exactly what a build from nothing makes.
TEST_F(StepsTest, InterruptedBuildsLeaveNothingTakenForUpToDate)
{
  makeLibrarySolution(10);
  QElapsedTimer timer;
  timer.start();
  ToolRun r = zb({"-config", "Debug", "-threadnum", "4", "libs.kqp"});
  const qint64 whole = timer.elapsed();
  ASSERT_EQ(r.status, 0) << text(r);
  const QMap<QString, QByteArray> reference = outputs();
  ASSERT_GE(reference.size(), 15);

  const int signals_[] = {SIGINT, SIGTERM, SIGHUP};
  const int points = 8;
  int stopped = 0;
  for (int i = 0; i < points; ++i) {
    // From nothing, with the outputs of an earlier build, or only some of them.
    if (i % 2 == 0)
      QDir(dir + "/lib Debug").removeRecursively(), QDir(dir + "/app Debug").removeRecursively();
    else
      for (const QString &source : QDir(dir + "/lib").entryList({"f*.c"}))
        ASSERT_TRUE(writeFile(dir + "/lib/" + source, readFile(dir + "/lib/" + source)));
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(zephbuild, {"-rootuserdir", user, "-config", "Debug", "-threadnum", "4", "libs.kqp"});
    ASSERT_TRUE(p.waitForStarted());
    QThread::msleep(unsigned(20 + whole * (i + 1) / (points + 2)));
    const int number = signals_[i % 3];
    ::kill(pid_t(p.processId()), number);
    ASSERT_TRUE(p.waitForFinished(60000));
    if (p.exitStatus() == QProcess::CrashExit) {
      ++stopped;
      EXPECT_TRUE(p.readAllStandardError().contains("Build stopped by signal")) << i;
    }
    // No child of the stopped build is left writing.
    EXPECT_NE(run("pgrep", {"-f", dir + "/lib/f"}).status, 0) << i;
    r = zb({"-config", "Debug", "-threadnum", "4", "libs.kqp"});
    ASSERT_EQ(r.status, 0) << i << text(r);
    const QMap<QString, QByteArray> now = outputs();
    EXPECT_EQ(now.keys(), reference.keys()) << i;
    for (auto it = reference.cbegin(); it != reference.cend(); ++it)
      EXPECT_TRUE(now.value(it.key()) == it.value()) << i << " " << it.key().toStdString();
  }
  EXPECT_GE(stopped, points / 2);
}

// -gcc without ARMGCCDIR and ARMGCCPREFIX runs the arm-none-eabi-gcc the
// shell finds on the PATH; given with -D, they win.
TEST_F(StepsTest, GccToolchainFromThePathOrTheMacros)
{
  copySample();
  const ToolRun which = run("/bin/sh", {"-c", "command -v arm-none-eabi-gcc"});
  ASSERT_EQ(which.status, 0) << "arm-none-eabi-gcc is not on the PATH";
  const QString gcc = QString::fromUtf8(which.out).trimmed();
  ToolRun r = zb({"-config", "Debug", "-gcc", "-show", "-threadnum", "1", "hello.kqp"});
  EXPECT_EQ(r.status, 0) << text(r);
  EXPECT_TRUE(r.out.contains("\n  " + gcc.toUtf8() + " ")) << text(r);
  EXPECT_FALSE(r.out.contains("ARMGCC")) << text(r);
  r = zb({"-config", "Debug", "-gcc", "-show", "-threadnum", "1", "-D", "ARMGCCDIR=/opt/arm/bin", "-D",
          "ARMGCCPREFIX=arm-x-", "hello.kqp"});
  EXPECT_TRUE(r.out.contains("\n  /opt/arm/bin/arm-x-gcc ")) << text(r);
  // And the compiles run that compiler (the example's link needs the
  // generated linker script, which the GNU variant does not make).
  r = zb({"-config", "Debug", "-gcc", "hello.kqp"});
  EXPECT_TRUE(QFile::exists(dir + "/hello Debug/main.o")) << text(r);
  EXPECT_TRUE(QFile::exists(dir + "/hello Debug/startup.o")) << text(r);
  // Without start files and a linker script the driver's link ends well
  // but places nothing in memory (readelf shows no program headers): that
  // is an error, and no program is left.
  // (The entry symbol that no file defines: the project's reset_handler
  // would keep the start-up, which needs the script's symbols.)
  r = zb({"-config", "Debug", "-gcc", "-threadnum", "1", "-property",
          "linker_additional_options=-nostartfiles;--specs=nano.specs", "-property", "gcc_entry_point=_start",
          "hello.kqp"});
  EXPECT_EQ(r.status, 1) << text(r);
  EXPECT_TRUE(r.out.contains(": the linked program has no program headers; give the linker a script")) << text(r);
  EXPECT_TRUE(r.err.endsWith("There were 1 build errors\n")) << text(r);
  EXPECT_EQ(QDir(dir + "/hello Debug").entryList({"hello.elf", "hello.axf"}, QDir::Files), QStringList()) << text(r);
}

// -gcc's check that the linked program has something to load reads what
// the link made, on one job slot or several, from clean and straight after
// another build: a link without start files or script (whose output
// readelf -l shows without program headers, linked by the very command
// -show lists) is refused and leaves no program; one with a script that
// places the program is taken, and its entry (readelf -h) is the project's
// gcc_entry_point (nm), with the Thumb bit.
TEST_F(StepsTest, GccLinkedProgramIsCheckedOnceTheLinkHasRun)
{
  copySample();
  ASSERT_TRUE(writeFile(dir + "/good.ld",
                        "MEMORY\n{\n  FLASH (rx) : ORIGIN = 0x00000000, LENGTH = 256K\n"
                        "  RAM (rwx) : ORIGIN = 0x20000000, LENGTH = 64K\n}\nSECTIONS\n{\n"
                        "  .text : { KEEP(*(.vectors)) *(.text*) *(.rodata*) . = ALIGN(4); } > FLASH\n"
                        "  .ARM.exidx : { *(.ARM.exidx*) } > FLASH\n"
                        "  __data_load_start__ = LOADADDR(.data);\n"
                        "  .data : { __data_start__ = .; *(.data*) . = ALIGN(4); __data_end__ = .; } > RAM AT > FLASH\n"
                        "  .bss (NOLOAD) : { __bss_start__ = .; *(.bss*) *(COMMON) . = ALIGN(4); __bss_end__ = .; } > RAM\n"
                        "  __stack_end__ = ORIGIN(RAM) + LENGTH(RAM);\n}\n"));
  const QString program = dir + "/hello Debug/hello.axf";
  const QStringList bad = {"-property", "linker_additional_options=-nostartfiles;--specs=nano.specs", "-property",
                           "gcc_entry_point=_start"};
  const QStringList good = {"-property", "linker_additional_options=-nostartfiles;--specs=nano.specs;-T" + dir +
                                           "/good.ld"};
  auto symbol = [&](const QString &name) {
    const ToolRun nm = run("arm-none-eabi-nm", {program}, dir, 60000);
    const QRegularExpressionMatch m =
      QRegularExpression("(?m)^([0-9a-f]+) T " + name + "$").match(QString::fromUtf8(nm.out));
    return m.hasMatch() ? m.captured(1).toUInt(nullptr, 16) | 1u : 0u;
  };
  auto entry = [&] {
    const ToolRun header = run("arm-none-eabi-readelf", {"-h", program}, dir, 60000);
    const QRegularExpressionMatch m =
      QRegularExpression("Entry point address:\\s+0x([0-9a-f]+)").match(QString::fromUtf8(header.out));
    return m.hasMatch() ? m.captured(1).toUInt(nullptr, 16) : ~0u;
  };

  // The bad link's own output, made by the command -show lists.
  {
    const ToolRun shown = zb(QStringList{"-config", "Debug", "-gcc", "-show", "-threadnum", "1"} << bad << "hello.kqp");
    ASSERT_EQ(shown.status, 0) << text(shown);
    QString link;
    for (const QString &line : QString::fromUtf8(shown.out).split('\n'))
      if (line.contains("-nostartfiles") && line.contains(" -o "))
        link = line.trimmed();
    ASSERT_FALSE(link.isEmpty()) << text(shown);
    ASSERT_EQ(zb(QStringList{"-config", "Debug", "-gcc", "-threadnum", "1"} << good << "hello.kqp").status, 0);
    ASSERT_EQ(run("/bin/sh", {"-c", link}, dir, 120000).status, 0) << link.toStdString();
    const ToolRun segments = run("arm-none-eabi-readelf", {"-lW", program}, dir, 60000);
    EXPECT_TRUE(segments.out.contains("There are no program headers in this file.")) << text(segments);
  }

  const struct
  {
    const char *threads;
    bool goodFirst;
  } rounds[] = {{"1", false}, {"4", false}, {"1", true}, {"4", true}};
  for (const auto &round : rounds) {
    SCOPED_TRACE(std::string("-threadnum ") + round.threads + (round.goodFirst ? ", good first" : ", bad first"));
    // From clean, then each build straight after the one before it.
    ASSERT_TRUE(QDir(dir + "/hello Debug").removeRecursively());
    for (int i = 0; i < 4; ++i) {
      const bool isGood = (i % 2 == 0) == round.goodFirst;
      SCOPED_TRACE(i);
      const ToolRun r = zb(QStringList{"-config", "Debug", "-gcc", "-threadnum", round.threads}
                           << (isGood ? good : bad) << "hello.kqp");
      if (isGood) {
        EXPECT_EQ(r.status, 0) << text(r);
        EXPECT_TRUE(r.out.contains("Linking 'hello.axf'")) << text(r);
        const ToolRun segments = run("arm-none-eabi-readelf", {"-lW", program}, dir, 60000);
        EXPECT_TRUE(QString::fromUtf8(segments.out).contains(QRegularExpression("(?m)^\\s+LOAD\\s"))) << text(segments);
        EXPECT_EQ(entry(), symbol("reset_handler"));
        EXPECT_NE(entry(), 0u);
      } else {
        EXPECT_EQ(r.status, 1) << text(r);
        const int linking = int(r.out.indexOf("Linking 'hello.axf'"));
        const int refused = int(r.out.indexOf(": the linked program has no program headers; give the linker a script"));
        EXPECT_GE(linking, 0) << text(r);
        EXPECT_GT(refused, linking) << "refused after the link, not before it\n" << text(r);
        EXPECT_TRUE(r.err.endsWith("There were 1 build errors\n")) << text(r);
        EXPECT_FALSE(QFile::exists(program)) << text(r);
      }
    }
  }

  // Another entry symbol of the start-up, on both slot counts.
  for (const char *threads : {"1", "4"}) {
    SCOPED_TRACE(threads);
    const ToolRun r = zb(QStringList{"-config", "Debug", "-gcc", "-threadnum", threads} << good << "-property"
                                                                                       << "gcc_entry_point=write_text"
                                                                                       << "hello.kqp");
    ASSERT_EQ(r.status, 0) << text(r);
    EXPECT_EQ(entry(), symbol("write_text"));
    EXPECT_NE(entry(), symbol("reset_handler"));
  }
}

// On several job slots the compilations of a program listed after its two
// libraries start as soon as a slot is free, beside the libraries'
// compilations and before their archives are made; the archives and the
// link wait for what they read.  The tools run
// through wrappers that log when each starts and ends; the library's slow.c
// holds its compile until one of the program's compiles has started (or
// 20 s have passed), so the order does not depend on the machine's speed.
// The outputs are byte for byte those of a build on one slot.
TEST_F(StepsTest, ProgramCompilesStartBeforeItsLibrariesAreArchived)
{
  const QString tools = tmp.path() + "/tools", events = tools + "/events", hold = tools + "/hold";
  ASSERT_TRUE(QDir().mkpath(tools));
  for (const char *tool : {"gcc", "g++", "ar", "ranlib"}) {
    const ToolRun which = run("/bin/sh", {"-c", QString("command -v arm-none-eabi-%1").arg(tool)});
    ASSERT_EQ(which.status, 0) << tool;
    const QString real = QString::fromUtf8(which.out).trimmed();
    const QString script = QString("#!/bin/sh\nlog='%1'; mark='%2/app-started'\nname=; kind=link\n"
                                   "for a in \"$@\"; do\n  case \"$a\" in\n  -c) kind=compile ;;\n"
                                   "  *.c) name=${a##*/} ;;\n  *.a) [ -z \"$name\" ] && name=${a##*/} ;;\n"
                                   "  esac\ndone\n"
                                   "case '%3' in ar) kind=archive ;; ranlib) kind=index ;; esac\n"
                                   "echo \"start $kind $name\" >> \"$log\"\n"
                                   "case \"$kind $name\" in 'compile a'*) : > \"$mark\" ;; esac\n"
                                   "if [ \"$kind $name\" = 'compile slow.c' ] && [ -e '%4' ]; then\n"
                                   "  i=0\n  while [ ! -e \"$mark\" ] && [ $i -lt 200 ]; do sleep 0.1; i=$((i + 1)); done\n"
                                   "fi\n'%5' \"$@\"\nstatus=$?\necho \"end $kind $name\" >> \"$log\"\nexit $status\n")
                             .arg(events, tools, tool, hold, real);
    const QString path = tools + "/arm-none-eabi-" + tool;
    ASSERT_TRUE(writeFile(path, script.toUtf8()));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  }
  for (const char *folder : {"clib", "plib", "app"})
    ASSERT_TRUE(QDir().mkpath(dir + "/" + folder));
  ASSERT_TRUE(writeFile(dir + "/clib/slow.c", "int slow(int x)\n{\n  return x * 3;\n}\n"));
  ASSERT_TRUE(writeFile(dir + "/clib/c1.c", "int cwork(int x)\n{\n  return x + 1;\n}\n"));
  ASSERT_TRUE(writeFile(dir + "/plib/p1.c", "int pwork(int x)\n{\n  return x + 2;\n}\n"));
  ASSERT_TRUE(writeFile(dir + "/app/a1.c", "int a1(int x)\n{\n  return x * 5;\n}\n"));
  ASSERT_TRUE(writeFile(dir + "/app/a2.c", "int a2(int x)\n{\n  return x - 5;\n}\n"));
  ASSERT_TRUE(writeFile(dir + "/app/start.c",
                        "int slow(int);\nint cwork(int);\nint pwork(int);\nint a1(int);\nint a2(int);\n"
                        "volatile int result;\nvoid reset_handler(void)\n{\n"
                        "  result = slow(0) + cwork(1) + pwork(2) + a1(3) + a2(4);\n  for (;;)\n    ;\n}\n"
                        "__attribute__((section(\".vectors\"), used)) void (*const vectors[2])(void) = "
                        "{(void (*)(void))0x20001000, reset_handler};\n"));
  ASSERT_TRUE(writeFile(dir + "/app.ld", "SECTIONS\n{\n  .text 0x00000000 : { KEEP(*(.vectors)) *(.text*) *(.rodata*) }\n"
                                         "  .bss 0x20000000 (NOLOAD) : { *(.bss*) *(COMMON) }\n}\n"));
  const QString core = "arm_core_type=\"Cortex-M3\" arm_fpu_type=\"None\" arm_instruction_set=\"Thumb\" ";
  auto places = [](const QString &project) {
    return "build_intermediate_directory=\"obj/" + project + "\" build_output_directory=\"out/" + project + "\" ";
  };
  ASSERT_TRUE(writeFile(
    dir + "/libs.kqp",
    ("<!DOCTYPE Sarnel_Project_File>\n<solution Name=\"libs\" target=\"8\" version=\"2\">\n"
     "  <project Name=\"clib\">\n    <configuration Name=\"Common\" " + core + places("clib") +
     "project_type=\"Library\" />\n    <file file_name=\"clib/slow.c\" />\n    <file file_name=\"clib/c1.c\" />\n"
     "  </project>\n  <project Name=\"plib\">\n    <configuration Name=\"Common\" " + core + places("plib") +
     "project_type=\"Library\" />\n    <file file_name=\"plib/p1.c\" />\n  </project>\n"
     "  <project Name=\"app\">\n    <configuration Name=\"Common\" " + core + places("app") +
     "project_dependencies=\"clib;plib\" project_type=\"Executable\" "
     "linker_additional_options=\"-nostartfiles;-nostdlib;-T$(ProjectDir)/app.ld\" />\n"
     "    <file file_name=\"app/a1.c\" />\n    <file file_name=\"app/a2.c\" />\n    <file file_name=\"app/start.c\" />\n"
     "  </project>\n  <configuration Name=\"Debug\" />\n</solution>\n")
      .toUtf8()));
  const QStringList gcc = {"-config", "Debug", "-gcc", "-D", "ARMGCCDIR=" + tools, "-D", "ARMGCCPREFIX=arm-none-eabi-"};
  auto built = [&] {
    QMap<QString, QByteArray> files;
    for (const char *top : {"/obj", "/out"}) {
      QDirIterator it(dir + top, QDir::Files, QDirIterator::Subdirectories);
      while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(".o") || path.endsWith(".a") || path.endsWith(".axf"))
          files[path.mid(dir.size() + 1)] = readFile(path);
      }
    }
    return files;
  };
  auto clean = [&] {
    EXPECT_TRUE(QDir(dir + "/obj").removeRecursively() && QDir(dir + "/out").removeRecursively());
    QFile::remove(events);
    QFile::remove(tools + "/app-started");
  };

  clean();
  QFile::remove(hold);
  const ToolRun one = zb(QStringList(gcc) << "-threadnum" << "1" << "libs.kqp");
  ASSERT_EQ(one.status, 0) << text(one);
  const QMap<QString, QByteArray> reference = built();
  ASSERT_EQ(reference.size(), 6 + 2 + 1) << QStringList(reference.keys()).join(' ').toStdString();

  clean();
  ASSERT_TRUE(writeFile(hold, ""));
  const ToolRun four = zb(QStringList(gcc) << "-threadnum" << "4" << "libs.kqp");
  ASSERT_EQ(four.status, 0) << text(four);
  const QStringList log = QString::fromUtf8(readFile(events)).split('\n', Qt::SkipEmptyParts);
  auto at = [&](const QString &line) { return int(log.indexOf(line)); };
  for (const char *line : {"start compile a1.c", "start compile slow.c", "end compile slow.c",
                           "start archive clib.a", "end index clib.a", "end index plib.a", "start link clib.a"})
    ASSERT_GE(at(line), 0) << line << "\n" << log.join('\n').toStdString();
  int firstApp = int(log.size());
  for (const char *file : {"a1.c", "a2.c", "start.c"}) {
    ASSERT_GE(at(QString("start compile ") + file), 0) << file;
    firstApp = std::min(firstApp, at(QString("start compile ") + file));
  }
  const QString order = log.join('\n');
  EXPECT_LT(firstApp, at("start archive clib.a")) << order.toStdString();
  EXPECT_LT(firstApp, at("end compile slow.c")) << order.toStdString();
  EXPECT_LT(at("end compile slow.c"), at("start archive clib.a")) << order.toStdString();
  EXPECT_LT(at("end compile p1.c"), at("start archive plib.a")) << order.toStdString();
  for (const char *before : {"end index clib.a", "end index plib.a", "end compile a1.c", "end compile a2.c",
                             "end compile start.c"})
    EXPECT_LT(at(before), at("start link clib.a")) << before << "\n" << order.toStdString();
  const QMap<QString, QByteArray> outputs = built();
  EXPECT_EQ(outputs.keys(), reference.keys());
  for (auto it = reference.cbegin(); it != reference.cend(); ++it)
    EXPECT_TRUE(outputs.value(it.key()) == it.value()) << it.key().toStdString();
}

// Each build directory's state (".steps.state") stands in for the records
// and dependency files beside the outputs only while those files are as the
// state saw them: a new dependency, a record rewritten by another program
// (its size and modification time kept), a damaged state, each is seen.
TEST_F(StepsTest, BuildDirectoryStateFollowsTheFilesBesideTheOutputs)
{
  // The engine answers every build here, not the launcher's record.
  struct Engine
  {
    QByteArray before = qgetenv("MORVALEN_BUILD_RECORD");
    bool had = qEnvironmentVariableIsSet("MORVALEN_BUILD_RECORD");
    Engine() { qputenv("MORVALEN_BUILD_RECORD", "off"); }
    ~Engine() { had ? qputenv("MORVALEN_BUILD_RECORD", before) : qunsetenv("MORVALEN_BUILD_RECORD"); }
  } engine;
  // Files changed in the last two seconds are read, not remembered.
  auto settle = [] { QThread::msleep(2100); };
  copySample();
  const QString out = dir + "/hello Debug", state = out + "/.steps.state";
  const QStringList debug = {"-config", "Debug", "hello.kqp"};
  const QStringList main = {"Compiling 'main.c'", "Linking hello.elf"};
  ToolRun r = zb(debug);
  ASSERT_EQ(r.status, 0) << text(r);
  settle();
  r = zb(debug);
  EXPECT_EQ(groups(r.out), QStringList()) << text(r);
  ASSERT_TRUE(QFile::exists(state));
  // A build that finds everything as the state has it writes nothing.
  const QByteArray saved = readFile(state);
  const qint64 savedTime = QFileInfo(state).lastModified().toMSecsSinceEpoch();
  r = zb(debug);
  EXPECT_EQ(groups(r.out), QStringList()) << text(r);
  EXPECT_EQ(readFile(state), saved);
  EXPECT_EQ(QFileInfo(state).lastModified().toMSecsSinceEpoch(), savedTime);

  // A header newly included: the new dependency file counts.
  ASSERT_TRUE(writeFile(dir + "/extra.h", "#define EXTRA 1\n"));
  edit("main.c", "#include \"stats.h\"", "#include \"stats.h\"\n#include \"extra.h\"");
  r = zb(debug);
  EXPECT_EQ(groups(r.out), main) << text(r);
  settle();
  r = zb(debug);
  EXPECT_EQ(groups(r.out), QStringList()) << text(r);
  edit("extra.h", "EXTRA 1", "EXTRA 2");
  r = zb(debug);
  EXPECT_EQ(groups(r.out), main) << text(r);
  settle();
  r = zb(debug);
  EXPECT_EQ(groups(r.out), QStringList()) << text(r);

  // Another program's record of the same size, its time set back: only
  // the change time shows it.
  const QString record = out + "/.main.o.cmd";
  QByteArray other = readFile(record);
  ASSERT_FALSE(other.isEmpty());
  struct stat before;
  ASSERT_EQ(::stat(QFile::encodeName(record).constData(), &before), 0);
  other[0] = other[0] == 'x' ? 'y' : 'x';
  ASSERT_TRUE(writeFile(record, other));
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(record).constData(), times, 0), 0);
  r = zb(debug);
  EXPECT_EQ(groups(r.out), main) << text(r);
  settle();
  r = zb(debug);
  EXPECT_EQ(groups(r.out), QStringList()) << text(r);

  // A state cut short, or of nonsense after its first bytes: the files are
  // read, and what they say holds.
  const QByteArray whole = readFile(state);
  ASSERT_GT(whole.size(), 16);
  for (const QByteArray &damaged : {whole.left(whole.size() / 2), whole.left(8) + QByteArray(64, '\xff')}) {
    ASSERT_TRUE(writeFile(state, damaged));
    r = zb(debug);
    EXPECT_EQ(r.status, 0) << text(r);
    EXPECT_EQ(groups(r.out), QStringList()) << text(r);
    edit("stats.h", "\n", "\n\n");
    r = zb(debug);
    EXPECT_EQ(groups(r.out), (QStringList{"Compiling 'main.c'", "Compiling 'stats.c'", "Linking hello.elf"}))
        << text(r);
    settle();
    r = zb(debug);
    EXPECT_EQ(groups(r.out), QStringList()) << text(r);
  }
}

// Files without values of their own share the options their project's
// values make; a value on a file, or on a folder above it, still reaches
// exactly that file's commands (with files of the project's values before
// and after it), and changing it rebuilds exactly the files it reaches.
TEST_F(StepsTest, ValuesOfAFileOrItsFolderReachOnlyItsCommands)
{
  copySample();
  const char *sources[] = {"a", "b", "c", "d", "e", "g", "h"};
  for (const char *name : sources)
    ASSERT_TRUE(writeFile(dir + "/" + name + ".c",
                          QByteArray("int ") + name + "(int x)\n{\n  return x * 3;\n}\n"));
  const QString kqp =
      "<!DOCTYPE Sarnel_Project_File>\n<solution Name=\"own\" target=\"8\" version=\"2\">\n"
      "  <project Name=\"own\">\n"
      "    <configuration Name=\"Common\" arm_architecture=\"v7M\" arm_core_type=\"Cortex-M3\"\n"
      "      arm_endian=\"Little\" arm_fpu_type=\"None\" arm_instruction_set=\"Thumb\"\n"
      "      gcc_optimization_level=\"Level 1\" project_type=\"Library\" />\n"
      "    <file file_name=\"a.c\" />\n"
      "    <file file_name=\"b.c\">\n"
      "      <configuration Name=\"Common\" gcc_optimization_level=\"Level 3\" />\n"
      "    </file>\n"
      "    <folder Name=\"F\">\n"
      "      <configuration Name=\"Common\" arm_long_calls=\"Yes\" build_suppress_warnings=\"Yes\" />\n"
      "      <file file_name=\"c.c\" />\n"
      "      <file file_name=\"d.c\">\n"
      "        <configuration Name=\"Common\" gcc_optimization_level=\"None\" />\n"
      "      </file>\n"
      "    </folder>\n"
      "    <file file_name=\"e.c\" />\n"
      "    <file file_name=\"g.c\">\n"
      "      <configuration Name=\"Common\" arm_architecture=\"v6M\" arm_core_type=\"Cortex-M0\" />\n"
      "    </file>\n"
      "    <file file_name=\"h.c\" />\n"
      "  </project>\n"
      "  <configuration Name=\"Debug\" />\n"
      "</solution>\n";
  ASSERT_TRUE(writeFile(dir + "/own.kqp", kqp.toUtf8()));

  const ToolRun shown = zb({"-config", "Debug", "-show", "-threadnum", "1", "own.kqp"});
  ASSERT_EQ(shown.status, 0) << text(shown);
  // The compiler's and the assembler's command of each file, as words.
  QMap<QString, QStringList> compiler, assembler;
  for (const QString &line : QString::fromUtf8(shown.out).split('\n')) {
    const QStringList words = line.trimmed().split(' ', Qt::SkipEmptyParts);
    const QString program = shownProgram(line);
    if (words.isEmpty() || !program.startsWith(install))
      continue;
    // Words are shell-quoted where they hold blanks ('own Debug/a.o').
    for (const char *name : sources) {
      if (program.endsWith("/cc1") && line.contains("/work/" + QString(name) + ".c "))
        compiler[name] = words;
      if (program.endsWith("/as") && line.trimmed().endsWith(QString("-o 'own Debug/%1.o'").arg(name)))
        assembler[name] = words;
    }
  }
  ASSERT_EQ(compiler.size(), 7) << text(shown);
  ASSERT_EQ(assembler.size(), 7) << text(shown);

  struct Expected
  {
    const char *file;
    const char *optimization; // nullptr: none
    bool inFolder;
    const char *cpu;
    const char *architecture;
  } expected[] = {
      {"a", "-O1", false, "-mcpu=cortex-m3", "-D__ARM_ARCH_7M__"},
      {"b", "-O3", false, "-mcpu=cortex-m3", "-D__ARM_ARCH_7M__"},
      {"c", "-O1", true, "-mcpu=cortex-m3", "-D__ARM_ARCH_7M__"},
      {"d", nullptr, true, "-mcpu=cortex-m3", "-D__ARM_ARCH_7M__"},
      {"e", "-O1", false, "-mcpu=cortex-m3", "-D__ARM_ARCH_7M__"},
      {"g", "-O1", false, "-mcpu=cortex-m0", "-D__ARM_ARCH_6M__"},
      {"h", "-O1", false, "-mcpu=cortex-m3", "-D__ARM_ARCH_7M__"},
  };
  for (const Expected &e : expected) {
    const QStringList &cc = compiler[e.file];
    const QStringList &as = assembler[e.file];
    const std::string where = std::string(e.file) + ".c: " + cc.join(' ').toStdString();
    for (const char *level : {"-O1", "-O2", "-O3", "-Os"})
      EXPECT_EQ(cc.contains(level), e.optimization && QString(level) == e.optimization) << level << " " << where;
    EXPECT_EQ(cc.contains("-mlong-calls"), e.inFolder) << where;
    EXPECT_EQ(cc.contains("-w"), e.inFolder) << where;
    EXPECT_TRUE(cc.contains(e.cpu)) << where;
    EXPECT_TRUE(cc.contains(e.architecture)) << where;
    EXPECT_EQ(cc.contains("-mcpu=cortex-m3"), QString(e.cpu) == "-mcpu=cortex-m3") << where;
    EXPECT_TRUE(as.contains(e.cpu)) << as.join(' ').toStdString();
    EXPECT_EQ(as.contains("-mcpu=cortex-m3"), QString(e.cpu) == "-mcpu=cortex-m3") << as.join(' ').toStdString();
    // The file's own names, not another's.
    EXPECT_EQ(cc.filter(QRegularExpression("\\.c$")).size(), 1) << where;
    EXPECT_TRUE(cc.join(' ').contains(QString("own Debug/%1.asm'").arg(e.file))) << where;
    EXPECT_TRUE(cc.join(' ').contains(QString("-MD 'own Debug/%1.d'").arg(e.file))) << where;
  }

  ToolRun r = zb({"-config", "Debug", "own.kqp"});
  ASSERT_EQ(r.status, 0) << text(r);
  r = zb({"-config", "Debug", "own.kqp"});
  EXPECT_EQ(groups(r.out), QStringList()) << text(r);
  // A file's own value: that file.
  edit("own.kqp", "gcc_optimization_level=\"Level 3\"", "gcc_optimization_level=\"Level 2\"");
  r = zb({"-config", "Debug", "own.kqp"});
  EXPECT_EQ(groups(r.out), (QStringList{"Compiling 'b.c'"})) << text(r);
  // The folder's value: the files in it.
  edit("own.kqp", "arm_long_calls=\"Yes\"", "arm_long_calls=\"No\"");
  r = zb({"-config", "Debug", "own.kqp"});
  EXPECT_EQ(groups(r.out), (QStringList{"Compiling 'c.c'", "Compiling 'd.c'"})) << text(r);
  // The project's value: every file but the ones with a level of their own.
  edit("own.kqp", "gcc_optimization_level=\"Level 1\" project_type", "gcc_optimization_level=\"Level 2\" project_type");
  r = zb({"-config", "Debug", "own.kqp"});
  EXPECT_EQ(groups(r.out), (QStringList{"Compiling 'a.c'", "Compiling 'c.c'", "Compiling 'e.c'", "Compiling 'g.c'",
                                        "Compiling 'h.c'"}))
      << text(r);
  r = zb({"-config", "Debug", "own.kqp"});
  EXPECT_EQ(groups(r.out), QStringList()) << text(r);
}

// Include directories and definitions named with macros: each file's
// command takes the folder values and the file macros that reach it, in
// files of the project, of a folder with macros of its own and of folders
// without, taken in turn; a macro changed in the solution reaches exactly
// the files whose options it is in.
TEST_F(StepsTest, ListOptionsNamedWithMacrosTakeEachFilesOwnValues)
{
  copySample();
  const char *sources[] = {"a", "b", "c", "d", "e", "g", "h"};
  for (const char *name : sources)
    ASSERT_TRUE(writeFile(dir + "/" + name + ".c", QByteArray("int ") + name + "(void)\n{\n  return 1;\n}\n"));
  const QString kqp =
      "<!DOCTYPE Sarnel_Project_File>\n<solution Name=\"lists\" target=\"8\" version=\"2\">\n"
      "  <project Name=\"lists\">\n"
      "    <configuration Name=\"Common\" arm_architecture=\"v7M\" arm_core_type=\"Cortex-M3\"\n"
      "      arm_endian=\"Little\" arm_fpu_type=\"None\" arm_instruction_set=\"Thumb\"\n"
      "      macros=\"V=proj;W=w1\" project_type=\"Library\"\n"
      "      c_user_include_directories=\"$(V)/inc;$(InputName)_dir;plain\"\n"
      "      c_preprocessor_definitions=\"WHERE=$(V);FILE=$(InputName);W=$(W)\" />\n"
      "    <file file_name=\"a.c\" />\n"
      "    <folder Name=\"Own\">\n"
      "      <configuration Name=\"Common\" macros=\"V=own\" />\n"
      "      <file file_name=\"b.c\" />\n"
      "      <file file_name=\"c.c\" />\n"
      "    </folder>\n"
      "    <folder Name=\"Plain\">\n"
      "      <file file_name=\"d.c\" />\n"
      "      <file file_name=\"e.c\" />\n"
      "    </folder>\n"
      "    <file file_name=\"g.c\" />\n"
      "    <folder Name=\"Other\">\n"
      "      <file file_name=\"h.c\" />\n"
      "    </folder>\n"
      "  </project>\n"
      "  <configuration Name=\"Debug\" />\n"
      "</solution>\n";
  ASSERT_TRUE(writeFile(dir + "/lists.kqp", kqp.toUtf8()));

  // The -I and -D words of each file's compiler command, in order.
  auto options = [&]() {
    const ToolRun shown = zb({"-config", "Debug", "-show", "-threadnum", "1", "lists.kqp"});
    EXPECT_EQ(shown.status, 0) << text(shown);
    QMap<QString, QStringList> found;
    for (const QString &line : QString::fromUtf8(shown.out).split('\n')) {
      const QStringList words = line.trimmed().split(' ', Qt::SkipEmptyParts);
      if (words.isEmpty() || !shownProgram(line).endsWith("/cc1"))
        continue;
      for (const char *name : sources)
        if (line.contains("/work/" + QString(name) + ".c "))
          for (const QString &w : words)
            if ((w.startsWith("-I") && !w.startsWith("-Iinclude")) || w.startsWith("-DWHERE") ||
                w.startsWith("-DFILE") || w.startsWith("-DW="))
              found[name] << w;
    }
    return found;
  };
  auto expected = [](const char *file, const char *where, const char *w) {
    return QStringList{QString("-I%1/inc").arg(where), QString("-I%1_dir").arg(file), "-Iplain",
                       QString("-DWHERE=%1").arg(where), QString("-DFILE=%1").arg(file), QString("-DW=%1").arg(w)};
  };
  QMap<QString, QStringList> found = options();
  EXPECT_EQ(found.size(), 7);
  for (const char *name : sources) {
    const bool own = QByteArray("bc").contains(name);
    EXPECT_EQ(found.value(name), expected(name, own ? "own" : "proj", "w1")) << name;
  }
  // The project's macros changed: every file's commands, still each its own.
  edit("lists.kqp", "macros=\"V=proj;W=w1\"", "macros=\"V=next;W=w2\"");
  found = options();
  for (const char *name : sources) {
    const bool own = QByteArray("bc").contains(name);
    EXPECT_EQ(found.value(name), expected(name, own ? "own" : "next", "w2")) << name;
  }
  // And a build follows them: the folder's own macros rebuild b and c only
  // when a value their options take changes.
  ToolRun r = zb({"-config", "Debug", "lists.kqp"});
  ASSERT_EQ(r.status, 0) << text(r);
  edit("lists.kqp", "macros=\"V=own\"", "macros=\"V=own;W=w2\"");
  r = zb({"-config", "Debug", "lists.kqp"});
  EXPECT_EQ(groups(r.out), QStringList()) << text(r);
  edit("lists.kqp", "macros=\"V=own;W=w2\"", "macros=\"V=moved;W=w2\"");
  r = zb({"-config", "Debug", "lists.kqp"});
  EXPECT_EQ(groups(r.out), (QStringList{"Compiling 'b.c'", "Compiling 'c.c'"})) << text(r);
}

// The file times a build keeps from one check to the next go when a step
// writes files: here the pre-compile command of a.c writes gen.h, which
// c.c (checked before it, up to date) and b.c (checked after it) include.
// In the same run b.c is compiled again from the header as written, and
// c.c in the next run; the compiled objects define what the header says
// (as the toolchain's nm reads them).  One job, so that the steps are
// checked in the project's order.
TEST_F(StepsTest, TimesKeptDuringABuildGoWhenAStepWritesAFile)
{
  struct Engine
  {
    QByteArray before = qgetenv("MORVALEN_BUILD_RECORD");
    bool had = qEnvironmentVariableIsSet("MORVALEN_BUILD_RECORD");
    Engine() { qputenv("MORVALEN_BUILD_RECORD", "off"); }
    ~Engine() { had ? qputenv("MORVALEN_BUILD_RECORD", before) : qunsetenv("MORVALEN_BUILD_RECORD"); }
  } engine;
  auto header = [](const char *name) { return QByteArray("#define GENERATED ") + name + "\n"; };
  ASSERT_TRUE(writeFile(dir + "/gen.src", header("first")));
  ASSERT_TRUE(writeFile(dir + "/c.c", "#include \"gen.h\"\n#define NAMED(x) x##_c\n#define NAME(x) NAMED(x)\n"
                                      "int NAME(GENERATED) = 1;\n"));
  ASSERT_TRUE(writeFile(dir + "/a.c", "int a_value(void)\n{\n  return 1;\n}\n"));
  ASSERT_TRUE(writeFile(dir + "/b.c", "#include \"gen.h\"\nint GENERATED(void)\n{\n  return 2;\n}\n"));
  ASSERT_TRUE(writeFile(
      dir + "/gen.kqp",
      "<!DOCTYPE Sarnel_Project_File>\n<solution Name=\"gen\" target=\"8\" version=\"2\">\n"
      "  <project Name=\"gen\">\n    <configuration Name=\"Common\" arm_core_type=\"Cortex-M3\" "
      "arm_instruction_set=\"Thumb\" project_type=\"Library\" build_intermediate_directory=\"obj\" "
      "build_output_directory=\"out\" />\n"
      "    <file file_name=\"c.c\" />\n"
      "    <file file_name=\"a.c\">\n      <configuration Name=\"Common\" "
      "compile_pre_build_command=\"/usr/bin/cp gen.src gen.h\" />\n    </file>\n"
      "    <file file_name=\"b.c\" />\n  </project>\n  <configuration Name=\"Release\" />\n</solution>\n"));
  // The header starts as the command makes it.
  ASSERT_TRUE(writeFile(dir + "/gen.h", header("first")));
  const QStringList build = {"-config", "Release", "-threadnum", "1", "gen.kqp"};
  auto defined = [&](const char *object) {
    const ToolRun r = run("arm-none-eabi-nm", {"--defined-only", dir + "/obj/" + object});
    QStringList names;
    for (const QString &line : QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts))
      names << line.section(' ', 2);
    return names;
  };
  ToolRun r = zb(build);
  ASSERT_EQ(r.status, 0) << text(r);
  ASSERT_EQ(defined("b.o"), QStringList{"first"});
  ASSERT_EQ(defined("c.o"), QStringList{"first_c"});
  // The command wrote the header after c.c was compiled from it.
  r = zb(build);
  ASSERT_EQ(groups(r.out), QStringList{"Compiling 'c.c'"}) << text(r);
  r = zb(build);
  ASSERT_EQ(groups(r.out), QStringList()) << text(r);

  // a.c changed: its command writes the header anew (the system's cp, which
  // gives the copy a time of its own).
  edit("gen.src", "first", "second");
  edit("a.c", "return 1", "return 3");
  r = zb(build);
  ASSERT_EQ(r.status, 0) << text(r);
  EXPECT_EQ(groups(r.out), (QStringList{"Compiling 'a.c'", "Compiling 'b.c'"})) << text(r);
  EXPECT_EQ(readFile(dir + "/gen.h"), header("second"));
  EXPECT_EQ(defined("b.o"), QStringList{"second"});
  // c.c was found up to date before the header changed: the next build
  // compiles it.
  r = zb(build);
  ASSERT_EQ(r.status, 0) << text(r);
  EXPECT_EQ(groups(r.out), QStringList{"Compiling 'c.c'"}) << text(r);
  EXPECT_EQ(defined("c.o"), QStringList{"second_c"});
  r = zb(build);
  EXPECT_EQ(groups(r.out), QStringList()) << text(r);
}
