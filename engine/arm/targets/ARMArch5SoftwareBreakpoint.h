// A software breakpoint whose instruction words are BKPT #0 in both states.
#ifndef MORVALEN_ARMARCH5SOFTWAREBREAKPOINT_H
#define MORVALEN_ARMARCH5SOFTWAREBREAKPOINT_H

#include "ARMSoftwareBreakpoint.h"

class ARMArch5SoftwareBreakpoint : public ARMSoftwareBreakpoint
{
public:
  using ARMSoftwareBreakpoint::ARMSoftwareBreakpoint;
  ~ARMArch5SoftwareBreakpoint() override;

  uint32_t armInstruction() const override { return 0xE1200070; }
  uint32_t thumbInstruction() const override { return 0xBE00; }
};

#endif
