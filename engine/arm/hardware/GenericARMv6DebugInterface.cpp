/*
 * Drives an ARMv6 core through a debug library, with haveRegisters as the state that ties run
 * control together. While it is set, registers holds the halted core's values, and stop and
 * readCoreState do not fetch them again. A resume or step writes the whole set back and clears the
 * flag, and a reset clears it too. connect has to run before identify, which judges the stored
 * idcode and, when opening, reads the debug unit's features and prepares it. Stop reasons and
 * vector catches come from the library if it handles breakpoints, else from the base class.
 */
#include "GenericARMv6DebugInterface.h"

#include "ARMGenericDebugInterface.h"
#include "GenericARMDIDebugInterface.h"
#include "GenericLibraryCalls.h"
#include "HException.h"

#include <algorithm>

GenericARMv6DebugInterface::GenericARMv6DebugInterface(Host host, ARMGenericDebugInterface *library)
    : ARMv6DebugInterface(std::move(host)), library(library)
{
}

GenericARMv6DebugInterface::~GenericARMv6DebugInterface() = default;

void GenericARMv6DebugInterface::throwLibraryError(const char *fallback) const
{
  const char *text = library ? library->lastError() : nullptr;
  throw HException(QString::fromLocal8Bit(text && *text ? text : fallback));
}

// The idcode is only stored here, so a failed selection shows up when identify rejects 0 or all
// ones. Reset, if asserted, is still held on return.
void GenericARMv6DebugInterface::connect(bool assertReset, const GenericARMv7MDebugInterface::Device &device)
{
  if (assertReset)
    setNSRST(0);
  idcodeValue = library->selectDevice(device.name.constData(), device.coreCode, device.littleEndian, device.irPre,
                                      device.irPost, device.drPre, device.drPost);
}

void GenericARMv6DebugInterface::identify(bool open)
{
  if (open) {
    if (status)
      status(QStringLiteral("Identifying"));
    // Register 0 describes the debug unit, and its comparator fields hold the number less one. For
    // example 0x15110000 has 1, 5 and 1 in its top three digits, which prints "WRPs 2 BRPs 6
    // CTX_CMPs 2", and the next digit, 1, selects the v6 Debug architecture.
    uint32_t didr = 0;
    readDebugRegisterScan(0, didr);
    output(QString::asprintf("WRPs %d BRPs %d CTX_CMPs %d", int(didr >> 28) + 1, int((didr >> 24) & 0xF) + 1,
                             int((didr >> 20) & 0xF) + 1));
    numBreakpointPairs = int((didr >> 24) & 0xF) + 1;
    numWatchpointPairs = int(didr >> 28) + 1;
    // The same bit is printed below as PCSR_imp.
    pcSampleRegister = (didr >> 13) & 1;
    switch ((didr >> 16) & 0xF) {
    case 1: architectureText = QStringLiteral("ARMv6, v6 Debug architecture"); break;
    case 2: architectureText = QStringLiteral("ARMv6, v6.1 Debug architecture"); break;
    case 3: architectureText = QStringLiteral("ARMv7 Debug architecture - Extended CP14 interface"); break;
    case 4: architectureText = QStringLiteral("ARMv7 Debug architecture - No Extended CP14 interface"); break;
    default: break;
    }
    if (!architectureText.isEmpty())
      output(architectureText);
    output(QString::asprintf("DEVID_imp %d nSUSHD_imp %d, PCSR_imp %d, SE_imp %d", int((didr >> 15) & 1),
                             int((didr >> 14) & 1), int((didr >> 13) & 1), int((didr >> 12) & 1)));
    output(QString::asprintf("Variant %d, Revision %d", int((didr >> 4) & 0xF), int(didr & 0xF)));
    if (status)
      status(QString());
    // Bit 14 of the DSCR enables halting debug mode, without which breakpoints do not put the core
    // into debug state. The register is read first so that its other bits are written back as they
    // were.
    uint32_t dscr = 0;
    readDebugRegisterScan(DSCR, dscr);
    writeDebugRegisterScan(DSCR, dscr | (1u << 14));
    readDebugRegisterScan(DSCR, dscr);
  }
  if (idcodeValue == 0 || idcodeValue == 0xFFFFFFFFu)
    throw HException("Cannot identify target, please check JTAG connections and target power");
  if (status)
    status(QStringLiteral("Identifying"));
  name = GenericARMDIDebugInterface::nameFromDeviceList(idcodeValue, lookedUpType);
  if (status)
    status(QString());
  // Forgets a word read ahead earlier, so the first commRead after this does not return old data.
  commWordPending = false;
}

// ---- Comms channel --------------------------------------------------------------------------

bool GenericARMv6DebugInterface::commWrite(int count, const uint32_t *words, int timeoutMs, int flag)
{
  return count <= 0 || library->commWrite(count, words, timeoutMs, flag) != 0;
}

bool GenericARMv6DebugInterface::commReadReady()
{
  return genericCommReadReady(library, commWordPending, commWord);
}

int GenericARMv6DebugInterface::commRead(int count, uint32_t *words, int timeoutMs)
{
  return genericCommRead(library, commWordPending, commWord, count, words, timeoutMs);
}

bool GenericARMv6DebugInterface::executeInstruction(uint32_t opcode, int inCount, const uint32_t *in, int outCount,
                                                    uint32_t *out)
{
  return genericCoreRegisterMove(library, opcode, inCount, in, outCount, out);
}

// ---- Leaf operations ------------------------------------------------------------------------

bool GenericARMv6DebugInterface::readDebugRegisterScan(int reg, uint32_t &value)
{
  uint32_t scratch[4] = {};
  if (!library->readDebugRegisters(uint32_t(reg), 1, &value, 0, scratch))
    throwLibraryError("Cannot read a debug register");
  // A failure has already thrown, so callers never get false from this implementation.
  return true;
}

void GenericARMv6DebugInterface::writeDebugRegisterScan(int reg, uint32_t value)
{
  uint32_t scratch[4] = {};
  if (!library->writeDebugRegisters(uint32_t(reg), 1, &value, 0, scratch))
    throwLibraryError("Cannot write a debug register");
}

// The flag is set only after the library has delivered the registers, so a failed halt never marks
// old values as current.
void GenericARMv6DebugInterface::haltWithRegisters()
{
  if (!library->halt(registers.values))
    throwLibraryError("Cannot stop processor");
  haveRegisters = true;
}

// Answers from the flag alone when the registers are already held. Otherwise a running core gives
// false and is left running, and a halted one has its registers fetched through the halt call.
bool GenericARMv6DebugInterface::readCoreState()
{
  if (haveRegisters)
    return true;
  if (!library->isHalted())
    return false;
  haltWithRegisters();
  return true;
}

// restart writes the whole set into the core, so it must be loaded first or old values would go
// in. If restart throws, the flag stays set and edited registers are kept.
void GenericARMv6DebugInterface::resumeCore()
{
  if (!haveRegisters)
    haltWithRegisters();
  if (!library->restart(registers.values, 0))
    throwLibraryError("Cannot restart processor");
  haveRegisters = false;
}

void GenericARMv6DebugInterface::stop()
{
  // A second halt would overwrite register values changed since the first, so stopping a stopped
  // core does nothing.
  if (!haveRegisters)
    haltWithRegisters();
}

void GenericARMv6DebugInterface::step()
{
  if (!haveRegisters)
    haltWithRegisters();
  if (!library->restart(registers.values, 1))
    throwLibraryError("Cannot single step");
  // Cleared before the wait, because readCoreState would otherwise report a halt from the flag
  // without asking the library.
  haveRegisters = false;
  if (!waitForDebugState(host.stopTimeoutMs))
    throw HException("Cannot single step");
}

void GenericARMv6DebugInterface::setNSRST(int level)
{
  if (!library->setNSRST(level))
    throwLibraryError("Cannot drive the reset line");
}

// The library wants op1 after crm, so the arguments change places here and in writeCoprocessor.
bool GenericARMv6DebugInterface::readCoprocessor(int cp, int op1, int crn, int crm, int op2, uint32_t &value)
{
  return library->readCoprocessor(cp, crn, crm, op1, op2, &value) != 0;
}

bool GenericARMv6DebugInterface::writeCoprocessor(int cp, int op1, int crn, int crm, int op2, uint32_t value)
{
  return library->writeCoprocessor(cp, crn, crm, op1, op2, value) != 0;
}

// The order here is crn, crm, op1, op2, unlike the ARM7 and ARM9 interface, which takes op1 first.
// readCP15(1, 0, 0, 2, v) calls readCoprocessor(15, 0, 1, 0, 2, v), which reaches the library as
// 15, 1, 0, 0, 2.
bool GenericARMv6DebugInterface::readCP15(int crn, int crm, int op1, int op2, uint32_t &value)
{
  return readCoprocessor(15, op1, crn, crm, op2, value);
}

void GenericARMv6DebugInterface::writeCP15(int crn, int crm, int op1, int op2, uint32_t value)
{
  if (!writeCoprocessor(15, op1, crn, crm, op2, value))
    throwLibraryError("Cannot write CP15 register");
}

// The word transfers return false on failure, while the byte and halfword accesses below throw.
// Zero words succeed without a library call.
bool GenericARMv6DebugInterface::writeMemoryWords(uint32_t address, uint32_t count, const uint32_t *data)
{
  return count == 0 || library->writeWords(address, int(count), data) != 0;
}

bool GenericARMv6DebugInterface::readMemoryWords(uint32_t address, uint32_t count, uint32_t *buffer)
{
  return count == 0 || library->readWords(address, int(count), buffer) != 0;
}

void GenericARMv6DebugInterface::readMemory(uint32_t address, uint32_t length, uint8_t *buffer)
{
  // A length of 0 does nothing. The message names the start of the range, not the byte that
  // failed.
  if (length && !library->readMemory(address, int(length), buffer, 0))
    throw HException(QString::asprintf("Cannot read memory at 0x%08x", address));
}

void GenericARMv6DebugInterface::writeMemory(uint32_t address, uint32_t length, const uint8_t *data)
{
  if (length && !library->writeMemory(address, int(length), data, 0))
    throw HException(QString::asprintf("Cannot write memory at 0x%08x", address));
}

void GenericARMv6DebugInterface::writeHalfword(uint32_t address, uint32_t value)
{
  // Only the low 16 bits are written: 0x12345678 stores 0x5678.
  const uint16_t h = uint16_t(value);
  if (!library->writeHalfwords(address, 1, &h))
    throw HException(QString::asprintf("Cannot write memory at 0x%08x", address));
}

uint32_t GenericARMv6DebugInterface::readHalfword(uint32_t address)
{
  uint16_t h = 0;
  if (!library->readHalfwords(address, 1, &h))
    throw HException(QString::asprintf("Cannot read memory at 0x%08x", address));
  return h;
}

void GenericARMv6DebugInterface::shift(int clocks, uint32_t tms)
{
  // Bit 0 of tms goes out on the first clock, and the buffers allow up to 32 clocks.
  uint8_t tdi[4] = {}, tmsBits[4] = {uint8_t(tms), uint8_t(tms >> 8), uint8_t(tms >> 16), uint8_t(tms >> 24)},
          tdo[4] = {};
  library->shiftBits(tdi, tmsBits, tdo, clocks);
}

// One clock with TMS low: the TAP stays in (or enters) Run-Test/Idle.
void GenericARMv6DebugInterface::runTestIdle() { shift(1, 0); }

// Five clocks with TMS high reach Test-Logic-Reset, the sixth low Run-Test/Idle.
void GenericARMv6DebugInterface::hardResetDebugInterface() { shift(6, 0x1F); }

// ---- Run control ----------------------------------------------------------------------------

void GenericARMv6DebugInterface::resetAndHalt(int delayMs)
{
  // The reset makes the held registers stale. With the flag still set, readCoreState below would
  // succeed without asking the library, and the next resume would write the values from before the
  // reset into the core.
  haveRegisters = false;
  if (!library->resetAndStopAvailable(delayMs)) {
    ARMv6DebugInterface::resetAndHalt(delayMs);
    return;
  }
  if (!library->resetAndStop(delayMs))
    throwLibraryError("Cannot reset and stop the processor");
  if (!readCoreState())
    throw HException("Cannot stop processor after reset");
}

int GenericARMv6DebugInterface::stopReason()
{
  // Cleared first so that when the base class finds the reason, vectorCatchCause also takes the
  // base's answer.
  causeFromLibrary = false;
  if (!library->handlesBreakpoints())
    return ARMv6DebugInterface::stopReason();
  uint32_t a = 0, b = 0, c = 0, d = 0;
  library->stopReason(&a, &b, &c, &d);
  causeFromLibrary = true;
  // A data breakpoint outranks a vector catch, so it clears the cause. With b = 0x10 and c = 0 the
  // result is 2 and the cause 0x10; with c = 1 the result is 1 and the cause 0.
  libraryCatchCause = c ? 0 : b;
  return c ? 1 : b ? 2 : 0;
}

// Belongs to the latest stopReason call, which decides the source, so call that first after each
// stop.
uint32_t GenericARMv6DebugInterface::vectorCatchCause() const
{
  return causeFromLibrary ? libraryCatchCause : ARMv6DebugInterface::vectorCatchCause();
}

void GenericARMv6DebugInterface::setVectorCatch(uint32_t mask)
{
  // The same test as in stopReason, so whichever side sets the catches also reports them.
  if (library->handlesBreakpoints())
    library->setVectorCatch(mask);
  else
    ARMv6DebugInterface::setVectorCatch(mask);
}
