// The engine operations of the ZY1000, a network JTAG adapter driven by
// writing and reading the 32-bit registers of its JTAG engine over TCP.
// Pin, clock, reset and scan operations become a stream of register
// commands collected in a buffer and sent when a result is needed or the
// buffer is full; everything above the scans comes from the generic
// adapter layer.  JTAG only.
#ifndef MORVALEN_ZY1000OPERATIONS_H
#define MORVALEN_ZY1000OPERATIONS_H

#include <QString>

#include "ARMDState.h"

// Installs the operations and connects the link to host and port; the
// link's errors propagate (the record keeps no link then).
void ARMD_initZY1000Operations(ARMDState *s, const ARMDConfig *config, const QString &host, int port);

enum : uint32_t { ZY1000_Sync = 0x02000000u, ZY1000_Read = 0x08000000u };

#endif
