#include "ARMBaseSimulator.h"

#include <cstdio>

#include "HException.h"

ARMBaseSimulator::ARMBaseSimulator(ARMSimulatorMemoryInterface *memory_, int architecture_, int coreType_,
                                   bool bigEndian_, uint32_t cpuIndex_)
  : BaseSimulator(true, memory_, bigEndian_),
    ARMSimulator(&(BaseSimulator::registers), architecture_, coreType_, bigEndian_, cpuIndex_),
    registerFile(BaseSimulator::registers)
{
}

void ARMBaseSimulator::notifyDataAccess(uint32_t address, uint32_t value, uint32_t size, bool isRead)
{
  if (dataBreakpointCount)
    ARMInstructionSetSimulatorWithRegisters::notifyDataAccess(address, value, size, isRead);
}

bool ARMBaseSimulator::readPhysicalWord(uint32_t address, uint32_t &value)
{
  return memory && memory->readWord(address & ~3u, &value);
}

bool ARMBaseSimulator::supportsUnalignedAccess()
{
  return (architecture == v6 || architecture == v7R || architecture == v7A) && (cp15[1024] & (1u << 22));
}

bool ARMBaseSimulator::fault(uint32_t status, uint32_t domain, uint32_t virtualAddress)
{
  cp15[5120] = status | (domain << 4);
  cp15[6144] = virtualAddress;
  return false;
}

bool ARMBaseSimulator::translate(uint32_t size, uint32_t va, uint32_t &physical)
{
  const uint32_t control = cp15[1024];
  if (!(control & 1)) {
    physical = va;
    return true;
  }
  if ((control & 2) && ((size == 2 && (va & 1)) || (size == 4 && (va & 3))))
    return fault(1, 0, va);
  uint32_t first;
  if (!readPhysicalWord((cp15[2048] & 0xFFFFC000u) | ((va >> 18) & 0x3FFCu), first))
    return fault(12, 0, va);
  const uint32_t domain = (first >> 5) & 15;
  uint32_t secondAddress;
  switch (first & 3) {
  case 0: return fault(5, domain, va);
  case 2: physical = (first & 0xFFF00000u) | (va & 0x000FFFFFu); return true;
  case 1: secondAddress = (first & 0xFFFFFC00u) | (((va >> 12) & 0xFF) << 2); break;
  default: secondAddress = (first & 0xFFFFF000u) | (((va >> 10) & 0x3FF) << 2); break;
  }
  uint32_t second;
  if (!readPhysicalWord(secondAddress, second))
    return fault(14, domain, va);
  switch (second & 3) {
  case 0: return fault(7, domain, va);
  case 1: physical = (second & 0xFFFF0000u) | (va & 0xFFFFu); return true;
  case 2: physical = (second & 0xFFFFF000u) | (va & 0xFFFu); return true;
  default: physical = (second & 0xFFFFFC00u) | (va & 0x3FFu); return true;
  }
}

uint32_t ARMBaseSimulator::load(uint32_t address, uint32_t size)
{
  uint32_t physical, value = 0;
  const bool translated = translate(size, address, physical);
  bool ok = translated;
  if (ok)
    ok = size == 1 ? coreReadByte(physical, value)
                   : size == 2 ? coreReadHalfword(physical, value) : coreReadWord(physical, value);
  if (!ok)
    memoryAbort(MemoryError{4, address, size}, !translated);
  return value;
}

void ARMBaseSimulator::store(uint32_t address, uint32_t value, uint32_t size)
{
  uint32_t physical;
  const bool translated = translate(size, address, physical);
  bool ok = translated;
  if (ok)
    ok = size == 1 ? coreWriteByte(physical, value)
                   : size == 2 ? coreWriteHalfword(physical, value) : coreWriteWord(physical, value);
  if (!ok)
    memoryAbort(MemoryError{2, address, size}, !translated);
}

void ARMBaseSimulator::writeByte(uint32_t address, uint32_t value) { store(address, value & 0xFF, 1); }
void ARMBaseSimulator::writeHalfword(uint32_t address, uint32_t value) { store(address, value & 0xFFFF, 2); }
void ARMBaseSimulator::writeWord(uint32_t address, uint32_t value) { store(address, value, 4); }
uint32_t ARMBaseSimulator::readByte(uint32_t address) { return load(address, 1); }
uint32_t ARMBaseSimulator::readHalfword(uint32_t address) { return load(address, 2); }
uint32_t ARMBaseSimulator::readWord(uint32_t address) { return load(address, 4); }

bool ARMBaseSimulator::fetchWord(uint32_t address, uint32_t &word)
{
  uint32_t physical;
  return translate(0, address, physical) && coreFetchWord(physical, word);
}

bool ARMBaseSimulator::fetchHalfword(uint32_t address, uint32_t &halfword)
{
  uint32_t physical;
  return translate(0, address, physical) && coreFetchHalfword(physical, halfword);
}

bool ARMBaseSimulator::debugReadMemory(uint32_t address, uint32_t length, uint8_t *buffer)
{
  bool ok = true;
  for (uint32_t i = 0; i < length; ++i) {
    uint32_t physical;
    uint8_t byte = 0;
    if (translate(0, address + i, physical) && memory && memory->readByte(physical, &byte)) {
      buffer[i] = byte;
    } else {
      buffer[i] = 0xCD;
      ok = false;
    }
  }
  return ok;
}

bool ARMBaseSimulator::debugWriteMemory(uint32_t address, uint32_t length, const uint8_t *buffer)
{
  for (uint32_t i = 0; i < length; ++i) {
    uint32_t physical;
    if (!translate(0, address + i, physical) || !memory || !memory->writeBytes(physical, 1, buffer + i)) {
      char text[128];
      std::snprintf(text, sizeof text, "Simulator memory write 0x%08x-0x%08x failed", address,
                    (uint32_t)(address + length - 1));
      throw HException(text);
    }
  }
  return true;
}
