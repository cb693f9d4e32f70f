#include "TargetInterfacePropertyValue.h"

#include "ConnectionPropertyClass.h"

TargetInterfacePropertyValue::TargetInterfacePropertyValue(const PropertyClass *propertyClass)
    : PropertyValue(propertyClass)
{
}

TargetInterfacePropertyValue::~TargetInterfacePropertyValue() = default;

PropertyValue *TargetInterfacePropertyValue::clone() const
{
  return nullptr;
}

void TargetInterfacePropertyValue::setPropertyValue(const QString &value)
{
  text = value;
}

QString TargetInterfacePropertyValue::propertyValue() const
{
  if (!text.isEmpty())
    return text;
  return defaultText();
}

QString TargetInterfacePropertyValue::defaultText() const
{
  if (auto *connection = dynamic_cast<const ConnectionPropertyClass *>(propertyClass()))
    return connection->connectionDefault();
  return propertyClass() ? propertyClass()->defaultValue() : QString();
}
