#include "EnvironmentPropertyCheckSlider.h"

#include "EnvironmentPropertyValue.h"
#include "PropertyClass.h"

EnvironmentPropertyCheckSlider::EnvironmentPropertyCheckSlider(EnvironmentPropertyValue *value, QWidget *parent,
                                                               const QString &name)
    : CheckSlider(value && value->propertyClass() ? value->propertyClass()->shortDescription() : QString(), parent,
                  name),
      value_(value)
{
  connect(this, &QToolButton::clicked, this, &EnvironmentPropertyCheckSlider::toggle);
  showState(value && value->toBool());
}

void EnvironmentPropertyCheckSlider::showState(bool on)
{
  setState(on ? 1 : 0);
  setToolTip(text() + (on ? QStringLiteral(" Enabled") : QStringLiteral(" Disabled")));
}

void EnvironmentPropertyCheckSlider::toggle()
{
  if (!value_)
    return;
  const bool on = !value_->toBool();
  showState(on);
  if (value_->propertyClass() && value_->propertyClass()->type() == PropertyClass::Boolean)
    value_->setValue(on);
  else
    value_->setValue(on ? QStringLiteral("Yes") : QStringLiteral("No"));
}
