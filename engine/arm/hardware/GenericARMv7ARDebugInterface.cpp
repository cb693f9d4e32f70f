/*
 * Turns the base's debug-block, run-control, memory and trace requests into calls on the debug
 * library. The base reaches the debug block through the nested port object, whose word accesses
 * come back here and go out on the APB access port; the ROM table walk may change that port's
 * number. A halt brings the whole register set into the shared cache, register writes stay there,
 * and the next restart sends it back, so the halted flag decides whether the cache counts. Memory
 * requests choose between the AHB access port and the library's memory calls by the recorded
 * address ranges. Most failures the library reports become exceptions carrying its own text, while
 * the calls that return bool mostly pass the failure on as false.
 */
#include "GenericARMv7ARDebugInterface.h"

#include <algorithm>

#include "ARMGenericDebugInterface.h"
#include "GenericLibraryCalls.h"
#include "HException.h"

// The base subobject is constructed before apb exists, so at that point the pointer handed to it
// is only an address: the base constructor must not call through it.
GenericARMv7ARDebugInterface::GenericARMv7ARDebugInterface(Host host, ARMGenericDebugInterface *library)
    : ARMv7ARDebugInterface(&apb, std::move(host)), apb(this), library(library)
{
}

GenericARMv7ARDebugInterface::~GenericARMv7ARDebugInterface() = default;

void GenericARMv7ARDebugInterface::throwLibraryError(const char *fallback) const
{
  // The library's text wins; the fallback serves when there is no library or its text is null or
  // empty. The QString takes its own copy, so callers may pass a temporary's characters as the
  // fallback.
  const char *text = library ? library->lastError() : nullptr;
  throw HException(QString::fromLocal8Bit(text && *text ? text : fallback));
}

void GenericARMv7ARDebugInterface::connect(bool, const GenericARMv7MDebugInterface::Device &device)
{
  // A connect under reset is the target's: it drives the reset line and
  // catches the reset vector once the core is identified.
  idcodeValue = library->selectDevice(device.name.constData(), device.coreCode, device.littleEndian, device.irPre,
                                      device.irPost, device.drPre, device.drPost);
  if (idcodeValue == 0)
    throw HException("Failed to connect to target.\nNo idcode detected.\nPlease check connection and Target "
                     "Interface Type");
  // A word read ahead on the previous connection must not be delivered as the first word of this
  // one. A connect that throws above leaves it pending.
  commWordPending = false;
}

// ---- The debug block --------------------------------------------------------------------------

bool GenericARMv7ARDebugInterface::APBPort::readWord(uint32_t address, uint32_t &value)
{
  return owner->readDebugWords(address, 1, &value);
}

bool GenericARMv7ARDebugInterface::APBPort::writeWord(uint32_t address, uint32_t value)
{
  return owner->writeDebugWords(address, 1, &value);
}

bool GenericARMv7ARDebugInterface::APBPort::readBytes(uint32_t address, uint32_t length, uint8_t *buffer)
{
  // Each pass reads one aligned word and takes the wanted byte lanes, lowest address from the
  // lowest bits. Four bytes from 0x1002 take lanes 2 and 3 of the word at 0x1000, then lanes 0 and
  // 1 of the word at 0x1004. A failure part way leaves the bytes already copied in the buffer.
  for (uint32_t i = 0; i < length;) {
    const uint32_t word = (address + i) & ~3u;
    uint32_t w = 0;
    if (!readWord(word, w))
      return false;
    for (uint32_t lane = (address + i) & 3u; lane < 4 && i < length; ++lane, ++i)
      buffer[i] = uint8_t(w >> (8 * lane));
  }
  return true;
}

bool GenericARMv7ARDebugInterface::APBPort::writeBytes(uint32_t address, uint32_t length, const uint8_t *data)
{
  // The debug bus takes whole words only.
  if ((address | length) & 3u)
    return false;
  // Bytes are assembled lowest address first into the low bits, matching readBytes. Words before a
  // failing one have already been written.
  for (uint32_t i = 0; i < length; i += 4)
    if (!writeWord(address + i, uint32_t(data[i]) | uint32_t(data[i + 1]) << 8 | uint32_t(data[i + 2]) << 16 |
                                    uint32_t(data[i + 3]) << 24))
      return false;
  return true;
}

bool GenericARMv7ARDebugInterface::readDebugWords(uint32_t address, uint32_t count, uint32_t *buffer)
{
  for (uint32_t i = 0; i < count; ++i)
    library->readAPWord(apbAccessPort, address + 4 * i, buffer + i);
  return true;
}

bool GenericARMv7ARDebugInterface::writeDebugWords(uint32_t address, uint32_t count, const uint32_t *data)
{
  for (uint32_t i = 0; i < count; ++i)
    library->writeAPWord(apbAccessPort, address + 4 * i, data[i]);
  return true;
}

bool GenericARMv7ARDebugInterface::readDebugFIFO(uint32_t address, uint32_t count, uint32_t *buffer)
{
  // The address does not advance, unlike in readDebugWords: each read takes the next item from the
  // same register.
  for (uint32_t i = 0; i < count; ++i)
    library->readAPWord(apbAccessPort, address, buffer + i);
  return true;
}

uint32_t GenericARMv7ARDebugInterface::romTableBase()
{
  // Register offsets within an access port and the identification values looked for. The port
  // number goes into the top byte of the library's address, so IDR of port 1 is 0x010000FC.
  enum : uint32_t { IDR = 0xFC, BASE = 0xF8, AHB_AP = 0x4770001u, APB_AP = 0x4770002u };
  uint32_t scratch[4] = {};
  int firstAHB = -1, firstAPB = -1;
  for (int ap = 0; ap <= 9; ++ap) {
    uint32_t idr = 0;
    // A port the library cannot read ends the walk.
    if (!library->readDebugRegisters(uint32_t(ap) << 24 | IDR, 1, &idr, 0, scratch))
      break;
    // The top four bits, the revision, are dropped, so 0x24770002 still matches APB_AP. Only the
    // first port of each kind is kept.
    const uint32_t kind = idr & 0x0FFFFFFFu;
    if (kind == AHB_AP && firstAHB < 0)
      firstAHB = ap;
    if (kind == APB_AP && firstAPB < 0)
      firstAPB = ap;
  }
  // A port number set by a script stands whatever the walk found. When no port of a kind was
  // found, the member keeps its present value, initially 0 for AHB and 1 for APB.
  if (!ahbChosen && firstAHB >= 0)
    ahbAccessPort = firstAHB;
  if (!apbChosen && firstAPB >= 0)
    apbAccessPort = firstAPB;
  uint32_t base = 0;
  if (!library->readDebugRegisters(uint32_t(apbAccessPort) << 24 | BASE, 1, &base, 0, scratch))
    throwLibraryError("Cannot read the debug access port's BASE register");
  return base;
}

// ---- Run control ------------------------------------------------------------------------------

void GenericARMv7ARDebugInterface::haltWithRegisters()
{
  // The flags below change only after the library has filled the register set, so a failed halt
  // never makes stale registers look valid.
  if (!library->halt(registers.values))
    throwLibraryError("Cannot stop processor");
  // The library's set holds every bank.
  halted = true;
  banksRead = true;
  inDebugAccess = true;
}

bool GenericARMv7ARDebugInterface::readCoreState()
{
  // Returning early is more than a shortcut: another library halt would refill registers.values
  // and lose register writes still waiting for the restart.
  if (halted)
    return true;
  if (!library->isHalted())
    return false;
  haltWithRegisters();
  return true;
}

void GenericARMv7ARDebugInterface::stop()
{
  if (!halted)
    haltWithRegisters();
}

void GenericARMv7ARDebugInterface::go()
{
  // A core the library reports as running is left alone. One that stopped unnoticed is first taken
  // over through readCoreState, so that the restart sends its real registers and not an old set.
  if (!halted && !readCoreState())
    return;
  // halted is cleared only once the restart has succeeded; after a failure the cached registers,
  // with their pending writes, remain in force.
  if (!library->restart(registers.values, 0))
    throwLibraryError("Cannot restart processor");
  halted = false;
  inDebugAccess = false;
}

void GenericARMv7ARDebugInterface::step()
{
  if (!halted)
    haltWithRegisters();
  // The same restart call as in go(), with 1 as the last argument for a single step. The whole
  // register set goes with it, which is why a running core is halted first.
  if (!library->restart(registers.values, 1))
    throwLibraryError("Cannot single step");
  // Must be cleared before waiting: with halted still true, readCoreState would return at once and
  // the registers from before the step would pass for the new ones.
  halted = false;
  inDebugAccess = false;
  if (!waitForDebugState(host.stopTimeoutMs))
    throw HException("Cannot single step");
}

void GenericARMv7ARDebugInterface::resetAndStop(int delayMs)
{
  if (!library->resetAndStopAvailable(delayMs)) {
    ARMv7ARDebugInterface::resetAndStop(delayMs);
    return;
  }
  // Forgets the halt from before the reset, so that readCoreState below asks the library again and
  // fetches the registers as the reset left them.
  halted = false;
  if (!library->resetAndStop(delayMs))
    throwLibraryError("Cannot reset and stop the processor");
  if (!readCoreState())
    throw HException("Cannot stop processor after reset");
}

void GenericARMv7ARDebugInterface::setNSRST(int level)
{
  if (!library->setNSRST(level))
    throwLibraryError("Cannot drive the reset line");
}

void GenericARMv7ARDebugInterface::shift(int clocks, uint32_t tms)
{
  // TMS is sent lowest bit first, TDI stays at zero and the captured TDO bits are dropped. The
  // four-byte buffers limit clocks to 32.
  uint8_t tdi[4] = {}, tmsBits[4] = {uint8_t(tms), uint8_t(tms >> 8), uint8_t(tms >> 16), uint8_t(tms >> 24)},
          tdo[4] = {};
  library->shiftBits(tdi, tmsBits, tdo, clocks);
}

// One clock with TMS low: the TAP stays in (or enters) Run-Test/Idle.
void GenericARMv7ARDebugInterface::runTestIdle() { shift(1, 0); }

// Five clocks with TMS high reach Test-Logic-Reset, the sixth low Run-Test/Idle.
void GenericARMv7ARDebugInterface::hardResetDebugInterface() { shift(6, 0x1F); }

bool GenericARMv7ARDebugInterface::libraryHandlesBreakpoints() const { return library->handlesBreakpoints(); }

int GenericARMv7ARDebugInterface::stopReason()
{
  // Cleared on each call, so that vectorCatchCause answers from the same source as the latest stop
  // reason. Call this first; the cause is not worked out on its own.
  causeFromLibrary = false;
  if (library->handlesBreakpoints()) {
    uint32_t a = 0, b = 0, c = 0, d = 0;
    library->stopReason(&a, &b, &c, &d);
    causeFromLibrary = true;
    libraryCatchCause = 0;
    // The third word is tested before the second, so a data breakpoint takes precedence when both
    // are set. With neither set the answer is 0.
    if (c != 0)
      return 1;
    if (b != 0) {
      // The core stops at the vector that caught it.
      libraryCatchCause = 1u << ((registers.registerValue(15) >> 2) & 7u);
      return 2;
    }
    return 0;
  }
  // Bits 5 to 2 of DBGDSCR hold the method of entry. It is stored before the base is called, which
  // then decides the reason.
  entry = int((readCoreDebugRegister(DBGDSCR) >> 2) & 0xFu);
  return ARMv7ARDebugInterface::stopReason();
}

uint32_t GenericARMv7ARDebugInterface::vectorCatchCause() const
{
  return causeFromLibrary ? libraryCatchCause : ARMv7ARDebugInterface::vectorCatchCause();
}

// ---- Registers --------------------------------------------------------------------------------

void GenericARMv7ARDebugInterface::readRegister(int number, ARMRegisters &cache)
{
  // Picks up a core that has stopped since the last check, so the base finds a filled cache. The
  // result is not examined: a core still running goes on to the base as well.
  if (!halted)
    readCoreState();
  ARMv7ARDebugInterface::readRegister(number, cache);
}

void GenericARMv7ARDebugInterface::writeRegister(int number, uint32_t value)
{
  if (!halted)
    readCoreState();
  // Kept until the library restarts the core with the whole set.
  ARMv7ARDebugInterface::writeRegister(number, value);
}

// ---- Coprocessors and instructions -------------------------------------------------------------

bool GenericARMv7ARDebugInterface::readCoprocessor(int cp, int op1, int crn, int crm, int op2, uint32_t &value)
{
  // The library takes crn and crm before op1 and op2, unlike this method. All are plain ints, so a
  // swapped pair would compile and address another register.
  return library->readCoprocessor(cp, crn, crm, op1, op2, &value) != 0;
}

bool GenericARMv7ARDebugInterface::writeCoprocessor(int cp, int op1, int crn, int crm, int op2, uint32_t value)
{
  return library->writeCoprocessor(cp, crn, crm, op1, op2, value) != 0;
}

bool GenericARMv7ARDebugInterface::readCP15(int crn, int crm, int op1, int op2, uint32_t &value)
{
  // The argument order changes here too: op1 moves ahead of crn.
  return readCoprocessor(15, op1, crn, crm, op2, value);
}

void GenericARMv7ARDebugInterface::writeCP15(int crn, int crm, int op1, int op2, uint32_t value)
{
  if (!writeCoprocessor(15, op1, crn, crm, op2, value))
    throwLibraryError("Cannot write CP15 register");
}

bool GenericARMv7ARDebugInterface::executeInstruction(uint32_t opcode, int inCount, const uint32_t *in, int outCount,
                                                      uint32_t *out)
{
  return genericCoreRegisterMove(library, opcode, inCount, in, outCount, out);
}

// ---- Memory -----------------------------------------------------------------------------------

namespace {
// True when the whole access fits inside a single range; two adjoining ranges do not combine. An
// empty access lies in none.
bool within(const std::vector<std::pair<uint32_t, uint32_t>> &ranges, uint32_t address, uint64_t length)
{
  if (length == 0)
    return false;
  // The 64-bit sum keeps an access past the top of memory from wrapping: 8 bytes at 0xFFFFFFFC end
  // at 0x100000003, beyond any stored range end.
  const uint64_t last = uint64_t(address) + length - 1;
  for (const auto &[first, end] : ranges)
    if (address >= first && last <= end)
      return true;
  return false;
}
} // namespace

bool GenericARMv7ARDebugInterface::insideAHBRange(uint32_t address, uint32_t count) const
{
  // Widened before multiplying: in 32 bits a count of 0x40000000 would become a length of 0.
  return within(ahbRanges, address, 4 * uint64_t(count));
}

bool GenericARMv7ARDebugInterface::readAHB(uint32_t address, uint32_t length, uint8_t *buffer)
{
  for (uint32_t i = 0; i < length;) {
    uint32_t w = 0;
    library->readAPWord(ahbAccessPort, (address + i) & ~3u, &w);
    for (uint32_t lane = (address + i) & 3u; lane < 4 && i < length; ++lane, ++i)
      buffer[i] = uint8_t(w >> (8 * lane));
  }
  return true;
}

bool GenericARMv7ARDebugInterface::writeAHB(uint32_t address, uint32_t length, const uint8_t *data)
{
  for (uint32_t i = 0; i < length;) {
    const uint32_t word = (address + i) & ~3u;
    uint32_t lane = (address + i) & 3u;
    uint32_t w = 0;
    // A word written only in part keeps its other bytes.
    if (lane != 0 || length - i < 4)
      library->readAPWord(ahbAccessPort, word, &w);
    // Replaces only the lanes being written. Bytes AA BB written to 0x2001 over a word holding
    // 0x44332211 give 0x44BBAA11. A full aligned word skips the read, as all four lanes are
    // replaced.
    for (; lane < 4 && i < length; ++lane, ++i)
      w = (w & ~(0xFFu << (8 * lane))) | uint32_t(data[i]) << (8 * lane);
    library->writeAPWord(ahbAccessPort, word, w);
  }
  return true;
}

void GenericARMv7ARDebugInterface::readMemory(uint32_t address, uint32_t length, uint8_t *buffer)
{
  if (length == 0)
    return;
  // An access only partly inside a range goes to the library as a whole; it is never split between
  // the two routes.
  if (within(ahbRanges, address, length)) {
    readAHB(address, length, buffer);
    return;
  }
  if (!library->readMemory(address, int(length), buffer, 0))
    throwLibraryError(QString::asprintf("Cannot read memory at 0x%08x", address).toLatin1().constData());
}

void GenericARMv7ARDebugInterface::writeMemory(uint32_t address, uint32_t length, const uint8_t *data)
{
  if (length == 0)
    return;
  if (within(ahbRanges, address, length)) {
    writeAHB(address, length, data);
    return;
  }
  if (!library->writeMemory(address, int(length), data, 0))
    throwLibraryError(QString::asprintf("Cannot write memory at 0x%08x", address).toLatin1().constData());
}

bool GenericARMv7ARDebugInterface::readMemoryWords(uint32_t address, uint32_t count, uint32_t *buffer)
{
  if (count == 0)
    return true;
  // Same routing as readMemory, but a failing library call is returned as false and not thrown.
  if (insideAHBRange(address, count)) {
    for (uint32_t i = 0; i < count; ++i)
      library->readAPWord(ahbAccessPort, address + 4 * i, buffer + i);
    return true;
  }
  return library->readWords(address, int(count), buffer) != 0;
}

bool GenericARMv7ARDebugInterface::writeMemoryWords(uint32_t address, uint32_t count, const uint32_t *data)
{
  if (count == 0)
    return true;
  if (insideAHBRange(address, count)) {
    for (uint32_t i = 0; i < count; ++i)
      library->writeAPWord(ahbAccessPort, address + 4 * i, data[i]);
    return true;
  }
  return library->writeWords(address, int(count), data) != 0;
}

bool GenericARMv7ARDebugInterface::readMemoryBytes(uint32_t address, uint32_t count, uint8_t *buffer)
{
  // Goes to the library even inside an AHB range, with 1 as the last argument where readMemory
  // passes 0, and returns a failure instead of throwing.
  return count == 0 || library->readMemory(address, int(count), buffer, 1) != 0;
}

bool GenericARMv7ARDebugInterface::writeMemoryBytes(uint32_t address, uint32_t count, const uint8_t *data)
{
  return count == 0 || library->writeMemory(address, int(count), data, 1) != 0;
}

void GenericARMv7ARDebugInterface::writeHalfword(uint32_t address, uint32_t value)
{
  // Only the low 16 bits of value are written. Halfword accesses do not consult the AHB ranges.
  const uint16_t h = uint16_t(value);
  if (!library->writeHalfwords(address, 1, &h))
    throwLibraryError(QString::asprintf("Cannot write memory at 0x%08x", address).toLatin1().constData());
}

uint32_t GenericARMv7ARDebugInterface::readHalfword(uint32_t address)
{
  uint16_t h = 0;
  if (!library->readHalfwords(address, 1, &h))
    throwLibraryError(QString::asprintf("Cannot read memory at 0x%08x", address).toLatin1().constData());
  return h;
}

bool GenericARMv7ARDebugInterface::useAHBRegion(uint32_t first, bool ranged, uint32_t start, uint32_t length)
{
  // (first, size); with three numbers the first is an access-size mask and
  // the range is the next two.
  const uint32_t from = ranged ? start : first, size = ranged ? length : start;
  // An empty region is accepted but not recorded; size - 1 below would otherwise describe a range
  // ending before it starts.
  if (size == 0)
    return true;
  // Ranges are stored with an inclusive last address: 0x80000000 with size 0x1000 ends at
  // 0x80000FFF. A region running past the top of memory is cut at 0xFFFFFFFF.
  const uint64_t last = uint64_t(from) + size - 1;
  ahbRanges.emplace_back(from, uint32_t(std::min<uint64_t>(last, 0xFFFFFFFFu)));
  return true;
}

bool GenericARMv7ARDebugInterface::setDebugInterfaceProperty(const QString &name, uint32_t value)
{
  if (name == QLatin1String("set_adiv5_AHB_ap_num")) {
    ahbAccessPort = int(value);
    // Marks the number as chosen, so a later ROM table walk does not replace it.
    ahbChosen = true;
    return true;
  }
  if (name == QLatin1String("set_adiv5_APB_ap_num")) {
    apbAccessPort = int(value);
    apbChosen = true;
    return true;
  }
  // Reported as handled without effect; the walk in romTableBase covers ports 0 to 9 regardless.
  if (name == QLatin1String("max_ap_num"))
    return true;
  return ARMv7ARDebugInterface::setDebugInterfaceProperty(name, value);
}

// ---- The debug comms channel --------------------------------------------------------------------

bool GenericARMv7ARDebugInterface::commWordReady()
{
  // May take a word out of the channel to find out; it then waits in commWord, and commReadWord
  // must be given the same pair of members or that word would be lost.
  return genericCommReadReady(library, commWordPending, commWord);
}

bool GenericARMv7ARDebugInterface::commReadWord(uint32_t &word, int timeoutMs)
{
  return genericCommRead(library, commWordPending, commWord, 1, &word, timeoutMs) == 1;
}

bool GenericARMv7ARDebugInterface::commWriteWord(uint32_t word, int timeoutMs)
{
  return library->commWrite(1, &word, timeoutMs, 0) == 1;
}

// ---- Trace --------------------------------------------------------------------------------------

int GenericARMv7ARDebugInterface::libraryTraceKind() const
{
  // 1 selects the library's trace port, 0 its SWO, and any other value, the initial -1 included,
  // its ETB. The library's own numbering differs, so traceInterfaceType must not be passed to it
  // directly.
  return traceInterfaceType == 1 ? libraryTracePort : traceInterfaceType == 0 ? librarySWO : libraryETB;
}

void GenericARMv7ARDebugInterface::configureSWO(uint32_t, uint32_t baud)
{
  // Availability is checked first, so that an unsupported kind gets its own message and not the
  // library's start error. The clock argument is not used; only the baud rate is passed on.
  if (!library->traceAvailable(librarySWO))
    throw HException("SWO Tracing Not Supported");
  if (!library->startTrace(librarySWO, int(baud)))
    throwLibraryError("Cannot start SWO tracing");
}

void GenericARMv7ARDebugInterface::configureTracePort(int)
{
  if (!library->traceAvailable(libraryTracePort))
    throw HException("ETM Tracing Not Supported");
  if (!library->startTrace(libraryTracePort, 0))
    throwLibraryError("Cannot start trace port tracing");
}

// Stops the kind that traceInterfaceType selects at this moment, so the type must not change
// between start and stop.
void GenericARMv7ARDebugInterface::stopTrace() { library->stopTrace(libraryTraceKind()); }

void GenericARMv7ARDebugInterface::startETBCapture(int triggerPercent, uint32_t formatterControl)
{
  // The core's ETB is set up when there is one; a library that captures
  // the trace itself starts then.
  if (etbBase)
    ARMv7ARDebugInterface::startETBCapture(triggerPercent, formatterControl);
  if (library->traceAvailable(libraryETB) && !library->startTrace(libraryETB, 0))
    throwLibraryError("Cannot start ETB tracing");
}

void GenericARMv7ARDebugInterface::stopETBCapture()
{
  if (library->traceAvailable(libraryETB))
    library->stopTrace(libraryETB);
  else if (etbBase)
    ARMv7ARDebugInterface::stopETBCapture();
}

std::vector<uint32_t> GenericARMv7ARDebugInterface::readETBCapture()
{
  // Asks about the selected trace kind, not just the ETB, so words captured by the library over
  // SWO or the trace port are returned here too. Without library capture the core's own ETB is
  // read, and with no ETB either the result is empty.
  if (!library->traceAvailable(libraryTraceKind()))
    return etbBase ? ARMv7ARDebugInterface::readETBCapture() : std::vector<uint32_t>();
  return genericTraceWords(library);
}
