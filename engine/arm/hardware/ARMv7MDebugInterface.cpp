/*
 * Drives a Cortex-M core through its debug registers over a memory access port. identify() comes
 * first, since it reads the comparator counts and FPB revision that breakpoint allocation rests
 * on. Run control writes DHCSR and polls S_HALT; the register cache is emptied before the core
 * runs and when a wait or poll finds it halted. Breakpoints are allocated from bit masks of used
 * comparators, and the objects returned call back here to program, clear and release them.
 * attach() and completeReset() switch on the FPB, the vector catches and the DWT.
 */
#include "ARMv7MDebugInterface.h"

#include <QElapsedTimer>
#include <QThread>

#include "ARMRegisters.h"
#include "ARMv7MBreakpoint.h"
#include "DebuggerBreakpointFailure.h"
#include "HException.h"
#include "MemoryAccessPort.h"

namespace {
const uint32_t S_REGRDY = 1u << 16, S_HALT = 1u << 17;
// DHCSR ignores a write whose upper half is not this key; on a read that half holds status bits
// such as S_HALT instead.
const uint32_t DBGKEY = 0xA05F0000u;
// Tries of S_REGRDY after a register transfer.
const int regReadyTries = 100;
} // namespace

// The base is initialised before the host member, so host_.output is read before host_ is moved
// from.
ARMv7MDebugInterface::ARMv7MDebugInterface(MemoryAccessPort *port_, Host host_)
    : CoreSightDebugInterface(port_, host_.output), host(std::move(host_))
{
}

ARMv7MDebugInterface::~ARMv7MDebugInterface() = default;

// ---------------------------------------------------------------------------
// Identification

void ARMv7MDebugInterface::identify(bool enable)
{
  identificationEnabled = enable;
  if (!enable)
    return;
  // The part's own name, where the target has a script for it, names the
  // core in place of the CPUID's.
  const QString partName = host.partName ? host.partName() : QString();
  // The walk and the core's name go in an "Identifying" group of the
  // target log; a failure on the way still closes it.
  struct Group
  {
    const Host &host;
    bool open = true;
    explicit Group(const Host &h) : host(h)
    {
      if (host.beginGroup)
        host.beginGroup(QStringLiteral("Identifying"));
    }
    void end(const QString &result)
    {
      if (open && host.endGroup)
        host.endGroup(result);
      // Makes a second end() do nothing, so the destructor closes the group only when an exception
      // or early exit skipped the explicit call.
      open = false;
    }
    ~Group() { end(QString()); }
  } group(host);
  if (componentBases.empty())
    walkROMTable(romTableBase() & ~3u);
  else
    for (uint32_t base : componentBases)
      identifyComponent(base);
  if (coreKind != 1 && coreKind != 2 && coreKind != 3 && coreKind != 10 && coreKind != 11) {
    group.end(QStringLiteral("Core type mismatch"));
    throw HException("Detected core type doesn't agree with debug interface type project property: " +
                     detectedCoreText().toStdString() + ", not an M-profile one");
  }
  const uint32_t cpuid = readWord(CPUID);
  // CPUID 0x410FC241 gives partHigh 0xC2, then model 4, revision 0 and patch 1: "Cortex-M4 r0p1".
  const uint32_t partHigh = (cpuid >> 8) & 0xFF, part = (cpuid >> 4) & 0xFF0;
  if (partHigh == 0xC2)
    name = QString::asprintf("Cortex-M%d r%dp%d", int((cpuid >> 4) & 0xF), int((cpuid >> 20) & 0xF),
                             int(cpuid & 0xF));
  else if (partHigh == 0xC6)
    name = QString::asprintf("Cortex-M0+ r%dp%d", int((cpuid >> 20) & 0xF), int(cpuid & 0xF));
  else if (part == 0xD20 || part == 0xD21)
    name = QString::asprintf("%s r%dp%d", part == 0xD20 ? "v8M_Baseline" : "v8M_Mainline",
                             int((cpuid >> 20) & 0xF), int(cpuid & 0xF));
  else
    name = QString::asprintf("CPUID 0x%08x", cpuid);
  output(name);
  if (!partName.isEmpty())
    name = partName;
  const uint32_t fpCtrl = readWord(FP_CTRL), dwtCtrl = readWord(DWT_CTRL);
  numCodeComparators = int((fpCtrl >> 4) & 0xF);
  fpbVersion = int(fpCtrl >> 28);
  numDwtComparators = int(dwtCtrl >> 28);
  output(QString::asprintf("Num Breakpoints %d", numCodeComparators));
  output(QString::asprintf("Num Watchpoints %d", numDwtComparators));
  group.end(QString());
  // Bit 25 of DWT_CTRL set means that the unit has no cycle counter; takeSample() then reads the
  // PC instead.
  cycleCounter = (coreKind == 2 || coreKind == 3) && !(dwtCtrl & (1u << 25));
  sampleClock.start();
  if (coreDebugBase) {
    // Sets C_DEBUGEN and keeps only the low four control bits, so a halted core stays halted: a
    // read of 0x00030003 is written back as 0xA05F0003.
    writeWordChecked(DHCSR, DBGKEY | 1u | (readWord(DHCSR) & 0xFFFFu & ~0xFFF0u));
    // Bit 1 is the key that lets the write take effect and bit 0 enables the unit. The comparators
    // are then zeroed, so that breakpoints left by an earlier session cannot fire.
    writeWordChecked(FP_CTRL, 3);
    for (int n = 0; n < numCodeComparators; ++n)
      writeWordChecked(FP_COMP0 + 4 * n, 0);
  }
  for (uint32_t base : {etmBase, etbBase, funnelBase, tpiuBase, itmBase})
    if (base) {
      uint32_t status;
      readDebugWords(base + 0xFB4, 1, &status);
      // This value in the CoreSight lock access register at 0xFB0 unlocks the component's
      // registers for writing.
      const uint32_t key = 0xC5ACCE55u;
      writeDebugWords(base + 0xFB0, 1, &key);
    }
}

// ---------------------------------------------------------------------------
// Run control

bool ARMv7MDebugInterface::isHalted()
{
  return (readWord(DHCSR) & S_HALT) != 0;
}

bool ARMv7MDebugInterface::waitForDebugState(int timeoutMs)
{
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    if (host.idle)
      host.idle();
    // The halt is tested before the time-out, so even a time-out of 0 reads DHCSR once.
    if (isHalted()) {
      invalidateRegisters();
      return true;
    }
    if (timer.elapsed() > timeoutMs)
      return false;
  }
}

void ARMv7MDebugInterface::stop()
{
  writeWordChecked(DHCSR, DBGKEY | 3u);
  if (!waitForDebugState(host.stopTimeoutMs))
    throw HException("Cannot stop processor");
}

void ARMv7MDebugInterface::go()
{
  invalidateRegisters();
  writeWordChecked(DHCSR, DBGKEY | 1u);
}

void ARMv7MDebugInterface::step()
{
  invalidateRegisters();
  // C_MASKINTS is changed only while halted (with C_HALT in the same
  // write), then the step with it: no interrupt is taken on the way.
  writeWordChecked(DHCSR, DBGKEY | 0xBu);
  // C_STEP with C_HALT clear runs one instruction, after which the core halts by itself;
  // C_MASKINTS stays as it was set in the write before.
  writeWordChecked(DHCSR, DBGKEY | 0xDu);
  if (!waitForDebugState(host.stopTimeoutMs))
    throw HException("Cannot single step");
  // Still halted, this drops C_MASKINTS so that a later go() takes interrupts again.
  writeWordChecked(DHCSR, DBGKEY | 3u);
}

bool ARMv7MDebugInterface::runToAddress(uint32_t address, int timeoutMs)
{
  // Comparator 0 is borrowed whether or not a breakpoint holds it; its old contents go back on
  // both outcomes. After a time-out the core is told to halt, and false is returned.
  const uint32_t saved = readWord(FP_COMP0);
  writeWordChecked(FP_COMP0, fpbComparatorValue(address & ~1u, true));
  go();
  const bool stopped = waitForDebugState(timeoutMs);
  if (!stopped)
    writeWordChecked(DHCSR, DBGKEY | 3u);
  writeWordChecked(FP_COMP0, saved);
  return stopped;
}

void ARMv7MDebugInterface::attach()
{
  writeWordChecked(FP_CTRL, 3);
  // Sets TRCENA (bit 24) and the vector catches for reset and the faults (bits 0 and 4 to 10). The
  // DWT needs TRCENA, so this precedes dataValueTest().
  writeWordChecked(DEMCR, 0x010007F1u);
  dataValueTest();
  invalidateRegisters();
}

void ARMv7MDebugInterface::pollStopped(bool &stopped)
{
  stopped = isHalted();
  if (stopped) {
    invalidateRegisters();
  } else if (pcSampling) {
    // A halted or sleeping core reads 0xFFFFFFFF, which gives 0: no sample.
    uint32_t pcsr = 0;
    if (readDebugWords(DWT_PCSR, 1, &pcsr))
      addPCSample(uint32_t(sampleClock.isValid() ? sampleClock.elapsed() : 0), pcsr + 1);
  }
}

void ARMv7MDebugInterface::completeReset()
{
  invalidateRegisters();
  // The first word of the vector table is the initial stack pointer.
  writeRegister(13, readWord(0));
  writeWordChecked(FP_CTRL, 3);
  writeWordChecked(DEMCR, 0x010007F1u);
  writeWordChecked(DWT_CTRL, 1);
  writeWordChecked(DWT_CYCCNT, 0);
  // DFSR bits are cleared by writing 1. Dropping the vector catch bit keeps stopReason() from
  // reporting the reset's own catch as a new stop.
  writeWordChecked(DFSR, 8);
  dataValueTest();
}

void ARMv7MDebugInterface::dataValueTest()
{
  if (numDwtComparators < 2)
    return;
  const uint32_t original = readWord(DWT_FUNCTION1);
  // Probes the data-value match bit of comparator 1: it reads back as set only where the hardware
  // implements it. dataBreakpoint() refuses data values until this has succeeded.
  writeWordChecked(DWT_FUNCTION1, original | 0x100u);
  if (readWord(DWT_FUNCTION1) & 0x100u) {
    dwtValueMatch = true;
    writeWordChecked(DWT_FUNCTION1, original);
  }
}

void ARMv7MDebugInterface::resetAndHalt(int delayMs)
{
  writeWordChecked(DEMCR, 1);
  port->setSystemReset(true);
  QThread::msleep(delayMs);
  port->setSystemReset(false);
  QThread::msleep(delayMs);
  writeWordChecked(DHCSR, DBGKEY | 3u);
  if (!waitForDebugState(1000))
    throw HException("Cannot halt target after reset");
  // After the line reset the core may have been halted well into its program. With the reset
  // vector catch armed, the AIRCR write (key 0x05FA, VECTRESET) resets the core again so that it
  // stops before its first instruction. DEMCR is left without TRCENA and the fault catches;
  // completeReset() sets them again.
  writeWordChecked(DEMCR, 1);
  writeWordChecked(AIRCR, 0x05FA0001u);
  if (!waitForDebugState(1000))
    throw HException("Cannot halt target after software reset");
}

void ARMv7MDebugInterface::setNSRST(int level)
{
  port->setSystemReset(level == 0);
}

void ARMv7MDebugInterface::disableHaltingDebug()
{
  // The status half of the value read is replaced by the key; C_DEBUGEN and C_HALT go, and the
  // other control bits are written back unchanged.
  writeWordChecked(DHCSR, DBGKEY | (readWord(DHCSR) & 0xFFFFu & ~1u & ~2u));
}

int ARMv7MDebugInterface::stopReason()
{
  // Causes are tested in the order vector catch, data breakpoint, breakpoint instruction, halt
  // request. Only the bit reported is cleared, so another one set at the same time is left for the
  // next call.
  catchCause = 0;
  const uint32_t dfsr = readWord(DFSR);
  if (dfsr & 8u) {
    writeWordChecked(DFSR, 8);
    // The cause uses the bit positions of the DEMCR catches. A division by zero escalated to a
    // hard fault reads HFSR 0x40000000 and CFSR 0x02000000, giving 0x400 | 0x40 = 0x440. Faults
    // while stacking or unstacking for an exception count as 0x200. A reset catch with no fault
    // bits set leaves the cause 0, still with result 2.
    const uint32_t hfsr = readWord(HFSR);
    if (hfsr & 2u)
      catchCause |= 0x200;
    else if (hfsr & 0xC0000000u)
      catchCause |= 0x400;
    const uint32_t cfsr = readWord(CFSR);
    if (cfsr & 0xFFu)
      catchCause |= (cfsr & 0x18u) ? 0x200 : 0x10;
    if (cfsr & 0xFF00u)
      catchCause |= (cfsr & 0x1800u) ? 0x200 : 0x100;
    if (cfsr & 0x03000000u)
      catchCause |= 0x40;
    if (cfsr & 0x00080000u)
      catchCause |= 0x20;
    if (cfsr & 0x00070000u)
      catchCause |= 0x80;
    return 2;
  }
  if (dfsr & 4u) {
    writeWordChecked(DFSR, 4);
    return 1;
  }
  if (dfsr & 2u) {
    writeWordChecked(DFSR, 2);
    return 0;
  }
  if (dfsr & 1u)
    writeWordChecked(DFSR, 1);
  return 0;
}

void ARMv7MDebugInterface::setVectorCatch(uint32_t mask)
{
  // TRCENA is added whatever the mask, because without it the DWT's watchpoints and counters would
  // go off.
  writeWordChecked(DEMCR, mask | 0x01000000u);
}

bool ARMv7MDebugInterface::takeSample()
{
  uint32_t v;
  // The result is inverted: true means that the read failed and lastSample() still gives the
  // previous value.
  if (!readDebugWords(cycleCounter ? DWT_CYCCNT : DWT_PCSR, 1, &v))
    return true;
  sample = v;
  return false;
}

// ---------------------------------------------------------------------------
// Registers

uint32_t ARMv7MDebugInterface::regsel(int number) const
{
  if (number >= 0 && number <= 18)
    return uint32_t(number);
  if (number == 19)
    return 20; // CONTROL, FAULTMASK, BASEPRI, PRIMASK
  return 0xFFFFFFFFu;
}

void ARMv7MDebugInterface::readRegister(int number, ARMRegisters &cache)
{
  const uint32_t sel = regsel(number);
  if (sel == 0xFFFFFFFFu)
    return;
  // An empty cache is first filled in one go if the connection can do that; otherwise registers
  // are fetched singly, each on its first use. Bit n of cachedRegisters marks cachedValues[n] as
  // current.
  if (cachedRegisters == 0) {
    uint32_t state[20];
    if (readCoreState(state)) {
      for (int i = 0; i < 20; ++i)
        cachedValues[i] = state[i];
      cachedRegisters = (uint64_t(1) << 20) - 1;
    }
  }
  if (cachedRegisters >> number & 1u) {
    cache.values[number] = cachedValues[number];
    return;
  }
  // Writing the selector starts the transfer from the core into DCRDR, whose contents count only
  // once S_REGRDY is set.
  writeWordChecked(DCRSR, sel);
  int tries = 0;
  while (!(readWord(DHCSR) & S_REGRDY))
    if (++tries >= regReadyTries)
      throw HException(QString::asprintf("Cannot read register %d: the core does not answer", number));
  cachedValues[number] = readWord(DCRDR);
  cache.values[number] = cachedValues[number];
  cachedRegisters |= uint64_t(1) << number;
}

void ARMv7MDebugInterface::writeRegister(int number, uint32_t value)
{
  const uint32_t sel = regsel(number);
  if (sel == 0xFFFFFFFFu)
    return;
  // The value has to be in DCRDR first, because the DCRSR write with bit 16 set starts the
  // transfer into the core.
  writeWordChecked(DCRDR, value);
  writeWordChecked(DCRSR, sel | 0x10000u);
  int tries = 0;
  while (!(readWord(DHCSR) & S_REGRDY))
    if (++tries >= regReadyTries)
      throw HException(QString::asprintf("Cannot write register %d: the core does not answer", number));
  // Writing SP, MSP, PSP or CONTROL may change the others: read them again.
  if (number == 13 || number == 17 || number == 18 || number == 19)
    cachedRegisters &= ~((uint64_t(1) << 13) | (uint64_t(1) << 17) | (uint64_t(1) << 18) | (uint64_t(1) << 19));
  else
    cachedRegisters &= ~(uint64_t(1) << number);
}

// ---------------------------------------------------------------------------
// Breakpoints

bool ARMv7MDebugInterface::canSetBreakpointAt(uint32_t address, uint32_t)
{
  // FPB revision 0 compares only addresses below 0x20000000. Above that the answer depends on the
  // host calling the address read-only, and is false without that hook.
  if (address < 0x20000000u || fpbVersion != 0)
    return true;
  return host.readOnlyAt && host.readOnlyAt(address);
}

uint32_t ARMv7MDebugInterface::fpbComparatorValue(uint32_t address, bool enabled) const
{
  if (fpbVersion)
    return (address & ~1u) | (enabled ? 1u : 0u);
  // Revision 0 matches a word, and the top two bits pick its halfword: 0x08000100 enabled becomes
  // 0x48000101, and 0x08000102 becomes 0x88000101. Later revisions hold the halfword address
  // itself, so the latter is 0x08000103.
  return (address & 0x1FFFFFFCu) | ((address & 2u) ? 0x80000000u : 0x40000000u) | (enabled ? 1u : 0u);
}

void ARMv7MDebugInterface::enableFPBComparator(int n, uint32_t address)
{
  writeWordChecked(FP_COMP0 + 4 * n, fpbComparatorValue(address, true));
}

void ARMv7MDebugInterface::disableFPBComparator(int n, uint32_t address)
{
  writeWordChecked(FP_COMP0 + 4 * n, fpbComparatorValue(address, false));
}

void ARMv7MDebugInterface::setDWTComparator(uint32_t base, int n, uint32_t address, uint32_t mask,
                                            uint32_t function, uint32_t dataMask, uint32_t dataValue)
{
  // Comparators lie 16 bytes apart, with COMP, MASK and FUNCTION as consecutive words.
  const uint32_t words[3] = {address, mask, function};
  writeWords(base + 16 * n, 3, words);
  if (dataMask != 0xFFFFFFFFu) {
    // Comparator 1 holds the value and is linked to address comparator n in both link fields, with
    // the access size in bits 10 and 11. For n = 3, mask 2 and function 5 its FUNCTION is 0x33905.
    const uint32_t value[3] = {dataValue, mask,
                               function | 0x100u | uint32_t(n) << 16 | uint32_t(n) << 12 | mask << 10};
    writeWords(base + 16, 3, value);
  }
}

void ARMv7MDebugInterface::clearDWTComparator(uint32_t base, int n, uint32_t dataMask)
{
  // A FUNCTION of 0 disables a comparator; base + 24 is that of comparator 1, which held the data
  // value.
  writeWordChecked(base + 16 * n + 8, 0);
  if (dataMask != 0xFFFFFFFFu)
    writeWordChecked(base + 24, 0);
}

bool ARMv7MDebugInterface::dwtMatched(uint32_t base, int n)
{
  // Reading FUNCTION clears its MATCHED bit in the hardware, so a match can be asked for only
  // once.
  return (readWord(base + 16 * n + 8) & (1u << 24)) != 0;
}

void ARMv7MDebugInterface::releaseComparator(bool instruction, int n, bool dataValue, bool mtbDwt)
{
  if (instruction) {
    usedCodeComparators &= ~(1u << n);
    return;
  }
  uint32_t &used = mtbDwt ? usedMtbDwtComparators : usedDwtComparators;
  used &= ~(1u << n);
  // A data-value breakpoint holds comparator 1 besides its own.
  if (dataValue)
    used &= ~2u;
}

void ARMv7MDebugInterface::clearHardwareBreakpointState()
{
  usedCodeComparators = usedDwtComparators = usedMtbDwtComparators = 0;
}

ARMBreakpoint *ARMv7MDebugInterface::setHardwareBreakpoint(uint32_t address, uint32_t length, uint32_t data,
                                                           uint32_t dataMask, int count, int flags)
{
  const bool execute = (flags & 4) != 0;
  // Execution breakpoints use the FPB wherever it can reach the address and do not fall back to
  // the DWT when it is full. The object returned has only reserved its comparator; nothing is
  // armed until apply().
  if (execute && !(address > 0x1FFFFFFFu && fpbVersion == 0)) {
    for (int n = 0; n < numCodeComparators; ++n)
      if (!(usedCodeComparators & (1u << n))) {
        usedCodeComparators |= 1u << n;
        auto *b = new ARMv7MInstructionBreakpoint(this, n, address & ~1u, count, flags);
        return b;
      }
    throw DebuggerBreakpointFailure("Not enough hardware instruction breakpoints");
  }
  // One byte gives mask 0, an exact address match, and passes the alignment check at any address.
  if (execute)
    length = 1;
  return dataBreakpoint(address, length, data, dataMask, count, flags, false);
}

ARMBreakpoint *ARMv7MDebugInterface::dataBreakpoint(uint32_t address, uint32_t length, uint32_t data,
                                                    uint32_t dataMask, int count, int flags, bool mtbDwt)
{
  const bool execute = (flags & 4) != 0;
  // The DWT matches by ignoring low address bits, so a range must be a power of two and aligned to
  // its length. Length 8 gives maskBits 3; 8 bytes at 0x20000004 are refused because 0x20000004 &
  // 7 is 4.
  if (length == 0 || (length & (length - 1)))
    throw DebuggerBreakpointFailure("Invalid ranged hardware breakpoint length");
  uint32_t maskBits = 0;
  while ((1u << maskBits) < length)
    ++maskBits;
  if (address & (length - 1))
    throw DebuggerBreakpointFailure("Invalid ranged hardware breakpoint address");
  const bool dataValue = dataMask != 0xFFFFFFFFu;
  if (dataValue) {
    // A mask of 0 compares the whole value, and all ones means no value; nothing between is
    // accepted.
    if (dataMask != 0)
      throw DebuggerBreakpointFailure("Masked data values not supported");
    if (!dwtValueMatch)
      throw DebuggerBreakpointFailure("Data value match breakpoints not supported");
    if (usedDwtComparators & 2u)
      throw DebuggerBreakpointFailure("Not enough hardware data breakpoints");
  }
  uint32_t &used = mtbDwt ? usedMtbDwtComparators : usedDwtComparators;
  const uint32_t base = mtbDwt ? mtbDwtBase + 32 : uint32_t(DWT_COMP0);
  // Searching from the top leaves comparator 1 free as long as possible, since data values need
  // it: with four comparators, plain watchpoints take 3 and 2 first. For a data-value breakpoint,
  // 1 is skipped as the address comparator and reserved along with the one found.
  for (int n = numDwtComparators - 1; n >= 0; --n) {
    if ((used & (1u << n)) || (dataValue && n == 1))
      continue;
    used |= 1u << n;
    if (dataValue)
      used |= 2u;
    const bool read = (flags & 8) != 0, write = (flags & 0x10) != 0;
    // Codes are 4 for execution, 5 for reads, 6 for writes and 7 for both; flags naming no access
    // at all also give 7.
    const uint32_t function = execute ? 4 : read && write ? 7 : read ? 5 : write ? 6 : 7;
    return new ARMv7MDataBreakpoint(this, n, base, address, length, maskBits, function, dataMask, data, count, flags,
                                    mtbDwt);
  }
  throw DebuggerBreakpointFailure("Not enough hardware data breakpoints");
}
