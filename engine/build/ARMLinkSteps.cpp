#include "ARMLinkSteps.h"

#include "ARMArchitecture.h"
#include "ARMCoreModel.h"
#include "ARMNodeProperties.h"
#include "Builder.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString lit(const char *s)
{
  return QString::fromLatin1(s);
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
    symbols << lit(name) + QLatin1Char('=') + orZero(node.value(lit(property)));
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
  const QString name = QFileInfo(outputPath).fileName();
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  return intermediateDirectory + QLatin1Char('/') + (dot < 0 ? name : name.left(dot)) + lit(".ind");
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
  QFile::remove(step.outputPath);
  QStringList args{step.toolchainDirectory + lit("/ar"), lit("-rcs"), step.outputFile};
  if (step.node->isYes(lit("arm_archiver_indirect_file"))) {
    const QString file = indirectFileName(step.outputPath, step.intermediateDirectory);
    if (!writeIndirectFile(file, step.inputs, step.builder))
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
