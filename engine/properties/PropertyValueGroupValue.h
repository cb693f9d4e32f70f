#pragma once

#include "ProjectPropertyValue.h"

class PropertyValueGroupClass;

// The value of a property value group on a project node: the chosen
// entry's name.  Storing a text applies the entry to the node.
class PropertyValueGroupValue : public ProjectPropertyValue
{
public:
  PropertyValueGroupValue(const PropertyValueGroupClass *groupClass, ProjectNodeInterface *node,
                          const QString &configuration);
  ~PropertyValueGroupValue() override;

  PropertyValue *clone() const override;
  void setPropertyValue(const QString &text) override;
  // The definition's description, then the chosen entry's children as an
  // HTML list.
  QString description() const override;

  const PropertyValueGroupClass *groupClass() const { return groupClass_; }
  // The "value" of the chosen entry's first "property" child with this
  // name and configuration (a missing attribute is the empty text); empty
  // when there is none.
  QString entryPropertyValue(const QString &propertyName, const QString &configuration) const;

private:
  const PropertyValueGroupClass *groupClass_;
};
