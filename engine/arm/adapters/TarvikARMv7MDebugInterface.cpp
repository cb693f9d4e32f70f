/*
 * Extends the Cortex-M debug interface with data cache upkeep around memory accesses, an optional
 * bracket around low-address reads, floating-point register access and SWO capture by the adapter.
 * Cache maintenance is done by writing line addresses or set and way numbers to memory-mapped
 * registers, so it needs no halted core. stateRead tells whether dCacheEnabled can be believed:
 * readCoreState sets it, while go, step and connect clear it. configureSWO starts a capture,
 * readSerialWireOutput drains it through swoPending, and endSession ends it.
 */
#include "TarvikARMv7MDebugInterface.h"

#include <algorithm>

#include "HException.h"

namespace {
enum : uint32_t {
  CCSIDR = 0xE000ED80u, CSSELR = 0xE000ED84u, DCIMVAC = 0xE000EF5Cu, DCCMVAC = 0xE000EF68u, DCCIMVAC = 0xE000EF70u,
  DCCISW = 0xE000EF74u
};
} // namespace

TarvikARMv7MDebugInterface::TarvikARMv7MDebugInterface(ARMDState *state, ARMv7MDebugInterface::Host host,
                                                       TarvikADIv5DebugInterface::Host adiHost)
    : TarvikADIv5DebugInterface(state, std::move(adiHost)), ARMv7MDebugInterface(this, std::move(host))
{
}

template <class F> auto TarvikARMv7MDebugInterface::bracketed(uint32_t address, F f) -> decltype(f())
{
  // The start address alone decides, and without a beginDebugAccess callback the access runs
  // unbracketed.
  if (!peekFlashWorkaround || address >= 0x20000000u || !beginDebugAccess)
    return f();
  beginDebugAccess();
  // The destructor runs endDebugAccess after f has produced its result, and also when f throws, so
  // a stopped target is not left inside the bracket. It also lets f return void or a value alike.
  struct End
  {
    std::function<void()> &end;
    ~End()
    {
      if (end)
        end();
    }
  } closing{endDebugAccess};
  return f();
}

void TarvikARMv7MDebugInterface::readMemory(uint32_t address, uint32_t length, uint8_t *buffer)
{
  // Cleaning applies from 0x20000000 upwards and the bracket below it, so a single read gets at
  // most one of the two.
  eachLine(DCCMVAC, address, length);
  bracketed(address, [&] { ARMv7MDebugInterface::readMemory(address, length, buffer); });
}

void TarvikARMv7MDebugInterface::writeMemory(uint32_t address, uint32_t length, const uint8_t *data)
{
  eachLine(DCCMVAC, address, length);
  ARMv7MDebugInterface::writeMemory(address, length, data);
  // Drops the lines still holding the old bytes, so that the core's next load fetches what was
  // just written to memory.
  eachLine(DCIMVAC, address, length);
}

bool TarvikARMv7MDebugInterface::readDebugWords(uint32_t address, uint32_t count, uint32_t *buffer)
{
  eachLine(DCCMVAC, address, 4 * count);
  return ARMv7MDebugInterface::readDebugWords(address, count, buffer);
}

bool TarvikARMv7MDebugInterface::writeDebugWords(uint32_t address, uint32_t count, const uint32_t *data)
{
  eachLine(DCCMVAC, address, 4 * count);
  const bool ok = ARMv7MDebugInterface::writeDebugWords(address, count, data);
  // Done whether or not the write succeeded, as some of the words may have arrived; ok carries the
  // result past it.
  eachLine(DCIMVAC, address, 4 * count);
  return ok;
}

bool TarvikARMv7MDebugInterface::upkeepWanted(uint32_t address, uint32_t length) const
{
  // dCacheEnabled counts only while stateRead is true. For a running core the cache may have been
  // switched on since, so the upkeep is done even if the flag says off.
  if (!hasDCache || length == 0 || (stateRead && !dCacheEnabled))
    return false;
  return (address >= 0x20000000u && address <= 0x3FFFFFFFu) || (address >= 0x60000000u && address <= 0xDFFFFFFFu);
}

void TarvikARMv7MDebugInterface::eachLine(uint32_t maintenance, uint32_t address, uint32_t length)
{
  if (!upkeepWanted(address, length))
    return;
  // Every line the range touches, also the last one of a range that does
  // not start on a line.
  const uint32_t first = address & ~31u, last = (address + length - 1) & ~31u;
  for (uint32_t line = first;; line += 32) {
    TarvikADIv5DebugInterface::writeWord(maintenance, line);
    if (line == last)
      break;
  }
}

void TarvikARMv7MDebugInterface::cleanInvalidateDataCacheLines(uint32_t address, uint32_t length)
{
  eachLine(DCCIMVAC, address, length);
}

void TarvikARMv7MDebugInterface::cleanInvalidateDataCache()
{
  if (!hasDCache || (stateRead && !dCacheEnabled))
    return;
  uint32_t ccsidr = 0;
  // CSSELR has to be written first, since it chooses the cache that CCSIDR describes; 0 is the
  // level 1 data cache.
  if (!TarvikADIv5DebugInterface::writeWord(CSSELR, 0) || !TarvikADIv5DebugInterface::readWord(CCSIDR, ccsidr))
    return;
  // CCSIDR holds the line size as log2(words) - 2 and the sets and ways each minus one. A size
  // field of 1 gives a shift of 5, which is a 32-byte line.
  const uint32_t lineShift = (ccsidr & 7u) + 4;
  const uint32_t highestSet = (ccsidr >> 13) & 0x7FFFu, highestWay = (ccsidr >> 3) & 0x3FFu;
  // The way number sits at the top of the DCCISW word. With four ways highestWay is 3, its leading
  // zero count is 30, and way 3 becomes 0xC0000000. A single way is handled apart because
  // __builtin_clz(0) is undefined.
  int wayShift = 32;
  if (highestWay)
    wayShift = __builtin_clz(highestWay);
  for (uint32_t set = highestSet + 1; set-- > 0;)
    for (uint32_t way = highestWay + 1; way-- > 0;)
      TarvikADIv5DebugInterface::writeWord(DCCISW, set << lineShift | (wayShift < 32 ? way << wayShift : 0));
}

void TarvikARMv7MDebugInterface::detectCaches()
{
  // All flags start false, so any other core or a failed read leaves the cache upkeep switched
  // off.
  hasICache = hasDCache = iCacheEnabled = dCacheEnabled = false;
  uint32_t cpuid = 0, clidr = 0, ccr = 0;
  if (!TarvikADIv5DebugInterface::readWord(0xE000ED00u, cpuid) || ((cpuid >> 4) & 0xFFF) != 0xC27)
    return;
  if (!TarvikADIv5DebugInterface::readWord(0xE000ED78u, clidr))
    return;
  hasICache = clidr & 1;
  hasDCache = (clidr >> 1) & 1;
  if ((hasICache || hasDCache) && TarvikADIv5DebugInterface::readWord(0xE000ED14u, ccr)) {
    iCacheEnabled = (ccr >> 17) & 1;
    dCacheEnabled = (ccr >> 16) & 1;
  }
}

void TarvikARMv7MDebugInterface::go()
{
  // Cleared before the core runs, since the program may change its cache setting from here on.
  stateRead = false;
  ARMv7MDebugInterface::go();
}

void TarvikARMv7MDebugInterface::step()
{
  stateRead = false;
  ARMv7MDebugInterface::step();
}

uint32_t TarvikARMv7MDebugInterface::readHalfword(uint32_t address)
{
  return bracketed(address, [&] { return ARMv7MDebugInterface::readHalfword(address); });
}

uint32_t TarvikARMv7MDebugInterface::peekWord(uint32_t address)
{
  return bracketed(address, [&] { return ARMv7MDebugInterface::peekWord(address); });
}

int TarvikARMv7MDebugInterface::floatSelector(int cp, int op1, int crn, int op2)
{
  if (cp != 10)
    return -1;
  uint32_t cpacr = 0;
  // Either CP10 bit is enough. CPACR is read on every call because the program can open or close
  // the unit at any time.
  if (!TarvikADIv5DebugInterface::readWord(0xE000ED88u, cpacr) || !(cpacr & 0x00300000u))
    return -1;
  // CRn holds the upper four bits of the S register number and bit 2 of op2 the lowest one: S3 has
  // CRn 1 and op2 4, giving 64 + 2 + 1 = 67.
  if (op1 == 0)
    return 64 + 2 * (crn & 15) + ((op2 >> 2) & 1);
  if (op1 == 7 && crn == 1)
    return 33;
  return -1;
}

bool TarvikARMv7MDebugInterface::readCoprocessor(int cp, int op1, int crn, int, int op2, uint32_t &value)
{
  const int selector = floatSelector(cp, op1, crn, op2);
  return selector >= 0 && armdState->operations.ARMD_cmReadCoreRegister(armdState, selector, &value) == 1;
}

bool TarvikARMv7MDebugInterface::writeCoprocessor(int cp, int op1, int crn, int, int op2, uint32_t value)
{
  const int selector = floatSelector(cp, op1, crn, op2);
  return selector >= 0 && armdState->operations.ARMD_cmWriteCoreRegister(armdState, selector, value) == 1;
}

bool TarvikARMv7MDebugInterface::readCoreState(uint32_t values[20])
{
  uint32_t dhcsr = 0;
  // DHCSR bit 17 is S_HALT. A running core is an ordinary false, whereas a failed block read of a
  // halted one throws.
  if (!TarvikADIv5DebugInterface::readWord(0xE000EDF0u, dhcsr) || !(dhcsr & (1u << 17)))
    return false;
  if (armdState->operations.ARMD_cmReadCoreRegisters(armdState, values) != 1)
    throw HException("Cannot read processor state");
  uint32_t ccr = 0;
  if ((hasICache || hasDCache) && TarvikADIv5DebugInterface::readWord(0xE000ED14u, ccr)) {
    iCacheEnabled = (ccr >> 17) & 1;
    dCacheEnabled = (ccr >> 16) & 1;
  }
  // Set only after the enable bits were refreshed, as upkeepWanted relies on them from now on.
  stateRead = true;
  return true;
}

bool TarvikARMv7MDebugInterface::setDebugInterfaceProperty(const QString &name, uint32_t value)
{
  if (name != QLatin1String("peek_flash_workaround"))
    return false;
  peekFlashWorkaround = value != 0;
  return true;
}

void TarvikARMv7MDebugInterface::connect(bool open, bool assertReset)
{
  // The property is dropped at each connect and so has to be set after it.
  peekFlashWorkaround = false;
  stateRead = false;
  TarvikADIv5DebugInterface::connect(open, assertReset);
  if (open)
    detectCaches();
}

// ---- SWO ---------------------------------------------------------------------------------------

namespace {
enum : uint32_t { TPIU_ACPR = 0xE0040010u, TPIU_SPPR = 0xE00400F0u, TPIU_FFCR = 0xE0040304u };
} // namespace

void TarvikARMv7MDebugInterface::configureSWO(uint32_t traceClockHz, uint32_t baud)
{
  ARMDOperations &o = armdState->operations;
  // A running capture keeps its speed: the arguments are ignored until endSession has cleared
  // swoActive.
  if (swoActive) {
    if (o.ARMD_swoCommandE)
      o.ARMD_swoCommandE(armdState);
    return;
  }
  if (!adapterCapturesSWO || !o.ARMD_swoStart) {
    ARMv7MDebugInterface::configureSWO(traceClockHz, baud);
    return;
  }
  // The adapter's own "SWO Speed" when it is set, else the target's baud rate.
  uint32_t speed = adapterSWOSpeed ? adapterSWOSpeed : baud, size = traceBufferSize;
  // speed and size go in as requests and come back as what the adapter granted. A granted speed of
  // 0 is refused here because it is the divisor below.
  if (o.ARMD_swoStart(armdState, &speed, &size) != 1 || speed == 0) {
    if (targetLog)
      targetLog(QStringLiteral("SWO tracing not supported"));
    return;
  }
  if (swoGranted)
    swoGranted(speed, size);
  // NRZ at the speed the adapter granted; the formatter bypassed (TRIGIN).
  ARMv7MDebugInterface::writeWord(TPIU_SPPR, 2);
  // The prescaler register holds the divisor minus one: a 168 MHz trace clock at 2 MHz gives 84 -
  // 1 = 83.
  ARMv7MDebugInterface::writeWord(TPIU_ACPR, traceClockHz / speed - 1);
  ARMv7MDebugInterface::writeWord(TPIU_FFCR, 0x100);
  swoActive = true;
  swoPending.clear();
  if (o.ARMD_swoCommandE)
    o.ARMD_swoCommandE(armdState);
}

void TarvikARMv7MDebugInterface::stopTrace()
{
  // swoActive stays set, so the next configureSWO resumes this capture instead of starting
  // another.
  if (swoActive && traceInterfaceType == 0 && armdState->operations.ARMD_swoCommandF)
    armdState->operations.ARMD_swoCommandF(armdState);
}

size_t TarvikARMv7MDebugInterface::readSerialWireOutput(uint8_t *buffer, size_t size)
{
  if (!swoActive)
    return TarvikADIv5DebugInterface::readSerialWireOutput(buffer, size);
  ARMDOperations &o = armdState->operations;
  // The adapter is asked only once the kept bytes are used up. If it announces 100 and the caller
  // takes 64, the next call returns the other 36 without asking again.
  if (swoPending.empty() && o.ARMD_swoAvailable && o.ARMD_swoRead) {
    // The adapter sends all it announced: take it whole.
    const int n = o.ARMD_swoAvailable(armdState);
    if (n > 0) {
      swoPending.resize(size_t(n));
      if (o.ARMD_swoRead(armdState, n, swoPending.data()) != 1)
        swoPending.clear();
    }
  }
  const size_t n = std::min(size, swoPending.size());
  std::copy(swoPending.begin(), swoPending.begin() + long(n), buffer);
  swoPending.erase(swoPending.begin(), swoPending.begin() + long(n));
  return n;
}

void TarvikARMv7MDebugInterface::pollStopped(bool &stopped)
{
  ARMv7MDebugInterface::pollStopped(stopped);
  if (traceInterfaceType != 0 || !swoActive)
    return;
  // Taken while the core runs, so that the adapter's buffer does not fill.
  QString console;
  // Collected whatever the poll reported, so the output leading up to a stop is included.
  collectSerialWireTrace(&console);
  if (!console.isEmpty() && targetLog)
    targetLog(console);
}

void TarvikARMv7MDebugInterface::endSession()
{
  if (!swoActive)
    return;
  // Cleared before the adapter is told to stop, so that a second call, such as the destructor's,
  // does nothing even if the stop threw.
  swoActive = false;
  swoPending.clear();
  if (traceInterfaceType == 0 && armdState->operations.ARMD_swoStop)
    armdState->operations.ARMD_swoStop(armdState);
}

TarvikARMv7MDebugInterface::~TarvikARMv7MDebugInterface()
{
  // An exception leaving a destructor would terminate the program.
  try {
    endSession();
  } catch (...) {
    // The adapter went away; nothing to stop.
  }
}
