#include "TarvikARMDIDebugInterface.h"

#include <QElapsedTimer>

#include "HException.h"

#define OPS s->operations

namespace {

const uint32_t armNOP = 0xE1A08008u;   // mov r8, r8
const uint32_t thumbNOP = 0x46C046C0u; // mov r8, r8 in both halves

uint32_t thumbPair(uint32_t h) { return (h & 0xFFFF) | (h << 16); }


} // namespace

TarvikARMDIDebugInterface::TarvikARMDIDebugInterface(ARMDState *state, Host host)
    : ARMDIDebugInterface(std::move(host)), s(state)
{
}

// ---- TAP and chains -----------------------------------------------------------------------

void TarvikARMDIDebugInterface::scanIR(uint32_t instruction)
{
  OPS.ARMD_scanIR(s, instruction);
  ir = instruction;
}

bool TarvikARMDIDebugInterface::arm9() const
{
  return host.debugInterfaceType == ARM9TDI || host.debugInterfaceType == Feroceon;
}

void TarvikARMDIDebugInterface::selectChain(int n)
{
  if (chain != n || ir != INTEST) {
    // The ARM9's chain select register has five bits (chain 15 is CP15):
    // the record's configuration says which (see connect).
    OPS.ARMD_selectScanChain(s, n);
    chain = n;
    scanIR(INTEST);
  }
}

// The engine's EmbeddedICE operations select chain 2 and INTEST themselves
// (an adapter that performs them does it in one request).
void TarvikARMDIDebugInterface::writeICEBreakerRegister(int reg, uint32_t value)
{
  OPS.ARMD_writeICERegister(s, reg, value);
  chain = 2;
  ir = INTEST;
}

uint32_t TarvikARMDIDebugInterface::readICEBreakerRegister(int reg)
{
  const uint32_t v = OPS.ARMD_readICERegister(s, reg);
  chain = 2;
  ir = INTEST;
  return v;
}

uint32_t TarvikARMDIDebugInterface::clockBus(uint32_t word, bool breakpt)
{
  if (arm9()) {
    // SYSSPEED marks the instruction before the one scanned with it: the
    // instruction after this one gets the flag on the clock after it.
    if (breakpt) {
      const uint32_t v = clockBus9(word, 0, false);
      systemSpeedNext = true;
      return v;
    }
    const uint32_t v = clockBus9(word, 0, false);
    if (systemSpeedNext) {
      systemSpeedNext = false;
      clockBus9(armNOP, 0, true);
    }
    return v;
  }
  selectChain(1);
  if (!breakpt && word == armNOP)
    return OPS.ARMD_readDataBus(s);
  if (!breakpt && word == thumbNOP)
    return OPS.ARMD_readDataBusThumb(s);
  OPS.ARMD_scanChain1(s, word, breakpt ? 1 : 0);
  return 0;
}

uint32_t TarvikARMDIDebugInterface::clockBus9(uint32_t instruction, uint32_t data, bool systemSpeed)
{
  // Chain 1 of the ARM9: the data bus in bits 0-31, SYSSPEED in bit 34, the
  // instruction bus in bits 35-66, most significant bit first.
  // The engine's bus operations put these bits on the wire (or an adapter
  // does it in one request): a data word under the no-op, a capture under
  // a no-op, an instruction with SYSSPEED as given.
  selectChain(1);
  if (data != 0 && instruction == armNOP && !systemSpeed) {
    OPS.ARMD_writeDataBus(s, data);
    return 0;
  }
  if (data == 0 && !systemSpeed && instruction == armNOP)
    return OPS.ARMD_readDataBus(s);
  if (data == 0 && !systemSpeed && instruction == thumbNOP)
    return OPS.ARMD_readDataBusThumb(s);
  if (data == 0) {
    OPS.ARMD_scanChain1(s, instruction, systemSpeed ? 1 : 0);
    return 0;
  }
  // Data under another instruction: the whole chain by a scan.
  uint8_t tdi[9] = {}, tdo[9] = {};
  for (int k = 0; k < 32; ++k)
    setScanBit(tdi, k, (data >> k) & 1);
  setScanBit(tdi, 34, systemSpeed ? 1 : 0);
  for (int k = 0; k < 32; ++k)
    setScanBit(tdi, 35 + k, (instruction >> (31 - k)) & 1);
  OPS.ARMD_shiftInOut2(s, 67, 1, tdi, tdo, 0);
  OPS.ARMD_runTestIdle(s); // the core's debug clock
  uint32_t v = 0;
  for (int k = 0; k < 32; ++k)
    v |= uint32_t(scanBit(tdo, k)) << k;
  return v;
}

uint32_t TarvikARMDIDebugInterface::clockData(uint32_t word)
{
  // The ARM7 has one bus; the ARM9 takes load data on its data bus while
  // its instruction bus holds a NOP.
  selectChain(1);
  OPS.ARMD_writeDataBus(s, word);
  return 0;
}

void TarvikARMDIDebugInterface::executeDebug(uint32_t instruction, const uint32_t *loads, int loadCount,
                                             uint32_t *stores, int storeCount)
{
  clockBus(instruction);
  clockBus(armNOP);
  clockBus(armNOP);
  for (int i = 0; i < loadCount; ++i)
    clockData(loads[i]);
  for (int i = 0; i < storeCount; ++i)
    stores[i] = clockBus(armNOP);
  // The last cycle of the instruction, or nothing but a NOP.
  clockBus(armNOP);
}

bool TarvikARMDIDebugInterface::executeSystemSpeed(uint32_t instruction)
{
  clockBus(armNOP);
  restartWith(instruction, false);
  QElapsedTimer timer;
  timer.start();
  while (!(readICEBreakerRegister(DebugStatus) & 1)) {
    if (timer.elapsed() > 1000)
      return false;
    idle();
  }
  return true;
}

void TarvikARMDIDebugInterface::hardReset()
{
  OPS.ARMD_resetTAP(s);
  OPS.ARMD_runTestIdle(s);
  chain = -1;
  ir = 0xFFFFFFFFu;
}

void TarvikARMDIDebugInterface::resetDebugInterface() { hardReset(); }

void TarvikARMDIDebugInterface::runTestIdle() { OPS.ARMD_runTestIdle(s); }

void TarvikARMDIDebugInterface::setNSRST(int level) { OPS.ARMD_setNSRST(s, level); }

uint32_t TarvikARMDIDebugInterface::idcode()
{
  scanIR(IDCODE);
  return OPS.ARMD_readDR32(s);
}

void TarvikARMDIDebugInterface::connect(bool open, bool assertReset)
{
  OPS.ARMD_setNSRST(s, assertReset ? 0 : 1);
  OPS.ARMD_setNTRST(s, 1);
  if (!open) {
    hardReset();
    return;
  }
  // The engine's chain-1 and chain-select operations follow the record's
  // configuration: tell it (and an adapter that keeps its own) the core.
  if (arm9() != ((s->configFlags & ARMD_ARM9Chain1) != 0)) {
    ARMDConfig c = s->config();
    c.configFlags ^= ARMD_ARM9Chain1;
    s->setConfig(c);
    OPS.ARMD_configure(s, &c);
  }
  uint32_t id = 0;
  for (int i = 0; i < 9 && (id == 0 || id == 0xFFFFFFFFu); ++i) {
    resetDebugInterface();
    id = idcode();
  }
  lastIdcode = id;
  if (id == 0 || id == 0xFFFFFFFFu)
    throw HException("Target not responding.");
  writeICEBreakerRegister(Watchpoint0, 0x12345678u);
  writeICEBreakerRegister(Watchpoint1, 0x5A5AA5A5u);
  const uint32_t a = readICEBreakerRegister(Watchpoint0), b = readICEBreakerRegister(Watchpoint1);
  writeICEBreakerRegister(Watchpoint0, 0x11223344u);
  const uint32_t c = readICEBreakerRegister(Watchpoint0);
  if (a != 0x12345678u || b != 0x5A5AA5A5u || c != 0x11223344u)
    throw HException("Target not responding.");
  output(QString::asprintf("JTAG IDCODE 0x%08X", id));
  writeICEBreakerRegister(DebugControl, 0);
}

// ---- Core registers ----------------------------------------------------------------------

// The engine's save area and the register block: r0-r7, the User/System
// r8-r14, the PC and CPSR, the FIQ bank and the r13, r14 and SPSR of the
// other modes.
namespace {
struct BankWords
{
  int mode, first, count, spsr;
};
const BankWords bankWords[] = {{0x10, 8, 7, -1},
                               {0x11, ARMD_CtxFIQ, 7, ARMD_CtxSPSRFIQ},
                               {0x13, ARMD_CtxSVC, 2, ARMD_CtxSVC + 2},
                               {0x17, ARMD_CtxABT, 2, ARMD_CtxABT + 2},
                               {0x12, ARMD_CtxIRQ, 2, ARMD_CtxIRQ + 2},
                               {0x1B, ARMD_CtxUND, 2, ARMD_CtxUND + 2}};

template <typename F> void eachBankWord(F f)
{
  for (const BankWords &b : bankWords) {
    const int firstReg = b.count == 7 ? 8 : 13;
    for (int k = 0; k < b.count; ++k)
      f(b.first + k, ARMRegisters::bankedNumberInMode(firstReg + k, b.mode));
    if (b.spsr >= 0)
      f(b.spsr, ARMRegisters::bankedNumberInMode(17, b.mode));
  }
}

void toBlock(const ARMRegisters &r, uint32_t *block)
{
  for (int i = 0; i < 8; ++i)
    block[i] = r.values[i];
  block[ARMD_CtxPC] = r.values[15];
  block[ARMD_CtxCPSR] = r.values[16];
  eachBankWord([&](int word, int index) { block[word] = r.values[index]; });
}

void fromBlock(const uint32_t *block, ARMRegisters &r)
{
  for (int i = 0; i < 8; ++i)
    r.values[i] = block[i];
  r.values[16] = block[ARMD_CtxCPSR];
  eachBankWord([&](int word, int index) { r.values[index] = block[word]; });
  r.setRegisterValue(15, block[ARMD_CtxPC]);
}
} // namespace

// The whole register state in one save (an adapter that performs it
// answers with the save area in one request); banks the save cannot reach
// (a core in User mode) keep what the block held.
void TarvikARMDIDebugInterface::readCoreRegisters(ARMRegisters &registers)
{
  uint32_t block[ARMD_ContextWords] = {};
  toBlock(registers, block);
  OPS.ARMD_saveContext(s, block, 0);
  chain = 1;
  ir = INTEST;
  thumbAtEntry = (block[ARMD_CtxCPSR] & 0x20) != 0;
  fromBlock(block, registers);
}

void TarvikARMDIDebugInterface::writeCoreRegisters(const ARMRegisters &registers)
{
  uint32_t block[ARMD_ContextWords] = {};
  toBlock(registers, block);
  OPS.ARMD_restoreContext(s, block, 0);
  chain = 1;
  ir = INTEST;
}

void TarvikARMDIDebugInterface::restartCore(const ARMRegisters &registers)
{
  const uint32_t pc = registers.registerValue(15);
  if (registers.values[16] & 0x20) {
    const uint32_t r0 = registers.registerValue(0);
    const uint32_t target = pc | 1u;
    executeDebug(0xE8900001u, &target, 1, nullptr, 0); // ldmia r0, {r0}
    clockBus(0xE12FFF10u);                              // bx r0
    clockBus(armNOP);
    clockBus(armNOP);
    clockBus(thumbNOP);
    clockBus(thumbNOP);
    clockBus(thumbPair(0x4800)); // ldr r0, [pc, #0]
    clockBus(thumbNOP);
    clockBus(thumbNOP);
    // r0's word; the ARM9 fetches on this clock too: under a Thumb no-op.
    if (arm9()) {
      selectChain(1);
      OPS.ARMD_writeDataBusThumb(s, r0);
    } else {
      clockData(r0);
    }
    clockBus(thumbNOP);
    // The bx refills from the PC.  The ARM7 fetches nothing while the ldr
    // takes its word and in its internal cycle: the branch is fetched six
    // halfwords later, b (its address - 12).  The ARM9 fetches on both
    // clocks and takes its no-op ahead of the system-speed branch: eight
    // halfwords later, b (its address - 16).
    restartWith(thumbPair(arm9() ? 0xE7F6 : 0xE7F8), true);
  } else {
    executeDebug(0xE8908000u, &pc, 1, nullptr, 0); // ldmia r0, {pc}
    clockBus(armNOP);
    clockBus(armNOP);
    // The ldm takes its data and an internal cycle, then refills from the
    // PC: the branch is fetched three words later: b (its address - 12).
    restartWith(0xEAFFFFFBu, false);
  }
}

void TarvikARMDIDebugInterface::restartWith(uint32_t instruction, bool thumb)
{
  // The ARM9 takes one more no-op ahead of the system-speed instruction:
  // the ARM7's BREAKPT no-op comes before it, the ARM9's SYSSPEED one after.
  selectChain(1);
  if (arm9())
    OPS.ARMD_scanChain1(s, thumb ? thumbNOP : armNOP, 0);
  OPS.ARMD_restartCore(s, instruction, thumb ? 1 : 0);
  ir = RESTART;
}

// ---- Memory at system speed ---------------------------------------------------------------

// Blocks of load- and store-multiples at system speed through the engine
// (an adapter that performs them moves a whole block in one request).
bool TarvikARMDIDebugInterface::readWordsDirect(uint32_t address, uint32_t count, uint32_t *buffer)
{
  const uint32_t step = 0x4000; // words a call
  for (uint32_t done = 0; done < count;) {
    const uint32_t n = std::min(step, count - done);
    const int ok = OPS.ARMD_readBlock(s, (address & ~3u) + 4 * done, int(4 * n),
                                      reinterpret_cast<uint8_t *>(buffer + done), 0);
    chain = 1;
    ir = INTEST;
    if (!ok) {
      for (uint32_t i = done; i < count; ++i)
        buffer[i] = 0xFEFEFEFEu;
      return false;
    }
    done += n;
  }
  return true;
}

bool TarvikARMDIDebugInterface::writeWordsDirect(uint32_t address, uint32_t count, const uint32_t *data)
{
  const uint32_t step = 0x4000;
  for (uint32_t done = 0; done < count;) {
    const uint32_t n = std::min(step, count - done);
    const int ok = OPS.ARMD_writeBlock(s, (address & ~3u) + 4 * done, int(4 * n),
                                       reinterpret_cast<const uint8_t *>(data + done), 0);
    chain = 1;
    ir = INTEST;
    if (!ok)
      return false;
    done += n;
  }
  return true;
}

bool TarvikARMDIDebugInterface::commReadDirect(uint32_t &word, int timeoutMs)
{
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    const int got = OPS.ARMD_dccReadWords(s, 1, &word);
    chain = 2;
    ir = INTEST;
    if (got == 1)
      return true;
    if (timer.elapsed() > timeoutMs)
      return false;
    idle();
  }
}

bool TarvikARMDIDebugInterface::commWriteDirect(uint32_t word, int timeoutMs)
{
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    const int sent = OPS.ARMD_dccWriteWords(s, 1, &word);
    chain = 2;
    ir = INTEST;
    if (sent == 1)
      return true;
    if (timer.elapsed() > timeoutMs)
      return false;
    idle();
  }
}

// ---- CP15 -------------------------------------------------------------------------------------

bool TarvikARMDIDebugInterface::accessCP15(int op1, int crn, int crm, int op2, bool write, uint32_t &value)
{
  // Only the ARM926EJ-S's scan chain 15 is served here.
  if (host.coreType != 8)
    return false;
  const uint32_t address = uint32_t(op1 & 7) << 11 | uint32_t(op2 & 7) << 8 | uint32_t(crn & 15) << 4 |
                           uint32_t(crm & 15);
  selectChain(15);
  uint8_t tdi[6] = {}, tdo[6] = {};
  for (int k = 0; k < 32; ++k)
    setScanBit(tdi, k, ((write ? value : 0) >> k) & 1);
  setScanBit(tdi, 32, 1);
  for (int k = 0; k < 14; ++k)
    setScanBit(tdi, 33 + k, (address >> k) & 1);
  setScanBit(tdi, 47, write ? 1 : 0);
  OPS.ARMD_shiftInOut2(s, 48, 1, tdi, nullptr, 0);
  // Then until the access bit reports completion.
  uint8_t poll[6] = {};
  for (int k = 0; k < 14; ++k)
    setScanBit(poll, 33 + k, (address >> k) & 1);
  for (int tries = 0; tries < 1000; ++tries) {
    OPS.ARMD_shiftInOut2(s, 48, 1, poll, tdo, 0);
    if (scanBit(tdo, 32)) {
      if (!write) {
        value = 0;
        for (int k = 0; k < 32; ++k)
          value |= uint32_t(scanBit(tdo, k)) << k;
      }
      return true;
    }
  }
  return false;
}

bool TarvikARMDIDebugInterface::readCP15(int op1, int crn, int crm, int op2, uint32_t &value)
{
  return accessCP15(op1, crn, crm, op2, false, value);
}

void TarvikARMDIDebugInterface::writeCP15(int op1, int crn, int crm, int op2, uint32_t value)
{
  if (!accessCP15(op1, crn, crm, op2, true, value))
    throw HException("Cannot write CP15 register");
}

void TarvikARMDIDebugInterface::writeBreakpointInstruction(uint32_t address, uint32_t value, bool isWord)
{
  // The caches of the ARM926EJ-S: the data line cleaned, the instruction
  // line invalidated, as the control register has them on.
  uint32_t control = 0;
  if (host.coreType == 8 && !readCP15(0, 1, 0, 0, control))
    control = 0;
  ARMDIDebugInterface::writeBreakpointInstruction(address, value, isWord);
  const uint32_t line = address & ~0x1Fu;
  if (control & 0x4)
    writeCP15(0, 7, 10, 1, line);
  if (control & 0x1000)
    writeCP15(0, 7, 5, 1, line);
}
