#pragma once

#include "Builder.h"
#include "Idler.h"
#include "Process.h"

#include <QString>
#include <QStringList>

#include <cstdio>

class DiagnosticParser;

// The builder of the command-line programs: messages go to the console,
// every command runs as a child process (an argument vector, never a
// shell) in its working directory, the child's output is passed through,
// and failed commands are counted.  There is no event loop: the children
// are polled.  A job number above 0 prefixes every printed line with
// "N>"; 0 and -1 print without prefix, indented by group depth.
class ZephBuildBuilder : public Builder, public Process, public Idler
{
public:
  // The parser, which may be null, stays the caller's.  With noStderr the
  // tools' standard error is printed on standard output.
  ZephBuildBuilder(int jobNumber, bool echoCommands, bool dryRun, bool noStderr,
                   DiagnosticParser *parser, bool waitForOutput);
  ~ZephBuildBuilder() override;

  BuildLogEvent *beginGroup(ProjectElement *node, const QString &title,
                            const QString &configuration, int flags) override;
  void endGroup(ProjectElement *node, const QString &configuration) override;
  void beginNode(ProjectElement *node, const QString &configuration) override;
  void runCommand(const QString &workingDirectory, const QStringList &arguments,
                  const QString &outputFile) override;
  void startCommand(const QString &workingDirectory, const QStringList &arguments,
                    const QString &outputFile) override;
  bool poll() override;
  void error(const QString &text) override;
  void note(const QString &text) override;
  void message(const QString &text) override;
  void status(const QString &text) override;
  DiagnosticParser *diagnosticParser() override;

  void outputLine(int kind, const char *text) override;
  // Process and Idler both idle here: without a pause.
  void idle() override;
  // Waits until a child of the busy builders writes output or ends: up to
  // a second with waitForOutput, else up to a millisecond.
  void idleWhileBusy(int count, Builder *const *builders) override;

  // Failed commands and the errors the project system reported.
  int errorCount() const { return errorCount_; }
  int jobNumber() const { return jobNumber_; }
  // True while the builder has printed nothing and run nothing.
  bool didNothing() const { return activity_ == 0; }

  // One line on standard output: "N>" and the Latin-1 text with a job
  // number, else the indentation and the printable characters.
  void printLine(const QString &text);
  void dropStepRecord(const QString &file) override;
  void storeStepRecord(const QString &file, const QByteArray &record) override;

  // SIGINT, SIGTERM and SIGHUP only note the signal: the builders then stop
  // their children (each child leads a process group of its own, which gets
  // the same signal), the build stops, and removeUnfinishedOutputs takes
  // away what the unfinished steps left.
  static void installInterruptHandlers();
  // The signal that interrupted the build, 0 while none has.
  static int interruptSignal();
  // Removes the output files of the commands of the step this builder had
  // not finished when the build stopped (listings and other intermediates
  // included).
  void removeUnfinishedOutputs();
  // False for a build that judges nothing by the records (one that always
  // rebuilds): they are then not written, only removed as steps start.
  bool storesStepRecords = true;

  // The arguments with the names of the installation's own tools ("cp",
  // "prepcopy", "defgen", "chmod", "rm"), wherever they stand, replaced by
  // their programs in the installation (bin, or libexec for the helpers).
  static QStringList rewriteToolNames(const QStringList &arguments);
  // The arguments with every $(NAME) that expansion left (a macro defined
  // nowhere) taken out; the names are added to names.
  static QStringList withoutUnknownMacros(const QStringList &arguments, QStringList &names);

private:
  void runCommandLine(const QString &workingDirectory, const QStringList &arguments,
                      const QString &outputFile, bool wait);
  // A failed command: its output removed, the build marked failed, counted.
  void commandFailed();
  // The message of a command that could not start or was ended by a signal;
  // false when the command simply exited.
  bool reportAbnormalEnd(int status);
  // After a signal: the build stops and the running child is sent it once.
  void checkInterrupt();

  int jobNumber_;
  DiagnosticParser *parser_;
  bool echoCommands_;
  bool dryRun_;
  int indentation_ = 0;
  std::FILE *errorStream_;
  int errorCount_ = 0;
  // The error diagnostics the running command has written so far.
  int commandErrors_ = 0;
  QString outputFile_;
  QString workingDirectory_;
  QString program_;
  ProjectElement *currentNode_ = nullptr;
  bool waitForOutput_;
  int activity_ = 0;
  // The outputs of the commands of the step under way.
  QStringList stepOutputs_;
  bool childSignalled_ = false;
};
