#pragma once

#include "ReferenceRig.h"
#include "TargetMemoryInterface.h"

#include <cstdint>
#include <memory>

class DwarfInformation;
class ElfDwarfFile;
class ElfFile;

namespace rig
{
// Target memory of one reference stop: RAM as gdb dumped it, and the
// program image (flash) from the ELF file; every other address reads as
// inaccessible.  Writes land in the copy of RAM.
class ReferenceMemory : public TargetMemoryInterface
{
public:
  ReferenceMemory(ElfFile *elf, const QByteArray &ram, uint32_t ramStart);
  void writeBytes(unsigned address, unsigned length, const unsigned char *data) override;
  bool readBytes(unsigned address, unsigned length, unsigned char *data) override;

  QByteArray ram;
  uint32_t ramStart;

private:
  ElfFile *elf;
};

// A loaded reference program with one of its stops.
class ReferenceState
{
public:
  // Opens the ELF file with its DWARF information; throws what the loader
  // throws.
  ReferenceState(const QString &elfPath, const Stop &stop, uint32_t ramStart);
  ~ReferenceState();

  ElfDwarfFile &file() const { return *loadFile; }
  ElfFile &elf() const;
  DwarfInformation &dwarf() const;
  ReferenceMemory &memory() { return *targetMemory; }
  const Stop &stop() const { return stopState; }

  // r0..r15 (r13 sp, r14 lr, r15 pc) and xPSR, in DWARF register order.
  uint32_t reg(int number) const;
  const std::vector<uint32_t> &registers() const { return registerTable; }
  // The canonical frame address by the ".debug_frame" rules at the pc;
  // 0xFFFFFFFF when no rule covers the pc.
  uint32_t cfa() const;

private:
  std::unique_ptr<ElfDwarfFile> loadFile;
  std::unique_ptr<ReferenceMemory> targetMemory;
  Stop stopState;
  std::vector<uint32_t> registerTable;
};
}
