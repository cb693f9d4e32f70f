// MemoryAccessPort: the memory access port through which the debug logic of
// a hardware connection reaches a core's debug registers and the memory of
// its system.  A debug adapter's engine provides one over the wire; the
// Cortex-M model of the tests provides one in process.  Every access
// answers false when the bus refuses it (nothing is read or written then).
#ifndef MORVALEN_MEMORYACCESSPORT_H
#define MORVALEN_MEMORYACCESSPORT_H

#include <cstddef>
#include <cstdint>

class MemoryAccessPort
{
public:
  virtual ~MemoryAccessPort() = default;
  // One word at a word-aligned address.
  virtual bool readWord(uint32_t address, uint32_t &value) = 0;
  virtual bool writeWord(uint32_t address, uint32_t value) = 0;
  // Consecutive bytes at any alignment.
  virtual bool readBytes(uint32_t address, uint32_t length, uint8_t *buffer) = 0;
  virtual bool writeBytes(uint32_t address, uint32_t length, const uint8_t *data) = 0;
  // The port's BASE register: the address of the first ROM table with the
  // entry-present bits (1 and 0) set.
  virtual uint32_t baseRegister() = 0;
  // Drives the system reset line (true: asserted).
  virtual void setSystemReset(bool asserted) = 0;
  // The bytes the adapter captured from the serial wire output since the
  // last call, at most size of them; 0 when it has no such capture.
  virtual size_t readSerialWireOutput(uint8_t *, size_t) { return 0; }
};

#endif
