#pragma once

#include "PropertyClass.h"

#include <QString>

#include <functional>

class ARMNodeProperties;
class ARMProperties;

// Which ARM properties a node shows, by category, on top of what the
// generic project system lists; every append skips a class already listed.
// Classes that are not ARM ones (build_remove_unused_symbols, the printf
// and section options of the linker) come from the registry through
// `resolve`, which may answer null for a name it does not know.
class ARMPropertyLists
{
public:
  using Resolver = std::function<PropertyClass *(const QString &name)>;

  ARMPropertyLists(const ARMProperties &properties, bool useExternalGcc, Resolver resolve);

  // C and C++ files and code projects: the assembler classes, then the
  // compiler's own ones.
  void appendCompilerClasses(const ARMNodeProperties &node, PropertyClassList &list) const;
  void appendAssemblerClasses(const ARMNodeProperties &node, PropertyClassList &list) const;
  // Executables: removes and appends on top of the generic linker classes.
  void adjustLinkerClasses(const ARMNodeProperties &node, PropertyClassList &list) const;
  void appendArchiverClasses(PropertyClassList &list) const;
  void appendDebugClasses(const ARMNodeProperties &node, PropertyClassList &list) const;
  void appendProcessorClasses(PropertyClassList &list) const;

  // Syntax checks and analysis apply to C (2) and C++ (3) build kinds.
  static bool canSyntaxCheck(int buildKind) { return buildKind == 2 || buildKind == 3; }
  static QString platform() { return QStringLiteral("ARM"); }
  // The old vmk library locations, rewritten case-sensitively.
  static QString updateLegacyPath(const QString &text);

private:
  void append(PropertyClassList &list, const char *name) const;
  void appendAll(PropertyClassList &list, std::initializer_list<const char *> names) const;
  static void appendClass(PropertyClassList &list, PropertyClass *p);

  const ARMProperties &properties_;
  bool external_;
  Resolver resolve_;
};
