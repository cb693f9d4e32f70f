#pragma once
// The host variant's debugger: never connected, every operation a harmless
// stub; what it asks of the IDE goes to the main window.

#include "GDBDebugger.h"

#include <QHash>
#include <QStringList>

class TolmWindow;

class GDBSarnelDebugger : public GDBDebugger
{
public:
  explicit GDBSarnelDebugger(TolmWindow *window);
  ~GDBSarnelDebugger() override;

  int hostDefault() override { return 0; }
  bool hostShowLabels() override { return true; }
  bool hostShowSource() override { return true; }
  int hostDisplayLimit() override { return 256; }
  int hostStringLimit() override { return 256; }
  bool hostStepUsingHardwareStep() override { return false; }
  void hostReportError(const QString &text) override;
  QString hostLocateSourceFile(const QString &path) override;
  QString hostSourceLine(const QString &path, int line) override;
  int hostMaximumBacktraceCalls() override { return 100; }

private:
  TolmWindow *window_;
  QHash<QString, QStringList> sources_;
};
