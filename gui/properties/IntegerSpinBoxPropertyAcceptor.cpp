#include "IntegerSpinBoxPropertyAcceptor.h"

#include "AcceptorHelpers.h"
#include "PropertyClass.h"
#include "PropertyValue.h"

#include <climits>

IntegerSpinBoxPropertyAcceptor::IntegerSpinBoxPropertyAcceptor(QWidget *parent, PropertyValue *value, int base)
    : QSpinBox(parent), PropertyAcceptorInterface(value)
{
  if (base == 16) {
    setDisplayIntegerBase(16);
    setPrefix(QStringLiteral("0x"));
  }
  const PropertyClass *c = value ? value->propertyClass() : nullptr;
  if (c) {
    setRange(c->minimum(), c->maximum() > c->minimum() ? c->maximum() : INT_MAX);
    if (!c->specialValue().isEmpty())
      setSpecialValueText(c->specialValue());
    if (!c->suffix().isEmpty())
      setSuffix(QLatin1Char(' ') + c->suffix());
  }
  setSingleStep(1);
  if (value)
    setValue(value->intValue());
  describe(this, value);
}

void IntegerSpinBoxPropertyAcceptor::apply()
{
  if (value_)
    value_->setValue(int(value()));
}
