// The installed zephload debugging the test program of tests/debug from a
// script: the output equals the checked-in golden text, and the call chain
// and values it prints agree with gdb-multiarch on the same ELF under
// qemu-system-arm (mps2-an385).  Then the console on a pseudo-terminal: the
// prompt, the key table (editing, history, cursor keys), and the terminal
// mode as stty shows it, the same after a normal end, a failing run and
// SIGINT.
#include "LoaderTestSupport.h"
#include "LoopbackPort.h"
#include "TerminalTestSupport.h"
#include "ZephLoadProgramSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

using namespace zephloadtest;

namespace {

// The test program's solution, copied and built with zephbuild once per
// test process.
struct BuiltProgram
{
  QTemporaryDir directory;
  QString elf;
  QString error;
};

BuiltProgram &builtProgram()
{
  static BuiltProgram built;
  static bool tried = false;
  if (tried)
    return built;
  tried = true;
  const QString dir = built.directory.path();
  built.error = buildTestSolution(QStringLiteral(MORVALEN_TEST_DATA "/debug"), {QStringLiteral("debug.kqp"), QStringLiteral("debug.js"),
                                  QStringLiteral("program.c"), QStringLiteral("startup.c"), QStringLiteral("program.ld")},
                                  QStringLiteral("debug.kqp"), dir);
  if (!built.error.isEmpty())
    return built;
  const QString elf = dir + QStringLiteral("/program Debug/program.elf");
  if (!QFile::exists(elf)) {
    built.error = QStringLiteral("zephbuild made no ") + elf;
    return built;
  }
  built.elf = elf;
  return built;
}

QStringList debugArguments(const QString &script)
{
  return {QStringLiteral("-target"),  QStringLiteral("sim"),     QStringLiteral("-solution"), QStringLiteral("debug.kqp"),
          QStringLiteral("-project"), QStringLiteral("program"), QStringLiteral("-config"),   QStringLiteral("Debug"),
          QStringLiteral("-debug"),   QStringLiteral("-break"),  QStringLiteral("main"),      QStringLiteral("-script"),
          script};
}

QString readText(const QString &path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

using testsupport::freePort;

// gdb-multiarch's answers to the commands on the program running under
// qemu-system-arm, one text per command in order (its output up to the
// next command's).
QStringList gdbAnswers(const QString &elf, const QStringList &commands)
{
  const QString qemu = QStandardPaths::findExecutable(QStringLiteral("qemu-system-arm"));
  const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb-multiarch"));
  if (qemu.isEmpty() || gdb.isEmpty()) {
    ADD_FAILURE() << "qemu-system-arm or gdb-multiarch is not installed";
    return {};
  }
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int port = freePort();
    QProcess board;
    board.setProcessChannelMode(QProcess::MergedChannels);
    board.start(qemu, {QStringLiteral("-M"), QStringLiteral("mps2-an385"), QStringLiteral("-S"), QStringLiteral("-gdb"),
                       QStringLiteral("tcp:127.0.0.1:%1").arg(port), QStringLiteral("-kernel"), elf,
                       QStringLiteral("-nographic"), QStringLiteral("-monitor"), QStringLiteral("none"),
                       QStringLiteral("-serial"), QStringLiteral("null")});
    if (!board.waitForStarted(10000))
      continue;
    QStringList args{QStringLiteral("-batch"), QStringLiteral("-nx"), QStringLiteral("-ex"),
                     QStringLiteral("target remote 127.0.0.1:%1").arg(port)};
    for (int i = 0; i < commands.size(); ++i)
      args << QStringLiteral("-ex") << QStringLiteral("echo @@%1\\n").arg(i) << QStringLiteral("-ex") << commands[i];
    args << elf;
    QProcess debugger;
    debugger.setProcessChannelMode(QProcess::MergedChannels);
    debugger.start(gdb, args);
    const bool done = debugger.waitForFinished(120000);
    const QString text = QString::fromUtf8(debugger.readAll());
    board.kill();
    board.waitForFinished(5000);
    if (!done || !text.contains(QStringLiteral("@@0\n")))
      continue;
    QStringList answers;
    for (int i = 0; i < commands.size(); ++i) {
      const int from = text.indexOf(QStringLiteral("@@%1\n").arg(i));
      const int to = i + 1 < commands.size() ? text.indexOf(QStringLiteral("@@%1\n").arg(i + 1)) : text.size();
      const int start = from + int(QStringLiteral("@@%1\n").arg(i).size());
      answers << (from < 0 ? QString() : text.mid(start, (to < 0 ? text.size() : to) - start).trimmed());
    }
    return answers;
  }
  ADD_FAILURE() << "gdb and qemu did not run";
  return {};
}

// A number in the texts of either debugger: 0x.. hexadecimal, 0b.. binary,
// a leading 0 octal, else decimal.
long long numberOf(QString text)
{
  text = text.trimmed();
  bool ok = false;
  if (text.startsWith(QStringLiteral("0x")))
    return text.mid(2).toLongLong(&ok, 16);
  if (text.startsWith(QStringLiteral("0b")))
    return text.mid(2).toLongLong(&ok, 2);
  if (text.size() > 1 && text.startsWith(QLatin1Char('0')))
    return text.mid(1).toLongLong(&ok, 8);
  return text.toLongLong(&ok, 10);
}

// "name(a=1, b=2)" -> {name, "a=1,b=2" in decimal}.
QString frameKey(const QString &function, const QString &arguments, int line)
{
  QStringList parts;
  for (const QString &a : arguments.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QString name = a.section(QLatin1Char('='), 0, 0).trimmed();
    parts << name + QLatin1Char('=') + QString::number(numberOf(a.section(QLatin1Char('='), 1)));
  }
  return function + QLatin1Char('(') + parts.join(QLatin1Char(',')) + QStringLiteral(") line ") + QString::number(line);
}

// The frames of our "where" lines and of gdb's "bt".
QStringList ourFrames(const QStringList &lines)
{
  static const QRegularExpression form(QStringLiteral("^\\d+\\) (\\w+)\\((.*)\\)\\t.*:(\\d+)$"));
  QStringList frames;
  for (const QString &l : lines) {
    const QRegularExpressionMatch m = form.match(l);
    if (m.hasMatch())
      frames << frameKey(m.captured(1), m.captured(2), m.captured(3).toInt());
  }
  return frames;
}

QStringList gdbFrames(const QString &bt)
{
  static const QRegularExpression form(QStringLiteral("^#\\d+\\s+(?:0x[0-9a-f]+ in )?(\\w+) \\((.*)\\) at .*:(\\d+)$"));
  QStringList frames;
  for (const QString &l : bt.split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch m = form.match(l.trimmed());
    if (m.hasMatch())
      frames << frameKey(m.captured(1), m.captured(2), m.captured(3).toInt());
  }
  return frames;
}

// The value part of gdb's "$n = value".
QString gdbValue(const QString &answer)
{
  const int at = answer.indexOf(QStringLiteral(" = "));
  return at < 0 ? answer : answer.mid(at + 3).trimmed();
}

TEST(LoaderScript, GoldenOutputAgreesWithGdb)
{
  BuiltProgram &built = builtProgram();
  ASSERT_TRUE(built.error.isEmpty()) << built.error.toStdString();
  // The script's breakpoint line is the one in scale.
  EXPECT_TRUE(readText(loadertest::debugSource("debug.js")).contains(
      QStringLiteral("breakline(\"program.c\", %1)").arg(loadertest::markerLine("scale-body"))));
  const QString dir = built.directory.path();
  const ProgramRun run = runProgram(installedProgram("zephload"), debugArguments(QStringLiteral("debug.js")), dir,
                                    dir + QStringLiteral("/user"));
  ASSERT_TRUE(run.finished) << run.out.toStdString() << run.err.toStdString();
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  QString output = run.out;
  output.replace(dir, QStringLiteral("$(DIR)"));
  EXPECT_EQ(output, readText(loadertest::debugSource("debug.golden")));
  const QStringList lines = run.out.split(QLatin1Char('\n'));

  // The same session in gdb.
  const QStringList commands{QStringLiteral("break program.c:%1").arg(loadertest::markerLine("scale-body")),
                             QStringLiteral("continue"),
                             QStringLiteral("bt"),
                             QStringLiteral("print value"),
                             QStringLiteral("print/x value"),
                             QStringLiteral("print/d factor"),
                             QStringLiteral("print/d counter"),
                             QStringLiteral("print/t mask"),
                             QStringLiteral("print/o mask"),
                             QStringLiteral("print/c letter"),
                             QStringLiteral("print/f ratio"),
                             QStringLiteral("print greeting"),
                             QStringLiteral("print/d origin"),
                             QStringLiteral("print/d table"),
                             QStringLiteral("next"),
                             QStringLiteral("print/d product"),
                             QStringLiteral("finish"),
                             QStringLiteral("bt")};
  const QStringList gdb = gdbAnswers(built.elf, commands);
  ASSERT_EQ(gdb.size(), commands.size());

  // where: gdb's frames are ours, which end at main as gdb's do.
  const int firstWhere = lines.indexOf(QRegularExpression(QStringLiteral("^0\\) scale.*")));
  const int secondWhere = lines.indexOf(QRegularExpression(QStringLiteral("^0\\) accumulate.*")));
  ASSERT_GE(firstWhere, 0);
  ASSERT_GT(secondWhere, firstWhere);
  const QStringList ours = ourFrames(lines.mid(firstWhere, 4));
  const QStringList theirs = gdbFrames(gdb[2]);
  ASSERT_EQ(theirs.size(), 3) << gdb[2].toStdString();
  EXPECT_EQ(ours.mid(0, 3), theirs);
  const QStringList oursAfter = ourFrames(lines.mid(secondWhere, 3));
  const QStringList theirsAfter = gdbFrames(gdb[17]);
  ASSERT_EQ(theirsAfter.size(), 2) << gdb[17].toStdString();
  EXPECT_EQ(oursAfter.mid(0, 2), theirsAfter);

  // print: the values of each format agree.
  auto printed = [&](const QString &prefix, int occurrence) {
    int seen = 0;
    for (const QString &l : lines)
      if (l.startsWith(prefix + QLatin1Char('=')) && seen++ == occurrence)
        return l.mid(prefix.size() + 1);
    return QStringLiteral("(missing)");
  };
  EXPECT_EQ(numberOf(printed(QStringLiteral("value"), 0)), numberOf(gdbValue(gdb[3])));
  EXPECT_EQ(numberOf(printed(QStringLiteral("value"), 1)), numberOf(gdbValue(gdb[4])));
  EXPECT_EQ(printed(QStringLiteral("factor"), 0), gdbValue(gdb[5]));
  EXPECT_EQ(printed(QStringLiteral("counter"), 0), gdbValue(gdb[6]));
  EXPECT_EQ(numberOf(printed(QStringLiteral("mask"), 0)), gdbValue(gdb[7]).toLongLong(nullptr, 2));
  EXPECT_EQ(numberOf(printed(QStringLiteral("mask"), 1)), numberOf(gdbValue(gdb[8])));
  EXPECT_TRUE(gdbValue(gdb[9]).endsWith(QStringLiteral("'") + printed(QStringLiteral("letter"), 0) + QStringLiteral("'")))
      << gdb[9].toStdString();
  EXPECT_DOUBLE_EQ(printed(QStringLiteral("ratio"), 0).toDouble(), gdbValue(gdb[10]).toDouble());
  EXPECT_TRUE(gdbValue(gdb[11]).endsWith(QLatin1Char(' ') + printed(QStringLiteral("greeting"), 0))) << gdb[11].toStdString();
  auto compact = [](QString s) { return s.remove(QLatin1Char(' ')).replace(QLatin1Char('['), QLatin1Char('{')).replace(QLatin1Char(']'), QLatin1Char('}')); };
  EXPECT_EQ(compact(printed(QStringLiteral("origin"), 0)), compact(gdbValue(gdb[12])));
  EXPECT_EQ(compact(printed(QStringLiteral("table"), 0)), compact(gdbValue(gdb[13])));
  EXPECT_EQ(printed(QStringLiteral("product"), 1), gdbValue(gdb[15]));
}

TEST(LoaderScript, AFailingScriptEndsTheRunWithItsMessage)
{
  BuiltProgram &built = builtProgram();
  ASSERT_TRUE(built.error.isEmpty()) << built.error.toStdString();
  const QString dir = built.directory.path();
  ASSERT_TRUE(writeFile(dir + QStringLiteral("/fails.js"), "Debug.wait(10000);\nDebug.breaknow();\n"));
  const ProgramRun run = runProgram(installedProgram("zephload"), debugArguments(QStringLiteral("fails.js")), dir,
                                    dir + QStringLiteral("/user"));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.contains(QStringLiteral("error: already stopped"))) << run.err.toStdString();
}

// The refusal caught in the -script file: the run goes on to the script's
// end and ends as the script does.
TEST(LoaderScript, AScriptThatCatchesARefusalGoesOn)
{
  BuiltProgram &built = builtProgram();
  ASSERT_TRUE(built.error.isEmpty()) << built.error.toStdString();
  const QString dir = built.directory.path();
  ASSERT_TRUE(writeFile(dir + QStringLiteral("/catches.js"),
                        "Debug.wait(10000);\n"
                        "try { Debug.breaknow(); } catch (e) { Debug.echo('caught: ' + e.message); }\n"
                        "Debug.echo('went on, stopped ' + Debug.stopped());\n"
                        "Debug.quit();\n"));
  const ProgramRun run = runProgram(installedProgram("zephload"), debugArguments(QStringLiteral("catches.js")), dir,
                                    dir + QStringLiteral("/user"));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("caught: already stopped"))) << run.out.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("went on, stopped true"))) << run.out.toStdString();
  EXPECT_FALSE(run.err.contains(QStringLiteral("already stopped"))) << run.err.toStdString();
}

// zephload on the slave side of a pseudo-terminal, as a user runs it, with
// the terminal's mode as stty prints it before the start.
class ZephLoadOnTerminal : public ProgramOnTerminal
{
public:
  ZephLoadOnTerminal(const QString &directory, const QStringList &arguments)
    : ProgramOnTerminal(QStringList{installedProgram("zephload")} + arguments, directory, "MORVALEN_ROOT_USER_DIR",
                        (directory + QStringLiteral("/user")).toLocal8Bit()),
      slaveName(QString::fromLocal8Bit(ttyname(slave)))
  {
    modeBefore = stty();
  }

  QString stty()
  {
    QProcess p;
    p.start(QStringLiteral("stty"), {QStringLiteral("-g"), QStringLiteral("-F"), slaveName});
    p.waitForFinished(10000);
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
  }

  QString slaveName;
  QString modeBefore;
};

TEST(LoaderScript, ConsoleKeysAndTerminalModeOnEveryWayOut)
{
  BuiltProgram &built = builtProgram();
  ASSERT_TRUE(built.error.isEmpty()) << built.error.toStdString();
  const QString dir = built.directory.path();
  ASSERT_TRUE(writeFile(dir + QStringLiteral("/console.js"), "Debug.wait(10000);\n"));
  {
    ZephLoadOnTerminal console(dir, debugArguments(QStringLiteral("console.js")));
    ASSERT_FALSE(console.modeBefore.isEmpty());
    // The stop at main, then the prompt.
    ASSERT_TRUE(console.waitFor("34:\t  int result = accumulate(4);")) << console.output;
    ASSERT_TRUE(console.waitFor(">")) << console.output;
    EXPECT_NE(console.stty(), console.modeBefore);
    // Typing with a mistake: three letters too many, erased by backspace
    // and delete.
    console.type("Debug.echo('one')xyz\b\x7f\b\r");
    EXPECT_TRUE(console.waitFor("one\r\n")) << console.output;
    // Cursor keys of a Linux terminal and of the PC console: left into the
    // line, insert, right to its end.
    console.type("Debug.echo('to')\x1b[D\x1b[D\x1bKw\x1b[C\x1b[C\x1bM\r");
    EXPECT_TRUE(console.waitFor("two\r\n")) << console.output;
    // History: up recalls the last line, up again the one before, down the
    // newer one again.
    console.type("\x1b[A\x1b[A\x1b[B\r");
    EXPECT_TRUE(console.waitFor("two\r\n")) << console.output;
    console.type("\x1bH\x1bH\r");
    EXPECT_TRUE(console.waitFor("one\r\n")) << console.output;
    // While the program runs the console goes on: a command that needs a
    // stop fails, printed, and breaknow stops the program.
    console.type("Debug.go()\r");
    console.type("Debug.go()\r");
    EXPECT_TRUE(console.waitFor("not stopped")) << console.output;
    console.type("Debug.breaknow()\r");
    EXPECT_TRUE(console.waitFor("for (;;)")) << console.output;
    console.type("Debug.echo('stopped ' + Debug.stopped())\r");
    EXPECT_TRUE(console.waitFor("stopped true")) << console.output;
    console.type("Debug.quit()\r");
    const int status = console.finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << console.output;
    EXPECT_EQ(console.stty(), console.modeBefore);
  }
  // A run that fails after the console began.
  ASSERT_TRUE(writeFile(dir + QStringLiteral("/throws.js"), "Debug.wait(10000);\nthrow new Error('script failed');\n"));
  {
    ZephLoadOnTerminal console(dir, debugArguments(QStringLiteral("throws.js")));
    EXPECT_TRUE(console.waitFor("script failed")) << console.output;
    const int status = console.finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << console.output;
    EXPECT_EQ(console.stty(), console.modeBefore);
  }
  // SIGINT at the prompt.
  {
    ZephLoadOnTerminal console(dir, debugArguments(QStringLiteral("console.js")));
    ASSERT_TRUE(console.waitFor("34:\t  int result = accumulate(4);")) << console.output;
    ASSERT_TRUE(console.waitFor(">")) << console.output;
    EXPECT_NE(console.stty(), console.modeBefore);
    kill(console.child, SIGINT);
    const int status = console.finish();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_EQ(console.stty(), console.modeBefore);
  }
}

} // namespace
