/*
 * Controls an ARM core through its EmbeddedICE registers and the debug comms channel. The handler
 * field picks the route: 0 works on the core directly, 1 starts a debug handler on the core once
 * it has halted, and 2 talks to a monitor while the core keeps running. While debugAccess is true
 * the program is stopped, registers holds its state, and unforced watchpoint changes are just
 * recorded in requested. leaveDebugState carries both back to the target before the program
 * continues.
 */
#include "ARMDIDebugInterface.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <vector>

#include "DebuggerBreakpointFailure.h"
#include "HException.h"

namespace {

enum : uint32_t { CTRL_DBGRQ = 2, CTRL_INTDIS = 4, CTRL_MONITOR = 16, W_ENABLE = 0x100, W_CHAIN = 0x40 };

using Unit = ARMDIHardwareBreakpoint::Unit;

// A set mask bit means that the comparator ignores that bit. Address and data are ignored
// completely here, and 0xF7 leaves bit 3 to be compared, which must be 0: an opcode fetch. 0x100
// enables the unit.
const Unit anyFetch = {0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0x100, 0xF7};
const Unit disabled = {0, 0, 0, 0, 0, 0};

Unit fetchAt(uint32_t address, uint32_t addressMask)
{
  return {address, addressMask, 0, 0xFFFFFFFFu, 0x100, 0xF7};
}

// Keeps the accesses' hooks paired, also when the access throws.
struct AccessScope
{
  // If beginAccess throws, the object was never constructed, so endAccess is not called for it.
  AccessScope(const ARMDIDebugInterface::Host &h, uint32_t address, uint32_t length) : host(h)
  {
    if (host.beginAccess)
      host.beginAccess(address, length);
  }
  ~AccessScope()
  {
    if (host.endAccess)
      host.endAccess();
  }
  const ARMDIDebugInterface::Host &host;
};

} // namespace

// ---- Hardware breakpoints ------------------------------------------------------------

ARMDIHardwareBreakpoint::ARMDIHardwareBreakpoint(ARMDIDebugInterface *d, int unit, const Unit &values,
                                                 uint32_t address, uint32_t length, uint32_t data,
                                                 uint32_t dataMask, int count, int flags)
    : ARMRangedBreakpoint(address, length, data, dataMask, count, flags), debug(d), unitNumber(unit),
      settings(values)
{
}

// Uses debug, so the interface must outlive its breakpoints.
ARMDIHardwareBreakpoint::~ARMDIHardwareBreakpoint() { debug->releaseUnit(unitNumber); }

// While the program is stopped setWatchpoint just records the values, so applied can be true
// before the unit holds them.
void ARMDIHardwareBreakpoint::apply()
{
  debug->setWatchpoint(unitNumber, settings);
  applied = true;
}

void ARMDIHardwareBreakpoint::lift()
{
  debug->setWatchpoint(unitNumber, disabled);
  applied = false;
}

// Answers for plain execute breakpoints without a data condition. Address bits under the mask do
// not count, so an ARM breakpoint at 0x8000 (mask 3) is also found at 0x8002.
bool ARMDIHardwareBreakpoint::isSetAt(uint32_t address) const
{
  const bool execute = (flags() & 0x4) != 0 && (flags() & 0x18) == 0;
  return applied && execute && ((address ^ settings.addressValue) & ~settings.addressMask) == 0 &&
         settings.dataMask == 0xFFFFFFFFu;
}

// ---- Construction ----------------------------------------------------------------------

ARMDIDebugInterface::ARMDIDebugInterface(Host h) : host(std::move(h)) {}

ARMDIDebugInterface::~ARMDIDebugInterface() = default;

// ---- Default direct accesses over the word ones -----------------------------------------

bool ARMDIDebugInterface::readBytesDirect(uint32_t address, uint32_t count, uint8_t *buffer)
{
  // Without this test count - 1 would wrap: at 0x1000, last would be 0x0FFC and the vector would
  // ask for 0x40000000 words.
  if (count == 0)
    return true;
  // The words that cover the range: two bytes at 0x1003 need the words at 0x1000 and 0x1004, and
  // come from the top byte of the first and the low byte of the second.
  const uint32_t first = address & ~3u, last = (address + count - 1) & ~3u;
  std::vector<uint32_t> words((last - first) / 4 + 1);
  const bool ok = readWordsDirect(first, uint32_t(words.size()), words.data());
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t a = address + i - first;
    buffer[i] = ok ? uint8_t(words[a / 4] >> (8 * (a % 4))) : 0xFE;
  }
  return ok;
}

bool ARMDIDebugInterface::writeBytesDirect(uint32_t address, uint32_t count, const uint8_t *data)
{
  if (count == 0)
    return true;
  const uint32_t first = address & ~3u, last = (address + count - 1) & ~3u;
  std::vector<uint32_t> words((last - first) / 4 + 1);
  // The border words can also hold bytes outside the range, which must go back unchanged. If the
  // words cannot be read, nothing is written.
  if (!readWordsDirect(first, uint32_t(words.size()), words.data()))
    return false;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t a = address + i - first;
    words[a / 4] = (words[a / 4] & ~(0xFFu << (8 * (a % 4)))) | (uint32_t(data[i]) << (8 * (a % 4)));
  }
  return writeWordsDirect(first, uint32_t(words.size()), words.data());
}

bool ARMDIDebugInterface::readHalfwordsDirect(uint32_t address, uint32_t count, uint16_t *buffer)
{
  std::vector<uint8_t> bytes(2 * count);
  const bool ok = readBytesDirect(address, 2 * count, bytes.data());
  for (uint32_t i = 0; i < count; ++i)
    buffer[i] = uint16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return ok;
}

bool ARMDIDebugInterface::writeHalfwordsDirect(uint32_t address, uint32_t count, const uint16_t *data)
{
  std::vector<uint8_t> bytes(2 * count);
  for (uint32_t i = 0; i < count; ++i) {
    bytes[2 * i] = uint8_t(data[i]);
    bytes[2 * i + 1] = uint8_t(data[i] >> 8);
  }
  return writeBytesDirect(address, 2 * count, bytes.data());
}

bool ARMDIDebugInterface::commReadDirect(uint32_t &word, int timeoutMs)
{
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    // Bit 1 says that a word from the target is waiting. It is tested before the time, so a
    // timeout of 0 still makes one attempt.
    if (readICEBreakerRegister(CommsControl) & 2) {
      word = readICEBreakerRegister(CommsData);
      return true;
    }
    if (timer.elapsed() > timeoutMs)
      return false;
    idle();
  }
}

bool ARMDIDebugInterface::commWriteDirect(uint32_t word, int timeoutMs)
{
  QElapsedTimer timer;
  timer.start();
  // Bit 0 stays set until the target has taken the previous word; writing earlier would overwrite
  // it.
  while (readICEBreakerRegister(CommsControl) & 1) {
    if (timer.elapsed() > timeoutMs)
      return false;
    idle();
  }
  writeICEBreakerRegister(CommsData, word);
  return true;
}

// ---- Watchpoint units ------------------------------------------------------------------

void ARMDIDebugInterface::setWatchpoint(int unit, const Unit &values, bool forced)
{
  // requested is what a unit should hold, written what it was last given. While debugAccess is set
  // the write waits for leaveDebugState, unless forced, which is needed when the unit itself has
  // to stop the core.
  requested[unit] = values;
  if (!debugAccess || forced)
    programWatchpoint(unit, forced);
}

void ARMDIDebugInterface::programWatchpoint(int unit, bool forced)
{
  // The monitor bit follows handler: with 2 a match must enter the monitor instead of halting the
  // core, so the bit is set right before the unit is armed.
  const uint32_t control = readICEBreakerRegister(DebugControl);
  if (handler == 2 && !(control & CTRL_MONITOR))
    writeICEBreakerRegister(DebugControl, control | CTRL_MONITOR);
  else if (handler != 2 && (control & CTRL_MONITOR))
    writeICEBreakerRegister(DebugControl, control & ~CTRL_MONITOR);
  const Unit &r = requested[unit];
  Unit &w = written[unit];
  const int base = unit == 0 ? Watchpoint0 : Watchpoint1;
  // The ARM7DI has its control bits in other places: bit 3 moves to bit 2 and bit 8 to bit 7, so
  // 0x109 becomes 0x85. In a mask bits 0 and 3 are carried over and the rest is ignored: 0xF7
  // becomes 0xFFFFFFFB.
  auto convert = [this](uint32_t value, bool isMask) {
    if (host.debugInterfaceType != ARM7DI)
      return value;
    if (!isMask)
      return (value & 1u) | ((value >> 3 & 1u) << 2) | ((value >> 8 & 1u) << 7);
    if (value & 8u)
      return 0xFFFFFFFEu | (value & 1u);
    return (0xFFFFFFFEu & ~4u) | (value & 1u);
  };
  auto put = [&](int offset, uint32_t value) {
    writeICEBreakerRegister(base + offset, offset >= 4 ? convert(value, offset == 5) : value);
  };
  if (forced || isWatchpointDirty(unit)) {
    // The control value is cleared first and written last, so the unit cannot match on a mixture
    // of old and new values.
    put(4, 0);
    put(0, r.addressValue);
    put(1, r.addressMask);
    put(2, r.dataValue);
    put(3, r.dataMask);
    put(5, r.controlMask);
    put(4, r.controlValue);
    watchpointDirty[unit] = false;
    w = r;
    return;
  }
  // An enabled unit gets just the registers that differ from written. If the comparators stay the
  // same, one write of the control value is enough.
  if (r.controlValue & W_ENABLE) {
    const bool address = r.addressMask != 0xFFFFFFFFu && r.addressValue != w.addressValue;
    const bool addressMask = r.addressMask != w.addressMask;
    const bool data = r.dataMask != 0xFFFFFFFFu && r.dataValue != w.dataValue;
    const bool dataMask = r.dataMask != w.dataMask;
    const bool controlMask = r.controlMask != w.controlMask;
    if (address || addressMask || data || dataMask || controlMask) {
      put(4, 0);
      if (address)
        put(0, r.addressValue);
      if (addressMask)
        put(1, r.addressMask);
      if (data)
        put(2, r.dataValue);
      if (dataMask)
        put(3, r.dataMask);
      if (controlMask)
        put(5, r.controlMask);
      put(4, r.controlValue);
    } else if (r.controlValue != w.controlValue) {
      put(4, r.controlValue);
    }
    w = r;
    return;
  }
  // Switching a unit off takes one write, or none if it was off already. The other fields of
  // written stay, because the registers still hold them and may serve when the unit is enabled
  // again.
  if (w.controlValue & W_ENABLE)
    put(4, r.controlValue);
  w.controlValue = r.controlValue;
}

// Derives the masks, the unit and the control bits from flags (0x4 execute, 0x8 read, 0x10 write)
// and returns a new object whose destructor releases the unit. Nothing reaches the target until
// apply. Unusable arguments throw before a unit is reserved.
ARMDIHardwareBreakpoint *ARMDIDebugInterface::setHardwareBreakpoint(uint32_t address, uint32_t length,
                                                                    uint32_t data, uint32_t dataMask, int count,
                                                                    int flags)
{
  const bool execute = flags & 0x4, read = flags & 0x8, write = flags & 0x10;
  if (!execute && !read && !write)
    throw DebuggerBreakpointFailure("Breakpoint must be execute, data read or data write");
  uint32_t addressMask;
  if (address == 0 && length == 0) {
    addressMask = 0xFFFFFFFFu;
  } else if (execute && !read && !write) {
    // A Thumb instruction is a halfword: only bit 0 is ignored.
    addressMask = (flags & ARMBreakpoint::armState) ? 3 : 1;
  } else {
    // A mask can describe only a power-of-two block aligned to its size: 8 bytes at 0x2008 give
    // mask 7, while 0x2004 is refused because 0x2004 & 7 is 4.
    if (length == 0 || (length & (length - 1)) != 0)
      throw DebuggerBreakpointFailure("Invalid ranged hardware breakpoint length");
    if (address & (length - 1))
      throw DebuggerBreakpointFailure("Invalid ranged hardware breakpoint address");
    addressMask = length - 1;
  }
  int unit;
  // Flags 0x80 and 0x100 make a chained pair: unit 1 gets comparators but no enable bit, and unit
  // 0 has W_CHAIN compared, so its match depends on unit 1.
  if (flags & 0x80) {
    if (usedWatchpoints & 2)
      throw DebuggerBreakpointFailure("Watchpoint 1 in use");
    unit = 1;
    // For a unit without the enable bit programWatchpoint writes the comparators only in its full
    // write, which the dirty mark asks for.
    watchpointDirty[1] = true;
  } else if (flags & 0x100) {
    if (usedWatchpoints & 1)
      throw DebuggerBreakpointFailure("Watchpoint 0 in use");
    unit = 0;
  } else if (!(usedWatchpoints & 1)) {
    unit = 0;
  } else if (!(usedWatchpoints & 2)) {
    unit = 1;
  } else {
    throw DebuggerBreakpointFailure("Not enough hardware breakpoints");
  }
  uint32_t controlValue, controlMask;
  // Bit 0 of the control value is set for a write, bit 3 for a data access. A mask ending in 7
  // compares bit 3 alone, one ending in 6 compares both: 0x109 with 0xFFFFFFF6 matches data
  // writes, but neither reads nor fetches.
  if (execute && !read && !write) {
    controlValue = 0x100;
    controlMask = 0xFFFFFFF7u;
  } else if (!execute && read && write) {
    controlValue = 0x108;
    controlMask = 0xFFFFFFF7u;
  } else if (!execute && read) {
    controlValue = 0x108;
    controlMask = 0xFFFFFFF6u;
  } else if (!execute && write) {
    controlValue = 0x109;
    controlMask = 0xFFFFFFF6u;
  } else if (read && write) {
    controlValue = 0x100;
    controlMask = 0xFFFFFFFFu;
  } else if (read) {
    controlValue = 0x100;
    controlMask = 0xFFFFFFFEu;
  } else {
    controlValue = 0x101;
    controlMask = 0xFFFFFFFEu;
  }
  if (flags & 0x100) {
    controlValue |= W_CHAIN;
    controlMask &= ~W_CHAIN;
  }
  if (flags & 0x80)
    controlValue &= ~W_ENABLE;
  uint32_t dataValue = data, dataIgnore = dataMask;
  if ((read || write) && length == 1) {
    const uint32_t lane = 8 * (3 - address % 4);
    dataValue = (data & 0xFF) << lane;
    dataIgnore = ((dataMask & 0xFF) << lane) | ~(0xFFu << lane);
  } else if ((read || write) && length == 2) {
    const uint32_t lane = (address & 2) ? 0 : 16;
    dataValue = (data & 0xFFFF) << lane;
    dataIgnore = ((dataMask & 0xFFFF) << lane) | (lane ? 0x0000FFFFu : 0xFFFF0000u);
  }
  const Unit values = {address, addressMask, dataValue, dataIgnore, controlValue, controlMask};
  usedWatchpoints |= 1u << unit;
  return new ARMDIHardwareBreakpoint(this, unit, values, address, length, data, dataMask, count, flags);
}

void ARMDIDebugInterface::setVectorCatch(uint32_t mask)
{
  if (!checkVectorCatch())
    return;
  // A handler in the application deals with prefetch and data aborts itself, so bits 3 and 4 are
  // left out: 0x1F is written as 0x07.
  writeICEBreakerRegister(VectorCatch, handlerInApplication ? mask & ~0x18u : mask);
}

void ARMDIDebugInterface::setInterruptState(bool enabled)
{
  // While the program is stopped the setting is just stored; leaveDebugState clears CTRL_INTDIS if
  // it is true by then.
  interruptsEnabled = enabled;
  if (debugAccess)
    return;
  const uint32_t control = readICEBreakerRegister(DebugControl);
  writeICEBreakerRegister(DebugControl, enabled ? control & ~CTRL_INTDIS : control | CTRL_INTDIS);
}

// ---- Run control ------------------------------------------------------------------------

void ARMDIDebugInterface::hardResetDebugInterface()
{
  hardReset();
  // After the reset the records no longer tell what the units hold, so the dirty marks ask for a
  // full write next time.
  requested[0] = requested[1] = written[0] = written[1] = disabled;
  watchpointDirty[0] = watchpointDirty[1] = true;
}

void ARMDIDebugInterface::prepareReset()
{
  // With handler cleared, go takes leaveDebugState's direct path, and with both requests disabled
  // the core runs on without a watchpoint.
  handler = 0;
  debugAccess = false;
  resetDebugInterface();
  requested[0] = requested[1] = written[0] = written[1] = disabled;
  watchpointDirty[0] = watchpointDirty[1] = true;
  if (inDebugState())
    go();
}

// Tests at least once. On success enterDebugState has already run, so registers is filled; on a
// timeout the core and the watchpoints are left as they are.
bool ARMDIDebugInterface::waitForDebugState(int timeoutMs)
{
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    idle();
    if (inDebugState()) {
      enterDebugState();
      return true;
    }
    if (timer.elapsed() > timeoutMs)
      return false;
  }
}

void ARMDIDebugInterface::enterDebugState()
{
  if (handler == 2) {
    queryHandler();
    const uint32_t control = readICEBreakerRegister(DebugControl);
    // The core keeps running in this mode, so interrupts are held off while the monitor is sent
    // the stop command.
    writeICEBreakerRegister(DebugControl, control | CTRL_INTDIS);
    sendCommand(HandlerStop, {});
    writeICEBreakerRegister(DebugControl, control);
    readHandlerBlock();
    debugAccess = true;
    return;
  }
  handlerAbortKind = 0;
  // Must come before startHandler, which replaces the core's registers with its own start values.
  readCoreRegisters(registers);
  if (interruptsEnabled) {
    const uint32_t control = readICEBreakerRegister(DebugControl);
    writeICEBreakerRegister(DebugControl, control | CTRL_INTDIS);
  }
  debugAccess = true;
  if (handler == 1)
    startHandler();
}

// There are three ways out. A loaded handler is halted again first, and the program's registers
// are then restored directly. A handler inside the application gets them through its register
// block and resumes the program itself. Without a handler they are written to the core, which is
// restarted.
void ARMDIDebugInterface::leaveDebugState()
{
  if (handler == 1 && handlerLoaded) {
    // The handler answers and goes on polling; a watchpoint on any fetch
    // takes the core back into debug state, where the program's registers
    // are put back.
    sendCommand(HandlerResume, {});
    receive(1000);
    const Unit saved = requested[0];
    // Forced, because debugAccess is still true and the value would otherwise just be recorded.
    // The request it overwrites is put back before the units are programmed below.
    setWatchpoint(0, anyFetch, true);
    QElapsedTimer timer;
    timer.start();
    while (!inDebugState()) {
      if (timer.elapsed() > host.stopTimeoutMs)
        throw HException("Cannot stop target");
      idle();
    }
    requested[0] = saved;
  }
  // Unforced changes made while stopped reach the units here. This must come before the restart,
  // or the first instructions would run without their breakpoints.
  programWatchpoint(0, true);
  programWatchpoint(1, true);
  if (handler != 0 && !handlerLoaded) {
    queryHandler();
    writeHandlerBlock();
    const uint32_t control = readICEBreakerRegister(DebugControl);
    if (interruptsEnabled)
      writeICEBreakerRegister(DebugControl, control | CTRL_INTDIS);
    // CTRL_INTDIS covers the sending of this command and is cleared before HandlerResume, so the
    // program gets its interrupts back.
    sendCommand(HandlerPrepareResume, {});
    if (interruptsEnabled)
      writeICEBreakerRegister(DebugControl, control & ~CTRL_INTDIS);
    sendCommand(HandlerResume, {});
    runTestIdle();
    debugAccess = false;
    return;
  }
  if (interruptsEnabled) {
    const uint32_t control = readICEBreakerRegister(DebugControl);
    writeICEBreakerRegister(DebugControl, control & ~CTRL_INTDIS);
  }
  writeCoreRegisters(registers);
  restartCore(registers);
  debugAccess = false;
}

void ARMDIDebugInterface::go()
{
  leaveDebugState();
  runTestIdle();
}

void ARMDIDebugInterface::stop()
{
  if (debugAccess)
    return;
  if (handler == 2) {
    queryHandler();
    // The match at handlerStopAddress does not halt the core in this mode but brings it into the
    // monitor, which reports with its identification word.
    setWatchpoint(0, fetchAt(handlerStopAddress, 0));
    QElapsedTimer timer;
    timer.start();
    while (!(readICEBreakerRegister(CommsControl) & 2)) {
      if (timer.elapsed() > host.stopTimeoutMs)
        throw HException("Cannot stop target");
      idle();
    }
    if (receive(10000) != handlerIdentification)
      throw HException("unexpected response from debug monitor");
    // Has to come while debugAccess is still false, or the unit would keep the stop address until
    // the next resume.
    setWatchpoint(0, disabled);
    readHandlerBlock();
    debugAccess = true;
    return;
  }
  if (host.stopUsingDBGRQ) {
    if (inDebugState())
      return;
    const uint32_t control = readICEBreakerRegister(DebugControl);
    if (host.debugInterfaceType == Feroceon) {
      writeICEBreakerRegister(DebugControl, CTRL_DBGRQ);
      runTestIdle();
      writeICEBreakerRegister(DebugControl, 0);
    } else {
      writeICEBreakerRegister(DebugControl, control | CTRL_DBGRQ);
      runTestIdle();
      writeICEBreakerRegister(DebugControl, control & ~CTRL_DBGRQ);
    }
    if (!waitForDebugState(host.stopTimeoutMs))
      throw HException("Cannot stop target");
    // The ARM7 stops one instruction earlier after a debug request than
    // at a breakpoint; the ARM9 (five stages) as late as at a breakpoint.
    if (host.debugInterfaceType != Feroceon && host.debugInterfaceType != ARM9TDI) {
      // A stop at 0x8000 is reported as 0x8004 in ARM state and 0x8002 in Thumb state, unless a
      // breakpoint lies at 0x8000: then the pc stays.
      const uint32_t pc = registers.registerValue(15);
      if (!(host.breakpointAt && host.breakpointAt(pc)))
        registers.setRegisterValue(15, pc + (registers.isThumbState() ? 2 : 4));
    }
    return;
  }
  // Any fetch halts the core. Unit 0 serves for this and ends disabled; that last write is forced
  // because waitForDebugState has set debugAccess.
  setWatchpoint(0, anyFetch);
  if (waitForDebugState(host.stopTimeoutMs)) {
    setWatchpoint(0, disabled, true);
    return;
  }
  resetDebugInterface();
  setWatchpoint(0, anyFetch, true);
  if (!waitForDebugState(host.stopTimeoutMs))
    throw HException("Cannot stop target");
  setWatchpoint(0, disabled, true);
}

// Runs on from registers without using the handler to resume. Bit 0 of address picks the state:
// 0x8001 is watched as 0x8000 with mask 1, 0x8000 with mask 3. Unit 1 is off meanwhile, so its
// breakpoint cannot end the run early.
bool ARMDIDebugInterface::runToAddress(uint32_t address, int timeoutMs)
{
  const Unit saved[2] = {requested[0], requested[1]};
  requested[0] = fetchAt(address & ~1u, (address & 1) ? 1 : 3);
  requested[1] = disabled;
  const bool wasAccess = debugAccess;
  debugAccess = false;
  programWatchpoint(0, false);
  programWatchpoint(1, false);
  debugAccess = wasAccess;
  writeCoreRegisters(registers);
  restartCore(registers);
  debugAccess = false;
  const bool reached = waitForDebugState(timeoutMs);
  // Puts back the requests alone; the units hold the temporary values until they are programmed
  // again, at the latest by leaveDebugState.
  requested[0] = saved[0];
  requested[1] = saved[1];
  return reached;
}

void ARMDIDebugInterface::attach()
{
  handler = 0;
  if (!debugAccess && inDebugState())
    enterDebugState();
}

// stopped tells that the program has halted, other that a comms word from it is waiting. Finding a
// stop also runs enterDebugState.
void ARMDIDebugInterface::pollStopped(bool &stopped, bool &other)
{
  other = false;
  if (debugAccess) {
    stopped = true;
    return;
  }
  stopped = false;
  if (handlerInApplication && (readICEBreakerRegister(CommsControl) & 2)) {
    const uint32_t word = receive(10000);
    if (word == handlerIdentification) {
      handler = handler ? handler : 1;
      enterDebugState();
      stopped = true;
      return;
    }
    // Reading took the word out of the channel, so one that is not the handler's is kept here for
    // commRead.
    pendingWord = word;
    pendingTaken = true;
    other = true;
  }
  // In mode 2 a stop shows itself by the identification word, so the debug state is not asked.
  if (handler == 2)
    return;
  if (inDebugState()) {
    enterDebugState();
    stopped = true;
    return;
  }
  if (!handlerInApplication)
    other = commReadReady();
}

// Returns 2 for a vector catch, with its bit in catchCause, and otherwise 0. Abort kinds 1 and 2
// become 8 and 16, the bits that belong to the vectors at 0x0C and 0x10.
int ARMDIDebugInterface::stopReason()
{
  if (handlerAbortKind == 1 || handlerAbortKind == 2) {
    catchCause = handlerAbortKind == 1 ? 8 : 16;
    return 2;
  }
  if (host.debugInterfaceType == ARM9TDI) {
    const uint32_t pc = registers.registerValue(15);
    if (pc < 32) {
      const uint32_t bit = 1u << (pc / 4);
      if (readICEBreakerRegister(VectorCatch) & bit) {
        catchCause = bit;
        return 2;
      }
    }
  }
  return 0;
}

void ARMDIDebugInterface::resetAndStop(int delayMs)
{
  auto wait = [this](int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
      idle();
  };
  setNSRST(0);
  wait(delayMs);
  setNSRST(1);
  wait(delayMs);
  resetDebugInterface();
  debugAccess = false;
  if (host.stopUsingDBGRQ) {
    const uint32_t control = readICEBreakerRegister(DebugControl);
    writeICEBreakerRegister(DebugControl, control | CTRL_DBGRQ);
  } else {
    setWatchpoint(0, anyFetch, true);
  }
  if (!waitForDebugState(1000))
    throw HException("Cannot halt target after reset");
  if (host.stopUsingDBGRQ) {
    // The request is withdrawn once the core has stopped; left set, it would halt the core again
    // after a restart.
    const uint32_t control = readICEBreakerRegister(DebugControl);
    writeICEBreakerRegister(DebugControl, control & ~CTRL_DBGRQ);
  }
  setWatchpoint(0, disabled, true);
}

void ARMDIDebugInterface::stopAndReset(int delayMs)
{
  if (host.stopUsingDBGRQ) {
    const uint32_t control = readICEBreakerRegister(DebugControl);
    writeICEBreakerRegister(DebugControl, control | CTRL_DBGRQ);
  } else {
    // The stop is already asked for when the reset begins; resetAndStop asks again after it has
    // reset the debug interface.
    setWatchpoint(0, anyFetch, true);
    runTestIdle();
  }
  resetAndStop(delayMs);
}

void ARMDIDebugInterface::resetAndStopAtZero(int delayMs)
{
  // Address mask 0 matches a fetch from address 0 exactly. Set before the reset, the watchpoint
  // can catch the core at the reset vector, not just after the delay.
  setWatchpoint(0, fetchAt(0, 0), true);
  runTestIdle();
  resetAndStop(delayMs);
}

// ---- Comms channel ----------------------------------------------------------------------

bool ARMDIDebugInterface::commRead(uint32_t &word, int timeoutMs)
{
  // A word that pollStopped took from the channel comes first, and is handed out once.
  if (pendingTaken) {
    pendingTaken = false;
    word = pendingWord;
    return true;
  }
  return commReadDirect(word, timeoutMs);
}

void ARMDIDebugInterface::commWrite(uint32_t word, int timeoutMs)
{
  if (!commWriteDirect(word, timeoutMs))
    throw HException("Cannot write to the debug comms channel");
}

bool ARMDIDebugInterface::commReadReady() { return pendingTaken || (readICEBreakerRegister(CommsControl) & 2); }

// ---- Debug handler ----------------------------------------------------------------------

void ARMDIDebugInterface::sendCommand(uint32_t command, const std::vector<uint32_t> &words)
{
  // Success means that the target took the words before the last one; whether it took the last
  // shows in its reply or at the next command.
  if (!commWriteDirect(command, 1000))
    throw HException("Debug handler does not respond");
  for (uint32_t w : words)
    if (!commWriteDirect(w, 1000))
      throw HException("Debug handler does not respond");
}

uint32_t ARMDIDebugInterface::receive(int timeoutMs)
{
  uint32_t word = 0;
  if (!commReadDirect(word, timeoutMs))
    throw HException("Debug handler does not respond");
  return word;
}

void ARMDIDebugInterface::queryHandler()
{
  // Asked once per session, as debugBegin clears queried. The reply order is fixed: the register
  // block's address, then the stop address.
  if (queried)
    return;
  sendCommand(HandlerQuery, {});
  handlerRegisterBlock = receive(1000);
  handlerStopAddress = receive(1000);
  queried = true;
}

void ARMDIDebugInterface::readHandlerBlock()
{
  uint32_t block[handlerBlockWords] = {};
  sendCommand(HandlerReadWords, {handlerRegisterBlock & ~3u, handlerBlockWords});
  // The words arrive in block before registers changes, so a timeout leaves the old values whole.
  for (uint32_t &w : block)
    w = receive(1000);
  for (int i = 0; i < handlerBlockWords; ++i)
    registers.values[i] = block[i];
  // The abort kind is in the top two bits of the last word: 0x80000000 gives 2, which stopReason
  // turns into 16.
  handlerAbortKind = int(block[handlerBlockWords - 1] >> 30);
}

void ARMDIDebugInterface::writeHandlerBlock()
{
  std::vector<uint32_t> words = {handlerRegisterBlock & ~3u, uint32_t(handlerBlockWords)};
  for (int i = 0; i < handlerBlockWords; ++i)
    words.push_back(registers.values[i]);
  sendCommand(HandlerWriteWords, words);
}

void ARMDIDebugInterface::startHandler()
{
  // A word left over from the program would be taken for the handler's identification.
  if (readICEBreakerRegister(CommsControl) & 2)
    readICEBreakerRegister(CommsData);
  setWatchpoint(0, disabled, true);
  setWatchpoint(1, disabled, true);
  // The changes go into a copy, as registers must keep the program's values for the resume.
  ARMRegisters changed = registers;
  const uint32_t oldCPSR = registers.values[16];
  // Abort mode (0x17) in ARM state, with IRQ and FIQ masked.
  changed.values[16] = 0xD7;
  changed.setRegisterValue(15, handlerLoadAddress);
  // The program's CPSR goes where an exception into abort mode would save it.
  changed.values[ARMRegisters::bankedNumberInMode(17, 0x17)] = oldCPSR;
  writeCoreRegisters(changed);
  restartCore(changed);
  debugAccess = false;
  uint32_t word = 0;
  if (!commReadDirect(word, 1000)) {
    handler = 0;
    throw HException("Debug handler has not started");
  }
  if (word != handlerIdentification) {
    handler = 0;
    throw HException("Debug handler has not started (invalid ID)");
  }
  debugAccess = true;
}

// Prepares the handler for a session. A handler file is written to target memory, verified and, if
// the program is stopped, started at once. Without a file the handler is part of the application
// and waits for afterDownload.
void ARMDIDebugInterface::debugBegin()
{
  queried = false;
  handlerRegisterBlock = handlerStopAddress = 0;
  handlerInApplication = false;
  if (!host.useDebugHandler)
    return;
  if (!host.handlerFile.isEmpty()) {
    const QString text = host.handlerLoadAddress.trimmed();
    if (text.isEmpty())
      throw HException("No debug handler load address specified");
    bool ok = false;
    handlerLoadAddress = text.toUInt(&ok, 0);
    QFile file(host.handlerFile);
    if (!file.open(QIODevice::ReadOnly))
      throw HException(QStringLiteral("Cannot open file: ") + host.handlerFile);
    const QByteArray bytes = file.readAll();
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
    // The result is not looked at here: the comparison below also finds a failed write.
    writeBytesDirect(handlerLoadAddress, uint32_t(bytes.size()), data);
    std::vector<uint8_t> back(size_t(bytes.size()));
    if (!readBytesDirect(handlerLoadAddress, uint32_t(back.size()), back.data()) ||
        !std::equal(back.begin(), back.end(), data))
      throw HException("Debug handler verify failed");
    handlerLoaded = true;
    handler = 1;
    if (debugAccess)
      startHandler();
    return;
  }
  const QString expression = host.handlerLoadAddress.trimmed();
  handlerLoadAddress = expression.isEmpty() ? 12 : (host.evaluate ? host.evaluate(expression) : 0);
  handlerInApplication = true;
}

void ARMDIDebugInterface::afterDownload(bool stopped)
{
  // Goes on just for a handler inside the application that is not active yet; before the download
  // it was not in memory.
  if (!host.useDebugHandler || !host.handlerFile.isEmpty() || handler != 0)
    return;
  if (host.monitorModeDebug) {
    handler = 2;
    writeICEBreakerRegister(DebugControl, readICEBreakerRegister(DebugControl) | CTRL_MONITOR);
  } else {
    handler = 1;
  }
  if (stopped)
    startHandler();
}

void ARMDIDebugInterface::endSession()
{
  handlerLoaded = false;
  if (handler == 2) {
    writeICEBreakerRegister(DebugControl, readICEBreakerRegister(DebugControl) & ~CTRL_MONITOR);
    if (debugAccess) {
      leaveDebugState();
      runTestIdle();
    }
  }
  // Cleared last, since leaveDebugState needs the mode to hand the registers back through the
  // monitor.
  handler = 0;
}

bool ARMDIDebugInterface::executeFunctionInHandler(uint32_t address, const uint32_t args[4], uint32_t extra,
                                                   uint32_t results[2])
{
  if (!handler)
    return false;
  sendCommand(HandlerExecuteFunction, {address, args[0], args[1], args[2], args[3], extra});
  results[0] = receive(1000);
  results[1] = receive(1000);
  return true;
}

bool ARMDIDebugInterface::executeInstruction(uint32_t opcode, int inCount, const uint32_t *in, int outCount,
                                             uint32_t *out)
{
  if (!handler)
    return false;
  // The first word holds the counts, inputs from bit 0 and outputs from bit 8: one output without
  // an input is 0x100.
  std::vector<uint32_t> words = {uint32_t(inCount) | (uint32_t(outCount) << 8), opcode};
  for (int i = 0; i < inCount && i < 2; ++i)
    words.push_back(in[i]);
  sendCommand(HandlerExecuteInstruction, words);
  for (int i = 0; i < outCount; ++i)
    out[i] = receive(1000);
  return true;
}

// With a handler the access is an MCR built here with r0 as its register: CP15, op1 0, c7, c5, op2
// 0 gives 0xEE070F15. Without one only CP15 can be reached.
bool ARMDIDebugInterface::writeCoprocessor(int cp, int op1, int crn, int crm, int op2, uint32_t value)
{
  if (handler) {
    const uint32_t mcr = 0xEE000010u | uint32_t(cp) << 8 | uint32_t(op1) << 21 | uint32_t(crn) << 16 |
                         uint32_t(crm) | uint32_t(op2) << 5;
    return executeInstruction(mcr, 1, &value, 0, nullptr);
  }
  if (cp != 15)
    return false;
  writeCP15(op1, crn, crm, op2, value);
  return true;
}

bool ARMDIDebugInterface::readCoprocessor(int cp, int op1, int crn, int crm, int op2, uint32_t &value)
{
  if (handler) {
    const uint32_t mrc = 0xEE100010u | uint32_t(cp) << 8 | uint32_t(op1) << 21 | uint32_t(crn) << 16 |
                         uint32_t(crm) | uint32_t(op2) << 5;
    return executeInstruction(mrc, 0, nullptr, 1, &value);
  }
  if (cp != 15)
    return false;
  return readCP15(op1, crn, crm, op2, value);
}

// ---- Registers and memory ----------------------------------------------------------------

void ARMDIDebugInterface::readRegister(int number, ARMRegisters &cache)
{
  // Served from the copy taken at the stop, without asking the target.
  if (number >= 0 && number < ARMRegisters::valueCount)
    cache.values[number] = registers.values[number];
}

void ARMDIDebugInterface::writeRegister(int number, uint32_t value)
{
  // Changes the copy; the target gets the value at the resume.
  if (number >= 0 && number < ARMRegisters::valueCount)
    registers.values[number] = value;
}

bool ARMDIDebugInterface::readWords(uint32_t address, uint32_t count, uint32_t *buffer)
{
  AccessScope scope(host, address, 4 * count);
  if (!viaHandler())
    return readWordsDirect(address, count, buffer);
  sendCommand(HandlerReadWords, {address & ~3u, count});
  for (uint32_t i = 0; i < count; ++i)
    buffer[i] = receive(1000);
  return true;
}

bool ARMDIDebugInterface::writeWords(uint32_t address, uint32_t count, const uint32_t *data)
{
  AccessScope scope(host, address, 4 * count);
  if (!viaHandler())
    return writeWordsDirect(address, count, data);
  std::vector<uint32_t> words = {address & ~3u, count};
  words.insert(words.end(), data, data + count);
  sendCommand(HandlerWriteWords, words);
  return true;
}

bool ARMDIDebugInterface::readBytes(uint32_t address, uint32_t count, uint8_t *buffer)
{
  AccessScope scope(host, address, count);
  if (!viaHandler())
    return readBytesDirect(address, count, buffer);
  sendCommand(HandlerReadBytes, {address, count});
  // Bytes travel four to a word, low byte first. Five bytes come as two words, and the inner limit
  // keeps the second word's upper three out of buffer.
  for (uint32_t i = 0; i < (count + 3) / 4; ++i) {
    const uint32_t w = receive(1000);
    for (uint32_t b = 0; b < 4 && 4 * i + b < count; ++b)
      buffer[4 * i + b] = uint8_t(w >> (8 * b));
  }
  return true;
}

bool ARMDIDebugInterface::writeBytes(uint32_t address, uint32_t count, const uint8_t *data)
{
  AccessScope scope(host, address, count);
  if (!viaHandler())
    return writeBytesDirect(address, count, data);
  std::vector<uint32_t> words = {address, count};
  for (uint32_t i = 0; i < (count + 3) / 4; ++i) {
    uint32_t w = 0;
    for (uint32_t b = 0; b < 4 && 4 * i + b < count; ++b)
      w |= uint32_t(data[4 * i + b]) << (8 * b);
    words.push_back(w);
  }
  sendCommand(HandlerWriteBytes, words);
  return true;
}

bool ARMDIDebugInterface::readHalfwords(uint32_t address, uint32_t count, uint16_t *buffer)
{
  AccessScope scope(host, address, 2 * count);
  if (!viaHandler())
    return readHalfwordsDirect(address, count, buffer);
  sendCommand(HandlerReadHalfwords, {address & ~1u, count});
  for (uint32_t i = 0; i < (count + 1) / 2; ++i) {
    const uint32_t w = receive(1000);
    buffer[2 * i] = uint16_t(w);
    if (2 * i + 1 < count)
      buffer[2 * i + 1] = uint16_t(w >> 16);
  }
  return true;
}

bool ARMDIDebugInterface::writeHalfwords(uint32_t address, uint32_t count, const uint16_t *data)
{
  AccessScope scope(host, address, 2 * count);
  if (!viaHandler())
    return writeHalfwordsDirect(address, count, data);
  std::vector<uint32_t> words = {address & ~1u, count};
  // With an odd count the upper half of the last word is sent as 0 instead of reading past the end
  // of data.
  for (uint32_t i = 0; i < (count + 1) / 2; ++i)
    words.push_back(uint32_t(data[2 * i]) | (2 * i + 1 < count ? uint32_t(data[2 * i + 1]) << 16 : 0));
  sendCommand(HandlerWriteHalfwords, words);
  return true;
}

// Takes the top bit first and does no final inversion; the result must agree with the handler's
// for the same start value and polynomial. The single byte 1 with crc 0 gives 0x04C11DB7: seven
// shifts bring the bit to the top, and the eighth brings in the polynomial.
uint32_t ARMDIDebugInterface::crc32(uint32_t crc, const uint8_t *data, uint32_t length)
{
  for (uint32_t i = 0; i < length; ++i) {
    crc ^= uint32_t(data[i]) << 24;
    for (int b = 0; b < 8; ++b)
      crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

// With a handler the target computes a checksum and one word comes back instead of the whole
// range, hence the long timeout. Without one the bytes are read back and compared.
bool ARMDIDebugInterface::verifyMemory(uint32_t address, uint32_t length, const uint8_t *data)
{
  if (!handler) {
    std::vector<uint8_t> back(length);
    return readBytesDirect(address, length, back.data()) && std::equal(back.begin(), back.end(), data);
  }
  AccessScope scope(host, address, length);
  sendCommand(HandlerCRC, {address, length, 0xFFFFFFFFu, 0x04C11DB7u});
  return receive(10000) == crc32(0xFFFFFFFFu, data, length);
}

void ARMDIDebugInterface::writeWord(uint32_t address, uint32_t value)
{
  if (!writeWords(address, 1, &value))
    throw HException(QString::asprintf("Cannot write memory at 0x%08x", address));
}

void ARMDIDebugInterface::writeHalfword(uint32_t address, uint32_t value)
{
  const uint16_t h = uint16_t(value);
  if (!writeHalfwords(address, 1, &h))
    throw HException(QString::asprintf("Cannot write memory at 0x%08x", address));
}

uint32_t ARMDIDebugInterface::readHalfword(uint32_t address)
{
  uint16_t h = 0;
  readHalfwords(address, 1, &h);
  return h;
}

uint32_t ARMDIDebugInterface::peekWord(uint32_t address)
{
  // Returned if a failed read stores nothing.
  uint32_t w = 0xFEFEFEFEu;
  readWords(address, 1, &w);
  return w;
}

void ARMDIDebugInterface::writeBreakpointInstruction(uint32_t address, uint32_t value, bool isWord)
{
  if (isWord)
    writeWord(address, value);
  else
    writeHalfword(address, value);
}

// ---- Script methods -------------------------------------------------------------------------

void ARMDIDebugInterface::setICEBreakerBreakpoint(int n, const Unit &values)
{
  if (n == 0 || n == 1)
    setWatchpoint(n, values);
}

void ARMDIDebugInterface::setICEBreakerRegister(uint32_t r, uint32_t value)
{
  // Bits 16 to 27 of r must be 0, or the write is dropped.
  if (((r >> 16) & 0xFFF) == 0)
    writeICEBreakerRegister(int(r & 0xFFFF), value);
}

uint32_t ARMDIDebugInterface::getICEBreakerRegister(uint32_t r)
{
  if (((r >> 16) & 0xFFF) == 0)
    return readICEBreakerRegister(int(r));
  return 0;
}

void ARMDIDebugInterface::setDBGRQ(bool on)
{
  const uint32_t control = readICEBreakerRegister(DebugControl);
  writeICEBreakerRegister(DebugControl, on ? control | CTRL_DBGRQ : control & ~CTRL_DBGRQ);
}

QString ARMDIDebugInterface::coreName() const { return name; }

// Bytes up to a word boundary, the aligned words, the bytes after them.
void ARMDIDebugInterface::readMemory(uint32_t address, uint32_t length, uint8_t *buffer)
{
  // Six bytes at 0x1003 split into a head of 1, one word and a tail of 1; two bytes at 0x1001 are
  // all head, as length limits it.
  const uint32_t head = std::min<uint32_t>(length, (4 - (address & 3u)) & 3u);
  const uint32_t words = (length - head) / 4;
  const uint32_t tail = length - head - 4 * words;
  bool ok = head == 0 || readBytes(address, head, buffer);
  std::vector<uint32_t> w(words);
  ok = ok && (words == 0 || readWords(address + head, words, w.data()));
  for (uint32_t i = 0; ok && i < words; ++i)
    for (int b = 0; b < 4; ++b)
      buffer[head + 4 * i + b] = uint8_t(w[i] >> (8 * b));
  ok = ok && (tail == 0 || readBytes(address + head + 4 * words, tail, buffer + head + 4 * words));
  if (!ok)
    throw HException(QString::asprintf("Cannot read memory at 0x%08x", address));
}

void ARMDIDebugInterface::writeMemory(uint32_t address, uint32_t length, const uint8_t *data)
{
  const uint32_t head = std::min<uint32_t>(length, (4 - (address & 3u)) & 3u);
  const uint32_t words = (length - head) / 4;
  const uint32_t tail = length - head - 4 * words;
  std::vector<uint32_t> w(words);
  for (uint32_t i = 0; i < words; ++i)
    for (int b = 0; b < 4; ++b)
      w[i] |= uint32_t(data[head + 4 * i + b]) << (8 * b);
  // The parts are written in rising order and the first failure ends the work, so earlier parts
  // may already be in memory when the exception is thrown.
  bool ok = head == 0 || writeBytes(address, head, data);
  ok = ok && (words == 0 || writeWords(address + head, words, w.data()));
  ok = ok && (tail == 0 || writeBytes(address + head + 4 * words, tail, data + head + 4 * words));
  if (!ok)
    throw HException(QString::asprintf("Cannot write memory at 0x%08x", address));
}
