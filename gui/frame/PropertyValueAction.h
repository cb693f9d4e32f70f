#pragma once
// A menu or tool command that selects one fixed value of an environment
// option, used as a radio item in an exclusive action group: choosing it
// stores its value; the option taking that value from elsewhere checks it.

#include "TolmAction.h"

class EnvironmentPropertyValue;

class PropertyValueAction : public TolmAction
{
  Q_OBJECT
public:
  PropertyValueAction(EnvironmentPropertyValue *value, const QString &fixedValue, const QString &menuText,
                      const QKeySequence &accel, QObject *parent, const QString &name);
  PropertyValueAction(EnvironmentPropertyValue *value, const QString &fixedValue, const QIcon &icon,
                      const QString &menuText, const QKeySequence &accel, QObject *parent, const QString &name);
  // The same, with a text that is not used (the text is always the
  // option's short description).
  PropertyValueAction(EnvironmentPropertyValue *value, const QString &fixedValue, const QString &, const QString &menuText,
                      const QKeySequence &accel, QObject *parent, const QString &name)
    : PropertyValueAction(value, fixedValue, menuText, accel, parent, name)
  {
  }
  PropertyValueAction(EnvironmentPropertyValue *value, const QString &fixedValue, const QString &, const QIcon &icon,
                      const QString &menuText, const QKeySequence &accel, QObject *parent, const QString &name)
    : PropertyValueAction(value, fixedValue, icon, menuText, accel, parent, name)
  {
  }
  ~PropertyValueAction() override;

  QString fixedValue() const { return fixed_; }

public slots:
  void settingChanged();

private:
  void init();
  EnvironmentPropertyValue *value_;
  QString fixed_;
  int connection_ = -1;
};
