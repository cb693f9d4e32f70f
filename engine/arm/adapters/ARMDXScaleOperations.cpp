// The XScale debug operations of the engine, over the general scan: the
// instructions SELDCSR, DBGRX, DBGTX and LDIC and their 36- and 33-bit data
// registers (three status bits first, then 32 data bits and one more).
#include "ARMDState.h"

#define OPS s->operations

namespace {

enum : uint32_t { DBGRX = 0x02, LDIC = 0x07, SELDCSR = 0x09, DBGTX = 0x10 };

// Flags of ARMD_shiftInOut2: end the scan in Run-Test/Idle.
constexpr uint32_t toIdle = 4;

int parity32(uint32_t v)
{
  v ^= v >> 16;
  v ^= v >> 8;
  v ^= v >> 4;
  v &= 0xF;
  return (0x6996 >> v) & 1;
}

void put(uint8_t *b, uint32_t value, int lsb, int count)
{
  for (int i = 0; i < count; ++i)
    setScanBit(b, lsb + i, int((value >> i) & 1));
}

uint32_t get(const uint8_t *b, int lsb, int count)
{
  uint32_t v = 0;
  for (int i = 0; i < count; ++i)
    v |= uint32_t(scanBit(b, lsb + i)) << i;
  return v;
}

void xScanIRLong(ARMDState *s, uint32_t instruction)
{
  const int bits = (s->configFlags & ARMD_LongIR) ? 7 : 5;
  uint8_t tdi[1] = {0};
  put(tdi, instruction, 0, bits);
  OPS.ARMD_shiftInOut2(s, bits, 1, tdi, nullptr, 1);
}

void xWriteDCSR(ARMDState *s, int holdReset, int externalBreak, uint32_t value)
{
  OPS.ARMD_scanIRLong(s, SELDCSR);
  uint8_t tdi[5] = {};
  put(tdi, holdReset ? 1 : 0, 1, 1);
  put(tdi, externalBreak ? 1 : 0, 2, 1);
  put(tdi, value, 3, 32);
  OPS.ARMD_shiftInOut2(s, 36, 1, tdi, nullptr, toIdle);
}

void ldicAddress(ARMDState *s, uint32_t command, uint32_t address)
{
  uint8_t tdi[5] = {};
  put(tdi, command, 0, 6);
  put(tdi, address >> 5, 6, 27);
  OPS.ARMD_shiftInOut2(s, 33, 1, tdi, nullptr, toIdle);
}

void xLoadICache(ARMDState *s, uint32_t address, const uint32_t *lines, int count)
{
  OPS.ARMD_scanIRLong(s, LDIC);
  for (int line = 0; line < count; ++line) {
    ldicAddress(s, 0x3, address + 32u * uint32_t(line));
    for (int w = 0; w < 8; ++w) {
      const uint32_t word = lines[8 * line + w];
      uint8_t tdi[5] = {};
      put(tdi, word, 0, 32);
      put(tdi, uint32_t(parity32(word)), 32, 1);
      OPS.ARMD_shiftInOut2(s, 33, 1, tdi, nullptr, toIdle);
    }
  }
}

void xInvalidateICache(ARMDState *s, uint32_t address, int count)
{
  OPS.ARMD_scanIRLong(s, LDIC);
  for (int line = 0; line < count; ++line)
    ldicAddress(s, 0x0, address + 32u * uint32_t(line));
}

int xReadTX(ARMDState *s, int n, uint32_t *words)
{
  OPS.ARMD_scanIRLong(s, DBGTX);
  int done = 0;
  while (done < n) {
    uint8_t tdi[5] = {}, tdo[5] = {};
    OPS.ARMD_shiftInOut2(s, 36, 1, tdi, tdo, 0);
    if (!(get(tdo, 0, 3) & 1))
      break;
    words[done++] = get(tdo, 3, 32);
  }
  return done;
}

int xWriteRX(ARMDState *s, int n, const uint32_t *words)
{
  OPS.ARMD_scanIRLong(s, DBGRX);
  int done = 0;
  while (done < n) {
    // First look whether the core has taken the last word.
    uint8_t tdi[5] = {}, tdo[5] = {};
    OPS.ARMD_shiftInOut2(s, 36, 1, tdi, tdo, 0);
    if (get(tdo, 0, 3) & 1)
      break;
    put(tdi, words[done], 3, 32);
    put(tdi, 1, 35, 1);
    OPS.ARMD_shiftInOut2(s, 36, 1, tdi, nullptr, 0);
    ++done;
  }
  return done;
}

void xWriteRXFast(ARMDState *s, int n, const uint32_t *words)
{
  OPS.ARMD_scanIRLong(s, DBGRX);
  for (int i = 0; i < n; ++i) {
    uint8_t tdi[5] = {};
    put(tdi, words[i], 3, 32);
    put(tdi, 1, 35, 1);
    OPS.ARMD_shiftInOut2(s, 36, 1, tdi, nullptr, 0);
  }
}

} // namespace

void ARMD_initXScaleOperations(ARMDState *s)
{
  ARMDOperations &o = s->operations;
  o.ARMD_scanIRLong = xScanIRLong;
  o.ARMD_xscaleWriteDCSR = xWriteDCSR;
  o.ARMD_xscaleLoadICache = xLoadICache;
  o.ARMD_xscaleInvalidateICache = xInvalidateICache;
  o.ARMD_xscaleReadTX = xReadTX;
  o.ARMD_xscaleWriteRX = xWriteRX;
  o.ARMD_xscaleWriteRXFast = xWriteRXFast;
}
