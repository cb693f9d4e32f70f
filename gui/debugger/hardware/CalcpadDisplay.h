#pragma once
// The display of the calculator pad: the mode and width badges and as many
// stack words as fit, the top word on the bottom line.

#include "CalcpadState.h"

#include <QWidget>

class CalcpadDisplay : public QWidget
{
  Q_OBJECT
public:
  explicit CalcpadDisplay(QWidget *parent = nullptr);
  void setState(const CalcpadState &state);
  const CalcpadState &state() const { return state_; }
  // The lines drawn, top line first.
  QStringList lines() const;
  QString modeText() const;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  CalcpadState state_;
};
