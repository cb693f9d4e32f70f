#pragma once
// The immediate window: a console in which the user types an expression
// and reads its value, evaluated by the debugger in the selected call frame
// while debugging and as a constant expression otherwise.

#include "TolmDockWindow.h"

class ConsoleWidget;
class DebugWindowHost;

class DebugImmediateWindow : public TolmDockWindow
{
  Q_OBJECT
public:
  DebugImmediateWindow(DebugWindowHost *host, QWidget *parent);

  ConsoleWidget *console() const { return console_; }
  QString defaultDockSite(const QString &) const override { return QStringLiteral("DockBottom"); }
  // The text one line gives (what inputReady writes before the prompt).
  QString evaluateLine(const QString &line);

public slots:
  void inputReady(const QString &line);

private:
  DebugWindowHost *host_;
  ConsoleWidget *console_;
};
