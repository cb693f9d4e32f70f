#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class MacroPropertyClass;
class PropertyClass;

// The project properties of ARM projects and the documentation classes of
// the ARM build macros, in their order of definition.  The object owns every
// class it makes; the project system registers them and enters each in the
// rebuild sets of its build kinds.
//
// Two classes share the name arm_linker_stack_size: the user/system mode
// stack of classic, R and A cores and, defined later, the main stack of the
// M-profile cores.  Both read and write one stored value.
class ARMProperties
{
public:
  ARMProperties();
  ~ARMProperties();
  ARMProperties(const ARMProperties &) = delete;
  ARMProperties &operator=(const ARMProperties &) = delete;

  // The 61 property classes in order of definition.
  const std::vector<PropertyClass *> &classes() const { return classes_; }
  // The build kinds (2 C, 3 C++, 4 assembly, 7 executable) whose nodes a
  // change of classes()[i] makes out of date.
  const QList<int> &rebuildKinds(int i) const { return kinds_[size_t(i)]; }
  // The eight macro documentation classes: GCCTarget, LibExt, CoreType,
  // Arch, Endian, FPU, FPU2, FPU3.
  const std::vector<MacroPropertyClass *> &macroClasses() const { return macros_; }
  static QStringList macroNames();

  // The class of a name; for arm_linker_stack_size the main-stack class.
  PropertyClass *find(const QString &name) const;
  PropertyClass *userStackSize() const { return userStack_; }
  PropertyClass *mainStackSize() const { return mainStack_; }

  // One line per class: name, type, values ("|"-separated), default, page,
  // group, display name, order, rebuild kinds (","-separated), tab-separated.
  QString registryDump() const;

private:
  std::vector<PropertyClass *> classes_;
  std::vector<QList<int>> kinds_;
  std::vector<MacroPropertyClass *> macros_;
  PropertyClass *userStack_ = nullptr;
  PropertyClass *mainStack_ = nullptr;
};
