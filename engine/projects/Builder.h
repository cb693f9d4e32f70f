#pragma once

#include "PunctuationProvider.h"

#include <QString>
#include <QStringList>

#include <functional>

class BuildLogEvent;
class DiagnosticParser;
class ProjectElement;

// What a build reports to and runs through.  The project system hands one
// to every per-node build and to the checks that report why a node is out
// of date; the command runner, the recording proxy of parallel builds and
// the quiet builders derive from it.  Every operation of the base does
// nothing (poll answers false, diagnosticParser null), so a builder only
// supplies what it shows or runs.
class Builder : public PunctuationProvider
{
public:
  Builder();
  ~Builder() override;

  // Opens a report group (a node's build, a command) and returns its record.
  virtual BuildLogEvent *beginGroup(ProjectElement *node, const QString &title,
                                    const QString &configuration, int flags);
  virtual void endGroup(ProjectElement *node, const QString &configuration);
  virtual void beginNode(ProjectElement *node, const QString &configuration);
  // Stores the number of steps a node's build will take.
  virtual void setStepCount(ProjectElement *node, const QString &configuration, int count);
  // Runs a command in a working directory and waits for it.
  virtual void runCommand(const QString &workingDirectory, const QStringList &arguments,
                          const QString &outputFile);
  // Starts a command; poll answers true once it has ended.
  virtual void startCommand(const QString &workingDirectory, const QStringList &arguments,
                            const QString &outputFile);
  virtual bool poll();
  // Runs an action once every command asked for so far has ended, with the
  // builder that ran them: a check of what they made.  The base runs it at
  // once, since its commands have ended by the time it is asked.
  virtual void afterCommands(const std::function<void(Builder *)> &action);
  virtual void nextStep();
  virtual void error(const QString &text);
  virtual void warning(const QString &text);
  virtual void note(const QString &text);
  virtual void message(const QString &text);
  virtual void status(const QString &text);
  virtual void terminate();
  virtual DiagnosticParser *diagnosticParser();
  // Puts a group record opened elsewhere on the builder's group stack.
  virtual void pushGroup(BuildLogEvent *group);
  // A step's record of what it ran (its command lines and the inputs that
  // are not files) lives in a file beside its output.  It is dropped as the
  // step's commands start and stored once all of them have succeeded, so
  // that an output left by a failed, stopped or killed step is never taken
  // for up to date.  The base does both at once (its commands have run by
  // the time it is asked); a builder that only shows commands does neither.
  virtual void dropStepRecord(const QString &file);
  virtual void storeStepRecord(const QString &file, const QByteArray &record);

  // The words as a POSIX shell reads them back: a word holding a blank or
  // a character the shell treats specially (or an empty word) in single
  // quotes, a single quote inside as '\''.
  static QString shellWords(const QStringList &arguments);

  // The step count the last setStepCount gave, and the build flags word of
  // the running build.
  int stepCount = 0;
  int buildFlags = 0;
  // Set by a builder that shows its commands or only pretends to run them:
  // the scheduler then hands it every command, also the removals it would
  // otherwise do itself.
  bool runsEveryCommand = false;
  // Set by a builder that shows commands without running them: the build
  // then writes and removes nothing itself either.
  bool showsOnly = false;
};
