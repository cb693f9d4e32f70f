#include "StringTextEditPropertyAcceptor.h"

#include "AcceptorHelpers.h"
#include "PropertyClass.h"
#include "PropertyValue.h"

#include <climits>

StringTextEditPropertyAcceptor::StringTextEditPropertyAcceptor(QWidget *parent, PropertyValue *value)
    : QTextEdit(parent), PropertyAcceptorInterface(value)
{
  setAcceptRichText(false);
  if (value)
    setPlainText(value->valueText());
  describe(this, value);
}

void StringTextEditPropertyAcceptor::apply()
{
  if (value_)
    value_->setValue(toPlainText());
}
