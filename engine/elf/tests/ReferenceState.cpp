/*
 * Turns one recorded stop into the registers, memory and CFA that a debugger reads. Memory looks
 * in the RAM dump first and then in the program image, and the CFA is worked out from the
 * program's frame rules and the recorded registers, independently of gdb's own value.
 */
#include "ReferenceState.h"

#include "CallFrameInformation.h"
#include "DwarfInformation.h"
#include "ElfDwarfFile.h"
#include "ElfFile.h"
#include "ReferenceDebugger.h"

#include <cstring>

namespace rig
{
ReferenceMemory::ReferenceMemory(ElfFile *elf, const QByteArray &ram, uint32_t ramStart)
  : TargetMemoryInterface(false, 4, false), ram(ram), ramStart(ramStart), elf(elf)
{
  // The range's last address is inclusive: 0x10000 bytes from 0x20000000 end at 0x2000FFFF. An
  // empty dump would put the end before the start, so it adds no range.
  if (!ram.isEmpty())
    accessibleRanges().addRange(ramStart, ramStart + uint32_t(ram.size()) - 1, false);
}

void ReferenceMemory::writeBytes(unsigned address, unsigned length, const unsigned char *data)
{
  for (unsigned i = 0; i < length; ++i) {
    // 64-bit sums keep an address near 0xFFFFFFFF from wrapping to 0. Bytes outside RAM are
    // dropped one by one: four bytes at 0x2000FFFE store two.
    const uint64_t at = uint64_t(address) + i;
    if (at >= ramStart && at < uint64_t(ramStart) + uint64_t(ram.size()))
      ram[int(at - ramStart)] = char(data[i]);
  }
}

bool ReferenceMemory::readBytes(unsigned address, unsigned length, unsigned char *data)
{
  const uint64_t end = uint64_t(address) + length;
  // RAM answers only when it holds the whole read; a read is never put together from RAM and
  // image.
  if (address >= ramStart && end <= uint64_t(ramStart) + uint64_t(ram.size())) {
    std::memcpy(data, ram.constData() + (address - ramStart), length);
    return true;
  }
  // Everything else comes from the program image, which must hold all of it.
  unsigned char *image = elf->readMemory(address, length, true);
  if (!image)
    return false;
  std::memcpy(data, image, length);
  return true;
}

ReferenceState::ReferenceState(const QString &elfPath, const Stop &stop, uint32_t ramStart)
  : loadFile(std::make_unique<ThumbElfDwarfFile>(Path(elfPath))), stopState(stop)
{
  // The file must be open before its ElfFile is handed to the memory, which keeps that pointer.
  loadFile->open(true, 0, false, false, true);
  targetMemory = std::make_unique<ReferenceMemory>(loadFile->elfFile(), stop.ram, ramStart);
  // The order sets the register numbers. A register missing from the stop becomes 0, so the table
  // has 17 entries regardless.
  static const char *const names[] = {"r0", "r1", "r2", "r3",  "r4",  "r5", "r6", "r7",  "r8",
                                      "r9", "r10", "r11", "r12", "sp", "lr", "pc", "xpsr"};
  for (const char *name : names)
    registerTable.push_back(stop.reg(name));
}

ReferenceState::~ReferenceState() = default;

ElfFile &ReferenceState::elf() const
{
  return *loadFile->elfFile();
}

DwarfInformation &ReferenceState::dwarf() const
{
  return *loadFile->dwarfInformation();
}

uint32_t ReferenceState::reg(int number) const
{
  return number >= 0 && size_t(number) < registerTable.size() ? registerTable[size_t(number)] : 0;
}

uint32_t ReferenceState::cfa() const
{
  CallFrameInformation &frames = dwarf().frames;
  // The rules are chosen by the pc first, and cfaRule() is read after that succeeded.
  if (!frames.rulesForAddress(reg(15)))
    return 0xFFFFFFFFu;
  const RegisterRule &rule = frames.cfaRule();
  if (rule.kind != RegisterRule::RegisterOffset)
    return 0xFFFFFFFFu;
  // With the rule r13 plus 8 and sp at 0x2000ffe0 the CFA is 0x2000ffe8. The unsigned sum also
  // handles a negative offset by wrapping.
  return reg(rule.reg) + uint32_t(rule.offset);
}
}
