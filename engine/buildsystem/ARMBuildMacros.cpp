#include "ARMBuildMacros.h"

#include "ARMArchitecture.h"
#include "ARMCoreModel.h"
#include "ARMNodeProperties.h"

namespace {

struct FpuRow
{
  const char *fpu;
  const char *fpu2;
  const char *fpu3;
  const char *libPart;
};

const FpuRow kFpus[] = {{"None", "softvfp", "none", ""},
                        {"VFP", "vfpv2", "vfpv2", "_vfp"},
                        {"VFP9", "vfpv2", "vfpv2", "_vfp"},
                        {"VFPv3-D32", "vfpv3", "vfpv3", "_vfpv3_d32"},
                        {"VFPv3-D16", "vfpv3_d16", "vfpv3_d16", "_vfpv3_d16"},
                        {"VFPv4-D32", "vfpv4", "vfpv4", "_vfpv4_d32"},
                        {"VFPv4-D16", "vfpv4_d16", "vfpv4_d16", "_vfpv4_d16"},
                        {"FPv4-SP-D16", "fpv4-sp", "vfpv4_sp", "_fpv4_sp_d16"},
                        {"FPv5-SP-D16", "fpv5-sp", "vfpv5_sp", "_fpv5_sp_d16"},
                        {"FPv5-D16", "fpv5_d16", "vfpv5_d16", "_fpv5_d16"}};

const FpuRow *fpuRow(const QString &fpu)
{
  for (const FpuRow &row : kFpus)
    if (fpu == QLatin1String(row.fpu))
      return &row;
  return nullptr;
}

QString architecturePart(const ARMNodeProperties &node, int architecture, const QString &instructionSet)
{
  bool divide = node.isYes(QStringLiteral("arm_v7_has_divide_instructions"));
  switch (architecture) {
  case v4T: {
    QString interwork = node.value(QStringLiteral("arm_interwork"));
    return interwork == QLatin1String("Yes") || interwork == QLatin1String("Default") ? QStringLiteral("v4t")
                                                                                         : QStringLiteral("v4");
  }
  case v5TE: return QStringLiteral("v5te");
  case v6: return QStringLiteral("v6");
  case v6M: return QStringLiteral("v6m");
  case v7M: return QStringLiteral("v7m");
  case v7EM: return QStringLiteral("v7em");
  case v7R: return divide && instructionSet == QLatin1String("ARM") ? QStringLiteral("v7r_idiv") : QStringLiteral("v7r");
  case v7A: return divide ? QStringLiteral("v7a_idiv") : QStringLiteral("v7a");
  case v8M_Baseline: return QStringLiteral("v8mbl");
  case v8M_Mainline: return QStringLiteral("v7em");
  default: return QString(); // v6T2 and none
  }
}

} // namespace

QString ARMBuildMacros::libraryInstructionSet(const ARMNodeProperties &node, const QString &projectType)
{
  return node.value(projectType == QLatin1String("Executable") ? QStringLiteral("arm_library_instruction_set")
                                                               : QStringLiteral("arm_instruction_set"));
}

QString ARMBuildMacros::libExt(const ARMNodeProperties &node, const QString &projectType)
{
  const int architecture = node.architecture();
  const QString instructionSet = libraryInstructionSet(node, projectType);
  QString ext = QStringLiteral("_") + architecturePart(node, architecture, instructionSet);
  const QString abi = node.value(QStringLiteral("arm_fp_abi"));
  if (abi == QLatin1String("SoftFP") || abi == QLatin1String("Hard")) {
    if (const FpuRow *row = fpuRow(node.value(QStringLiteral("arm_fpu_type"))))
      ext += QLatin1String(row->libPart);
    if (abi == QLatin1String("Hard"))
      ext += QLatin1String("_hard");
  }
  if (ARMCoreModel::isMProfileArchitecture(architecture))
    ext += QLatin1String("_t");
  else
    ext += instructionSet == QLatin1String("ARM") ? QLatin1String("_a") : QLatin1String("_t");
  ext += node.value(QStringLiteral("arm_endian")) == QLatin1String("Little") ? QLatin1String("_le")
                                                                             : QLatin1String("_be");
  ext += QLatin1String("_eabi");
  if (node.isYes(QStringLiteral("double_is_float")))
    ext += QLatin1String("_f");
  if (node.value(QStringLiteral("arm_library_optimization")) == QLatin1String("Small"))
    ext += QLatin1String("_small");
  if (node.value(QStringLiteral("gcc_wchar_size")) == QLatin1String("16-Bit"))
    ext += QLatin1String("_swc");
  return ext;
}

void ARMBuildMacros::add(MacroMap &macros, const ARMNodeProperties *node, const QString &projectType)
{
  macros.insert(QStringLiteral("GCCTarget"), QStringLiteral("arm-none-eabi"));
  if (!node)
    return;
  int core = node->coreType();
  if (core != 0)
    macros.insert(QStringLiteral("CoreType"), ARMCoreModel::coreName(core).toLower());
  int architecture = node->architecture();
  if (architecture != 0)
    macros.insert(QStringLiteral("Arch"), ARMCoreModel::architectureName(architecture).toLower());
  const QString fpu = node->value(QStringLiteral("arm_fpu_type"));
  macros.insert(QStringLiteral("FPU"), fpu.toLower());
  if (const FpuRow *row = fpuRow(fpu)) {
    macros.insert(QStringLiteral("FPU2"), QLatin1String(row->fpu2));
    macros.insert(QStringLiteral("FPU3"), QLatin1String(row->fpu3));
  }
  macros.insert(QStringLiteral("Endian"), node->value(QStringLiteral("arm_endian")).toLower());
  macros.insert(QStringLiteral("LibExt"), libExt(*node, projectType));
}
