#pragma once

#include "ElfDwarfObjectFileInterface.h"

// The summary of an ARM program: the ARM Thumb function type counts as a
// function, the Thumb label type as another symbol.
class ARMElfDwarfObjectFileInterface : public ElfDwarfObjectFileInterface
{
public:
  using ElfDwarfObjectFileInterface::ElfDwarfObjectFileInterface;

  bool symbolKind(unsigned elfType, int &kind) const override;
};
