// The data memory seen by executing instructions.  Alignment, translation
// and failures belong to the implementation; a failing access may throw
// MemoryError (SimulatorExceptions.h), which the core lets pass.
#ifndef MORVALEN_INSTRUCTIONSETSIMULATORMEMORYINTERFACE_H
#define MORVALEN_INSTRUCTIONSETSIMULATORMEMORYINTERFACE_H

#include <cstdint>

class InstructionSetSimulatorMemoryInterface
{
public:
  virtual ~InstructionSetSimulatorMemoryInterface() = default;
  virtual void writeByte(uint32_t address, uint32_t value) = 0;
  virtual void writeHalfword(uint32_t address, uint32_t value) = 0;
  virtual void writeWord(uint32_t address, uint32_t value) = 0;
  virtual uint32_t readByte(uint32_t address) = 0;
  virtual uint32_t readHalfword(uint32_t address) = 0;
  virtual uint32_t readWord(uint32_t address) = 0;
};

#endif
