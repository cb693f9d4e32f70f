#pragma once

#include "ProjectPropertyValue.h"

// The macros of a project: file names may use them, so writing them makes
// every file of the project resolve its path again.
class ProjectMacrosProjectPropertyValue : public ProjectPropertyValue
{
public:
  ProjectMacrosProjectPropertyValue(const PropertyClass *propertyClass,
                                    const QString &configuration, ProjectNodeInterface *node);
  ~ProjectMacrosProjectPropertyValue() override;

  PropertyValue *clone() const override;
  void setPropertyValue(const QString &text) override;
};
