#pragma once

// A program on the slave side of a pseudo-terminal, as a user runs it at a
// terminal: keys are typed on the master side and the output read there.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

class ProgramOnTerminal
{
public:
  // The program and its arguments, started in the directory (when given)
  // with the environment variable set (when given).
  ProgramOnTerminal(const QStringList &command, const QString &directory = QString(),
                    const QByteArray &variable = QByteArray(), const QByteArray &value = QByteArray())
  {
    EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    tcgetattr(slave, &before);
    std::vector<QByteArray> words;
    for (const QString &w : command)
      words.push_back(w.toLocal8Bit());
    const QByteArray dir = directory.toLocal8Bit();
    child = fork();
    if (child == 0) {
      // (As a shell starts a program in the foreground: every signal's
      // action the default and none blocked, whatever the test inherited;
      // a script's command in the background ignores SIGINT and SIGQUIT.)
      for (int s = 1; s < NSIG; ++s)
        std::signal(s, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      setsid();
      ioctl(slave, TIOCSCTTY, 0);
      dup2(slave, 0);
      dup2(slave, 1);
      dup2(slave, 2);
      close(master);
      if (!dir.isEmpty() && chdir(dir.constData()) != 0)
        _exit(126);
      if (!variable.isEmpty())
        setenv(variable.constData(), value.constData(), 1);
      std::vector<char *> argv;
      for (QByteArray &w : words)
        argv.push_back(w.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~ProgramOnTerminal()
  {
    if (child > 0) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    close(master);
    close(slave);
  }
  ProgramOnTerminal(const ProgramOnTerminal &) = delete;
  ProgramOnTerminal &operator=(const ProgramOnTerminal &) = delete;

  void type(const std::string &keys)
  {
    for (char c : keys) {
      ASSERT_EQ(::write(master, &c, 1), 1);
      usleep(3000);
    }
  }
  // Reads until the text has appeared after what was found before (true)
  // or the time has passed.  (The terminal writes each line feed as
  // carriage return and line feed.)
  bool waitFor(const std::string &text, int seconds = 30)
  {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (output.find(text, consumed) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0)
        return false;
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, int(left.count())) <= 0)
        return false;
      char buffer[512];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0)
        return false;
      output.append(buffer, size_t(n));
    }
    consumed = output.find(text, consumed) + text.size();
    return true;
  }
  // The wait status once the program has ended (its output read on the
  // way, so that it never blocks writing); -1 after thirty seconds.
  int finish()
  {
    int status = 0;
    for (int i = 0; i < 3000; ++i) {
      char buffer[512];
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 10) > 0) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0) {
          output.append(buffer, size_t(n));
          continue;
        }
      }
      if (waitpid(child, &status, WNOHANG) == child) {
        child = -1;
        return status;
      }
    }
    return -1;
  }

  int master = -1, slave = -1;
  pid_t child = -1;
  struct termios before = {};  // the terminal's mode before the program started
  std::string output;
  size_t consumed = 0;
};
