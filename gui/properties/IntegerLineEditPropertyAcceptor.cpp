#include "IntegerLineEditPropertyAcceptor.h"

#include "AcceptorHelpers.h"
#include "PropertyClass.h"
#include "PropertyValue.h"

#include <climits>

IntegerLineEditPropertyAcceptor::IntegerLineEditPropertyAcceptor(QWidget *parent, PropertyValue *value)
    : QLineEdit(parent), PropertyAcceptorInterface(value)
{
  if (value)
    setText(value->valueText());
  describe(this, value);
}

void IntegerLineEditPropertyAcceptor::apply()
{
  if (value_)
    value_->setValue(text());
}
