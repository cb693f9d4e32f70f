/*
 * Answers the ARM debugger's requests for things outside the target: error reports, source text,
 * register and memory map XML, and user settings. The answers come from the callbacks and install
 * directory in host, from files or from EnvironmentSettings, with a fallback where a callback or
 * setting is absent. XML documents loaded here stay owned by this object, and the matching release
 * call frees them.
 */
#include "SarnelWindowARMDebugger.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"

#include "XMLDocument.h"
#include "XMLElement.h"

#include <QFile>
#include <QFileInfo>

SarnelWindowARMDebugger::SarnelWindowARMDebugger(ElfDwarfFiles *cache, ARMTargetInterface *target, void *helper,
                                                 int architecture, int coreType, bool bigEndian, Host host)
  : SarnelARMDebugger(cache, target, helper, architecture, coreType, bigEndian), host(std::move(host))
{
}

SarnelWindowARMDebugger::~SarnelWindowARMDebugger() = default;

void SarnelWindowARMDebugger::hostReportError(const QString &text)
{
  if (host.reportError)
    host.reportError(text);
}

QString SarnelWindowARMDebugger::hostLocateSourceFile(const QString &path)
{
  // Without a callback, or when it gives an empty answer, the path is used as it came.
  if (host.locateSourceFile) {
    const QString located = host.locateSourceFile(path);
    if (!located.isEmpty())
      return located;
  }
  return path;
}

QString SarnelWindowARMDebugger::hostSourceLine(const QString &path, int line)
{
  // Lines are cached under the requested path, not the located one. A file that can't be opened is
  // cached as an empty list, so it isn't looked for again at the next line.
  auto it = sources.find(path);
  if (it == sources.end()) {
    QStringList lines;
    QFile file(hostLocateSourceFile(path));
    if (file.open(QIODevice::ReadOnly)) {
      // Source files are small; a huge one is cut rather than held whole.
      const QByteArray text = file.read(64 * 1024 * 1024);
      lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
      for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
          l.chop(1);
    }
    it = sources.insert(path, lines);
  }
  return line >= 1 && line <= it->size() ? it->at(line - 1) : QString();
}

XMLDocument *SarnelWindowARMDebugger::hostRegisterDescription()
{
  const QString path = host.installDirectory + QStringLiteral("/targets/cpu_registers.xml");
  auto document = std::make_unique<XMLDocument>();
  if (!document->load(QFile::encodeName(path).constData()))
    return nullptr;
  // Storing the new document frees the one loaded before, so a pointer from an earlier call must
  // no longer be in use. A failed load leaves the earlier one in place.
  registerDescription = std::move(document);
  return registerDescription.get();
}

void SarnelWindowARMDebugger::hostReleaseRegisterDescription(XMLDocument *document)
{
  // The stored document is freed through its owner, since a plain delete would leave
  // registerDescription to free it a second time.
  if (document == registerDescription.get())
    registerDescription.reset();
  else
    delete document;
}

XMLElement *SarnelWindowARMDebugger::hostMemoryMap()
{
  // The host's definitions win over the memory map file, and aren't owned here.
  if (host.registerDefinitions)
    if (XMLElement *definitions = host.registerDefinitions())
      return definitions;
  const QString path = host.memoryMapFile ? host.memoryMapFile() : QString();
  if (path.isEmpty() || !QFileInfo::exists(path))
    return nullptr;
  auto document = std::make_unique<XMLDocument>();
  if (!document->load(QFile::encodeName(path).constData()))
    return nullptr;
  memoryMapDocument = std::move(document);
  return dynamic_cast<XMLElement *>(memoryMapDocument->root);
}

void SarnelWindowARMDebugger::hostReleaseMemoryMap(XMLElement *memoryMap)
{
  // Frees just the document loaded here; definitions supplied by the host don't match its root and
  // are left alone.
  if (memoryMapDocument && memoryMap == dynamic_cast<XMLElement *>(memoryMapDocument->root))
    memoryMapDocument.reset();
}

namespace
{
EnvironmentPropertyValue *setting(const char *key)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  return settings ? settings->option(QString::fromLatin1(key)) : nullptr;
}

// A missing setting counts as on, so labels and source are shown by default.
bool settingOn(const char *key)
{
  EnvironmentPropertyValue *value = setting(key);
  return !value || value->toBool();
}
} // namespace

bool SarnelWindowARMDebugger::hostStepUsingHardwareStep()
{
  EnvironmentPropertyValue *value = setting("Environment/Debugger/Step Using Hardware Step");
  // Unlike in settingOn, a missing setting counts as off.
  return value && value->toBool();
}

int SarnelWindowARMDebugger::hostMaximumBacktraceCalls()
{
  EnvironmentPropertyValue *value = setting("Environment/Debugger/Maximum Backtrace Calls");
  return value ? value->intValue() : 100;
}

bool SarnelWindowARMDebugger::hostShowLabels() { return settingOn("Environment/Debugger/Disassembly Show Labels"); }

bool SarnelWindowARMDebugger::hostShowSource() { return settingOn("Environment/Debugger/Disassembly Show Source"); }
