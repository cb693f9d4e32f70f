#include "ProjectPropertyValue.h"

#include "ProjectNodeInterface.h"
#include "PropertyClass.h"

ProjectPropertyValue::ProjectPropertyValue(const PropertyClass *propertyClass,
                                           const QString &configuration,
                                           ProjectNodeInterface *node)
  : PropertyValue(propertyClass), node_(node), configuration_(configuration)
{
  setListOwned(true);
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
  return !node_ || !node_->hasPropertyValue(propertyClass(), configuration_);
}

void ProjectPropertyValue::setPropertyValue(const QString &text)
{
  if (node_)
    node_->setPropertyValue(propertyClass(), configuration_, text);
}

QString ProjectPropertyValue::propertyValue() const
{
  return node_ ? node_->propertyValue(propertyClass(), configuration_) : QString();
}
