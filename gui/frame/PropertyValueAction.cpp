#include "PropertyValueAction.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "PropertyClass.h"

PropertyValueAction::PropertyValueAction(EnvironmentPropertyValue *value, const QString &fixedValue,
                                         const QString &menuText, const QKeySequence &accel, QObject *parent,
                                         const QString &name)
    : TolmAction(QString(), menuText, accel, parent, name), value_(value), fixed_(fixedValue)
{
  init();
}

PropertyValueAction::PropertyValueAction(EnvironmentPropertyValue *value, const QString &fixedValue,
                                         const QIcon &icon, const QString &menuText, const QKeySequence &accel,
                                         QObject *parent, const QString &name)
    : TolmAction(QString(), icon, menuText, accel, parent, name), value_(value), fixed_(fixedValue)
{
  init();
}

PropertyValueAction::~PropertyValueAction()
{
  if (connection_ >= 0)
    if (EnvironmentSettings *settings = value_ ? value_->settings() : EnvironmentSettings::instance())
      settings->disconnectSettingChanged(connection_);
}

void PropertyValueAction::init()
{
  if (value_ && value_->propertyClass()) {
    setText(value_->propertyClass()->shortDescription());
    setStatusTip(value_->propertyClass()->description());
  }
  connect(this, &QAction::toggled, this, [this](bool on) {
    if (on && value_ && value_->valueText() != fixed_)
      value_->setValue(fixed_);
  });
  if (EnvironmentSettings *settings = value_ && value_->settings() ? value_->settings() : EnvironmentSettings::instance())
    connection_ = settings->connectSettingChanged([this](const QString &) { settingChanged(); });
}

void PropertyValueAction::settingChanged()
{
  if (value_ && isCheckable() && value_->valueText() == fixed_ && !isChecked())
    setChecked(true);
}
