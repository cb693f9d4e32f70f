// ARMDState: the record of the native JTAG and SWD engine.  One record per
// adapter connection holds the table of operations, the scan-chain
// configuration and the engine's run state; every operation takes the
// record first and calls the others through the table, so an adapter
// family overrides only what its hardware does itself.  Operations answer
// 1 for success, 0 for failure (or a count, -1 where a sticky error was
// set).
#ifndef MORVALEN_ARMDSTATE_H
#define MORVALEN_ARMDSTATE_H

#include <cstddef>
#include <cstdint>
#include <memory>

struct ARMDState;
class HDataLink;

// The five configuration words an adapter is opened and reconfigured with.
struct ARMDConfig
{
  uint32_t configFlags = 0;
  int32_t postIRBits = 0;
  int32_t preIRBits = 0;
  int32_t postDRDevices = 0;
  int32_t preDRDevices = 0;
};

enum : uint32_t {
  ARMD_ARM9Chain1 = 0x2,
  ARMD_FastMemory = 0x8,
  ARMD_AdaptiveClock = 0x40,
  ARMD_LongIR = 0x80,
  ARMD_SWDMode = 0x80000,
  ARMD_Feroceon = 0x100000,
  ARMD_BigEndian = 0x80000000u
};

// Words of the ARM7/ARM9 register save area (ARMD_saveContext).
enum ARMDContextWord {
  ARMD_CtxPC = 15, ARMD_CtxCPSR = 16, ARMD_CtxFIQ = 17, ARMD_CtxSPSRFIQ = 24, ARMD_CtxSVC = 25, ARMD_CtxABT = 28,
  ARMD_CtxIRQ = 31, ARMD_CtxUND = 34, ARMD_ContextWords = 37
};

enum : uint32_t {
  ARMD_RunAPSelected = 0x1,
  ARMD_RunCollectPass = 0x2,
  ARMD_RunQueuePass = 0x4,
  ARMD_RunPipelined = 0x8
};

// CSW value that means "not known".
enum : uint32_t { ARMD_CSWUnknown = 0x7FF000u };

// The pins of a pin-level adapter: what the wire of a debug port shows.
// `clock` gives one TCK (SWCLK) pulse with TMS (SWDIO) and TDI at the
// levels given and answers the level of TDO (SWDIO) the adapter sampled at
// the rising edge.  `released` tells that the adapter does not drive SWDIO
// during this clock (SWD turnaround and target-driven bits).
class ARMDPinPort
{
public:
  virtual ~ARMDPinPort() = default;
  virtual int clock(bool tms, bool tdi, bool released) = 0;
  // The level the target presents now, between clocks.
  virtual int level() const = 0;
  virtual void setNSRST(bool level) = 0;
  virtual void setNTRST(bool level) = 0;
};

// The output buffer of the drivers that batch many small commands into one
// transfer: a fixed capacity from `start` to `end`, filled up to
// `position`.  ARMD_appendToBuffer adds to it and sends it first through
// ARMD_flush when the bytes would not fit; ARMD_flush sends start..position
// and sets position back to start.
class ARMDBuffer
{
public:
  explicit ARMDBuffer(size_t capacity);
  virtual ~ARMDBuffer();
  ARMDBuffer(const ARMDBuffer &) = delete;
  ARMDBuffer &operator=(const ARMDBuffer &) = delete;
  size_t size() const { return size_t(position - start); }
  bool empty() const { return position == start; }
  uint8_t *start;
  uint8_t *end;
  uint8_t *position;
};

struct ARMDOperations
{
  int (*ARMD_open)(ARMDState *, const char *device, const ARMDConfig *, char *infoOut);
  int (*ARMD_close)(ARMDState *);
  int (*ARMD_configure)(ARMDState *, const ARMDConfig *);
  int32_t (*ARMD_getAdapterStatus)(ARMDState *);
  int (*ARMD_setSpeed)(ARMDState *, uint32_t frequencyHz);
  const char *(*ARMD_getVersion)(ARMDState *, int *major, int *minor);
  uint32_t (*ARMD_getCapabilities)(ARMDState *);
  bool (*ARMD_isModeSupported)(ARMDState *, int mode);
  void (*ARMD_sessionBegin)(ARMDState *);
  void (*ARMD_sessionEnd)(ARMDState *);
  // ---- Pins ----------------------------------------------------------------
  void (*ARMD_setTDI)(ARMDState *, int level);
  void (*ARMD_setRunIndicator)(ARMDState *, int inDebug);
  void (*ARMD_setTMS)(ARMDState *, int level);
  void (*ARMD_setTCK)(ARMDState *, int level);
  void (*ARMD_clockTCK)(ARMDState *);
  void (*ARMD_cycleTCK)(ARMDState *, int n);
  int (*ARMD_getTDO)(ARMDState *);
  int (*ARMD_getRTCK)(ARMDState *);
  void (*ARMD_setNSRST)(ARMDState *, int level);
  int (*ARMD_getNSRST)(ARMDState *);
  void (*ARMD_setNTRST)(ARMDState *, int level);
  int (*ARMD_getNTRST)(ARMDState *);
  int (*ARMD_getTargetVoltage)(ARMDState *);
  void (*ARMD_flush)(ARMDState *);
  // ---- TAP and scans -------------------------------------------------------
  void (*ARMD_resetTAP)(ARMDState *);
  void (*ARMD_runTestIdle)(ARMDState *);
  void (*ARMD_idle)(ARMDState *, int n);
  void (*ARMD_scanIR)(ARMDState *, uint32_t instruction);
  uint32_t (*ARMD_readDR32)(ARMDState *);
  int (*ARMD_maxScanBits)(ARMDState *);
  void (*ARMD_shiftInOut)(ARMDState *, int bits, int count, const uint8_t *tdi, uint8_t *tdo, int ir);
  void (*ARMD_shiftInOut2)(ARMDState *, int bits, int count, const uint8_t *tdi, uint8_t *tdo, uint32_t flags);
  void (*ARMD_shiftDataInOut)(ARMDState *, int bits, int count, const uint8_t *tdi, uint8_t *tdo);
  // A data scan whose captured bits are not needed at once: the adapter
  // may queue it and hand the captured bits to answer(s, tdo, context)
  // later, in the order the scans were made, at the latest when
  // ARMD_collect runs or a scan wants its answer now.  Both null on
  // adapters that answer every scan as it is made.
  void (*ARMD_shiftDeferred)(ARMDState *, int bits, const uint8_t *tdi,
                             void (*answer)(ARMDState *, const uint8_t *tdo, void *context), void *context);
  void (*ARMD_collect)(ARMDState *);
  // ---- ARM Debug Interface v5 --------------------------------------------
  int (*ARMD_selectProtocol)(ARMDState *, int swd);
  int (*ARMD_resetDebugPort)(ARMDState *);
  void (*ARMD_selectPort)(ARMDState *, int accessPort);
  void (*ARMD_selectAP)(ARMDState *, int apsel, int bank);
  int (*ARMD_writePortRegister)(ARMDState *, int address, uint32_t value);
  int (*ARMD_readPortRegister)(ARMDState *, int address, int mode, uint32_t *out);
  int (*ARMD_setCSW)(ARMDState *, uint32_t bits);
  int (*ARMD_clearStickyErrors)(ARMDState *);
  int (*ARMD_memWriteBytes)(ARMDState *, uint32_t address, int n, const uint8_t *);
  int (*ARMD_memReadBytes)(ARMDState *, uint32_t address, int n, uint8_t *);
  int (*ARMD_memWriteHalfwords)(ARMDState *, uint32_t address, int n, const uint16_t *);
  int (*ARMD_memReadHalfwords)(ARMDState *, uint32_t address, int n, uint16_t *);
  int (*ARMD_memWriteWords)(ARMDState *, uint32_t address, int n, const uint32_t *);
  int (*ARMD_memReadWords)(ARMDState *, uint32_t address, int n, uint32_t *);
  int (*ARMD_memReadWordsNoIncrement)(ARMDState *, uint32_t address, int n, uint32_t *);
  int (*ARMD_memVerifyWords)(ARMDState *, uint32_t address, int n, const uint32_t *);
  // ---- Cortex-M core registers -------------------------------------------
  int (*ARMD_cmReadCoreRegisters)(ARMDState *, uint32_t *registers);
  int (*ARMD_cmWriteCoreRegisters)(ARMDState *, const uint32_t *registers, int step);
  int (*ARMD_cmReadCoreRegister)(ARMDState *, int reg, uint32_t *out);
  int (*ARMD_cmWriteCoreRegister)(ARMDState *, int reg, uint32_t value);
  int (*ARMD_readPortRegisterBlock)(ARMDState *, int address, int n, uint32_t *out);
  int (*ARMD_writePortRegisterBlock)(ARMDState *, int address, int n, const uint32_t *values);
  // ---- XScale ----------------------------------------------------------------
  // Instruction scan of 7 bits (ARMD_LongIR) or 5.
  void (*ARMD_scanIRLong)(ARMDState *, uint32_t instruction);
  // SELDCSR: the hold-reset and external-debug-break flags and the DCSR.
  void (*ARMD_xscaleWriteDCSR)(ARMDState *, int holdReset, int externalBreak, uint32_t value);
  // LDIC: `count` mini instruction cache lines of eight words from `address`.
  void (*ARMD_xscaleLoadICache)(ARMDState *, uint32_t address, const uint32_t *lines, int count);
  void (*ARMD_xscaleInvalidateICache)(ARMDState *, uint32_t address, int count);
  // DBGTX: the words the core has put into TX, up to n; answers how many.
  int (*ARMD_xscaleReadTX)(ARMDState *, int n, uint32_t *words);
  // DBGRX: sends words while the core has read the one before; answers how
  // many went.  The fast form does not look.
  int (*ARMD_xscaleWriteRX)(ARMDState *, int n, const uint32_t *words);
  void (*ARMD_xscaleWriteRXFast)(ARMDState *, int n, const uint32_t *words);
  // ---- ARM7/ARM9: EmbeddedICE and scan chain 1 -------------------------------
  // SCAN_N and the chain number (five bits with ARMD_ARM9Chain1); the
  // caller loads INTEST.
  void (*ARMD_selectScanChain)(ARMDState *, int chain);
  // An instruction on the bus, BREAKPT (ARM9: SYSSPEED) as given.
  void (*ARMD_scanChain1)(ARMDState *, uint32_t instruction, int breakpoint);
  void (*ARMD_writeDataBus)(ARMDState *, uint32_t data);
  void (*ARMD_writeDataBusThumb)(ARMDState *, uint32_t data);
  uint32_t (*ARMD_readDataBus)(ARMDState *);
  uint32_t (*ARMD_readDataBusThumb)(ARMDState *);
  // Chain 1 in one scan: on the ARM9 the data bus takes data and the
  // instruction bus second; the ARM7's chain has the one bus, which takes
  // data.  The single-field form: the bus takes data with BREAKPT (ARM7)
  // or SYSSPEED (ARM9, the ARM no-op on the instruction bus) set from flag.
  void (*ARMD_writeChain1Data)(ARMDState *, uint32_t data, uint32_t second);
  void (*ARMD_writeChain1DataEx)(ARMDState *, uint32_t data, int flag);
  // The last instruction at system speed, then RESTART through Run-Test/Idle.
  void (*ARMD_restartCore)(ARMDState *, uint32_t instruction, int thumb);
  void (*ARMD_writeICERegister)(ARMDState *, int reg, uint32_t value);
  uint32_t (*ARMD_readICERegister)(ARMDState *, int reg);
  // n scans of a 32-bit field, an address field and the write bit.
  void (*ARMD_writeScanChainWords)(ARMDState *, uint32_t address, int addressBits, int chain, const uint32_t *values, int n);
  void (*ARMD_readScanChainWords)(ARMDState *, uint32_t address, int addressBits, int chain, uint32_t *values, int n);
  void (*ARMD_writeCoreRegister)(ARMDState *, int reg, uint32_t value);
  uint32_t (*ARMD_readCoreRegister)(ARMDState *, int reg);
  // Load- and store-multiple of Rbase's list `mask` (n words).
  void (*ARMD_writeCoreRegisters)(ARMDState *, int base, uint32_t mask, int n, const uint32_t *values);
  void (*ARMD_readCoreRegisters)(ARMDState *, int base, uint32_t mask, int n, uint32_t *values);
  // Memory at system speed; 1, or 0 when the core did not come back.
  int (*ARMD_writeBytes)(ARMDState *, uint32_t address, int n, const uint8_t *);
  int (*ARMD_readBytes)(ARMDState *, uint32_t address, int n, uint8_t *);
  int (*ARMD_writeHalfwords)(ARMDState *, uint32_t address, int n, const uint16_t *);
  int (*ARMD_readHalfwords)(ARMDState *, uint32_t address, int n, uint16_t *);
  int (*ARMD_writeWords)(ARMDState *, uint32_t address, int n, const uint32_t *);
  int (*ARMD_readWords)(ARMDState *, uint32_t address, int n, uint32_t *);
  // Load- and store-multiple blocks of up to 14 words; `bytes` a multiple of 4.
  int (*ARMD_writeBlock)(ARMDState *, uint32_t address, int bytes, const uint8_t *, int bigEndian);
  int (*ARMD_readBlock)(ARMDState *, uint32_t address, int bytes, uint8_t *, int bigEndian);
  int (*ARMD_verifyBlock)(ARMDState *, uint32_t address, int bytes, const uint8_t *, int bigEndian);
  // The comms channel: counts moved; the status is 2 when the core has a word.
  int (*ARMD_dccWriteWords)(ARMDState *, int n, const uint32_t *);
  void (*ARMD_dccWriteWordsFast)(ARMDState *, int n, const uint32_t *);
  int (*ARMD_dccReadWords)(ARMDState *, int n, uint32_t *);
  int (*ARMD_dccStatus)(ARMDState *);
  // The register save area of an ARM7/ARM9 in debug state (37 words: r0-r7,
  // r8-r14 of User/System, PC, CPSR, r8-r14 and SPSR of FIQ, r13-r14 and
  // SPSR of Supervisor, Abort, IRQ and Undefined).  how 0 saves every
  // mode's bank (the core left in ARM state in its mode), 1 and 2 only the
  // current mode's registers and the CPSR in ARM or Thumb state.  Restoring writes them back, the
  // PC and the instruction set left to the restart.
  int (*ARMD_saveContext)(ARMDState *, uint32_t *block, int how);
  int (*ARMD_restoreContext)(ARMDState *, const uint32_t *block, int how);
  // ---- Cortex-A/R through DTRRX (0), ITR (4), DSCR (8), DTRTX (0xC) -----------
  int (*ARMD_arReadRegister)(ARMDState *, int reg, uint32_t *out);
  int (*ARMD_arWriteRegister)(ARMDState *, int reg, uint32_t value);
  int (*ARMD_arReadRegisters)(ARMDState *, uint32_t mask, uint32_t *out);
  int (*ARMD_arWriteBytes)(ARMDState *, uint32_t address, int n, const uint8_t *);
  int (*ARMD_arReadBytes)(ARMDState *, uint32_t address, int n, uint8_t *);
  int (*ARMD_arWriteHalfwords)(ARMDState *, uint32_t address, int n, const uint16_t *);
  int (*ARMD_arReadHalfwords)(ARMDState *, uint32_t address, int n, uint16_t *);
  int (*ARMD_arWriteWords)(ARMDState *, uint32_t address, int n, const uint32_t *);
  int (*ARMD_arReadWords)(ARMDState *, uint32_t address, int n, uint32_t *);
  // ---- ARM11 through the ITR (chain 4) and the DTR (chain 5) ------------------
  int (*ARMD_arm11ExecuteInstruction)(ARMDState *, uint32_t instruction);
  int (*ARMD_arm11ReadRegister)(ARMDState *, int reg, uint32_t *out);
  int (*ARMD_arm11WriteRegister)(ARMDState *, int reg, uint32_t value);
  int (*ARMD_arm11ReadRegisters)(ARMDState *, uint32_t mask, uint32_t *out);
  int (*ARMD_arm11WriteBytes)(ARMDState *, uint32_t address, int n, const uint8_t *);
  int (*ARMD_arm11ReadBytes)(ARMDState *, uint32_t address, int n, uint8_t *);
  int (*ARMD_arm11WriteHalfwords)(ARMDState *, uint32_t address, int n, const uint16_t *);
  int (*ARMD_arm11ReadHalfwords)(ARMDState *, uint32_t address, int n, uint16_t *);
  int (*ARMD_arm11WriteWords)(ARMDState *, uint32_t address, int n, const uint32_t *);
  int (*ARMD_arm11ReadWords)(ARMDState *, uint32_t address, int n, uint32_t *);
  // ---- SWO capture (no defaults: null unless the adapter captures) -------------
  int (*ARMD_swoStart)(ARMDState *, uint32_t *speed, uint32_t *bufferSize);
  int (*ARMD_swoStop)(ARMDState *);
  int (*ARMD_swoCommandE)(ARMDState *);
  int (*ARMD_swoCommandF)(ARMDState *);
  int (*ARMD_swoAvailable)(ARMDState *);
  int (*ARMD_swoRead)(ARMDState *, int n, uint8_t *);
};

struct ARMDState
{
  ARMDOperations operations{};
  const char *errorMessage = nullptr;
  uint32_t configFlags = 0;
  int32_t postIRBits = 0;
  int32_t preIRBits = 0;
  int32_t postDRDevices = 0;
  int32_t preDRDevices = 0;
  uint32_t runFlags = 0;
  uint32_t cachedCSW = ARMD_CSWUnknown;
  // ---- Pin-level adapter ---------------------------------------------------
  ARMDPinPort *pins = nullptr; // not owned
  // ---- Adapter behind a data link ------------------------------------------
  HDataLink *link = nullptr; // owned: deleted on close or a failed open
  int tmsLevel = 1, tdiLevel = 1, tckLevel = 0, ntrstLevel = 1, nsrstLevel = 1;
  // TDO sampled at the last rising edge; kept here, per connection.
  int lastTDOBit = 0;
  // ---- Scan recording (tests and the speed figure) -----------------------
  uint64_t clocks = 0;
  // ---- Pipelined runs ------------------------------------------------------
  int pipelineChunkBytes = 128;
  int pipelineIdleClocks = 16;
  // ACK answers other than OK seen while a pipelined run was queued.
  int pipelineBadAcks = 0;
  // Retries the last port access needed (WAIT answers, parity errors).
  int lastRetries = 0;
  // ---- Buffered drivers ------------------------------------------------------
  std::unique_ptr<ARMDBuffer> buffer; // null for unbuffered drivers

  bool swdMode() const { return (configFlags & ARMD_SWDMode) != 0; }
  ARMDConfig config() const { return {configFlags, postIRBits, preIRBits, postDRDevices, preDRDevices}; }
  void setConfig(const ARMDConfig &c)
  {
    configFlags = c.configFlags;
    postIRBits = c.postIRBits;
    preIRBits = c.preIRBits;
    postDRDevices = c.postDRDevices;
    preDRDevices = c.preDRDevices;
  }
};

// ---- Table set-up ----------------------------------------------------------
// Clears errorMessage, then fills the defaults.
void ARMD_resetOperations(ARMDState *s);
// Every operation that has a default; the target voltage stays as it was.
void ARMD_initDefaultOperations(ARMDState *s);
// A pin-level adapter on `pins`: the defaults plus the pin operations; the
// run state (levels, sampled TDO, run flags, CSW cache) starts afresh.
void ARMD_initPinOperations(ARMDState *s, ARMDPinPort *pins);
// The scan-based operations over ARMD_shiftInOut2 (keeps the pin
// operations already installed).
void ARMD_initScanOperations(ARMDState *s);
// The scan-based operations plus pipelined ADIv5 runs when the
// configuration asks for fast memory access.
void ARMD_initGenericAdapterOperations(ARMDState *s, const ARMDConfig *config);
// Appends n bytes to the record's buffer, sending what it holds first
// (ARMD_flush) when they would pass its end; larger pieces go out in turn.
// Nothing happens without a buffer.
void ARMD_appendToBuffer(ARMDState *s, const uint8_t *bytes, size_t n);
// The XScale operations over ARMD_shiftInOut2 (part of the defaults).
void ARMD_initXScaleOperations(ARMDState *s);
// The ARM7/ARM9, Cortex-A/R and ARM11 operations over the scans and the
// port registers (part of the defaults).
void ARMD_initCoreAccessOperations(ARMDState *s);
ARMDState *ARMD_setPipelineChunk(ARMDState *s, int bytes);
ARMDState *ARMD_setPipelineIdleClocks(ARMDState *s, int clocks);
// Overrun check at the end of a pipelined run: 1 when STICKYORUN was set.
int ARMD_checkOverrun(ARMDState *s);

// ---- Scan-buffer helpers (bit i in byte i / 8 at bit 7 - i mod 8) ----------
int packScanChain(uint8_t *buffer, uint32_t value, int lsb, int msb);
uint32_t unpackScanChain(const uint8_t *buffer, int lsb, int msb);
void copyScanChainBits(uint8_t *destination, int destinationBit, const uint8_t *source, int sourceBit, int count);
void fillScanChain(uint8_t *buffer, int value, int lsb, int msb);
inline int scanBit(const uint8_t *b, int i) { return (b[i / 8] >> (7 - i % 8)) & 1; }
inline void setScanBit(uint8_t *b, int i, int v)
{
  if (v)
    b[i / 8] |= uint8_t(0x80 >> (i % 8));
  else
    b[i / 8] &= uint8_t(~(0x80 >> (i % 8)));
}

#endif
