#pragma once
// A switch bound to a Boolean environment option: each click turns the
// option's current state over and stores it.

#include "WidgetStrip.h"

class EnvironmentPropertyValue;

class EnvironmentPropertyCheckSlider : public CheckSlider
{
  Q_OBJECT
public:
  EnvironmentPropertyCheckSlider(EnvironmentPropertyValue *value, QWidget *parent = nullptr,
                                 const QString &name = QString());

protected slots:
  void toggle();

private:
  void showState(bool on);
  EnvironmentPropertyValue *value_;
};
