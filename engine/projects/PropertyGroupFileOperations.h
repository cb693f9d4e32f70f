#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class ProjectElement;
class ProjectSystem;
class PropertyValueGroupFile;
class XMLElement;

// What a property-groups file means for one node in one configuration:
// for every group of the file, in the file's order, the entry of the
// group's current value on the node supplies preprocessor definitions
// ("cdefine"), include directories ("cinclude"), libraries ("library") and
// build macros ("macro").  Each of those may carry conditions: a
// "configuration" other than "Common" and the asked one applies only when
// the asked configuration inherits it, and a "property" applies only when
// the node's value of it equals "property_value".
class PropertyGroupFileOperations
{
public:
  PropertyGroupFileOperations(ProjectSystem &system, const PropertyValueGroupFile *file);

  // macros[group] = current value, then each applying "macro".
  void addMacros(ProjectElement *node, const QString &configuration,
                 QMap<QString, QString> &macros) const;
  // Each applying "library" name, macro-expanded for the node.
  QStringList libraryFiles(ProjectElement *node, const QString &configuration) const;
  // Each applying "cinclude" value, macro-expanded for the node.
  QStringList includeDirectories(ProjectElement *node, const QString &configuration) const;
  void addIncludeOptions(ProjectElement *node, const QString &configuration,
                         QStringList &options) const;
  // "-Dname" without a value, "-Dname=value" with one (values as written).
  void addDefineOptions(ProjectElement *node, const QString &configuration,
                        QStringList &options) const;
  // Appends the entries' settings to the node's own properties in their
  // configurations (macros, definitions, include directories, libraries).
  void applyAsProperties(ProjectElement *node, const QString &configuration) const;

  // Whether an element's conditions hold for the node and configuration.
  bool applies(const XMLElement *element, ProjectElement *node,
               const QString &configuration) const;

private:
  // Calls visit(group name, current value, applying child) for the chosen
  // entry's children of the tag (every child when tag is null), and
  // visitGroup once per group first.
  template <typename Visit>
  void forEachApplying(ProjectElement *node, const QString &configuration, const char *tag,
                       Visit visit) const;

  ProjectSystem &system_;
  const PropertyValueGroupFile *file_;
  mutable bool storing_ = false;
};
