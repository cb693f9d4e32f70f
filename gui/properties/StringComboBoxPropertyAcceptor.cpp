#include "StringComboBoxPropertyAcceptor.h"

#include "AcceptorHelpers.h"
#include "PropertyClass.h"
#include "PropertyValue.h"

#include <climits>

StringComboBoxPropertyAcceptor::StringComboBoxPropertyAcceptor(QWidget *parent, PropertyValue *value)
    : TolmComboBox(parent, QStringLiteral("string-combo-property-acceptor:flat")), PropertyAcceptorInterface(value)
{
  if (value && value->propertyClass()) {
    const QStringList items = value->propertyClass()->enumerates();
    addItems(items);
    const int at = items.lastIndexOf(value->valueText());
    setCurrentIndex(at < 0 ? 0 : at);
  }
  describe(this, value);
}

void StringComboBoxPropertyAcceptor::apply()
{
  if (value_ && currentIndex() >= 0)
    value_->setValue(currentText());
}
