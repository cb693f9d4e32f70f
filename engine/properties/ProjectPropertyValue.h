#pragma once

#include "PropertyValue.h"

class ProjectNodeInterface;

// A value stored on a project node for one configuration.  A class that is
// not per-configuration always uses "Common".  Reading gives the looked-up
// value, except for a string list, which reads the node's own piece only.
class ProjectPropertyValue : public PropertyValue
{
public:
  ProjectPropertyValue(const PropertyClass *propertyClass, const QString &configuration,
                       ProjectNodeInterface *node);
  ~ProjectPropertyValue() override;

  PropertyValue *clone() const override;
  bool isInherited() const override;
  void setPropertyValue(const QString &text) override;
  QString propertyValue() const override;

  ProjectNodeInterface *node() const { return node_; }
  const QString &configuration() const { return configuration_; }

private:
  ProjectNodeInterface *node_;
  QString configuration_;
};
