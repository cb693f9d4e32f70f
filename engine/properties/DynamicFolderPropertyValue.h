#pragma once

#include "SimplePropertyValue.h"

class ProjectNodeInterface;

// A dynamic folder's setting (path, filter, recurse, exclude): the text is
// read from the node's attribute named after the class, and edits change
// only the value's own text until the folder editor applies them.
class DynamicFolderPropertyValue : public SimplePropertyValue
{
public:
  DynamicFolderPropertyValue(const PropertyClass *propertyClass, ProjectNodeInterface *node);
  ~DynamicFolderPropertyValue() override;

  PropertyValue *clone() const override;
  ProjectNodeInterface *node() const { return node_; }

private:
  ProjectNodeInterface *node_;
};
