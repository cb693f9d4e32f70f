// The engine operations of JTAG adapters built on the FTDI FT2232 family in
// MPSSE mode: pins, clocks, scans and resets become MPSSE command bytes
// collected in a buffer and sent through the FTDI data link in large
// writes; a reply is read only when an operation needs one.  Everything
// above the scans comes from the generic adapter layer.
#ifndef MORVALEN_FT2232OPERATIONS_H
#define MORVALEN_FT2232OPERATIONS_H

#include <QString>
#include <cstdint>

#include "ARMDState.h"

// The seventeen pin words of an adapter, in this order.
struct FT2232Pins
{
  uint16_t outputValue = 0, outputDirection = 0, outputValue2 = 0;
  uint16_t trstMask = 0, trstXORMask = 0, srstMask = 0, srstXORMask = 0;
  uint16_t swdEnableMask = 0, swdEnableXORMask = 0, swdDirectionMask = 0, swdDirectionXORMask = 0;
  uint16_t connectedLedMask = 0, connectedLedXORMask = 0, runningLedMask = 0, runningLedXORMask = 0;
  uint16_t disconnectedOutputValue = 0, disconnectedOutputDirection = 0;
};

// Installs the operations and creates the FTDI link for the device (the
// serial number empty: the first one) and channel (0 A, 1 B); the link's
// errors propagate and leave no link.
void installFT2232Operations(ARMDState *s, const ARMDConfig *config, uint16_t vendorId, uint16_t productId,
                             const QString &serialNumber, const FT2232Pins &pins, int channel);
QString ft2232SerialNumber(ARMDState *s);
// The pin words the driver holds now (for the tests and the interfaces).
FT2232Pins ft2232Pins(const ARMDState *s);
// The MPSSE chip type of the link (6 to 8 the high-speed chips).
int ft2232ChipType(const ARMDState *s);

#endif
