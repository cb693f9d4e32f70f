#include "TarvikARM11DebugInterface.h"

#include <QElapsedTimer>

#include "HException.h"

#define OPS s->operations

namespace {
bool hasSPSR(int mode) { return mode != 0x10 && mode != 0x1F; }
} // namespace

TarvikARM11DebugInterface::TarvikARM11DebugInterface(ARMDState *state, Host host)
    : ARMv6DebugInterface(std::move(host)), s(state)
{
}

void TarvikARM11DebugInterface::scanIR(uint32_t instruction)
{
  uint8_t tdi[1] = {0};
  for (int i = 0; i < 5; ++i)
    setScanBit(tdi, i, (instruction >> i) & 1);
  OPS.ARMD_shiftInOut2(s, 5, 1, tdi, nullptr, 1);
  ir = instruction;
}

uint64_t TarvikARM11DebugInterface::scan(int bits, uint64_t value)
{
  uint8_t tdi[8] = {}, tdo[8] = {};
  for (int i = 0; i < bits; ++i)
    setScanBit(tdi, i, int((value >> i) & 1));
  OPS.ARMD_shiftInOut2(s, bits, 1, tdi, tdo, 0);
  uint64_t v = 0;
  for (int i = 0; i < bits; ++i)
    v |= uint64_t(scanBit(tdo, i)) << i;
  return v;
}

void TarvikARM11DebugInterface::selectChain(int n, uint32_t instruction)
{
  if (chain != n) {
    scanIR(SCAN_N);
    scan(5, uint64_t(n));
    chain = n;
    ir = SCAN_N;
  }
  if (ir != instruction)
    scanIR(instruction);
}

uint32_t TarvikARM11DebugInterface::idcode()
{
  scanIR(IDCODE);
  return uint32_t(scan(32, 0));
}

void TarvikARM11DebugInterface::resetDebugInterface()
{
  OPS.ARMD_resetTAP(s);
  OPS.ARMD_runTestIdle(s);
  chain = -1;
  ir = IDCODE;
}

void TarvikARM11DebugInterface::setNSRST(int level)
{
  // A system reset ends debug state: what was read at the halt is gone.
  if (level == 0)
    halted = false;
  OPS.ARMD_setNSRST(s, level);
}

void TarvikARM11DebugInterface::connect(bool open, bool assertReset)
{
  OPS.ARMD_setNSRST(s, assertReset ? 0 : 1);
  OPS.ARMD_setNTRST(s, 1);
  if (!open) {
    resetDebugInterface();
    return;
  }
  uint32_t id = 0;
  for (int i = 0; i < 9 && (id == 0 || id == 0xFFFFFFFFu); ++i) {
    resetDebugInterface();
    id = idcode();
  }
  lastIdcode = id;
  if (id == 0 || id == 0xFFFFFFFFu)
    throw HException("Target not responding.");
  uint32_t didr = 0;
  readDebugRegisterScan(0, didr);
  numWatchpointPairs = int(didr >> 28) + 1;
  numBreakpointPairs = int((didr >> 24) & 0xF) + 1;
  output(QString::asprintf("JTAG IDCODE 0x%08X", id));
  output(QString::asprintf("WRPs %d BRPs %d", numWatchpointPairs, numBreakpointPairs));
  uint32_t dscr = 0;
  readDebugRegisterScan(DSCR, dscr);
  writeDebugRegisterScan(DSCR, dscr | 0x4000);
}

bool TarvikARM11DebugInterface::readDebugRegisterScan(int reg, uint32_t &value)
{
  if (reg == 0) {
    selectChain(0, INTEST);
    value = uint32_t(scan(40, 0));
  } else if (reg == 1) {
    selectChain(1, INTEST);
    value = uint32_t(scan(32, 0));
  } else if (reg == 5) {
    selectChain(5, INTEST);
    value = uint32_t(scan(34, 0));
  } else {
    selectChain(7, EXTEST);
    scan(40, uint64_t(reg & 0x7F) << 33);
    const uint64_t second = scan(40, 0);
    value = uint32_t(second >> 1);
  }
  return true;
}

void TarvikARM11DebugInterface::writeDebugRegisterScan(int reg, uint32_t value)
{
  if (reg == 1) {
    selectChain(1, EXTEST);
    scan(32, value);
  } else if (reg == 5) {
    selectChain(5, EXTEST);
    scan(34, value);
  } else {
    selectChain(7, EXTEST);
    scan(40, 1u | uint64_t(value) << 1 | uint64_t(reg & 0x7F) << 33);
    scan(40, 1u);
  }
}

void TarvikARM11DebugInterface::requestHalt()
{
  scanIR(HALT);
  OPS.ARMD_runTestIdle(s);
}

// The instruction transfers go through the engine's ARM11 operations (an
// adapter that performs them does each in one request); they leave the
// TAP's chain and instruction unknown here.
void TarvikARM11DebugInterface::executeARMInstruction(uint32_t opcode)
{
  const int done = OPS.ARMD_arm11ExecuteInstruction(s, opcode);
  chain = -1;
  ir = 0xFFFFFFFFu;
  if (done != 1)
    throw HException("Failed to execute ARM instruction");
}

uint32_t TarvikARM11DebugInterface::readARMRegister(int n)
{
  uint32_t v = 0;
  const int done = OPS.ARMD_arm11ReadRegister(s, n, &v);
  chain = -1;
  ir = 0xFFFFFFFFu;
  if (done != 1)
    throw HException(QString::asprintf("Failed to read ARM register r%d", n));
  return v;
}

void TarvikARM11DebugInterface::writeARMRegister(int n, uint32_t value)
{
  const int done = OPS.ARMD_arm11WriteRegister(s, n, value);
  chain = -1;
  ir = 0xFFFFFFFFu;
  if (done != 1)
    throw HException("Failed to write ARM register");
}

bool TarvikARM11DebugInterface::readCoreState()
{
  uint32_t dscr = 0;
  readDebugRegisterScan(DSCR, dscr);
  if (!(dscr & 1)) {
    halted = false;
    return false;
  }
  if (halted)
    return true;
  entry = int((dscr >> 2) & 0xF);
  writeDebugRegisterScan(DSCR, dscr | 0x2000);
  uint32_t core[18] = {};
  const int read = OPS.ARMD_arm11ReadRegisters(s, 0x7FFF, core);
  chain = -1;
  ir = 0xFFFFFFFFu;
  if (read != 1)
    throw HException("Failed to read ARM register");
  executeARMInstruction(0xE1A0000Fu); // mov r0, pc
  uint32_t pc = readARMRegister(0);
  executeARMInstruction(0xE10F0000u); // mrs r0, cpsr
  const uint32_t cpsr = readARMRegister(0);
  pc -= (cpsr & 0x20) ? 4 : 8;
  registers = ARMRegisters(true);
  registers.values[16] = cpsr;
  for (int i = 0; i < 15; ++i)
    registers.setRegisterValue(i, core[i]);
  registers.setRegisterValue(15, pc);
  const int mode = int(cpsr & 0x1F);
  if (hasSPSR(mode)) {
    executeARMInstruction(0xE14F0000u);
    registers.values[ARMRegisters::bankedNumberInMode(17, mode)] = readARMRegister(0);
  }
  halted = true;
  return true;
}

void TarvikARM11DebugInterface::resumeCore()
{
  if (!halted)
    return;
  const uint32_t cpsr = registers.values[16];
  const int mode = int(cpsr & 0x1F);
  writeARMRegister(0, cpsr);
  executeARMInstruction(0xE12FF000u); // msr cpsr_fsxc, r0
  uint32_t pc = registers.registerValue(15);
  if ((cpsr & 0x20) && !(pc & 1))
    pc += 1;
  writeARMRegister(0, pc);
  executeARMInstruction(0xE1A0F000u); // mov pc, r0
  if (hasSPSR(mode)) {
    writeARMRegister(0, registers.values[ARMRegisters::bankedNumberInMode(17, mode)]);
    executeARMInstruction(0xE16FF000u);
  }
  for (int i = 1; i < 15; ++i)
    writeARMRegister(i, registers.registerValue(i));
  writeARMRegister(0, registers.registerValue(0));
  uint32_t dscr = 0;
  readDebugRegisterScan(DSCR, dscr);
  writeDebugRegisterScan(DSCR, dscr & ~0x2000u);
  scanIR(RESTART);
  OPS.ARMD_runTestIdle(s);
  halted = false;
  // The core answers by DSCR bit 1; one that never does is reported
  // within the stop time-out rather than waited for without end.
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    readDebugRegisterScan(DSCR, dscr);
    if (dscr & 2)
      return;
    if (timer.elapsed() > host.stopTimeoutMs)
      throw HException("Cannot restart processor");
    idle();
  }
}

bool TarvikARM11DebugInterface::readCP15(int crn, int crm, int op1, int op2, uint32_t &value)
{
  executeARMInstruction(0xEE100F10u | uint32_t(op1) << 21 | uint32_t(crn) << 16 | uint32_t(op2) << 5 | uint32_t(crm));
  value = readARMRegister(0);
  return true;
}

void TarvikARM11DebugInterface::writeCP15(int crn, int crm, int op1, int op2, uint32_t value)
{
  writeARMRegister(0, value);
  executeARMInstruction(0xEE000F10u | uint32_t(op1) << 21 | uint32_t(crn) << 16 | uint32_t(op2) << 5 | uint32_t(crm));
}

bool TarvikARM11DebugInterface::readMemoryWords(uint32_t address, uint32_t count, uint32_t *buffer)
{
  const int done = OPS.ARMD_arm11ReadWords(s, address & ~3u, int(count), buffer);
  chain = -1;
  ir = 0xFFFFFFFFu;
  return done == int(count);
}

bool TarvikARM11DebugInterface::writeMemoryWords(uint32_t address, uint32_t count, const uint32_t *data)
{
  const int done = OPS.ARMD_arm11WriteWords(s, address & ~3u, int(count), data);
  chain = -1;
  ir = 0xFFFFFFFFu;
  return done == int(count);
}
