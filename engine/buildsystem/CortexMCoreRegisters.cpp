#include "CortexMCoreRegisters.h"

#include "MemoryMap.h"
#include "QXMLDocument.h"
#include "SVDFile.h"
#include "XMLData.h"

#include <cstring>

namespace {

const XMLElement *findTag(const XMLNode *node, const char *tag)
{
  for (; node; node = node->nextSibling) {
    const XMLElement *e = dynamic_cast<const XMLElement *>(node);
    if (!e)
      continue;
    if (e->tagName && std::strcmp(e->tagName, tag) == 0)
      return e;
    if (const XMLElement *found = findTag(e->firstChild, tag))
      return found;
  }
  return nullptr;
}

} // namespace

int CortexMCoreRegisters::variantOfCore(const QString &coreType)
{
  if (coreType == QLatin1String("Cortex-M3"))
    return 3;
  if (coreType == QLatin1String("Cortex-M4") || coreType == QLatin1String("v8M_Mainline"))
    return 4;
  if (coreType == QLatin1String("Cortex-M7"))
    return 7;
  return 0;
}

int CortexMCoreRegisters::interruptTableSize(int variant, bool hasFPU)
{
  return variant != 0 || hasFPU ? 256 : 32;
}

int CortexMCoreRegisters::defaultPriorityBits(int variant, bool hasFPU)
{
  return variant != 0 || hasFPU ? 8 : 2;
}

int CortexMCoreRegisters::priorityBitsOfFile(const QString &svdPath, int fallback)
{
  QXMLDocument svd(true);
  if (!svd.loadFile(svdPath))
    return fallback;
  const XMLElement *bits = findTag(svd.root, "nvicPrioBits");
  if (!bits)
    return fallback;
  QByteArray text;
  for (const XMLNode *n = bits->firstChild; n; n = n->nextSibling)
    if (const XMLData *data = dynamic_cast<const XMLData *>(n))
      text += data->text;
  bool ok = false;
  const int value = text.trimmed().toInt(&ok, 10);
  return ok && value >= 0 && value <= 8 ? value : fallback;
}

void CortexMCoreRegisters::addCoreRegisterGroups(SVDFile &svd, int variant, bool hasFPU, int priorityBits)
{
  MemoryMapElement *top = svd.rootElement();
  if (!top)
    return;
  auto missing = [top](const char *name) {
    return !MemoryMap::findElement(top, MemoryMapElement::RegisterGroup, "name", QLatin1String(name), false);
  };
  if (missing("NVIC"))
    svd.addNvic(priorityBits, 0, true);
  if (missing("SysTick"))
    svd.addSysTick();
  if (missing("SCB"))
    svd.addScb(variant, priorityBits);
  if (hasFPU && missing("FPU"))
    svd.addFpu(variant);
  svd.computeAddresses(top, 0);
}
