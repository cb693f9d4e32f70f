/*
 * Builds the control test program with the ARM cross compiler and gets reference results for it
 * from gdb attached to qemu. The ELF path from buildProgram goes into runGdb, whose merged output
 * backtraces and printedValues then turn into values a test can compare. Source positions are
 * looked up through mark comments, so tests need no fixed line numbers. Built files share one
 * temporary directory that lasts as long as the process.
 */
#include "ArmProgram.h"

#include "LoopbackPort.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>

namespace ctltest
{
namespace
{
QTemporaryDir &workDirectory()
{
  // Created on first use and removed with its contents when statics are destroyed, so paths handed
  // out by buildProgram stay valid until the process exits.
  static QTemporaryDir dir(QDir::tempPath() + "/morvalen-ctltest-XXXXXX");
  return dir;
}

QString tool(const QString &name) { return QStandardPaths::findExecutable(name); }

using testsupport::freePort;
} // namespace

bool toolsPresent() { return armref::toolsPresent(); }

QString programSource() { return QStringLiteral(MORVALEN_TEST_DATA "/programs/ctl_program.c"); }

int markLine(const QString &name)
{
  QFile file(programSource());
  if (file.open(QIODevice::ReadOnly)) {
    const QStringList text = QString::fromUtf8(file.readAll()).split('\n');
    for (int i = 0; i < text.size(); ++i)
      if (text[i].contains("/* mark: " + name + " */"))
        return i + 1;
  }
  // Not fatal: the caller goes on with -1, and the test is already marked as failed.
  ADD_FAILURE() << "no mark " << name.toStdString();
  return -1;
}

QString buildProgram(const QString &optimisation)
{
  // Failures are kept too, as an empty path, so a broken build is reported once and not compiled
  // again for each test.
  static std::map<QString, QString> built;
  if (auto it = built.find(optimisation); it != built.end())
    return it->second;
  // The option is part of the name ("ctl-O0.elf", "ctl-O2.elf"), so builds at different levels
  // don't overwrite each other.
  const QString out = workDirectory().path() + "/ctl" + optimisation + ".elf";
  QProcess gcc;
  gcc.setProcessChannelMode(QProcess::MergedChannels);
  gcc.start(tool("arm-none-eabi-gcc"),
            {"-mcpu=cortex-m3", "-mthumb", optimisation, "-g", "-ffreestanding", "-nostdlib", "-T",
             armref::sourcePath("ref_m.ld"), "-o", out, armref::sourcePath("ref_startup_m.c"), programSource(),
             "-lgcc"});
  const bool ok = gcc.waitForFinished(120000) && gcc.exitCode() == 0;
  EXPECT_TRUE(ok) << gcc.readAll().toStdString();
  return built[optimisation] = ok ? out : QString();
}

QString runGdb(const QString &elf, const QStringList &commands)
{
  // freePort picks the port before qemu binds it, so another process can take it in between. Each
  // attempt uses a new port.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const QString remote = "127.0.0.1:" + QString::number(freePort());
    QProcess board;
    board.setProcessChannelMode(QProcess::MergedChannels);
    // -S holds the processor before its first instruction, so gdb can place breakpoints before
    // anything runs.
    board.start(tool("qemu-system-arm"), {"-M", "mps2-an385", "-S", "-gdb", "tcp:" + remote, "-kernel", elf,
                                          "-nographic", "-monitor", "none", "-serial", "null"});
    if (!board.waitForStarted(10000)) {
      ADD_FAILURE() << "qemu-system-arm did not start";
      return {};
    }
    // -nx keeps a user's gdb init files from changing the output. Width 0 stops gdb wrapping long
    // lines, which the line-anchored patterns below could not match.
    QStringList arguments = {"-batch", "-nx", "-ex", "set pagination off", "-ex", "set confirm off", "-ex",
                             "set width 0"};
    // qemu listens soon after it has started: gdb tries until it does.
    arguments << "-ex"
              << "python exec(\"import time\\nfor i in range(100):\\n try:\\n  gdb.execute('target remote " + remote +
                     "'); break\\n except gdb.error: time.sleep(0.1)\")";
    for (const QString &c : commands)
      arguments << "-ex" << c;
    arguments << "-ex" << "kill" << elf;
    QProcess gdb;
    gdb.setProcessChannelMode(QProcess::MergedChannels);
    gdb.start(tool("gdb-multiarch"), arguments);
    const bool finished = gdb.waitForFinished(120000);
    // After a timeout the output gdb has written so far is still read and returned.
    if (!finished)
      gdb.kill(), gdb.waitForFinished(5000);
    board.kill();
    board.waitForFinished(5000);
    const QString output = QString::fromLocal8Bit(gdb.readAll());
    // The board lost its port to another process: another one.
    if (output.contains("Remote communication error") || output.contains("The program is not being run"))
      if (attempt < 2)
        continue;
    return output;
  }
  return {};
}

std::vector<std::vector<GdbFrame>> backtraces(const QString &output)
{
  // The address is optional because gdb leaves it out when a frame stands at the start of a line.
  // "#1  0x1a4 in depth2 (n=3) at /x/ctl_program.c:42" gives depth2, /x/ctl_program.c and 42; a
  // frame without source doesn't match.
  static const QRegularExpression frame(
      QStringLiteral("^#(\\d+)\\s+(?:0x[0-9a-f]+ in )?(\\w+) \\(.*?\\) at (.+):(\\d+)$"),
      QRegularExpression::MultilineOption);
  std::vector<std::vector<GdbFrame>> list;
  for (auto it = frame.globalMatch(output); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (m.captured(1) == QLatin1String("0"))
      list.emplace_back();
    // Frames ahead of the first "#0" belong to no backtrace and are dropped.
    if (list.empty())
      continue;
    list.back().push_back({m.captured(2), m.captured(3), m.captured(4).toInt()});
  }
  return list;
}

QStringList printedValues(const QString &output)
{
  // "$2 = 7" gives "7". The dot stops at a line end, so a value printed over several lines gives
  // its first line.
  static const QRegularExpression value(QStringLiteral("^\\$\\d+ = (.*)$"), QRegularExpression::MultilineOption);
  QStringList list;
  for (auto it = value.globalMatch(output); it.hasNext();)
    list << it.next().captured(1).trimmed();
  return list;
}

// Relies on the rig listing the Cortex-M3 first among its variants.
const armref::Variant &cortexM3() { return armref::variants().front(); }
} // namespace ctltest
