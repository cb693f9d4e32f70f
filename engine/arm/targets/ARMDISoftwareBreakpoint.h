// A software breakpoint whose instruction words are the pattern the ARM7 and ARM9 debug logic watches for.
#ifndef MORVALEN_ARMDISOFTWAREBREAKPOINT_H
#define MORVALEN_ARMDISOFTWAREBREAKPOINT_H

#include "ARMSoftwareBreakpoint.h"

class ARMDISoftwareBreakpoint : public ARMSoftwareBreakpoint
{
public:
  using ARMSoftwareBreakpoint::ARMSoftwareBreakpoint;
  ~ARMDISoftwareBreakpoint() override;

  uint32_t armInstruction() const override { return 0xDFFFDFFF; }
  uint32_t thumbInstruction() const override { return 0xDFFF; }
};

#endif
