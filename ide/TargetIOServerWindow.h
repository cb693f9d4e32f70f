#pragma once
// The "&Debug Terminal": the console of the program being debugged.  Its
// terminal model receives the program's output (shown at once) and the
// user's typing (lines the program reads through its debug I/O requests).

#include "TargetIOServerTerminalModel.h"
#include "TolmDockWindow.h"

#include <functional>

class QPlainTextEdit;

class TargetIOServerWindow : public TolmDockWindow
{
  Q_OBJECT
public:
  explicit TargetIOServerWindow(QWidget *parent);
  ~TargetIOServerWindow() override;

  TargetIOServerTerminalInterface *terminal();
  // Called after each piece of output the program wrote.
  void setOutputHook(std::function<void()> hook) { outputHook = std::move(hook); }
  QString text() const;
  QString defaultDockSite(const QString &perspective) const override
  {
    return perspective == QLatin1String("Debug") ? QStringLiteral("*DockBottom") : QStringLiteral("DockBottom");
  }

public slots:
  void clear();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  class Terminal;
  void refresh();

  QPlainTextEdit *view;
  std::unique_ptr<Terminal> model;
  std::function<void()> outputHook;
};
