#pragma once
// A toggle command bound to a Boolean environment setting: its text is the
// setting's display name, its status tip the setting's description and its
// on-state the setting's value.  Toggling it writes the setting; a change
// of the setting from elsewhere (the options dialog) updates it.

#include "TolmAction.h"

#include <QPointer>

class EnvironmentPropertyValue;
class EnvironmentSettings;

class PropertyAction : public TolmAction
{
  Q_OBJECT
public:
  // Bound to the setting of that key; the texts first come from the GUI
  // description by name.
  PropertyAction(const QString &settingKey, const QIcon &icon, QObject *parent, const QString &name);
  // Bound to the value itself.  The text is the given one, or the value's
  // short description; the forms without a menu text take their texts from
  // the GUI description by name first.
  PropertyAction(EnvironmentPropertyValue *value, const QString &text, const QIcon &icon, const QString &menuText,
                 const QKeySequence &accel, QObject *parent, const QString &name);
  PropertyAction(EnvironmentPropertyValue *value, const QIcon &icon, const QString &menuText,
                 const QKeySequence &accel, QObject *parent, const QString &name);
  PropertyAction(EnvironmentPropertyValue *value, const QIcon &icon, QObject *parent, const QString &name);
  PropertyAction(EnvironmentPropertyValue *value, QObject *parent, const QString &name);
  ~PropertyAction() override;

  QString settingKey() const { return key_; }
  EnvironmentPropertyValue *value() const;
  // Reads the setting again.
  void updateFromSetting();

public slots:
  // The same, for the environment settings' notice of any change.
  void settingChanged() { updateFromSetting(); }

private:
  void bind(bool describeMenu);
  void writeSetting(bool on);

  QString key_;
  QPointer<EnvironmentPropertyValue> bound_;
  QPointer<EnvironmentSettings> settings_;
  bool byValue_ = false;
  int connection_ = -1;
  bool updating_ = false;
};
