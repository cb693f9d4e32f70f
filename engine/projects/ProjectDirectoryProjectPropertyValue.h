#pragma once

#include "ProjectPropertyValue.h"

// The project directory of a project: writing it makes every file of the
// project resolve its path again.
class ProjectDirectoryProjectPropertyValue : public ProjectPropertyValue
{
public:
  ProjectDirectoryProjectPropertyValue(const PropertyClass *propertyClass,
                                       const QString &configuration, ProjectNodeInterface *node);
  ~ProjectDirectoryProjectPropertyValue() override;

  PropertyValue *clone() const override;
  void setPropertyValue(const QString &text) override;

  // What both path-changing values do after a write.
  static void invalidateProjectPaths(ProjectNodeInterface *node);
};
