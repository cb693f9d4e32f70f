#include "ARMLinkSteps.h"

#include "ARMArchitecture.h"
#include "ARMCoreModel.h"
#include "ARMNodeProperties.h"
#include "Builder.h"
#include "TextHelpers.h"

#include <QDateTime>
#include <QDir>

#include <QFile>
#include <QFileInfo>

namespace {

// A literal's text, made at compile time: no conversion or allocation
// each time a property is read by its name.
#define lit(s) QStringLiteral(s)

// A file name without its last extension.
QString baseName(const QString &path)
{
  const QString name = QFileInfo(path).fileName();
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  return dot > 0 ? name.left(dot) : name;
}

QString orZero(const QString &value)
{
  return value.isEmpty() ? lit("0") : value;
}

} // namespace

QString ARMLinkSteps::linkgenSymbols(const ARMNodeProperties &node)
{
  QStringList symbols;
  auto symbol = [&](const char *name, const char *property) {
    symbols << QString::fromLatin1(name) + QLatin1Char('=') + orZero(node.value(QString::fromLatin1(property)));
  };
  if (ARMCoreModel::isMProfileArchitecture(node.architecture())) {
    symbol("__STACKSIZE__", "arm_linker_stack_size");
    symbol("__STACKSIZE_PROCESS__", "arm_linker_process_stack_size");
    symbols << lit("__STACKSIZE_IRQ__=0") << lit("__STACKSIZE_FIQ__=0") << lit("__STACKSIZE_SVC__=0")
            << lit("__STACKSIZE_ABT__=0") << lit("__STACKSIZE_UND__=0");
  } else {
    symbol("__STACKSIZE__", "arm_linker_stack_size");
    symbol("__STACKSIZE_IRQ__", "arm_linker_irq_stack_size");
    symbol("__STACKSIZE_FIQ__", "arm_linker_fiq_stack_size");
    symbol("__STACKSIZE_SVC__", "arm_linker_svc_stack_size");
    symbol("__STACKSIZE_ABT__", "arm_linker_abt_stack_size");
    symbol("__STACKSIZE_UND__", "arm_linker_und_stack_size");
  }
  symbol("__HEAPSIZE__", "arm_linker_heap_size");
  return symbols.join(QLatin1Char(';'));
}

QStringList ARMLinkSteps::linkgenCommand(const ARMNodeProperties &node, const ScriptInputs &inputs)
{
  QStringList args{inputs.installationDirectory + lit("/bin/linkgen"), lit("-memory-map-file"), inputs.memoryMapFile};
  if (!inputs.sectionPlacementFile.isEmpty())
    args << lit("-section-placement-file") << inputs.sectionPlacementFile;
  if (node.isYes(lit("arm_library_check_memory_segment_overflow")))
    args << lit("-check-segment-overflow");
  args << lit("-symbols") << linkgenSymbols(node);
  const QString memoryMacros = node.value(lit("linker_memory_map_macros"));
  if (!memoryMacros.isEmpty())
    args << lit("-memory-map-macros") << memoryMacros;
  // linkgen spells this option without the second "e".
  const QString placementMacros = node.value(lit("linker_section_placement_macros"));
  if (!placementMacros.isEmpty())
    args << lit("-section-placment-macros") << placementMacros;
  const QString fill = node.value(lit("arm_linker_script_generator_default_fill_pattern"));
  if (!fill.isEmpty())
    args << lit("-default-fill-pattern") << fill;
  args << inputs.scriptFile;
  return args;
}

QStringList ARMLinkSteps::scriptProperties()
{
  return {lit("linker_memory_map_file"),        lit("linker_memory_map_macros"),
          lit("arm_linker_stack_size"),         lit("arm_linker_irq_stack_size"),
          lit("arm_linker_fiq_stack_size"),     lit("arm_linker_svc_stack_size"),
          lit("arm_linker_abt_stack_size"),     lit("arm_linker_und_stack_size"),
          lit("arm_linker_process_stack_size"), lit("arm_library_check_memory_segment_overflow"),
          lit("arm_linker_heap_size")};
}

QStringList ARMLinkSteps::placementProperties()
{
  return {lit("linker_section_placement_file"), lit("linker_section_placement_macros")};
}

bool ARMLinkSteps::scriptUpToDate(const ScriptState &s)
{
  bool upToDate = !(s.buildFlags & 0x2) && s.scriptExists && s.memoryMapOlder && s.propertiesUnchanged;
  if (upToDate && s.hasSectionPlacement)
    upToDate = s.sectionPlacementOlder && s.placementPropertiesUnchanged;
  return upToDate;
}

bool ARMLinkSteps::scriptNeedsGenerating(const ScriptState &s)
{
  return !scriptUpToDate(s) || (s.buildFlags & 0x1);
}

QString ARMLinkSteps::debugIOVariant(const ARMNodeProperties &node, bool *ok)
{
  *ok = true;
  const QString type = node.value(lit("arm_link_debugio_type"));
  if (type == QLatin1String("Default")) {
    const int architecture = node.architecture();
    if (ARMCoreModel::isMProfileArchitecture(architecture))
      return lit("mempoll");
    if (architecture == v4T || architecture == v5TE || architecture == v6 || architecture == v7R ||
        architecture == v7A)
      return lit("dcc");
    return lit("bkpt");
  }
  if (type == QLatin1String("Breakpoint"))
    return lit("bkpt");
  if (type == QLatin1String("DCC")) {
    if (!ARMCoreModel::coreHasDcc(node.coreType())) {
      *ok = false;
      return QString();
    }
    return lit("dcc");
  }
  if (type == QLatin1String("Memory Poll"))
    return lit("mempoll");
  return QString();
}

QString ARMLinkSteps::gapFill(const QString &value)
{
  bool ok = false;
  const qulonglong number = value.trimmed().toULongLong(&ok, 0);
  if (!ok || (number & 0xff) == 0)
    return QString();
  return lit("0x") + QStringLiteral("%1").arg(uint(number & 0xff), 2, 16, QLatin1Char('0'));
}

QByteArray ARMLinkSteps::indirectFileText(const QStringList &names)
{
  QByteArray text;
  for (const QString &name : names) {
    QString escaped = name;
    escaped.replace(QLatin1Char('\\'), lit("\\\\"));
    // A quote inside the name would end the quoted name early.
    escaped.replace(QLatin1Char('"'), lit("\\\""));
    text += '"' + escaped.toUtf8() + "\"\n";
  }
  return text;
}

QString ARMLinkSteps::indirectFileName(const QString &outputPath, const QString &intermediateDirectory)
{
  return intermediateDirectory + QLatin1Char('/') + baseName(outputPath) + lit(".ind");
}

bool ARMLinkSteps::writeIndirectFile(const QString &file, const QStringList &names, Builder *builder)
{
  QFile out(file);
  const QByteArray text = indirectFileText(names);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text) || out.write(text) != text.size()) {
    if (builder)
      builder->error(lit("Cannot open file: ") + file);
    return false;
  }
  return true;
}

void ARMLinkSteps::archive(const ArchiveStep &step)
{
  // The archive is made again from its current members alone.
  if (step.writesFiles)
    QFile::remove(step.outputPath);
  QStringList args{step.toolchainDirectory + lit("/ar"), lit("-rcs"), step.outputFile};
  if (step.node->isYes(lit("arm_archiver_indirect_file"))) {
    const QString file = indirectFileName(step.outputPath, step.intermediateDirectory);
    if (step.writesFiles && !writeIndirectFile(file, step.inputs, step.builder))
      return;
    args << QLatin1Char('@') + file;
  } else {
    args << step.inputs;
  }
  step.builder->beginGroup(step.element,
                           lit("Archiving ") + step.builder->singleQuoted(QFileInfo(step.outputPath).fileName()),
                           step.configuration, 0);
  step.builder->runCommand(step.projectDirectory, args, step.outputPath);
  if (!(step.stopped && step.stopped()))
    step.builder->endGroup(step.element, step.configuration);
}

QStringList ARMLinkSteps::standardLibraries(const ARMNodeProperties &node, const QString &debugIOVariant)
{
  const int architecture = node.architecture();
  QStringList names;
  if (architecture == v4T || architecture == v5TE || architecture == v6 || architecture == v7R || architecture == v7A)
    names << lit("/libarm$(LibExt)");
  if (architecture == v7M || architecture == v7EM || architecture == v8M_Mainline)
    names << lit("/libcm$(LibExt)");
  names << lit("/libdebugio_") + debugIOVariant + lit("$(LibExt)") << lit("/libm$(LibExt)") << lit("/libc$(LibExt)")
        << (node.isYes(lit("cpp_enable_exceptions")) ? lit("/libcpp_throws$(LibExt)") : lit("/libcpp$(LibExt)"))
        << lit("/libdebugio$(LibExt)");
  if (node.isYes(lit("arm_use_gcc_libraries")) &&
      (node.isYes(lit("cpp_enable_exceptions")) || node.isYes(lit("cpp_enable_rtti")) ||
       node.isYes(lit("arm_v8M_has_cmse"))))
    names << lit("/libgccxceptrtti$(LibExt)");
  return names;
}

void ARMLinkSteps::link(const LinkStep &step)
{
  const ARMNodeProperties &node = *step.node;
  Builder *builder = step.builder;
  auto stopped = [&step] { return step.stopped && step.stopped(); };
  auto expand = [&step](const QString &text) { return step.expandMacros ? step.expandMacros(text) : text; };
  const QString entry = node.value(lit("gcc_entry_point"));

  QString script = step.ownLinkerScript;
  bool generated = false;
  if (script.isEmpty()) {
    generated = true;
    const QString base = baseName(step.outputFile);
    script = step.intermediateDirectory + QLatin1Char('/') + base + lit(".ld");
    QString memoryMap = step.memoryMapFile;
    bool temporary = false;
    if (memoryMap.isEmpty()) {
      memoryMap = step.intermediateDirectory + QLatin1Char('/') + base + lit("_MemoryMap.xml");
      const bool made = step.writesFiles ? step.writeSegmentMemoryMap && step.writeSegmentMemoryMap(memoryMap)
                                         : !segmentMemoryMap(node.expandedValue(lit("linker_section_placements_segments"))).isEmpty();
      if (!made) {
        builder->error(lit("no linker script or memory map file specified"));
        return;
      }
      temporary = true;
    }
    if (!(temporary && !step.writesFiles) && !QFileInfo::exists(memoryMap)) {
      builder->error(lit("memory map file does not exist: ") + memoryMap);
      return;
    }
    const QFileInfo scriptInfo(script);
    ScriptState state;
    state.buildFlags = step.buildFlags;
    state.scriptExists = scriptInfo.exists();
    state.memoryMapOlder =
      state.scriptExists && QFileInfo(memoryMap).lastModified() < scriptInfo.lastModified();
    state.propertiesUnchanged = state.scriptExists && step.propertiesUnchanged &&
                                step.propertiesUnchanged(scriptProperties(), script);
    if (!step.sectionPlacementFile.isEmpty()) {
      if (!QFileInfo::exists(step.sectionPlacementFile)) {
        builder->error(lit("section placement file does not exist: ") + step.sectionPlacementFile);
        return;
      }
      state.hasSectionPlacement = true;
      state.sectionPlacementOlder =
        state.scriptExists && QFileInfo(step.sectionPlacementFile).lastModified() < scriptInfo.lastModified();
      state.placementPropertiesUnchanged = state.scriptExists && step.propertiesUnchanged &&
                                           step.propertiesUnchanged(placementProperties(), script);
    }
    if (step.planned || scriptNeedsGenerating(state)) {
      builder->beginGroup(nullptr, lit("Generating linker script ") + builder->singleQuoted(QFileInfo(script).fileName()),
                          step.configuration, 0);
      ScriptInputs inputs{step.installationDirectory, memoryMap, step.sectionPlacementFile, script};
      builder->runCommand(step.projectDirectory, linkgenCommand(node, inputs), script);
      builder->endGroup(nullptr, step.configuration);
      if (temporary)
        builder->runCommand(step.projectDirectory, {lit("rm"), memoryMap}, QString());
      if (stopped())
        return;
    } else if (temporary) {
      builder->runCommand(step.projectDirectory, {lit("rm"), memoryMap}, QString());
    }
  }

  QStringList args{step.toolchainDirectory + QLatin1Char('/') + node.value(lit("arm_linker_variant")), lit("-X"),
                   lit("-e") + entry, lit("--omagic")};
  QStringList inputs;
  for (const QString &input : step.inputs)
    inputs << expand(input);
  if (node.isYes(lit("link_include_standard_libraries"))) {
    bool ok = true;
    const QString variant = debugIOVariant(node, &ok);
    if (!ok) {
      builder->error(lit("DebugIO error, core doesn't have a DCC"));
      return;
    }
    const QString directory = node.value(lit("link_standard_libraries_directory"));
    for (const QString &library : standardLibraries(node, variant))
      inputs << expand(directory + library) + lit(".a");
    inputs << expand(directory + lit("/libvfprintf$(LibExt)")) + lit(".o")
           << expand(directory + lit("/libvfscanf$(LibExt)")) + lit(".o");
    args << lit("-defsym=__vfprintf=__vfprintf_") + step.printfVariant
         << lit("-defsym=__vfscanf=__vfscanf_") + step.scanfVariant;
  }
  if (!node.isYes(lit("build_quietly")))
    args << lit("-v");
  if (node.isYes(lit("build_treat_warnings_as_errors")) || node.isYes(lit("arm_linker_treat_warnings_as_errors")))
    args << lit("--fatal-warnings");
  if (node.isYes(lit("arm_linker_no_warn_on_mismatch")))
    args << lit("--no-warn-mismatch");
  const QString additional = expand(node.value(lit("linker_additional_options")));
  if (!additional.isEmpty())
    args << splitEscapedList(additional, false);
  const QString optionsFile = expand(node.value(lit("linker_additional_options_from_file")));
  if (!optionsFile.isEmpty()) {
    QStringList lines;
    if (!step.loadOptionsFile || !step.loadOptionsFile(optionsFile, lines)) {
      builder->error(lit("Cannot load options file: ") + optionsFile);
      return;
    }
    args << lines;
  }
  args << (node.value(lit("arm_endian")) == QLatin1String("Little") ? lit("-EL") : lit("-EB"));
  if (node.isYes(lit("build_remove_unused_symbols")))
    args << lit("--gc-sections");
  args << lit("-T") + script;
  if (node.isYes(lit("linker_map_file"))) {
    const QFileInfo out(step.outputFile);
    const QString dir = step.outputFile.contains(QLatin1Char('/')) ? out.path() : lit(".");
    args << lit("-Map") << dir + QLatin1Char('/') + baseName(step.outputFile) + lit(".map");
  }
  for (const QString &item : node.value(lit("link_symbol_definitions")).split(QLatin1Char(';'), Qt::SkipEmptyParts))
    args << lit("--defsym") << item;
  for (const QString &item : node.value(lit("linker_keep_symbols")).split(QLatin1Char(';'), Qt::SkipEmptyParts))
    args << lit("-u") + item;
  args << lit("-o") << step.outputFile;
  if (node.isYes(lit("arm_linker_allow_multiple_definition")))
    args << lit("--allow-multiple-definition");
  if (node.isYes(lit("arm_linker_emit_relocations")))
    args << lit("--emit-relocs");
  const QString implib = expand(node.value(lit("arm_linker_cmse_import_library_file_name")));
  if (!implib.isEmpty())
    args << lit("--out-implib=") + implib << lit("--cmse-implib");
  if (node.isYes(lit("arm_linker_indirect_file"))) {
    const QString file = indirectFileName(step.outputPath, step.intermediateDirectory);
    if (step.writesFiles &&
        !writeIndirectFile(file, QStringList{lit("--start-group")} + inputs + QStringList{lit("--end-group")},
                           builder))
      return;
    args << QLatin1Char('@') + file;
  } else {
    args << lit("--start-group") << inputs << lit("--end-group");
  }
  builder->beginGroup(step.element, lit("Linking ") + QFileInfo(step.outputPath).fileName(), step.configuration, 0);
  builder->runCommand(step.projectDirectory, args, step.outputPath);
  if (stopped())
    return;
  if (generated && node.value(lit("keep_linker_script_file")) == QLatin1String("No"))
    builder->runCommand(step.projectDirectory, {lit("rm"), script}, QString());
  const QString fill = gapFill(node.value(lit("arm_linker_gap_fill")));
  if (!fill.isEmpty())
    builder->runCommand(step.projectDirectory,
                        {step.toolchainDirectory + lit("/objcopy"), step.outputFile, lit("--gap-fill"), fill},
                        QString());
  if (step.runLinkPatchCommand)
    step.runLinkPatchCommand();
  if (node.isYes(lit("gcc_strip_symbols")))
    builder->runCommand(step.projectDirectory, {step.toolchainDirectory + lit("/strip"), step.outputFile}, QString());
  if (node.isYes(lit("linker_strip_debug_information")))
    builder->runCommand(step.projectDirectory,
                        {step.toolchainDirectory + lit("/strip"), lit("-S"), step.outputFile, lit("-o"),
                         step.outputFile},
                        QString());
  const QString format = node.value(lit("linker_output_format"));
  if (!format.isEmpty() && format != QLatin1String("None")) {
    const QFileInfo out(step.outputPath);
    const QString extra = out.path() + QLatin1Char('/') + baseName(step.outputPath) + QLatin1Char('.') + format;
    QStringList objcopy{step.toolchainDirectory + lit("/objcopy"), step.outputFile, extra};
    if (format == QLatin1String("bin"))
      objcopy << lit("-Obinary");
    else if (format == QLatin1String("hex"))
      objcopy << lit("-Oihex");
    else
      objcopy << lit("-O") + format;
    const QString extraFill = gapFill(node.value(lit("arm_linker_additional_output_file_gap_fill")));
    if (!extraFill.isEmpty())
      objcopy << lit("--gap-fill") << extraFill;
    builder->runCommand(step.projectDirectory, objcopy, extra);
  }
  builder->endGroup(step.element, step.configuration);
}

QString ARMLinkSteps::segmentMemoryMap(const QString &segments)
{
  const QStringList items = splitEscapedList(segments, false);
  if (items.isEmpty())
    return QString();
  QString document = lit("<!DOCTYPE Board_Memory_Definition_File><Root name=\"none\">");
  for (const QString &item : items) {
    const QStringList pieces = item.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.size() != 4)
      continue;
    document += lit("<MemorySegment name=\"") + pieces[0] + lit("\" start=\"") + pieces[2] + lit("\" size=\"") +
                pieces[3] + QLatin1Char('"');
    const QString &access = pieces[1];
    if (access == QLatin1String("RW") || access == QLatin1String("RWX"))
      document += lit(" access=\"ReadWrite\"");
    else if (access == QLatin1String("R") || access == QLatin1String("RX"))
      document += lit(" access=\"ReadOnly\"");
    document += lit("/>");
  }
  return document + lit("</Root>");
}

bool ARMLinkSteps::writeSegmentMemoryMap(const QString &segments, const QString &path)
{
  const QString document = segmentMemoryMap(segments);
  if (document.isEmpty())
    return false;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return false;
  const QByteArray bytes = document.toUtf8();
  return file.write(bytes) == bytes.size() && file.flush();
}

QStringList ARMLinkSteps::smallLibraryFiles(const QStringList &files, const QString &installationDirectory)
{
  const QString installation = QDir::cleanPath(installationDirectory);
  QStringList out;
  for (const QString &file : files) {
    const QString clean = QDir::cleanPath(file);
    const bool inside = !installation.isEmpty() &&
                        (clean == installation || clean.startsWith(installation + QLatin1Char('/')));
    if (file.contains(QLatin1String("vandro_light")) && !file.endsWith(QLatin1String("_small.a")) && inside)
      out << file.left(file.size() - 2) + lit("_small.a");
    else
      out << file;
  }
  return out;
}
