#pragma once

#include <QMap>
#include <QString>

class ARMNodeProperties;

// The ARM build macros: the GCC target, the lower-case core, architecture,
// FPU and byte order, two other spellings of the FPU, and LibExt, the suffix
// that names the run-time library variant of the node's processor and
// options.
class ARMBuildMacros
{
public:
  using MacroMap = QMap<QString, QString>;

  // Sets GCCTarget and, with a node, the other macros, over the entries of
  // macros (projectType is the node's project type).
  static void add(MacroMap &macros, const ARMNodeProperties *node, const QString &projectType);
  static QString libExt(const ARMNodeProperties &node, const QString &projectType);
  // The instruction set that selects library variants: the library's for an
  // executable project, else the code's.
  static QString libraryInstructionSet(const ARMNodeProperties &node, const QString &projectType);
};
