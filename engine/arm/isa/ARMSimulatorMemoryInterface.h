// The memory plug-in of the instruction-set simulator: a shared library
// loaded at run time that models the memory behind a simulated machine.
//
// The library exports two C functions:
//   ARMSimulatorMemoryInterface *AllocateARMSimulatorMemoryInterface();
//   void ReleaseARMSimulatorMemoryInterface(ARMSimulatorMemoryInterface *);
// The object's table of virtual operations is laid out in the order below;
// every operation answers non-zero on success and 0 on failure.  An access
// that no memory region holds fails: it is a fault of the simulated
// machine, never an access to host memory.
#ifndef MORVALEN_ARMSIMULATORMEMORYINTERFACE_H
#define MORVALEN_ARMSIMULATORMEMORYINTERFACE_H

#include <cstdint>

class ARMSimulatorMemoryInterface
{
public:
  // littleEndian: 1 for a little-endian target; argv: count (at most 256)
  // zero-terminated items of the memory simulation parameter.  0 rejects
  // the parameter.
  virtual int initialise(int littleEndian, int count, const char *const *argv) = 0;
  virtual int reset() = 0;
  // Erases [start, end] (inclusive).
  virtual int erase(uint32_t start, uint32_t end) = 0;
  virtual int eraseAll() = 0;
  // Core stores; halfword addresses are even, word addresses multiples of 4.
  virtual int writeByte(uint32_t address, uint32_t value) = 0;
  virtual int writeHalfword(uint32_t address, uint32_t value) = 0;
  virtual int writeWord(uint32_t address, uint32_t value) = 0;
  // Core loads and instruction fetch.
  virtual int readByte(uint32_t address, uint8_t *value) = 0;
  virtual int readHalfword(uint32_t address, uint16_t *value) = 0;
  virtual int readWord(uint32_t address, uint32_t *value) = 0;
  // Debugger accesses and unaligned core accesses: consecutive bytes.
  virtual int writeBytes(uint32_t address, uint32_t length, const uint8_t *source) = 0;
  virtual int readBytes(uint32_t address, uint32_t length, uint8_t *destination) = 0;
  // Before every instruction of the ARM machine: 1 requests IRQ, 2 FIQ,
  // anything else nothing.
  virtual int pollInterrupt(uint32_t cycleCount) = 0;

protected:
  // Released through ReleaseARMSimulatorMemoryInterface, never deleted by
  // the host.
  ~ARMSimulatorMemoryInterface() = default;
};

extern "C" {
typedef ARMSimulatorMemoryInterface *(*AllocateARMSimulatorMemoryInterfaceFunction)();
typedef void (*ReleaseARMSimulatorMemoryInterfaceFunction)(ARMSimulatorMemoryInterface *);
}

#endif
