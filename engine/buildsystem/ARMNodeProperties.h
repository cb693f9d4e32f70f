#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The property values of one node and configuration as the ARM decisions
// read them: text by property name, unexpanded unless the reader expands.
// The project system supplies a reader over its lookup; tests supply maps.
class ARMNodeProperties
{
public:
  using Reader = std::function<QString(const QString &name)>;

  using Expander = std::function<QString(const QString &text)>;

  // expand macro-expands a text for the node; without one texts stay as
  // they are.
  explicit ARMNodeProperties(Reader reader, Expander expand = Expander())
    : reader_(std::move(reader)), expand_(std::move(expand))
  {
  }

  QString value(const QString &name) const { return reader_ ? reader_(name) : QString(); }
  bool isYes(const QString &name) const { return value(name) == QLatin1String("Yes"); }
  QString expand(const QString &text) const { return expand_ ? expand_(text) : text; }
  QString expandedValue(const QString &name) const { return expand(value(name)); }
  // The ";"-separated items of a value, empty ones dropped, each expanded.
  QStringList listValue(const QString &name) const;
  // Likewise with a backslash taking the next character literally.
  QStringList escapedListValue(const QString &name) const;

  // The core id of arm_core_type, and the architecture: the core's when
  // there is a core, else arm_architecture's.
  int coreType() const;
  int architecture() const;

private:
  Reader reader_;
  Expander expand_;
};
