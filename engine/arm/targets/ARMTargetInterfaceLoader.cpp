// The flash loader of an ARM target interface: the loader image and its
// remote-call memory interface, and the loader's start and stop around
// memory programming.
#include <QFileInfo>
#include <exception>

#include "ARMChannelMemoryInterface.h"
#include "ARMTargetInterface.h"
#include "ARM_VANDRO_RPC_MemoryInterface.h"
#include "ElfDwarfFile.h"
#include "ElfFile.h"
#include "ElfSymbol.h"
#include "HException.h"
#include "TargetInterfaceHelperFunctions.h"

void ARMTargetInterface::releaseLoaderImage()
{
  delete loaderMemory;
  loaderMemory = nullptr;
  if (loaderFile) {
    if (helper)
      helper->releaseElfFile(loaderFile);
    loaderFile = nullptr;
  }
  loaderMemoryInterfaceValid = false;
}

ARMChannelMemoryInterface *ARMTargetInterface::flashLoaderMemory()
{
  if (loaderFilePath.isEmpty())
    return nullptr;
  if (!loaderMemoryInterfaceValid) {
    releaseLoaderImage();
    // A file that is no ELF image leaves no loader: programming falls back
    // to plain debug access.
    if (helper) {
      try {
        loaderFile = helper->openElfFile(loaderFilePath, (int)loaderLoadOffset);
      } catch (const HException &e) {
        helper->errorMessage(QString::fromUtf8(e.text()));
        loaderFile = nullptr;
      }
    }
    const ElfDwarfFile *image = dynamic_cast<ElfDwarfFile *>(loaderFile);
    if (image && image->elfFile() && image->elfFile()->isLoaded())
      loaderMemory = ARM_VANDRO_RPC_MemoryInterface::create(this, *image->elfFile(), loaderTimeout, eraseAllTimeout);
    loaderMemoryInterfaceValid = true;
  }
  return static_cast<ARMChannelMemoryInterface *>(loaderMemory);
}

namespace {

// The value of a defined symbol of the loader image.
bool symbolValue(const ElfFile &elf, const QString &name, uint32_t &value)
{
  const ElfSymbol *symbol = elf.findSymbol(name);
  if (!symbol || symbol->entry().st_shndx == 0)
    return false;
  value = symbol->value();
  return true;
}

// "__" + section + "_start__" (or "_end__"), else "__" + section +
// "_section_start__" (or "_section_end__").
uint32_t sectionBoundary(const ElfFile &elf, const QString &section, const char *which)
{
  const QString first = QStringLiteral("__") + section + QLatin1Char('_') + QLatin1String(which) +
                        QStringLiteral("__");
  uint32_t value;
  if (symbolValue(elf, first, value) ||
      symbolValue(elf, QStringLiteral("__") + section + QStringLiteral("_section_") + QLatin1String(which) +
                           QStringLiteral("__"),
                  value))
    return value;
  throw HException(QStringLiteral("Cannot find ") + first + QStringLiteral(" symbol in loader."));
}

} // namespace

void ARMTargetInterface::startLoader()
{
  ARMChannelMemoryInterface *loader = flashLoaderMemory();
  if (!loader) {
    beginDebugAccess();
    loaderDebugAccess = true;
    return;
  }
  const ElfFile &elf = *static_cast<ElfDwarfFile *>(loaderFile)->elfFile();
  if (!firstLoaderSection.isEmpty()) {
    const uint32_t start = sectionBoundary(elf, firstLoaderSection, "start");
    const uint32_t end = sectionBoundary(elf, lastLoaderSection, "end");
    loader->saveWindow(start, end);
  }
  const QByteArray name = QFileInfo(loaderFilePath).fileName().toUtf8();
  TargetInterface::download(loaderFile, name.constData(), false, false);
  if (!TargetInterface::verify(loaderFile, name.constData(), false, false))
    throw HException("Loader verify failed");
  const uint32_t entry = loaderFile->entryPoint();
  loader->startLoader(entry, loaderParameterGiven, loaderParameter, (entry & 1) != 0);
  loaderRunning = true;
}

void ARMTargetInterface::stopLoader()
{
  if (loaderDebugAccess) {
    loaderDebugAccess = false;
    endDebugAccess(0);
    return;
  }
  ARMChannelMemoryInterface *loader = hasLoader() ? static_cast<ARMChannelMemoryInterface *>(loaderMemory) : nullptr;
  if (!loader)
    return;
  loaderRunning = false;
  // The target is reset or stopped and the loader's RAM written back even
  // when the loader fails to stop.
  std::exception_ptr failure;
  try {
    loader->stopLoader();
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    if (resetAfterLoaderDownload)
      reset(true, false);
    else
      stop();
    if (loader->windowOverwritten())
      loader->restoreWindow();
  } catch (...) {
    if (!failure)
      failure = std::current_exception();
  }
  if (failure)
    std::rethrow_exception(failure);
}
