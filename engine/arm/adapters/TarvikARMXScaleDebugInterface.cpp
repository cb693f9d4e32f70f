/*
 * Drives an XScale core through a debug handler that runs on the core itself, exchanging single
 * words with it over the DBGRX and DBGTX registers. prepareReset downloads the handler during
 * reset; after that, a debug entry shows up as a block of register words, which readRegisterState
 * stores in the shared register block. While handlerRunning is true, memory, CRC and debug
 * register commands can be served, and register accesses touch that block alone. go and step send
 * the block back, which resumes the program, and clear handlerRunning. The next entry is then
 * found by polling through isHalted or waitForDebugState.
 */
#include "TarvikARMXScaleDebugInterface.h"

#include <QElapsedTimer>
#include <QThread>
#include <cstring>
#include <vector>

#include "HException.h"
#include "XScaleHandlerImage.h"

// Expands to the engine's function table through s, so it works only where a member named s is in
// scope.
#define OPS s->operations

namespace {

// First word of each exchange with the handler, so the numbers must match what the handler
// expects. SetDebugRegister has the register index 0 to 5 added to it and so takes up 7 to 12,
// which is why the next command is 13.
enum Command : uint32_t {
  ReadWords = 0, ReadHalfwords = 1, ReadBytes = 2, WriteWords = 3, WriteHalfwords = 4, WriteBytes = 5, CRC32 = 6,
  SetDebugRegister = 7, Synchronise = 13, WriteRegisters = 14, ControlRegister = 15
};

// Length of the register block in both directions, and the bound for register numbers. Index 15 is
// the pc and 16 the CPSR.
constexpr int stateWords = 37;

// The CRC of the handler's command 6: polynomial 0x04C11DB7, most
// significant bit first, from 0xFFFFFFFF, no final inversion.
uint32_t crc32Forward(const uint8_t *data, uint32_t length)
{
  // Must give the same result as the handler's calculation in verifyMemory. Each byte enters at
  // the top of the register; empty data gives 0xFFFFFFFF.
  uint32_t crc = 0xFFFFFFFFu;
  for (uint32_t i = 0; i < length; ++i) {
    crc ^= uint32_t(data[i]) << 24;
    for (int b = 0; b < 8; ++b)
      crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

// Closes the debug-access bracket on every path out.
struct Bracket
{
  // Callers create the guard after bracketBegin has returned, so a throw from the begin hook does
  // not run the end hook.
  std::function<void()> end;
  ~Bracket()
  {
    if (end)
      end();
  }
};

} // namespace

TarvikARMXScaleDebugInterface::TarvikARMXScaleDebugInterface(ARMDState *state, Host h) : s(state), host(std::move(h))
{
}

void TarvikARMXScaleDebugInterface::bracketBegin(uint32_t address, uint32_t length)
{
  // Both hooks are optional. Each memory operation opens one bracket for its whole range, not one
  // for every command it sends.
  if (host.beginDebugAccess)
    host.beginDebugAccess(address, length);
}

void TarvikARMXScaleDebugInterface::bracketEnd()
{
  if (host.endDebugAccess)
    host.endDebugAccess();
}

// ---- Connection --------------------------------------------------------------------

void TarvikARMXScaleDebugInterface::connect(bool open, bool assertReset)
{
  // Version 0 marks that no handler is loaded, which makes a later stop take the download path as
  // long as handlerRunning is false.
  handlerVersion = 0;
  OPS.ARMD_setNSRST(s, assertReset ? 0 : 1);
  OPS.ARMD_setNTRST(s, 1);
  hardResetDebugInterface();
  if (open)
    lastIdcode = idcode();
}

uint32_t TarvikARMXScaleDebugInterface::idcode()
{
  OPS.ARMD_scanIRLong(s, IDCODE);
  return OPS.ARMD_readDR32(s);
}

void TarvikARMXScaleDebugInterface::hardResetDebugInterface()
{
  OPS.ARMD_resetTAP(s);
  OPS.ARMD_runTestIdle(s);
}

// ---- The handler's words -----------------------------------------------------------

bool TarvikARMXScaleDebugInterface::transmit(uint32_t word, int timeoutMs)
{
  // Polls without calling host.idle. The clock is looked at after a failed try, so even a timeout
  // of 0 makes one attempt.
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    if (OPS.ARMD_xscaleWriteRX(s, 1, &word) == 1)
      return true;
    if (clock.elapsed() > timeoutMs)
      return false;
  }
}

bool TarvikARMXScaleDebugInterface::receive(uint32_t &word, int timeoutMs)
{
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    if (OPS.ARMD_xscaleReadTX(s, 1, &word) == 1)
      return true;
    if (clock.elapsed() > timeoutMs)
      return false;
  }
}

// Tries once for the first word, and its absence means the core still runs. Once a word has
// arrived, the other 36 must follow or it throws. The words are consumed here, so the state of one
// entry can be read only once; handlerRunning records that this has happened.
bool TarvikARMXScaleDebugInterface::readRegisterState()
{
  uint32_t first = 0;
  if (OPS.ARMD_xscaleReadTX(s, 1, &first) != 1)
    return false;
  block.values[0] = first;
  for (int i = 1; i < stateWords; ++i) {
    uint32_t w = 0;
    if (!receive(w))
      throw HException("Cannot read register state");
    block.values[i] = w;
  }
  handlerRunning = true;
  OPS.ARMD_setRunIndicator(s, 1);
  return true;
}

// Sends the block last word first, index 36 down to 0, the reverse of the order in which it is
// received. The handler resumes the program afterwards, so callers must clear handlerRunning next.
void TarvikARMXScaleDebugInterface::writeRegisterState()
{
  if (!transmit(WriteRegisters))
    throw HException("Cannot write register state");
  for (int i = stateWords - 1; i >= 0; --i)
    if (!transmit(block.values[i]))
      throw HException("Cannot write register state");
}

void TarvikARMXScaleDebugInterface::readCommand(uint32_t command, uint32_t address, uint32_t count,
                                                uint32_t *replies, const char *what)
{
  const QString name = QString::fromLatin1(what);
  const uint32_t words[3] = {command, address, count};
  for (uint32_t w : words)
    if (!transmit(w))
      throw HException(QStringLiteral("Cannot transmit ") + name + QStringLiteral(" operation"));
  // Halfwords travel two to a word and bytes four to a word, rounded up: 5 bytes give (5 + 3) / 4
  // = 2 replies. The caller's replies array must hold that many words.
  const uint32_t perWord = command == ReadHalfwords ? 2 : command == ReadBytes ? 4 : 1;
  const uint32_t replyCount = (count + perWord - 1) / perWord;
  for (uint32_t i = 0; i < replyCount; ++i)
    if (!receive(replies[i]))
      throw HException(name + QStringLiteral(" operation timed out"));
}

void TarvikARMXScaleDebugInterface::writeCommand(uint32_t command, uint32_t address, uint32_t count,
                                                 const uint32_t *words, uint32_t expectedEnd, const char *what)
{
  const QString name = QString::fromLatin1(what);
  const uint32_t head[3] = {command, address, count};
  for (uint32_t w : head)
    if (!transmit(w))
      throw HException(QStringLiteral("Cannot transmit ") + name + QStringLiteral(" operation"));
  // Same packing as in readCommand. The handler closes with one word, the address just past the
  // data: 3 bytes written at 0x1000 must answer 0x1003.
  const uint32_t perWord = command == WriteHalfwords ? 2 : command == WriteBytes ? 4 : 1;
  const uint32_t n = (count + perWord - 1) / perWord;
  if (command == WriteWords) {
    // The handler takes each word as it comes: the fast path does not look.
    OPS.ARMD_xscaleWriteRXFast(s, int(n), words);
  } else {
    for (uint32_t i = 0; i < n; ++i)
      if (!transmit(words[i]))
        throw HException(QStringLiteral("Cannot transmit ") + name + QStringLiteral(" operation"));
  }
  // After the fast path this reply is the only sign that the words arrived, so it must not be
  // skipped.
  uint32_t end = 0;
  if (!receive(end))
    throw HException(name + QStringLiteral(" operation timed out"));
  if (end != expectedEnd)
    throw HException(name + QStringLiteral(" operation failed"));
}

// ---- Reset and the handler download -----------------------------------------------

void TarvikARMXScaleDebugInterface::prepareReset()
{
  // The timings are copied anew on each call, so values put directly into these four members do
  // not survive a reset.
  resetPulseMs = resetDelay;
  resetWaitMs = postResetDelay;
  resetClocksBefore = postResetCycles;
  resetClocksAfter = postLdicCycles;
  handlerRunning = false;
  OPS.ARMD_setRunIndicator(s, 0);
  OPS.ARMD_setNSRST(s, 0);
  // qMax keeps a negative delay from turning into a huge unsigned sleep.
  QThread::msleep(unsigned(qMax(0, resetPulseMs)));
  OPS.ARMD_resetTAP(s);
  OPS.ARMD_runTestIdle(s);
  // DCSR is written while nSRST is still low, so halt mode and the reset trap are in place before
  // the line is released. The second argument of 1 keeps the core held, so that the cache can be
  // loaded before it fetches anything.
  OPS.ARMD_xscaleWriteDCSR(s, 1, 0, 0x40010000u);
  OPS.ARMD_setNSRST(s, 1);
  QThread::msleep(unsigned(qMax(0, resetWaitMs)));
  OPS.ARMD_setTMS(s, 0);
  OPS.ARMD_cycleTCK(s, resetClocksBefore);
  OPS.ARMD_xscaleWriteDCSR(s, 1, 0, 0x40010000u);

  const XScaleHandlerImage image = XScaleHandlerImage::fromFile(host.handlerFile, host.handlerAddress);
  handlerVersion = image.version;
  // A cache line is 8 words. Bytes are packed lowest first, so 01 02 03 04 becomes 0x04030201, and
  // the unused end of the last line stays zero.
  std::vector<uint32_t> code(size_t(image.cacheLines) * 8, 0);
  const QByteArray &bytes = image.code;
  for (int i = 0; i < bytes.size() && size_t(i / 4) < code.size(); ++i)
    code[size_t(i / 4)] |= uint32_t(uint8_t(bytes[i])) << (8 * (i % 4));
  if (image.cacheLines > 0)
    OPS.ARMD_xscaleLoadICache(s, image.loadAddress, code.data(), image.cacheLines);
  // The vector lines are kept because synchroniseVectors later compares them with memory and
  // reuses their first word.
  std::memcpy(lowVectors, image.lowVectors, sizeof lowVectors);
  OPS.ARMD_xscaleLoadICache(s, 0, lowVectors, 1);
  if (image.hasHighVectors) {
    std::memcpy(highVectors, image.highVectors, sizeof highVectors);
    OPS.ARMD_xscaleLoadICache(s, 0xFFFF0000u, highVectors, 1);
  }
  // The clocks with TMS low give the last cache load time to finish before the core is let go.
  OPS.ARMD_setTMS(s, 0);
  OPS.ARMD_cycleTCK(s, resetClocksAfter);
  // The second argument of 0 releases the core, now with the user's vector catch mask included. It
  // traps at reset into the handler, whose register state is awaited next.
  OPS.ARMD_xscaleWriteDCSR(s, 0, 0, dcsrBase());
  if (!waitForDebugState(host.resetTimeoutMs))
    throw HException("Debug monitor not responding");
  // Goes through the handler, so it can come only after the handler has reported.
  writeDebugControl(5, 0x80000000u);
}

// ---- Run control ---------------------------------------------------------------------

bool TarvikARMXScaleDebugInterface::waitForDebugState(int timeoutMs)
{
  // The state of this entry has already been read; polling again would wait for words that are not
  // coming.
  if (handlerRunning)
    return true;
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    if (readRegisterState())
      return true;
    if (clock.elapsed() > timeoutMs)
      return false;
    if (host.idle)
      host.idle();
  }
}

// Not a pure query: when the core has just stopped, this call reads the whole register state.
bool TarvikARMXScaleDebugInterface::isHalted() { return handlerRunning || readRegisterState(); }

void TarvikARMXScaleDebugInterface::pollStopped(bool &stopped) { stopped = isHalted(); }

void TarvikARMXScaleDebugInterface::stop()
{
  // The download itself leaves the core stopped, so nothing more is needed on this path.
  if (handlerVersion == 0 && !handlerRunning) {
    prepareReset();
    return;
  }
  // Picks up a stop that happened on its own before a break is requested. The 1 in the DCSR write
  // below is that request.
  if (isHalted())
    return;
  OPS.ARMD_xscaleWriteDCSR(s, 0, 1, dcsrBase());
  if (!waitForDebugState(host.stopTimeoutMs))
    throw HException("Cannot stop processor");
}

// Does not pulse reset itself and ignores the delay. After a successful prepareReset
// handlerRunning is already true and this returns at once.
void TarvikARMXScaleDebugInterface::resetAndHalt(int)
{
  if (!waitForDebugState(host.resetTimeoutMs))
    throw HException("Debug monitor not responding");
}

uint32_t TarvikARMXScaleDebugInterface::controlRegister()
{
  if (handlerVersion < 2)
    throw HException("cannot get control register (incorrect debug handler version)");
  if (!transmit(ControlRegister))
    throw HException("cannot get control register (write failed)");
  uint32_t value = 0;
  if (!receive(value))
    throw HException("cannot get control register (read failed)");
  return value;
}

// Fetches from the vector addresses hit the downloaded cache line, not memory, so vectors the
// program has changed must be copied into that line before it resumes. Needs a running handler.
void TarvikARMXScaleDebugInterface::synchroniseVectors()
{
  // Bit 13 of the control register is the V bit, which moves the vectors from 0 to 0xFFFF0000.
  const bool high = (controlRegister() >> 13) & 1;
  uint32_t *kept = high ? highVectors : lowVectors;
  const uint32_t base = high ? 0xFFFF0000u : 0;
  // Only vectors 1 to 7 are compared. Word 0 is left out because the cached one is the branch to
  // the handler and differs from memory on purpose.
  uint32_t now[7] = {};
  readCommand(ReadWords, base + 4, 7, now, "32 bit memory read");
  if (std::memcmp(now, kept + 1, sizeof now) == 0)
    return;
  if (!transmit(Synchronise))
    throw HException("Cannot send synchronize for download command");
  uint32_t reply = 0;
  if (!receive(reply) || reply != 1)
    throw HException("Cannot synchronize for download");
  // Keeps the handler's branch at the reset vector and takes the other seven words from the
  // program. Without the first word the next debug entry would not reach the handler.
  uint32_t line[8] = {kept[0]};
  std::memcpy(line + 1, now, sizeof now);
  // The old line is dropped first so that the new one does not meet an existing copy of the same
  // address.
  OPS.ARMD_xscaleInvalidateICache(s, base, 1);
  OPS.ARMD_xscaleLoadICache(s, base, line, 1);
  OPS.ARMD_setTMS(s, 0);
  OPS.ARMD_cycleTCK(s, 15);
  // Recorded only after the load, so a handshake that fails earlier leaves the old copy and the
  // next go tries again.
  std::memcpy(kept, line, sizeof line);
  if (!transmit(0))
    throw HException("Cannot synchronize for download");
}

void TarvikARMXScaleDebugInterface::go()
{
  if (!handlerRunning)
    return;
  // Must come before the register state is sent, since the handler takes no more commands once the
  // program resumes.
  if (handlerVersion >= 1)
    synchroniseVectors();
  writeRegisterState();
  handlerRunning = false;
  OPS.ARMD_setRunIndicator(s, 0);
}

void TarvikARMXScaleDebugInterface::step()
{
  if (!handlerRunning || !host.nextInstruction)
    throw HException("Cannot single step");
  // Refers into the block itself, so the state read after the step replaces the value behind it.
  uint32_t &cpsr = block.values[16];
  const uint32_t wereClear = ~cpsr & 0xC0u;
  // Asked for while the block still holds the program's own CPSR.
  const uint32_t next = host.nextInstruction();
  cpsr |= 0xC0u;
  bool stopped = false;
  try {
    // Bit 0 enables the breakpoint, so an ARM address 0x8004 is written as 0x8005. This and the
    // DCSR write must precede writeRegisterState, which starts the core.
    writeDebugControl(0, next | 1u);
    OPS.ARMD_xscaleWriteDCSR(s, 0, 0, 0x40DF0000u);
    writeRegisterState();
    handlerRunning = false;
    OPS.ARMD_setRunIndicator(s, 0);
    stopped = waitForDebugState(host.stepTimeoutMs);
  } catch (...) {
    // Puts the program's interrupt masks back, so that a later go does not resume with interrupts
    // blocked by the step.
    block.values[16] &= ~wereClear;
    throw;
  }
  if (!stopped)
    throw HException("Cannot single step");
  // Removes the breakpoint and then the extra traps, returning DCSR to the mask set by
  // setVectorCatch.
  writeDebugControl(0, 0);
  OPS.ARMD_xscaleWriteDCSR(s, 0, 0, dcsrBase());
  block.values[16] &= ~wereClear;
}

bool TarvikARMXScaleDebugInterface::commReadWord(uint32_t &word, int timeoutMs)
{
  QElapsedTimer clock;
  clock.start();
  while (OPS.ARMD_xscaleReadTX(s, 1, &word) != 1) {
    // A negative timeout waits without limit. Unlike receive, this loop throws on timeout and
    // calls host.idle between tries.
    if (timeoutMs >= 0 && clock.elapsed() > timeoutMs)
      throw HException("Read from ARM debug comm port timed out");
    if (host.idle)
      host.idle();
  }
  return true;
}

bool TarvikARMXScaleDebugInterface::commWriteWord(uint32_t word, int timeoutMs)
{
  QElapsedTimer clock;
  clock.start();
  while (OPS.ARMD_xscaleWriteRX(s, 1, &word) != 1) {
    if (timeoutMs >= 0 && clock.elapsed() > timeoutMs)
      throw HException("Write to ARM debug comm port timed out");
    if (host.idle)
      host.idle();
  }
  return true;
}

int TarvikARMXScaleDebugInterface::stopReason()
{
  OPS.ARMD_scanIRLong(s, SELDCSR);
  uint8_t tdi[5] = {}, tdo[5] = {};
  // Reading DCSR also shifts a value in, so the current settings are sent to leave them unchanged.
  const uint32_t back = dcsrBase();
  for (int i = 0; i < 32; ++i)
    setScanBit(tdi, 3 + i, int((back >> i) & 1));
  // The 36 bits are 3 leading bits, the 32 of DCSR and 1 trailing bit, so DCSR bit 0 sits at
  // position 3 and bit 31 at 34.
  OPS.ARMD_shiftInOut2(s, 36, 1, tdi, tdo, 4);
  uint32_t dcsr = 0;
  for (int i = 0; i < 32; ++i)
    dcsr |= uint32_t(scanBit(tdo, 3 + i)) << i;
  // Bits 2 to 4 hold the cause of the debug entry: 0x40010014 gives 5, a vector trap, and 0 is a
  // reset.
  switch ((dcsr >> 2) & 7) {
  case 0:
    catchCause = 1;
    return 2;
  case 2:
    return 1;
  case 5: {
    // Turns the vector's address into a mask bit: a pc of 0x0000000C or 0xFFFF000C gives 3, so the
    // cause is 8. Larger offsets that no 32-bit mask can hold give 0.
    const uint32_t bit = (block.values[15] >> 2) & 0xFF;
    catchCause = bit < 32 ? 1u << bit : 0;
    return 2;
  }
  default:
    return 0;
  }
}

void TarvikARMXScaleDebugInterface::setVectorCatch(uint32_t mask)
{
  // Eight bits, because dcsrBase shifts the mask into DCSR bits 16 to 23: a mask of 4 gives
  // 0x40050000. The reset trap in bit 16 stays set whatever the mask.
  vectorCatchMask = mask & 0xFF;
  OPS.ARMD_xscaleWriteDCSR(s, 0, 0, dcsrBase());
}

void TarvikARMXScaleDebugInterface::writeDebugControl(int index, uint32_t value)
{
  if (index < 0 || index > 5)
    throw HException("Cannot set debug register");
  // The index is part of the command, so register 2 is sent as command 9.
  if (!transmit(SetDebugRegister + uint32_t(index)) || !transmit(value))
    throw HException("Cannot set debug register");
  // readDebugControl answers from this copy without asking the core, so it changes only once both
  // words have been taken.
  debugControl[index] = value;
}

// ---- Registers ---------------------------------------------------------------------------

void TarvikARMXScaleDebugInterface::readRegister(int number, ARMRegisters &cache)
{
  // A number outside the block leaves the cache as it was.
  if (number >= 0 && number < stateWords)
    cache.values[number] = block.values[number];
}

void TarvikARMXScaleDebugInterface::writeRegister(int number, uint32_t value)
{
  // Changes only the block; the core receives the value when go or step sends the state back.
  if (number >= 0 && number < stateWords)
    block.values[number] = value;
}

// ---- Memory ----------------------------------------------------------------------------------

uint32_t TarvikARMXScaleDebugInterface::peekWord(uint32_t address)
{
  uint32_t v = 0;
  // Goes through readMemory so that an unaligned address works too, as byte reads.
  readMemory(address, 4, reinterpret_cast<uint8_t *>(&v));
  return v;
}

uint32_t TarvikARMXScaleDebugInterface::readHalfword(uint32_t address)
{
  bracketBegin(address, 2);
  Bracket closing{[this] { bracketEnd(); }};
  uint32_t v = 0;
  readCommand(ReadHalfwords, address, 1, &v, "16 bit memory read");
  return v & 0xFFFFu;
}

void TarvikARMXScaleDebugInterface::writeHalfword(uint32_t address, uint32_t value)
{
  bracketBegin(address, 2);
  Bracket closing{[this] { bracketEnd(); }};
  const uint32_t w = value & 0xFFFFu;
  writeCommand(WriteHalfwords, address, 1, &w, address + 2, "16 bit memory write");
}

void TarvikARMXScaleDebugInterface::writeWord(uint32_t address, uint32_t value)
{
  bracketBegin(address, 4);
  Bracket closing{[this] { bracketEnd(); }};
  writeCommand(WriteWords, address, 1, &value, address + 4, "32 bit memory write");
}

void TarvikARMXScaleDebugInterface::readMemory(uint32_t address, uint32_t length, uint8_t *buffer)
{
  bracketBegin(address, length);
  Bracket closing{[this] { bracketEnd(); }};
  uint32_t done = 0;
  // Reads up to the caller's n bytes at the current position and unpacks them lowest byte first;
  // done moves on only after the command succeeded.
  auto bytes = [&](uint32_t n) {
    std::vector<uint32_t> w((n + 3) / 4);
    readCommand(ReadBytes, address + done, n, w.data(), "8 bit memory read");
    for (uint32_t i = 0; i < n; ++i)
      buffer[done + i] = uint8_t(w[i / 4] >> (8 * (i % 4)));
    done += n;
  };
  // Bytes up to the next word boundary, then words, then the rest as bytes. For 10 bytes at 0x1003
  // that is 1 byte, 2 words and 1 byte. The min covers ranges that end before the boundary: 2
  // bytes at 0x1001 are all head.
  const uint32_t head = std::min(length, (4 - (address & 3)) & 3);
  if (head)
    bytes(head);
  const uint32_t words = (length - done) / 4;
  // Pieces of at most 1024 words per command.
  for (uint32_t left = words; left > 0;) {
    const uint32_t n = std::min<uint32_t>(left, 1024);
    std::vector<uint32_t> w(n);
    readCommand(ReadWords, address + done, n, w.data(), "32 bit memory read");
    std::memcpy(buffer + done, w.data(), 4 * n);
    done += 4 * n;
    left -= n;
  }
  if (length > done)
    bytes(length - done);
}

void TarvikARMXScaleDebugInterface::writeMemory(uint32_t address, uint32_t length, const uint8_t *data)
{
  bracketBegin(address, length);
  Bracket closing{[this] { bracketEnd(); }};
  uint32_t done = 0;
  // Mirror of the byte reader in readMemory; unused bytes of the last word are sent as zero.
  auto bytes = [&](uint32_t n) {
    std::vector<uint32_t> w((n + 3) / 4, 0);
    for (uint32_t i = 0; i < n; ++i)
      w[i / 4] |= uint32_t(data[done + i]) << (8 * (i % 4));
    writeCommand(WriteBytes, address + done, n, w.data(), address + done + n, "8 bit memory write");
    done += n;
  };
  // Same split as in readMemory. Each piece is confirmed by its own end address, so a throw
  // partway leaves the earlier pieces written.
  const uint32_t head = std::min(length, (4 - (address & 3)) & 3);
  if (head)
    bytes(head);
  for (uint32_t left = (length - done) / 4; left > 0;) {
    const uint32_t n = std::min<uint32_t>(left, 1024);
    std::vector<uint32_t> w(n);
    std::memcpy(w.data(), data + done, 4 * n);
    writeCommand(WriteWords, address + done, n, w.data(), address + done + 4 * n, "32 bit memory write");
    done += 4 * n;
    left -= n;
  }
  if (length > done)
    bytes(length - done);
}

bool TarvikARMXScaleDebugInterface::verifyMemory(uint32_t address, uint32_t length, const uint8_t *data)
{
  bracketBegin(address, length);
  Bracket closing{[this] { bracketEnd(); }};
  // This command takes five words, not three: the start value and polynomial follow the range and
  // must match those in crc32Forward.
  const uint32_t words[5] = {CRC32, address, length, 0xFFFFFFFFu, 0x04C11DB7u};
  for (uint32_t w : words)
    if (!transmit(w))
      throw HException("Cannot transmit 8 bit CRC32 operation");
  uint32_t crc = 0;
  // The handler goes through the whole range before it replies, hence a longer wait than the
  // default of one second.
  if (!receive(crc, 10000))
    throw HException("8 bit CRC32 operation timed out");
  // A mismatch is returned as false; only a failed exchange throws.
  return crc == crc32Forward(data, length);
}
