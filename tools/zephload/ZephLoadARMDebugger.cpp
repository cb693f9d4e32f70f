/*
 * Answers the questions an ARM debugger puts to its host, mostly by passing them to the System
 * singleton: display settings and source lines come from its debug object, the register
 * description from its install directory, the memory map file from the current project.
 * Descriptions handed out are paired with a release call. The register document changes hands
 * completely, while the memory map's document stays in this object and only its root element is
 * lent.
 */
#include "ZephLoadARMDebugger.h"

#include "Loader.h"
#include "ProjectSystem.h"
#include "System.h"
#include "XMLDocument.h"
#include "XMLElement.h"
#include "ZephLoadProjectTargetInterfaceHelperFunctions.h"

#include <QFile>

#include <cstdio>

ZephLoadARMDebugger::~ZephLoadARMDebugger() = default;

void ZephLoadARMDebugger::hostReportError(const QString &text)
{
  // After the program's output so far, which the message is about.
  std::fflush(stdout);
  std::fprintf(stderr, "zephload: %s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
}

bool ZephLoadARMDebugger::hostShowLabels()
{
  return System::instance()->debugObject().disassemblyShowsLabels();
}

bool ZephLoadARMDebugger::hostShowSource()
{
  return System::instance()->debugObject().disassemblyShowsSource();
}

int ZephLoadARMDebugger::hostDisplayLimit()
{
  return System::instance()->debugObject().disassemblyBytesBefore();
}

int ZephLoadARMDebugger::hostStringLimit()
{
  return System::instance()->debugObject().disassemblyBytesAfter();
}

QString ZephLoadARMDebugger::hostSourceLine(const QString &path, int line)
{
  return System::instance()->debugObject().sourceLine(path, line);
}

XMLDocument *ZephLoadARMDebugger::hostRegisterDescription()
{
  const QString path = System::instance()->installDirectoryPath() + QStringLiteral("/targets/cpu_registers.xml");
  auto document = std::make_unique<XMLDocument>();
  // A failed load returns null and the unique_ptr frees the document; only a loaded one is
  // released to the caller, who gives it back through hostReleaseRegisterDescription.
  if (!document->load(QFile::encodeName(path).constData()))
    return nullptr;
  return document.release();
}

void ZephLoadARMDebugger::hostReleaseRegisterDescription(XMLDocument *document)
{
  delete document;
}

XMLElement *ZephLoadARMDebugger::hostMemoryMap()
{
  ProjectSystem *projects = ProjectSystem::instance();
  ZephLoadProjectTargetInterfaceHelperFunctions &helper = System::instance()->helperFunctions();
  QString path;
  if (!projects || !helper.projectNode() ||
      !projects->memoryMapFile(helper.projectNode(), helper.configurationName(), path))
    return nullptr;
  auto document = std::make_unique<XMLDocument>();
  if (!document->load(QFile::encodeName(path).constData()))
    return nullptr;
  // The returned root belongs to this document, so the member keeps it alive until the release;
  // another successful call replaces it.
  memoryMapDocument = std::move(document);
  return dynamic_cast<XMLElement *>(memoryMapDocument->root);
}

void ZephLoadARMDebugger::hostReleaseMemoryMap(XMLElement *memoryMap)
{
  // A pointer that is not the current document's root is ignored, so a late release cannot drop a
  // newer map.
  if (memoryMapDocument && memoryMap == dynamic_cast<XMLElement *>(memoryMapDocument->root))
    memoryMapDocument.reset();
}
