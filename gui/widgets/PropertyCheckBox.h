#pragma once
// A check box bound to a Boolean environment option: a click writes the
// option at once, and a change of the option from elsewhere shows.

#include <QCheckBox>

class EnvironmentPropertyValue;

class PropertyCheckBox : public QCheckBox
{
  Q_OBJECT
public:
  PropertyCheckBox(EnvironmentPropertyValue *value, const QString &text, QWidget *parent = nullptr);
  ~PropertyCheckBox() override;

public slots:
  void stateChanged(int state);
  void propertyChanged();

private:
  EnvironmentPropertyValue *value_;
  int connection_ = -1;
};
