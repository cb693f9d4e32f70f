#include "ELFHDataLinkDLC.h"

#include "ElfFile.h"
#include "ElfSection.h"
#include "ElfSymbol.h"
#include "HDataLinkDLC.h"
#include "HException.h"

#include <cstring>
#include <vector>

namespace {
const unsigned functionType = 2;  // STT_FUNC
const uint32_t sectionLimit = 64u * 1024 * 1024;
} // namespace

ELFHDataLinkDLC::ELFHDataLinkDLC(HDataLinkDLC *dlc, uint32_t imageSize, const unsigned char *image) : link(dlc)
{
  if (!link->queryRegion(regionStart, regionSize))
    throw HException("the target has no DLC region");
  std::unique_ptr<unsigned char[]> copy(new unsigned char[imageSize ? imageSize : 1]);
  if (imageSize)
    std::memcpy(copy.get(), image, imageSize);
  elf = std::make_unique<ElfFile>(true, false);
  elf->setImage(std::move(copy), imageSize);
  for (const char *name : {".text", ".rodata", ".data", ".bss"})
    pokeSection(QString::fromLatin1(name));
}

ELFHDataLinkDLC::~ELFHDataLinkDLC() = default;

void ELFHDataLinkDLC::pokeSection(const QString &name)
{
  ElfSection *section = elf->sectionByName(name);
  if (!section)
    return;
  const uint32_t address = section->header().sh_addr;
  const uint32_t size = section->header().sh_size;
  const uint64_t end = uint64_t(address) + size;
  if (address < regionStart || end > uint64_t(regionStart) + regionSize)
    throw HException("section won't fit in DLC region");
  if (size > sectionLimit)
    throw HException("section too large for a DLC region");
  std::vector<unsigned char> bytes(size, 0);
  if (name != QLatin1String(".bss")) {
    if (section->contentSize() < size || !section->contents())
      throw HException("section contents outside the ELF image");
    std::memcpy(bytes.data(), section->contents(), size);
  }
  if (link->poke(address, size, bytes.data()) == 0)
    throw HException("HDataLinkDLC::poke failed");
}

uint32_t ELFHDataLinkDLC::addressOf(const ElfSymbol &s)
{
  uint32_t value = s.entry().st_value;
  return s.type() == functionType ? value & ~1u : value;
}

uint32_t ELFHDataLinkDLC::callAddressOf(const ElfSymbol &s)
{
  bool thumb = s.type() == functionType && (s.entry().st_value & 1);
  return addressOf(s) + (thumb ? 1 : 0);
}

ElfSymbol *ELFHDataLinkDLC::symbol(const QString &name, const char *missing) const
{
  ElfSymbol *s = elf->findSymbol(name);
  if (!s)
    throw HException(missing);
  return s;
}

uint32_t ELFHDataLinkDLC::callSymbol(const QString &name, uint32_t a1, uint32_t a2, uint32_t a3, uint32_t a4)
{
  return link->callAddress(callAddressOf(*symbol(name, "symbol not found")), a1, a2, a3, a4);
}

uint32_t ELFHDataLinkDLC::symbolSize(const QString &name)
{
  return symbol(name, "symbol not found")->entry().st_size;
}

unsigned ELFHDataLinkDLC::readSymbol(const QString &name, uint32_t length, unsigned char *buffer, uint32_t offset)
{
  return link->peek(addressOf(*symbol(name, "symbol not found")) + offset, length, buffer);
}

unsigned ELFHDataLinkDLC::writeSymbol(const QString &name, uint32_t length, const unsigned char *data,
                                      uint32_t offset)
{
  return link->poke(addressOf(*symbol(name, "symbol not found")) + offset, length, data);
}

uint32_t ELFHDataLinkDLC::checkedTransact(uint32_t writeAddress, uint32_t writeLength, const unsigned char *data,
                                          uint32_t call, uint32_t a1, uint32_t a2, uint32_t a3, uint32_t a4,
                                          uint32_t readAddress, uint32_t readLength, unsigned char *buffer)
{
  unsigned status = 0, extra = 0;
  uint32_t result = 0;
  link->transact(writeAddress, writeLength, data, &status, call, a1, a2, a3, a4, &result, readAddress, readLength,
                 buffer, &extra);
  // A failed exchange is reported, never returned as a result.
  if (status == 0)
    throw HException("HDataLinkDLC::transact failed");
  return result;
}

uint32_t ELFHDataLinkDLC::writeAndCall(const QString &writeName, uint32_t writeLength, const unsigned char *data,
                                       uint32_t offset, const QString &callName, uint32_t a1, uint32_t a2,
                                       uint32_t a3, uint32_t a4)
{
  uint32_t w = addressOf(*symbol(writeName, "write symbol not found")) + offset;
  uint32_t c = callAddressOf(*symbol(callName, "call symbol not found"));
  return checkedTransact(w, writeLength, data, c, a1, a2, a3, a4, 0, 0, nullptr);
}

void ELFHDataLinkDLC::writeAndCallNoReply(const QString &writeName, uint32_t writeLength, const unsigned char *data,
                                          uint32_t offset, const QString &callName, uint32_t a1, uint32_t a2,
                                          uint32_t a3, uint32_t a4)
{
  uint32_t w = addressOf(*symbol(writeName, "write symbol not found")) + offset;
  uint32_t c = callAddressOf(*symbol(callName, "call symbol not found"));
  link->transact(w, writeLength, data, nullptr, c, a1, a2, a3, a4, nullptr, 0, 0, nullptr, nullptr);
}

uint32_t ELFHDataLinkDLC::callAndRead(const QString &callName, uint32_t a1, uint32_t a2, uint32_t a3, uint32_t a4,
                                      const QString &readName, uint32_t readLength, unsigned char *buffer,
                                      uint32_t offset)
{
  uint32_t c = callAddressOf(*symbol(callName, "call symbol not found"));
  uint32_t r = addressOf(*symbol(readName, "read symbol not found")) + offset;
  return checkedTransact(0, 0, nullptr, c, a1, a2, a3, a4, r, readLength, buffer);
}

uint32_t ELFHDataLinkDLC::writeCallAndRead(const QString &writeName, uint32_t writeLength, const unsigned char *data,
                                           uint32_t writeOffset, const QString &callName, uint32_t a1, uint32_t a2,
                                           uint32_t a3, uint32_t a4, const QString &readName, uint32_t readLength,
                                           unsigned char *buffer, uint32_t readOffset)
{
  uint32_t w = addressOf(*symbol(writeName, "write symbol not found")) + writeOffset;
  uint32_t c = callAddressOf(*symbol(callName, "call symbol not found"));
  uint32_t r = addressOf(*symbol(readName, "read symbol not found")) + readOffset;
  return checkedTransact(w, writeLength, data, c, a1, a2, a3, a4, r, readLength, buffer);
}
