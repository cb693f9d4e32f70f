#pragma once
// The settings and live state of a breakpoint entry as property values:
// the fourteen breakpoint property definitions and the value of one of
// them for one entry, which writes itself back into the entry.

#include "PropertyValue.h"

#include <memory>
#include <vector>

class BreakpointEntry;
class PropertyClass;
class PropertyValueList;
class SymbolicDebuggerInterface;

class BreakpointPropertyValue : public PropertyValue
{
public:
  BreakpointPropertyValue(const PropertyClass *propertyClass, BreakpointEntry *entry, const QString &text,
                          bool readOnly);
  PropertyValue *clone() const override { return nullptr; }
  void setPropertyValue(const QString &text) override;
  QString propertyValue() const override { return text_; }

private:
  BreakpointEntry *entry_;
  QString text_;
};

class BreakpointProperties
{
public:
  BreakpointProperties();
  ~BreakpointProperties();

  const PropertyClass *definition(const QString &name) const;
  // The entry's values in their order (empty without an entry); the list
  // owns them.
  void build(BreakpointEntry *entry, SymbolicDebuggerInterface *debugger, PropertyValueList &values);

private:
  std::vector<std::unique_ptr<PropertyClass>> classes_;
  PropertyClass *find(const QString &name) const;
};
