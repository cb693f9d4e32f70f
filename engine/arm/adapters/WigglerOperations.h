// The engine operations of a Wiggler-type JTAG cable on a parallel port:
// pins only, bit-banged through ppdev; the engine's TAP layer and defaults
// build everything else on them.
#ifndef MORVALEN_WIGGLEROPERATIONS_H
#define MORVALEN_WIGGLEROPERATIONS_H

#include "ARMDState.h"

enum : uint32_t { Wiggler14Pin = 0x1, WigglerSharing = 0x4, WigglerNSRSTNotInverted = 0x20 };

// variant: 1 the 14-pin header, 0 the 20-pin header.
void ARMD_initWigglerOperations(ARMDState *s, int variant);
// The last byte written to the data register (0 when not open).
uint8_t Wiggler_dataShadow(const ARMDState *s);

#endif
