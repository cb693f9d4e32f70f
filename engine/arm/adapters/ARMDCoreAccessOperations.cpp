// The engine's operations that reach a core through its own debug logic:
// ARM7 and ARM9 through EmbeddedICE (scan chain 2) and the instructions
// clocked through scan chain 1; Cortex-A/R through the instruction and
// data transfer registers of its debug block behind a MEM-AP; ARM11
// through its ITR (scan chain 4) and DTR (scan chain 5).  Every one is
// built on other entries of the table, so an adapter that performs an
// operation itself changes everything built on it.
#include <QElapsedTimer>
#include <cstring>
#include <vector>

#include "ARMDState.h"

#define OPS s->operations

namespace {

// ---- ARM7 and ARM9 ---------------------------------------------------------------------

enum : uint32_t { SCAN_N = 0x2, RESTART = 0x4, INTEST = 0xC };
const uint32_t armNOP = 0xE1A08008u;   // mov r8, r8
const uint32_t thumbNOP = 0x46C046C0u; // mov r8, r8 in both halves

bool arm9(const ARMDState *s) { return (s->configFlags & ARMD_ARM9Chain1) != 0; }

// The core takes its debug clock in Run-Test/Idle: every scan of chain 1
// goes on from Update-DR to Run-Test/Idle, so each one clocks the core once
// (and the last one before an instruction register scan too).
const uint32_t chain1Flags = 4;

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

// The ARM7's chain 1: BREAKPT, then the bus from bit 31 down.  Answers the
// bus as captured.
uint32_t bus7(ARMDState *s, uint32_t word, int breakpoint, bool capture)
{
  uint8_t tdi[5] = {}, tdo[5] = {};
  setScanBit(tdi, 0, breakpoint ? 1 : 0);
  for (int k = 0; k < 32; ++k)
    setScanBit(tdi, 1 + k, int((word >> (31 - k)) & 1));
  OPS.ARMD_shiftInOut2(s, 33, 1, tdi, capture ? tdo : nullptr, chain1Flags);
  uint32_t v = 0;
  for (int k = 0; k < 32; ++k)
    v |= uint32_t(scanBit(tdo, 1 + k)) << (31 - k);
  return v;
}

// The ARM9's chain 1: the data bus in bits 0-31, SYSSPEED in bit 34, the
// instruction bus in bits 35-66 from bit 31 down.  Answers the data bus.
uint32_t bus9(ARMDState *s, uint32_t instruction, uint32_t data, int systemSpeed, bool capture)
{
  uint8_t tdi[9] = {}, tdo[9] = {};
  put(tdi, data, 0, 32);
  setScanBit(tdi, 34, systemSpeed ? 1 : 0);
  for (int k = 0; k < 32; ++k)
    setScanBit(tdi, 35 + k, int((instruction >> (31 - k)) & 1));
  OPS.ARMD_shiftInOut2(s, 67, 1, tdi, capture ? tdo : nullptr, chain1Flags);
  return get(tdo, 0, 32);
}

void eSelectScanChain(ARMDState *s, int chain)
{
  OPS.ARMD_scanIR(s, SCAN_N);
  const int bits = arm9(s) ? 5 : 4;
  uint8_t tdi[1] = {0};
  put(tdi, uint32_t(chain), 0, bits);
  OPS.ARMD_shiftInOut2(s, bits, 1, tdi, nullptr, 0);
}

void chain1(ARMDState *s)
{
  OPS.ARMD_selectScanChain(s, 1);
  OPS.ARMD_scanIR(s, INTEST);
}

void eScanChain1(ARMDState *s, uint32_t instruction, int breakpoint)
{
  if (arm9(s))
    bus9(s, instruction, 0, breakpoint, false);
  else
    bus7(s, instruction, breakpoint, false);
}
void eWriteDataBus(ARMDState *s, uint32_t data)
{
  if (arm9(s))
    bus9(s, armNOP, data, 0, false);
  else
    bus7(s, data, 0, false);
}
void eWriteDataBusThumb(ARMDState *s, uint32_t data)
{
  if (arm9(s))
    bus9(s, thumbNOP, data, 0, false);
  else
    bus7(s, data, 0, false);
}
void eWriteChain1Data(ARMDState *s, uint32_t data, uint32_t second)
{
  if (arm9(s))
    bus9(s, second, data, 0, false);
  else
    bus7(s, data, 0, false);
}
void eWriteChain1DataEx(ARMDState *s, uint32_t data, int flag)
{
  if (arm9(s))
    bus9(s, armNOP, data, flag, false);
  else
    bus7(s, data, flag, false);
}
uint32_t eReadDataBus(ARMDState *s) { return arm9(s) ? bus9(s, armNOP, 0, 0, true) : bus7(s, armNOP, 0, true); }
uint32_t eReadDataBusThumb(ARMDState *s)
{
  return arm9(s) ? bus9(s, thumbNOP, 0, 0, true) : bus7(s, thumbNOP, 0, true);
}

void eRestartCore(ARMDState *s, uint32_t instruction, int thumb)
{
  if (arm9(s)) {
    // SYSSPEED marks the instruction fetched before the scan that has it.
    bus9(s, instruction, 0, 0, false);
    bus9(s, armNOP, 0, 1, false);
  } else {
    // BREAKPT marks the instruction fetched after it.
    bus7(s, thumb ? thumbNOP : armNOP, 1, false);
    bus7(s, instruction, 0, false);
  }
  OPS.ARMD_scanIR(s, RESTART);
  OPS.ARMD_runTestIdle(s);
}

void eWriteScanChainWords(ARMDState *s, uint32_t address, int addressBits, int chain, const uint32_t *values, int n)
{
  OPS.ARMD_selectScanChain(s, chain);
  OPS.ARMD_scanIR(s, INTEST);
  const int bits = 32 + addressBits + 1;
  for (int i = 0; i < n; ++i) {
    std::vector<uint8_t> tdi(size_t(bits + 7) / 8, 0);
    put(tdi.data(), values[i], 0, 32);
    put(tdi.data(), address, 32, addressBits);
    setScanBit(tdi.data(), 32 + addressBits, 1);
    OPS.ARMD_shiftInOut2(s, bits, 1, tdi.data(), nullptr, 0);
  }
}

void eReadScanChainWords(ARMDState *s, uint32_t address, int addressBits, int chain, uint32_t *values, int n)
{
  OPS.ARMD_selectScanChain(s, chain);
  OPS.ARMD_scanIR(s, INTEST);
  const int bits = 32 + addressBits + 1;
  for (int i = 0; i < n; ++i) {
    std::vector<uint8_t> tdi(size_t(bits + 7) / 8, 0), tdo(tdi.size(), 0);
    put(tdi.data(), address, 32, addressBits);
    OPS.ARMD_shiftInOut2(s, bits, 1, tdi.data(), nullptr, 0);
    // The scan that shifts the value out asks for register 0: asking for
    // the same register again would take the comms channel's next word.
    std::fill(tdi.begin(), tdi.end(), 0);
    OPS.ARMD_shiftInOut2(s, bits, 1, tdi.data(), tdo.data(), 0);
    values[i] = get(tdo.data(), 0, 32);
  }
}

void eWriteICERegister(ARMDState *s, int reg, uint32_t value) { OPS.ARMD_writeScanChainWords(s, uint32_t(reg), 5, 2, &value, 1); }
uint32_t eReadICERegister(ARMDState *s, int reg)
{
  uint32_t v = 0;
  OPS.ARMD_readScanChainWords(s, uint32_t(reg), 5, 2, &v, 1);
  return v;
}

// One instruction at debug speed: it, two no-ops, the words its loads take
// or its stores give, and the no-op of its last cycle.  Chain 1 is
// selected.
void debugInstruction(ARMDState *s, uint32_t instruction, const uint32_t *loads, int loadCount, uint32_t *stores,
                      int storeCount)
{
  OPS.ARMD_scanChain1(s, instruction, 0);
  OPS.ARMD_scanChain1(s, armNOP, 0);
  OPS.ARMD_scanChain1(s, armNOP, 0);
  for (int i = 0; i < loadCount; ++i)
    OPS.ARMD_writeDataBus(s, loads[i]);
  for (int i = 0; i < storeCount; ++i)
    stores[i] = OPS.ARMD_readDataBus(s);
  OPS.ARMD_scanChain1(s, armNOP, 0);
}

void eWriteCoreRegisters(ARMDState *s, int base, uint32_t mask, int n, const uint32_t *values)
{
  debugInstruction(s, 0xE8900000u | uint32_t(base & 15) << 16 | (mask & 0xFFFF), values, n, nullptr, 0);
}
void eReadCoreRegisters(ARMDState *s, int base, uint32_t mask, int n, uint32_t *values)
{
  debugInstruction(s, 0xE8800000u | uint32_t(base & 15) << 16 | (mask & 0xFFFF), nullptr, 0, values, n);
}
void eWriteCoreRegister(ARMDState *s, int reg, uint32_t value) { OPS.ARMD_writeCoreRegisters(s, 0, 1u << (reg & 15), 1, &value); }
uint32_t eReadCoreRegister(ARMDState *s, int reg)
{
  uint32_t v = 0;
  OPS.ARMD_readCoreRegisters(s, 0, 1u << (reg & 15), 1, &v);
  return v;
}

// Runs one instruction at system speed and waits for debug state again
// (DBGACK and nMREQ); chain 1 and INTEST are selected again after it.
bool systemSpeed(ARMDState *s, uint32_t instruction)
{
  OPS.ARMD_scanChain1(s, armNOP, 0);
  OPS.ARMD_restartCore(s, instruction, 0);
  bool back = false;
  if (s->configFlags & ARMD_FastMemory) {
    back = true;
  } else {
    // Bounded by tries and by a second of wall-clock time: the core
    // normally returns within a few looks.
    QElapsedTimer timer;
    timer.start();
    for (int tries = 0; tries < 1000 && timer.elapsed() < 1000; ++tries)
      if ((OPS.ARMD_readICERegister(s, 1) & 9) == 9) {
        back = true;
        break;
      }
  }
  chain1(s);
  return back;
}

template <typename T>
int storeUnits(ARMDState *s, uint32_t address, int n, const T *data, uint32_t instruction)
{
  int ok = 1;
  for (int i = 0; i < n; ++i) {
    chain1(s);
    const uint32_t words[2] = {address + uint32_t(i) * uint32_t(sizeof(T)), uint32_t(data[i])};
    OPS.ARMD_writeCoreRegisters(s, 0, 0x3, 2, words);
    if (!systemSpeed(s, instruction))
      ok = 0;
  }
  return ok;
}
template <typename T>
int loadUnits(ARMDState *s, uint32_t address, int n, T *data, uint32_t instruction)
{
  int ok = 1;
  for (int i = 0; i < n; ++i) {
    chain1(s);
    OPS.ARMD_writeCoreRegister(s, 0, address + uint32_t(i) * uint32_t(sizeof(T)));
    if (!systemSpeed(s, instruction))
      ok = 0;
    data[i] = T(OPS.ARMD_readCoreRegister(s, 0));
  }
  return ok;
}
int eWriteBytes(ARMDState *s, uint32_t a, int n, const uint8_t *d) { return storeUnits(s, a, n, d, 0xE5C01000u); }
int eReadBytes(ARMDState *s, uint32_t a, int n, uint8_t *d) { return loadUnits(s, a, n, d, 0xE5D00000u); }
int eWriteHalfwords(ARMDState *s, uint32_t a, int n, const uint16_t *d) { return storeUnits(s, a & ~1u, n, d, 0xE1C010B0u); }
int eReadHalfwords(ARMDState *s, uint32_t a, int n, uint16_t *d) { return loadUnits(s, a & ~1u, n, d, 0xE1D000B0u); }
int eWriteWords(ARMDState *s, uint32_t a, int n, const uint32_t *d) { return storeUnits(s, a & ~3u, n, d, 0xE5801000u); }
int eReadWords(ARMDState *s, uint32_t a, int n, uint32_t *d) { return loadUnits(s, a & ~3u, n, d, 0xE5900000u); }

uint32_t swapped(uint32_t v) { return (v >> 24) | (v >> 8 & 0xFF00u) | (v << 8 & 0xFF0000u) | (v << 24); }

int eWriteBlock(ARMDState *s, uint32_t address, int bytes, const uint8_t *data, int bigEndian)
{
  const int words = bytes / 4;
  int ok = 1;
  for (int done = 0; done < words;) {
    const int n = words - done > 14 ? 14 : words - done;
    const uint32_t list = ((1u << (n + 1)) - 2); // r1..rn
    uint32_t values[15];
    values[0] = (address & ~3u) + 4u * uint32_t(done);
    std::memcpy(values + 1, data + 4 * done, size_t(4 * n));
    if (bigEndian)
      for (int i = 1; i <= n; ++i)
        values[i] = swapped(values[i]);
    chain1(s);
    OPS.ARMD_writeCoreRegisters(s, 0, list | 1u, n + 1, values);
    if (!systemSpeed(s, 0xE8A00000u | list)) // stmia r0!, {r1-rn}
      ok = 0;
    done += n;
  }
  return ok;
}

int eReadBlock(ARMDState *s, uint32_t address, int bytes, uint8_t *data, int bigEndian)
{
  const int words = bytes / 4;
  int ok = 1;
  for (int done = 0; done < words;) {
    const int n = words - done > 14 ? 14 : words - done;
    const uint32_t list = ((1u << (n + 1)) - 2);
    chain1(s);
    OPS.ARMD_writeCoreRegister(s, 0, (address & ~3u) + 4u * uint32_t(done));
    if (!systemSpeed(s, 0xE8B00000u | list)) // ldmia r0!, {r1-rn}
      ok = 0;
    uint32_t values[14];
    OPS.ARMD_readCoreRegisters(s, 0, list, n, values);
    if (bigEndian)
      for (int i = 0; i < n; ++i)
        values[i] = swapped(values[i]);
    std::memcpy(data + 4 * done, values, size_t(4 * n));
    done += n;
  }
  return ok;
}

int eVerifyBlock(ARMDState *s, uint32_t address, int bytes, const uint8_t *data, int bigEndian)
{
  std::vector<uint8_t> back;
  for (int done = 0; done < bytes;) {
    const int n = bytes - done > 0x4000 ? 0x4000 : bytes - done;
    back.assign(size_t(n), 0);
    if (!OPS.ARMD_readBlock(s, address + uint32_t(done), n, back.data(), bigEndian))
      return 0;
    if (std::memcmp(back.data(), data + done, size_t(n)) != 0)
      return 0;
    done += n;
  }
  return 1;
}

// The comms channel: control register 4 (bit 0: the core has not yet read
// the debugger's word; bit 1: the core has a word), data register 5.
int eDCCWriteWords(ARMDState *s, int n, const uint32_t *words)
{
  int done = 0;
  for (; done < n; ++done) {
    bool free = false;
    for (int tries = 0; tries < 10 && !free; ++tries)
      free = !(OPS.ARMD_readICERegister(s, 4) & 1);
    if (!free)
      break;
    OPS.ARMD_writeICERegister(s, 5, words[done]);
  }
  return done;
}
void eDCCWriteWordsFast(ARMDState *s, int n, const uint32_t *words)
{
  if (n > 0)
    OPS.ARMD_writeScanChainWords(s, 5, 5, 2, words, n);
}
int eDCCReadWords(ARMDState *s, int n, uint32_t *words)
{
  int done = 0;
  for (; done < n; ++done) {
    bool ready = false;
    for (int tries = 0; tries < 10 && !ready; ++tries)
      ready = (OPS.ARMD_readICERegister(s, 4) & 2) != 0;
    if (!ready)
      break;
    words[done] = OPS.ARMD_readICERegister(s, 5);
  }
  return done;
}
int eDCCStatus(ARMDState *s) { return int(OPS.ARMD_readICERegister(s, 4) & 2); }

// ---- The ARM7/ARM9 register save area -----------------------------------------------------

uint32_t thumbPair(uint32_t h) { return (h & 0xFFFF) | (h << 16); }
bool hasSPSR(int mode) { return mode != 0x10 && mode != 0x1F; }

// Where a mode's r13 (r8 for FIQ) and SPSR live in the save area.
struct ModeSlots
{
  int mode;
  uint32_t list; // the registers of the mode's own bank (STM/LDM list)
  int first;     // the word of the first of them
  int spsr;      // the word of the SPSR, -1 for none
};
// In the order the modes are visited after the current one.
const ModeSlots modeSlots[] = {{0x1F, 0x7F00, 8, -1},           {0x13, 0x6000, ARMD_CtxSVC, ARMD_CtxSVC + 2},
                               {0x11, 0x7F00, ARMD_CtxFIQ, 24}, {0x12, 0x6000, ARMD_CtxIRQ, ARMD_CtxIRQ + 2},
                               {0x17, 0x6000, ARMD_CtxABT, 30}, {0x1B, 0x6000, ARMD_CtxUND, ARMD_CtxUND + 2}};
const ModeSlots *slotsOf(int mode)
{
  for (const ModeSlots &m : modeSlots)
    if (m.mode == (mode == 0x10 ? 0x1F : mode))
      return &m;
  return nullptr;
}
// The save-area word of register r (8-14) of a mode.
int wordOf(const ModeSlots &m, int r) { return m.list == 0x7F00 ? m.first + (r - 8) : r >= 13 ? m.first + (r - 13) : r; }

int eSaveContext(ARMDState *s, uint32_t *block, int how)
{
  // Thumb state from the EmbeddedICE status (an ARM7DI reports none).
  const bool thumb = how == 2 || (how == 0 && (OPS.ARMD_readICERegister(s, 1) & 0x10));
  chain1(s);
  uint32_t r0 = 0, pc = 0;
  if (thumb) {
    // r0 and the PC in Thumb state, then to ARM state by a branch to an
    // ARM address loaded into r0.
    OPS.ARMD_scanChain1(s, thumbPair(0x6000), 0); // str r0, [r0]
    OPS.ARMD_scanChain1(s, thumbNOP, 0);
    OPS.ARMD_scanChain1(s, thumbNOP, 0);
    r0 = OPS.ARMD_readDataBusThumb(s);
    OPS.ARMD_scanChain1(s, thumbPair(0x4678), 0); // mov r0, pc
    OPS.ARMD_scanChain1(s, thumbPair(0x6000), 0);
    OPS.ARMD_scanChain1(s, thumbNOP, 0);
    OPS.ARMD_scanChain1(s, thumbNOP, 0);
    // The mov reads its own address plus 4.  It is the fourth fetch after
    // the stop's first on the ARM7, whose single bus fetches nothing while
    // the str moves its word; the ARM9 fetches on that clock too (its
    // instruction bus is its own), so the mov is one halfword further.
    pc = OPS.ARMD_readDataBusThumb(s) - (arm9(s) ? 18 : 16);
    OPS.ARMD_scanChain1(s, thumbPair(0x4800), 0); // ldr r0, [pc, #0]
    OPS.ARMD_scanChain1(s, thumbNOP, 0);
    OPS.ARMD_scanChain1(s, thumbNOP, 0);
    // An ARM address; the ARM9 fetches on this clock too: under a Thumb
    // no-op.
    if (arm9(s))
      OPS.ARMD_writeDataBusThumb(s, 0);
    else
      OPS.ARMD_writeDataBus(s, 0);
    OPS.ARMD_scanChain1(s, thumbNOP, 0);
    OPS.ARMD_scanChain1(s, thumbPair(0x4700), 0); // bx r0
    OPS.ARMD_scanChain1(s, thumbNOP, 0);
    OPS.ARMD_scanChain1(s, thumbNOP, 0);
    OPS.ARMD_scanChain1(s, armNOP, 0);
    OPS.ARMD_scanChain1(s, armNOP, 0);
  }
  uint32_t core[16];
  debugInstruction(s, 0xE880FFFFu, nullptr, 0, core, 16); // stmia r0, {r0-r15}
  if (thumb)
    core[0] = r0;
  else
    pc = core[15] - 24;
  uint32_t cpsr = 0;
  OPS.ARMD_scanChain1(s, 0xE10F0000u, 0);                      // mrs r0, cpsr
  debugInstruction(s, 0xE5800000u, nullptr, 0, &cpsr, 1); // str r0, [r0]
  if (thumb)
    cpsr |= 0x20;
  const int mode = int(cpsr & 0x1F);
  for (int i = 0; i < 8; ++i)
    block[i] = core[i];
  block[ARMD_CtxPC] = pc;
  block[ARMD_CtxCPSR] = cpsr;
  const ModeSlots *current = slotsOf(mode);
  if (current)
    for (int r = 8; r < 15; ++r)
      block[wordOf(*current, r)] = core[r];
  // The single-state forms end here: their scans do not depend on what
  // they capture, so that an adapter may queue them and collect later.
  if (how != 0)
    return 1;
  if (hasSPSR(mode) && current && current->spsr >= 0) {
    OPS.ARMD_scanChain1(s, 0xE14F0000u, 0); // mrs r0, spsr
    debugInstruction(s, 0xE5800000u, nullptr, 0, &block[current->spsr], 1);
  }
  if (mode == 0x10 || !current)
    return 1; // User mode cannot leave for the other banks
  for (const ModeSlots &m : modeSlots) {
    if (&m == current)
      continue;
    debugInstruction(s, 0xE321F0C0u | uint32_t(m.mode), nullptr, 0, nullptr, 0); // msr cpsr_c, #mode
    uint32_t words[7] = {};
    int n = 0;
    for (int r = 0; r < 16; ++r)
      n += (m.list >> r) & 1;
    // From System mode only r13 and r14 are its own, unless r8-r12 are
    // the FIQ bank's in the current mode.
    const uint32_t list = (m.mode == 0x1F && mode != 0x11) ? 0x6000u : m.list;
    n = list == 0x6000u ? 2 : 7;
    debugInstruction(s, 0xE8800000u | list, nullptr, 0, words, n);
    int k = 0;
    for (int r = 0; r < 16; ++r)
      if (list >> r & 1)
        block[wordOf(m, r)] = words[k++];
    if (m.spsr >= 0) {
      OPS.ARMD_scanChain1(s, 0xE14F0000u, 0);
      debugInstruction(s, 0xE5800000u, nullptr, 0, &block[m.spsr], 1);
    }
  }
  debugInstruction(s, 0xE321F000u | (cpsr & 0xDFu), nullptr, 0, nullptr, 0); // back, in ARM state
  return 1;
}

int eRestoreContext(ARMDState *s, const uint32_t *block, int how)
{
  chain1(s);
  const uint32_t cpsr = block[ARMD_CtxCPSR];
  const int mode = int(cpsr & 0x1F);
  const ModeSlots *current = slotsOf(mode);
  auto loadR0 = [s](uint32_t v) { debugInstruction(s, 0xE8900001u, &v, 1, nullptr, 0); };
  if (how == 0 && mode != 0x10 && current) {
    for (const ModeSlots &m : modeSlots) {
      if (&m == current)
        continue;
      debugInstruction(s, 0xE321F0C0u | uint32_t(m.mode), nullptr, 0, nullptr, 0);
      const uint32_t list = (m.mode == 0x1F && mode != 0x11) ? 0x6000u : m.list;
      uint32_t words[7];
      int n = 0;
      for (int r = 0; r < 16; ++r)
        if (list >> r & 1)
          words[n++] = block[wordOf(m, r)];
      debugInstruction(s, 0xE8900000u | list, words, n, nullptr, 0);
      if (m.spsr >= 0) {
        loadR0(block[m.spsr]);
        debugInstruction(s, 0xE16FF000u, nullptr, 0, nullptr, 0); // msr spsr_fsxc, r0
      }
    }
  }
  loadR0(cpsr & ~0x20u);
  debugInstruction(s, 0xE12FF000u, nullptr, 0, nullptr, 0); // msr cpsr_fsxc, r0
  if (hasSPSR(mode) && current && current->spsr >= 0) {
    loadR0(block[current->spsr]);
    debugInstruction(s, 0xE16FF000u, nullptr, 0, nullptr, 0);
  }
  uint32_t core[15];
  for (int i = 0; i < 8; ++i)
    core[i] = block[i];
  for (int r = 8; r < 15; ++r)
    core[r] = current ? block[wordOf(*current, r)] : block[r];
  debugInstruction(s, 0xE8907FFFu, core, 15, nullptr, 0); // ldmia r0, {r0-r14}
  return 1;
}

// ---- Cortex-A/R ---------------------------------------------------------------------------
// The caller has the MEM-AP's banked registers on the core's DTRRX, ITR,
// DSCR and DTRTX (port registers 0, 4, 8 and 0xC).

enum : int { DTRRX = 0x0, ITR = 0x4, DSCR = 0x8, DTRTX = 0xC };
uint32_t mcrFrom(int n) { return 0xEE000E15u | uint32_t(n & 15) << 12; } // DTRTX := Rn
uint32_t mrcInto(int n) { return 0xEE100E15u | uint32_t(n & 15) << 12; } // Rn := DTRRX

int aReadRegister(ARMDState *s, int reg, uint32_t *out)
{
  if (!OPS.ARMD_writePortRegister(s, ITR, mcrFrom(reg)))
    return 0;
  return OPS.ARMD_readPortRegister(s, DTRTX, 1, out);
}
int aWriteRegister(ARMDState *s, int reg, uint32_t value)
{
  if (!OPS.ARMD_writePortRegister(s, DTRRX, value))
    return 0;
  return OPS.ARMD_writePortRegister(s, ITR, mrcInto(reg));
}
int aReadRegisters(ARMDState *s, uint32_t mask, uint32_t *out)
{
  for (int n = 0; n < 15; ++n)
    if (mask >> n & 1)
      if (OPS.ARMD_arReadRegister(s, n, &out[n]) != 1)
        return -1;
  return 1;
}
bool arExecute(ARMDState *s, uint32_t instruction) { return OPS.ARMD_writePortRegister(s, ITR, instruction) == 1; }

template <typename T>
int aWriteUnits(ARMDState *s, uint32_t address, int n, const T *data, uint32_t store)
{
  if (OPS.ARMD_arWriteRegister(s, 0, address) != 1)
    return -1;
  for (int i = 0; i < n; ++i)
    if (!OPS.ARMD_writePortRegister(s, DTRRX, uint32_t(data[i])) || !arExecute(s, mrcInto(1)) || !arExecute(s, store))
      return -1;
  return n;
}
template <typename T>
int aReadUnits(ARMDState *s, uint32_t address, int n, T *data, uint32_t load)
{
  if (OPS.ARMD_arWriteRegister(s, 0, address) != 1)
    return -1;
  for (int i = 0; i < n; ++i) {
    uint32_t v = 0;
    if (!arExecute(s, load) || !arExecute(s, mcrFrom(1)) || !OPS.ARMD_readPortRegister(s, DTRTX, 1, &v))
      return -1;
    data[i] = T(v);
  }
  return n;
}
int aWriteBytes(ARMDState *s, uint32_t a, int n, const uint8_t *d) { return aWriteUnits(s, a, n, d, 0xE4C01001u); }
int aReadBytes(ARMDState *s, uint32_t a, int n, uint8_t *d) { return aReadUnits(s, a, n, d, 0xE4D01001u); }
int aWriteHalfwords(ARMDState *s, uint32_t a, int n, const uint16_t *d) { return aWriteUnits(s, a & ~1u, n, d, 0xE0C010B2u); }
int aReadHalfwords(ARMDState *s, uint32_t a, int n, uint16_t *d) { return aReadUnits(s, a & ~1u, n, d, 0xE0D010B2u); }

bool setDCCMode(ARMDState *s, uint32_t mode)
{
  uint32_t dscr = 0;
  if (!OPS.ARMD_readPortRegister(s, DSCR, 1, &dscr))
    return false;
  return OPS.ARMD_writePortRegister(s, DSCR, (dscr & ~0x300000u) | mode) == 1;
}
int aWriteWords(ARMDState *s, uint32_t address, int n, const uint32_t *d)
{
  if (n <= 0)
    return 0;
  if (OPS.ARMD_arWriteRegister(s, 0, address & ~3u) != 1)
    return -1;
  // STC p14, c5: DTRRX to memory.
  if (n == 1)
    return OPS.ARMD_writePortRegister(s, DTRRX, d[0]) && arExecute(s, 0xECA05E00u) ? 1 : -1;
  // Fast mode: every DTRRX write runs the ITR's post-increment store again.
  if (!setDCCMode(s, 0x200000u) || !arExecute(s, 0xECA05E01u))
    return -1;
  const int written = OPS.ARMD_writePortRegisterBlock(s, DTRRX, n, d);
  const bool back = setDCCMode(s, 0x100000u);
  return written == n && back ? n : -1;
}
int aReadWords(ARMDState *s, uint32_t address, int n, uint32_t *d)
{
  if (n <= 0)
    return 0;
  if (OPS.ARMD_arWriteRegister(s, 0, address & ~3u) != 1)
    return -1;
  // LDC p14, c5: memory to DTRTX.
  if (n == 1)
    return arExecute(s, 0xECB05E00u) && OPS.ARMD_readPortRegister(s, DTRTX, 1, d) ? 1 : -1;
  // The first load runs in stall mode; then in fast mode every DTRTX read
  // answers a word and runs the latched post-increment load again; the
  // last word is read after stall mode is back.
  if (!arExecute(s, 0xECB05E01u) || !setDCCMode(s, 0x200000u) || !arExecute(s, 0xECB05E01u))
    return -1;
  const int ok = OPS.ARMD_readPortRegisterBlock(s, DTRTX, n - 1, d);
  if (!setDCCMode(s, 0x100000u) || !ok)
    return -1;
  return OPS.ARMD_readPortRegister(s, DTRTX, 1, &d[n - 1]) ? n : -1;
}

// ---- ARM11 ---------------------------------------------------------------------------------
// The 5-bit instruction register: ITRSEL (29) reaches the ITR (33 bits,
// InstCompl in bit 32); scan chain 5 under INTEST (read) or EXTEST
// (write) the DTR (34 bits, its ready flag in bit 33).

enum : uint32_t { SCAN_N11 = 0x02, ITRSEL = 0x1D, EXTEST11 = 0x00, INTEST11 = 0x0C };
const uint32_t nop11 = 0xE1A00000u;

uint64_t scan11(ARMDState *s, int bits, uint64_t value, uint32_t flags = 0)
{
  uint8_t tdi[5] = {}, tdo[5] = {};
  for (int i = 0; i < bits; ++i)
    setScanBit(tdi, i, int((value >> i) & 1));
  OPS.ARMD_shiftInOut2(s, bits, 1, tdi, tdo, flags);
  uint64_t v = 0;
  for (int i = 0; i < bits; ++i)
    v |= uint64_t(scanBit(tdo, i)) << i;
  return v;
}
void ir11(ARMDState *s, uint32_t instruction)
{
  uint8_t tdi[1] = {0};
  put(tdi, instruction, 0, 5);
  OPS.ARMD_shiftInOut2(s, 5, 1, tdi, nullptr, 1);
}
void dtr11(ARMDState *s, uint32_t instruction)
{
  ir11(s, SCAN_N11);
  scan11(s, 5, 5);
  ir11(s, instruction);
}

int mExecute(ARMDState *s, uint32_t instruction)
{
  ir11(s, ITRSEL);
  scan11(s, 33, instruction);
  OPS.ARMD_runTestIdle(s);
  // InstCompl, with a no-op in the ITR so that a later pass through
  // Run-Test/Idle runs nothing.
  for (int tries = 0; tries < 100; ++tries)
    if (scan11(s, 33, nop11) >> 32 & 1)
      return 1;
  return 0;
}
int mReadRegister(ARMDState *s, int reg, uint32_t *out)
{
  if (OPS.ARMD_arm11ExecuteInstruction(s, mcrFrom(reg)) != 1)
    return 0;
  dtr11(s, INTEST11);
  for (int tries = 0; tries < 100; ++tries) {
    const uint64_t v = scan11(s, 34, 0);
    if (v >> 33 & 1) {
      if (out)
        *out = uint32_t(v);
      return 1;
    }
  }
  return 0;
}
int mWriteRegister(ARMDState *s, int reg, uint32_t value)
{
  dtr11(s, EXTEST11);
  bool ready = false;
  for (int tries = 0; tries < 100 && !ready; ++tries)
    ready = (scan11(s, 34, value) >> 33) & 1;
  if (!ready)
    return 0;
  return OPS.ARMD_arm11ExecuteInstruction(s, mrcInto(reg));
}
int mReadRegisters(ARMDState *s, uint32_t mask, uint32_t *out)
{
  for (int n = 0; n < 15; ++n)
    if (mask >> n & 1)
      if (OPS.ARMD_arm11ReadRegister(s, n, &out[n]) != 1)
        return -1;
  return 1;
}
template <typename T>
int mWriteUnits(ARMDState *s, uint32_t address, int n, const T *data, uint32_t store)
{
  if (OPS.ARMD_arm11WriteRegister(s, 0, address) != 1)
    return -1;
  for (int i = 0; i < n; ++i)
    if (OPS.ARMD_arm11WriteRegister(s, 1, uint32_t(data[i])) != 1 || OPS.ARMD_arm11ExecuteInstruction(s, store) != 1)
      return -1;
  return n;
}
template <typename T>
int mReadUnits(ARMDState *s, uint32_t address, int n, T *data, uint32_t load)
{
  if (OPS.ARMD_arm11WriteRegister(s, 0, address) != 1)
    return -1;
  for (int i = 0; i < n; ++i) {
    uint32_t v = 0;
    if (OPS.ARMD_arm11ExecuteInstruction(s, load) != 1 || OPS.ARMD_arm11ReadRegister(s, 1, &v) != 1)
      return -1;
    data[i] = T(v);
  }
  return n;
}
int mWriteBytes(ARMDState *s, uint32_t a, int n, const uint8_t *d) { return mWriteUnits(s, a, n, d, 0xE4C01001u); }
int mReadBytes(ARMDState *s, uint32_t a, int n, uint8_t *d) { return mReadUnits(s, a, n, d, 0xE4D01001u); }
int mWriteHalfwords(ARMDState *s, uint32_t a, int n, const uint16_t *d) { return mWriteUnits(s, a & ~1u, n, d, 0xE0C010B2u); }
int mReadHalfwords(ARMDState *s, uint32_t a, int n, uint16_t *d) { return mReadUnits(s, a & ~1u, n, d, 0xE0D010B2u); }
// Words: STR/LDR r1, [r0], #4 (the core's own post-increment).
int mWriteWords(ARMDState *s, uint32_t a, int n, const uint32_t *d) { return mWriteUnits(s, a & ~3u, n, d, 0xE4801004u); }
int mReadWords(ARMDState *s, uint32_t a, int n, uint32_t *d) { return mReadUnits(s, a & ~3u, n, d, 0xE4901004u); }

} // namespace

void ARMD_initCoreAccessOperations(ARMDState *s)
{
  ARMDOperations &o = s->operations;
  o.ARMD_selectScanChain = eSelectScanChain;
  o.ARMD_scanChain1 = eScanChain1;
  o.ARMD_writeDataBus = eWriteDataBus;
  o.ARMD_writeDataBusThumb = eWriteDataBusThumb;
  o.ARMD_readDataBus = eReadDataBus;
  o.ARMD_readDataBusThumb = eReadDataBusThumb;
  o.ARMD_writeChain1Data = eWriteChain1Data;
  o.ARMD_writeChain1DataEx = eWriteChain1DataEx;
  o.ARMD_restartCore = eRestartCore;
  o.ARMD_writeICERegister = eWriteICERegister;
  o.ARMD_readICERegister = eReadICERegister;
  o.ARMD_writeScanChainWords = eWriteScanChainWords;
  o.ARMD_readScanChainWords = eReadScanChainWords;
  o.ARMD_writeCoreRegister = eWriteCoreRegister;
  o.ARMD_readCoreRegister = eReadCoreRegister;
  o.ARMD_writeCoreRegisters = eWriteCoreRegisters;
  o.ARMD_readCoreRegisters = eReadCoreRegisters;
  o.ARMD_writeBytes = eWriteBytes;
  o.ARMD_readBytes = eReadBytes;
  o.ARMD_writeHalfwords = eWriteHalfwords;
  o.ARMD_readHalfwords = eReadHalfwords;
  o.ARMD_writeWords = eWriteWords;
  o.ARMD_readWords = eReadWords;
  o.ARMD_writeBlock = eWriteBlock;
  o.ARMD_readBlock = eReadBlock;
  o.ARMD_verifyBlock = eVerifyBlock;
  o.ARMD_dccWriteWords = eDCCWriteWords;
  o.ARMD_dccWriteWordsFast = eDCCWriteWordsFast;
  o.ARMD_dccReadWords = eDCCReadWords;
  o.ARMD_dccStatus = eDCCStatus;
  o.ARMD_saveContext = eSaveContext;
  o.ARMD_restoreContext = eRestoreContext;
  o.ARMD_arReadRegister = aReadRegister;
  o.ARMD_arWriteRegister = aWriteRegister;
  o.ARMD_arReadRegisters = aReadRegisters;
  o.ARMD_arWriteBytes = aWriteBytes;
  o.ARMD_arReadBytes = aReadBytes;
  o.ARMD_arWriteHalfwords = aWriteHalfwords;
  o.ARMD_arReadHalfwords = aReadHalfwords;
  o.ARMD_arWriteWords = aWriteWords;
  o.ARMD_arReadWords = aReadWords;
  o.ARMD_arm11ExecuteInstruction = mExecute;
  o.ARMD_arm11ReadRegister = mReadRegister;
  o.ARMD_arm11WriteRegister = mWriteRegister;
  o.ARMD_arm11ReadRegisters = mReadRegisters;
  o.ARMD_arm11WriteBytes = mWriteBytes;
  o.ARMD_arm11ReadBytes = mReadBytes;
  o.ARMD_arm11WriteHalfwords = mWriteHalfwords;
  o.ARMD_arm11ReadHalfwords = mReadHalfwords;
  o.ARMD_arm11WriteWords = mWriteWords;
  o.ARMD_arm11ReadWords = mReadWords;
}
