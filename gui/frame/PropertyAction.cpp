#include "PropertyAction.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "PropertyClass.h"

PropertyAction::PropertyAction(const QString &settingKey, const QIcon &icon, QObject *parent, const QString &name)
  : TolmAction(icon, parent, name, true), key_(settingKey)
{
  if (EnvironmentPropertyValue *v = value()) {
    if (const PropertyClass *cls = v->propertyClass()) {
      setText(cls->shortDescription());
      setMenuText(cls->shortDescription());
      setStatusTip(cls->longDescription());
    }
  }
  updateFromSetting();
  if (EnvironmentSettings *settings = EnvironmentSettings::instance()) {
    connection_ = settings->connectSettingChanged([this](const QString &key) {
      if (key == key_)
        updateFromSetting();
    });
  }
  connect(this, &QAction::toggled, this, &PropertyAction::writeSetting);
}

PropertyAction::~PropertyAction()
{
  if (EnvironmentSettings *settings = EnvironmentSettings::instance(); settings && connection_ >= 0)
    settings->disconnectSettingChanged(connection_);
}

EnvironmentPropertyValue *PropertyAction::value() const
{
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
