/*
 * Holds the rows of the dialog and writes edits straight to the project, so there is no separate
 * step to accept them. addRow must run before the row is edited, because it records the value that
 * restore puts back on cancel.
 */
#include "ImportProjectProperties.h"

#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "PropertyClass.h"
#include "PropertyValueGroupClass.h"

ImportProjectProperties::ImportProjectProperties(ProjectSystem &system, ProjectElement *project)
  : system_(system), project_(project)
{
}

QString ImportProjectProperties::title() const
{
  return QStringLiteral("Set Project Properties");
}

QString ImportProjectProperties::subtitle() const
{
  return ProjectSystem::nodeName(project_) + QStringLiteral(" Properties");
}

// Records the project's own value, not an inherited one. A true group flag promises a
// PropertyValueGroupClass, since setValue and restore cast by it.
void ImportProjectProperties::addRow(const PropertyClass *property, bool group,
                                     const QString &configuration)
{
  Row row;
  row.property = property;
  row.group = group;
  row.configuration = configuration;
  row.original = ProjectSystem::localPropertyValue(project_, property, configuration);
  rows_.append(row);
}

QString ImportProjectProperties::value(int row) const
{
  const Row &r = rows_.at(row);
  return system_.propertyValue(project_, r.property, r.configuration);
}

void ImportProjectProperties::setValue(int row, const QString &value)
{
  const Row &r = rows_.at(row);
  if (r.group)
    system_.applyPropertyGroupEntry(project_, static_cast<const PropertyValueGroupClass *>(r.property),
                                    r.configuration, value);
  else
    system_.setPropertyValue(project_, r.property, r.configuration, value);
}

void ImportProjectProperties::restore()
{
  for (const Row &r : rows_) {
    // A null and an empty QString compare equal, so nullness is checked separately to tell "no
    // value" from an empty one.
    if (ProjectSystem::localPropertyValue(project_, r.property, r.configuration) == r.original &&
        ProjectSystem::localPropertyValue(project_, r.property, r.configuration).isNull() ==
            r.original.isNull())
      continue;
    // Clearing, rather than storing an empty string, lets the inherited value show again.
    if (r.original.isNull())
      system_.clearProperty(project_, r.property->name(), r.configuration);
    else if (r.group)
      system_.applyPropertyGroupEntry(project_, static_cast<const PropertyValueGroupClass *>(r.property),
                                      r.configuration, r.original);
    else
      system_.setPropertyValue(project_, r.property, r.configuration, r.original);
  }
}
