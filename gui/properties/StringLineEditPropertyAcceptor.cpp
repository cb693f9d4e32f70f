#include "StringLineEditPropertyAcceptor.h"

#include "AcceptorHelpers.h"
#include "PropertyClass.h"
#include "PropertyValue.h"

#include <climits>

StringLineEditPropertyAcceptor::StringLineEditPropertyAcceptor(QWidget *parent, PropertyValue *value)
    : TolmLineEdit(parent, QStringLiteral("acceptor:flat")), PropertyAcceptorInterface(value)
{
  if (value)
    setText(value->valueText());
  describe(this, value);
}

void StringLineEditPropertyAcceptor::apply()
{
  if (value_)
    value_->setValue(text());
}
