#include "ARMSourceCommands.h"

#include "ARMCompileSteps.h"
#include "ARMNodeProperties.h"
#include "Builder.h"

namespace {

QString lit(const char *text) { return QString::fromLatin1(text); }

} // namespace

bool ARMSourceCommands::gccForm(const Source &source)
{
  return source.node->value(lit("arm_compiler_variant")) == QLatin1String("gcc");
}

void ARMSourceCommands::startCompiler(const Source &source, bool gcc, QStringList &args)
{
  const ARMNodeProperties &node = *source.node;
  if (source.fileType == QLatin1String("C"))
    ARMToolchainOptions::startCCompilerCommand(gcc, source.context, source.toolchainDirectory, args);
  else
    ARMToolchainOptions::startCxxCompilerCommand(gcc, node.isYes(lit("cpp_enable_exceptions")),
                                                 node.isYes(lit("cpp_enable_rtti")), source.context,
                                                 source.toolchainDirectory, args);
}

QStringList ARMSourceCommands::preprocessCommand(const Source &source, QString &outputFile)
{
  const ARMNodeProperties &node = *source.node;
  const bool gcc = gccForm(source);
  QStringList args;
  startCompiler(source, gcc, args);
  args << lit("-E");
  if (gcc) {
    args << lit("-quiet");
    ARMToolchainOptions::addGccTargetOptions(node, args);
  } else {
    ARMToolchainOptions::addClangTargetOptions(node, args, true);
  }
  ARMToolchainOptions::addPreprocessorArguments(gcc, node, source.context, QString(), args, false);
  outputFile = source.intermediateDirectory + QLatin1Char('/') + ARMCompileSteps::preprocessedName(source.sourceFile);
  args << source.sourceFile << lit("-o") << outputFile;
  return args;
}

QStringList ARMSourceCommands::checkSyntaxCommand(const Source &source)
{
  const ARMNodeProperties &node = *source.node;
  const bool gcc = gccForm(source);
  QStringList args;
  startCompiler(source, gcc, args);
  if (source.fileType == QLatin1String("C"))
    args << lit("-std=") + node.value(lit("gcc_c_language_standard"));
  else
    args << lit("-std=") + node.value(lit("gcc_cplusplus_language_standard"));
  if (gcc)
    ARMToolchainOptions::addGccTargetOptions(node, args);
  else
    ARMToolchainOptions::addClangTargetOptions(node, args, true);
  ARMToolchainOptions::addPreprocessorArguments(gcc, node, source.context, QString(), args, false);
  args << lit("-fsyntax-only");
  if (gcc)
    args << lit("-quiet");
  args << source.sourceFile;
  return args;
}

QStringList ARMSourceCommands::analyzeCommand(const Source &source)
{
  const ARMNodeProperties &node = *source.node;
  QStringList args;
  args << ARMToolchainOptions::clangProgram(source.context) << lit("--analyze");
  if (source.fileType == QLatin1String("C")) {
    args << lit("-x") << lit("c");
  } else {
    args << lit("-x") << lit("c++");
    if (node.isYes(lit("cpp_enable_exceptions")))
      args << lit("-fcxx-exceptions") << lit("-fexceptions");
    // RTTI stays on unless the property says exactly "No".
    if (node.value(lit("cpp_enable_rtti")) == QLatin1String("No"))
      args << lit("-fno-rtti");
  }
  args << lit("-fno-caret-diagnostics") << lit("-fno-diagnostics-fixit-info");
  args << indexerOptions(source) << source.sourceFile;
  return args;
}

QStringList ARMSourceCommands::indexerOptions(const Source &source)
{
  const ARMNodeProperties &node = *source.node;
  QStringList args = {lit("-target"), lit("arm-none-eabi")};
  ARMToolchainOptions::addPreprocessorArguments(true, node, source.context, QString(), args, false);
  ARMToolchainOptions::addGccTargetOptions(node, args);
  if (source.fileType == QLatin1String("C"))
    args << lit("-x") << lit("c") << lit("-std=") + node.value(lit("gcc_c_language_standard"));
  else if (source.fileType == QLatin1String("C++"))
    args << lit("-x") << lit("c++") << lit("-std=") + node.value(lit("gcc_cplusplus_language_standard"));
  // Options the index's parser does not take from a GCC command line.
  static const QStringList dropped = {lit("-mbig-endian"),       lit("-mlittle-endian"),   lit("-mthumb-interwork"),
                                      lit("-mfpu=fpv4-sp-d16"), lit("-mfpu=fpv5-sp-d16"), lit("-mfpu=fpv5-d16"),
                                      lit("-mfpu=vfpv4-d16")};
  QStringList kept;
  for (const QString &arg : args)
    if (!dropped.contains(arg))
      kept << arg;
  return kept;
}

void ARMSourceCommands::run(const Source &source, Builder *builder, const QString &title, const QStringList &args,
                            const QString &outputFile)
{
  builder->beginGroup(source.element, title + source.nodeName, source.configuration, 0);
  builder->runCommand(source.projectDirectory, args, outputFile);
  builder->endGroup(source.element, source.configuration);
}

QString ARMSourceCommands::preprocess(const Source &source, Builder *builder)
{
  QString outputFile;
  const QStringList args = preprocessCommand(source, outputFile);
  run(source, builder, lit("Preprocessing "), args, outputFile);
  return outputFile;
}

void ARMSourceCommands::checkSyntax(const Source &source, Builder *builder)
{
  run(source, builder, lit("Checking Syntax "), checkSyntaxCommand(source), QString());
}

void ARMSourceCommands::analyze(const Source &source, Builder *builder)
{
  run(source, builder, lit("Analyzing "), analyzeCommand(source), QString());
}
