#pragma once
// The observer of the Properties window for project items: a changed
// project value marks its node's Project Explorer row for an update.

#include "PropertyOperations.h"

class ProjectPropertyOperations : public PropertyOperations
{
public:
  void propertyChanged(PropertyValue *value) override;
};
