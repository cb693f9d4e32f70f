/*
 * Supplies the target interface with properties, core facts, image contents, scripts and console
 * input when there may be no project. Property values are looked up in layers: an override by name
 * first, then, without a project, the default of a registered property, then the base class. Core,
 * architecture, endianness and FPU follow a similar order but fall back on builtFor, which
 * setIdentifiedCoreType may fill in later. Image reads and expressions are forwarded to the
 * debugger and have a fixed answer when there is none. Text for the user goes through the progress
 * bar, filtered by quiet and verbose.
 */
#include "ZephLoadProjectTargetInterfaceHelperFunctions.h"

#include "ARMCoreModel.h"
#include "ARMProjectSystem.h"
#include "PropertyClass.h"
#include "ElfDwarfFile.h"
#include "ElfDwarfFiles.h"
#include "EvaluationContext.h"
#include "ExpressionValue.h"
#include "Path.h"
#include "System.h"
#include "TextProgressBar.h"
#include "TextTargetIOServerTerminal.h"
#include "ZephLoadARMDebugger.h"

#include <algorithm>
#include <cstring>

namespace {

ARMProjectSystem *armProjects()
{
  // Null when there is no project system or it is of another kind; callers test for it.
  return dynamic_cast<ARMProjectSystem *>(ProjectSystem::instance());
}

ZephLoadARMDebugger *debugger()
{
  return System::instance()->debugger();
}

} // namespace

// The progress bar is called without a null test, also for errors under quiet, so it has to be
// valid as long as this object reports anything.
ZephLoadProjectTargetInterfaceHelperFunctions::ZephLoadProjectTargetInterfaceHelperFunctions(
    TextProgressBar *progressBar)
  : ProjectTargetInterfaceHelperFunctions(nullptr, QString()), progressBar(progressBar)
{
}

ZephLoadProjectTargetInterfaceHelperFunctions::~ZephLoadProjectTargetInterfaceHelperFunctions() = default;

void ZephLoadProjectTargetInterfaceHelperFunctions::progress(int done, int total, const char *title,
                                                             const char *unit, bool)
{
  if (!quiet)
    progressBar->progress(done, total, title, unit);
}

QString ZephLoadProjectTargetInterfaceHelperFunctions::projectPropertyValue(PropertyClass *property, bool expand,
                                                                          const QString &configuration)
{
  if (property) {
    // An override applies to every configuration, as the configuration argument is not looked at
    // before the base class is asked.
    const auto it = overrides.constFind(property->name());
    if (it != overrides.constEnd())
      return expand ? expandMacros(it.value()) : it.value();
    // Without a project a target's own properties have their defaults.
    if (!projectNode() && std::find(registered.begin(), registered.end(), property) != registered.end())
      return expand ? expandMacros(property->defaultValue()) : property->defaultValue();
  }
  return ProjectTargetInterfaceHelperFunctions::projectPropertyValue(property, expand, configuration);
}

QString ZephLoadProjectTargetInterfaceHelperFunctions::projectPropertyByName(const QString &name, bool expand,
                                                                           const QString &configuration)
{
  // Registered properties go first so that the full lookup, including the default used without a
  // project, applies to them. The search of overrides below then serves names nobody registered.
  for (PropertyClass *property : registered)
    if (property->name() == name)
      return projectPropertyValue(property, expand, configuration);
  const auto it = overrides.constFind(name);
  if (it != overrides.constEnd())
    return expand ? expandMacros(it.value()) : it.value();
  return ProjectTargetInterfaceHelperFunctions::projectPropertyByName(name, expand, configuration);
}

void ZephLoadProjectTargetInterfaceHelperFunctions::registerProperty(PropertyClass *property)
{
  // Each property is held once however often it is registered, so one unregisterProperty forgets
  // it. The base class is told every time.
  if (property && std::find(registered.begin(), registered.end(), property) == registered.end())
    registered.push_back(property);
  ProjectTargetInterfaceHelperFunctions::registerProperty(property);
}

void ZephLoadProjectTargetInterfaceHelperFunctions::unregisterProperty(PropertyClass *property)
{
  registered.erase(std::remove(registered.begin(), registered.end(), property), registered.end());
  ProjectTargetInterfaceHelperFunctions::unregisterProperty(property);
}

void ZephLoadProjectTargetInterfaceHelperFunctions::message(const QString &text)
{
  if (verbose && !quiet)
    progressBar->message(text);
}

void ZephLoadProjectTargetInterfaceHelperFunctions::log(const QString &text)
{
  // The last text is kept even when quiet or a missing verbose keeps it from being shown.
  logged = text;
  message(text);
}

// Errors are printed whatever -quiet says; other reports are progress.
void ZephLoadProjectTargetInterfaceHelperFunctions::errorMessage(const QString &text)
{
  progressBar->message(QStringLiteral("error: ") + text);
}

bool ZephLoadProjectTargetInterfaceHelperFunctions::ask(const QString &)
{
  // There is nobody to put the question to, so the answer is no.
  return false;
}

void ZephLoadProjectTargetInterfaceHelperFunctions::report(const QString &text, bool isError, bool)
{
  if (isError || (verbose && !quiet))
    progressBar->message(text);
}

void ZephLoadProjectTargetInterfaceHelperFunctions::beginGroup(const QString &, bool, bool, bool)
{
}

void ZephLoadProjectTargetInterfaceHelperFunctions::endGroup(const QString &)
{
}

int ZephLoadProjectTargetInterfaceHelperFunctions::evaluateExpression(const char *expression)
{
  ZephLoadARMDebugger *d = debugger();
  // Zero is also the result for a missing debugger, a null expression, a failed evaluation and an
  // exception, so a caller cannot tell these from an expression that is zero.
  if (!d || !expression)
    return 0;
  try {
    ExpressionValue value;
    EvaluationContext context;
    if (!d->evaluate(context, QString::fromLocal8Bit(expression), value))
      return 0;
    // Keeps the low 32 bits and reads them as signed: raw bits 0xFFFFFFFF give -1.
    return int(uint32_t(value.toRawBits()));
  } catch (...) {
    return 0;
  }
}

bool ZephLoadProjectTargetInterfaceHelperFunctions::readImageValue(unsigned address, bool halfword, unsigned *value)
{
  ZephLoadARMDebugger *d = debugger();
  uint32_t read = 0;
  // The caller's value is written only on success and is left as it was otherwise.
  if (!d || !value || !d->readImage(address, halfword, read))
    return false;
  *value = read;
  return true;
}

void ZephLoadProjectTargetInterfaceHelperFunctions::processEvents()
{
  System::instance()->checkTerminal();
}

int ZephLoadProjectTargetInterfaceHelperFunctions::runScript(const QString &script, const QString &)
{
  // An empty script counts as run; the result is 1 either way, so a failure could reach the caller
  // only as an exception.
  if (script.isEmpty())
    return 1;
  System::instance()->runScript(script);
  return 1;
}

QStringList ZephLoadProjectTargetInterfaceHelperFunctions::evaluateScriptList(const QString &script, const QString &)
{
  QStringList result;
  System::instance()->evaluateScript(script, result);
  return result;
}

LoadFileInterface *ZephLoadProjectTargetInterfaceHelperFunctions::openElfFile(const QString &path, int offset)
{
  return System::instance()->elfDwarfFiles().open(Path(path), true, offset, false, false, true);
}

void ZephLoadProjectTargetInterfaceHelperFunctions::releaseElfFile(LoadFileInterface *file)
{
  // A null pointer or a file of another class fails the cast and is left alone.
  if (auto *elf = dynamic_cast<ElfDwarfFile *>(file))
    System::instance()->elfDwarfFiles().close(elf);
}

QString ZephLoadProjectTargetInterfaceHelperFunctions::inputText(const QString &, const QString &, const QString &)
{
  return QString();
}

bool ZephLoadProjectTargetInterfaceHelperFunctions::readImageBytes(unsigned address, unsigned length,
                                                                   unsigned char *destination)
{
  ZephLoadARMDebugger *d = debugger();
  // False means there was no debugger to ask, and the destination is then untouched. The same
  // holds for the halfword and word reads below.
  if (!d)
    return false;
  d->readImageBytes(address, length, destination);
  return true;
}

bool ZephLoadProjectTargetInterfaceHelperFunctions::readImageHalfwords(unsigned address, unsigned count,
                                                                       uint16_t *destination)
{
  ZephLoadARMDebugger *d = debugger();
  if (!d)
    return false;
  d->readImageHalfwords(address, count, destination);
  return true;
}

bool ZephLoadProjectTargetInterfaceHelperFunctions::readImageWords(unsigned address, unsigned count,
                                                                   uint32_t *destination)
{
  ZephLoadARMDebugger *d = debugger();
  if (!d)
    return false;
  d->readImageWords(address, count, destination);
  return true;
}

unsigned ZephLoadProjectTargetInterfaceHelperFunctions::readImageWord(unsigned address)
{
  ZephLoadARMDebugger *d = debugger();
  // Without a debugger the result is 0, the same as for a word that holds zero.
  return d ? d->readImageWord(address) : 0;
}

char *ZephLoadProjectTargetInterfaceHelperFunctions::readTerminalLine(char *buffer, unsigned size)
{
  return readConsoleLine(System::instance()->terminal(), buffer, size);
}

char *ZephLoadProjectTargetInterfaceHelperFunctions::readConsoleLine(TextTargetIOServerTerminal *terminal, char *buffer,
                                                                     unsigned size)
{
  // The buffer works both ways: on entry it holds the text to show, on return the characters read.
  // The result points at the terminator, so its distance from the buffer is the length. With size
  // 4 and "hello" waiting, the buffer becomes "hel", the result is buffer + 3 and "lo" stays in
  // the console.
  if (!buffer || size == 0)
    return buffer;
  unsigned at = 0;
  if (terminal) {
    // Must come before the loop, which overwrites the text. strnlen keeps the read inside the
    // buffer even if no terminator is there.
    terminal->write(QString::fromLocal8Bit(buffer, int(strnlen(buffer, size))));
    // The waiting characters, as many as the buffer holds besides its
    // terminator; the rest stay for the next read.
    while (at + 1 < size && terminal->hasInput()) {
      // The end of a line arrives as a newline character and does not stop the loop, so one call
      // may return several lines.
      const QByteArray c = terminal->readCharBytes();
      if (c.isEmpty())
        break;
      buffer[at++] = c.at(0);
    }
  }
  // With no terminal or nothing waiting this leaves an empty string; the call does not wait for
  // input.
  buffer[at] = 0;
  return buffer + at;
}

bool ZephLoadProjectTargetInterfaceHelperFunctions::isBigEndian()
{
  const QString given = overridden(QStringLiteral("arm_endian"));
  // A null string means no override; one that is given decides alone, and any value but "Big"
  // means little endian.
  if (!given.isNull())
    return given == QLatin1String("Big");
  if (!projectNode())
    return builtFor.bigEndian;
  return projectPropertyByName(QStringLiteral("arm_endian"), false, QString()) == QLatin1String("Big");
}

int ZephLoadProjectTargetInterfaceHelperFunctions::architecture()
{
  // A known core settles the architecture; the other sources count only when coreType gives 0.
  const int core = coreType();
  if (core)
    return ARMCoreModel::coreArchitecture(core);
  const QString given = overridden(QStringLiteral("arm_architecture"));
  if (!given.isNull())
    return ARMCoreModel::architectureFromName(given);
  ARMProjectSystem *projects = armProjects();
  if (!projectNode() || !projects)
    return builtFor.architecture;
  return projects->architecture(projectNode(), configurationName());
}

int ZephLoadProjectTargetInterfaceHelperFunctions::coreType()
{
  const QString given = overridden(QStringLiteral("arm_core_type"));
  if (!given.isNull())
    return ARMCoreModel::coreFromName(given);
  ARMProjectSystem *projects = armProjects();
  // Without a project, an architecture given alone makes the core unknown (0). Returning
  // builtFor.core here would let architecture() answer from that core and pass over the given
  // architecture.
  if (!projectNode() || !projects)
    return overridden(QStringLiteral("arm_architecture")).isNull() ? builtFor.core : 0;
  return projects->coreType(projectNode(), configurationName());
}

bool ZephLoadProjectTargetInterfaceHelperFunctions::coreTypeChosen()
{
  if (!overridden(QStringLiteral("arm_core_type")).isNull() || !overridden(QStringLiteral("arm_architecture")).isNull())
    return true;
  return projectNode() && armProjects();
}

void ZephLoadProjectTargetInterfaceHelperFunctions::setIdentifiedCoreType(int coreType)
{
  // An identified core never displaces a choice made by override or project, and 0, no core,
  // changes nothing.
  if (coreTypeChosen() || coreType == 0)
    return;
  // Both fields change together so that coreType() and architecture() keep agreeing.
  builtFor.core = coreType;
  builtFor.architecture = ARMCoreModel::coreArchitecture(coreType);
}

QString ZephLoadProjectTargetInterfaceHelperFunctions::coreTypeName(int coreType)
{
  return coreType ? ARMCoreModel::coreName(coreType) : QString();
}

bool ZephLoadProjectTargetInterfaceHelperFunctions::hasFPU()
{
  QString fpu = overridden(QStringLiteral("arm_fpu_type"));
  // The load file's own answer is used only when neither an override nor a project can speak for
  // the FPU.
  if (fpu.isNull() && !projectNode())
    return builtFor.fpu;
  if (fpu.isNull())
    fpu = projectPropertyByName(QStringLiteral("arm_fpu_type"), false, QString());
  // Any type other than "None" counts as an FPU; an empty value counts as having none.
  return !fpu.isEmpty() && fpu != QLatin1String("None");
}

bool ZephLoadProjectTargetInterfaceHelperFunctions::hasSecurityExtension()
{
  const QString given = overridden(QStringLiteral("arm_v8M_has_cmse"));
  if (!given.isNull())
    return given == QLatin1String("Yes");
  // Only "Yes" turns the extension on, so an unset property means it is absent.
  return projectPropertyByName(QStringLiteral("arm_v8M_has_cmse"), false, QString()) == QLatin1String("Yes");
}

int ZephLoadProjectTargetInterfaceHelperFunctions::instructionSetAt(uint32_t address)
{
  ZephLoadARMDebugger *d = debugger();
  return d ? d->instructionSetAt(address) : 0;
}

QString ZephLoadProjectTargetInterfaceHelperFunctions::targetProperty()
{
  // Asked for with macros expanded, unlike the arm_ properties above, which are compared as they
  // stand.
  return projectPropertyByName(QStringLiteral("Target"), true, QString());
}
