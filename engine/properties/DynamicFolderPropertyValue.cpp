/*
 * Loads the value's text from the node's attribute at construction, provided node and class are
 * both non-null.
 */
#include "DynamicFolderPropertyValue.h"

#include "ProjectNodeInterface.h"
#include "PropertyClass.h"

DynamicFolderPropertyValue::DynamicFolderPropertyValue(const PropertyClass *propertyClass,
                                                       ProjectNodeInterface *node)
  : SimplePropertyValue(propertyClass), node_(node)
{
  setReadOnly(false);
  if (node && propertyClass)
    setPropertyValue(node->attribute(propertyClass->name()));
}

DynamicFolderPropertyValue::~DynamicFolderPropertyValue() = default;

PropertyValue *DynamicFolderPropertyValue::clone() const
{
  // Rereads the attribute, so text edited here but not applied is not carried over.
  return new DynamicFolderPropertyValue(propertyClass(), node_);
}
