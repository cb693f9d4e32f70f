#pragma once

#include "ARMNodeProperties.h"
#include "ARMProperties.h"
#include "PropertyClass.h"

#include <QMap>

#include <memory>

// A node whose properties are the ARM defaults, the defaults the ARM
// project system gives inherited properties, and the values set on it.
struct ARMTestNode
{
  QMap<QString, QString> values;

  explicit ARMTestNode(const QMap<QString, QString> &set = {})
  {
    static ARMProperties properties;
    for (PropertyClass *p : properties.classes())
      values.insert(p->name(), p->defaultValue());
    values.insert(QStringLiteral("double_is_float"), QStringLiteral("No"));
    values.insert(QStringLiteral("gcc_wchar_size"), QStringLiteral("32-Bit"));
    for (auto it = set.begin(); it != set.end(); ++it)
      values.insert(it.key(), it.value());
  }

  ARMNodeProperties node() const
  {
    QMap<QString, QString> copy = values;
    return ARMNodeProperties([copy](const QString &name) { return copy.value(name); });
  }
};
