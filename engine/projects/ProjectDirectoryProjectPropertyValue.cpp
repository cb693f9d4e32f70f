/*
 * Stores a project directory through the base class and then has the owning project's paths
 * invalidated, so that relative file names follow the new directory.
 */
#include "ProjectDirectoryProjectPropertyValue.h"

#include "ProjectElement.h"
#include "ProjectSystem.h"

ProjectDirectoryProjectPropertyValue::ProjectDirectoryProjectPropertyValue(
    const PropertyClass *propertyClass, const QString &configuration, ProjectNodeInterface *node)
  : ProjectPropertyValue(propertyClass, configuration, node)
{
}

ProjectDirectoryProjectPropertyValue::~ProjectDirectoryProjectPropertyValue() = default;

// Makes the same class, so writing through a clone invalidates paths too.
PropertyValue *ProjectDirectoryProjectPropertyValue::clone() const
{
  return new ProjectDirectoryProjectPropertyValue(propertyClass(), configuration(), node());
}

void ProjectDirectoryProjectPropertyValue::setPropertyValue(const QString &text)
{
  // The value is stored first; paths resolved after the invalidation then read the new directory.
  ProjectPropertyValue::setPropertyValue(text);
  invalidateProjectPaths(node());
}

void ProjectDirectoryProjectPropertyValue::invalidateProjectPaths(ProjectNodeInterface *node)
{
  // Nodes that are not a ProjectElement have no paths to invalidate.
  auto *element = dynamic_cast<ProjectElement *>(node);
  ProjectSystem *system = ProjectSystem::instance();
  if (element && system)
    system->invalidatePaths(ProjectSystem::projectOf(element));
}
