#pragma once

#include "TolmBuilder.h"

// A command runner that reports only what went wrong: it runs commands and
// reports errors, termination and tool output as its base does, but opens
// no groups, counts no steps and shows no warnings, notes, messages or
// status lines.  The main window's up-to-date check before a debug session
// reports through one; there it is marked as showing only (the check runs
// nothing), so its commands are counted and not started.
class ConciseBuilder : public TolmBuilder
{
public:
  ConciseBuilder(int jobNumber, DiagnosticParser *parser);

  BuildLogEvent *beginGroup(ProjectElement *node, const QString &title, const QString &configuration,
                            int flags) override;
  void endGroup(ProjectElement *node, const QString &configuration) override;
  void beginNode(ProjectElement *node, const QString &configuration) override;
  void setStepCount(ProjectElement *node, const QString &configuration, int count) override;
  void nextStep() override;
  void warning(const QString &text) override;
  void note(const QString &text) override;
  void message(const QString &text) override;
  void status(const QString &text) override;
  void runCommand(const QString &workingDirectory, const QStringList &arguments,
                  const QString &outputFile) override;
  void startCommand(const QString &workingDirectory, const QStringList &arguments,
                    const QString &outputFile) override;
  bool poll() override;

  // The commands handed to a builder that shows only.
  int commandsHeld() const { return commandsHeld_; }

private:
  int commandsHeld_ = 0;
};
