#include "CM3BaseSimulator.h"

#include <cstdio>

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
// Core accesses

uint32_t CM3BaseSimulator::load(uint32_t address, uint32_t size)
{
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
