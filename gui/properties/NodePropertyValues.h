#pragma once
// The values the property windows show for a project node in a
// configuration: the project system's own values for the node, then the
// information values of its kind (paths and times of files and solutions,
// the project's directory, macros and dependencies, the settings of a
// dynamic folder).

#include <QString>

class ProjectElement;
class ProjectSystem;
class PropertyValueList;

class NodePropertyValues
{
public:
  // A new list, owned by the caller, that owns its values.
  static PropertyValueList *nodePropertyValues(ProjectElement *node, const QString &configuration,
                                               ProjectSystem *system = nullptr);
  // A dynamic folder holds a "path" setting.
  static bool isDynamicFolder(const ProjectElement *node);
};
