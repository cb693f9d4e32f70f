#pragma once
// The autos window: the variables named on the source line under the
// cursor.  After a stop the rows shown before stay (changed ones marked);
// each scan of the line adds its expressions and drops those not seen for
// two scans.

#include "VariableWindow.h"

#include <functional>

class WatchVariableView;

class AutosWindow : public VariableWindow
{
  Q_OBJECT
public:
  AutosWindow(DebugWindowHost *host, QWidget *parent);

  void updateDisplay() override;
  void reset() override;
  // The target stopped: the next update keeps the rows and marks changes.
  void noteStop() { stopped_ = true; }
  // The text of the line to scan (the current editor's line).
  void setLineSource(std::function<QString()> source) { lineSource_ = std::move(source); }
  // The expressions a line names, in order: identifiers, their members
  // and their indexed elements, without calls and keywords.
  static QStringList scanLine(const QString &line);

private:
  WatchVariableView *autos_;
  std::function<QString()> lineSource_;
  bool stopped_ = false;
};
