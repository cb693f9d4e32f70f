#include "TerminalTestSupport.h"
#include "TextTargetIOServerTerminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The console probe on the slave side of a pseudo-terminal, as a user's
// zephload runs on a terminal, with the terminal's mode before it started.
class ProbeOnTerminal : public ProgramOnTerminal
{
public:
  explicit ProbeOnTerminal(const char *mode = "lines")
    : ProgramOnTerminal({QStringLiteral(CONSOLE_PROBE), QString::fromLatin1(mode)})
  {
    waitFor("interactive=1");
  }

  bool modeRestored()
  {
    struct termios after;
    tcgetattr(slave, &after);
    return after.c_iflag == before.c_iflag && after.c_oflag == before.c_oflag && after.c_cflag == before.c_cflag &&
           after.c_lflag == before.c_lflag && std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc) == 0;
  }
  bool modeChanged()
  {
    struct termios now;
    tcgetattr(slave, &now);
    return !(now.c_lflag & ECHO) && !(now.c_lflag & ICANON);
  }
};

TEST(ConsoleTerminal, LineEditingAndHistory)
{
  ProbeOnTerminal probe;
  EXPECT_TRUE(probe.modeChanged());
  // Three letters, two backspaces, Enter.
  probe.type("abc\x7f\x08\r");
  EXPECT_TRUE(probe.waitFor("LINE:a\r\n"));
  // The same line twice is one history entry; the recall key brings it back.
  probe.type("same\r");
  EXPECT_TRUE(probe.waitFor("LINE:same\r\n"));
  EXPECT_TRUE(probe.waitFor("HISTORY:2"));
  probe.type("same\r");
  EXPECT_TRUE(probe.waitFor("HISTORY:2"));
  probe.type(std::string("\x1bH\r"));
  EXPECT_TRUE(probe.waitFor("LINE:same\r\n"));
  // A Linux terminal's cursor keys: up recalls, left moves into the line.
  probe.type("\x1b[A\r");
  EXPECT_TRUE(probe.waitFor("LINE:same\r\n"));
  probe.type("ac\x1b[Db\r");
  EXPECT_TRUE(probe.waitFor("LINE:abc\r\n"));
  probe.type("x\x1b[D\x1b[Cy\r");
  EXPECT_TRUE(probe.waitFor("LINE:xy\r\n"));
  // Up twice then down: the newer entry.
  probe.type("\x1b[A\x1b[A\x1b[B\r");
  EXPECT_TRUE(probe.waitFor("LINE:xy\r\n")) << probe.output;
  // The same keys in a terminal's application mode (ESC O).
  probe.type("\x1bOA\r");
  EXPECT_TRUE(probe.waitFor("LINE:xy\r\n"));
  probe.type("ab\x1bOD\x1bODx\x1bOCy\r");
  EXPECT_TRUE(probe.waitFor("LINE:xayb\r\n")) << probe.output;
  probe.type("quit\r");
  EXPECT_TRUE(probe.waitFor("END"));
  EXPECT_EQ(probe.finish(), 0);
  EXPECT_TRUE(probe.modeRestored());
}

TEST(ConsoleTerminal, CharactersReachTheProgramAsTyped)
{
  ProbeOnTerminal probe("chars");
  probe.type("xy");
  EXPECT_TRUE(probe.waitFor("CHAR:120\r\n"));
  EXPECT_TRUE(probe.waitFor("CHAR:121\r\n"));
  probe.type("\r");
  EXPECT_TRUE(probe.waitFor("CHAR:10\r\n"));
  probe.type("q");
  EXPECT_TRUE(probe.waitFor("END"));
  probe.finish();
  EXPECT_TRUE(probe.modeRestored());
}

TEST(ConsoleTerminal, ModeRestoredOnEveryWayOut)
{
  {
    ProbeOnTerminal probe;
    probe.type("throw\r");
    const int status = probe.finish();
    EXPECT_TRUE(WIFSIGNALED(status)); // abort after the uncaught exception
    EXPECT_TRUE(probe.modeRestored());
  }
  {
    // A fault of the program.
    ProbeOnTerminal probe;
    probe.type("crash\r");
    const int status = probe.finish();
    EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0)) << status;
    EXPECT_TRUE(probe.modeRestored());
  }
  {
    // The program's own handler still runs, after the mode is restored.
    ProbeOnTerminal probe("own");
    probe.type("hang\r");
    EXPECT_TRUE(probe.waitFor("HISTORY:"));
    usleep(20000);
    kill(probe.child, SIGTERM);
    EXPECT_TRUE(probe.waitFor("OWN HANDLER")) << probe.output;
    const int status = probe.finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    EXPECT_TRUE(probe.modeRestored());
  }
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    ProbeOnTerminal probe;
    probe.type("hang\r");
    EXPECT_TRUE(probe.waitFor("HISTORY:"));
    usleep(20000);
    kill(probe.child, signal);
    const int status = probe.finish();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
    EXPECT_TRUE(probe.modeRestored()) << signal;
  }
}

TEST(ConsoleTerminal, PipedInputIsNotRead)
{
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  const pid_t child = fork();
  if (child == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    execl(CONSOLE_PROBE, CONSOLE_PROBE, "chars", static_cast<char *>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  ASSERT_EQ(::write(in[1], "quit\n", 5), 5);
  std::string text;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
    text.append(buffer, size_t(n));
  int status = 0;
  waitpid(child, &status, 0);
  close(in[1]);
  close(out[0]);
  // No prompt, no characters read.
  EXPECT_EQ(text, "interactive=0\n\nEND\n");
}

} // namespace
