#include "ARMTargetInterfaceRegisters.h"

#include "ARMDebugInterface.h"

ARMTargetInterfaceRegisters::ARMTargetInterfaceRegisters(ARMDebugInterface *debugInterface)
    : backing(debugInterface)
{
}

ARMTargetInterfaceRegisters::~ARMTargetInterfaceRegisters() = default;

uint32_t ARMTargetInterfaceRegisters::readRegister(int number)
{
  if (number < 0 || number >= valueCount)
    return 0;
  if (backing)
    backing->readRegister(number, *this);
  return values[number];
}

void ARMTargetInterfaceRegisters::writeRegister(int number, uint32_t value)
{
  if (number < 0 || number >= valueCount)
    return;
  values[number] = value;
  if (backing)
    backing->writeRegister(number, value);
}
