#include "ARMRegisterDefinitions.h"

#include "CortexMCoreRegisters.h"
#include "SVDFile.h"

#include <QDir>
#include <QFileInfo>

ARMRegisterDefinitions::~ARMRegisterDefinitions()
{
  qDeleteAll(cache_);
}

bool ARMRegisterDefinitions::isSvdFile(const QString &type, const QString &fileName)
{
  if (type == QLatin1String("SVD"))
    return true;
  if (type != QLatin1String("Default"))
    return false;
  return QFileInfo(fileName).completeSuffix().toLower() == QLatin1String("svd");
}

SVDFile *ARMRegisterDefinitions::load(const QString &path, int coreKind, bool hasFpu)
{
  if (path.isEmpty())
    return nullptr;
  const Key key{QDir::cleanPath(QFileInfo(path).absoluteFilePath()), coreKind, hasFpu};
  auto it = cache_.find(key);
  if (it != cache_.end()) {
    if (it.value()->isUpToDate())
      return it.value();
    delete it.value();
    cache_.erase(it);
  }
  auto *svd = new SVDFile;
  svd->allocateInterrupts(CortexMCoreRegisters::interruptTableSize(coreKind, hasFpu));
  if (!svd->load(std::get<0>(key), 0, nullptr)) {
    delete svd;
    return nullptr;
  }
  const int priorityBits = CortexMCoreRegisters::priorityBitsOfFile(
    std::get<0>(key), CortexMCoreRegisters::defaultPriorityBits(coreKind, hasFpu));
  CortexMCoreRegisters::addCoreRegisterGroups(*svd, coreKind, hasFpu, priorityBits);
  cache_.insert(key, svd);
  return svd;
}
