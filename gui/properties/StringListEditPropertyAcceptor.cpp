#include "StringListEditPropertyAcceptor.h"

#include "AcceptorHelpers.h"
#include "PropertyClass.h"
#include "PropertyValue.h"

#include <climits>

StringListEditPropertyAcceptor::StringListEditPropertyAcceptor(QWidget *parent, PropertyValue *value)
    : QTextEdit(parent), PropertyAcceptorInterface(value)
{
  setAcceptRichText(false);
  if (value)
    setPlainText(value->stringListValue().join(QLatin1Char('\n')));
  describe(this, value);
}

void StringListEditPropertyAcceptor::apply()
{
  if (value_)
    value_->setStringList(toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts));
}
