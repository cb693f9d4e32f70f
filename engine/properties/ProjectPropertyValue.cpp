/*
 * Ties a property definition to a project node and a configuration, and passes reads and writes on
 * to that node without keeping a text of its own. Only a pointer to the node is held, so the node
 * must outlive the value.
 */
#include "ProjectPropertyValue.h"

#include "ProjectNodeInterface.h"
#include "PropertyClass.h"

ProjectPropertyValue::ProjectPropertyValue(const PropertyClass *propertyClass,
                                           const QString &configuration,
                                           ProjectNodeInterface *node)
  : PropertyValue(propertyClass), node_(node), configuration_(configuration)
{
  setListOwned(true);
  // This replaces the configuration stored above, so reads, writes and clones all use "Common".
  if (propertyClass && !propertyClass->isPerConfiguration())
    configuration_ = QStringLiteral("Common");
}

ProjectPropertyValue::~ProjectPropertyValue() = default;

PropertyValue *ProjectPropertyValue::clone() const
{
  return new ProjectPropertyValue(propertyClass(), configuration_, node_);
}

bool ProjectPropertyValue::isInherited() const
{
  // A value without a node counts as inherited; its writes are dropped and its reads give the null
  // text.
  return !node_ || !node_->hasPropertyValue(propertyClass(), configuration_);
}

void ProjectPropertyValue::setPropertyValue(const QString &text)
{
  if (node_)
    node_->setPropertyValue(propertyClass(), configuration_, text);
}

QString ProjectPropertyValue::propertyValue() const
{
  if (!node_ || !propertyClass())
    return QString();
  // A string list collects its pieces from every level when looked up; the
  // grid shows and edits only the piece this node holds.
  if (propertyClass()->type() == PropertyClass::StringList)
    return node_->localPropertyValue(propertyClass(), configuration_);
  return node_->propertyValue(propertyClass(), configuration_);
}
