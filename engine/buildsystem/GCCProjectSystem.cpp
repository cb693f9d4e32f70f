#include "GCCProjectSystem.h"

#include "Builder.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "ProjectElement.h"
#include "PunctuationProvider.h"
#include "SystemMacros.h"
#include "TextHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QStringList standardFileTypes()
{
  return {QStringLiteral("C"), QStringLiteral("C++"), QStringLiteral("Assembly"),
          QStringLiteral("Section Placement"), QStringLiteral("Memory Map"),
          QStringLiteral("Register Definitions"), QStringLiteral("Threads Script"),
          QStringLiteral("Target Script"), QStringLiteral("Reset Script"),
          QStringLiteral("Linker Script"), QStringLiteral("Executable"),
          QStringLiteral("Library"), QStringLiteral("Object file")};
}

QStringList standardProjectTypes()
{
  return {QStringLiteral("Executable"), QStringLiteral("Library"),
          QStringLiteral("Object file"), QStringLiteral("Staging"),
          QStringLiteral("Combining"), QStringLiteral("Externally Built Executable")};
}

QString quoted(const QString &text)
{
  return PunctuationProvider::global().quoted(text);
}

} // namespace

GCCProjectSystem::GCCProjectSystem(const QString &templatesPath,
                                   const QString &executableExtension,
                                   const QStringList &loadFileTypes, const QString &toolPrefix,
                                   const QString &toolchainDirectory, bool groupLinkInputs,
                                   bool removeUnusedSections)
  : StandardProjectSystem(standardFileTypes(), standardProjectTypes(), templatesPath,
                          loadFileTypes),
    executableExtension_(executableExtension), toolPrefix_(toolPrefix),
    groupLinkInputs_(groupLinkInputs), removeUnusedSections_(removeUnusedSections)
{
  auto make = [&](PropertyClass *c, std::initializer_list<int> kinds) {
    classes_.emplace_back(c);
    registerPropertyClass(c);
    for (int kind : kinds)
      addBuildKindProperty(c, kind);
    return c;
  };
  const QString cc = QStringLiteral("C/C++");
  const QString codeGeneration = QStringLiteral("Code Generation Options");
  const QString linker = QStringLiteral("Linker");
  const QString linkerOptions = QStringLiteral("Linker Options");
  auto boolean = [&](const char *name, const QString &page, const QString &group,
                     const char *display, const char *description, bool value, int order,
                     std::initializer_list<int> kinds) {
    return make(new PropertyClass(QString::fromLatin1(name), page, group,
                                  QString::fromLatin1(display), QString::fromLatin1(description),
                                  value, order),
                kinds);
  };
  auto enumeration = [&](const char *name, const QStringList &values, const char *defaultValue,
                         const QString &group, const char *display, const char *description,
                         std::initializer_list<int> kinds) {
    return make(new PropertyClass(QString::fromLatin1(name), PropertyClass::Enumeration, values,
                                  cc, group, QString::fromLatin1(display),
                                  QString::fromLatin1(description),
                                  QString::fromLatin1(defaultValue)),
                kinds);
  };
  gcc_optimization_level = enumeration(
      "gcc_optimization_level",
      {"None", "Debug", "Level 1", "Level 2", "Level 3", "Optimize For Size"}, "None",
      codeGeneration, "Optimization Level", "Specifies the optimization level to use.", {2, 3});
  gcc_enable_all_warnings = boolean(
      "gcc_enable_all_warnings", cc, codeGeneration, "Enable All Warnings",
      "Enables all the warnings about constructions that some users consider questionable, and "
      "that are easy to avoid (or modify to prevent the warning), even in conjunction with macros.",
      false, 0, {2, 3});
  gcc_omit_frame_pointer =
      boolean("gcc_omit_frame_pointer", cc, codeGeneration, "Omit Frame Pointer",
              "Specifies whether a frame pointer register is omitted if not required.", false, 0,
              {2, 3});
  gcc_entry_point = make(new PropertyClass(QStringLiteral("gcc_entry_point"), PropertyClass::String,
                                           linker, linkerOptions, QStringLiteral("Entry Point"),
                                           QStringLiteral("Specifies the entry point of the program."),
                                           QStringLiteral("0x00000000"), -180),
                         {7});
  gcc_strip_symbols = boolean("gcc_strip_symbols", linker, linkerOptions, "Strip Symbols",
                              "Specifies whether symbols should be stripped.", false, -140, {7});
  gcc_emit_assembler_cfi = boolean(
      "gcc_emit_assembler_cfi", cc, codeGeneration, "Emit Assembler CFI",
      "Emit DWARF 2 unwind info using GAS .cfi_* directives rather than a compiler generated "
      ".eh_frame section.",
      false, 0, {2, 3});
  gcc_no_common = boolean("gcc_no_common", cc, codeGeneration, "No COMMON",
                          "Don't put globals in the common section", true, 0, {2, 3});
  gcc_debugging_level = enumeration("gcc_debugging_level", {"Level 1", "Level 2", "Level 3"},
                                    "Level 2", codeGeneration, "Debugging Level",
                                    "Specifies the level of debugging information to generate.",
                                    {2, 3});
  gcc_dwarf_version = enumeration(
      "gcc_dwarf_version", {"dwarf-2", "dwarf-3", "dwarf-4", "None"}, "None", codeGeneration,
      "Dwarf Version", "Specifies the version of Dwarf debugging information to generate.", {2, 3});
  gcc_c_language_standard = enumeration(
      "gcc_c_language_standard", {"c89", "c90", "c99", "c11", "gnu89", "gnu90", "gnu99", "gnu11"},
      "gnu99", QStringLiteral("Compiler Options"), "C Language Standard",
      "Specifies the language standard to use when compiling C files.", {2});
  gcc_cplusplus_language_standard = enumeration(
      "gcc_cplusplus_language_standard",
      {"c++98", "c++11", "c++14", "c++1y", "gnu++98", "gnu++11", "gnu++14", "gnu++1y"}, "gnu++98",
      QStringLiteral("Compiler Options"), "C++ Language Standard",
      "Specifies the language standard to use when compiling C files.", {3});
  gcc_wchar_size = enumeration(
      "gcc_wchar_size", {"16-Bit", "32-Bit"}, "32-Bit", codeGeneration, "Wide Character Size",
      "Select between standard 32-bit or shorter 16-bit size for wide characters and wchar_t.",
      {2, 3});
  gcc_short_enum = enumeration(
      "gcc_short_enum", {"Minimal Container Size", "Int Size"}, "Minimal Container Size",
      codeGeneration, "Enumeration Size",
      "Select between minimal container sized enumerations and int sized enumerations.", {2, 3});
  linker_strip_debug_information = boolean(
      "linker_strip_debug_information", linker, linkerOptions, "Strip Debug Information",
      "Specifies whether debug information should be stripped from the linked image.", false,
      -150, {7});

  if (PropertyClass *format = propertyClass(QStringLiteral("linker_output_format"))) {
    format->setEnumerates({QStringLiteral("None"), QStringLiteral("bin"), QStringLiteral("srec"),
                           QStringLiteral("hex")});
    format->setDefaultValue(QStringLiteral("None"));
    format->setLongDescription(QStringLiteral(
        "The format used when creating an additional linked output file.The options are:<ul>"
        "<li><b>None</b> do not create an additional output file.</li><li><b>bin</b> create a "
        "binary file.</li><li><b>srec</b> create a Motorola S-Record file.</li><li><b>hex</b> "
        "create an Intel Hex file.</li></ul>"));
  }
  build_toolchain_directory->setDefaultValue(toolchainDirectory);
  setToolChainRootDefault(toolchainDirectory);
  // The GNU link writes no map file, so one asked for by default would
  // leave every link out of date.
  if (PropertyClass *map = propertyClass(QStringLiteral("linker_map_file")))
    map->setDefaultValue(QStringLiteral("No"));

  SystemMacros *macros = systemMacros();
  if (macros && macros->systemMacro(QStringLiteral("GCCDIR")).isEmpty() &&
      !macros->globalMacros().contains(QStringLiteral("GCCDIR"))) {
    const QString gcc = QStandardPaths::findExecutable(QStringLiteral("gcc"));
    if (!gcc.isEmpty())
      macros->setMacro(QStringLiteral("GCCDIR"), QFileInfo(gcc).absolutePath());
  }
}

GCCProjectSystem::~GCCProjectSystem() = default;

void GCCProjectSystem::setToolChainRootDefault(const QString &directory)
{
  // The environment's tool chain root answers this tool chain's directory
  // until the user chooses another; the main window gives its value to
  // build_toolchain_directory as that property's default.
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *root = settings ? settings->toolChainRootDirectory() : nullptr;
  if (root && root->propertyClass())
    const_cast<PropertyClass *>(root->propertyClass())->setDefaultValue(directory);
}

QString GCCProjectSystem::objectFileExtension() const
{
  return QStringLiteral(".o");
}

QString GCCProjectSystem::libraryFileExtension() const
{
  return QStringLiteral(".a");
}

QString GCCProjectSystem::executableFileExtension() const
{
  return executableExtension_;
}

QString GCCProjectSystem::platform() const
{
  return QStringLiteral("LINUX");
}

QString GCCProjectSystem::outputFileName(ProjectElement *node, const QString &configuration,
                                         bool absolute)
{
  return outputFileOfKind(buildKind(node, configuration), node, configuration, absolute);
}

namespace {

void appendUnique(PropertyClassList &list, PropertyClass *c)
{
  if (c && !list.contains(c))
    list << c;
}

} // namespace

PropertyClassList &GCCProjectSystem::compilerPropertyClasses(ProjectElement *node,
                                                             const QString &configuration,
                                                             PropertyClassList &list)
{
  StandardProjectSystem::compilerPropertyClasses(node, configuration, list);
  StandardProjectSystem::assemblerPropertyClasses(node, configuration, list);
  for (PropertyClass *c :
       {gcc_optimization_level, gcc_enable_all_warnings, gcc_omit_frame_pointer,
        gcc_emit_assembler_cfi, gcc_no_common, gcc_debugging_level, gcc_dwarf_version,
        gcc_c_language_standard, gcc_cplusplus_language_standard, gcc_wchar_size, gcc_short_enum,
        propertyClass(QStringLiteral("build_remove_unused_symbols"))})
    appendUnique(list, c);
  return list;
}

PropertyClassList &GCCProjectSystem::linkerPropertyClasses(ProjectElement *node,
                                                           const QString &configuration,
                                                           PropertyClassList &list)
{
  StandardProjectSystem::linkerPropertyClasses(node, configuration, list);
  for (PropertyClass *c : {gcc_entry_point, gcc_strip_symbols,
                           propertyClass(QStringLiteral("build_remove_unused_symbols")),
                           linker_strip_debug_information})
    appendUnique(list, c);
  return list;
}

bool GCCProjectSystem::yes(ProjectElement *node, const QString &name,
                           const QString &configuration)
{
  return propertyValue(node, name, configuration) == QLatin1String("Yes");
}

QString GCCProjectSystem::toolPath(ProjectElement *node, const QString &configuration,
                                   const QString &tool)
{
  const QString prefix = toolPrefix_.isEmpty() ? QString() : expandMacros(node, toolPrefix_, configuration);
  return expandedPropertyValue(node, build_toolchain_directory, configuration) +
         QLatin1Char('/') + prefix + tool;
}

void GCCProjectSystem::appendList(ProjectElement *node, const QString &name,
                                  const QString &configuration, QStringList &arguments,
                                  const QString &prefix)
{
  if (PropertyClass *c = propertyClass(name))
    arguments << optionList(prefix, node, c, configuration, true, true, false);
}

bool GCCProjectSystem::appendOptionsFile(ProjectElement *node, const QString &name,
                                         const QString &configuration, QStringList &arguments,
                                         QString &problem)
{
  const QString file = expandedPropertyValue(node, name, configuration);
  if (file.isEmpty())
    return true;
  if (!loadOptionsFile(file, arguments)) {
    problem = file;
    return false;
  }
  return true;
}

bool GCCProjectSystem::linkerTargetOptions(ProjectElement *, const QString &, int, QStringList &,
                                           Builder *)
{
  return true;
}

void GCCProjectSystem::appendPreprocessorArguments(ProjectElement *node,
                                                   const QString &configuration,
                                                   const QString &objectFile,
                                                   QStringList &arguments)
{
  if (!yes(node, QStringLiteral("c_ignore_includes"), configuration))
    if (PropertyClass *c = propertyClass(QStringLiteral("c_user_include_directories")))
      arguments << optionList(QStringLiteral("-I"), node, c, configuration, true, false, false);
  if (yes(node, QStringLiteral("c_undefine_all_preprocessor_definitions"), configuration))
    arguments << QStringLiteral("-undef");
  if (PropertyClass *c = propertyClass(QStringLiteral("c_preprocessor_definitions")))
    arguments << optionList(QStringLiteral("-D"), node, c, configuration, true, true, false);
  if (PropertyClass *c = propertyClass(QStringLiteral("c_preprocessor_undefinitions")))
    arguments << optionList(QStringLiteral("-U"), node, c, configuration, true, false, false);
  if (!objectFile.isEmpty())
    arguments << QStringLiteral("-MD") << QStringLiteral("-MF") << dependencyFilePath(objectFile)
              << QStringLiteral("-MQ") << objectFile;
}

QStringList GCCProjectSystem::preprocessorArguments(ProjectElement *node,
                                                    const QString &configuration)
{
  QStringList arguments;
  appendPreprocessorArguments(node, configuration, QString(), arguments);
  return arguments;
}

void GCCProjectSystem::startCompilerCommand(ProjectElement *node, const QString &configuration,
                                            bool cxx, QStringList &a)
{
  if (cxx) {
    a << toolPath(node, configuration, QStringLiteral("g++")) << QStringLiteral("-c");
    if (!yes(node, QStringLiteral("cpp_enable_exceptions"), configuration))
      a << QStringLiteral("-fno-exceptions");
    if (!yes(node, QStringLiteral("cpp_enable_rtti"), configuration))
      a << QStringLiteral("-fno-rtti");
  } else {
    a << toolPath(node, configuration, QStringLiteral("gcc")) << QStringLiteral("-c");
  }
}

bool GCCProjectSystem::canPreprocess(ProjectElement *node, const QString &configuration)
{
  const int kind = buildKind(node, configuration);
  return kind == CBuild || kind == CppBuild;
}

QString GCCProjectSystem::preprocessedFileName(const QString &source)
{
  const QString name = QFileInfo(source).fileName();
  const int last = name.lastIndexOf(QLatin1Char('.'));
  const int first = name.indexOf(QLatin1Char('.'));
  return (last < 0 ? name : name.left(last)) + QStringLiteral("_PP.") +
         (first < 0 ? QString() : name.mid(first + 1));
}

QString GCCProjectSystem::preprocessCommand(ProjectElement *node, const QString &configuration,
                                            Builder *builder)
{
  if (!node || !builder)
    return QString();
  const QString source = expandedFileName(node, configuration);
  QStringList arguments;
  startCompilerCommand(node, configuration,
                       fileType(node, configuration) == QLatin1String("C++"), arguments);
  arguments << QStringLiteral("-E");
  linkerTargetOptions(node, configuration, CBuild, arguments, builder);
  appendPreprocessorArguments(node, configuration, QString(), arguments);
  arguments << source;
  const QString output =
      intermediateFilePath(node, configuration, preprocessedFileName(source));
  arguments << QStringLiteral("-o") << output;
  builder->beginGroup(node, QStringLiteral("Preprocessing ") + nodeName(node), configuration, 0);
  builder->runCommand(projectDirectory(projectOf(node)), arguments, output);
  builder->endGroup(node, configuration);
  return output;
}

void GCCProjectSystem::syntaxCheckCommand(ProjectElement *node, const QString &configuration,
                                          Builder *builder)
{
  if (!node || !builder)
    return;
  QStringList arguments;
  startCompilerCommand(node, configuration,
                       fileType(node, configuration) == QLatin1String("C++"), arguments);
  linkerTargetOptions(node, configuration, CBuild, arguments, builder);
  appendPreprocessorArguments(node, configuration, QString(), arguments);
  arguments << QStringLiteral("-fsyntax-only") << expandedFileName(node, configuration);
  builder->beginGroup(node, QStringLiteral("Checking Syntax ") + nodeName(node), configuration,
                      0);
  builder->runCommand(projectDirectory(projectOf(node)), arguments, QString());
  builder->endGroup(node, configuration);
}

bool GCCProjectSystem::compileArguments(ProjectElement *node, const QString &configuration,
                                        int kind, const QString &source,
                                        const QString &outputFile, QStringList &a,
                                        QString &problem)
{
  startCompilerCommand(node, configuration, kind == CppBuild, a);
  a << QStringLiteral("-fmessage-length=0");
  appendPreprocessorArguments(node, configuration, outputFile, a);
  if (propertyValue(node, build_treat_warnings_as_errors, configuration) == QLatin1String("Yes"))
    a << QStringLiteral("-Werror");
  if (propertyValue(node, build_suppress_warnings, configuration) == QLatin1String("Yes"))
    a << QStringLiteral("-w");
  if (propertyValue(node, gcc_enable_all_warnings, configuration) == QLatin1String("Yes"))
    a << QStringLiteral("-Wall");
  if (propertyValue(node, build_quietly, configuration) != QLatin1String("Yes"))
    a << QStringLiteral("-v");
  appendList(node, QStringLiteral("c_additional_options"), configuration, a);
  if (!appendOptionsFile(node, QStringLiteral("c_additional_options_from_file"), configuration, a,
                         problem))
    return false;
  const bool c = kind == CBuild;
  appendList(node, c ? QStringLiteral("c_only_additional_options")
                     : QStringLiteral("cpp_only_additional_options"),
             configuration, a);
  if (!appendOptionsFile(node,
                         c ? QStringLiteral("c_only_additional_options_from_file")
                           : QStringLiteral("cpp_only_additional_options_from_file"),
                         configuration, a, problem))
    return false;
  if (propertyValue(node, build_debug_information, configuration) == QLatin1String("Yes"))
    a << QStringLiteral("-g");
  a << QStringLiteral("-std=") +
           propertyValue(node, c ? gcc_c_language_standard : gcc_cplusplus_language_standard,
                         configuration);
  if (yes(node, QStringLiteral("c_enforce_ansi_checking"), configuration))
    a << QStringLiteral("-pedantic");
  const QString level = propertyValue(node, gcc_optimization_level, configuration);
  if (level == QLatin1String("Level 1"))
    a << QStringLiteral("-O1");
  else if (level == QLatin1String("Level 2"))
    a << QStringLiteral("-O2");
  else if (level == QLatin1String("Level 3"))
    a << QStringLiteral("-O3");
  else if (level != QLatin1String("None"))
    a << QStringLiteral("-Os");
  if (propertyValue(node, gcc_omit_frame_pointer, configuration) == QLatin1String("Yes"))
    a << QStringLiteral("-fomit-frame-pointer");
  if (removeUnusedSections_ && yes(node, QStringLiteral("build_remove_unused_symbols"), configuration))
    a << QStringLiteral("-ffunction-sections") << QStringLiteral("-fdata-sections");
  if (kind == AssemblyBuild)
    a << QStringLiteral("-xassembler-with-cpp");
  a << source << QStringLiteral("-o") << outputFile;
  return true;
}

QStringList GCCProjectSystem::linkArguments(ProjectElement *node, const QString &configuration,
                                            const QStringList &inputs, const QString &outputFile)
{
  QStringList a;
  a << toolPath(node, configuration, QStringLiteral("g++"));
  if (propertyValue(node, build_quietly, configuration) != QLatin1String("Yes"))
    a << QStringLiteral("-v");
  if (propertyValue(node, build_debug_information, configuration) == QLatin1String("Yes"))
    a << QStringLiteral("-g");
  if (propertyValue(node, build_treat_warnings_as_errors, configuration) == QLatin1String("Yes"))
    a << QStringLiteral("--fatal-warnings");
  appendList(node, QStringLiteral("linker_additional_options"), configuration, a);
  if (removeUnusedSections_ && yes(node, QStringLiteral("build_remove_unused_symbols"), configuration))
    a << QStringLiteral("-Wl,--gc-sections");
  if (groupLinkInputs_)
    a << QStringLiteral("-Wl,--start-group");
  a << inputs;
  if (groupLinkInputs_)
    a << QStringLiteral("-Wl,--end-group");
  a << QStringLiteral("-o") << outputFile;
  return a;
}

void GCCProjectSystem::compile(ProjectElement *node, const QString &configuration, int kind,
                               const QString &source, const QString &outputFile,
                               const QString &absoluteOutput, Builder *builder)
{
  QStringList arguments;
  QString problem;
  if (!compileArguments(node, configuration, kind, source, outputFile, arguments, problem)) {
    // An options file the compile needs and can't read fails it: built
    // without its options the object would look up to date next time.
    builder->error(QStringLiteral("Cannot load options file: ") + problem);
    buildFailed = true;
    return;
  }
  if (!linkerTargetOptions(node, configuration, kind, arguments, builder))
    return;
  builder->beginGroup(node, QStringLiteral("Compiling ") + quoted(nodeName(node)), configuration,
                      0);
  builder->runCommand(projectDirectory(projectOf(node)), arguments, absoluteOutput);
  builder->endGroup(node, configuration);
}

namespace {

// Why a linked ELF file can't be a program that is loaded: empty when it
// has a segment to load (or is no ELF file, which is not ours to judge).
QString unloadableProgram(const QString &path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QString();
  const QByteArray header = file.read(64);
  if (header.size() < 52 || !header.startsWith("\x7f" "ELF"))
    return QString();
  const bool wide = header[4] == 2, big = header[5] == 2;
  auto number = [&](const QByteArray &bytes, int at, int size) -> uint64_t {
    uint64_t v = 0;
    for (int i = 0; i < size; ++i)
      v |= uint64_t(uint8_t(bytes[at + (big ? size - 1 - i : i)])) << (8 * i);
    return v;
  };
  if (wide && header.size() < 64)
    return QString();
  const uint64_t tableAt = wide ? number(header, 32, 8) : number(header, 28, 4);
  const int entrySize = int(wide ? number(header, 54, 2) : number(header, 42, 2));
  const int count = int(wide ? number(header, 56, 2) : number(header, 44, 2));
  if (count == 0)
    return QStringLiteral("has no program headers");
  if (entrySize < (wide ? 56 : 32) || !file.seek(qint64(tableAt)))
    return QStringLiteral("has a damaged program header table");
  const QByteArray table = file.read(qint64(entrySize) * count);
  if (table.size() < qint64(entrySize) * count)
    return QStringLiteral("has a damaged program header table");
  for (int i = 0; i < count; ++i) {
    const int at = i * entrySize;
    const uint64_t memorySize = wide ? number(table, at + 40, 8) : number(table, at + 20, 4);
    if (number(table, at, 4) == 1 && memorySize > 0) // PT_LOAD
      return QString();
  }
  return QStringLiteral("has no loadable segment");
}

} // namespace

void GCCProjectSystem::link(ProjectElement *node, const QString &configuration,
                            const QStringList &inputs, const QString &outputFile,
                            const QString &absoluteOutput, Builder *builder)
{
  QStringList arguments = linkArguments(node, configuration, inputs, outputFile);
  if (!linkerTargetOptions(node, configuration, ExecutableBuild, arguments, builder))
    return;
  const QString directory = projectDirectory(node);
  builder->beginGroup(node, QStringLiteral("Linking ") + quoted(QFileInfo(absoluteOutput).fileName()),
                      configuration, 0);
  builder->runCommand(directory, arguments, absoluteOutput);
  // A link that ends well but puts nothing in memory (no start files, no
  // linker script) makes no program: an error, and no output is left.
  // The check reads what the link made: in a parallel build it runs once
  // the link has ended, not when the step's commands are planned.
  if (!buildFailed && !terminateRequested && writesFiles(builder)) {
    builder->afterCommands([this, absoluteOutput](Builder *runner) {
      if (buildFailed || terminateRequested)
        return;
      const QString problem = unloadableProgram(absoluteOutput);
      if (problem.isEmpty())
        return;
      runner->error(absoluteOutput + QStringLiteral(": the linked program ") + problem +
                    QStringLiteral("; give the linker a script that places the program in memory"));
      buildFailed = true;
      QFile::remove(absoluteOutput);
    });
    if (buildFailed) {
      builder->endGroup(node, configuration);
      return;
    }
  }
  runLinkPatchCommand(node, configuration, absoluteOutput, builder);
  // After a failed link there is nothing to strip or convert.
  if (!buildFailed && !terminateRequested) {
    if (propertyValue(node, gcc_strip_symbols, configuration) == QLatin1String("Yes"))
      builder->runCommand(directory, {toolPath(node, configuration, QStringLiteral("strip")), outputFile},
                          QString());
  }
  if (!buildFailed && !terminateRequested) {
    if (propertyValue(node, linker_strip_debug_information, configuration) == QLatin1String("Yes"))
      builder->runCommand(directory,
                          {toolPath(node, configuration, QStringLiteral("strip")),
                           QStringLiteral("-S"), outputFile},
                          QString());
  }
  const QString format = propertyValue(node, QStringLiteral("linker_output_format"), configuration);
  if (!format.isEmpty() && format != QLatin1String("None") && !buildFailed &&
      !terminateRequested) {
    const QFileInfo info(absoluteOutput);
    const QString fileName = info.fileName();
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString name = (dot > 0 ? fileName.left(dot) : fileName) + QLatin1Char('.') + format;
    const QString target = info.absolutePath() + QLatin1Char('/') + name;
    const QString option = format == QLatin1String("bin")   ? QStringLiteral("-Obinary")
                           : format == QLatin1String("hex") ? QStringLiteral("-Oihex")
                                                            : QStringLiteral("-O") + format;
    builder->runCommand(directory,
                        {toolPath(node, configuration, QStringLiteral("objcopy")), outputFile,
                         target, option},
                        target);
  }
  builder->endGroup(node, configuration);
}

void GCCProjectSystem::archive(ProjectElement *node, const QString &configuration,
                               const QStringList &inputs, const QString &outputFile,
                               const QString &absoluteOutput, Builder *builder)
{
  // The archive is made again from its current members alone.
  if (writesFiles(builder))
    QFile::remove(absoluteOutput);
  QStringList arguments;
  arguments << toolPath(node, configuration, QStringLiteral("ar")) << QStringLiteral("-rcs")
            << outputFile << inputs;
  const QString directory = projectDirectory(node);
  builder->beginGroup(node,
                      QStringLiteral("Archiving ") + quoted(QFileInfo(absoluteOutput).fileName()),
                      configuration, 0);
  builder->runCommand(directory, arguments, absoluteOutput);
  builder->runCommand(directory, {toolPath(node, configuration, QStringLiteral("ranlib")), outputFile},
                      QString());
  builder->endGroup(node, configuration);
}

void GCCProjectSystem::runToolchainStep(ProjectElement *node, const QString &configuration,
                                        int kind, const QString &outputFile,
                                        const QString &absoluteOutput,
                                        const QStringList &inputs, Builder *builder, int, bool,
                                        bool, bool)
{
  switch (kind) {
  case CBuild:
  case CppBuild:
  case AssemblyBuild:
    compile(node, configuration, kind, inputs.value(0), outputFile, absoluteOutput, builder);
    break;
  case ExecutableBuild:
    link(node, configuration, inputs, outputFile, absoluteOutput, builder);
    break;
  case LibraryBuild:
    archive(node, configuration, inputs, outputFile, absoluteOutput, builder);
    break;
  default:
    break;
  }
}
