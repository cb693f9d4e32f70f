/*
 * Drives an ARM11 core through scanned debug registers and word transfers that a derived class
 * supplies. Halting, resets and runs to an address end in waitForDebugState, which polls until
 * readCoreState has taken the registers or the time is up. Register reads and writes work on that
 * copy in registers. Byte and halfword accesses are built from whole words, and the bit masks of
 * used pairs decide which comparator the next hardware breakpoint gets.
 */
#include "ARMv6DebugInterface.h"

#include <vector>

#include <QElapsedTimer>

#include "DebuggerBreakpointFailure.h"
#include "HException.h"

ARMv6DebugInterface::ARMv6DebugInterface(Host h) : host(std::move(h)) {}
ARMv6DebugInterface::~ARMv6DebugInterface() = default;

bool ARMv6DebugInterface::waitForDebugState(int timeoutMs)
{
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    idle();
    uint32_t dscr = 0;
    // The tests run left to right, so readCoreState is tried only after a good scan shows the
    // halted bit. The clock is checked afterwards, so a timeout of 0 still gets one poll.
    if (readDebugRegisterScan(DSCR, dscr) && (dscr & 1) && readCoreState())
      return true;
    if (timer.elapsed() > timeoutMs)
      return false;
  }
}

void ARMv6DebugInterface::stop()
{
  requestHalt();
  if (!waitForDebugState(host.stopTimeoutMs))
    throw HException("Cannot stop processor");
}

bool ARMv6DebugInterface::runToAddress(uint32_t address, int timeoutMs)
{
  // Bit 0 of the address selects Thumb. Bits 5 to 8 of the control value pick the bytes to match:
  // 0x8003 gives 0x187, the upper halfword of the word at 0x8000, while an even address matches
  // all four bytes.
  const uint32_t control = !(address & 1) ? 0x1E7u : (address & 2) ? 0x187u : 0x67u;
  writeDebugRegisterScan(BVR, address & ~3u);
  writeDebugRegisterScan(BCR, control);
  bool reached = false;
  try {
    go();
    reached = waitForDebugState(timeoutMs);
  } catch (...) {
    // The temporary breakpoint is removed on a throw as well, or the core would halt on it in a
    // later run.
    writeDebugRegisterScan(BVR, 0);
    writeDebugRegisterScan(BCR, 0);
    throw;
  }
  writeDebugRegisterScan(BVR, 0);
  writeDebugRegisterScan(BCR, 0);
  return reached;
}

void ARMv6DebugInterface::pollStopped(bool &stopped) { stopped = readCoreState(); }

int ARMv6DebugInterface::stopReason()
{
  const int moe = methodOfEntry();
  // A vector catch halts at the vector: its number is the mask bit.
  catchCause = moe == 5 ? 1u << ((registers.registerValue(15) >> 2) & 7u) : 0;
  return moe == 2 ? 1 : moe == 5 ? 2 : 0;
}

void ARMv6DebugInterface::readMemory(uint32_t address, uint32_t length, uint8_t *buffer)
{
  if (length == 0)
    return;
  // Address 0x1003 with length 2 spans the words at 0x1000 and 0x1004, giving bytes 3 and 4 of the
  // block. Length 0 must have returned by now, since length - 1 would wrap.
  const uint32_t first = address & ~3u, last = (address + length - 1) & ~3u;
  std::vector<uint32_t> words((last - first) / 4 + 1);
  if (!readMemoryWords(first, uint32_t(words.size()), words.data()))
    throw HException(QString::asprintf("Cannot read memory at 0x%08x", address));
  for (uint32_t i = 0; i < length; ++i) {
    const uint32_t at = address + i - first;
    buffer[i] = uint8_t(words[at / 4] >> (8 * (at & 3u)));
  }
}

void ARMv6DebugInterface::writeMemory(uint32_t address, uint32_t length, const uint8_t *data)
{
  if (length == 0)
    return;
  const uint32_t first = address & ~3u, last = (address + length - 1) & ~3u;
  std::vector<uint32_t> words((last - first) / 4 + 1);
  bool ok = true;
  if (address & 3u)
    ok = readMemoryWords(first, 1, &words.front());
  // The last word is fetched when the end is unaligned, unless it is also the first word and was
  // read just above. Bytes outside the range thus keep their values.
  if (ok && ((address + length) & 3u) && (last != first || !(address & 3u)))
    ok = readMemoryWords(last, 1, &words.back());
  for (uint32_t i = 0; ok && i < length; ++i) {
    const uint32_t at = address + i - first;
    uint32_t &w = words[at / 4];
    w = (w & ~(0xFFu << (8 * (at & 3u)))) | (uint32_t(data[i]) << (8 * (at & 3u)));
  }
  if (!ok || !writeMemoryWords(first, uint32_t(words.size()), words.data()))
    throw HException(QString::asprintf("Cannot write memory at 0x%08x", address));
}

void ARMv6DebugInterface::resetAndStop(int delayMs)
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
  setNSRST(1);
  prepareReset();
  // Bit 14 enables halting mode and has to be set before stop() requests the halt.
  writeDebugRegisterScan(DSCR, 0x4000);
  stop();
}

void ARMv6DebugInterface::setBreakpointPair(int n, uint32_t address, uint32_t control)
{
  // The address goes first, so a disabled pair is switched on with its comparison value already in
  // place.
  writeDebugRegisterScan(BVR + n, address);
  writeDebugRegisterScan(BCR + n, control);
}

void ARMv6DebugInterface::setWatchpointPair(int n, uint32_t address, uint32_t control)
{
  writeDebugRegisterScan(WVR + n, address);
  writeDebugRegisterScan(WCR + n, control);
}

void ARMv6DebugInterface::releasePair(bool instruction, int n)
{
  (instruction ? usedBreakpointPairs : usedWatchpointPairs) &= ~(1u << n);
}

ARMv6Breakpoint *ARMv6DebugInterface::setHardwareBreakpoint(uint32_t address, uint32_t length, uint32_t,
                                                            uint32_t dataMask, int count, int flags)
{
  // Gives the lowest clear bit below total, or -1 when none is left: used 0x5 with total 6 gives
  // 1.
  auto freePair = [](uint32_t used, int total) {
    for (int n = 0; n < total; ++n)
      if (!(used >> n & 1))
        return n;
    return -1;
  };
  if (flags & 0x4) {
    const int n = freePair(usedBreakpointPairs, numBreakpointPairs);
    if (n < 0)
      throw DebuggerBreakpointFailure("Not enough hardware instruction breakpoints");
    const uint32_t control = (flags & 0x20) ? 0x1E7u : (address & 2) ? 0x187u : 0x67u;
    usedBreakpointPairs |= 1u << n;
    return new ARMv6Breakpoint(this, true, n, address & ~3u, control, address, length, count, flags);
  }
  if (dataMask != 0xFFFFFFFFu)
    throw DebuggerBreakpointFailure("Data valued breakpoints not supported");
  const int n = freePair(usedWatchpointPairs, numWatchpointPairs);
  if (n < 0)
    throw DebuggerBreakpointFailure("Not enough hardware data breakpoints");
  // One select bit per byte of the word: length 2 at an address ending in 2 gives 0xC, length 1 at
  // one ending in 3 gives 0x8.
  const uint32_t select = length == 2 ? 3u << (address & 2) : length == 4 ? 0xFu : length == 1 ? 1u << (address & 3) : 0xFu;
  const uint32_t control = (uint32_t(flags) & 0x18) | 7u | select << 5;
  usedWatchpointPairs |= 1u << n;
  return new ARMv6Breakpoint(this, false, n, address & ~3u, control, address, length, count, flags);
}

void ARMv6DebugInterface::readRegister(int number, ARMRegisters &cache)
{
  if (number >= 0 && number < ARMRegisters::valueCount)
    cache.values[number] = registers.values[number];
}

void ARMv6DebugInterface::writeRegister(int number, uint32_t value)
{
  // This changes the local copy and sends nothing to the core. Numbers out of range are ignored.
  if (number >= 0 && number < ARMRegisters::valueCount)
    registers.values[number] = value;
}

void ARMv6DebugInterface::writeWord(uint32_t address, uint32_t value)
{
  if (!writeMemoryWords(address, 1, &value))
    throw HException("Failed to pokeWord");
}

void ARMv6DebugInterface::writeHalfword(uint32_t address, uint32_t value)
{
  uint32_t w = 0;
  if (!readMemoryWords(address & ~3u, 1, &w))
    throw HException("Failed to peekWord");
  const uint32_t shift = (address & 2) * 8;
  w = (w & ~(0xFFFFu << shift)) | (value & 0xFFFF) << shift;
  writeWord(address & ~3u, w);
}

uint32_t ARMv6DebugInterface::readHalfword(uint32_t address)
{
  uint32_t w = 0;
  readMemoryWords(address & ~3u, 1, &w);
  return (w >> ((address & 2) * 8)) & 0xFFFF;
}

uint32_t ARMv6DebugInterface::peekWord(uint32_t address)
{
  uint32_t w = 0xFEFEFEFEu;
  readMemoryWords(address, 1, &w);
  return w;
}

void ARMv6DebugInterface::writeBreakpointInstruction(uint32_t address, uint32_t value, bool isWord)
{
  uint32_t sctlr = 0;
  if (host.coreType >= 9 && host.coreType <= 12)
    readCP15(1, 0, 0, 0, sctlr);
  if (isWord)
    writeWord(address, value);
  else
    writeHalfword(address, value);
  // The data cache line is written back before the instruction cache line is invalidated, so that
  // the next fetch finds the new opcode in memory. With sctlr left at 0 both steps are skipped.
  const uint32_t line = address & ~0x1Fu;
  if (sctlr & (1u << 2))
    writeCP15(7, 10, 0, 1, line);
  if (sctlr & (1u << 12))
    writeCP15(7, 5, 0, 1, line);
}
