#pragma once

#include "PropertyValue.h"

#include <QString>

// A setting held by a target interface itself (device type, connection, the
// serial loader's port settings), saved with the target definition.  Owned
// and deleted by the interface.
class TargetInterfacePropertyValue : public PropertyValue
{
public:
  explicit TargetInterfacePropertyValue(const PropertyClass *propertyClass);
  ~TargetInterfacePropertyValue() override;

  // Interface values are not copied: null.
  PropertyValue *clone() const override;
  void setPropertyValue(const QString &text) override;
  // The stored text, or the class's default when it is empty.
  QString propertyValue() const override;
  // The class's default; for the connection property the interface's help text.
  QString defaultText() const;
  // The stored text as set, without the default.
  const QString &storedText() const { return text; }

private:
  QString text;
};
