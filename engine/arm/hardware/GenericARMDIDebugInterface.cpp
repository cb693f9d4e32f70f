/*
 * Drives an ARM7 or ARM9 core by turning the base class's debug operations into calls to a debug
 * library. connect stores the idcode that identify later checks and names, so connect comes first.
 * Entering debug state fills a whole register set, and that set goes back to the core when it is
 * restarted or stepped. Memory accesses report failure as false, while failed debug register, halt
 * and restart calls throw. Reset, stop reason and vector catch use the library where it offers
 * them and the base class otherwise.
 */
#include "GenericARMDIDebugInterface.h"

#include "ARMGenericDebugInterface.h"
#include "GenericLibraryCalls.h"
#include "HException.h"
#include "TargetJTAGInterface.h"

#include <algorithm>

GenericARMDIDebugInterface::GenericARMDIDebugInterface(Host host, ARMGenericDebugInterface *library)
    : ARMDIDebugInterface(std::move(host)), library(library)
{
}

GenericARMDIDebugInterface::~GenericARMDIDebugInterface() = default;

// lastError is asked at the moment of the throw, so no other library call should come between the
// failed call and this one. The fallback serves for a null library, a null text and an empty text.
void GenericARMDIDebugInterface::throwLibraryError(const char *fallback) const
{
  const char *text = library ? library->lastError() : nullptr;
  throw HException(QString::fromLocal8Bit(text && *text ? text : fallback));
}

// Reset is asserted before the device is selected and is not released here. A bad idcode raises no
// error at this point; it is kept for identify to reject.
void GenericARMDIDebugInterface::connect(bool assertReset, const GenericARMv7MDebugInterface::Device &device)
{
  if (assertReset)
    setNSRST(0);
  idcodeValue = library->selectDevice(device.name.constData(), device.coreCode, device.littleEndian, device.irPre,
                                      device.irPost, device.drPre, device.drPost);
}

QString GenericARMDIDebugInterface::nameFromDeviceList(uint32_t idcode, int &type)
{
  QString device, maker;
  int irLength = -1;
  // Set before the lookup so that type has a value even for an unknown idcode. A listed device
  // with an empty name also gets the generic text, such as "Device ID: 0x12345678".
  type = TargetJTAGInterface::OtherDevice;
  if (TargetJTAGInterface::lookupDevice(idcode, type, device, maker, irLength) && !device.isEmpty())
    return device + QString::asprintf(" (0x%08X)", idcode);
  return QString::asprintf("Device ID: 0x%08X", idcode);
}

void GenericARMDIDebugInterface::identify(bool)
{
  // Neither value is a valid JTAG idcode: a data line stuck low reads as 0 and one stuck high as
  // all ones.
  if (idcodeValue == 0 || idcodeValue == 0xFFFFFFFFu)
    throw HException("Cannot identify target, please check JTAG connections and target power");
  if (status)
    status(QStringLiteral("Identifying"));
  name = nameFromDeviceList(idcodeValue, lookedUpType);
  if (status)
    status(QString());
  // A word read ahead in an earlier session would otherwise be handed out as the first word of the
  // new one.
  pendingTaken = false;
  commWordPending = false;
}

// ---- Leaf operations ------------------------------------------------------------------------

void GenericARMDIDebugInterface::writeICEBreakerRegister(int reg, uint32_t value)
{
  uint32_t scratch[4] = {};
  if (!library->writeDebugRegisters(uint32_t(reg), 1, &value, 0, scratch))
    throwLibraryError("Cannot write an EmbeddedICE register");
}

uint32_t GenericARMDIDebugInterface::readICEBreakerRegister(int reg)
{
  uint32_t value = 0, scratch[4] = {};
  if (!library->readDebugRegisters(uint32_t(reg), 1, &value, 0, scratch))
    throwLibraryError("Cannot read an EmbeddedICE register");
  return value;
}

void GenericARMDIDebugInterface::shift(int clocks, uint32_t tms)
{
  // TMS is split low byte first, and four bytes hold at most 32 clocks. TDI stays zero and the TDO
  // bits are dropped.
  uint8_t tdi[4] = {}, tmsBits[4] = {uint8_t(tms), uint8_t(tms >> 8), uint8_t(tms >> 16), uint8_t(tms >> 24)},
          tdo[4] = {};
  library->shiftBits(tdi, tmsBits, tdo, clocks);
}

// 0x3F has bits 0 to 5 set and bit 6 clear, so the TAP passes through Test-Logic-Reset and ends in
// Run-Test/Idle.
void GenericARMDIDebugInterface::hardReset() { shift(7, 0x3F); }

void GenericARMDIDebugInterface::runTestIdle() { shift(1, 0); }

// One library call both stops the core and fills the register array, so reading the registers of a
// running core halts it.
void GenericARMDIDebugInterface::readCoreRegisters(ARMRegisters &r)
{
  if (!library->halt(r.values))
    throwLibraryError("Cannot stop target");
}

void GenericARMDIDebugInterface::restartCore(const ARMRegisters &r)
{
  if (!library->restart(r.values, 0))
    throwLibraryError("Cannot restart target");
}

void GenericARMDIDebugInterface::setNSRST(int level)
{
  if (!library->setNSRST(level))
    throwLibraryError("Cannot drive the reset line");
}

// Zero words succeed without a library call, here and in the other direct memory accesses below. A
// failure comes back as false with no exception, so the caller has to test it.
bool GenericARMDIDebugInterface::readWordsDirect(uint32_t address, uint32_t count, uint32_t *buffer)
{
  return count == 0 || library->readWords(address, int(count), buffer) != 0;
}

bool GenericARMDIDebugInterface::writeWordsDirect(uint32_t address, uint32_t count, const uint32_t *data)
{
  return count == 0 || library->writeWords(address, int(count), data) != 0;
}

bool GenericARMDIDebugInterface::readBytesDirect(uint32_t address, uint32_t count, uint8_t *buffer)
{
  return count == 0 || library->readMemory(address, int(count), buffer, 1) != 0;
}

bool GenericARMDIDebugInterface::writeBytesDirect(uint32_t address, uint32_t count, const uint8_t *data)
{
  return count == 0 || library->writeMemory(address, int(count), data, 1) != 0;
}

bool GenericARMDIDebugInterface::readHalfwordsDirect(uint32_t address, uint32_t count, uint16_t *buffer)
{
  return count == 0 || library->readHalfwords(address, int(count), buffer) != 0;
}

bool GenericARMDIDebugInterface::writeHalfwordsDirect(uint32_t address, uint32_t count, const uint16_t *data)
{
  return count == 0 || library->writeHalfwords(address, int(count), data) != 0;
}

bool GenericARMDIDebugInterface::commReadDirect(uint32_t &word, int timeoutMs)
{
  return commRead(1, &word, timeoutMs) == 1;
}

bool GenericARMDIDebugInterface::commWriteDirect(uint32_t word, int timeoutMs)
{
  return commWrite(1, &word, timeoutMs, 0);
}

bool GenericARMDIDebugInterface::commReadReady()
{
  return genericCommReadReady(library, commWordPending, commWord);
}

int GenericARMDIDebugInterface::commRead(int count, uint32_t *words, int timeoutMs)
{
  return genericCommRead(library, commWordPending, commWord, count, words, timeoutMs);
}

bool GenericARMDIDebugInterface::commWrite(int count, const uint32_t *words, int timeoutMs, int flag)
{
  return count <= 0 || library->commWrite(count, words, timeoutMs, flag) != 0;
}

// ---- ETM, ETB and trace -------------------------------------------------------------------

void GenericARMDIDebugInterface::readETBData(int count, uint32_t *buffer)
{
  // With nothing to read or nowhere to put it, no error is raised and the buffer stays as it was.
  if (count <= 0 || !buffer)
    return;
  uint32_t scratch[4] = {};
  if (!library->readDebugRegisters(etbDataRegister, count, buffer, 0, scratch))
    throwLibraryError("Cannot read the ETB");
}

void GenericARMDIDebugInterface::configureTracePort(int)
{
  if (!library->startTrace(libraryTracePort, 0))
    throwLibraryError("Cannot start trace port tracing");
}

void GenericARMDIDebugInterface::stopTrace() { library->stopTrace(libraryTracePort); }

uint32_t *GenericARMDIDebugInterface::readTraceBuffer(int &count)
{
  uint32_t *words = nullptr;
  count = 0;
  library->traceData(&words, &count);
  // A count reported without a buffer is forced to 0, so a loop over count never touches the null
  // pointer.
  if (!words)
    count = 0;
  return words;
}

void GenericARMDIDebugInterface::freeTraceBuffer(uint32_t *words)
{
  if (words)
    library->releaseTraceData(words);
}

// The library takes op1 after crm, not first. writeCP15(0, 7, 10, 4, v) therefore becomes
// writeCoprocessor(15, 7, 10, 0, 4, v). A failed write throws, while readCP15 below returns false.
void GenericARMDIDebugInterface::writeCP15(int op1, int crn, int crm, int op2, uint32_t value)
{
  if (!library->writeCoprocessor(15, crn, crm, op1, op2, value))
    throwLibraryError("Cannot write CP15 register");
}

bool GenericARMDIDebugInterface::readCP15(int op1, int crn, int crm, int op2, uint32_t &value)
{
  return library->readCoprocessor(15, crn, crm, op1, op2, &value) != 0;
}

bool GenericARMDIDebugInterface::writeCoprocessor(int cp, int op1, int crn, int crm, int op2, uint32_t value)
{
  return library->writeCoprocessor(cp, crn, crm, op1, op2, value) != 0;
}

bool GenericARMDIDebugInterface::readCoprocessor(int cp, int op1, int crn, int crm, int op2, uint32_t &value)
{
  return library->readCoprocessor(cp, crn, crm, op1, op2, &value) != 0;
}

void GenericARMDIDebugInterface::hardResetDebugInterface()
{
  shift(6, 0x1F);
  // Both records of the two watchpoint units go to zero, so settings requested before the reset
  // are forgotten and must be requested again.
  const ARMDIHardwareBreakpoint::Unit off = {0, 0, 0, 0, 0, 0};
  requested[0] = requested[1] = written[0] = written[1] = off;
  watchpointDirty[0] = watchpointDirty[1] = true;
}

// ---- Run control ----------------------------------------------------------------------------

bool GenericARMDIDebugInterface::isHalted() { return debugAccess || library->isHalted(); }

void GenericARMDIDebugInterface::resetAndHalt(int delayMs)
{
  if (!library->resetAndStopAvailable(delayMs)) {
    ARMDIDebugInterface::resetAndHalt(delayMs);
    return;
  }
  // Dropped before the library's reset, so that if the reset throws, a later stop does not return
  // early on a debug state that no longer holds.
  debugAccess = false;
  if (!library->resetAndStop(delayMs))
    throwLibraryError("Cannot halt target after reset");
  enterDebugState();
}

void GenericARMDIDebugInterface::stop()
{
  if (debugAccess)
    return;
  // With a debug handler in place the base class has to do the stopping; the library's halt is for
  // cores without one.
  if (handler != 0) {
    ARMDIDebugInterface::stop();
    return;
  }
  enterDebugState();
}

void GenericARMDIDebugInterface::step()
{
  if (!debugAccess)
    stop();
  // The last argument 1 asks for a single step, where restartCore passes 0 to let the core run.
  if (!library->restart(registers.values, 1))
    throwLibraryError("Cannot single step");
  // Must come before the wait: isHalted answers true for as long as debugAccess is set, whether or
  // not the step has ended.
  setInDebugAccess(false);
  if (!waitForDebugState(host.stopTimeoutMs))
    throw HException("Cannot single step");
}

int GenericARMDIDebugInterface::stopReason()
{
  if (!library->handlesBreakpoints())
    return ARMDIDebugInterface::stopReason();
  catchCause = 0;
  uint32_t a = 0, b = 0, c = 0, d = 0;
  library->stopReason(&a, &b, &c, &d);
  // The data breakpoint wins when both are reported: b = 4 and c = 1 give 1, b = 4 and c = 0 give
  // 2, and both zero give 0.
  return c ? 1 : b ? 2 : 0;
}

void GenericARMDIDebugInterface::setVectorCatch(uint32_t mask)
{
  // A core without vector catch ignores the request silently.
  if (!checkVectorCatch())
    return;
  if (library->handlesBreakpoints())
    library->setVectorCatch(mask);
  else
    ARMDIDebugInterface::setVectorCatch(mask);
}
