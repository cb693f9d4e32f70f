// The oldest ZephConnect model's protocol: fixed 64-byte command packets
// with big-endian fields over the USB bulk link, bulk data in transfers
// padded to multiples of 64 bytes.  The set-up installs its commands over
// the engine's defaults, which then run everything else on the pins.
#ifndef MORVALEN_ZEPHCONNECTANCIENTPROTOCOL_H
#define MORVALEN_ZEPHCONNECTANCIENTPROTOCOL_H

#include <cstdint>

#include "ARMDState.h"

// The adapter is opened by ARMD_open with its serial number as the device
// text (empty: the one attached).  ARMD_open's info receives the first
// eight bytes of the adapter's information record: firmware kind
// (bytes 0-1), major and minor version (2-3, 4-5), feature mask (6-7),
// each big-endian.
void ARMD_initAncientOperations(ARMDState *s);

// The ARM7/ARM9 and XScale commands (6, 9 to 36) in the table; part of
// ARMD_initAncientOperations.
void ARMD_initAncientCoreOperations(ARMDState *s);

// The information record read at the last open.
const uint16_t *zephConnectAncientInformation();

// Commands of the ARM7 and ARM9 family, ready for their table entries.
// Core registers go in packets of at most 14 words (17) and come back in
// at most 16 (18); a request for more is split.  Word reads and writes
// are split at 4096 words, the address advanced by each piece.  The DCC
// read takes at most the words asked for, whatever the adapter claims.
int zephConnectAncientWriteCoreRegisters(ARMDState *s, int base, int count, uint16_t mask, const uint32_t *values);
int zephConnectAncientReadCoreRegisters(ARMDState *s, int base, int count, uint16_t mask, uint32_t *values);
int zephConnectAncientReadWords(ARMDState *s, uint32_t address, int count, uint32_t *words);
int zephConnectAncientWriteWords(ARMDState *s, uint32_t address, int count, const uint32_t *words);
int zephConnectAncientDCCReadWords(ARMDState *s, int count, uint32_t *words);

#endif
