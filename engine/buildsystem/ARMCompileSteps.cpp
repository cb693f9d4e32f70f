#include "ARMCompileSteps.h"

#include "ARMCoreModel.h"
#include "ARMNodeProperties.h"
#include "Builder.h"
#include "GCCProjectSystem.h"
#include "TextHelpers.h"

#include <QFileInfo>

namespace {

// A literal's text, made at compile time: no conversion or allocation
// each time a property is read by its name.
#define lit(s) QStringLiteral(s)

struct Section
{
  const char *property;
  const char *defaultName;
  const char *option;
};

const Section kSections[4] = {{"default_code_section", ".text", "-mtext="},
                              {"default_data_section", ".data", "-mdata="},
                              {"default_zeroed_section", ".bss", "-mbss="},
                              {"default_const_section", ".rodata", "-mrodata="}};

// An unset section property means the default name.
QString sectionName(const ARMNodeProperties &node, const Section &section)
{
  QString value = node.value(QString::fromLatin1(section.property));
  return value.isEmpty() ? QString::fromLatin1(section.defaultName) : value;
}

} // namespace

QString ARMCompileSteps::listingName(const QString &outputFile)
{
  // The file name of the output without its last extension (as QFileInfo
  // names it: what follows the last slash), in one allocation.
  const qsizetype slash = outputFile.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = outputFile.lastIndexOf(QLatin1Char('.'));
  const qsizetype end = dot > slash ? dot : outputFile.size();
  const QStringView stem = QStringView(outputFile).mid(slash + 1, end - slash - 1);
  QString name;
  name.reserve(stem.size() + 4);
  name += stem;
  name += QLatin1String(".asm");
  return name;
}

QString ARMCompileSteps::preprocessedName(const QString &input)
{
  return GCCProjectSystem::preprocessedFileName(input);
}

QString ARMCompileSteps::absoluteInput(const Step &step)
{
  const QString input = step.inputs.value(0);
  if (step.node->isYes(lit("arm_supply_absolute_file_path")))
    return ARMCoreModel::makeAbsolutePath(input, step.projectDirectory);
  return input;
}

bool ARMCompileSteps::appendOptions(const Step &step, const QString &optionsProperty, const QString &fileProperty,
                                    QStringList &args)
{
  const QString options = step.node->expandedValue(optionsProperty);
  if (!options.isEmpty())
    args << splitEscapedList(options, false);
  const QString file = step.node->expandedValue(fileProperty);
  if (file.isEmpty())
    return true;
  QStringList lines;
  if (!step.context.loadOptionsFile || !step.context.loadOptionsFile(file, lines)) {
    step.builder->error(lit("Cannot load options file: ") + file);
    return false;
  }
  args << lines;
  return true;
}

void ARMCompileSteps::compile(const Step &step)
{
  if (step.kind != 2 && step.kind != 3)
    return;
  const ARMNodeProperties &node = *step.node;
  const bool gcc = node.value(lit("arm_compiler_variant")) == QLatin1String("gcc");
  const bool cpp = step.kind == 3;
  QString input = absoluteInput(step);
  const QString listing = step.intermediateDirectory + QLatin1Char('/') + listingName(step.outputFile);

  // GCC 12 has no -fshort-double: a 32-bit double cannot be had from it.
  if (gcc && node.isYes(lit("double_is_float"))) {
    step.builder->error(lit("double_is_float \"Yes\" cannot be built with the GCC compiler, which has no "
                            "-fshort-double"));
    return;
  }

  const bool keepPreprocessed = node.isYes(lit("arm_keep_preprocessor_output"));
  if (keepPreprocessed && step.preprocess) {
    input = step.preprocess(input);
    if (input.isEmpty() || stoppedNow(step))
      return;
  }

  // A compiler command has some forty words: room for them at once.
  QStringList args;
  args.reserve(64);
  if (cpp)
    ARMToolchainOptions::startCxxCompilerCommand(gcc, node.isYes(lit("cpp_enable_exceptions")),
                                                 node.isYes(lit("cpp_enable_rtti")), step.context,
                                                 step.toolchainDirectory, args);
  else
    ARMToolchainOptions::startCCompilerCommand(gcc, step.context, step.toolchainDirectory, args);
  if (gcc) {
    args << lit("-mtp=soft");
    ARMToolchainOptions::addGccTargetOptions(node, args);
    if (node.isYes(lit("arm_cm0_has_small_multiplier"))) {
      for (QString &arg : args) {
        if (arg == QLatin1String("-mcpu=cortex-m0plus") || arg == QLatin1String("-mcpu=cortex-m0") ||
            arg == QLatin1String("-mcpu=cortex-m1")) {
          arg += lit(".small-multiply");
          break;
        }
      }
    }
  } else {
    ARMToolchainOptions::addClangTargetOptions(node, args, true);
  }
  if (!keepPreprocessed)
    ARMToolchainOptions::addPreprocessorArguments(gcc, node, step.context, step.outputFile, args,
                                                  step.makeDependencies);
  else if (gcc)
    args << lit("-fpreprocessed");
  node.appendShared(args, gcc ? lit("gcc compile warnings") : lit("clang compile warnings"),
                    [&node, gcc](QStringList &made) {
                      if (node.isYes(lit("build_treat_warnings_as_errors")))
                        made << lit("-Werror");
                      if (node.isYes(lit("build_suppress_warnings")))
                        made << lit("-w");
                      if (node.isYes(lit("gcc_enable_all_warnings")))
                        made << lit("-Wall") << lit("-Wextra");
                      if (!node.isYes(lit("build_quietly")))
                        made << lit("-v");
                      else if (gcc)
                        made << lit("-quiet");
                    });
  if (gcc && !step.fileEncoding.isEmpty() && step.fileEncoding != QLatin1String("Default"))
    args << lit("-finput-charset=") + QString(step.fileEncoding).remove(QLatin1Char(' '));
  if (!appendOptions(step, lit("c_additional_options"), lit("c_additional_options_from_file"), args))
    return;
  if (cpp ? !appendOptions(step, lit("cpp_only_additional_options"), lit("cpp_only_additional_options_from_file"), args)
          : !appendOptions(step, lit("c_only_additional_options"), lit("c_only_additional_options_from_file"), args))
    return;
  // The options that follow from the values alone.
  QString key = lit("compile options");
  key += gcc ? lit(" gcc") : lit(" clang");
  key += cpp ? lit(" c++") : lit(" c");
  const bool canRename = step.compilerCanRenameSections;
  if (canRename)
    key += lit(" renaming");
  node.appendShared(args, key, [&node, gcc, cpp, canRename](QStringList &made) {
    if (node.isYes(lit("build_debug_information"))) {
      const QString dwarf = node.value(lit("gcc_dwarf_version"));
      const QString level = node.value(lit("gcc_debugging_level"));
      const char *versions[] = {"dwarf-2", "dwarf-3", "dwarf-4"};
      for (int i = 0; i < 3; ++i)
        if (dwarf == QLatin1String(versions[i]))
          made << (gcc ? lit("-gdwarf-") : lit("-dwarf-version=")) + QString::number(i + 2);
      if (gcc) {
        const char *levels[] = {"Level 1", "Level 2", "Level 3"};
        for (int i = 0; i < 3; ++i)
          if (level == QLatin1String(levels[i]))
            made << lit("-g") + QString::number(i + 1);
        made << lit("-gpubnames");
      } else {
        made << lit("-debug-info-kind=standalone") << lit("-debugger-tuning=gdb");
      }
    }
    made << lit("-std=") + node.value(cpp ? lit("gcc_cplusplus_language_standard") : lit("gcc_c_language_standard"));
    if (node.isYes(lit("c_enforce_ansi_checking")))
      made << lit("-pedantic");
    const QString optimization = node.value(lit("gcc_optimization_level"));
    if (optimization == QLatin1String("None")) {
    } else if (optimization == QLatin1String("Level 1")) {
      made << lit("-O1");
    } else if (optimization == QLatin1String("Level 2")) {
      made << lit("-O2");
    } else if (optimization == QLatin1String("Level 3")) {
      made << lit("-O3");
    } else if (optimization == QLatin1String("Debug")) {
      if (gcc)
        made << lit("-Og");
    } else {
      made << lit("-Os");
    }
    if (gcc) {
      if (node.isYes(lit("gcc_omit_frame_pointer")))
        made << lit("-fomit-frame-pointer");
      if (node.value(lit("gcc_emit_assembler_cfi")) == QLatin1String("No"))
        made << lit("-fno-dwarf2-cfi-asm");
      if (node.isYes(lit("arm_long_calls")))
        made << lit("-mlong-calls");
    } else {
      // Clang 14 spells the classic -mdisable-fp-elim this way.
      if (!node.isYes(lit("gcc_omit_frame_pointer")))
        made << lit("-mframe-pointer=all");
      made << lit("-fno-dwarf-directory-asm");
    }
    if (node.value(lit("arm_use_builtins")) == QLatin1String("No"))
      made << lit("-fno-builtin");
    if (node.isYes(lit("build_remove_unused_symbols")))
      made << lit("-ffunction-sections") << lit("-fdata-sections");
    if (!gcc && node.value(lit("clang_merge_globals")) == QLatin1String("No"))
      made << lit("-mno-global-merge");
    for (const Section &section : kSections) {
      const QString name = sectionName(node, section);
      if (name != QLatin1String(section.defaultName) && canRename)
        made << QString::fromLatin1(section.option) + name;
    }
    if (node.value(lit("gcc_wchar_size")) == QLatin1String("16-Bit")) {
      if (gcc)
        made << lit("-fshort-wchar");
      else
        made << lit("-fwchar-type=short") << lit("-fno-signed-wchar");
    }
    if (node.value(lit("gcc_short_enum")) == QLatin1String("Minimal Container Size"))
      made << lit("-fshort-enums");
    else if (gcc)
      made << lit("-fno-short-enums");
    if (node.isYes(lit("gcc_no_common")))
      made << lit("-fno-common");
    if (node.isYes(lit("arm_instrument_functions")))
      made << lit("-finstrument-functions");
    if (node.isYes(lit("arm_v8M_has_cmse")))
      made << lit("-mcmse");
  });
  // The four section names, and whether any is not the default.
  QStringList sections;
  node.appendShared(sections, lit("section names"), [&node](QStringList &made) {
    for (const Section &section : kSections)
      made << sectionName(node, section);
  });
  bool renamed = false;
  for (int i = 0; i < 4; ++i)
    renamed = renamed || sections.value(i) != QLatin1String(kSections[i].defaultName);
  args << input << lit("-o") << listing;

  const QString quoted = step.builder->singleQuoted(step.nodeName);
  const QString title = step.unityFolder ? lit("Compiling folder ") + quoted + lit(" in unity mode as ") +
                                             QFileInfo(input).fileName()
                                         : lit("Compiling ") + quoted;
  step.builder->beginGroup(step.element, title, step.configuration, 0);
  step.builder->runCommand(step.projectDirectory, args, listing);
  if (stoppedNow(step))
    return;
  if (renamed && !step.compilerCanRenameSections) {
    QStringList munge{step.installationDirectory + lit("/bin/mungeas"), listing};
    munge << sections;
    step.builder->runCommand(step.projectDirectory, munge, QString());
  }
  QStringList assemble;
  assemble.reserve(24);
  if (!ARMToolchainOptions::makeAssemblerCommand(gcc, node, step.context, step.builder, step.toolchainDirectory,
                                                 listing, step.outputFile, assemble))
    return;
  if (!gcc && node.isYes(lit("build_debug_information")))
    assemble << lit("-dwarf-version=4");
  step.builder->runCommand(step.projectDirectory, assemble, step.outputPath);
  if (!node.isYes(lit("arm_keep_assembly")))
    step.builder->runCommand(step.projectDirectory, {lit("rm"), listing}, QString());
  if (!stoppedNow(step))
    step.builder->endGroup(step.element, step.configuration);
}

void ARMCompileSteps::assemble(const Step &step)
{
  if (step.kind != 4)
    return;
  const ARMNodeProperties &node = *step.node;
  const bool gcc = node.value(lit("arm_assembler_variant")) == QLatin1String("gcc");
  const QString input = absoluteInput(step);
  const QString preprocessed = step.intermediateDirectory + QLatin1Char('/') + preprocessedName(input);
  const bool debug = node.isYes(lit("build_debug_information"));

  QStringList args;
  args.reserve(64);
  ARMToolchainOptions::startCCompilerCommand(gcc, step.context, step.toolchainDirectory, args);
  args << lit("-E");
  if (!debug)
    args << lit("-P");
  if (gcc)
    ARMToolchainOptions::addGccTargetOptions(node, args);
  else
    ARMToolchainOptions::addClangTargetOptions(node, args, true);
  ARMToolchainOptions::addPreprocessorArguments(gcc, node, step.context, step.outputFile, args, step.makeDependencies);
  if (node.isYes(lit("build_treat_warnings_as_errors")))
    args << lit("-Werror");
  if (node.isYes(lit("build_suppress_warnings")))
    args << lit("-w");
  if (!node.isYes(lit("build_quietly")))
    args << lit("-v");
  else if (gcc)
    args << lit("-quiet");
  if (gcc)
    args << lit("-lang-asm");
  else
    args << lit("-x") << lit("assembler-with-cpp");
  args << input << lit("-o") << preprocessed;

  step.builder->beginGroup(step.element, lit("Assembling ") + step.builder->singleQuoted(step.nodeName),
                           step.configuration, 0);
  step.builder->runCommand(step.projectDirectory, args, preprocessed);
  if (stoppedNow(step))
    return;
  QStringList assemble;
  if (!ARMToolchainOptions::makeAssemblerCommand(gcc, node, step.context, step.builder, step.toolchainDirectory,
                                                 preprocessed, step.outputFile, assemble))
    return;
  if (debug && node.value(lit("gcc_debugging_level")) != QLatin1String("Level 1")) {
    if (gcc)
      assemble << lit("-g") << lit("-gdwarf-4");
    else
      assemble << lit("-dwarf-version=4") << lit("-debug-info-kind=standalone") << lit("-debugger-tuning=gdb");
  }
  if (node.isYes(lit("build_treat_warnings_as_errors")))
    assemble << lit("--fatal-warnings");
  if (node.isYes(lit("build_suppress_warnings")))
    assemble << lit("--no-warn");
  step.builder->runCommand(step.projectDirectory, assemble, step.outputPath);
  QStringList objcopy{step.toolchainDirectory + lit("/objcopy"), step.outputFile};
  for (const Section &section : kSections) {
    const QString name = sectionName(node, section);
    if (name != QLatin1String(section.defaultName))
      objcopy << lit("--rename-section") << QString::fromLatin1(section.defaultName) + QLatin1Char('=') + name;
  }
  if (objcopy.size() > 2)
    step.builder->runCommand(step.projectDirectory, objcopy, QString());
  if (!node.isYes(lit("arm_keep_preprocessor_output")))
    step.builder->runCommand(step.projectDirectory, {lit("rm"), preprocessed}, QString());
  if (!stoppedNow(step))
    step.builder->endGroup(step.element, step.configuration);
}
