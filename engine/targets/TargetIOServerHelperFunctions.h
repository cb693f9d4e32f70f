#pragma once

#include <QString>

// What the host program (the IDE, the command-line loader) does for the debug
// I/O server: error reports, the program's end and stops, showing the
// terminal, symbol loading, and whether host commands may run.
class TargetIOServerHelperFunctions
{
public:
  virtual ~TargetIOServerHelperFunctions();
  virtual void reportError(const QString &message, bool target) = 0;
  virtual void programExited() = 0;
  virtual void inputWanted() = 0;
  virtual void outputWritten() = 0;
  // The value of a break request; a program's exit status arrives here.
  virtual void breakRequested(int value) = 0;
  virtual void loadSymbols(const QString &path, unsigned address, const QString &expression) = 0;
  virtual void unloadSymbols(const QString &path) = 0;
  // Whether the target program may run a command on the host; no unless the
  // host says otherwise.
  virtual bool allowsHostCommands();
};
