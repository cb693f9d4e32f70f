#pragma once

#include "ProcessArray.h"

#include <QByteArray>
#include <QList>

#include <cstdio>
#include <sys/types.h>

// One child process at a time, started with fork and exec (no shell).  Output
// redirections at the end of the argument list are applied as a shell would
// ("> file", "1>", ">>", "1>>", "2>", "2>>", "&>", "&>>"); with capture on,
// standard output and standard error are split into lines (at "\n", "\r\n"
// or a lone "\r"; a line longer than 1 MiB arrives in pieces of 1 MiB) and
// each line goes to its redirection file or to outputLine().  The end of the child is awaited by run() or found by poll().
class Process
{
public:
  Process();
  virtual ~Process();

  // One line without its line end: kind 1 standard output, kind 0 standard error.
  virtual void outputLine(int kind, const char *text) = 0;
  // Called between the 100 ms polls while run() waits; sleeps 1 ms by default.
  virtual void idle();

  // Held by an idle() that processes the GUI's events while it does so.  An
  // event handler may run a command of its own; the idle() of that command
  // finds the guard taken (entered() false) and must not process events
  // again, so that no handler runs nested inside another one's poll.  One
  // per thread.
  class EventPumpGuard
  {
  public:
    EventPumpGuard();
    ~EventPumpGuard();
    EventPumpGuard(const EventPumpGuard &) = delete;
    EventPumpGuard &operator=(const EventPumpGuard &) = delete;
    bool entered() const { return entered_; }

  private:
    bool entered_;
  };
  // True while an EventPumpGuard of this thread is entered.
  static bool pumpingEvents();

  // Starts the command; the redirection arguments are removed from the list.
  // Waiting: the exit status, or -1 when the child ended by a signal.  Not
  // waiting: 0 at once (capture on; poll() reports the end), or without
  // capture the exit status when the child has already ended, else 0.  An
  // empty command gives -1; a program that can't be run exits with 255.
  int run(QList<QByteArray> &arguments, bool wait, const char *workingDirectory, bool captureA, bool captureB);
  // True while the child runs; false once it has ended, with the status set
  // (exit status, or -1 for a signal or a failed check).
  bool poll(int &status);
  // Without blocking: true when the child has output to read or has ended,
  // so that poll() has something to do at once.  Pipes that only hung up
  // belong to a child that is still ending: they do not count until it has.
  bool outputOrEnd() const;
  // Sends SIGHUP to a running child.
  void kill();
  // With own process groups on, each child starts a process group of its
  // own (so that a terminal's interrupt reaches this process alone), and
  // signalGroup sends a signal to the running child's whole group.
  void setOwnProcessGroups(bool on) { ownGroups = on; }
  void signalGroup(int signalNumber);
  // Blocks until the child has ended.
  void wait();

  pid_t childId() const { return child; }
  int pipeDescriptor(int stream) const { return pipes[stream]; }
  // Of the last child started: the errno of its failed exec (0 when the
  // program was started), and the signal that ended it (0 when none).
  int execError() const { return execErrno; }
  int endingSignal() const { return signalNumber; }

protected:
  // With raw output on, captured output that goes to no redirection file is
  // handed on as it arrives, unsplit, through outputBytes() instead of
  // outputLine(): the bytes exactly as the child wrote them.
  bool rawOutput = false;
  // Kind 1 standard output, kind 0 standard error.
  virtual void outputBytes(int kind, const char *data, size_t size);

private:
  void append(int stream);
  void scan(int stream);
  void deliver(int stream, const char *text);
  void deliverRest(int stream);
  void drainAll();
  void finishChild();
  void closePipes();
  void closeFiles();
  bool openRedirections(QList<QByteArray> &arguments, const char *workingDirectory);
  int startChild(QList<QByteArray> &arguments, bool wait, const char *workingDirectory, bool capture);

  QByteArray buffers[2];
  int scanPositions[2] = {0, 0};
  bool pendingReturn[2] = {false, false};
  FILE *files[2] = {nullptr, nullptr};
  int decode(int rawStatus);

  pid_t child = 0;
  int pipes[2] = {-1, -1};
  int execErrno = 0;
  int signalNumber = 0;
  bool ownGroups = false;
};

int currentProcessId();
// Waits until one of the running children of the set has output, or the time
// runs out; reads nothing itself (call poll() on each process afterwards).
void pollProcesses(ProcessArray &processes, int timeoutMilliseconds);
void waitForChildOutput(ProcessArray &processes, int timeoutMilliseconds);
