// The installed zephload debugging a bare ELF built here: a CMSIS-style
// start-up without debugging information (Reset_Handler, the untyped label
// done), a program BKPT of its own, line breakpoints by file name alone,
// the CPU registers and the call stack; places and values from
// arm-none-eabi-nm, objdump and gdb.
#include "ZephLoadProgramSupport.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace zephloadtest;

namespace {

const QString sources = QStringLiteral(MORVALEN_TEST_DATA "/bare");
const QString userSources = QStringLiteral(MORVALEN_TEST_DATA "/user");
const QString debugio = QStringLiteral(MORVALEN_INSTALL_TREE "/targets/debugio");

// The number of the source line holding the marker.
int markedLine(const QString &marker)
{
  QFile f(sources + "/bare.c");
  if (!f.open(QIODevice::ReadOnly))
    return 0;
  const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  for (int i = 0; i < lines.size(); ++i)
    if (lines[i].contains(marker))
      return i + 1;
  return 0;
}

class ZephLoadBareProgram : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path();
    user = path + "/user";
    // A second file named bare.c, in another directory.
    ASSERT_TRUE(writeFile(path + "/twin/bare.c", "int twin(int x)\n{\n  return x + 1;\n}\n"));
    const ProgramRun as = runProgram(QStringLiteral("arm-none-eabi-as"),
                                     {"-mcpu=cortex-m3", "-mthumb", "-o", "startup.o", sources + "/bare_startup.s"},
                                     path, user);
    ASSERT_EQ(as.status, 0) << as.err.toStdString();
    const ProgramRun gcc = runProgram(
        QStringLiteral("arm-none-eabi-gcc"),
        {"-mcpu=cortex-m3", "-mthumb", "-g", "-O0", "-nostartfiles", "--specs=nano.specs", "-T",
         userSources + "/user.ld", "-Wl,-e,Reset_Handler", "-I", debugio, sources + "/bare.c", path + "/twin/bare.c",
         debugio + "/debugio.c", "startup.o", "-o", "bare.elf"},
        path, user);
    ASSERT_EQ(gcc.status, 0) << gcc.err.toStdString();
  }

  uint32_t symbol(const QString &name)
  {
    const ProgramRun nm = runProgram(QStringLiteral("arm-none-eabi-nm"), {"bare.elf"}, dir.path(), user);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^([0-9a-f]{8}) \\w %1$").arg(name), QRegularExpression::MultilineOption)
            .match(nm.out);
    return m.hasMatch() ? m.captured(1).toUInt(nullptr, 16) : 0;
  }

  // zephload debugging bare.elf from the test's directory with the script.
  ProgramRun debug(const QString &script, const QStringList &options = {})
  {
    EXPECT_TRUE(writeFile(dir.path() + "/script.js", script.toUtf8()));
    ProgramRun run = runProgram(installedProgram("zephload"),
                                QStringList{"-quiet", "-target", "sim", "bare.elf", "-debug", "-break", "leaf"} +
                                    options + QStringList{"-script", "script.js"},
                                dir.path(), user);
    EXPECT_TRUE(run.finished);
    return run;
  }

  QTemporaryDir dir;
  QString user;
};

QString hex(uint32_t value)
{
  return QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0'));
}

} // namespace

TEST_F(ZephLoadBareProgram, CallStackEndsAtMainUnlessAskedAndNamesCodeWithoutDebugInformation)
{
  const QString script = QStringLiteral("Debug.wait(10000);\nDebug.where();\nDebug.quit();\n");
  const ProgramRun run = debug(script);
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("\n0\\) leaf\\(x=0x00000014\\)\t[^\t\n]+/bare.c:%1\n1\\) main\\(\\)\t[^\t\n]+/bare.c:\\d+\n")
                                     .arg(markedLine("line: leaf")))
                  .match(run.out)
                  .hasMatch())
      << run.out.toStdString();
  EXPECT_FALSE(run.out.contains(QStringLiteral("\n2) "))) << run.out.toStdString();

  // Past main: the start-up's frame, named by the symbol table.
  const ProgramRun past = debug(script, {"-wherepastmain"});
  EXPECT_EQ(past.status, 0) << past.err.toStdString();
  EXPECT_TRUE(past.out.contains(QStringLiteral("\n1) main()\t"))) << past.out.toStdString();
  EXPECT_TRUE(past.out.contains(QStringLiteral("\n2) Reset_Handler()"))) << past.out.toStdString();
  EXPECT_FALSE(past.out.contains(QStringLiteral("???"))) << past.out.toStdString();
}

TEST_F(ZephLoadBareProgram, ProgramBreakpointIsOneStopAndAStepGoesPastIt)
{
  const ProgramRun objdump = runProgram(QStringLiteral("arm-none-eabi-objdump"), {"-d", "bare.elf"}, dir.path(), user);
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("^\\s*([0-9a-f]+):\\s+be21\\s+bkpt"), QRegularExpression::MultilineOption)
          .match(objdump.out);
  ASSERT_TRUE(m.hasMatch()) << objdump.out.toStdString();
  const uint32_t bkpt = m.captured(1).toUInt(nullptr, 16);
  const ProgramRun run = debug(QStringLiteral("Debug.wait(10000);\nDebug.go();\nDebug.wait(10000);\n"
                                              "Debug.echo('stopped ' + Debug.stopped());\nDebug.print('$pc', 'x');\n"
                                              "Debug.stepover();\nDebug.wait(10000);\n"
                                              "Debug.echo('stepped ' + Debug.stopped());\nDebug.print('$pc', 'x');\n"
                                              "Debug.go();\nDebug.wait(10000);\nDebug.quit();\n"));
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("stopped true\n@pc=") + hex(bkpt) + "\n")) << run.out.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("stepped true\n@pc=") + hex(bkpt + 2) + "\n")) << run.out.toStdString();
  EXPECT_FALSE(run.out.contains(QStringLiteral("not stopped"))) << run.out.toStdString();
  EXPECT_FALSE(run.err.contains(QStringLiteral("not stopped"))) << run.err.toStdString();
  // The run goes on to the end of the program.
  EXPECT_TRUE(run.out.contains(QStringLiteral("after the breakpoint 41\n"))) << run.out.toStdString();
}

TEST_F(ZephLoadBareProgram, BreakpointsOnAnUntypedLabelAndOnALineByFileName)
{
  if (QStandardPaths::findExecutable(QStringLiteral("gdb-multiarch")).isEmpty())
    FAIL() << "gdb-multiarch is not installed";
  const int line = markedLine("line: return");
  ASSERT_GT(line, 0);
  // gdb's place for the line, by the same path components.
  const ProgramRun gdb =
      runProgram(QStringLiteral("gdb-multiarch"),
                 {"-nx", "-batch", "-ex", QStringLiteral("break bare/bare.c:%1").arg(line), "bare.elf"}, dir.path(), user);
  const QRegularExpressionMatch at = QRegularExpression(QStringLiteral("Breakpoint 1 at 0x([0-9a-f]+)")).match(gdb.out);
  ASSERT_TRUE(at.hasMatch()) << gdb.out.toStdString() << gdb.err.toStdString();
  const uint32_t lineAddress = at.captured(1).toUInt(nullptr, 16);
  const uint32_t done = symbol(QStringLiteral("done"));
  ASSERT_NE(done, 0u);

  // The name alone is two files: both are listed.
  const ProgramRun ambiguous = debug(QStringLiteral("Debug.wait(10000);\nDebug.breakline('bare.c', %1);\nDebug.quit();\n").arg(line));
  const QString all = ambiguous.out + ambiguous.err;
  EXPECT_TRUE(all.contains(QStringLiteral("Ambiguous file name \"bare.c\": "))) << all.toStdString();
  EXPECT_TRUE(all.contains(sources + "/bare.c")) << all.toStdString();
  EXPECT_TRUE(all.contains(dir.path() + "/twin/bare.c")) << all.toStdString();

  // The last components that name one file, and the label of the start-up.
  const ProgramRun run = debug(QStringLiteral("Debug.wait(10000);\n"
                                              "Debug.breakline('bare/bare.c', %1);\n"
                                              "Debug.breakexpr('done');\n"
                                              // (The program's BKPT first.)
                                              "Debug.go();\nDebug.wait(10000);\n"
                                              "Debug.go();\nDebug.wait(10000);\nDebug.echo('line');\nDebug.print('$pc', 'x');\n"
                                              "Debug.go();\nDebug.wait(10000);\nDebug.echo('label');\nDebug.print('$pc', 'x');\n"
                                              "Debug.quit();\n")
                                   .arg(line));
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("line\n@pc=") + hex(lineAddress) + "\n")) << run.out.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("label\n@pc=") + hex(done) + "\n")) << run.out.toStdString();
}

TEST_F(ZephLoadBareProgram, RegistersOfTheCPUWithGdbsNames)
{
  const ProgramRun run = debug(QStringLiteral("Debug.wait(10000);\nDebug.printregisters();\n"
                                              "Debug.print('$msp', 'x');\nDebug.print('$sp', 'x');\n"
                                              "Debug.print('$primask');\nDebug.print('$control');\nDebug.quit();\n"));
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  for (const char *name : {"\nr0=0x", "\nr12=0x", "\nsp=0x", "\nlr=0x", "\npc=0x", "\nxpsr=0x", "\nmsp=0x", "\npsp=0x",
                           "\nprimask=0x", "\nbasepri=0x", "\nfaultmask=0x", "\ncontrol=0x"})
    EXPECT_TRUE(run.out.contains(QLatin1String(name))) << name << "\n" << run.out.toStdString();
  // In thread mode on the main stack, $msp is $sp; the masks are clear.
  const QRegularExpressionMatch sp = QRegularExpression(QStringLiteral("\n@sp=(0x[0-9a-f]+)\n")).match(run.out);
  ASSERT_TRUE(sp.hasMatch()) << run.out.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("\n@msp=") + sp.captured(1) + "\n")) << run.out.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("\n@primask=0x00000000\n"))) << run.out.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("\n@control=0x00000000\n"))) << run.out.toStdString();
}
