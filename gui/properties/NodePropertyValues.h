#pragma once
// The values the property windows show for a project node in a
// configuration: the project system's own values for the node, then the
// information values of its kind (paths and times of files and solutions,
// the project's directory, macros and dependencies, the settings of a
// dynamic folder).

#include <QString>

#include <functional>

class ProjectElement;
class ProjectSystem;
class PropertyValue;
class PropertyValueList;

class NodePropertyValues
{
public:
  // A new list, owned by the caller, that owns its values.
  static PropertyValueList *nodePropertyValues(ProjectElement *node, const QString &configuration,
                                               ProjectSystem *system = nullptr);
  // A dynamic folder holds a "path" setting.
  static bool isDynamicFolder(const ProjectElement *node);

  // Further values a window shows for a node (the Project Explorer's
  // source-control state), added after the others; the list owns what
  // add is given.  Returns the previous one.
  typedef std::function<void(ProjectElement *node, const std::function<void(PropertyValue *)> &add)> Extension;
  static Extension setExtension(Extension extension);
};
