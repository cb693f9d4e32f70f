/*
 * Supplies the fallback for applying a group entry: the group class serves as an ordinary property
 * definition, and only the text is stored.
 */
#include "ProjectNodeInterface.h"

#include "PropertyValueGroupClass.h"

ProjectNodeInterface::~ProjectNodeInterface() = default;

void ProjectNodeInterface::applyPropertyGroupEntry(const PropertyValueGroupClass *groupClass,
                                                   const QString &configuration,
                                                   const QString &text)
{
  setPropertyValue(groupClass, configuration, text);
}
