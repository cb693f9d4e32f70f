// The two values thrown to leave a simulated instruction early.
#ifndef MORVALEN_SIMULATOREXCEPTIONS_H
#define MORVALEN_SIMULATOREXCEPTIONS_H

#include <cstdint>

// A failed access of the simulated machine: kind 1 instruction fetch,
// 2 store, 4 load; size 1, 2 or 4 bytes.
struct MemoryError
{
  uint32_t kind;
  uint32_t address;
  uint32_t size;
};

// Thrown by a machine after it took an exception in the middle of an
// instruction, to abandon the rest of that instruction.
struct ExceptionRaised
{
};

#endif
