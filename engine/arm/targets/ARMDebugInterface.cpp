#include "ARMDebugInterface.h"

ARMDebugInterface::~ARMDebugInterface() = default;

void ARMDebugInterface::writeBreakpointInstruction(uint32_t address, uint32_t value, bool isWord)
{
  if (isWord)
    writeWord(address, value);
  else
    writeHalfword(address, value & 0xFFFF);
}

bool ARMDebugInterface::isReadOnlyMemory(uint32_t, uint32_t)
{
  return false;
}
