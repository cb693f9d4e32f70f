#pragma once

#include <QString>

// The ARM architectures and cores that the project properties name, and the
// questions every build decision asks of them.  Ids are those of the
// instruction-set layer (ARMArchitecture.h) for architectures; cores count
// from 1 (ARM7TDMI) to 28 (XScale), 0 being no core.
class ARMCoreModel
{
public:
  enum { coreCount = 28 };
  enum Core
  {
    NoCore = 0,
    ARM7TDMI = 1, ARM7TDMI_S, ARM720T, ARM920T, ARM946E_S, ARM966E_S, ARM968E_S, ARM926EJ_S,
    ARM1136J_S, ARM1136JF_S, ARM1176JZ_S, ARM1176JZF_S,
    CortexM0, CortexM0plus, CortexM1, CortexM3, CortexM4, CortexM7,
    CortexR4, CortexR4F, CortexR5, CortexA5, CortexA7, CortexA8, CortexA9,
    v8MBaselineCore, v8MMainlineCore, XScale
  };

  // Exact names ("v7EM"); anything else is 0.
  static int architectureFromName(const QString &name);
  // "unknownArchitecture" for 0, "error" past the last id.
  static QString architectureName(int architecture);
  // Exact names; "ARM968E-S" is treated as the ARM966E-S, "None" and
  // anything unknown give 0.
  static int coreFromName(const QString &name);
  // "unknownCoreType" for 0, "error" past the last id.
  static QString coreName(int core);
  // 0 outside 1..28.
  static int coreArchitecture(int core);
  // False for the M-profile cores and the XScale, true otherwise (0 too).
  static bool coreHasDcc(int core);
  static bool isMProfileCore(int core);
  static bool isMProfileArchitecture(int architecture);
  // The Cortex-M variant of a core for its system registers: 3, 4 (also
  // ARMv8-M Mainline), 7, and 0 for every other core.
  static int cortexMCoreKind(int core);

  // A relative path joined to the directory with one "/", an absolute one
  // unchanged.
  static QString makeAbsolutePath(const QString &path, const QString &directory);
};
