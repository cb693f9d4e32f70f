// The installed zephload serving a program that zephbuild built from a
// solution, on the simulator: its output equals the host build's, its
// arguments and exit status arrive, typed input reaches it through a
// terminal and piped input is left alone, and a program that stops other
// than through its exit request ends the run with a message.
#include "TerminalTestSupport.h"
#include "ZephLoadProgramSupport.h"

#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

using namespace zephloadtest;

namespace {

// The test solution copied and built once per test process; empty on
// failure.
struct BuiltSolution
{
  QTemporaryDir directory;
  QString solution;
  QString hostProgram;
  QString error;
};

BuiltSolution &builtSolution()
{
  static BuiltSolution built;
  static bool tried = false;
  if (tried)
    return built;
  tried = true;
  const QString dir = built.directory.path();
  built.error = buildTestSolution(QStringLiteral(MORVALEN_TEST_DATA "/serve"),
                                  {QStringLiteral("serve.kqp"), QStringLiteral("main.c"), QStringLiteral("startup.c"),
                                   QStringLiteral("serve.ld")},
                                  QStringLiteral("serve.kqp"), dir);
  if (!built.error.isEmpty())
    return built;
  const ProgramRun host = runProgram(QStringLiteral("cc"), {QStringLiteral("-O2"), QStringLiteral("-o"),
                                                            QStringLiteral("host"), QStringLiteral("main.c")},
                                     dir, dir + QStringLiteral("/user"));
  if (host.status != 0) {
    built.error = QStringLiteral("host build failed: ") + host.err;
    return built;
  }
  built.solution = dir + QStringLiteral("/serve.kqp");
  built.hostProgram = dir + QStringLiteral("/host");
  return built;
}

QStringList serveArguments(const QStringList &programArguments)
{
  return QStringList{QStringLiteral("-target"),  QStringLiteral("sim"),     QStringLiteral("-solution"),
                     builtSolution().solution,   QStringLiteral("-project"), QStringLiteral("hello"),
                     QStringLiteral("-config"),  QStringLiteral("Debug"),   QStringLiteral("-serve")} +
         programArguments;
}

// A shell command line word.
QString quotedWord(const QString &text)
{
  QString t = text;
  return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

class ZephLoadServe : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!builtSolution().error.isEmpty())
      FAIL() << builtSolution().error.toStdString();
    user = builtSolution().directory.path() + QStringLiteral("/user");
  }
  ProgramRun serve(const QStringList &programArguments)
  {
    ProgramRun run = runProgram(installedProgram("zephload"), serveArguments(programArguments),
                                builtSolution().directory.path(), user);
    EXPECT_TRUE(run.finished) << "the served program did not end";
    return run;
  }
  // The host build, run with an empty argument 0 as the target's is.
  ProgramRun host(const QStringList &programArguments)
  {
    QString command = QStringLiteral("exec -a '' ") + quotedWord(builtSolution().hostProgram);
    for (const QString &a : programArguments)
      command += QLatin1Char(' ') + quotedWord(a);
    return runProgram(QStringLiteral("bash"), {QStringLiteral("-c"), command}, builtSolution().directory.path(),
                      user);
  }
  QString user;
};

TEST_F(ZephLoadServe, OutputArgumentsAndExitStatusAreTheHostBuilds)
{
  struct Case
  {
    QStringList arguments;
    int status;
  };
  const Case cases[] = {{{"a", "b"}, 3}, {{}, 0}, {{"one word", "x-y"}, 3}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.arguments.join(QLatin1Char(',')).toStdString());
    const ProgramRun ours = serve(c.arguments);
    const ProgramRun theirs = host(c.arguments);
    EXPECT_EQ(ours.status, c.status) << ours.err.toStdString();
    EXPECT_EQ(theirs.status, c.status);
    EXPECT_EQ(ours.out, theirs.out);
    EXPECT_TRUE(ours.out.contains(QStringLiteral("argv[0] \"\" (0)\n")));
    EXPECT_TRUE(ours.out.endsWith(QStringLiteral("done\n")));
    // The download's progress is on standard error, not in the program's
    // output.
    EXPECT_TRUE(ours.err.contains(QStringLiteral("Programming"))) << ours.err.toStdString();
  }
}

TEST_F(ZephLoadServe, AStopOtherThanTheExitRequestEndsTheRun)
{
  struct Case
  {
    const char *mode;
    const char *message;
  };
  const Case cases[] = {
      {"exit42", "zephload: the program stopped: program exited without an exit status at 0x"},
      {"breakpoint", " in main\n"},
      // The stop in the handler names the fault the status registers hold.
      {"fault", " in fault_handler (in the HardFault handler: UsageFault: undefined instruction; escalated to "
                "HardFault; CFSR 0x00010000, HFSR 0x40000000)\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mode);
    const ProgramRun run = serve({QLatin1String(c.mode)});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("zephload: the program stopped: "))) << run.err.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral("done"))) << run.out.toStdString();
  }
}

TEST_F(ZephLoadServe, PipedInputIsLeftForWhatComesAfter)
{
  // zephload reads nothing of a standard input that is no terminal: the
  // command after it gets all of it.
  QString command;
  const QStringList words = QStringList{installedProgram("zephload")} + serveArguments({"a", "b"});
  for (const QString &word : words)
    command += quotedWord(word) + QLatin1Char(' ');
  command += QStringLiteral("; echo \"status $?\"; cat");
  const ProgramRun run = runProgram(QStringLiteral("sh"), {QStringLiteral("-c"), command},
                                    builtSolution().directory.path(), user, 120000, "left alone\n");
  ASSERT_TRUE(run.finished);
  EXPECT_TRUE(run.out.endsWith(QStringLiteral("done\nstatus 3\nleft alone\n"))) << run.out.toStdString();
}

TEST_F(ZephLoadServe, QuietPrintsOnlyTheProgramsOutput)
{
  const ProgramRun run = runProgram(installedProgram("zephload"), QStringList{QStringLiteral("-quiet")} +
                                                                      serveArguments({"a", "b"}),
                                    builtSolution().directory.path(), user);
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, QString());
  EXPECT_EQ(run.out, host({"a", "b"}).out);
}

TEST_F(ZephLoadServe, ABreakSymbolThatCannotBeSetStopsAtTheEntryPoint)
{
  const QString dir = builtSolution().directory.path();
  ASSERT_TRUE(writeFile(dir + QStringLiteral("/entry.js"),
                        "Debug.wait(10000);\nDebug.echo(\"line \" + Debug.getlinenumber());\nDebug.quit();\n"));
  QStringList arguments = serveArguments({});
  arguments.removeLast(); // no -serve: -debug
  const ProgramRun run = runProgram(installedProgram("zephload"),
                                    QStringList{QStringLiteral("-quiet")} + arguments +
                                        QStringList{QStringLiteral("-debug"), QStringLiteral("-break"),
                                                    QStringLiteral("no_such_symbol"), QStringLiteral("-script"),
                                                    QStringLiteral("entry.js")},
                                    dir, user);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  // The failure, then the stop at the start-up code's first line; the
  // program itself never ran.
  EXPECT_TRUE(run.out.startsWith(QStringLiteral("no_such_symbol symbol not found- stopping at entry point\n")))
      << run.out.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("\nline 15\n"))) << run.out.toStdString();
  EXPECT_FALSE(run.out.contains(QStringLiteral("argc"))) << run.out.toStdString();

  // A script file that cannot be read ends the run.
  const ProgramRun missing = runProgram(installedProgram("zephload"),
                                        QStringList{QStringLiteral("-quiet")} + arguments +
                                            QStringList{QStringLiteral("-debug"), QStringLiteral("-script"),
                                                        QStringLiteral("absent.js")},
                                        dir, user);
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(missing.err.startsWith(QStringLiteral("error: cannot open script file \"absent.js\""))) << missing.err.toStdString();
}

TEST_F(ZephLoadServe, RegistersAreDescribedByTheInstallationsFile)
{
  const QString dir = builtSolution().directory.path();
  ASSERT_TRUE(writeFile(dir + QStringLiteral("/registers.js"),
                        "Debug.wait(10000);\nDebug.printregisters();\nDebug.printregisters(\"CPU\");\nDebug.quit();\n"));
  QStringList arguments = serveArguments({});
  arguments.removeLast();
  arguments = QStringList{QStringLiteral("-quiet")} + arguments +
              QStringList{QStringLiteral("-debug"), QStringLiteral("-break"), QStringLiteral("main"),
                          QStringLiteral("-script"), QStringLiteral("registers.js")};
  const ProgramRun run = runProgram(installedProgram("zephload"), arguments, dir, user);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  // The CPU group of targets/cpu_registers.xml that applies to a
  // Cortex-M3: its registers, with and without the group's name.
  EXPECT_FALSE(run.out.contains(QStringLiteral("\nCPU\n"))) << run.out.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("\nsp=0x"))) << run.out.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("\nxpsr=0x"))) << run.out.toStdString();

  // Without an argument the CPU group's registers, not the group names.
  EXPECT_EQ(run.out.count(QStringLiteral("\nsp=0x")), 2) << run.out.toStdString();

  // An installation without the file: no groups, no error, and the core's
  // own registers for the CPU registers, with gdb's names of the special
  // registers.
  QTemporaryDir bare;
  ASSERT_TRUE(QFile::link(QStringLiteral(MORVALEN_INSTALL_TREE "/bin"), bare.path() + QStringLiteral("/bin")));
  const ProgramRun without = runProgram(installedProgram("zephload"),
                                        QStringList{QStringLiteral("-tolmdir"), bare.path()} + arguments, dir, user);
  ASSERT_TRUE(without.finished);
  EXPECT_EQ(without.status, 0) << without.err.toStdString();
  EXPECT_FALSE(without.out.contains(QStringLiteral("CPU"))) << without.out.toStdString();
  EXPECT_EQ(without.out.count(QStringLiteral("\nsp=0x")), 1) << without.out.toStdString();
  for (const char *name : {"\nr0=0x", "\npc=0x", "\nxpsr=0x", "\nmsp=0x", "\npsp=0x", "\nprimask=0x", "\nbasepri=0x",
                           "\nfaultmask=0x", "\ncontrol=0x"})
    EXPECT_TRUE(without.out.contains(QLatin1String(name))) << name << "\n" << without.out.toStdString();
  EXPECT_TRUE(without.err.isEmpty()) << without.err.toStdString();
}

TEST_F(ZephLoadServe, OutputIntoAPipeIsNotHeldBackWhileTheProgramRuns)
{
  // The program prints a line and then runs for ever: the line must reach
  // the reader of the pipe while it runs, not only when zephload ends.
  QProcess p;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("MORVALEN_ROOT_USER_DIR"), user);
  p.setProcessEnvironment(environment);
  p.setWorkingDirectory(builtSolution().directory.path());
  p.setStandardInputFile(QProcess::nullDevice());
  p.start(installedProgram("zephload"), QStringList{QStringLiteral("-quiet")} + serveArguments({"spin"}));
  ASSERT_TRUE(p.waitForStarted(10000));
  QByteArray out;
  const auto started = std::chrono::steady_clock::now();
  while (!out.contains("spinning\n") && p.state() == QProcess::Running &&
         std::chrono::steady_clock::now() - started < std::chrono::seconds(60)) {
    p.waitForReadyRead(1000);
    out += p.readAllStandardOutput();
  }
  const bool running = p.state() == QProcess::Running;
  p.kill();
  p.waitForFinished(10000);
  EXPECT_TRUE(out.contains("checksum ")) << out.constData();
  EXPECT_TRUE(out.endsWith("spinning\n")) << out.constData();
  EXPECT_TRUE(running) << "zephload ended: " << p.readAllStandardError().constData();
}

TEST_F(ZephLoadServe, ADebuggedProgramRunsWhileTheScriptGoesOn)
{
  // Without -break the program is running when the script starts: the
  // script stops it, sets a breakpoint, lets it run to that breakpoint and
  // then to its end.
  const QString dir = builtSolution().directory.path();
  ASSERT_TRUE(writeFile(dir + QStringLiteral("/running.js"),
                        "Debug.echo(\"stopped \" + Debug.stopped());\n"
                        "Debug.breaknow();\n"
                        "Debug.echo(\"wait \" + Debug.wait(10000) + \" \" + Debug.stopped());\n"
                        "Debug.where();\n"
                        "var b = Debug.breakexpr(\"checksum\");\n"
                        "Debug.go();\n"
                        "Debug.echo(\"hit \" + (Debug.wait(10000) == b));\n"
                        "Debug.where();\n"
                        "Debug.deletebreak(b);\n"
                        "Debug.go();\n"
                        "Debug.echo(\"end \" + Debug.wait(10000) + \" \" + Debug.stopped());\n"));
  QStringList arguments = serveArguments({});
  arguments.removeLast();
  const ProgramRun run = runProgram(installedProgram("zephload"),
                                    QStringList{QStringLiteral("-quiet")} + arguments +
                                        QStringList{QStringLiteral("-debug"), QStringLiteral("-script"),
                                                    QStringLiteral("running.js")},
                                    dir, user);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  const QString &out = run.out;
  EXPECT_TRUE(out.startsWith(QStringLiteral("stopped false\n"))) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("\nwait 0 true\n0) reset_handler()\t"))) << out.toStdString();
  const int hit = out.indexOf(QStringLiteral("\nhit true\n0) checksum("));
  EXPECT_GT(hit, 0) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("\n1) main("))) << out.toStdString();
  // The program's first line came before the breakpoint, the rest after.
  EXPECT_LT(out.indexOf(QStringLiteral("argc 1\n")), hit) << out.toStdString();
  EXPECT_GT(out.indexOf(QStringLiteral("checksum ")), hit) << out.toStdString();
  EXPECT_TRUE(out.endsWith(QStringLiteral("done\nend 0 false\n"))) << out.toStdString();
}

// The terminal's mode is what it was before the program started.
bool modeRestored(const ProgramOnTerminal &terminal)
{
  termios after{};
  tcgetattr(terminal.slave, &after);
  const termios &before = terminal.before;
  return after.c_lflag == before.c_lflag && after.c_iflag == before.c_iflag && after.c_oflag == before.c_oflag &&
         after.c_cc[VMIN] == before.c_cc[VMIN] && after.c_cc[VTIME] == before.c_cc[VTIME];
}

TEST_F(ZephLoadServe, TheConsolePromptServesWhileTheProgramRuns)
{
  // A program that runs for ever, debugged from the console: the prompt
  // shows while it runs, a typed stop halts it where it is, and quit ends
  // the session with the terminal as it was.
  QStringList arguments = serveArguments({"spin"});
  arguments.insert(arguments.indexOf(QStringLiteral("-serve")), QStringLiteral("-debug"));
  ProgramOnTerminal terminal(QStringList{installedProgram("zephload"), QStringLiteral("-quiet")} + arguments,
                             builtSolution().directory.path());
  // The prompt comes first, then the program's output as it runs.
  ASSERT_TRUE(terminal.waitFor(">", 60)) << terminal.output;
  ASSERT_TRUE(terminal.waitFor("spinning", 60)) << terminal.output;
  terminal.type("Debug.echo(\"running \" + !Debug.stopped())\n");
  ASSERT_TRUE(terminal.waitFor("running true", 60)) << terminal.output;
  terminal.type("Debug.breaknow()\n");
  ASSERT_TRUE(terminal.waitFor("__asm__ volatile(\"\")", 60)) << terminal.output;
  terminal.type("Debug.where()\n");
  ASSERT_TRUE(terminal.waitFor("0) main(", 60)) << terminal.output;
  terminal.type("Debug.quit()\n");
  const int status = terminal.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << terminal.output;
  EXPECT_TRUE(modeRestored(terminal));
}

TEST_F(ZephLoadServe, InputTypedOnATerminalReachesScanfAndGetchar)
{
  ProgramOnTerminal terminal(QStringList{installedProgram("zephload")} + serveArguments({"read"}),
                             builtSolution().directory.path());
  ASSERT_TRUE(terminal.waitFor("checksum", 60)) << terminal.output;
  // The number's line, edited as it is typed, then a line for getchar.
  terminal.type("43\x7f" "2\n");
  ASSERT_TRUE(terminal.waitFor("number 42", 60)) << terminal.output;
  terminal.type("xy\n");
  EXPECT_TRUE(terminal.waitFor("character x", 60)) << terminal.output;
  const int status = terminal.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 42) << status << terminal.output;
  EXPECT_TRUE(modeRestored(terminal));
}

} // namespace
