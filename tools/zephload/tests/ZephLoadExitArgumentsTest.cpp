// The installed zephload's call stack at a stop reached from exit(42),
// beside gdb-multiarch's "bt" on qemu: optimised callers reuse the
// registers that brought their arguments, so each frame's arguments come
// from its location lists at the return address and from the values on
// entry that the callers' call sites record ("status=status@entry=42",
// "<optimized out>"), at -O0, -O1 and -O2.
#include "ZephLoadProgramSupport.h"

#include "LoopbackPort.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace zephloadtest;

namespace {

const QString sources = QStringLiteral(MORVALEN_TEST_DATA "/exit");
const QString userSources = QStringLiteral(MORVALEN_TEST_DATA "/user");
const QString debugio = QStringLiteral(MORVALEN_INSTALL_TREE "/targets/debugio");

// Function and argument text of each frame of gdb's "bt".
QStringList gdbFrames(const QString &bt)
{
  QStringList frames;
  static const QRegularExpression line(QStringLiteral("^#\\d+\\s+(?:0x[0-9a-f]+ in )?(\\S+) \\((.*?)\\)(?: at .+)?$"),
                                       QRegularExpression::MultilineOption);
  for (auto it = line.globalMatch(bt); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    frames << m.captured(1) + QLatin1Char('(') + m.captured(2) + QLatin1Char(')');
  }
  return frames;
}

// The same of zephload's Debug.where() ("1) _exit(status=...)\tfile:line").
QStringList ourFrames(const QString &out)
{
  QStringList frames;
  static const QRegularExpression line(QStringLiteral("^\\d+\\) (\\S+\\([^\\t]*\\))(?:\\t.+)?$"),
                                       QRegularExpression::MultilineOption);
  for (auto it = line.globalMatch(out); it.hasNext();)
    frames << it.next().captured(1);
  return frames;
}

// gdb's backtrace at debugio_exit, the program on qemu's Cortex-M3 board.
QString gdbBacktrace(const QString &elf, const QString &directory)
{
  for (int attempt = 0; attempt < 3; ++attempt) {
    const QString remote = QStringLiteral("127.0.0.1:%1").arg(testsupport::freePort());
    QProcess board;
    board.setProcessChannelMode(QProcess::MergedChannels);
    board.start(QStringLiteral("qemu-system-arm"), {"-M", "mps2-an385", "-S", "-gdb", "tcp:" + remote, "-kernel", elf,
                                                   "-nographic", "-monitor", "none", "-serial", "null"});
    if (!board.waitForStarted(10000))
      return QString();
    const ProgramRun gdb = runProgram(QStringLiteral("gdb-multiarch"),
                                      {"-nx", "-batch", "-ex", "set pagination off", "-ex", "set width 0", "-ex",
                                       "set print entry-values default", "-ex", "target remote " + remote, "-ex",
                                       "break debugio_exit", "-ex", "continue", "-ex", "bt", elf},
                                      directory, QString());
    board.kill();
    board.waitForFinished(5000);
    if (gdb.out.contains(QStringLiteral("\n#0 ")) || gdb.out.startsWith(QStringLiteral("#0 ")))
      return gdb.out;
    if (attempt == 2)
      return gdb.out + gdb.err;
  }
  return QString();
}

} // namespace

TEST(ZephLoadExitArguments, CallStackFromExitShowsArgumentsAsGdbsBacktrace)
{
  for (const char *tool : {"arm-none-eabi-gcc", "qemu-system-arm", "gdb-multiarch"})
    if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
      GTEST_SKIP() << tool << " is not installed";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString user = dir.path() + "/user";
  ASSERT_TRUE(writeFile(dir.path() + "/where.js",
                        "Debug.wait(10000);\nDebug.setprintradix(10);\nDebug.where();\nDebug.quit();\n"));
  int entryForms = 0;
  for (const char *level : {"-O0", "-O1", "-O2"}) {
    SCOPED_TRACE(level);
    const QString elf = QStringLiteral("exit%1.elf").arg(QLatin1String(level));
    const ProgramRun gcc = runProgram(
        QStringLiteral("arm-none-eabi-gcc"),
        {"-mcpu=cortex-m3", "-mthumb", "-g", QLatin1String(level), "-nostartfiles", "--specs=nano.specs", "-T",
         userSources + "/user.ld", "-I", debugio, sources + "/exit_main.c", sources + "/exit_startup.c",
         debugio + "/debugio.c", "-o", elf},
        dir.path(), user);
    ASSERT_EQ(gcc.status, 0) << gcc.err.toStdString();

    const QString bt = gdbBacktrace(dir.path() + "/" + elf, dir.path());
    const QStringList expected = gdbFrames(bt);
    ASSERT_GE(expected.size(), 4) << bt.toStdString();
    ASSERT_TRUE(expected[1].startsWith(QStringLiteral("_exit("))) << bt.toStdString();

    const ProgramRun run = runProgram(installedProgram("zephload"),
                                      {"-quiet", "-target", "sim", elf, "-debug", "-break", "debugio_exit", "-script",
                                       "where.js"},
                                      dir.path(), user);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    const QStringList ours = ourFrames(run.out);
    ASSERT_GE(ours.size(), expected.size()) << run.out.toStdString();
    for (int i = 0; i < expected.size(); ++i)
      EXPECT_EQ(ours[i].toStdString(), expected[i].toStdString()) << "frame " << i << "\n" << bt.toStdString();
    entryForms += bt.count(QStringLiteral("@entry"));
  }
  // Optimised code: gdb shows values on entry, which ours must equal.
  EXPECT_GT(entryForms, 0);
}
