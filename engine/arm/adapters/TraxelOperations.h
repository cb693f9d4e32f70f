// The engine operations of the Traxel USB probe: byte commands over a USB
// bulk link; one command carries a TMS and a TDI bit stream of equal length
// and returns the TDO bits.  Everything above the scans comes from the
// generic adapter layer.  JTAG only.
#ifndef MORVALEN_TRAXELOPERATIONS_H
#define MORVALEN_TRAXELOPERATIONS_H

#include <string>

#include "ARMDState.h"
#include "UsbDeviceSelection.h"

enum { TraxelVersionLimit = 254 };

void installTraxelOperations(ARMDState *s, const ARMDConfig *config, const UsbDeviceInfo &device);
// The probe's last version text (at most TraxelVersionLimit bytes kept).
std::string Traxel_version(const ARMDState *s);

#endif
