#pragma once
// STAPL scripts in the IDE: the file type of "jam", "stapl" and "stp" files
// (edited by default, played on the connected JTAG chain by Run) and the
// "STAPL Script" pane of the output window that every run writes to.  The
// pane is made at the first run and kept for the program's life; each run
// clears it first, and choosing an error shows its line in the script.

#include "BuildLog.h"
#include "FileTypes.h"

#include <QPointer>
#include <QString>

#include <functional>

class STAPLPlayer;
class TargetInterface;
class TolmWindow;

class STAPLScriptRunner
{
public:
  explicit STAPLScriptRunner(TolmWindow *window);
  ~STAPLScriptRunner();

  // The connected target the scripts run on (none: the player reports that
  // no JTAG interface is connected).
  void setTargetProvider(std::function<TargetInterface *()> provider) { target_ = std::move(provider); }
  // Sets up each player before it runs (tests choose the action, chain...).
  void setPlayerSetup(std::function<void(STAPLPlayer &)> setup) { setup_ = std::move(setup); }

  // Reads the file and plays it; false, after the "Can't open file" box and
  // with the log untouched, when it can't be read.
  bool runFile(const QString &path);
  // Plays the text as the script at the path (an editor's contents); the
  // run's exit code.
  int play(const QString &path, const QString &text);

  // The pane, once a script has run.
  BuildLog *log() const { return log_; }

private:
  BuildLog *prepareLog();

  TolmWindow *window_;
  QPointer<BuildLog> log_;
  std::function<TargetInterface *()> target_;
  std::function<void(STAPLPlayer &)> setup_;
};

// The file type registered for each of the three extensions.
class STAPLScriptFileTypeEntry : public FileType
{
public:
  // Edited by default; run plays it on the chain.
  STAPLScriptFileTypeEntry(STAPLScriptRunner *runner, FileTypeHandler *handler = nullptr)
    : FileType(QStringLiteral("STAPL Script"), 0, FileType::Edit | FileType::Run, FileType::Edit, 1, handler),
      runner_(runner)
  {
  }
  bool run(const QString &path) { return runner_->runFile(path); }
  bool run(const Path &path, ProjectElement *) override { return run(path.toString()); }

private:
  STAPLScriptRunner *runner_;
};
