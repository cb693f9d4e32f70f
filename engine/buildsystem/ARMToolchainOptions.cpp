#include "ARMToolchainOptions.h"
#include "TextHelpers.h"

#include "ARMArchitecture.h"
#include "ARMCoreModel.h"
#include "ARMNodeProperties.h"
#include "Builder.h"
#include "ProductIdentity.h"
#include <QStringBuilder>

namespace {

// A literal's text, made at compile time: no conversion or allocation
// each time a property is read by its name.
#define lit(s) QStringLiteral(s)

bool hasFloatingPointAbi(const ARMNodeProperties &node)
{
  QString abi = node.value(lit("arm_fp_abi"));
  return abi == QLatin1String("SoftFP") || abi == QLatin1String("Hard");
}

const char *const kClangArchitectures[] = {"", "v4t", "v5te", "v6", "v6t2", "v6m", "v7m",
                                           "v7em", "v7r", "v7a", "v8m.base", "v8m.main"};
const char *const kArchitectureDefines[] = {"",
                                            "-D__ARM_ARCH_4T__",
                                            "-D__ARM_ARCH_5TE__",
                                            "-D__ARM_ARCH_6__",
                                            "-D__ARM_ARCH_6T2__",
                                            "-D__ARM_ARCH_6M__",
                                            "-D__ARM_ARCH_7M__",
                                            "-D__ARM_ARCH_7EM__",
                                            "-D__ARM_ARCH_7R__",
                                            "-D__ARM_ARCH_7A__",
                                            "-D__ARM_ARCH_V8M_BASELINE__",
                                            "-D__ARM_ARCH_V8M_MAINLINE__"};

QString fpuDefine(const QString &fpu)
{
  if (fpu == QLatin1String("VFP") || fpu == QLatin1String("VFP9"))
    return lit("-D__ARM_ARCH_VFP__");
  const char *const rows[][2] = {{"VFPv3-D32", "-D__ARM_ARCH_VFP3_D32__"},     {"VFPv3-D16", "-D__ARM_ARCH_VFP3_D16__"},
                                 {"VFPv4-D32", "-D__ARM_ARCH_VFP4_D32__"},     {"VFPv4-D16", "-D__ARM_ARCH_VFP4_D16__"},
                                 {"FPv4-SP-D16", "-D__ARM_ARCH_FPV4_SP_D16__"}, {"FPv5-SP-D16", "-D__ARM_ARCH_FPV5_SP_D16__"},
                                 {"FPv5-D16", "-D__ARM_ARCH_FPV5_D16__"}};
  for (const auto &row : rows)
    if (fpu == QLatin1String(row[0]))
      return QString::fromLatin1(row[1]);
  return QString();
}

} // namespace

bool ARMToolchainOptions::isThumbOnly(const ARMNodeProperties &node)
{
  int core = node.coreType();
  if (ARMCoreModel::isMProfileCore(core))
    return true;
  return ARMCoreModel::isMProfileArchitecture(ARMCoreModel::architectureFromName(node.value(lit("arm_architecture"))));
}

void ARMToolchainOptions::addGccArchitectureOptions(const ARMNodeProperties &node, QStringList &args)
{
  const int core = node.coreType();
  const bool divide = node.isYes(lit("arm_v7_has_divide_instructions"));
  if (core == ARMCoreModel::CortexM0plus) {
    args << lit("-mcpu=cortex-m0plus");
  } else if (core == ARMCoreModel::v8MBaselineCore) {
    args << lit("-march=armv8-m.base");
  } else if (core == ARMCoreModel::v8MMainlineCore) {
    args << lit("-march=armv8-m.main");
  } else if (core != 0) {
    args << lit("-mcpu=") + ARMCoreModel::coreName(core).toLower();
  } else {
    switch (node.architecture()) {
    case v4T: args << lit("-march=armv4t"); break;
    case v5TE: args << lit("-march=armv5te"); break;
    case v6: args << lit("-march=armv6"); break;
    case v6T2: args << lit("-march=armv6t2"); break;
    case v6M: args << lit("-march=armv6-m"); break;
    case v7M: args << lit("-march=armv7-m"); break;
    case v7EM: args << lit("-march=armv7e-m"); break;
    case v7R:
      if (divide && node.value(lit("arm_instruction_set")) == QLatin1String("ARM"))
        args << lit("-mcpu=cortex-r5") << lit("-march=armv7ve");
      else
        args << lit("-march=armv7-r");
      break;
    case v7A: args << (divide ? lit("-march=armv7ve") : lit("-march=armv7-a")); break;
    case v8M_Baseline: args << lit("-march=armv8-m.base"); break;
    case v8M_Mainline: args << lit("-march=armv8-m.main"); break;
    default: break;
    }
  }
  args << (node.value(lit("arm_endian")) == QLatin1String("Big") ? lit("-mbig-endian") : lit("-mlittle-endian"));
  const QString abi = node.value(lit("arm_fp_abi"));
  if (abi == QLatin1String("Soft"))
    args << lit("-mfloat-abi=soft");
  else if (abi == QLatin1String("SoftFP"))
    args << lit("-mfloat-abi=softfp");
  else if (abi == QLatin1String("Hard"))
    args << lit("-mfloat-abi=hard");
  if (!hasFloatingPointAbi(node))
    return;
  const QString fpu = node.value(lit("arm_fpu_type"));
  const bool neon = node.value(lit("arm_advanced_SIMD_type")) == QLatin1String("NEON");
  if (fpu == QLatin1String("VFP") || fpu == QLatin1String("VFP9"))
    args << lit("-mfpu=vfp");
  else if (fpu == QLatin1String("VFPv3-D32"))
    args << (neon ? lit("-mfpu=neon") : lit("-mfpu=vfpv3"));
  else if (fpu == QLatin1String("VFPv3-D16"))
    args << lit("-mfpu=vfpv3-d16");
  else if (fpu == QLatin1String("VFPv4-D32"))
    args << (neon ? lit("-mfpu=neon-vfpv4") : lit("-mfpu=vfpv4"));
  else if (fpu == QLatin1String("VFPv4-D16"))
    args << lit("-mfpu=vfpv4-d16");
  else if (fpu == QLatin1String("FPv4-SP-D16"))
    args << lit("-mfpu=fpv4-sp-d16");
  else if (fpu == QLatin1String("FPv5-SP-D16"))
    args << lit("-mfpu=fpv5-sp-d16");
  else if (fpu == QLatin1String("FPv5-D16"))
    args << lit("-mfpu=fpv5-d16");
}

void ARMToolchainOptions::addGccTargetOptions(const ARMNodeProperties &node, QStringList &args)
{
  node.appendShared(args, lit("gcc target"), [&node](QStringList &made) { gccTargetOptions(node, made); });
}

void ARMToolchainOptions::gccTargetOptions(const ARMNodeProperties &node, QStringList &args)
{
  addGccArchitectureOptions(node, args);
  const QString interwork = node.value(lit("arm_interwork"));
  if (isThumbOnly(node)) {
    args << lit("-mthumb");
    if (interwork == QLatin1String("Yes"))
      args << lit("-mthumb-interwork");
    return;
  }
  if (node.value(lit("arm_instruction_set")).toUpper() == QLatin1String("THUMB"))
    args << lit("-mthumb");
  if (interwork == QLatin1String("Yes") || interwork == QLatin1String("Default"))
    args << lit("-mthumb-interwork");
}

QString ARMToolchainOptions::clangTriple(const ARMNodeProperties &node)
{
  const int architecture = node.architecture();
  QString triple;
  if (ARMCoreModel::isMProfileArchitecture(architecture))
    triple = lit("thumb");
  else
    triple = node.value(lit("arm_instruction_set")) == QLatin1String("Thumb") ? lit("thumb") : lit("arm");
  if (node.value(lit("arm_endian")) == QLatin1String("Big"))
    triple += lit("eb");
  if (architecture > 0 && architecture <= v8M_Mainline)
    triple += QLatin1String(kClangArchitectures[architecture]);
  return triple + lit("-none-eabi");
}

void ARMToolchainOptions::addClangTargetOptions(const ARMNodeProperties &node, QStringList &args, bool withAbi)
{
  node.appendShared(args, withAbi ? lit("clang target with abi") : lit("clang target"),
                    [&node, withAbi](QStringList &made) { clangTargetOptions(node, made, withAbi); });
}

void ARMToolchainOptions::clangTargetOptions(const ARMNodeProperties &node, QStringList &args, bool withAbi)
{
  const int core = node.coreType();
  const int architecture = node.architecture();
  args << lit("-triple") << clangTriple(node);
  args << lit("-target-cpu");
  if (core == ARMCoreModel::CortexM0plus)
    args << lit("cortex-m0plus");
  else if (core == 0 || core == ARMCoreModel::v8MBaselineCore || core == ARMCoreModel::v8MMainlineCore)
    args << lit("generic");
  else
    args << ARMCoreModel::coreName(core).toLower();
  auto feature = [&args](const char *name) { args << lit("-target-feature") << QString::fromLatin1(name); };
  if ((architecture == v7R || architecture == v7A) && node.isYes(lit("arm_v7_has_divide_instructions"))) {
    feature("+hwdiv");
    feature("+hwdiv-arm");
  }
  if (architecture == v4T || architecture == v5TE || architecture == v6M || architecture == v8M_Baseline)
    feature("+strict-align");
  const QString abi = node.value(lit("arm_fp_abi"));
  if (withAbi) {
    if (abi == QLatin1String("Soft") || abi == QLatin1String("None")) {
      feature("+soft-float");
      feature("+soft-float-abi");
      args << lit("-msoft-float");
    } else if (abi == QLatin1String("SoftFP")) {
      feature("+soft-float-abi");
    }
    args << lit("-target-abi") << lit("aapcs");
    args << lit("-mfloat-abi") << (abi == QLatin1String("Hard") ? lit("hard") : lit("soft"));
  }
  if (!hasFloatingPointAbi(node))
    return;
  // Clang 14 ignores the features "+fp-only-sp" and "+d16" (and so emits
  // double-precision instructions for a single-precision unit); "-fp64" and
  // "-d32" are its spellings of the same restrictions.
  const QString fpu = node.value(lit("arm_fpu_type"));
  if (fpu == QLatin1String("VFPv3-D32")) {
    feature("+vfp3");
  } else if (fpu == QLatin1String("VFPv3-D16")) {
    feature("+vfp3");
    feature("-d32");
  } else if (fpu == QLatin1String("VFPv4-D32")) {
    feature("+vfp4");
  } else if (fpu == QLatin1String("VFPv4-D16")) {
    feature("+vfp4");
    feature("-d32");
  } else if (fpu == QLatin1String("FPv4-SP-D16")) {
    feature("+vfp4");
    feature("-fp64");
    feature("-d32");
  } else if (fpu == QLatin1String("FPv5-SP-D16")) {
    feature("+fp-armv8");
    feature("-fp64");
    feature("-d32");
  } else if (fpu == QLatin1String("FPv5-D16")) {
    feature("+fp-armv8");
    feature("-d32");
  } else if (fpu == QLatin1String("None") || fpu == QLatin1String("VFP") || fpu == QLatin1String("VFP9")) {
    feature("+vfp2");
  }
  if (fpu == QLatin1String("VFPv3-D32") || fpu == QLatin1String("VFPv4-D32"))
    feature(node.value(lit("arm_advanced_SIMD_type")) == QLatin1String("NEON") ? "+neon" : "-neon");
}

QString ARMToolchainOptions::dependencyFileName(const QString &target)
{
  int slash = target.lastIndexOf(QLatin1Char('/'));
  QString directory = slash < 0 ? lit(".") : target.left(slash);
  QString name = target.mid(slash + 1);
  int dot = name.indexOf(QLatin1Char('.'));
  if (dot >= 0)
    name.truncate(dot);
  return directory % QLatin1Char('/') % name % QLatin1String(".d");
}

void ARMToolchainOptions::addPreprocessorArguments(bool gcc, const ARMNodeProperties &node, const Context &context,
                                                   const QString &dependencyTarget, QStringList &args,
                                                   bool makeDependencies)
{
  if (gcc)
    args << lit("-nostdinc");
  else
    args << lit("-nostdsysteminc") << lit("-nobuiltininc");
  if (node.value(lit("c_ignore_includes")) == QLatin1String("No")) {
    node.appendListOptions(args, lit("-isystem"), lit("c_system_include_directories"), false);
    node.appendListOptions(args, lit("-I"), lit("c_user_include_directories"), false);
    if (context.packageIncludeDirectories)
      args << context.packageIncludeDirectories();
  }
  // The defines that follow from the values alone.
  node.appendShared(args, gcc ? lit("gcc defines") : lit("clang defines"), [&node, gcc](QStringList &made) {
    if (node.value(lit("gcc_wchar_size")) == QLatin1String("16-Bit"))
      made << lit("-D__SHORT_WCHAR") << lit("-D__SIZEOF_WCHAR_T=2");
    else
      made << lit("-D__SIZEOF_WCHAR_T=4");
    if (gcc && node.isYes(lit("double_is_float")))
      made << lit("-D__SHORT_DOUBLES");
    if (node.isYes(lit("c_undefine_all_preprocessor_definitions"))) {
      made << lit("-undef");
      return;
    }
    const int architecture = node.architecture();
    if (architecture > 0 && architecture <= v8M_Mainline)
      made << QString::fromLatin1(kArchitectureDefines[architecture]);
    made << lit("-D__MORVALEN_ARM");
    if (hasFloatingPointAbi(node)) {
      QString define = fpuDefine(node.value(lit("arm_fpu_type")));
      if (!define.isEmpty())
        made << define;
    }
    made << lit("-D__MORVALEN_MAJOR_VERSION=") + QString::number(majorVersion())
         << lit("-D__MORVALEN_MINOR_VERSION=") + QString::number(minorVersion())
         << lit("-D__MORVALEN_REVISION=") + QString::number(releaseRevision());
  });
  if (!node.isYes(lit("c_undefine_all_preprocessor_definitions")) && context.packageDefines)
    args << context.packageDefines();
  node.appendListOptions(args, lit("-D"), lit("c_preprocessor_definitions"), true);
  node.appendListOptions(args, lit("-U"), lit("c_preprocessor_undefinitions"), false);
  if (dependencyTarget.isNull() || !makeDependencies)
    return;
  const QString file = dependencyFileName(dependencyTarget);
  if (gcc)
    args << lit("-MD") << file << lit("-MQ") << dependencyTarget;
  else
    args << lit("-dependency-file") << file << lit("-sys-header-deps") << lit("-MT") << dependencyTarget;
}

QString ARMToolchainOptions::clangProgram(const Context &context)
{
  const QString text = lit("$(CLANG:$(TolmDir)/llvm/bin/clang)");
  return context.expandGlobal ? context.expandGlobal(text) : text;
}

namespace {

// The program and the fixed options of a C or C++ compile.
void compilerHead(bool gcc, bool cxx, const ARMToolchainOptions::Context &context, const QString &toolchainDirectory,
                  QStringList &args)
{
  if (gcc) {
    const QString text = cxx ? lit("$(CC1PLUS:") + toolchainDirectory + lit("/cc1plus)")
                             : lit("$(CC1:") + toolchainDirectory + lit("/cc1)");
    args << (context.expandGlobal ? context.expandGlobal(text) : text);
    args << lit("-fmessage-length=0") << lit("-fno-diagnostics-show-caret");
    return;
  }
  args << ARMToolchainOptions::clangProgram(context) << lit("-cc1") << lit("-S") << lit("-disable-free")
       << lit("-disable-llvm-verifier") << lit("-mrelocation-model") << lit("static") << lit("-fmath-errno")
       << lit("-mconstructor-aliases") << lit("-x") << (cxx ? lit("c++") : lit("c")) << lit("-fno-caret-diagnostics")
       << lit("-fno-diagnostics-fixit-info");
}

} // namespace

void ARMToolchainOptions::startCCompilerCommand(bool gcc, const Context &context, const QString &toolchainDirectory,
                                                QStringList &args)
{
  compilerHead(gcc, false, context, toolchainDirectory, args);
}

void ARMToolchainOptions::startCxxCompilerCommand(bool gcc, bool exceptions, bool rtti, const Context &context,
                                                  const QString &toolchainDirectory, QStringList &args)
{
  compilerHead(gcc, true, context, toolchainDirectory, args);
  if (exceptions) {
    if (!gcc)
      args << lit("-fcxx-exceptions") << lit("-fexceptions");
  } else if (gcc) {
    args << lit("-fno-exceptions");
  }
  if (!rtti)
    args << lit("-fno-rtti");
}

bool ARMToolchainOptions::makeAssemblerCommand(bool gcc, const ARMNodeProperties &node, const Context &context,
                                               Builder *builder, const QString &toolchainDirectory,
                                               const QString &input, const QString &output, QStringList &args)
{
  args.clear();
  if (gcc) {
    args << toolchainDirectory + lit("/as") << lit("--traditional-format");
    addGccTargetOptions(node, args);
  } else {
    args << clangProgram(context) << lit("-cc1as") << lit("-filetype") << lit("obj");
    addClangTargetOptions(node, args, false);
  }
  const QString additional = node.expandedValue(lit("asm_additional_options"));
  if (!additional.isEmpty())
    args << splitEscapedList(additional, false);
  const QString file = node.expandedValue(lit("asm_additional_options_from_file"));
  if (!file.isEmpty()) {
    QStringList lines;
    if (!context.loadOptionsFile || !context.loadOptionsFile(file, lines)) {
      if (builder)
        builder->error(lit("Cannot load options file: ") + file);
      return false;
    }
    args << lines;
  }
  args << input << lit("-o") << output;
  return true;
}
