#include "ZephLoadProjectTargetInterfaceHelperFunctions.h"

#include "ARMProjectSystem.h"
#include "ElfDwarfFile.h"
#include "ElfDwarfFiles.h"
#include "EvaluationContext.h"
#include "ExpressionValue.h"
#include "Path.h"
#include "System.h"
#include "TextProgressBar.h"
#include "TextTargetIOServerTerminal.h"
#include "ZephLoadARMDebugger.h"

#include <cstring>

namespace {

ARMProjectSystem *armProjects()
{
  return dynamic_cast<ARMProjectSystem *>(ProjectSystem::instance());
}

ZephLoadARMDebugger *debugger()
{
  return System::instance()->debugger();
}

} // namespace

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

void ZephLoadProjectTargetInterfaceHelperFunctions::message(const QString &text)
{
  if (verbose && !quiet)
    progressBar->message(text);
}

void ZephLoadProjectTargetInterfaceHelperFunctions::errorMessage(const QString &)
{
}

bool ZephLoadProjectTargetInterfaceHelperFunctions::ask(const QString &)
{
  return false;
}

void ZephLoadProjectTargetInterfaceHelperFunctions::report(const QString &, bool, bool)
{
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
  if (!d || !expression)
    return 0;
  try {
    ExpressionValue value;
    EvaluationContext context;
    if (!d->evaluate(context, QString::fromLocal8Bit(expression), value))
      return 0;
    return int(uint32_t(value.toRawBits()));
  } catch (...) {
    return 0;
  }
}

bool ZephLoadProjectTargetInterfaceHelperFunctions::readImageValue(unsigned address, bool halfword, unsigned *value)
{
  ZephLoadARMDebugger *d = debugger();
  uint32_t read = 0;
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
  return d ? d->readImageWord(address) : 0;
}

char *ZephLoadProjectTargetInterfaceHelperFunctions::readTerminalLine(char *buffer, unsigned size)
{
  return readConsoleLine(System::instance()->terminal(), buffer, size);
}

char *ZephLoadProjectTargetInterfaceHelperFunctions::readConsoleLine(TextTargetIOServerTerminal *terminal, char *buffer,
                                                                     unsigned size)
{
  if (!buffer || size == 0)
    return buffer;
  unsigned at = 0;
  if (terminal) {
    terminal->write(QString::fromLocal8Bit(buffer, int(strnlen(buffer, size))));
    // The waiting characters, as many as the buffer holds besides its
    // terminator; the rest stay for the next read.
    while (at + 1 < size && terminal->hasInput()) {
      const unsigned short c = terminal->readChar();
      buffer[at++] = char(c > 255 ? 0 : c);
    }
  }
  buffer[at] = 0;
  return buffer + at;
}

bool ZephLoadProjectTargetInterfaceHelperFunctions::isBigEndian()
{
  return projectPropertyByName(QStringLiteral("arm_endian"), false, QString()) == QLatin1String("Big");
}

int ZephLoadProjectTargetInterfaceHelperFunctions::architecture()
{
  ARMProjectSystem *projects = armProjects();
  return projects ? projects->architecture(projectNode(), configurationName()) : 0;
}

int ZephLoadProjectTargetInterfaceHelperFunctions::coreType()
{
  ARMProjectSystem *projects = armProjects();
  return projects ? projects->coreType(projectNode(), configurationName()) : 0;
}

bool ZephLoadProjectTargetInterfaceHelperFunctions::hasFPU()
{
  const QString fpu = projectPropertyByName(QStringLiteral("arm_fpu_type"), false, QString());
  return !fpu.isEmpty() && fpu != QLatin1String("None");
}

bool ZephLoadProjectTargetInterfaceHelperFunctions::hasSecurityExtension()
{
  return projectPropertyByName(QStringLiteral("arm_v8M_has_cmse"), false, QString()) == QLatin1String("Yes");
}

int ZephLoadProjectTargetInterfaceHelperFunctions::instructionSetAt(uint32_t address)
{
  ZephLoadARMDebugger *d = debugger();
  return d ? d->instructionSetAt(address) : 0;
}

QString ZephLoadProjectTargetInterfaceHelperFunctions::targetProperty()
{
  return projectPropertyByName(QStringLiteral("Target"), true, QString());
}
