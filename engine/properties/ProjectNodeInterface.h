#pragma once

#include <QString>

class PropertyClass;
class PropertyValueGroupClass;

// What property values ask of a project node.  The project system's nodes
// implement it; values bound to a node only point to it.
class ProjectNodeInterface
{
public:
  virtual ~ProjectNodeInterface();

  // The property's text for a configuration, looked up through inherited
  // configurations and parents.
  virtual QString propertyValue(const PropertyClass *propertyClass,
                                const QString &configuration) const = 0;
  // Stores the property as the node's own setting for the configuration.
  virtual void setPropertyValue(const PropertyClass *propertyClass, const QString &configuration,
                                const QString &text) = 0;
  // The node's own setting of the property for exactly that configuration,
  // without inheritance or collecting; the null text when it has none.
  virtual QString localPropertyValue(const PropertyClass *propertyClass,
                                     const QString &configuration) const = 0;
  // True when the node holds its own setting of the property for the
  // configuration.
  virtual bool hasPropertyValue(const PropertyClass *propertyClass,
                                const QString &configuration) const = 0;
  // A plain attribute of the node's element (dynamic folders read theirs
  // this way); empty when absent.
  virtual QString attribute(const QString &name) const = 0;
  // Applies a chosen entry of a property value group to the node: the
  // entry's properties and files, then the chosen text itself.  The base
  // form stores only the text.
  virtual void applyPropertyGroupEntry(const PropertyValueGroupClass *groupClass,
                                       const QString &configuration, const QString &text);
};
