#include "ProjectPropertyOperations.h"

#include "PropertyGridModel.h"
#include "PropertyWindowServices.h"

void ProjectPropertyOperations::propertyChanged(PropertyValue *value)
{
  if (PropertyGridModel::projectValue(value))
    PropertyWindowServices::projectPropertiesChanged(PropertyGridModel::nodeOf(value));
}
