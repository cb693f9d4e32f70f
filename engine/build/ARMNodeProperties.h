#pragma once

#include <QString>

#include <functional>

// The property values of one node and configuration as the ARM decisions
// read them: text by property name, unexpanded unless the reader expands.
// The project system supplies a reader over its lookup; tests supply maps.
class ARMNodeProperties
{
public:
  using Reader = std::function<QString(const QString &name)>;

  explicit ARMNodeProperties(Reader reader) : reader_(std::move(reader)) {}

  QString value(const QString &name) const { return reader_ ? reader_(name) : QString(); }
  bool isYes(const QString &name) const { return value(name) == QLatin1String("Yes"); }

  // The core id of arm_core_type, and the architecture: the core's when
  // there is a core, else arm_architecture's.
  int coreType() const;
  int architecture() const;

private:
  Reader reader_;
};
