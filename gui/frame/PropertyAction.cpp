#include "PropertyAction.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "PropertyClass.h"

PropertyAction::PropertyAction(const QString &settingKey, const QIcon &icon, QObject *parent, const QString &name)
  : TolmAction(icon, parent, name, true), key_(settingKey)
{
  bind(true);
}

PropertyAction::PropertyAction(EnvironmentPropertyValue *value, const QString &text, const QIcon &icon,
                               const QString &menuText, const QKeySequence &accel, QObject *parent,
                               const QString &name)
  : TolmAction(text, icon, menuText, accel, parent, name, true), bound_(value), byValue_(true)
{
  bind(false);
  setText(text);
}

PropertyAction::PropertyAction(EnvironmentPropertyValue *value, const QIcon &icon, const QString &menuText,
                               const QKeySequence &accel, QObject *parent, const QString &name)
  : TolmAction(QString(), icon, menuText, accel, parent, name, true), bound_(value), byValue_(true)
{
  bind(false);
}

PropertyAction::PropertyAction(EnvironmentPropertyValue *value, const QIcon &icon, QObject *parent,
                               const QString &name)
  : TolmAction(icon, parent, name, true), bound_(value), byValue_(true)
{
  bind(menuText().isEmpty());
}

PropertyAction::PropertyAction(EnvironmentPropertyValue *value, QObject *parent, const QString &name)
  : TolmAction(parent, name, true), bound_(value), byValue_(true)
{
  bind(menuText().isEmpty());
}

// Takes the texts of the value's class (the menu text too when asked),
// shows the value and follows it both ways.
void PropertyAction::bind(bool describeMenu)
{
  EnvironmentPropertyValue *v = value();
  if (v) {
    if (const PropertyClass *cls = v->propertyClass()) {
      if (byValue_)
        key_ = cls->name();
      setText(cls->shortDescription());
      if (describeMenu)
        setMenuText(cls->shortDescription());
      setStatusTip(cls->description());
    }
  }
  updateFromSetting();
  EnvironmentSettings *settings = v && v->settings() ? v->settings() : EnvironmentSettings::instance();
  if (settings) {
    if (byValue_)
      connection_ = settings->connectSettingChanged([this](const QString &) { settingChanged(); });
    else
      connection_ = settings->connectSettingChanged([this](const QString &key) {
        if (key == key_)
          updateFromSetting();
      });
    settings_ = settings;
  }
  connect(this, &QAction::toggled, this, &PropertyAction::writeSetting);
}

PropertyAction::~PropertyAction()
{
  if (settings_ && connection_ >= 0)
    settings_->disconnectSettingChanged(connection_);
}

EnvironmentPropertyValue *PropertyAction::value() const
{
  if (byValue_)
    return bound_.data();
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  if (!settings)
    return nullptr;
  if (EnvironmentPropertyValue *v = settings->findPropertyValue(key_))
    return v;
  return settings->option(key_);
}

void PropertyAction::updateFromSetting()
{
  EnvironmentPropertyValue *v = value();
  if (!v)
    return;
  updating_ = true;
  setOn(v->toBool());
  updating_ = false;
}

void PropertyAction::writeSetting(bool on)
{
  if (updating_)
    return;
  EnvironmentPropertyValue *v = value();
  if (v && v->toBool() != on)
    v->setValue(on);
}
