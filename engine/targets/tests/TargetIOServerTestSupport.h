#pragma once

// Stand-ins for the host side of the debug I/O server in tests that run
// target programs: the host functions record what the program's requests
// report, the terminal keeps what the program wrote apart from the echo.

#include "TargetIOServerHelperFunctions.h"
#include "TargetIOServerTerminalModel.h"

#include <QStringList>

#include <vector>

namespace ttest {

class ProgramHost : public TargetIOServerHelperFunctions
{
public:
  int exits = 0;
  std::vector<int> breaks;
  QStringList reports;
  void reportError(const QString &message, bool) override { reports << message; }
  void programExited() override { ++exits; }
  void inputWanted() override {}
  void outputWritten() override {}
  void breakRequested(int value) override { breaks.push_back(value); }
  void loadSymbols(const QString &, unsigned, const QString &) override {}
  void unloadSymbols(const QString &) override {}
};

class ProgramTerminal : public TargetIOServerTerminalModel
{
public:
  QString written;
  void writeText(const QString &text) override
  {
    written += text;
    TargetIOServerTerminalModel::writeText(text);
  }
};

} // namespace ttest
