#pragma once
// A toggle command bound to a Boolean environment setting: its text is the
// setting's display name, its status tip the setting's description and its
// on-state the setting's value.  Toggling it writes the setting; a change
// of the setting from elsewhere (the options dialog) updates it.

#include "TolmAction.h"

class EnvironmentPropertyValue;

class PropertyAction : public TolmAction
{
  Q_OBJECT
public:
  PropertyAction(const QString &settingKey, const QIcon &icon, QObject *parent, const QString &name);
  ~PropertyAction() override;

  QString settingKey() const { return key_; }
  EnvironmentPropertyValue *value() const;
  // Reads the setting again.
  void updateFromSetting();

private:
  void writeSetting(bool on);

  QString key_;
  int connection_ = -1;
  bool updating_ = false;
};
