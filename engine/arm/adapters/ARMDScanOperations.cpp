// The scan-based operations (one packed scan per register access, the
// padding and TAP movement left to ARMD_shiftInOut2) and, on top of them,
// the pipelined ADIv5 runs of the generic adapter layer.
#include "ARMDState.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

#define OPS (s->operations)

// The default table's entries the pipelined layer falls back to.
struct Saved
{
  int (*write)(ARMDState *, int, uint32_t);
  int (*read)(ARMDState *, int, int, uint32_t *);
  int (*setCSW)(ARMDState *, uint32_t);
  int (*clearSticky)(ARMDState *);
  int (*memWriteBytes)(ARMDState *, uint32_t, int, const uint8_t *);
  int (*memReadBytes)(ARMDState *, uint32_t, int, uint8_t *);
  int (*memWriteHalfwords)(ARMDState *, uint32_t, int, const uint16_t *);
  int (*memReadHalfwords)(ARMDState *, uint32_t, int, uint16_t *);
  int (*memWriteWords)(ARMDState *, uint32_t, int, const uint32_t *);
  int (*memReadWords)(ARMDState *, uint32_t, int, uint32_t *);
  int (*writeBlock)(ARMDState *, int, int, const uint32_t *);
  int (*cmRead)(ARMDState *, uint32_t *);
  int (*cmWrite)(ARMDState *, const uint32_t *, int);
};

// The defaults are the same functions for every record.
Saved &defaults()
{
  static Saved saved = [] {
    ARMDState probe;
    ARMD_initDefaultOperations(&probe);
    const ARMDOperations &o = probe.operations;
    return Saved{o.ARMD_writePortRegister, o.ARMD_readPortRegister, o.ARMD_setCSW, o.ARMD_clearStickyErrors,
                 o.ARMD_memWriteBytes, o.ARMD_memReadBytes, o.ARMD_memWriteHalfwords, o.ARMD_memReadHalfwords,
                 o.ARMD_memWriteWords, o.ARMD_memReadWords, o.ARMD_writePortRegisterBlock,
                 o.ARMD_cmReadCoreRegisters, o.ARMD_cmWriteCoreRegisters};
  }();
  return saved;
}

// The whole default table, for the entries the two-pass reads run twice.
const ARMDOperations &defaultTable()
{
  static const ARMDOperations table = [] {
    ARMDState probe;
    ARMD_initDefaultOperations(&probe);
    return probe.operations;
  }();
  return table;
}

// ---- Scan-based operations ----------------------------------------------------
void sScanIR(ARMDState *s, uint32_t instruction)
{
  // Shortened as the pin-level scan is: alone on the chain, the low zero
  // bits arrive from the capture value 0b0001.
  int n = 4;
  uint32_t v = instruction & 0xF;
  if (s->postIRBits == 0 && s->preIRBits == 0 && v != 0)
    while (!(v & 1)) {
      v >>= 1;
      --n;
    }
  uint8_t tdi[1] = {0};
  packScanChain(tdi, v, 0, n - 1);
  OPS.ARMD_shiftInOut2(s, n, 1, tdi, nullptr, 1);
}

uint32_t sReadDR32(ARMDState *s)
{
  uint8_t tdo[4];
  OPS.ARMD_shiftInOut2(s, 32, 1, nullptr, tdo, 0);
  return unpackScanChain(tdo, 0, 31);
}

int sConfigure(ARMDState *s, const ARMDConfig *config)
{
  s->setConfig(*config);
  return 0;
}

// One 35-bit DPACC/APACC scan; answers the captured ACK.
int scan35(ARMDState *s, bool read, int address, uint32_t value, uint32_t *captured)
{
  uint8_t tdi[5] = {}, tdo[5] = {};
  packScanChain(tdi, read ? 1 : 0, 0, 0);
  packScanChain(tdi, uint32_t(address >> 2) & 3, 1, 2);
  packScanChain(tdi, value, 3, 34);
  OPS.ARMD_shiftInOut2(s, 35, 1, tdi, tdo, 0);
  if (captured)
    *captured = unpackScanChain(tdo, 3, 34);
  return int(unpackScanChain(tdo, 0, 2));
}

void scanAbort(ARMDState *s)
{
  s->runFlags &= ~ARMD_RunAPSelected;
  OPS.ARMD_scanIR(s, 8);
  uint8_t tdi[5] = {};
  packScanChain(tdi, 1, 3, 3);
  OPS.ARMD_shiftInOut2(s, 35, 1, tdi, nullptr, 0);
  OPS.ARMD_runTestIdle(s);
  OPS.ARMD_scanIR(s, 11);
  s->runFlags |= ARMD_RunAPSelected;
}

int scanAccess(ARMDState *s, bool read, int address, uint32_t value, uint32_t *captured)
{
  s->lastRetries = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int ack = scan35(s, read, address, value, captured);
    if (ack == 2) {
      OPS.ARMD_runTestIdle(s);
      return 1;
    }
    if (ack != 1)
      return 0;
    ++s->lastRetries;
  }
  if (s->runFlags & ARMD_RunAPSelected)
    scanAbort(s);
  return 0;
}

// A posted read's own result, from RDBUFF of the DP.
int fetchPosted(ARMDState *s, uint32_t *value, int (*access)(ARMDState *, bool, int, uint32_t, uint32_t *))
{
  const bool ap = s->runFlags & ARMD_RunAPSelected;
  if (ap)
    OPS.ARMD_selectPort(s, 0);
  const int ok = access(s, true, 0xC, 0, value);
  if (ap)
    OPS.ARMD_selectPort(s, 1);
  return ok;
}

int sWritePortRegister(ARMDState *s, int address, uint32_t value)
{
  if (s->swdMode())
    return defaults().write(s, address, value);
  return scanAccess(s, false, address, value, nullptr);
}

int sReadPortRegister(ARMDState *s, int address, int mode, uint32_t *out)
{
  if (s->swdMode())
    return defaults().read(s, address, mode, out);
  uint32_t value = 0;
  if (!scanAccess(s, true, address, 0, &value))
    return 0;
  if (mode & 2)
    return 1;
  if ((mode & 1) && !fetchPosted(s, &value, scanAccess))
    return 0;
  if (out)
    *out = value;
  return 1;
}

// ---- Pipelined runs -------------------------------------------------------------
// A queued access: no waiting for the answer, a fixed number of idle
// clocks instead; the ACK is kept and looked at when the run ends.
void pipeAnswer(ARMDState *s, const uint8_t *tdo, void *context)
{
  if (unpackScanChain(tdo, 0, 2) != 2)
    ++s->pipelineBadAcks;
  if (context)
    *static_cast<uint32_t *>(context) = unpackScanChain(tdo, 3, 34);
}

int pipeAccess(ARMDState *s, bool read, int address, uint32_t value, uint32_t *captured)
{
  if (OPS.ARMD_shiftDeferred) {
    // The adapter queues the scan; its ACK is counted and its data stored
    // when the answer arrives, before the run's end looks at them.
    uint8_t tdi[5] = {};
    packScanChain(tdi, read ? 1 : 0, 0, 0);
    packScanChain(tdi, uint32_t(address >> 2) & 3, 1, 2);
    packScanChain(tdi, value, 3, 34);
    OPS.ARMD_shiftDeferred(s, 35, tdi, pipeAnswer, captured);
    OPS.ARMD_idle(s, s->pipelineIdleClocks);
    return 1;
  }
  const int ack = scan35(s, read, address, value, captured);
  if (ack != 2)
    ++s->pipelineBadAcks;
  OPS.ARMD_idle(s, s->pipelineIdleClocks);
  return 1;
}

bool pipelined(const ARMDState *s) { return (s->runFlags & ARMD_RunPipelined) && !s->swdMode(); }

int gWritePortRegister(ARMDState *s, int address, uint32_t value)
{
  if (!pipelined(s))
    return sWritePortRegister(s, address, value);
  return pipeAccess(s, false, address, value, nullptr);
}

int gReadPortRegister(ARMDState *s, int address, int mode, uint32_t *out)
{
  if (!pipelined(s))
    return sReadPortRegister(s, address, mode, out);
  if (OPS.ARMD_shiftDeferred) {
    // The captured data goes straight to the caller's word when it
    // arrives: the access's own (RDBUFF) or the previous one's.
    pipeAccess(s, true, address, 0, mode == 0 ? out : nullptr);
    if (mode & 2)
      return 1;
    if (mode & 1)
      fetchPosted(s, out, pipeAccess);
    return 1;
  }
  uint32_t value = 0;
  pipeAccess(s, true, address, 0, &value);
  if (mode & 2)
    return 1;
  if (mode & 1)
    fetchPosted(s, &value, pipeAccess);
  if (out)
    *out = value;
  return 1;
}

int gSetCSW(ARMDState *s, uint32_t bits)
{
  if (!pipelined(s))
    return defaults().setCSW(s, bits);
  const uint32_t current = s->cachedCSW == ARMD_CSWUnknown ? 0 : s->cachedCSW;
  const uint32_t value = bits | (current & ~0x37u);
  const bool known = s->cachedCSW != ARMD_CSWUnknown;
  s->cachedCSW = value;
  if (known && value == current)
    return 1;
  return OPS.ARMD_writePortRegister(s, 0, value);
}

int gClearStickyErrors(ARMDState *s)
{
  // Inside a run the sticky flags are looked at once, when it ends.
  if (pipelined(s))
    return 0;
  return defaults().clearSticky(s);
}

// Starts a run when it is worth one; answers whether it did.
bool beginRun(ARMDState *s, int elements)
{
  if (!(s->configFlags & ARMD_FastMemory) || s->swdMode() || elements < 5 || (s->runFlags & ARMD_RunPipelined))
    return false;
  OPS.ARMD_selectPort(s, 0);
  uint32_t stat = 0;
  OPS.ARMD_readPortRegister(s, 4, 1, &stat);
  // Overrun detection on; the write-one-to-clear sticky bits kept as they
  // are so that an earlier error is still seen at the end.
  OPS.ARMD_writePortRegister(s, 4, (stat & 0xF0000000u) | 1u);
  OPS.ARMD_selectPort(s, 1);
  s->pipelineBadAcks = 0;
  s->runFlags |= ARMD_RunPipelined;
  return true;
}

struct RunGuard
{
  ARMDState *s;
  ~RunGuard() { s->runFlags &= ~(ARMD_RunPipelined | ARMD_RunQueuePass | ARMD_RunCollectPass); }
};

// 0 clean, 1 overrun (or an answer other than OK), 2 a sticky error.
int endRun(ARMDState *s)
{
  s->runFlags &= ~(ARMD_RunPipelined | ARMD_RunQueuePass | ARMD_RunCollectPass);
  OPS.ARMD_selectPort(s, 0);
  uint32_t stat = 0;
  const int read = OPS.ARMD_readPortRegister(s, 4, 1, &stat);
  const bool error = !read || (stat & 0x20);
  const bool overrun = (stat & 0x2) || s->pipelineBadAcks > 0;
  // Detection off, the sticky bits cleared (written back as ones).
  OPS.ARMD_writePortRegister(s, 4, (stat & ~1u) | (stat & 0x32));
  OPS.ARMD_selectPort(s, 1);
  s->cachedCSW = ARMD_CSWUnknown;
  return error ? 2 : overrun ? 1 : 0;
}

template <typename T>
int pipelinedMemory(ARMDState *s, uint32_t address, int n, T *data, int (*plain)(ARMDState *, uint32_t, int, T *))
{
  if (!beginRun(s, n))
    return plain(s, address, n, data);
  int done;
  {
    RunGuard guard{s};
    done = plain(s, address, n, data);
  }
  const int result = endRun(s);
  if (result == 2)
    return -1;
  if (result == 1)
    return plain(s, address, n, data); // the run again, each access checked
  return done;
}

int gMemWriteBytes(ARMDState *s, uint32_t a, int n, const uint8_t *d)
{
  return pipelinedMemory<const uint8_t>(s, a, n, d, defaults().memWriteBytes);
}
int gMemReadBytes(ARMDState *s, uint32_t a, int n, uint8_t *d)
{
  return pipelinedMemory<uint8_t>(s, a, n, d, defaults().memReadBytes);
}
int gMemWriteHalfwords(ARMDState *s, uint32_t a, int n, const uint16_t *d)
{
  return pipelinedMemory<const uint16_t>(s, a, n, d, defaults().memWriteHalfwords);
}
int gMemReadHalfwords(ARMDState *s, uint32_t a, int n, uint16_t *d)
{
  return pipelinedMemory<uint16_t>(s, a, n, d, defaults().memReadHalfwords);
}
int gMemWriteWords(ARMDState *s, uint32_t a, int n, const uint32_t *d)
{
  return pipelinedMemory<const uint32_t>(s, a, n, d, defaults().memWriteWords);
}
int gMemReadWords(ARMDState *s, uint32_t a, int n, uint32_t *d)
{
  return pipelinedMemory<uint32_t>(s, a, n, d, defaults().memReadWords);
}

int gWritePortRegisterBlock(ARMDState *s, int address, int n, const uint32_t *values)
{
  if (!beginRun(s, n))
    return defaults().writeBlock(s, address, n, values);
  int done;
  {
    RunGuard guard{s};
    done = defaults().writeBlock(s, address, n, values);
  }
  const int result = endRun(s);
  return result == 0 ? done : 0;
}

enum : uint32_t { DHCSR = 0xE000EDF0u, DCRSR = 0xE000EDF4u, DCRDR = 0xE000EDF8u };

int gCMReadCoreRegisters(ARMDState *s, uint32_t *registers)
{
  if (!beginRun(s, 20))
    return defaults().cmRead(s, registers);
  {
    RunGuard guard{s};
    // DCRSR then DCRDR per register, without polling S_REGRDY.
    OPS.ARMD_setCSW(s, 0x12);
    for (int i = 0; i < 20; ++i) {
      const uint32_t selector = uint32_t(i < 19 ? i : 20);
      OPS.ARMD_writePortRegister(s, 4, DCRSR);
      OPS.ARMD_writePortRegister(s, 0xC, selector);
      OPS.ARMD_writePortRegister(s, 4, DCRDR);
      OPS.ARMD_readPortRegister(s, 0xC, 2, nullptr);
      OPS.ARMD_selectPort(s, 0);
      OPS.ARMD_readPortRegister(s, 0xC, 0, &registers[i]);
      OPS.ARMD_selectPort(s, 1);
    }
  }
  if (endRun(s) != 0)
    return defaults().cmRead(s, registers);
  return 1;
}

int gCMWriteCoreRegisters(ARMDState *s, const uint32_t *registers, int step)
{
  if (!beginRun(s, 20))
    return defaults().cmWrite(s, registers, step);
  {
    RunGuard guard{s};
    OPS.ARMD_setCSW(s, 0x12);
    for (int i = 0; i < 20; ++i) {
      const uint32_t selector = uint32_t(i < 19 ? i : 20) | 0x10000u;
      OPS.ARMD_writePortRegister(s, 4, DCRDR);
      OPS.ARMD_writePortRegister(s, 0xC, registers[i]);
      OPS.ARMD_writePortRegister(s, 4, DCRSR);
      OPS.ARMD_writePortRegister(s, 0xC, selector);
    }
  }
  if (endRun(s) != 0)
    return defaults().cmWrite(s, registers, step);
  const uint32_t dhcsr = step ? 0xA05F0005u : 0xA05F0001u;
  return OPS.ARMD_memWriteWords(s, DHCSR, 1, &dhcsr) == 1 ? 1 : 0;
}


// ---- Two-pass ARM7/ARM9 reads ------------------------------------------------------------------
// A buffered adapter queues the scans of a round without waiting for their
// answers (queue pass), then the same read runs again and takes the
// captured data of the queued scans (collect pass): one exchange carries
// pipelineChunkBytes of target memory.  The read's scans must not depend
// on what they capture, so this is used only with fast memory access (no
// handshake polling).

struct PassGuard
{
  ARMDState *s;
  ~PassGuard() { s->runFlags &= ~(ARMD_RunQueuePass | ARMD_RunCollectPass); }
};

template <typename Read>
int twoPass(ARMDState *s, int units, int unitBytes, Read read)
{
  if (units < 2)
    return read(0, units);
  if (OPS.ARMD_flush)
    OPS.ARMD_flush(s);
  const int perRound = std::max(1, s->pipelineChunkBytes / unitBytes);
  PassGuard guard{s};
  int ok = 1;
  for (int done = 0; done < units;) {
    const int n = std::min(perRound, units - done);
    s->runFlags = (s->runFlags & ~uint32_t(ARMD_RunCollectPass)) | ARMD_RunQueuePass;
    read(done, n);
    s->runFlags = (s->runFlags & ~uint32_t(ARMD_RunQueuePass)) | ARMD_RunCollectPass;
    if (!read(done, n))
      ok = 0;
    done += n;
  }
  return ok;
}

int tReadBytes(ARMDState *s, uint32_t a, int n, uint8_t *d)
{
  return twoPass(s, n, 1, [&](int at, int k) { return defaultTable().ARMD_readBytes(s, a + uint32_t(at), k, d + at); });
}
int tReadHalfwords(ARMDState *s, uint32_t a, int n, uint16_t *d)
{
  return twoPass(s, n, 2,
                 [&](int at, int k) { return defaultTable().ARMD_readHalfwords(s, a + 2u * uint32_t(at), k, d + at); });
}
int tReadWords(ARMDState *s, uint32_t a, int n, uint32_t *d)
{
  return twoPass(s, n, 4, [&](int at, int k) { return defaultTable().ARMD_readWords(s, a + 4u * uint32_t(at), k, d + at); });
}
int tReadBlock(ARMDState *s, uint32_t a, int bytes, uint8_t *d, int bigEndian)
{
  // In words, so that every round is whole load-multiples.
  return twoPass(s, bytes / 4, 4, [&](int at, int k) {
    return defaultTable().ARMD_readBlock(s, a + 4u * uint32_t(at), 4 * k, d + 4 * at, bigEndian);
  });
}

// The single-state saves (how 1 ARM, 2 Thumb) ask for the same scans
// whatever they capture, so they run as one queue pass and one collect
// pass; the full save (how 0) reads the debug status to choose its path
// and goes straight to the default.
int tSaveContext(ARMDState *s, uint32_t *block, int how)
{
  if (how == 0)
    return defaultTable().ARMD_saveContext(s, block, 0);
  if (OPS.ARMD_flush)
    OPS.ARMD_flush(s);
  PassGuard guard{s};
  s->runFlags = (s->runFlags & ~uint32_t(ARMD_RunCollectPass)) | ARMD_RunQueuePass;
  defaultTable().ARMD_saveContext(s, block, how);
  s->runFlags = (s->runFlags & ~uint32_t(ARMD_RunQueuePass)) | ARMD_RunCollectPass;
  return defaultTable().ARMD_saveContext(s, block, how);
}

} // namespace

namespace {

// ---- ARM7/ARM9 scan chain 1 ------------------------------------------------------------

const uint32_t scanNOP = 0xE1A00000u;      // mov r0, r0
const uint32_t scanThumbNOP = 0x46C046C0u; // mov r8, r8 in both halves

// One scan of chain 1, then Run-Test/Idle, where the core takes its debug
// clock.  ARM7: BREAKPT, then the bus from bit 31 down (`instruction` is
// the bus word); ARM9: the data bus in bits 0-31, SYSSPEED in bit 34, the
// instruction bus in bits 35-66 from bit 31 down.  Answers the data bus as
// captured.
uint32_t chain1Clock(ARMDState *s, uint32_t instruction, uint32_t data, int flag, bool capture)
{
  uint8_t tdi[9] = {}, tdo[9] = {};
  uint32_t v = 0;
  if (s->configFlags & ARMD_ARM9Chain1) {
    packScanChain(tdi, data, 0, 31);
    setScanBit(tdi, 34, flag ? 1 : 0);
    for (int k = 0; k < 32; ++k)
      setScanBit(tdi, 35 + k, int((instruction >> (31 - k)) & 1));
    OPS.ARMD_shiftInOut2(s, 67, 1, tdi, capture ? tdo : nullptr, 0);
    v = unpackScanChain(tdo, 0, 31);
  } else {
    setScanBit(tdi, 0, flag ? 1 : 0);
    for (int k = 0; k < 32; ++k)
      setScanBit(tdi, 1 + k, int((instruction >> (31 - k)) & 1));
    OPS.ARMD_shiftInOut2(s, 33, 1, tdi, capture ? tdo : nullptr, 0);
    for (int k = 0; k < 32; ++k)
      v |= uint32_t(scanBit(tdo, 1 + k)) << (31 - k);
  }
  OPS.ARMD_runTestIdle(s);
  return v;
}

bool arm9Chain(const ARMDState *s) { return (s->configFlags & ARMD_ARM9Chain1) != 0; }

void sScanChain1(ARMDState *s, uint32_t instruction, int breakpoint) { chain1Clock(s, instruction, 0, breakpoint, false); }
void sWriteDataBus(ARMDState *s, uint32_t data)
{
  arm9Chain(s) ? void(chain1Clock(s, scanNOP, data, 0, false)) : void(chain1Clock(s, data, 0, 0, false));
}
void sWriteDataBusThumb(ARMDState *s, uint32_t data)
{
  arm9Chain(s) ? void(chain1Clock(s, scanThumbNOP, data, 0, false)) : void(chain1Clock(s, data, 0, 0, false));
}
uint32_t sReadDataBus(ARMDState *s) { return chain1Clock(s, scanNOP, 0, 0, true); }
uint32_t sReadDataBusThumb(ARMDState *s) { return chain1Clock(s, scanThumbNOP, 0, 0, true); }
void sRestartCore(ARMDState *s, uint32_t instruction, int thumb)
{
  if (arm9Chain(s)) {
    // SYSSPEED marks the instruction fetched before the scan that has it.
    chain1Clock(s, instruction, 0, 0, false);
    chain1Clock(s, scanNOP, 0, 1, false);
  } else {
    // BREAKPT marks the instruction fetched after it.
    chain1Clock(s, thumb ? scanThumbNOP : scanNOP, 0, 1, false);
    chain1Clock(s, instruction, 0, 0, false);
  }
  OPS.ARMD_scanIR(s, 4); // RESTART
  OPS.ARMD_runTestIdle(s);
}

} // namespace

void ARMD_initScanOperations(ARMDState *s)
{
  // The pins (and the scan they make) stay; what is above them changes.
  const ARMDOperations keep = s->operations;
  ARMD_resetOperations(s);
  ARMDOperations &o = s->operations;
  o.ARMD_open = keep.ARMD_open ? keep.ARMD_open : o.ARMD_open;
  o.ARMD_close = keep.ARMD_close ? keep.ARMD_close : o.ARMD_close;
  o.ARMD_setTDI = keep.ARMD_setTDI ? keep.ARMD_setTDI : o.ARMD_setTDI;
  o.ARMD_setTMS = keep.ARMD_setTMS ? keep.ARMD_setTMS : o.ARMD_setTMS;
  o.ARMD_setTCK = keep.ARMD_setTCK ? keep.ARMD_setTCK : o.ARMD_setTCK;
  o.ARMD_clockTCK = keep.ARMD_clockTCK ? keep.ARMD_clockTCK : o.ARMD_clockTCK;
  o.ARMD_getTDO = keep.ARMD_getTDO ? keep.ARMD_getTDO : o.ARMD_getTDO;
  o.ARMD_setNSRST = keep.ARMD_setNSRST ? keep.ARMD_setNSRST : o.ARMD_setNSRST;
  o.ARMD_getNSRST = keep.ARMD_getNSRST ? keep.ARMD_getNSRST : o.ARMD_getNSRST;
  o.ARMD_setNTRST = keep.ARMD_setNTRST ? keep.ARMD_setNTRST : o.ARMD_setNTRST;
  o.ARMD_getNTRST = keep.ARMD_getNTRST ? keep.ARMD_getNTRST : o.ARMD_getNTRST;
  o.ARMD_shiftInOut2 = keep.ARMD_shiftInOut2 ? keep.ARMD_shiftInOut2 : o.ARMD_shiftInOut2;
  o.ARMD_configure = sConfigure;
  o.ARMD_scanIR = sScanIR;
  o.ARMD_readDR32 = sReadDR32;
  o.ARMD_scanChain1 = sScanChain1;
  o.ARMD_writeDataBus = sWriteDataBus;
  o.ARMD_writeDataBusThumb = sWriteDataBusThumb;
  o.ARMD_readDataBus = sReadDataBus;
  o.ARMD_readDataBusThumb = sReadDataBusThumb;
  o.ARMD_restartCore = sRestartCore;
  o.ARMD_writePortRegister = sWritePortRegister;
  o.ARMD_readPortRegister = sReadPortRegister;
}

void ARMD_initGenericAdapterOperations(ARMDState *s, const ARMDConfig *config)
{
  ARMD_initScanOperations(s);
  ARMDOperations &o = s->operations;
  if (config && (config->configFlags & ARMD_FastMemory)) {
    o.ARMD_readBytes = tReadBytes;
    o.ARMD_readHalfwords = tReadHalfwords;
    o.ARMD_readWords = tReadWords;
    o.ARMD_readBlock = tReadBlock;
  }
  o.ARMD_saveContext = tSaveContext;
  o.ARMD_writePortRegister = gWritePortRegister;
  o.ARMD_readPortRegister = gReadPortRegister;
  o.ARMD_setCSW = gSetCSW;
  o.ARMD_clearStickyErrors = gClearStickyErrors;
  o.ARMD_memWriteBytes = gMemWriteBytes;
  o.ARMD_memReadBytes = gMemReadBytes;
  o.ARMD_memWriteHalfwords = gMemWriteHalfwords;
  o.ARMD_memReadHalfwords = gMemReadHalfwords;
  o.ARMD_memWriteWords = gMemWriteWords;
  o.ARMD_memReadWords = gMemReadWords;
  o.ARMD_writePortRegisterBlock = gWritePortRegisterBlock;
  o.ARMD_cmReadCoreRegisters = gCMReadCoreRegisters;
  o.ARMD_cmWriteCoreRegisters = gCMWriteCoreRegisters;
  s->pipelineChunkBytes = 128;
  s->pipelineIdleClocks = 16;
}

ARMDState *ARMD_setPipelineChunk(ARMDState *s, int bytes)
{
  s->pipelineChunkBytes = bytes;
  return s;
}

ARMDState *ARMD_setPipelineIdleClocks(ARMDState *s, int clocks)
{
  s->pipelineIdleClocks = clocks;
  return s;
}

int ARMD_checkOverrun(ARMDState *s) { return endRun(s) != 0 ? 1 : 0; }
