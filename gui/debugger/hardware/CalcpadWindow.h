#pragma once
// The dock window of the reverse-Polish calculator: a display over a
// console line in which the words are typed.

#include "CalcpadState.h"
#include "TolmDockWindow.h"

class CalcpadDisplay;
class ConsoleWidget;

class CalcpadWindow : public TolmDockWindow
{
  Q_OBJECT
public:
  CalcpadWindow(QWidget *parent, const QString &name = QStringLiteral("CalcpadWindow"));
  QString defaultDockSite(const QString &perspective) const override;
  const CalcpadState &state() const { return state_; }
  CalcpadDisplay *display() const { return display_; }
  ConsoleWidget *console() const { return console_; }

public slots:
  void inputReady(const QString &line);
  void process(const QString &word);
  void buttonClicked();

private:
  void showState();
  CalcpadState state_;
  CalcpadDisplay *display_ = nullptr;
  ConsoleWidget *console_ = nullptr;
};
