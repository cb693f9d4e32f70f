#include "CM3BaseSimulator.h"

#include <cstdio>
#include <cstring>

#include "HException.h"

CM3BaseSimulator::CM3BaseSimulator(ARMSimulatorMemoryInterface *memory_, int architecture_, int coreType_,
                                   bool hasFPU_, bool hasSecurityExtension_, bool bigEndian_)
  : BaseSimulator(false, memory_, bigEndian_),
    CM3Simulator(&(BaseSimulator::registers), architecture_, coreType_, bigEndian_, hasFPU_, hasSecurityExtension_),
    registerFile(BaseSimulator::registers)
{
}

void CM3BaseSimulator::notifyDataAccess(uint32_t address, uint32_t value, uint32_t size, bool isRead)
{
  if (dataBreakpointCount)
    ARMInstructionSetSimulatorWithRegisters::notifyDataAccess(address, value, size, isRead);
}

bool CM3BaseSimulator::refuseUnalignedAccess(uint32_t)
{
  bool allowed = false;
  if (!(scsWord(CCR) & 0x8u)) {
    if (wideInstruction) {
      static const uint32_t kPatterns[6] = {0xF850, 0xF830, 0xF8A0, 0xF820, 0xF8C0, 0xF840};
      for (uint32_t p : kPatterns)
        if ((firstHalf & p) == p)
          allowed = true;
    } else {
      const uint32_t top = (currentInstruction >> 12) & 15, op = (currentInstruction >> 9) & 7;
      allowed = top == 6 || top == 8 || top == 9 ||
                (top == 5 && (op == 0 || op == 1 || op == 4 || op == 5 || op == 7));
    }
  }
  if (allowed)
    return false;
  if (scsWord(CFSR) == 0)
    raiseUsageFault(8);
  return true;
}

bool CM3BaseSimulator::supportsUnalignedAccess()
{
  // v8-M Mainline carries out unaligned accesses like v7-M.
  return architecture == v7M || architecture == v7EM || architecture == v8M_Mainline;
}

// ---------------------------------------------------------------------------
// System control space

uint32_t CM3BaseSimulator::scsRead(uint32_t address, uint32_t size)
{
  const uint32_t offset = address - scsBase;
  if (offset + size > sizeof scs)
    return 0;
  uint32_t value = 0;
  for (uint32_t i = 0; i < size; ++i)
    value |= (uint32_t)scs[offset + i] << (8 * i);
  return value;
}

void CM3BaseSimulator::scsWrite(uint32_t address, uint32_t value, uint32_t size)
{
  const uint32_t offset = address - scsBase;
  if (address < 0xE0000400u) {
    const uint32_t port = (address >> 2) & 0xFF;
    if ((scs[ITMTraceEnable - scsBase + (port >> 3)] >> (port & 7)) & 1)
      traceEvent(4, port, size, value, 0, 0, 1);
    return;
  }
  if (address == SYST_CVR && size == 4) {
    setSCS(SYST_CVR, 0);
    setSCS(SYST_CSR, scsWord(SYST_CSR) & ~0x10000u);
    return;
  }
  if (offset + size > sizeof scs)
    return;
  for (uint32_t i = 0; i < size; ++i)
    scs[offset + i] = (uint8_t)(value >> (8 * i));
}

bool CM3BaseSimulator::bitBandTarget(uint32_t address, uint32_t &word, uint32_t &bit)
{
  uint32_t aliasBase, regionBase;
  if (address >= 0x22000000u && address < 0x24000000u) {
    aliasBase = 0x22000000u;
    regionBase = 0x20000000u;
  } else if (address >= 0x42000000u && address < 0x44000000u) {
    aliasBase = 0x42000000u;
    regionBase = 0x40000000u;
  } else {
    return false;
  }
  word = regionBase + (((address - aliasBase) >> 5) & ~3u);
  bit = (address >> 2) & 31;
  return true;
}

// ---------------------------------------------------------------------------
// Direct windows on the default plug-in's memory

bool CM3BaseSimulator::openWindow(DirectWindow &window, uint32_t address, uint32_t length)
{
  if (memory != directMemory || (directRegions && directRegions->generation() != directGeneration)) {
    directMemory = memory;
    directRegions = memory ? dynamic_cast<ARMSimulatorMemoryRegions *>(memory) : nullptr;
    directGeneration = directRegions ? directRegions->generation() : 0;
    fetchWindow = loadWindow = storeWindow = DirectWindow();
  }
  window = DirectWindow();
  SimulatorFlatMemory *flat = directRegions ? directRegions->flatMemory() : nullptr;
  if (!flat)
    return false;
  directBigEndian = flat->isBigEndian();
  window.data = flat->regionAt(address, window.base, window.size, window.readOnly);
  // No window on a region that shares addresses with the system control
  // space or a bit-band alias, so that a window hit needs no other test.
  const uint64_t end = uint64_t(window.base) + window.size;
  const auto overlaps = [&](uint64_t first, uint64_t last) { return window.base < last && first < end; };
  if (window.data && (overlaps(scsBase, scsEnd) || overlaps(0x22000000u, 0x24000000u) ||
                      overlaps(0x42000000u, 0x44000000u)))
    window.data = nullptr;
  if (!window.data) {
    window = DirectWindow();
    return false;
  }
  return inWindow(window, address, length);
}

uint32_t CM3BaseSimulator::windowRead(const DirectWindow &window, uint32_t address, uint32_t size) const
{
  const uint8_t *p = window.data + (address - window.base);
  if (size == 1)
    return p[0];
  if (size == 2)
    return directBigEndian ? uint32_t((p[0] << 8) | p[1]) : uint32_t(p[0] | (p[1] << 8));
  uint32_t v;
  std::memcpy(&v, p, 4);
  return directBigEndian ? __builtin_bswap32(v) : v;
}

void CM3BaseSimulator::windowWrite(const DirectWindow &window, uint32_t address, uint32_t value, uint32_t size) const
{
  uint8_t *p = window.data + (address - window.base);
  if (size == 1) {
    p[0] = uint8_t(value);
  } else if (size == 2) {
    p[directBigEndian ? 1 : 0] = uint8_t(value);
    p[directBigEndian ? 0 : 1] = uint8_t(value >> 8);
  } else {
    const uint32_t v = directBigEndian ? __builtin_bswap32(value) : value;
    std::memcpy(p, &v, 4);
  }
}

// ---------------------------------------------------------------------------
// Core accesses

uint32_t CM3BaseSimulator::load(uint32_t address, uint32_t size)
{
  // Aligned and without data breakpoints, an access to the default
  // plug-in's memory is its plug-in call done in place (a window never
  // holds system control space or bit-band addresses).
  if (!dataBreakpointCount && !(address & (size - 1)) && inWindow(loadWindow, address, size))
    return windowRead(loadWindow, address, size);
  if (address >= scsBase && address < scsEnd)
    return scsRead(address, size);
  uint32_t value = 0;
  uint32_t word, bit;
  if (hasBitBand() && bitBandTarget(address, word, bit)) {
    if (address & 3)
      return 0;
    if (!memory || !memory->readWord(word, &value)) {
      if (stopOnMemoryError & 4)
        throw MemoryError{4, address, size};
      return 0;
    }
    value = (value >> bit) & 1;
    notifyDataAccess(address, value, size, true);
    return value;
  }
  if (!dataBreakpointCount && !(address & (size - 1)) && openWindow(loadWindow, address, size))
    return windowRead(loadWindow, address, size);
  const bool ok = size == 1 ? coreReadByte(address, value)
                            : size == 2 ? coreReadHalfword(address, value) : coreReadWord(address, value);
  if (!ok) {
    if (stopOnMemoryError & 4)
      throw MemoryError{4, address, size};
    return 0;
  }
  return value;
}

void CM3BaseSimulator::store(uint32_t address, uint32_t value, uint32_t size)
{
  if (!dataBreakpointCount && !(address & (size - 1)) && inWindow(storeWindow, address, size) &&
      !storeWindow.readOnly) {
    windowWrite(storeWindow, address, value, size);
    return;
  }
  if (address >= scsBase && address < scsEnd) {
    scsWrite(address, value, size);
    return;
  }
  uint32_t word, bit;
  if (hasBitBand() && bitBandTarget(address, word, bit)) {
    if (address & 3)
      return;
    uint32_t old;
    if (!memory || !memory->readWord(word, &old) ||
        !memory->writeWord(word, (value & 1) ? old | (1u << bit) : old & ~(1u << bit))) {
      if (stopOnMemoryError & 2)
        throw MemoryError{2, address, size};
      return;
    }
    notifyDataAccess(address, value, size, false);
    return;
  }
  if (!dataBreakpointCount && !(address & (size - 1)) && openWindow(storeWindow, address, size) &&
      !storeWindow.readOnly) {
    windowWrite(storeWindow, address, value, size);
    return;
  }
  const bool ok = size == 1 ? coreWriteByte(address, value)
                            : size == 2 ? coreWriteHalfword(address, value) : coreWriteWord(address, value);
  if (!ok && (stopOnMemoryError & 2))
    throw MemoryError{2, address, size};
}

void CM3BaseSimulator::writeByte(uint32_t address, uint32_t value) { store(address, value & 0xFF, 1); }
void CM3BaseSimulator::writeHalfword(uint32_t address, uint32_t value) { store(address, value & 0xFFFF, 2); }
void CM3BaseSimulator::writeWord(uint32_t address, uint32_t value) { store(address, value, 4); }
uint32_t CM3BaseSimulator::readByte(uint32_t address) { return load(address, 1); }
uint32_t CM3BaseSimulator::readHalfword(uint32_t address) { return load(address, 2); }
uint32_t CM3BaseSimulator::readWord(uint32_t address) { return load(address, 4); }

bool CM3BaseSimulator::systemReadWord(uint32_t address, uint32_t &value)
{
  if (address >= scsBase && address < scsEnd) {
    value = scsRead(address, 4);
    return true;
  }
  return memory && memory->readWord(address & ~3u, &value);
}

bool CM3BaseSimulator::systemWriteWord(uint32_t address, uint32_t value)
{
  if (address >= scsBase && address < scsEnd)
    return false;
  return memory && memory->writeWord(address & ~3u, value);
}

bool CM3BaseSimulator::fetchHalfword(uint32_t address, uint32_t &halfword)
{
  if (!(address < 0x40000000u || (address >= 0x60000000u && address < 0xA0000000u)))
    return false;
  const uint32_t aligned = address & ~1u;
  if (inWindow(fetchWindow, aligned, 2) || openWindow(fetchWindow, aligned, 2)) {
    halfword = windowRead(fetchWindow, aligned, 2);
    // The step's own fast path takes the region when all of it lies where
    // instructions may be fetched from.
    const uint64_t end = uint64_t(fetchWindow.base) + fetchWindow.size;
    if (end <= 0x40000000u || (fetchWindow.base >= 0x60000000u && end <= 0xA0000000u)) {
      directFetch.data = fetchWindow.data;
      directFetch.base = fetchWindow.base;
      directFetch.size = fetchWindow.size;
      directFetch.bigEndian = directBigEndian;
      directFetch.owner = &memory;
      directFetch.ownerValue = directMemory;
      directFetch.generation = directRegions->generationCounter();
      directFetch.generationValue = directGeneration;
    }
    return true;
  }
  return coreFetchHalfword(address, halfword);
}

// ---------------------------------------------------------------------------
// Debugger accesses

bool CM3BaseSimulator::debugReadMemory(uint32_t address, uint32_t length, uint8_t *buffer)
{
  bool ok = true;
  for (uint32_t i = 0; i < length; ++i) {
    const uint32_t a = address + i;
    uint32_t word, bit, value = 0;
    if (a >= scsBase && a < scsEnd) {
      buffer[i] = scs[a - scsBase];
      continue;
    }
    if (hasBitBand() && bitBandTarget(a, word, bit)) {
      buffer[i] = (uint8_t)((a & 3) == 0 && memory && memory->readWord(word, &value) ? (value >> bit) & 1 : 0);
      continue;
    }
    uint8_t byte = 0;
    if (!memory || !memory->readByte(a, &byte)) {
      buffer[i] = 0xCD;
      ok = false;
    } else {
      buffer[i] = byte;
    }
  }
  return ok;
}

bool CM3BaseSimulator::debugWriteMemory(uint32_t address, uint32_t length, const uint8_t *buffer)
{
  for (uint32_t i = 0; i < length; ++i) {
    const uint32_t a = address + i;
    if (a >= scsBase && a < scsEnd) {
      scs[a - scsBase] = buffer[i];
      continue;
    }
    uint32_t word, bit, old;
    if (hasBitBand() && bitBandTarget(a, word, bit)) {
      if ((a & 3) == 0 && memory && memory->readWord(word, &old))
        memory->writeWord(word, (buffer[i] & 1) ? old | (1u << bit) : old & ~(1u << bit));
      continue;
    }
    if (!memory || !memory->writeBytes(a, 1, buffer + i)) {
      char text[128];
      std::snprintf(text, sizeof text, "Simulator memory write 0x%08x-0x%08x failed", address,
                    (uint32_t)(address + length - 1));
      throw HException(text);
    }
  }
  return true;
}
