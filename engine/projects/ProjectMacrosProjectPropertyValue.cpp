/*
 * Stores a project's macro text like any other property value and then invalidates the project's
 * paths, since they may have been expanded with the old macros.
 */
#include "ProjectMacrosProjectPropertyValue.h"

#include "ProjectDirectoryProjectPropertyValue.h"

ProjectMacrosProjectPropertyValue::ProjectMacrosProjectPropertyValue(
    const PropertyClass *propertyClass, const QString &configuration, ProjectNodeInterface *node)
  : ProjectPropertyValue(propertyClass, configuration, node)
{
}

ProjectMacrosProjectPropertyValue::~ProjectMacrosProjectPropertyValue() = default;

PropertyValue *ProjectMacrosProjectPropertyValue::clone() const
{
  return new ProjectMacrosProjectPropertyValue(propertyClass(), configuration(), node());
}

void ProjectMacrosProjectPropertyValue::setPropertyValue(const QString &text)
{
  // The new text has to be stored first; paths resolved again after the invalidation then see the
  // new macros.
  ProjectPropertyValue::setPropertyValue(text);
  ProjectDirectoryProjectPropertyValue::invalidateProjectPaths(node());
}
