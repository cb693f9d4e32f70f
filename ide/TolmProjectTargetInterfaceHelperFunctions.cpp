#include "TolmProjectTargetInterfaceHelperFunctions.h"

#include "ARMCoreModel.h"
#include "ARMDebugger.h"
#include "ARMProjectSystem.h"
#include "ElfDwarfFile.h"
#include "ElfDwarfFiles.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "EvaluationContext.h"
#include "ExpressionValue.h"
#include "Path.h"
#include "PropertyClass.h"

#include <algorithm>

namespace {
ARMProjectSystem *armProjects() { return dynamic_cast<ARMProjectSystem *>(ProjectSystem::instance()); }
} // namespace

TolmProjectTargetInterfaceHelperFunctions::TolmProjectTargetInterfaceHelperFunctions(ElfDwarfFiles *files)
  : ProjectTargetInterfaceHelperFunctions(nullptr, QString()), files(files)
{
}

TolmProjectTargetInterfaceHelperFunctions::~TolmProjectTargetInterfaceHelperFunctions() = default;

QString TolmProjectTargetInterfaceHelperFunctions::takeLoggedText()
{
  QString text = logged;
  logged.clear();
  return text;
}

QString TolmProjectTargetInterfaceHelperFunctions::projectPropertyValue(PropertyClass *property, bool expand,
                                                                       const QString &configuration)
{
  // Without a project a target's own properties have their defaults.
  if (property && !projectNode() && std::find(registered.begin(), registered.end(), property) != registered.end())
    return expand ? expandMacros(property->defaultValue()) : property->defaultValue();
  return ProjectTargetInterfaceHelperFunctions::projectPropertyValue(property, expand, configuration);
}

void TolmProjectTargetInterfaceHelperFunctions::registerProperty(PropertyClass *property)
{
  if (property && std::find(registered.begin(), registered.end(), property) == registered.end())
    registered.push_back(property);
  ProjectTargetInterfaceHelperFunctions::registerProperty(property);
}

void TolmProjectTargetInterfaceHelperFunctions::unregisterProperty(PropertyClass *property)
{
  registered.erase(std::remove(registered.begin(), registered.end(), property), registered.end());
  ProjectTargetInterfaceHelperFunctions::unregisterProperty(property);
}

void TolmProjectTargetInterfaceHelperFunctions::write(const QString &text, bool error)
{
  if (logSink && !text.isEmpty())
    logSink(text, error);
}

void TolmProjectTargetInterfaceHelperFunctions::progress(int, int, const char *, const char *, bool) {}

void TolmProjectTargetInterfaceHelperFunctions::message(const QString &text) { write(text, false); }

void TolmProjectTargetInterfaceHelperFunctions::log(const QString &text)
{
  logged = text;
  write(text, false);
}

void TolmProjectTargetInterfaceHelperFunctions::errorMessage(const QString &text) { write(text, true); }

bool TolmProjectTargetInterfaceHelperFunctions::ask(const QString &) { return false; }

bool TolmProjectTargetInterfaceHelperFunctions::differentialDownloadEnabled()
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *value =
    settings ? settings->option(QStringLiteral("Target/Enable Differential Download")) : nullptr;
  return value && value->toBool();
}

void TolmProjectTargetInterfaceHelperFunctions::report(const QString &text, bool isError, bool)
{
  write(text, isError);
}

void TolmProjectTargetInterfaceHelperFunctions::beginGroup(const QString &title, bool, bool, bool)
{
  write(title, false);
}

void TolmProjectTargetInterfaceHelperFunctions::endGroup(const QString &text) { write(text, false); }

int TolmProjectTargetInterfaceHelperFunctions::evaluateExpression(const char *expression)
{
  SymbolicDebuggerInterface *d = debugger();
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

bool TolmProjectTargetInterfaceHelperFunctions::readImageValue(unsigned address, bool halfword, unsigned *value)
{
  SymbolicDebuggerInterface *d = debugger();
  uint32_t read = 0;
  if (!d || !value || !d->readImage(address, halfword, read))
    return false;
  *value = read;
  return true;
}

int TolmProjectTargetInterfaceHelperFunctions::runScript(const QString &, const QString &) { return 1; }

QStringList TolmProjectTargetInterfaceHelperFunctions::evaluateScriptList(const QString &, const QString &)
{
  return {};
}

LoadFileInterface *TolmProjectTargetInterfaceHelperFunctions::openElfFile(const QString &path, int offset)
{
  return files ? files->open(Path(path), true, offset, false, false, true) : nullptr;
}

void TolmProjectTargetInterfaceHelperFunctions::releaseElfFile(LoadFileInterface *file)
{
  if (auto *elf = dynamic_cast<ElfDwarfFile *>(file); elf && files)
    files->close(elf);
}

QString TolmProjectTargetInterfaceHelperFunctions::inputText(const QString &, const QString &, const QString &)
{
  return QString();
}

bool TolmProjectTargetInterfaceHelperFunctions::readImageBytes(unsigned address, unsigned length,
                                                               unsigned char *destination)
{
  SymbolicDebuggerInterface *d = debugger();
  if (!d)
    return false;
  d->readImageBytes(address, length, destination);
  return true;
}

bool TolmProjectTargetInterfaceHelperFunctions::readImageHalfwords(unsigned address, unsigned count,
                                                                   uint16_t *destination)
{
  SymbolicDebuggerInterface *d = debugger();
  if (!d)
    return false;
  d->readImageHalfwords(address, count, destination);
  return true;
}

bool TolmProjectTargetInterfaceHelperFunctions::readImageWords(unsigned address, unsigned count,
                                                               uint32_t *destination)
{
  SymbolicDebuggerInterface *d = debugger();
  if (!d)
    return false;
  d->readImageWords(address, count, destination);
  return true;
}

unsigned TolmProjectTargetInterfaceHelperFunctions::readImageWord(unsigned address)
{
  SymbolicDebuggerInterface *d = debugger();
  return d ? d->readImageWord(address) : 0;
}

char *TolmProjectTargetInterfaceHelperFunctions::readTerminalLine(char *buffer, unsigned size)
{
  if (buffer && size)
    buffer[0] = 0;
  return buffer;
}

// A project's byte order is little only when it says "Little": any other
// value, an empty one too, is big-endian.  Without a project the target is
// little-endian.
bool TolmProjectTargetInterfaceHelperFunctions::isBigEndian()
{
  return projectNode() &&
         projectPropertyByName(QStringLiteral("arm_endian"), false, QString()) != QLatin1String("Little");
}

int TolmProjectTargetInterfaceHelperFunctions::architecture()
{
  if (const int core = coreType())
    return ARMCoreModel::coreArchitecture(core);
  ARMProjectSystem *projects = armProjects();
  if (!projectNode() || !projects)
    return 0;
  return projects->architecture(projectNode(), configurationName());
}

int TolmProjectTargetInterfaceHelperFunctions::coreType()
{
  ARMProjectSystem *projects = armProjects();
  if (!projectNode() || !projects)
    return 0;
  return projects->coreType(projectNode(), configurationName());
}

// Every FPU type but "None", an empty one too, has an FPU.
bool TolmProjectTargetInterfaceHelperFunctions::hasFPU()
{
  return projectNode() &&
         projectPropertyByName(QStringLiteral("arm_fpu_type"), false, QString()) != QLatin1String("None");
}

bool TolmProjectTargetInterfaceHelperFunctions::hasSecurityExtension()
{
  return projectNode() &&
         projectPropertyByName(QStringLiteral("arm_v8M_has_cmse"), false, QString()) == QLatin1String("Yes");
}

int TolmProjectTargetInterfaceHelperFunctions::instructionSetAt(uint32_t address)
{
  auto *d = dynamic_cast<ARMDebugger *>(debugger());
  return d ? d->instructionSetAt(address) : 0;
}
