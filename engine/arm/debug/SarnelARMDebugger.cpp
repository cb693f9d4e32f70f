/*
 * Connects the ARM debugger to a shared cache of program files and to the project's properties.
 * Files opened here go back to the cache through closeLoadFile, and each symbol summary holds a
 * use of its file that ends with the summary. Choices such as handler names and load options are
 * looked up at each call, so a changed property counts from the next call on. The type document is
 * the exception: it is built once and kept.
 */
#include "SarnelARMDebugger.h"

#include "ElfFile.h"

#include "ARMTargetInterface.h"
#include "ElfDwarfFile.h"
#include "ElfDwarfFiles.h"
#include "ElfDwarfObjectFileInterface.h"
#include "Path.h"
#include "TargetInterfaceHelperFunctions.h"
#include "XMLDocument.h"
#include "XMLElement.h"

#include <QFile>
#include <QFileInfo>

SarnelARMDebugger::SarnelARMDebugger(ElfDwarfFiles *cache, ARMTargetInterface *target, void *helper,
                                     int architecture, int coreType, bool bigEndian)
  : ARMDebugger(target, helper, architecture, coreType, bigEndian), cache(cache)
{
}

// Unloading has to happen here, because during the base class's destructor virtual calls no longer
// reach this class's closeLoadFile.
SarnelARMDebugger::~SarnelARMDebugger()
{
  // The files go back to the cache before the cache's user is gone.
  unloadSymbols(QString());
  // Summaries not yet released still hold their use of a file. Each is deleted before its file is
  // closed, as it was built on that file. The map is empty without a cache, so cache needs no
  // test.
  for (auto &entry : informationFiles) {
    delete entry.first;
    cache->close(entry.second);
  }
}

QString SarnelARMDebugger::projectProperty(const QString &name, const QString &defaultValue)
{
  ARMTargetInterface *t = armTarget();
  TargetInterfaceHelperFunctions *h = t ? t->helperFunctions() : nullptr;
  // Without a target or helper functions every property takes its default.
  if (!h)
    return defaultValue;
  const QString value = h->projectPropertyByName(name, true, QString());
  return value.isEmpty() ? defaultValue : value;
}

bool SarnelARMDebugger::hostPropertyFilter(const XMLElement *element)
{
  const char *property = element ? element->attribute("property") : nullptr;
  if (!property)
    return true;
  const char *values = element->attribute("value");
  const QString value = projectProperty(QString::fromUtf8(property), QString());
  // A filter without "value", or a property the project leaves empty, rejects the element.
  if (!values || value.isEmpty())
    return false;
  // Spaces around the listed values are ignored, but case counts: "Flash, RAM" accepts RAM and not
  // ram.
  for (const QString &v : QString::fromUtf8(values).split(QLatin1Char(',')))
    if (v.trimmed() == value)
      return true;
  return false;
}

bool SarnelARMDebugger::loadSymbols(const QString &path, bool loadDebugInformation, int32_t offset)
{
  // The offset must be stored before the load, since openLoadFile looks it up by path. Both use
  // Path's text as the key, so they agree on the spelling. Loading with 0 removes an offset set
  // earlier.
  if (offset == 0)
    symbolOffsets.erase(Path(path).toString());
  else
    symbolOffsets[Path(path).toString()] = offset;
  return loadSymbols(path, loadDebugInformation);
}

ElfDwarfFile *SarnelARMDebugger::openLoadFile(const QString &path, bool loadDebugInformation)
{
  if (!cache)
    return nullptr;
  const bool ignoreAranges = projectProperty(QStringLiteral("debug_ignore_debug_aranges"), QStringLiteral("No")) ==
                             QLatin1String("Yes");
  const bool ignoreFrame =
      projectProperty(QStringLiteral("debug_ignore_debug_frame"), QStringLiteral("No")) == QLatin1String("Yes");
  // The file's contents are examined only for "Detect"; a value other than "Yes" or "Detect" means
  // loading by programs.
  const QString sections = projectProperty(QStringLiteral("debug_load_sections"), QStringLiteral("Detect"));
  // "Detect": a file whose contents are ELF is loaded by its sections,
  // whatever its name ends in; anything else by its programs.
  const bool bySections = sections == QLatin1String("Yes") ||
                          (sections == QLatin1String("Detect") && ElfFile::isElfFile(Path(path)));
  const auto offset = symbolOffsets.find(Path(path).toString());
  return cache->open(Path(path), loadDebugInformation, offset == symbolOffsets.end() ? 0 : offset->second,
                     ignoreAranges, ignoreFrame, bySections);
}

void SarnelARMDebugger::closeLoadFile(ElfDwarfFile *file)
{
  if (cache && file)
    cache->close(file);
}

ObjectFileInterface *SarnelARMDebugger::newSymbolInformation(ElfDwarfFile *file)
{
  if (!cache || !file)
    return nullptr;
  // This use belongs to the summary alone and is balanced by one close, in
  // releaseSymbolInformation or in the destructor.
  cache->addUse(file);
  auto *information = new ElfDwarfObjectFileInterface(file);
  informationFiles[information] = file;
  return information;
}

void SarnelARMDebugger::releaseSymbolInformation(ObjectFileInterface *information)
{
  // A summary not in the map, such as one already released, is ignored, so its file is not closed
  // twice.
  auto it = informationFiles.find(information);
  if (it == informationFiles.end())
    return;
  // Taken out first, because erase makes the iterator invalid and the file is closed last.
  ElfDwarfFile *file = it->second;
  informationFiles.erase(it);
  delete information;
  cache->close(file);
}

QString SarnelARMDebugger::reservedMemberName()
{
  return projectProperty(QStringLiteral("reservedMember_name"), QStringLiteral("reserved"));
}

XMLDocument *SarnelARMDebugger::typeInterpretationDocument()
{
  // The document is kept even when no file is named or reading fails, so callers never get null
  // and an error is reported only once. It stays owned by the debugger.
  if (typeDocument)
    return typeDocument.get();
  typeDocument = std::make_unique<XMLDocument>();
  const QString path = projectProperty(QStringLiteral("debug_type_file"), QString());
  if (path.isEmpty())
    return typeDocument.get();
  QFile file(path);
  QByteArray text;
  if (file.open(QIODevice::ReadOnly))
    text = file.readAll();
  if (!file.isOpen() || !typeDocument->parse(text.constData())) {
    // The line is shown one higher than errorLine, so 4 appears as 5, and 0 stands for a file that
    // did not open: "Parsing types.xml:0 cannot open the file".
    const int line = file.isOpen() ? int(typeDocument->errorLine) + 1 : 0;
    const QString message = file.isOpen() ? QString::fromLocal8Bit(typeDocument->errorText)
                                          : QStringLiteral("cannot open the file");
    hostReportError(QStringLiteral("Parsing ") + path + QLatin1Char(':') + QString::number(line) + QLatin1Char(' ') +
                    message);
  }
  return typeDocument.get();
}

QString SarnelARMDebugger::expandMacros(const QString &text)
{
  ARMTargetInterface *t = armTarget();
  TargetInterfaceHelperFunctions *h = t ? t->helperFunctions() : nullptr;
  // Without helper functions the text comes back with its macros unexpanded.
  return h ? h->expandMacros(text) : text;
}

int SarnelARMDebugger::defaultDebugIOImplementation()
{
  // An unset property means "Breakpoint", while a value that is neither of the two names below
  // turns debug I/O off.
  const QString value = projectProperty(QStringLiteral("arm_debugIO_Implementation"), QStringLiteral("Breakpoint"));
  if (value == QLatin1String("Breakpoint"))
    return breakpointDebugIO;
  if (value == QLatin1String("DCC"))
    return dccDebugIO;
  return noDebugIO;
}

QString SarnelARMDebugger::undefHandlerName()
{
  // As with the handlers below, a project can name its own routine; leaving the property empty
  // gives the fixed name.
  return projectProperty(QStringLiteral("undefHandler_name"), QStringLiteral("undef_handler"));
}

QString SarnelARMDebugger::swiHandlerName()
{
  return projectProperty(QStringLiteral("swiHandler_name"), QStringLiteral("swi_handler"));
}

QString SarnelARMDebugger::pabortHandlerName()
{
  return projectProperty(QStringLiteral("pabortHandler_name"), QStringLiteral("pabort_handler"));
}

QString SarnelARMDebugger::dabortHandlerName()
{
  return projectProperty(QStringLiteral("dabortHandler_name"), QStringLiteral("dabort_handler"));
}

QString SarnelARMDebugger::irqHandlerName()
{
  return projectProperty(QStringLiteral("irqHandler_name"), QStringLiteral("irq_handler"));
}

QString SarnelARMDebugger::fiqHandlerName()
{
  return projectProperty(QStringLiteral("fiqHandler_name"), QStringLiteral("fiq_handler"));
}
