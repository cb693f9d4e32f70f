#include "BooleanCheckBoxPropertyAcceptor.h"

#include "AcceptorHelpers.h"
#include "PropertyClass.h"
#include "PropertyValue.h"

#include <climits>

BooleanCheckBoxPropertyAcceptor::BooleanCheckBoxPropertyAcceptor(QWidget *parent, PropertyValue *value)
    : QCheckBox(parent), PropertyAcceptorInterface(value)
{
  if (value) {
    setText(value->propertyClass() ? value->propertyClass()->shortDescription() : QString());
    setChecked(value->toBool());
  }
  describe(this, value);
}

void BooleanCheckBoxPropertyAcceptor::apply()
{
  if (value_)
    value_->setValue(checkState() != Qt::Unchecked);
}
