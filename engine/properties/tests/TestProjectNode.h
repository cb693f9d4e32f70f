#pragma once

#include "ProjectNodeInterface.h"
#include "PropertyClass.h"

#include <QMap>
#include <QPair>

// A project node double: settings per (configuration, property name), and
// plain attributes.  Values not set for a configuration come from "Common".
class TestProjectNode : public ProjectNodeInterface
{
public:
  QString propertyValue(const PropertyClass *propertyClass,
                        const QString &configuration) const override
  {
    auto key = qMakePair(configuration, propertyClass->name());
    if (settings.contains(key))
      return settings.value(key);
    return settings.value(qMakePair(QStringLiteral("Common"), propertyClass->name()));
  }
  void setPropertyValue(const PropertyClass *propertyClass, const QString &configuration,
                        const QString &text) override
  {
    settings.insert(qMakePair(configuration, propertyClass->name()), text);
  }
  QString localPropertyValue(const PropertyClass *propertyClass,
                             const QString &configuration) const override
  {
    return settings.value(qMakePair(configuration, propertyClass->name()));
  }
  bool hasPropertyValue(const PropertyClass *propertyClass,
                        const QString &configuration) const override
  {
    return settings.contains(qMakePair(configuration, propertyClass->name()));
  }
  QString attribute(const QString &name) const override { return attributes.value(name); }

  QMap<QPair<QString, QString>, QString> settings;
  QMap<QString, QString> attributes;
};
