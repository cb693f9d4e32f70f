#include "SimplePropertyValue.h"

SimplePropertyValue::SimplePropertyValue(const PropertyClass *propertyClass)
  : PropertyValue(propertyClass)
{
  setReadOnly(true);
  setListOwned(true);
}

SimplePropertyValue::SimplePropertyValue(const PropertyClass *propertyClass, const QString &text)
  : SimplePropertyValue(propertyClass)
{
  setPropertyValue(text);
}

SimplePropertyValue::SimplePropertyValue(const PropertyClass *propertyClass, int value)
  : SimplePropertyValue(propertyClass)
{
  PropertyValue::setValue(value);
}

SimplePropertyValue::~SimplePropertyValue() = default;

PropertyValue *SimplePropertyValue::clone() const
{
  return new SimplePropertyValue(propertyClass(), text_);
}

void SimplePropertyValue::setPropertyValue(const QString &text)
{
  text_ = text;
}

QString SimplePropertyValue::propertyValue() const
{
  return text_;
}
