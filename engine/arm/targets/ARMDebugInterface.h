// The part of an ARM core debug interface that the register cache and the
// software breakpoints drive: register transfer and the word and halfword
// memory accesses of breakpoint insertion.  Concrete debug interfaces of the
// hardware connections derive from it.
#ifndef MORVALEN_ARMDEBUGINTERFACE_H
#define MORVALEN_ARMDEBUGINTERFACE_H

#include <cstdint>

class ARMRegisters;

class ARMDebugInterface
{
public:
  virtual ~ARMDebugInterface();

  // Brings register `number` of the core into `cache` (numbering of
  // ARMRegisters).
  virtual void readRegister(int number, ARMRegisters &cache) = 0;
  // Writes register `number` of the core.
  virtual void writeRegister(int number, uint32_t value) = 0;

  virtual void writeWord(uint32_t address, uint32_t value) = 0;
  virtual void writeHalfword(uint32_t address, uint32_t value) = 0;
  virtual uint32_t readHalfword(uint32_t address) = 0;
  virtual uint32_t peekWord(uint32_t address) = 0;
  // writeWord when isWord, else writeHalfword of the low 16 bits.
  virtual void writeBreakpointInstruction(uint32_t address, uint32_t value, bool isWord);
  // Whether [address, address + length) lies in a read-only (flash)
  // segment of the owning target's memory map; false by default.
  virtual bool isReadOnlyMemory(uint32_t address, uint32_t length);
};

#endif
