// The default memory simulation library: its two entry points hand out and
// take back an ARMSimulatorMemoryRegions.
#include "ARMSimulatorMemoryRegions.h"

extern "C" __attribute__((visibility("default"))) ARMSimulatorMemoryInterface *AllocateARMSimulatorMemoryInterface()
{
  return new ARMSimulatorMemoryRegions;
}

extern "C" __attribute__((visibility("default"))) void
ReleaseARMSimulatorMemoryInterface(ARMSimulatorMemoryInterface *memory)
{
  delete static_cast<ARMSimulatorMemoryRegions *>(memory);
}
