#include "Process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
const int maximumLineLength = 1 << 20;

enum RedirectTarget
{
  RedirectOut,
  RedirectErr,
  RedirectBoth
};

struct RedirectOperator
{
  const char *text;
  RedirectTarget target;
  const char *mode;
};

// "e" opens with close-on-exec, so other children never inherit the file.
const RedirectOperator redirectOperators[] = {
    {">", RedirectOut, "we"},  {"1>", RedirectOut, "we"},  {">>", RedirectOut, "ae"}, {"1>>", RedirectOut, "ae"},
    {"2>", RedirectErr, "we"}, {"2>>", RedirectErr, "ae"}, {"&>", RedirectBoth, "we"}, {"&>>", RedirectBoth, "ae"},
};

const RedirectOperator *findOperator(const QByteArray &word)
{
  for (const RedirectOperator &op : redirectOperators)
    if (word == op.text)
      return &op;
  return nullptr;
}


pid_t waitBlocking(pid_t pid, int &status)
{
  for (;;)
  {
    pid_t r = waitpid(pid, &status, 0);
    if (r < 0 && errno == EINTR)
      continue;
    return r;
  }
}

void writeText(int fd, const char *text)
{
  ssize_t r = write(fd, text, strlen(text));
  (void)r;
}
} // namespace

Process::Process() = default;

int Process::decode(int status)
{
  if (WIFSIGNALED(status))
  {
    signalNumber = WTERMSIG(status);
    return -1;
  }
  if (WIFEXITED(status))
    return WEXITSTATUS(status);
  return -1;
}

Process::~Process()
{
  closePipes();
  closeFiles();
}

void Process::idle()
{
  usleep(1000);
}

namespace
{
thread_local bool eventPumpTaken = false;
}

Process::EventPumpGuard::EventPumpGuard() : entered_(!eventPumpTaken) { eventPumpTaken = true; }

Process::EventPumpGuard::~EventPumpGuard()
{
  if (entered_)
    eventPumpTaken = false;
}

bool Process::pumpingEvents() { return eventPumpTaken; }

void Process::closePipes()
{
  for (int &fd : pipes)
  {
    if (fd >= 0)
      close(fd);
    fd = -1;
  }
}

void Process::closeFiles()
{
  if (files[0] && files[0] == files[1])
    files[1] = nullptr;
  for (FILE *&file : files)
  {
    if (file)
      fclose(file);
    file = nullptr;
  }
}

void Process::deliver(int stream, const char *text)
{
  if (files[stream])
  {
    fputs(text, files[stream]);
    fputc('\n', files[stream]);
  }
  else
    outputLine(stream == 0 ? 1 : 0, text);
}

void Process::scan(int stream)
{
  QByteArray &buffer = buffers[stream];
  int &position = scanPositions[stream];
  int i = position;
  while (i < buffer.size())
  {
    // The limit holds however much arrived in one read: a long line is cut
    // into pieces of the limit before its end is looked at.
    if (i - position >= maximumLineLength)
    {
      const QByteArray piece = buffer.mid(position, maximumLineLength);
      deliver(stream, piece.constData());
      position += maximumLineLength;
    }
    const char c = buffer.at(i);
    if (pendingReturn[stream])
    {
      // The line feed of a "\r\n" pair split between two reads.
      pendingReturn[stream] = false;
      if (c == '\n' && i == position)
      {
        position = ++i;
        continue;
      }
    }
    if (c == '\n' || c == '\r')
    {
      buffer[i] = 0;
      deliver(stream, buffer.constData() + position);
      ++i;
      if (c == '\r')
      {
        if (i < buffer.size())
        {
          if (buffer.at(i) == '\n')
            ++i;
        }
        else
          pendingReturn[stream] = true;
      }
      position = i;
    }
    else
      ++i;
  }
  // A line longer than the limit is handed on in pieces of the limit, so
  // output without line ends cannot fill memory.
  while (buffer.size() - position >= maximumLineLength)
  {
    const QByteArray piece = buffer.mid(position, maximumLineLength);
    deliver(stream, piece.constData());
    position += maximumLineLength;
  }
  // Delivered bytes are dropped, so the buffer holds only the unfinished line.
  if (position > 0)
  {
    buffer.remove(0, position);
    position = 0;
  }
}

void Process::append(int stream)
{
  const int fd = pipes[stream];
  if (fd < 0)
    return;
  for (;;)
  {
    int available = 0;
    if (ioctl(fd, FIONREAD, &available) != 0 || available <= 0)
      break;
    const int old = buffers[stream].size();
    buffers[stream].resize(old + available);
    ssize_t n = read(fd, buffers[stream].data() + old, size_t(available));
    if (n < 0 && errno == EINTR)
    {
      buffers[stream].resize(old);
      continue;
    }
    buffers[stream].resize(old + (n > 0 ? int(n) : 0));
    if (n <= 0)
      break;
  }
  if (rawOutput && !files[stream])
  {
    if (!buffers[stream].isEmpty())
      outputBytes(stream == 0 ? 1 : 0, buffers[stream].constData(), size_t(buffers[stream].size()));
    buffers[stream].clear();
    return;
  }
  scan(stream);
}

void Process::outputBytes(int, const char *, size_t)
{
}

void Process::deliverRest(int stream)
{
  pendingReturn[stream] = false;
  QByteArray &buffer = buffers[stream];
  if (scanPositions[stream] < buffer.size())
  {
    const QByteArray rest = buffer.mid(scanPositions[stream]);
    deliver(stream, rest.constData());
  }
  buffer.clear();
  scanPositions[stream] = 0;
}

void Process::drainAll()
{
  append(0);
  append(1);
}

void Process::finishChild()
{
  drainAll();
  deliverRest(0);
  deliverRest(1);
  closePipes();
  closeFiles();
  child = 0;
}

bool Process::openRedirections(QList<QByteArray> &arguments, const char *workingDirectory)
{
  int start = -1;
  for (int i = 0; i < arguments.size(); ++i)
    if (findOperator(arguments[i]))
    {
      start = i;
      break;
    }
  if (start < 0)
    return false;
  for (int i = start; i + 1 < arguments.size(); i += 2)
  {
    const RedirectOperator *op = findOperator(arguments[i]);
    if (!op)
      continue;
    std::string name = arguments[i + 1].toStdString();
    if (workingDirectory && *workingDirectory && !name.empty() && name[0] != '/')
      name = std::string(workingDirectory) + "/" + name;
    switch (op->target)
    {
    case RedirectOut:
      if (!files[0])
        files[0] = fopen(name.c_str(), op->mode);
      break;
    case RedirectErr:
      if (!files[1])
        files[1] = fopen(name.c_str(), op->mode);
      break;
    case RedirectBoth:
      if (!files[0] && !files[1])
        files[0] = files[1] = fopen(name.c_str(), op->mode);
      break;
    }
  }
  arguments.erase(arguments.begin() + start, arguments.end());
  return true;
}

int Process::run(QList<QByteArray> &arguments, bool wait, const char *workingDirectory, bool captureA,
                 bool captureB)
{
  closeFiles();
  openRedirections(arguments, workingDirectory);
  const int result = startChild(arguments, wait, workingDirectory, captureA && captureB);
  // Captured lines reach the files until the child ends; otherwise the child
  // holds its own copies of them.
  if (!(captureA && captureB) || wait || child == 0)
    closeFiles();
  return result;
}

int Process::startChild(QList<QByteArray> &arguments, bool wait, const char *workingDirectory, bool capture)
{
  execErrno = 0;
  signalNumber = 0;
  if (arguments.isEmpty())
    return -1;
  closePipes();
  buffers[0].clear();
  buffers[1].clear();
  scanPositions[0] = scanPositions[1] = 0;
  pendingReturn[0] = pendingReturn[1] = false;

  // Everything the child needs is made before the fork.
  std::vector<char *> argv;
  for (QByteArray &a : arguments)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string directory = workingDirectory ? workingDirectory : "";

  int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
  if (capture)
  {
    if (pipe2(outPipe, O_CLOEXEC) != 0)
      return -1;
    if (pipe2(errPipe, O_CLOEXEC) != 0)
    {
      close(outPipe[0]);
      close(outPipe[1]);
      return -1;
    }
  }
  // The child reports a failed exec through this pipe; a started program
  // closes it unwritten (close-on-exec).
  int execPipe[2] = {-1, -1};
  if (pipe2(execPipe, O_CLOEXEC) != 0)
    execPipe[0] = execPipe[1] = -1;
  const int outFile = files[0] ? fileno(files[0]) : -1;
  const int errFile = files[1] ? fileno(files[1]) : -1;
  const bool ownGroup = ownGroups;
  fflush(stdout);
  fflush(stderr);

  // vfork: the child shares the parent's memory until it execs, so that
  // starting a program from a large process (the IDE) copies no page
  // tables.  The child below only makes system calls (no locks, no
  // allocation) and writes no variable of this frame.
  pid_t pid = vfork();
  if (pid < 0)
  {
    for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1], execPipe[0], execPipe[1]})
      if (fd >= 0)
        close(fd);
    return -1;
  }
  if (pid == 0)
  {
    signal(SIGPIPE, SIG_DFL);
    if (ownGroup)
      setpgid(0, 0);
    if (capture)
    {
      dup2(outPipe[1], 1);
      dup2(errPipe[1], 2);
      close(outPipe[0]);
      close(outPipe[1]);
      close(errPipe[0]);
      close(errPipe[1]);
    }
    else
    {
      if (outFile >= 0)
        dup2(outFile, 1);
      if (errFile >= 0)
        dup2(errFile, 2);
    }
    if (!directory.empty() && chdir(directory.c_str()) != 0)
    {
      writeText(2, "can't change to directory ");
      writeText(2, directory.c_str());
      writeText(2, "\n");
      _exit(255);
    }
    execvp(argv[0], argv.data());
    if (execPipe[1] >= 0)
      (void)!write(execPipe[1], &errno, sizeof errno);
    _exit(255);
  }

  child = pid;
  // Both sides set the group, so that it exists before either goes on.
  if (ownGroup)
    setpgid(pid, pid);
  if (execPipe[1] >= 0)
  {
    close(execPipe[1]);
    int reason = 0;
    ssize_t n;
    do
      n = read(execPipe[0], &reason, sizeof reason);
    while (n < 0 && errno == EINTR);
    if (n == ssize_t(sizeof reason))
      execErrno = reason != 0 ? reason : ENOEXEC;
    close(execPipe[0]);
  }
  if (capture)
  {
    close(outPipe[1]);
    close(errPipe[1]);
    pipes[0] = outPipe[0];
    pipes[1] = errPipe[0];
  }

  int status = 0;
  if (wait && capture)
  {
    bool open[2] = {true, true};
    while (open[0] || open[1])
    {
      struct pollfd fds[2];
      for (int s = 0; s < 2; ++s)
      {
        fds[s].fd = open[s] ? pipes[s] : -1;
        fds[s].events = POLLIN;
        fds[s].revents = 0;
      }
      int r = ::poll(fds, 2, 100);
      if (r < 0)
      {
        if (errno == EINTR)
          continue;
        break;
      }
      for (int s = 0; s < 2; ++s)
      {
        if (fds[s].revents & POLLIN)
          append(s);
        // A stream that hung up is drained and no longer watched.
        if (fds[s].revents & (POLLHUP | POLLERR | POLLNVAL))
        {
          append(s);
          open[s] = false;
        }
      }
      if (open[0] || open[1])
        idle();
    }
    waitBlocking(pid, status);
    finishChild();
    return decode(status);
  }
  if (wait)
  {
    waitBlocking(pid, status);
    child = 0;
    return decode(status);
  }
  if (capture)
    return 0;
  for (int i = 0; i < 10; ++i)
  {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid)
    {
      child = 0;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 0;
    }
    if (r < 0 && errno != EINTR)
      break;
  }
  return 0;
}

bool Process::poll(int &status)
{
  if (child == 0)
  {
    status = -1;
    return false;
  }
  struct pollfd fds[2];
  for (int s = 0; s < 2; ++s)
  {
    fds[s].fd = pipes[s];
    fds[s].events = POLLIN;
    fds[s].revents = 0;
  }
  int r = ::poll(fds, 2, 100);
  if (r > 0)
    for (int s = 0; s < 2; ++s)
    {
      if (fds[s].revents & POLLIN)
        append(s);
      if (fds[s].revents & (POLLHUP | POLLERR | POLLNVAL))
      {
        // The writer is gone: take what is left and stop watching, so that
        // the next poll does not return at once for this stream.
        append(s);
        if (pipes[s] >= 0)
          close(pipes[s]);
        pipes[s] = -1;
      }
    }
  int raw = 0;
  pid_t w = waitpid(child, &raw, WNOHANG);
  if (w == 0)
    return true;
  if (w == child)
    status = decode(raw);
  else
  {
    printf("waitpid error: %d\n", errno);
    fflush(stdout);
    status = -1;
  }
  finishChild();
  return false;
}

bool Process::outputOrEnd() const
{
  if (child == 0)
    return true;
  struct pollfd fds[2];
  int watched = 0;
  for (int s = 0; s < 2; ++s)
    if (pipes[s] >= 0)
      fds[watched++] = {pipes[s], POLLIN, 0};
  if (watched > 0 && ::poll(fds, nfds_t(watched), 0) > 0)
    for (int s = 0; s < watched; ++s)
      if (fds[s].revents & POLLIN)
        return true;
  siginfo_t info;
  info.si_pid = 0;
  return ::waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child;
}

void Process::kill()
{
  if (child > 0)
    ::kill(child, SIGHUP);
}

void Process::signalGroup(int number)
{
  if (child <= 0)
    return;
  if (!ownGroups || ::kill(-child, number) != 0)
    ::kill(child, number);
}

void Process::wait()
{
  if (child == 0)
    return;
  if (pipes[0] >= 0 || pipes[1] >= 0)
  {
    int status;
    while (poll(status))
    {
    }
    return;
  }
  int status;
  waitBlocking(child, status);
  child = 0;
  closeFiles();
}

int currentProcessId()
{
  return int(getpid());
}

void pollProcesses(ProcessArray &processes, int timeoutMilliseconds)
{
  std::vector<struct pollfd> fds;
  bool anyChild = false;
  for (int i = 0; i < processes.count(); ++i)
  {
    Process *p = processes.at(i);
    if (!p || p->childId() == 0)
      continue;
    anyChild = true;
    for (int s = 0; s < 2; ++s)
      if (p->pipeDescriptor(s) >= 0)
      {
        struct pollfd fd;
        fd.fd = p->pipeDescriptor(s);
        fd.events = POLLIN;
        fd.revents = 0;
        fds.push_back(fd);
      }
  }
  if (!anyChild)
    return;
  int r = ::poll(fds.empty() ? nullptr : fds.data(), nfds_t(fds.size()), timeoutMilliseconds);
  if (r == 0)
    printf("poll timeout\n");
  else if (r < 0)
    printf("poll error: %d\n", errno);
  fflush(stdout);
}

void waitForChildOutput(ProcessArray &processes, int timeoutMilliseconds)
{
  pollProcesses(processes, timeoutMilliseconds);
}
