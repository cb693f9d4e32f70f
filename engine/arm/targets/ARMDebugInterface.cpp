#include "ARMDebugInterface.h"

#include <QElapsedTimer>

#include "DebuggerBreakpointFailure.h"
#include "HException.h"

namespace {
[[noreturn]] void unsupported()
{
  throw HException("Not supported by this debug interface");
}
} // namespace

ARMDebugInterface::~ARMDebugInterface() = default;

void ARMDebugInterface::writeBreakpointInstruction(uint32_t address, uint32_t value, bool isWord)
{
  if (isWord)
    writeWord(address, value);
  else
    writeHalfword(address, value & 0xFFFF);
}

bool ARMDebugInterface::isReadOnlyMemory(uint32_t, uint32_t)
{
  return false;
}

bool ARMDebugInterface::isHalted() { unsupported(); }

bool ARMDebugInterface::waitForDebugState(int timeoutMs)
{
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    if (isHalted())
      return true;
    if (timer.elapsed() > timeoutMs)
      return false;
  }
}

void ARMDebugInterface::stop() { unsupported(); }
void ARMDebugInterface::go() { unsupported(); }
void ARMDebugInterface::step() { throw HException("Cannot single step"); }
bool ARMDebugInterface::runToAddress(uint32_t, int) { unsupported(); }

void ARMDebugInterface::pollStopped(bool &stopped) { stopped = isHalted(); }

void ARMDebugInterface::resetAndHalt(int) { unsupported(); }

ARMBreakpoint *ARMDebugInterface::setHardwareBreakpoint(uint32_t, uint32_t, uint32_t, uint32_t, int, int)
{
  throw DebuggerBreakpointFailure("No hardware breakpoints on this core");
}

void ARMDebugInterface::readMemory(uint32_t address, uint32_t length, uint8_t *buffer)
{
  // Word by word through peekWord, the bytes taken in little-endian order.
  for (uint32_t done = 0; done < length;) {
    const uint32_t at = address + done;
    const uint32_t word = peekWord(at & ~3u);
    for (uint32_t b = at & 3u; b < 4 && done < length; ++b, ++done)
      buffer[done] = uint8_t(word >> (8 * b));
  }
}

void ARMDebugInterface::writeMemory(uint32_t address, uint32_t length, const uint8_t *data)
{
  for (uint32_t done = 0; done < length;) {
    const uint32_t at = address + done;
    const uint32_t base = at & ~3u;
    uint32_t word = ((at & 3u) == 0 && length - done >= 4) ? 0 : peekWord(base);
    for (uint32_t b = at & 3u; b < 4 && done < length; ++b, ++done)
      word = (word & ~(0xFFu << (8 * b))) | (uint32_t(data[done]) << (8 * b));
    writeWord(base, word);
  }
}
