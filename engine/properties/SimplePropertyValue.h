#pragma once

#include "PropertyValue.h"

// A value whose text lives in the value itself.
class SimplePropertyValue : public PropertyValue
{
public:
  // All three are read-only and list-owned.
  explicit SimplePropertyValue(const PropertyClass *propertyClass);
  SimplePropertyValue(const PropertyClass *propertyClass, const QString &text);
  // Stored through the typed integer write.
  SimplePropertyValue(const PropertyClass *propertyClass, int value);
  ~SimplePropertyValue() override;

  PropertyValue *clone() const override;
  void setPropertyValue(const QString &text) override;
  QString propertyValue() const override;

private:
  QString text_;
};
