#pragma once

#include "Builder.h"
#include "Process.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>

class BuildLogEvent;
class DiagnosticParser;

// The builder that really runs a build: each command is a child process
// (an argument vector, never a shell), every output line becomes a
// plain-output record and, through the diagnostic parser, a result record;
// groups, step counts and messages become records of the build-log queue.
// Build flag 0x800 echoes each command line before it runs.
class TolmBuilder : public Builder, public Process
{
public:
  enum
  {
    ShowCommandLinesFlag = 0x800
  };

  // Takes ownership of the parser (which may be null).
  TolmBuilder(int jobNumber, DiagnosticParser *parser);
  ~TolmBuilder() override;

  BuildLogEvent *beginGroup(ProjectElement *node, const QString &title,
                            const QString &configuration, int flags) override;
  void endGroup(ProjectElement *node, const QString &configuration) override;
  void beginNode(ProjectElement *node, const QString &configuration) override;
  void setStepCount(ProjectElement *node, const QString &configuration, int count) override;
  void runCommand(const QString &workingDirectory, const QStringList &arguments,
                  const QString &outputFile) override;
  void startCommand(const QString &workingDirectory, const QStringList &arguments,
                    const QString &outputFile) override;
  bool poll() override;
  void nextStep() override;
  void error(const QString &text) override;
  void warning(const QString &text) override;
  void note(const QString &text) override;
  void message(const QString &text) override;
  void status(const QString &text) override;
  void terminate() override;
  DiagnosticParser *diagnosticParser() override;
  void pushGroup(BuildLogEvent *group) override;

  // Kills the running child; its outermost group is marked terminated.
  void kill();
  // Before each build: no steps, no open groups.
  void reset();

  void idle() override;
  void outputLine(int kind, const char *text) override;

  int jobNumber() const { return jobNumber_; }
  int stepsDone() const { return stepsDone_; }
  bool isRunning() const { return childId() != 0; }

  // What idle does on the thread that drains the queue (the GUI thread of
  // the IDE); without one, idle only sleeps briefly.
  typedef void (*EventProcessor)(bool processGuiEvents);
  static void setEventProcessor(EventProcessor processor);
  // Runs the installed processor when called on its thread; false when
  // there is none to run.
  static bool processEvents();

  // The program a command's first word starts: the installation's own
  // copy of the tools the build relies on, else the word unchanged.
  static QString programFor(const QString &firstArgument);
  // The installation's program of one of the tools the build relies on
  // ("cp", "prepcopy", "defgen", "chmod", "rm"), under installDirectory;
  // empty for any other name or an empty installDirectory.  cp, rm and chmod are helpers in libexec,
  // off the user's PATH, where they would shadow the shell's commands.
  static QString installedTool(const QString &installDirectory, const QString &name);
  // The echoed form: arguments holding a blank in double quotes.
  static QString commandLineText(const QStringList &arguments);

private:
  BuildLogEvent *post(int type, BuildLogEvent *parent, int value = 0,
                      const QString &text = QString());
  BuildLogEvent *topGroup() const;
  BuildLogEvent *outermostGroup() const;
  // Steps 1 to 7 of running a command; false when nothing was started.
  bool start(const QString &workingDirectory, const QStringList &arguments,
             const QString &outputFile, bool wait, int &status);
  void finish(int status, const QStringList &arguments);
  void setFailed();

  bool terminated_ = false;
  // A command of the current outermost group failed (not killed).
  bool groupFailed_ = false;
  QString nodeTitle_;
  int stepsDone_ = 0;
  int jobNumber_;
  BuildLogEvent *nodeGroup_ = nullptr;
  QList<BuildLogEvent *> groups_;
  DiagnosticParser *parser_;
  QElapsedTimer commandTimer_;
  QString outputFile_;
  QStringList arguments_;
  QString workingDirectory_;
};
