// The default operations of the engine: everything built from the pin
// operations of the same table (set TDI and TMS, clock, sample TDO).
#include "ARMDState.h"

#include <cstring>
#include <vector>

namespace {

#define OPS (s->operations)

// ---- Scan-buffer helpers ----------------------------------------------------

// ---- Defaults with nothing to do -------------------------------------------
int dOpen(ARMDState *s, const char *, const ARMDConfig *config, char *)
{
  if (config)
    s->setConfig(*config);
  s->runFlags = 0;
  return 0;
}
int dClose(ARMDState *) { return 0; }
int dConfigure(ARMDState *, const ARMDConfig *) { return 0; }
int32_t dStatus(ARMDState *) { return 0; }
int dSetSpeed(ARMDState *, uint32_t) { return 0; }
const char *dVersion(ARMDState *, int *, int *) { return ""; }
uint32_t dCapabilities(ARMDState *) { return 0x3F; }
bool dModeSupported(ARMDState *, int mode) { return mode >= 1 && mode <= 5; }
void dNone(ARMDState *) {}
void dLevel(ARMDState *, int) {}
void dCycle(ARMDState *s, int n)
{
  for (int i = 0; i < n; ++i)
    OPS.ARMD_clockTCK(s);
}
int dZero(ARMDState *) { return 0; }
int dMinusOne(ARMDState *) { return -1; }

// ---- TAP primitives ---------------------------------------------------------
void dResetTAP(ARMDState *s)
{
  OPS.ARMD_setTMS(s, 1);
  OPS.ARMD_cycleTCK(s, 6);
}
void dRunTestIdle(ARMDState *s)
{
  OPS.ARMD_setTMS(s, 0);
  OPS.ARMD_clockTCK(s);
}
void dIdle(ARMDState *s, int n)
{
  for (int i = 0; i < n; ++i)
    OPS.ARMD_runTestIdle(s);
}

void dScanIR(ARMDState *s, uint32_t instruction)
{
  int n = 4;
  uint32_t v = instruction & 0xF;
  // The instruction register captures 0b0001: with nothing else on the
  // chain its low zero bits arrive by themselves.
  if (s->postIRBits == 0 && s->preIRBits == 0 && v != 0)
    while (!(v & 1)) {
      v >>= 1;
      --n;
    }
  OPS.ARMD_setTMS(s, 1);
  OPS.ARMD_cycleTCK(s, 2);
  OPS.ARMD_setTMS(s, 0);
  OPS.ARMD_cycleTCK(s, 2);
  if (s->postIRBits > 0) {
    OPS.ARMD_setTDI(s, 1);
    OPS.ARMD_cycleTCK(s, s->postIRBits);
  }
  for (int i = 0; i < n - 1; ++i) {
    OPS.ARMD_setTDI(s, (v >> i) & 1);
    OPS.ARMD_clockTCK(s);
  }
  OPS.ARMD_setTDI(s, (v >> (n - 1)) & 1);
  if (s->preIRBits > 0) {
    OPS.ARMD_clockTCK(s);
    OPS.ARMD_setTDI(s, 1);
    OPS.ARMD_cycleTCK(s, s->preIRBits - 1);
  }
  OPS.ARMD_setTMS(s, 1);
  OPS.ARMD_cycleTCK(s, 2);
}

uint32_t dReadDR32(ARMDState *s)
{
  OPS.ARMD_setTDI(s, 0);
  OPS.ARMD_setTMS(s, 1);
  OPS.ARMD_clockTCK(s);
  OPS.ARMD_setTMS(s, 0);
  OPS.ARMD_cycleTCK(s, 2);
  if (s->postDRDevices > 0)
    OPS.ARMD_cycleTCK(s, s->postDRDevices);
  uint32_t acc = 0;
  for (int i = 0; i < 31; ++i) {
    OPS.ARMD_clockTCK(s);
    acc = (acc >> 1) | (uint32_t(OPS.ARMD_getTDO(s) & 1) << 31);
  }
  OPS.ARMD_setTMS(s, 1);
  OPS.ARMD_clockTCK(s);
  acc = (acc >> 1) | (uint32_t(OPS.ARMD_getTDO(s) & 1) << 31);
  OPS.ARMD_clockTCK(s);
  return acc;
}

int dMaxScanBits(ARMDState *) { return 8192; }

void dShiftInOut2(ARMDState *s, int bits, int count, const uint8_t *tdi, uint8_t *tdo, uint32_t flags)
{
  const bool ir = flags & 1;
  const int before = ir ? s->postIRBits : (tdo ? s->postDRDevices : 0);
  const int after = ir ? s->preIRBits : (tdi ? s->preDRDevices : 0);
  if (tdo && bits * count > 0)
    std::memset(tdo, 0, size_t((bits * count + 7) / 8));
  for (int k = 0; k < count; ++k) {
    OPS.ARMD_setTMS(s, 1);
    OPS.ARMD_clockTCK(s);
    if (ir)
      OPS.ARMD_clockTCK(s);
    OPS.ARMD_setTMS(s, 0);
    OPS.ARMD_cycleTCK(s, 2);
    if (before > 0) {
      OPS.ARMD_setTDI(s, ir ? 1 : 0);
      OPS.ARMD_cycleTCK(s, before);
    }
    for (int i = 0; i < bits; ++i) {
      const int at = k * bits + i;
      OPS.ARMD_setTDI(s, tdi ? scanBit(tdi, at) : (ir ? 1 : 0));
      if (i == bits - 1 && after == 0)
        OPS.ARMD_setTMS(s, 1);
      OPS.ARMD_clockTCK(s);
      if (tdo && OPS.ARMD_getTDO(s))
        setScanBit(tdo, at, 1);
    }
    if (after > 0) {
      OPS.ARMD_setTDI(s, 1);
      OPS.ARMD_cycleTCK(s, after - 1);
      OPS.ARMD_setTMS(s, 1);
      OPS.ARMD_clockTCK(s);
    }
    // Exit1: on to Pause or Update.
    OPS.ARMD_setTMS(s, (flags & 2) ? 0 : 1);
    OPS.ARMD_clockTCK(s);
    if (flags & 4) {
      OPS.ARMD_setTMS(s, 0);
      OPS.ARMD_clockTCK(s);
    }
  }
}
void dShiftInOut(ARMDState *s, int bits, int count, const uint8_t *tdi, uint8_t *tdo, int ir)
{
  OPS.ARMD_shiftInOut2(s, bits, count, tdi, tdo, ir ? 1u : 0u);
}
void dShiftDataInOut(ARMDState *s, int bits, int count, const uint8_t *tdi, uint8_t *tdo)
{
  OPS.ARMD_shiftInOut(s, bits, count, tdi, tdo, 0);
}

// ---- ARM Debug Interface v5 ------------------------------------------------
void sendTMSSequence(ARMDState *s, uint32_t bits, int n)
{
  for (int i = 0; i < n; ++i) {
    OPS.ARMD_setTMS(s, (bits >> i) & 1);
    OPS.ARMD_clockTCK(s);
  }
}

int dSelectProtocol(ARMDState *s, int swd)
{
  if (swd) {
    OPS.ARMD_setTMS(s, 1);
    OPS.ARMD_cycleTCK(s, 50);
    sendTMSSequence(s, 0xE79E, 16);
    OPS.ARMD_setTMS(s, 1);
    OPS.ARMD_cycleTCK(s, 50);
    OPS.ARMD_setNTRST(s, 0);
    // An adapter that can do SWD loops its data output back while it
    // drives the line.
    for (int i = 0; i < 8; ++i) {
      OPS.ARMD_setTDI(s, i & 1);
      if (OPS.ARMD_getTDO(s) != (i & 1))
        return 0;
    }
    return 1;
  }
  OPS.ARMD_setNTRST(s, 1);
  OPS.ARMD_setTMS(s, 1);
  OPS.ARMD_cycleTCK(s, 50);
  sendTMSSequence(s, 0xE73C, 16);
  OPS.ARMD_setTMS(s, 1);
  OPS.ARMD_cycleTCK(s, 5);
  return 1;
}

int dResetDebugPort(ARMDState *s)
{
  s->cachedCSW = ARMD_CSWUnknown;
  if (!s->swdMode()) {
    OPS.ARMD_resetTAP(s);
    OPS.ARMD_runTestIdle(s);
    return 1;
  }
  OPS.ARMD_setTMS(s, 1);
  OPS.ARMD_setTDI(s, 1);
  OPS.ARMD_cycleTCK(s, 64);
  OPS.ARMD_setTDI(s, 0);
  OPS.ARMD_cycleTCK(s, 8);
  OPS.ARMD_selectPort(s, 0);
  uint32_t id = 0;
  return OPS.ARMD_readPortRegister(s, 0, 0, &id);
}

void dSelectPort(ARMDState *s, int ap)
{
  if (ap)
    s->runFlags |= ARMD_RunAPSelected;
  else
    s->runFlags &= ~ARMD_RunAPSelected;
  if (!s->swdMode())
    OPS.ARMD_scanIR(s, ap ? 11 : 10);
}

void dSelectAP(ARMDState *s, int apsel, int bank)
{
  OPS.ARMD_selectPort(s, 0);
  OPS.ARMD_writePortRegister(s, 8, uint32_t(apsel) << 24 | uint32_t(bank & 0xF) << 4);
  OPS.ARMD_selectPort(s, 1);
  s->cachedCSW = ARMD_CSWUnknown;
}

enum { maxAttempts = 100 };

// One JTAG DPACC/APACC access at pin level; answers the ACK (1 WAIT, 2
// OK/FAULT, else failure) and the captured data.
int jtagAccess(ARMDState *s, bool read, int address, uint32_t value, uint32_t *captured)
{
  OPS.ARMD_setTMS(s, 1);
  OPS.ARMD_clockTCK(s);
  OPS.ARMD_setTMS(s, 0);
  OPS.ARMD_cycleTCK(s, 2);
  if (s->postDRDevices > 0)
    OPS.ARMD_cycleTCK(s, s->postDRDevices);
  const int request[3] = {read ? 1 : 0, (address >> 2) & 1, (address >> 3) & 1};
  int ack = 0;
  for (int i = 0; i < 3; ++i) {
    OPS.ARMD_setTDI(s, request[i]);
    OPS.ARMD_clockTCK(s);
    ack |= (OPS.ARMD_getTDO(s) & 1) << i;
  }
  if (ack != 2) {
    // WAIT or nonsense: leave the scan without shifting the data.
    OPS.ARMD_setTMS(s, 1);
    OPS.ARMD_cycleTCK(s, 2);
    return ack;
  }
  uint32_t data = 0;
  for (int i = 0; i < 32; ++i) {
    OPS.ARMD_setTDI(s, (value >> i) & 1);
    if (i == 31 && s->preDRDevices == 0)
      OPS.ARMD_setTMS(s, 1);
    OPS.ARMD_clockTCK(s);
    data |= uint32_t(OPS.ARMD_getTDO(s) & 1) << i;
  }
  if (s->preDRDevices > 0) {
    OPS.ARMD_setTDI(s, 0);
    OPS.ARMD_cycleTCK(s, s->preDRDevices - 1);
    OPS.ARMD_setTMS(s, 1);
    OPS.ARMD_clockTCK(s);
  }
  OPS.ARMD_clockTCK(s); // Update-DR
  if (captured)
    *captured = data;
  return 2;
}

void jtagAbort(ARMDState *s)
{
  // DAPABORT through the ABORT instruction, then back to APACC.
  s->runFlags &= ~ARMD_RunAPSelected;
  OPS.ARMD_scanIR(s, 8);
  jtagAccess(s, false, 0, 1, nullptr);
  OPS.ARMD_scanIR(s, 11);
  s->runFlags |= ARMD_RunAPSelected;
}

int evenParity(uint32_t v)
{
  v ^= v >> 16;
  v ^= v >> 8;
  v ^= v >> 4;
  v ^= v >> 2;
  v ^= v >> 1;
  return int(v & 1);
}

// One SWD packet at pin level (TDI carries SWDIO out, TMS enables the
// driver).  Answers the ACK (1 OK, 2 WAIT, 4 FAULT, else no answer) and,
// for a read, whether the data's parity held.
int swdPacket(ARMDState *s, bool ap, bool read, int address, uint32_t value, uint32_t *out, bool sample, bool &parityOK)
{
  const int a2 = (address >> 2) & 1, a3 = (address >> 3) & 1;
  const int header[8] = {1, ap, read, a2, a3, (ap + read + a2 + a3) & 1, 0, 1};
  OPS.ARMD_setTMS(s, 1);
  for (int bit : header) {
    OPS.ARMD_setTDI(s, bit);
    OPS.ARMD_clockTCK(s);
  }
  OPS.ARMD_setTMS(s, 0); // release SWDIO: turnaround
  OPS.ARMD_clockTCK(s);
  int ack = 0;
  for (int i = 0; i < 3; ++i) {
    OPS.ARMD_clockTCK(s);
    ack |= (OPS.ARMD_getTDO(s) & 1) << i;
  }
  parityOK = true;
  if (ack == 1 && read) {
    uint32_t data = 0;
    for (int i = 0; i < 32; ++i) {
      OPS.ARMD_clockTCK(s);
      if (sample)
        data |= uint32_t(OPS.ARMD_getTDO(s) & 1) << i;
    }
    OPS.ARMD_clockTCK(s);
    const int parity = OPS.ARMD_getTDO(s) & 1;
    if (sample)
      parityOK = parity == evenParity(data);
    OPS.ARMD_clockTCK(s); // turnaround back to the host
    OPS.ARMD_setTMS(s, 1);
    OPS.ARMD_setTDI(s, 0);
    OPS.ARMD_cycleTCK(s, 2);
    if (out)
      *out = data;
    return ack;
  }
  if (ack == 1) {
    OPS.ARMD_clockTCK(s); // turnaround
    OPS.ARMD_setTMS(s, 1);
    for (int i = 0; i < 32; ++i) {
      OPS.ARMD_setTDI(s, (value >> i) & 1);
      OPS.ARMD_clockTCK(s);
    }
    OPS.ARMD_setTDI(s, evenParity(value));
    OPS.ARMD_clockTCK(s);
    OPS.ARMD_setTDI(s, 0);
    OPS.ARMD_cycleTCK(s, 2);
    return ack;
  }
  // WAIT, FAULT or no answer: the host takes the line back.
  OPS.ARMD_clockTCK(s);
  OPS.ARMD_setTMS(s, 1);
  OPS.ARMD_setTDI(s, 0);
  OPS.ARMD_cycleTCK(s, 2);
  return ack;
}

void swdAbortAfterWaits(ARMDState *s)
{
  bool parity;
  swdPacket(s, false, false, 0, 1, nullptr, false, parity);
}

int portAccess(ARMDState *s, bool read, int address, uint32_t value, uint32_t *out, bool sample)
{
  const bool ap = s->runFlags & ARMD_RunAPSelected;
  s->lastRetries = 0;
  for (int attempt = 0; attempt < maxAttempts; ++attempt) {
    if (!s->swdMode()) {
      const int ack = jtagAccess(s, read, address, value, out);
      if (ack == 2)
        return 1;
      if (ack != 1)
        return 0;
    } else {
      bool parityOK = true;
      const int ack = swdPacket(s, ap, read, address, value, out, sample, parityOK);
      if (ack == 1 && parityOK)
        return 1;
      if (ack == 1) {
        // A read whose data was damaged on the wire.  A DP register reads
        // the same again; a posted AP result is gone, so the caller must
        // start that transfer over.
        if (ap)
          return 0;
        ++s->lastRetries;
        continue;
      }
      if (ack != 2)
        return 0;
    }
    ++s->lastRetries;
  }
  if (ap) {
    if (s->swdMode())
      swdAbortAfterWaits(s);
    else
      jtagAbort(s);
  }
  return 0;
}

int dWritePortRegister(ARMDState *s, int address, uint32_t value)
{
  return portAccess(s, false, address, value, nullptr, false);
}

int dReadPortRegister(ARMDState *s, int address, int mode, uint32_t *out)
{
  uint32_t value = 0;
  const bool posted = !s->swdMode() || (s->runFlags & ARMD_RunAPSelected);
  if (mode & 2)
    return portAccess(s, true, address, 0, nullptr, false);
  if (!portAccess(s, true, address, 0, &value, true))
    return 0;
  if ((mode & 1) && posted) {
    // Fetch the access's own result: on JTAG by reading RDBUFF from the
    // DP (a second read of the AP register would repeat its side
    // effects), on SWD likewise.
    const bool ap = s->runFlags & ARMD_RunAPSelected;
    if (ap)
      OPS.ARMD_selectPort(s, 0);
    const int ok = portAccess(s, true, 0xC, 0, &value, true);
    if (ap)
      OPS.ARMD_selectPort(s, 1);
    if (!ok)
      return 0;
  }
  if (out)
    *out = value;
  return 1;
}

int dSetCSW(ARMDState *s, uint32_t bits)
{
  uint32_t old = 0;
  if (!OPS.ARMD_readPortRegister(s, 0, 1, &old))
    return 0;
  const uint32_t value = bits | (old & ~0x37u);
  s->cachedCSW = value;
  if (value == old)
    return 1;
  return OPS.ARMD_writePortRegister(s, 0, value);
}

int dClearStickyErrors(ARMDState *s)
{
  OPS.ARMD_selectPort(s, 0);
  uint32_t stat = 0;
  int set = 0;
  if (!OPS.ARMD_readPortRegister(s, 4, 1, &stat)) {
    // The state of the port is not known: count it as an error.
    set = 1;
    stat = 0x32;
  }
  if (stat & 0x32) {
    set = 1;
    if (s->swdMode())
      OPS.ARMD_writePortRegister(s, 0, 0x1E);
    else
      OPS.ARMD_writePortRegister(s, 4, stat);
  }
  OPS.ARMD_selectPort(s, 1);
  return set;
}

// Reads n units of one AP register address through the posted pipeline:
// the first read starts it, each next one returns the previous unit, RDBUFF
// the last.  Answers the units received.
int postedReads(ARMDState *s, int address, int n, uint32_t *out)
{
  if (n <= 0)
    return 0;
  if (!OPS.ARMD_readPortRegister(s, address, 2, nullptr))
    return 0;
  int done = 0;
  for (int i = 1; i < n; ++i) {
    if (!OPS.ARMD_readPortRegister(s, address, 0, &out[i - 1]))
      return done;
    ++done;
  }
  OPS.ARMD_selectPort(s, 0);
  const int ok = OPS.ARMD_readPortRegister(s, 0xC, 0, &out[n - 1]);
  OPS.ARMD_selectPort(s, 1);
  // Queued reads of a pipelined run land in out[] before it is used.
  if (OPS.ARMD_collect)
    OPS.ARMD_collect(s);
  return ok ? done + 1 : done;
}

int dReadPortRegisterBlock(ARMDState *s, int address, int n, uint32_t *out)
{
  return postedReads(s, address, n, out) == n ? 1 : 0;
}

int dWritePortRegisterBlock(ARMDState *s, int address, int n, const uint32_t *values)
{
  for (int i = 0; i < n; ++i)
    if (!OPS.ARMD_writePortRegister(s, address, values[i]))
      return i;
  return n;
}

// MEM-AP transfers of `size` bytes per unit.
int memWrite(ARMDState *s, uint32_t address, int n, int size, const void *data)
{
  const uint32_t sizeBits = size == 1 ? 0x10 : size == 2 ? 0x11 : 0x12;
  if (!OPS.ARMD_setCSW(s, sizeBits))
    return OPS.ARMD_clearStickyErrors(s) ? -1 : 0;
  if (size > 1)
    address &= ~uint32_t(size - 1);
  const bool big = s->configFlags & ARMD_BigEndian;
  int done = 0;
  bool failed = false;
  while (done < n && !failed) {
    const uint32_t room = (0x400 - (address & 0x3FF)) / uint32_t(size);
    const int run = int(room < uint32_t(n - done) ? room : uint32_t(n - done));
    if (!OPS.ARMD_writePortRegister(s, 4, address)) {
      failed = true;
      break;
    }
    for (int i = 0; i < run; ++i) {
      uint32_t unit;
      if (size == 1)
        unit = static_cast<const uint8_t *>(data)[done];
      else if (size == 2)
        unit = static_cast<const uint16_t *>(data)[done];
      else
        unit = static_cast<const uint32_t *>(data)[done];
      uint32_t lane = (address & 3) / uint32_t(size) * uint32_t(size);
      if (big && size < 4)
        lane = 4 - size - lane;
      const uint32_t word = size == 4 ? unit : unit << (8 * lane);
      if (!OPS.ARMD_writePortRegister(s, 0xC, word)) {
        failed = true;
        break;
      }
      ++done;
      address += uint32_t(size);
    }
  }
  if (OPS.ARMD_clearStickyErrors(s))
    return -1;
  return done;
}

int memRead(ARMDState *s, uint32_t address, int n, int size, void *data)
{
  const uint32_t sizeBits = size == 1 ? 0x10 : size == 2 ? 0x11 : 0x12;
  if (!OPS.ARMD_setCSW(s, sizeBits))
    return OPS.ARMD_clearStickyErrors(s) ? -1 : 0;
  if (size > 1)
    address &= ~uint32_t(size - 1);
  const bool big = s->configFlags & ARMD_BigEndian;
  int done = 0;
  uint32_t words[256];
  while (done < n) {
    const uint32_t room = (0x400 - (address & 0x3FF)) / uint32_t(size);
    int run = int(room < uint32_t(n - done) ? room : uint32_t(n - done));
    if (run > 256)
      run = 256;
    if (!OPS.ARMD_writePortRegister(s, 4, address))
      break;
    const int got = postedReads(s, 0xC, run, words);
    for (int i = 0; i < got; ++i) {
      uint32_t lane = ((address + uint32_t(i * size)) & 3) / uint32_t(size) * uint32_t(size);
      if (big && size < 4)
        lane = 4 - size - lane;
      const uint32_t unit = size == 4 ? words[i] : words[i] >> (8 * lane);
      if (size == 1)
        static_cast<uint8_t *>(data)[done + i] = uint8_t(unit);
      else if (size == 2)
        static_cast<uint16_t *>(data)[done + i] = uint16_t(unit);
      else
        static_cast<uint32_t *>(data)[done + i] = unit;
    }
    done += got;
    address += uint32_t(got * size);
    if (got < run)
      break;
  }
  if (OPS.ARMD_clearStickyErrors(s))
    return -1;
  return done;
}

int dMemWriteBytes(ARMDState *s, uint32_t a, int n, const uint8_t *d) { return memWrite(s, a, n, 1, d); }
int dMemReadBytes(ARMDState *s, uint32_t a, int n, uint8_t *d) { return memRead(s, a, n, 1, d); }
int dMemWriteHalfwords(ARMDState *s, uint32_t a, int n, const uint16_t *d) { return memWrite(s, a, n, 2, d); }
int dMemReadHalfwords(ARMDState *s, uint32_t a, int n, uint16_t *d) { return memRead(s, a, n, 2, d); }
int dMemWriteWords(ARMDState *s, uint32_t a, int n, const uint32_t *d) { return memWrite(s, a, n, 4, d); }
int dMemReadWords(ARMDState *s, uint32_t a, int n, uint32_t *d) { return memRead(s, a, n, 4, d); }

int dMemReadWordsNoIncrement(ARMDState *s, uint32_t address, int n, uint32_t *out)
{
  if (!OPS.ARMD_setCSW(s, 0x2) || !OPS.ARMD_writePortRegister(s, 4, address))
    return 0;
  const int ok = OPS.ARMD_readPortRegisterBlock(s, 0xC, n, out);
  if (OPS.ARMD_clearStickyErrors(s))
    return 0;
  return ok;
}

int dMemVerifyWords(ARMDState *s, uint32_t address, int n, const uint32_t *expected)
{
  // Pushed compare: each word written to DRW is compared by the port with
  // the memory at TAR; a difference sets STICKYCMP.
  if (!OPS.ARMD_setCSW(s, 0x12))
    return OPS.ARMD_clearStickyErrors(s) ? -1 : 0;
  OPS.ARMD_selectPort(s, 0);
  uint32_t stat = 0;
  if (!OPS.ARMD_readPortRegister(s, 4, 1, &stat)) {
    OPS.ARMD_selectPort(s, 1);
    return -1;
  }
  OPS.ARMD_writePortRegister(s, 4, (stat & ~0xF0Cu & ~0x32u) | 0xF04u);
  OPS.ARMD_selectPort(s, 1);
  address &= ~3u;
  int done = 0;
  while (done < n) {
    const uint32_t room = (0x400 - (address & 0x3FF)) / 4;
    const int run = int(room < uint32_t(n - done) ? room : uint32_t(n - done));
    if (!OPS.ARMD_writePortRegister(s, 4, address))
      break;
    int i = 0;
    while (i < run && OPS.ARMD_writePortRegister(s, 0xC, expected[done + i]))
      ++i;
    done += i;
    address += uint32_t(i) * 4;
    if (i < run)
      break;
  }
  OPS.ARMD_selectPort(s, 0);
  OPS.ARMD_readPortRegister(s, 4, 1, &stat);
  OPS.ARMD_writePortRegister(s, 4, stat & 0xFC000000u);
  stat = 0;
  const int read = OPS.ARMD_readPortRegister(s, 4, 1, &stat);
  const bool different = !read || (stat & 0x10);
  if (stat & 0x10) {
    if (s->swdMode())
      OPS.ARMD_writePortRegister(s, 0, 0x12);
    else
      OPS.ARMD_writePortRegister(s, 4, (stat & 0xFC000000u) | 0x10u);
  }
  OPS.ARMD_selectPort(s, 1);
  if (OPS.ARMD_clearStickyErrors(s))
    return -1;
  return different || done < n ? 0 : 1;
}

// ---- Cortex-M core registers ------------------------------------------------
enum : uint32_t { DHCSR = 0xE000EDF0u, DCRSR = 0xE000EDF4u, DCRDR = 0xE000EDF8u };

int waitRegisterReady(ARMDState *s)
{
  for (int i = 0; i < 11; ++i) {
    uint32_t dhcsr = 0;
    if (OPS.ARMD_memReadWords(s, DHCSR, 1, &dhcsr) != 1)
      return 0;
    if (dhcsr & 0x10000)
      return 1;
  }
  return 0;
}

int dCMReadCoreRegister(ARMDState *s, int reg, uint32_t *out)
{
  const uint32_t selector = uint32_t(reg);
  if (OPS.ARMD_memWriteWords(s, DCRSR, 1, &selector) != 1 || !waitRegisterReady(s))
    return 0;
  return OPS.ARMD_memReadWords(s, DCRDR, 1, out) == 1 ? 1 : 0;
}

int dCMWriteCoreRegister(ARMDState *s, int reg, uint32_t value)
{
  const uint32_t selector = uint32_t(reg) | 0x10000u;
  if (OPS.ARMD_memWriteWords(s, DCRDR, 1, &value) != 1 || OPS.ARMD_memWriteWords(s, DCRSR, 1, &selector) != 1)
    return 0;
  return waitRegisterReady(s);
}

int selectorOf(int i) { return i < 19 ? i : 20; }

int dCMReadCoreRegisters(ARMDState *s, uint32_t *registers)
{
  for (int i = 0; i < 20; ++i)
    if (!OPS.ARMD_cmReadCoreRegister(s, selectorOf(i), &registers[i]))
      return 0;
  return 1;
}

int dCMWriteCoreRegisters(ARMDState *s, const uint32_t *registers, int step)
{
  for (int i = 0; i < 20; ++i)
    if (!OPS.ARMD_cmWriteCoreRegister(s, selectorOf(i), registers[i]))
      return 0;
  const uint32_t dhcsr = step ? 0xA05F0005u : 0xA05F0001u;
  return OPS.ARMD_memWriteWords(s, DHCSR, 1, &dhcsr) == 1 ? 1 : 0;
}

// ---- Pin-level adapter -------------------------------------------------------
void pSetTDI(ARMDState *s, int level) { s->tdiLevel = level ? 1 : 0; }
void pSetTMS(ARMDState *s, int level) { s->tmsLevel = level ? 1 : 0; }
// With nTRST low the adapter routes SWDIO: TMS enables its driver and TDI
// is the level driven; with it high TMS is the wire's TMS/SWDIO.
bool swdRouting(const ARMDState *s) { return s->ntrstLevel == 0; }
void pClockTCK(ARMDState *s)
{
  ++s->clocks;
  if (!s->pins)
    return;
  if (swdRouting(s)) {
    const bool drive = s->tmsLevel;
    s->lastTDOBit = s->pins->clock(drive ? s->tdiLevel : 1, s->tdiLevel, !drive);
    if (drive)
      s->lastTDOBit = s->tdiLevel;
  } else {
    s->lastTDOBit = s->pins->clock(s->tmsLevel, s->tdiLevel, false);
  }
}
void pSetTCK(ARMDState *s, int level)
{
  if (level && !s->tckLevel)
    pClockTCK(s);
  s->tckLevel = level ? 1 : 0;
}
int pGetTDO(ARMDState *s)
{
  // While the adapter drives SWDIO it reads back its own level.
  if (swdRouting(s) && s->tmsLevel)
    return s->tdiLevel;
  return s->lastTDOBit;
}
void pSetNSRST(ARMDState *s, int level)
{
  s->nsrstLevel = level ? 1 : 0;
  if (s->pins)
    s->pins->setNSRST(level != 0);
}
int pGetNSRST(ARMDState *s) { return s->nsrstLevel; }
void pSetNTRST(ARMDState *s, int level)
{
  s->ntrstLevel = level ? 1 : 0;
  if (s->pins && !s->swdMode())
    s->pins->setNTRST(level != 0);
}
int pGetNTRST(ARMDState *s) { return s->ntrstLevel; }
int pOpen(ARMDState *s, const char *, const ARMDConfig *config, char *info)
{
  if (config)
    s->setConfig(*config);
  s->runFlags = 0;
  if (info)
    info[0] = 0;
  if (!s->pins) {
    s->errorMessage = "no pins";
    return 0;
  }
  return 1;
}
int pClose(ARMDState *) { return 1; }
int pConfigure(ARMDState *s, const ARMDConfig *config)
{
  s->setConfig(*config);
  return 1;
}

} // namespace

// ---- Scan-buffer helpers ----------------------------------------------------
int packScanChain(uint8_t *buffer, uint32_t value, int lsb, int msb)
{
  const int step = msb >= lsb ? 1 : -1;
  int at = lsb;
  for (int i = 0;; ++i, at += step) {
    setScanBit(buffer, at, (value >> (i & 31)) & 1);
    if (at == msb)
      break;
  }
  return msb + step;
}

uint32_t unpackScanChain(const uint8_t *buffer, int lsb, int msb)
{
  const int step = msb >= lsb ? 1 : -1;
  uint32_t value = 0;
  int at = lsb;
  for (int i = 0; i < 32; ++i, at += step) {
    value |= uint32_t(scanBit(buffer, at)) << i;
    if (at == msb)
      break;
  }
  return value;
}

void copyScanChainBits(uint8_t *destination, int destinationBit, const uint8_t *source, int sourceBit, int count)
{
  if (destinationBit % 8 == 0 && sourceBit % 8 == 0) {
    std::memcpy(destination + destinationBit / 8, source + sourceBit / 8, size_t(count / 8));
    const int whole = count / 8 * 8;
    destinationBit += whole;
    sourceBit += whole;
    count -= whole;
  }
  for (int i = 0; i < count; ++i)
    setScanBit(destination, destinationBit + i, scanBit(source, sourceBit + i));
}

void fillScanChain(uint8_t *buffer, int value, int lsb, int msb)
{
  const int lo = lsb < msb ? lsb : msb, hi = lsb < msb ? msb : lsb;
  for (int i = lo; i <= hi; ++i)
    setScanBit(buffer, i, value);
}

void ARMD_resetOperations(ARMDState *s)
{
  s->errorMessage = nullptr;
  ARMD_initDefaultOperations(s);
}

void ARMD_initDefaultOperations(ARMDState *s)
{
  ARMDOperations &o = s->operations;
  o.ARMD_shiftDeferred = nullptr;
  o.ARMD_collect = nullptr;
  o.ARMD_open = dOpen;
  o.ARMD_close = dClose;
  o.ARMD_configure = dConfigure;
  o.ARMD_getAdapterStatus = dStatus;
  o.ARMD_setSpeed = dSetSpeed;
  o.ARMD_getVersion = dVersion;
  o.ARMD_getCapabilities = dCapabilities;
  o.ARMD_isModeSupported = dModeSupported;
  o.ARMD_sessionBegin = dNone;
  o.ARMD_sessionEnd = dNone;
  o.ARMD_setTDI = dLevel;
  o.ARMD_setRunIndicator = dLevel;
  o.ARMD_setTMS = dLevel;
  o.ARMD_setTCK = dLevel;
  o.ARMD_clockTCK = dNone;
  o.ARMD_cycleTCK = dCycle;
  o.ARMD_getTDO = dZero;
  o.ARMD_getRTCK = dZero;
  o.ARMD_setNSRST = dLevel;
  o.ARMD_getNSRST = dMinusOne;
  o.ARMD_setNTRST = dLevel;
  o.ARMD_getNTRST = dMinusOne;
  o.ARMD_flush = dNone;
  o.ARMD_resetTAP = dResetTAP;
  o.ARMD_runTestIdle = dRunTestIdle;
  o.ARMD_idle = dIdle;
  o.ARMD_scanIR = dScanIR;
  o.ARMD_readDR32 = dReadDR32;
  o.ARMD_maxScanBits = dMaxScanBits;
  o.ARMD_shiftInOut = dShiftInOut;
  o.ARMD_shiftInOut2 = dShiftInOut2;
  o.ARMD_shiftDataInOut = dShiftDataInOut;
  o.ARMD_selectProtocol = dSelectProtocol;
  o.ARMD_resetDebugPort = dResetDebugPort;
  o.ARMD_selectPort = dSelectPort;
  o.ARMD_selectAP = dSelectAP;
  o.ARMD_writePortRegister = dWritePortRegister;
  o.ARMD_readPortRegister = dReadPortRegister;
  o.ARMD_setCSW = dSetCSW;
  o.ARMD_clearStickyErrors = dClearStickyErrors;
  o.ARMD_memWriteBytes = dMemWriteBytes;
  o.ARMD_memReadBytes = dMemReadBytes;
  o.ARMD_memWriteHalfwords = dMemWriteHalfwords;
  o.ARMD_memReadHalfwords = dMemReadHalfwords;
  o.ARMD_memWriteWords = dMemWriteWords;
  o.ARMD_memReadWords = dMemReadWords;
  o.ARMD_memReadWordsNoIncrement = dMemReadWordsNoIncrement;
  o.ARMD_memVerifyWords = dMemVerifyWords;
  o.ARMD_cmReadCoreRegisters = dCMReadCoreRegisters;
  o.ARMD_cmWriteCoreRegisters = dCMWriteCoreRegisters;
  o.ARMD_cmReadCoreRegister = dCMReadCoreRegister;
  o.ARMD_cmWriteCoreRegister = dCMWriteCoreRegister;
  o.ARMD_readPortRegisterBlock = dReadPortRegisterBlock;
  o.ARMD_writePortRegisterBlock = dWritePortRegisterBlock;
  ARMD_initXScaleOperations(s);
  ARMD_initCoreAccessOperations(s);
}

void ARMD_initPinOperations(ARMDState *s, ARMDPinPort *pins)
{
  ARMD_resetOperations(s);
  s->pins = pins;
  s->tmsLevel = 1;
  s->tdiLevel = 1;
  s->tckLevel = 0;
  s->ntrstLevel = 1;
  s->nsrstLevel = 1;
  s->lastTDOBit = 0;
  s->runFlags = 0;
  s->cachedCSW = ARMD_CSWUnknown;
  s->clocks = 0;
  ARMDOperations &o = s->operations;
  o.ARMD_open = pOpen;
  o.ARMD_close = pClose;
  o.ARMD_configure = pConfigure;
  o.ARMD_setTDI = pSetTDI;
  o.ARMD_setTMS = pSetTMS;
  o.ARMD_setTCK = pSetTCK;
  o.ARMD_clockTCK = pClockTCK;
  o.ARMD_getTDO = pGetTDO;
  o.ARMD_setNSRST = pSetNSRST;
  o.ARMD_getNSRST = pGetNSRST;
  o.ARMD_setNTRST = pSetNTRST;
  o.ARMD_getNTRST = pGetNTRST;
}
