#pragma once

// A small ELF program loaded into a target's DLC region, whose variables and
// functions are then reached by symbol name.

#include <QString>

#include <cstdint>
#include <memory>

class ElfFile;
class ElfSymbol;
class HDataLinkDLC;

class ELFHDataLinkDLC
{
public:
  // Loads .text, .rodata and .data and clears .bss in the region; throws
  // HException when the region is empty or a section does not fit in it.
  ELFHDataLinkDLC(HDataLinkDLC *link, uint32_t imageSize, const unsigned char *image);
  virtual ~ELFHDataLinkDLC();

  uint32_t callSymbol(const QString &name, uint32_t a1 = 0, uint32_t a2 = 0, uint32_t a3 = 0, uint32_t a4 = 0);
  uint32_t symbolSize(const QString &name);
  unsigned readSymbol(const QString &name, uint32_t length, unsigned char *buffer, uint32_t offset = 0);
  unsigned writeSymbol(const QString &name, uint32_t length, const unsigned char *data, uint32_t offset = 0);
  uint32_t writeAndCall(const QString &writeName, uint32_t writeLength, const unsigned char *data, uint32_t offset,
                        const QString &callName, uint32_t a1, uint32_t a2, uint32_t a3, uint32_t a4);
  void writeAndCallNoReply(const QString &writeName, uint32_t writeLength, const unsigned char *data,
                           uint32_t offset, const QString &callName, uint32_t a1, uint32_t a2, uint32_t a3,
                           uint32_t a4);
  uint32_t callAndRead(const QString &callName, uint32_t a1, uint32_t a2, uint32_t a3, uint32_t a4,
                       const QString &readName, uint32_t readLength, unsigned char *buffer, uint32_t offset);
  uint32_t writeCallAndRead(const QString &writeName, uint32_t writeLength, const unsigned char *data,
                            uint32_t writeOffset, const QString &callName, uint32_t a1, uint32_t a2, uint32_t a3,
                            uint32_t a4, const QString &readName, uint32_t readLength, unsigned char *buffer,
                            uint32_t readOffset);

  // The address a call of the symbol enters: +1 for a Thumb function.
  static uint32_t callAddressOf(const ElfSymbol &symbol);
  // The symbol's address without the Thumb bit.
  static uint32_t addressOf(const ElfSymbol &symbol);

private:
  ElfSymbol *symbol(const QString &name, const char *missing) const;
  void pokeSection(const QString &name);
  uint32_t checkedTransact(uint32_t writeAddress, uint32_t writeLength, const unsigned char *data, uint32_t call,
                           uint32_t a1, uint32_t a2, uint32_t a3, uint32_t a4, uint32_t readAddress,
                           uint32_t readLength, unsigned char *buffer);

  std::unique_ptr<ElfFile> elf;
  HDataLinkDLC *link;
  uint32_t regionStart = 0, regionSize = 0;
};
