/*
 * Debugs Cortex-A and Cortex-R cores through their memory-mapped debug registers, feeding
 * instructions to the halted core by DBGITR and passing data through the DTR registers. identify
 * has to find and unlock the core first. readCoreState then takes a register snapshot at each new
 * halt, register reads and writes work on that snapshot, and go writes it back before the restart.
 * Since r0 to r14 are in the snapshot, CP15 and memory accesses are free to use r0 as scratch. The
 * halted and banksRead flags tell how much of the snapshot is valid.
 */
#include "ARMv7ARDebugInterface.h"

#include <QElapsedTimer>
#include <algorithm>
#include <vector>

#include "DebuggerBreakpointFailure.h"
#include "HException.h"
#include "MemoryAccessPort.h"

namespace {

// DSCR_STICKY covers bits 6 and 7, the sticky abort flags. DSCR_ITREN must be set for the core to
// accept instructions from DBGITR.
constexpr uint32_t DSCR_HALTED = 1u, DSCR_RESTARTED = 2u, DSCR_STICKY = 0xC0u, DSCR_ITREN = 1u << 13,
                   DSCR_HDBGEN = 1u << 14, DSCR_INSTRCOMPL = 1u << 24, DSCR_TXFULL = 1u << 29;
// Bit 20 selects Stall mode for the DTR accesses and bit 13 enables DBGITR.
constexpr uint32_t STALL_AND_ITR = 0x102000u;
constexpr uint32_t EXTDCC_MASK = 3u << 20, EXTDCC_FAST = 2u << 20;

const uint32_t mcrToDTR = 0xEE000E15u;   // mcr p14, 0, rN, c0, c5, 0
const uint32_t mrcFromDTR = 0xEE100E15u; // mrc p14, 0, rN, c0, c5, 0

// A processor mode and the registers it banks, bit n of list standing for rn: 0x6000 is r13 and
// r14, and 0x7F00 is r8 to r14 for FIQ.
struct Bank
{
  int mode;
  uint32_t list;
};
const Bank banks[] = {{0x1F, 0x6000}, {0x11, 0x7F00}, {0x12, 0x6000}, {0x13, 0x6000}, {0x17, 0x6000}, {0x1B, 0x6000}};

bool hasSPSR(int mode) { return mode != 0x10 && mode != 0x1F; }
// User and System mode share one set of registers, so the table lists 0x1F for both.
bool sameBank(int a, int b) { return a == b || ((a == 0x10 || a == 0x1F) && (b == 0x10 || b == 0x1F)); }

} // namespace

// ---- Breakpoints ----------------------------------------------------------------------------

// ---- Construction and identification --------------------------------------------------------

ARMv7ARDebugInterface::ARMv7ARDebugInterface(MemoryAccessPort *port, Host h)
    : CoreSightDebugInterface(port, h.output), host(std::move(h))
{
}

ARMv7ARDebugInterface::~ARMv7ARDebugInterface() = default;

void ARMv7ARDebugInterface::identify(bool enable)
{
  halted = false;
  identificationEnabled = enable;
  if (!enable)
    return;
  walkROMTable(romTableBase() & ~3u);
  static const char *const names[] = {nullptr, nullptr, nullptr, nullptr, "A9", "A8", "A7", "A5", "R4", "R5"};
  // The range check also protects the names table, whose first four entries are null.
  if (coreKind < 4 || coreKind > 9)
    throw HException("Detected core type doesn't agree with debug interface type project property: " +
                     detectedCoreText().toStdString() + ", not a Cortex-A or Cortex-R one");
  uint32_t lsr = 0;
  // Lock status 3 means that the software lock is present and closed. The access key has to be
  // written before the other debug registers accept writes.
  if (readDebugWords(coreDebugBase + 4 * DBGLSR, 1, &lsr) && lsr == 3)
    writeCoreDebugRegister(DBGLAR, 0xC5ACCE55u);
  uint32_t prsr = 0;
  // Bit 0 of DBGPRSR clear means that the core is not powered up. The write to DBGPRCR asks for
  // its power to be held.
  if (readDebugWords(coreDebugBase + 4 * DBGPRSR, 1, &prsr) && !(prsr & 1))
    writeCoreDebugRegister(DBGPRCR, 1);
  const uint32_t didr = readCoreDebugRegister(DBGDIDR);
  name = QString::asprintf("Cortex-%s r%dp%d", names[coreKind], int((didr >> 4) & 0xF), int(didr & 0xF));
  output(name);
  output(QString::asprintf("WRPs %d BRPs %d CTX_CMPs %d", int(didr >> 28) + 1, int((didr >> 24) & 0xF) + 1,
                           int((didr >> 20) & 0xF) + 1));
  // The ID fields hold the count minus one: a DIDR starting with 0x35 means 6 breakpoint and 4
  // watchpoint pairs. These counts limit freePair in setHardwareBreakpoint.
  numBreakpointPairs = int((didr >> 24) & 0xF) + 1;
  numWatchpointPairs = int(didr >> 28) + 1;
  switch ((didr >> 16) & 0xF) {
  case 1: output("ARMv6, v6 Debug architecture"); break;
  case 2: output("ARMv6, v6.1 Debug architecture"); break;
  case 3: output("ARMv7 Debug architecture - Extended CP14 interface"); break;
  case 4: output("ARMv7 Debug architecture - No Extended CP14 interface"); break;
  default: break;
  }
  output(QString::asprintf("DEVID_imp %d nSUSHD_imp %d, PCSR_imp %d, SE_imp %d", int((didr >> 15) & 1),
                           int((didr >> 14) & 1), int((didr >> 13) & 1), int((didr >> 12) & 1)));
  if (coreDebugBase) {
    // The bit is read back because the write has no effect on a core whose debug enable signal is
    // off.
    writeCoreDebugRegister(DBGDSCR, readCoreDebugRegister(DBGDSCR) | DSCR_HDBGEN);
    if (!(readCoreDebugRegister(DBGDSCR) & DSCR_HDBGEN))
      throw HException("Failed to set halt mode debug - is DBGEN enabled?");
  }
}

void ARMv7ARDebugInterface::disableHaltingDebug()
{
  writeCoreDebugRegister(DBGDSCR, readCoreDebugRegister(DBGDSCR) & ~DSCR_HDBGEN);
}

// ---- Instructions and registers through DBGITR ---------------------------------------------------

void ARMv7ARDebugInterface::waitInstructionComplete()
{
  // The wait is bounded by the number of polls, not by time, so an instruction that never
  // completes ends in an exception.
  for (int tries = 0; tries < 100; ++tries)
    if (readCoreDebugRegister(DBGDSCR) & DSCR_INSTRCOMPL)
      return;
  throw HException("Failed to executeARMInstruction");
}

void ARMv7ARDebugInterface::executeARMInstruction(uint32_t opcode)
{
  // The core must be halted with DBGITR enabled, which readCoreState sees to before it issues its
  // first instruction.
  writeCoreDebugRegister(DBGITR, opcode);
  waitInstructionComplete();
}

uint32_t ARMv7ARDebugInterface::readDTRTX()
{
  // DBGDTRTX holds a new value only once the full flag is set; reading earlier would return stale
  // data.
  for (int tries = 0; tries < 100; ++tries)
    if (readCoreDebugRegister(DBGDSCR) & DSCR_TXFULL)
      return readCoreDebugRegister(DBGDTRTX);
  throw HException("Failed to readARMRegister");
}

uint32_t ARMv7ARDebugInterface::readARMRegister(int n)
{
  // The register number goes into bits 12 to 15 of the opcode, so r3 gives 0xEE003E15. The core
  // then moves the register to the DTR, from where it is collected.
  executeARMInstruction(mcrToDTR | uint32_t(n) << 12);
  return readDTRTX();
}

void ARMv7ARDebugInterface::writeARMRegister(int n, uint32_t value)
{
  // The value has to be waiting in the DTR before the instruction that fetches it runs.
  writeCoreDebugRegister(DBGDTRRX, value);
  executeARMInstruction(mrcFromDTR | uint32_t(n) << 12);
}

void ARMv7ARDebugInterface::readARMRegisters(uint32_t mask, uint32_t *out)
{
  for (int i = 0; i < 15; ++i)
    if (mask >> i & 1)
      out[i] = readARMRegister(i);
}

bool ARMv7ARDebugInterface::readCP15(int crn, int crm, int op1, int op2, uint32_t &value)
{
  // The opcode is mrc p15 with r0 as target: crn 1 and zeros elsewhere give 0xEE110F10, the SCTLR.
  // The core's r0 is lost, and go puts it back from the snapshot. Failures arrive as exceptions,
  // not as a false result.
  executeARMInstruction(0xEE100F10u | uint32_t(op1) << 21 | uint32_t(crn) << 16 | uint32_t(op2) << 5 | uint32_t(crm));
  value = readARMRegister(0);
  return true;
}

void ARMv7ARDebugInterface::writeCP15(int crn, int crm, int op1, int op2, uint32_t value)
{
  writeARMRegister(0, value);
  executeARMInstruction(0xEE000F10u | uint32_t(op1) << 21 | uint32_t(crn) << 16 | uint32_t(op2) << 5 | uint32_t(crm));
}

bool ARMv7ARDebugInterface::readCoreState()
{
  const uint32_t dscr = readCoreDebugRegister(DBGDSCR);
  if (!(dscr & DSCR_HALTED)) {
    halted = false;
    return false;
  }
  // The snapshot is taken once per halt. Reading it again would replace registers edited since
  // then and pick up the scratch value in r0.
  if (halted)
    return true;
  entry = int((dscr >> 2) & 0xF);
  // Nothing can be executed through DBGITR until this write enables it.
  writeCoreDebugRegister(DBGDSCR, dscr | STALL_AND_ITR);
  executeARMInstruction(0xF57FF04Fu); // dsb
  uint32_t core[15] = {};
  // r0 to r14 are saved before anything else because the reads of PC, CPSR and SPSR below go
  // through r0.
  readARMRegisters(0x7FFFu, core);
  executeARMInstruction(0xE1A0000Fu); // mov r0, pc
  uint32_t pc = readARMRegister(0);
  executeARMInstruction(0xE10F0000u); // mrs r0, cpsr
  const uint32_t cpsr = readARMRegister(0);
  // The PC reads ahead of the halt address, by 8 in ARM state and by 4 in Thumb state (CPSR bit
  // 5). A halt at 0x8000 in ARM state reads as 0x8008.
  pc -= (cpsr & 0x20) ? 4 : 8;
  registers = ARMRegisters(true);
  registers.values[16] = cpsr;
  for (int i = 0; i < 15; ++i)
    registers.setRegisterValue(i, core[i]);
  registers.setRegisterValue(15, pc);
  const int mode = int(cpsr & 0x1F);
  if (hasSPSR(mode)) {
    executeARMInstruction(0xE14F0000u); // mrs r0, spsr
    registers.values[ARMRegisters::bankedNumberInMode(17, mode)] = readARMRegister(0);
  }
  halted = true;
  // The other modes' registers are left for loadBankedRegisters, which saves many transfers at
  // halts where nobody asks for them.
  banksRead = false;
  return true;
}

void ARMv7ARDebugInterface::loadBankedRegisters()
{
  if (!halted || banksRead)
    return;
  const int mode = int(registers.values[16] & 0x1F);
  for (const Bank &b : banks) {
    // The bank of the halted mode is already in the snapshot, and reading it again would overwrite
    // edits made there.
    if (sameBank(b.mode, mode))
      continue;
    executeARMInstruction(0xE321F0C0u | uint32_t(b.mode)); // msr cpsr_c, #mode
    for (int r = 8; r < 15; ++r)
      if (b.list >> r & 1)
        registers.values[ARMRegisters::bankedNumberInMode(r, b.mode)] = readARMRegister(r);
    if (hasSPSR(b.mode)) {
      executeARMInstruction(0xE14F0000u);
      registers.values[ARMRegisters::bankedNumberInMode(17, b.mode)] = readARMRegister(0);
    }
  }
  // Back in the mode of the halt; the restore writes the whole CPSR.
  executeARMInstruction(0xE321F0C0u | uint32_t(mode));
  banksRead = true;
}

void ARMv7ARDebugInterface::restoreCoreRegisters()
{
  const uint32_t cpsr = registers.values[16];
  const int mode = int(cpsr & 0x1F);
  // Banks that were never loaded cannot have been edited, so the core still holds their values and
  // they need no write. The loaded ones go first because writing them changes the mode.
  if (banksRead) {
    for (const Bank &b : banks) {
      if (sameBank(b.mode, mode))
        continue;
      executeARMInstruction(0xE321F0C0u | uint32_t(b.mode));
      for (int r = 8; r < 15; ++r)
        if (b.list >> r & 1)
          writeARMRegister(r, registers.values[ARMRegisters::bankedNumberInMode(r, b.mode)]);
      if (hasSPSR(b.mode)) {
        writeARMRegister(0, registers.values[ARMRegisters::bankedNumberInMode(17, b.mode)]);
        executeARMInstruction(0xE16FF000u); // msr spsr_fsxc, r0
      }
    }
  }
  // This returns the core to the mode of the halt, so that the SPSR, r13 and r14 written below
  // land in the right bank.
  writeARMRegister(0, cpsr);
  executeARMInstruction(0xE12FF000u); // msr cpsr_fsxc, r0
  executeARMInstruction(0xF57FF06Fu); // isb
  uint32_t pc = registers.registerValue(15);
  // In Thumb state bit 0 of the branch target must be set: 0x8000 is written as 0x8001.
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
  // r0 comes last because each step above uses it as scratch.
  writeARMRegister(0, registers.registerValue(0));
}

void ARMv7ARDebugInterface::readRegister(int number, ARMRegisters &cache)
{
  // Numbers above 16 are banked registers and SPSRs, fetched on first use. While the core runs
  // nothing is loaded, and the value comes from the existing snapshot.
  if (number > 16 && !banksRead)
    loadBankedRegisters();
  if (number >= 0 && number < ARMRegisters::valueCount)
    cache.values[number] = registers.values[number];
}

void ARMv7ARDebugInterface::writeRegister(int number, uint32_t value)
{
  // The banks must be loaded before one of their registers is changed. Otherwise a later load
  // would overwrite the new value, and restoreCoreRegisters would skip the banks.
  if (number > 16 && !banksRead)
    loadBankedRegisters();
  if (number >= 0 && number < ARMRegisters::valueCount)
    registers.values[number] = value;
}

// ---- Run control ----------------------------------------------------------------------------

bool ARMv7ARDebugInterface::waitForDebugState(int timeoutMs)
{
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    if (host.idle)
      host.idle();
    // The clock is looked at after the poll, so the core is checked at least once whatever the
    // timeout.
    if (readCoreState())
      return true;
    if (timer.elapsed() > timeoutMs)
      return false;
  }
}

void ARMv7ARDebugInterface::stop()
{
  if (halted)
    return;
  // Bit 0 of DBGDRCR requests the halt; the wait below also takes the register snapshot.
  writeCoreDebugRegister(DBGDRCR, 1);
  if (!waitForDebugState(host.stopTimeoutMs))
    throw HException("Cannot stop processor");
}

void ARMv7ARDebugInterface::go()
{
  if (!halted)
    return;
  // The registers have to go back while DBGITR is still enabled, because the next line turns it
  // off together with Stall mode.
  restoreCoreRegisters();
  writeCoreDebugRegister(DBGDSCR, readCoreDebugRegister(DBGDSCR) & 0xFFEFDFFFu);
  writeCoreDebugRegister(DBGDRCR, 2);
  // Cleared before the wait, so that the next halt seen by readCoreState takes a new snapshot even
  // if the wait below throws.
  halted = false;
  // A core that does not leave Debug state is reported, not waited for
  // without end.
  QElapsedTimer timer;
  timer.start();
  while (!(readCoreDebugRegister(DBGDSCR) & DSCR_RESTARTED)) {
    if (timer.elapsed() > host.stopTimeoutMs)
      throw HException("Cannot restart processor");
    if (host.idle)
      host.idle();
  }
}

bool ARMv7ARDebugInterface::runToAddress(uint32_t address, int timeoutMs)
{
  // Address bit 0 marks a Thumb target: 0x8001 gives 0x67, the lower halfword of the word at
  // 0x8000, and 0x8003 gives 0x187, the upper one. An even address selects the whole word.
  const uint32_t control = !(address & 1) ? 0x1E7u : (address & 2) ? 0x187u : 0x67u;
  writeCoreDebugRegister(DBGBVR, address & ~3u);
  writeCoreDebugRegister(DBGBCR, control);
  bool reached = false;
  try {
    go();
    reached = waitForDebugState(timeoutMs);
  } catch (...) {
    // Without this a failed start would leave the temporary breakpoint armed.
    writeCoreDebugRegister(DBGBVR, 0);
    writeCoreDebugRegister(DBGBCR, 0);
    throw;
  }
  writeCoreDebugRegister(DBGBVR, 0);
  writeCoreDebugRegister(DBGBCR, 0);
  return reached;
}

void ARMv7ARDebugInterface::pollStopped(bool &stopped) { stopped = halted || readCoreState(); }

int ARMv7ARDebugInterface::stopReason()
{
  // A vector catch halts at the vector: its number is the mask bit.
  catchCause = entry == 5 ? 1u << ((registers.registerValue(15) >> 2) & 7u) : 0;
  // Entries 2 and 10 are the asynchronous and the synchronous watchpoint, and both are reported as
  // 1.
  if (entry == 2 || entry == 10)
    return 1;
  if (entry == 5)
    return 2;
  return 0;
}

namespace {
uint32_t widestUnit(uint32_t address, uint32_t length)
{
  // The OR keeps a low bit set if either value has it: 0x1000 with length 6 gives 2, with length 8
  // gives 4, and 0x1001 gives 1 for any length.
  if (!((address | length) & 3u))
    return 4;
  return (address | length) & 1u ? 1 : 2;
}
} // namespace

void ARMv7ARDebugInterface::readMemory(uint32_t address, uint32_t length, uint8_t *buffer)
{
  if (length == 0)
    return;
  if (usesSystemBus(address, widestUnit(address, length))) {
    if (!readSystemBus(address, length, buffer, widestUnit(address, length)))
      throw HException(QString::asprintf("Cannot read memory at 0x%08x", address));
    return;
  }
  // The range is split at word boundaries: address 0x1003 with length 10 gives head 1, words 2 and
  // tail 1. The final mask turns 4 into 0 for an aligned address, and the minimum keeps a short
  // range inside one word from running past its end.
  const uint32_t head = std::min<uint32_t>(length, (4 - (address & 3u)) & 3u);
  const uint32_t words = (length - head) / 4;
  const uint32_t tail = length - head - 4 * words;
  std::vector<uint32_t> w(words);
  bool ok = head == 0 || readMemoryBytes(address, head, buffer);
  ok = ok && (words == 0 || readMemoryWords(address + head, words, w.data()));
  for (uint32_t i = 0; ok && i < words; ++i)
    for (int b = 0; b < 4; ++b)
      buffer[head + 4 * i + b] = uint8_t(w[i] >> (8 * b));
  ok = ok && (tail == 0 || readMemoryBytes(address + head + 4 * words, tail, buffer + head + 4 * words));
  if (!ok)
    throw HException(QString::asprintf("Cannot read memory at 0x%08x", address));
}

void ARMv7ARDebugInterface::writeMemory(uint32_t address, uint32_t length, const uint8_t *data)
{
  if (length == 0)
    return;
  if (usesSystemBus(address, widestUnit(address, length))) {
    if (!writeSystemBus(address, length, data, widestUnit(address, length)))
      throw HException(QString::asprintf("Cannot write memory at 0x%08x", address));
    return;
  }
  const uint32_t head = std::min<uint32_t>(length, (4 - (address & 3u)) & 3u);
  const uint32_t words = (length - head) / 4;
  const uint32_t tail = length - head - 4 * words;
  std::vector<uint32_t> w(words);
  for (uint32_t i = 0; i < words; ++i)
    for (int b = 0; b < 4; ++b)
      w[i] |= uint32_t(data[head + 4 * i + b]) << (8 * b);
  // The parts are written in address order and stop at the first failure, so the exception can
  // leave the earlier parts already written. Whole words need no read beforehand; the partial ends
  // are merged by writeMemoryBytes.
  bool ok = head == 0 || writeMemoryBytes(address, head, data);
  ok = ok && (words == 0 || writeMemoryWords(address + head, words, w.data()));
  ok = ok && (tail == 0 || writeMemoryBytes(address + head + 4 * words, tail, data + head + 4 * words));
  if (!ok)
    throw HException(QString::asprintf("Cannot write memory at 0x%08x", address));
}

void ARMv7ARDebugInterface::resetAndStop(int delayMs)
{
  auto wait = [this](int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
      if (host.idle)
        host.idle();
  };
  // The reset vector catch is armed before reset is asserted, so the core can halt as soon as it
  // leaves reset.
  writeCoreDebugRegister(DBGVCR, 1);
  port->setSystemReset(true);
  wait(delayMs);
  port->setSystemReset(false);
  wait(delayMs);
  // The snapshot describes the core before the reset. With the flag still set, readCoreState would
  // report a halt without reading the registers again.
  halted = false;
  writeCoreDebugRegister(DBGDSCR, readCoreDebugRegister(DBGDSCR) | DSCR_HDBGEN);
  writeCoreDebugRegister(DBGDRCR, 1);
  if (!waitForDebugState(host.stopTimeoutMs))
    throw HException("Cannot stop processor after reset");
}

void ARMv7ARDebugInterface::setVectorCatch(uint32_t mask)
{
  // For these two types bit 0 stays and bit n moves to bit n + 24: mask 0x8 becomes bit 27.
  if (host.coreType == 24 || host.coreType == 25)
    mask = ((mask >> 1) << 25) | (mask & 1u);
  writeCoreDebugRegister(DBGVCR, mask);
}

// ---- Breakpoint and watchpoint pairs -----------------------------------------------------------

void ARMv7ARDebugInterface::setBreakpointPair(int n, uint32_t address, uint32_t control)
{
  // Address before control, so that a pair which was off starts comparing with the right address.
  writeCoreDebugRegister(DBGBVR + n, address);
  writeCoreDebugRegister(DBGBCR + n, control);
}

void ARMv7ARDebugInterface::clearBreakpointPair(int n) { writeCoreDebugRegister(DBGBCR + n, 0); }

void ARMv7ARDebugInterface::setWatchpointPair(int n, uint32_t address, uint32_t control)
{
  writeCoreDebugRegister(DBGWVR + n, address);
  writeCoreDebugRegister(DBGWCR + n, control);
}

// Zeroing the control register is enough to disable the pair; the address register keeps its old
// value.
void ARMv7ARDebugInterface::clearWatchpointPair(int n) { writeCoreDebugRegister(DBGWCR + n, 0); }

void ARMv7ARDebugInterface::releasePair(bool instruction, int n)
{
  (instruction ? usedBreakpointPairs : usedWatchpointPairs) &= ~(1u << n);
}

ARMv7ARBreakpoint *ARMv7ARDebugInterface::setHardwareBreakpoint(uint32_t address, uint32_t length, uint32_t,
                                                                uint32_t dataMask, int count, int flags)
{
  auto freePair = [](uint32_t used, int total) {
    // Searches from pair 0 upward, so the lowest free number is handed out; -1 means that all are
    // taken.
    for (int n = 0; n < total; ++n)
      if (!(used >> n & 1))
        return n;
    return -1;
  };
  if (flags & 0x4) {
    const int n = freePair(usedBreakpointPairs, numBreakpointPairs);
    if (n < 0)
      throw DebuggerBreakpointFailure("Not enough hardware instruction breakpoints");
    // Flag 0x20 matches the whole word; without it address bit 1 picks the halfword. Here the
    // flag, not address bit 0, makes the choice.
    const uint32_t control = (flags & 0x20) ? 0x1E7u : (address & 2) ? 0x187u : 0x67u;
    usedBreakpointPairs |= 1u << n;
    return new ARMv7ARBreakpoint(this, true, n, address & ~3u, control, address, length, count, flags);
  }
  // A power of two shares no bit with its predecessor: 12 & 11 is 8 and is refused. Zero would
  // pass that test, so it is checked separately.
  if (length == 0 || (length & (length - 1)))
    throw DebuggerBreakpointFailure("Invalid ranged hardware breakpoint length");
  if (address & (length - 1))
    throw DebuggerBreakpointFailure("Invalid ranged hardware breakpoint address");
  if (dataMask != 0xFFFFFFFFu)
    throw DebuggerBreakpointFailure("Data valued breakpoints not supported");
  const int n = freePair(usedWatchpointPairs, numWatchpointPairs);
  if (n < 0)
    throw DebuggerBreakpointFailure("Not enough hardware data breakpoints");
  // One bit per byte to watch: length 1 at an address ending in 3 gives 0x8, and length 2 at one
  // ending in 2 gives 0xC.
  uint32_t select = length == 1 ? 1u << (address & 3) : length == 2 ? ((address & 2) ? 0xCu : 0x3u) : 0xFu;
  uint32_t control = (uint32_t(flags) & 0x18) | 7u | select << 5;
  // Larger ranges put the number of ignored address bits at bit 24. Length 16 gives 4, so flags
  // 0x18 yield the control value 0x040001FF.
  if (length >= 8) {
    uint32_t log2 = 0;
    while ((1u << log2) < length)
      ++log2;
    control |= log2 << 24;
  }
  // The pair is marked only after every check has passed, so a refused request uses none up.
  usedWatchpointPairs |= 1u << n;
  return new ARMv7ARBreakpoint(this, false, n, address & ~3u, control, address, length, count, flags);
}

// ---- Memory through the core ----------------------------------------------------------------------

void ARMv7ARDebugInterface::checkSticky()
{
  // An aborted access does not fail by itself; it only leaves these flags set. They are cleared
  // here so that the next access starts without them, and the exception takes the caller to its
  // recovery path.
  if (readCoreDebugRegister(DBGDSCR) & DSCR_STICKY) {
    writeCoreDebugRegister(DBGDRCR, 4);
    throw HException("Memory access aborted");
  }
}

void ARMv7ARDebugInterface::recoverFromAbort()
{
  // Sticky aborts cleared, Stall mode and DBGITR enabled again.
  try {
    // A further HException in here is dropped, because the callers are already about to return
    // false.
    writeCoreDebugRegister(DBGDRCR, 4);
    writeCoreDebugRegister(DBGDSCR, (readCoreDebugRegister(DBGDSCR) & ~EXTDCC_MASK) | STALL_AND_ITR);
  } catch (const HException &) {
  }
}

bool ARMv7ARDebugInterface::readMemoryWords(uint32_t address, uint32_t count, uint32_t *buffer)
{
  if (count == 0)
    return true;
  try {
    const uint32_t dscr = readCoreDebugRegister(DBGDSCR);
    writeARMRegister(0, address & ~3u);
    writeCoreDebugRegister(DBGDSCR, (dscr & ~EXTDCC_MASK) | DSCR_ITREN);
    // Loads the first word into the DTR and moves r0 on by 4.
    executeARMInstruction(0xECB05E01u); // ldc p14, c5, [r0], #4
    if (count > 1) {
      writeCoreDebugRegister(DBGDSCR, (dscr & ~EXTDCC_MASK) | DSCR_ITREN | EXTDCC_FAST);
      // In Fast mode this instruction is held, and each read of DBGDTRTX returns the waiting word
      // and runs it again. With count 3 the loop reads words 0 and 1 while words 1 and 2 are being
      // loaded.
      writeCoreDebugRegister(DBGITR, 0xECB05E01u);
      for (uint32_t i = 0; i + 1 < count; ++i)
        buffer[i] = readCoreDebugRegister(DBGDTRTX);
      // Fast mode has to end before the last word is collected, or that read would start a load
      // beyond the range.
      writeCoreDebugRegister(DBGDSCR, (dscr & ~EXTDCC_MASK) | DSCR_ITREN);
      waitInstructionComplete();
    }
    buffer[count - 1] = readDTRTX();
    writeCoreDebugRegister(DBGDSCR, dscr | STALL_AND_ITR);
    checkSticky();
  } catch (const HException &) {
    // An abort shows up only after the transfer, so words already received cannot be relied on and
    // the whole buffer gets the filler.
    for (uint32_t i = 0; i < count; ++i)
      buffer[i] = 0xFEFEFEFEu;
    recoverFromAbort();
    return false;
  }
  return true;
}

bool ARMv7ARDebugInterface::writeMemoryWords(uint32_t address, uint32_t count, const uint32_t *data)
{
  if (count == 0)
    return true;
  try {
    const uint32_t dscr = readCoreDebugRegister(DBGDSCR);
    writeARMRegister(0, address & ~3u);
    writeCoreDebugRegister(DBGDSCR, (dscr & ~EXTDCC_MASK) | DSCR_ITREN | EXTDCC_FAST);
    // The store is held in Fast mode, and each write to DBGDTRRX runs it once, with r0 advancing
    // by 4. No separate step is needed for the first or last word.
    writeCoreDebugRegister(DBGITR, 0xECA05E01u); // stc p14, c5, [r0], #4
    for (uint32_t i = 0; i < count; ++i)
      writeCoreDebugRegister(DBGDTRRX, data[i]);
    writeCoreDebugRegister(DBGDSCR, dscr | STALL_AND_ITR);
    // The last store must finish before the sticky flags can tell whether it aborted.
    waitInstructionComplete();
    checkSticky();
  } catch (const HException &) {
    recoverFromAbort();
    return false;
  }
  return true;
}

bool ARMv7ARDebugInterface::readMemoryBytes(uint32_t address, uint32_t count, uint8_t *buffer)
{
  if (count == 0)
    return true;
  // Count 2 at 0x1003 covers the words at 0x1000 and 0x1004, so the bytes come from offsets 3 and
  // 4.
  const uint32_t first = address & ~3u, last = (address + count - 1) & ~3u;
  std::vector<uint32_t> words((last - first) / 4 + 1);
  const bool ok = readMemoryWords(first, uint32_t(words.size()), words.data());
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t a = address + i - first;
    buffer[i] = ok ? uint8_t(words[a / 4] >> (8 * (a % 4))) : 0xFE;
  }
  return ok;
}

bool ARMv7ARDebugInterface::writeMemoryBytes(uint32_t address, uint32_t count, const uint8_t *data)
{
  if (count == 0)
    return true;
  const uint32_t first = address & ~3u, last = (address + count - 1) & ~3u;
  std::vector<uint32_t> words((last - first) / 4 + 1);
  // Partly covered words are read first so that their other bytes survive. An aligned address with
  // a count divisible by 4 replaces whole words and skips the read.
  if ((address & 3) || (count & 3))
    if (!readMemoryWords(first, uint32_t(words.size()), words.data()))
      return false;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t a = address + i - first;
    words[a / 4] = (words[a / 4] & ~(0xFFu << (8 * (a % 4)))) | uint32_t(data[i]) << (8 * (a % 4));
  }
  return writeMemoryWords(first, uint32_t(words.size()), words.data());
}

void ARMv7ARDebugInterface::writeWord(uint32_t address, uint32_t value)
{
  if (usesSystemBus(address, 4)) {
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    if (!writeSystemBus(address, 4, bytes, 4))
      throw HException(QString::asprintf("Cannot write memory at 0x%08x", address));
    return;
  }
  if (!writeMemoryWords(address, 1, &value))
    throw HException(QString::asprintf("Cannot write memory at 0x%08x", address));
}

void ARMv7ARDebugInterface::writeHalfword(uint32_t address, uint32_t value)
{
  // Low byte first, as the target is treated as little endian: 0x1234 becomes 0x34, 0x12.
  const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
  if (usesSystemBus(address, 2)) {
    if (!writeSystemBus(address, 2, bytes, 2))
      throw HException(QString::asprintf("Cannot write memory at 0x%08x", address));
    return;
  }
  if (!writeMemoryBytes(address, 2, bytes))
    throw HException(QString::asprintf("Cannot write memory at 0x%08x", address));
}

uint32_t ARMv7ARDebugInterface::readHalfword(uint32_t address)
{
  uint8_t bytes[2] = {};
  if (usesSystemBus(address, 2))
    readSystemBus(address, 2, bytes, 2);
  else
    readMemoryBytes(address, 2, bytes);
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8;
}

uint32_t ARMv7ARDebugInterface::peekWord(uint32_t address)
{
  uint32_t w = 0xFEFEFEFEu;
  if (usesSystemBus(address, 4)) {
    uint8_t b[4];
    readSystemBus(address, 4, b, 4);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  }
  // A failed read through the core returns 0xFEFEFEFE, not an exception.
  readMemoryWords(address, 1, &w);
  return w;
}

void ARMv7ARDebugInterface::writeBreakpointInstruction(uint32_t address, uint32_t value, bool isWord)
{
  uint32_t sctlr = 0;
  const int t = host.coreType;
  // Other core types keep sctlr at 0 and so skip both cache steps below.
  if (t == 19 || t == 20 || t == 22 || t == 24 || t == 25)
    readCP15(1, 0, 0, 0, sctlr);
  if (isWord)
    writeWord(address, value);
  else
    writeHalfword(address, value);
  const uint32_t line = address & ~0x1Fu;
  // The new opcode may still sit in the data cache, so its line is written back first.
  // Invalidating the instruction cache line before that could let the old opcode be fetched again.
  if (sctlr & (1u << 2))
    writeCP15(7, 10, 0, 1, line);
  if (sctlr & (1u << 12))
    writeCP15(7, 5, 0, 1, line);
}
