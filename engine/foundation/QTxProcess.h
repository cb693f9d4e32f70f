#pragma once

#include "Process.h"

#include <QString>
#include <QStringList>

class Path;

// A process whose output lines are appended to string lists (either may be
// null, which drops that stream's lines).
class QTxProcess : public Process
{
public:
  QTxProcess(QStringList *outputLines, QStringList *errorLines);
  ~QTxProcess() override;

  void outputLine(int kind, const char *text) override;

private:
  QStringList *outputLines;
  QStringList *errorLines;
};

// Runs the command (program first, no shell).  Waiting, the lines go to the
// lists and the result is the exit status or -1; not waiting, the child
// writes to this program's own output and the result is as Process::run's.
int runProcess(const QStringList &command, bool wait, const QString &workingDirectory = QString(),
               QStringList *outputLines = nullptr, QStringList *errorLines = nullptr);
// Cuts a command line at blanks; double quotes group (and are dropped), a
// backslash before a double quote gives a literal one.
QStringList splitCommandLine(const QString &text);
// Opens the directory (a file's directory) in the desktop's file manager.
bool showInFileManager(const Path &path);
