/*
 * Drives a Cortex-M core through a user-supplied library that takes and returns the register set
 * as a whole. A halt copies all 20 values into registers and sets haveRegisters; register reads
 * and writes then work on that copy, and a restart hands it back and drops it. Breakpoints, vector
 * catch and stop reason go to the library when it says it handles breakpoints, otherwise to the
 * base class. Trace makes the same choice by trace kind. A refused run-control, reset-line or
 * trace start call ends in an HException, with the library's own text if it has one.
 */
#include "GenericARMv7MDebugInterface.h"

#include "ARMGenericDebugInterface.h"
#include "ARMRegisters.h"
#include "DebuggerBreakpointFailure.h"
#include "GenericLibraryCalls.h"
#include "HException.h"

GenericARMv7MDebugInterface::GenericARMv7MDebugInterface(MemoryAccessPort *port, Host host,
                                                         ARMGenericDebugInterface *library)
    : ARMv7MDebugInterface(port, host), library(library), stopTimeoutMs(host.stopTimeoutMs)
{
}

GenericARMv7MDebugInterface::~GenericARMv7MDebugInterface() = default;

// A null or empty library text selects the fallback, so the exception always carries a message
// when the fallback does.
void GenericARMv7MDebugInterface::throwLibraryError(const char *fallback) const
{
  const char *text = library ? library->lastError() : nullptr;
  throw HException(QString::fromLocal8Bit(text && *text ? text : fallback));
}

void GenericARMv7MDebugInterface::connect(bool assertReset, const Device &device)
{
  // The line is only asserted here; releasing it is left to a later setNSRST or reset call.
  if (assertReset)
    setNSRST(0);
  idcodeValue = library->selectDevice(device.name.constData(), device.coreCode, device.littleEndian, device.irPre,
                                      device.irPost, device.drPre, device.drPost);
  if (idcodeValue == 0)
    throw HException("Failed to connect to target.\nNo idcode detected.\nPlease check connection and Target "
                     "Interface Type");
}

// ---- Run control ---------------------------------------------------------------------

bool GenericARMv7MDebugInterface::isHalted() { return library->isHalted(); }

void GenericARMv7MDebugInterface::haltWithRegisters()
{
  // The library fills a local array first, so a refused halt leaves the previous registers and
  // flags untouched.
  uint32_t values[20] = {};
  if (!library->halt(values))
    throwLibraryError("Cannot stop processor");
  std::copy(values, values + 20, registers);
  haveRegisters = true;
  inDebugAccess = true;
}

void GenericARMv7MDebugInterface::restartWithRegisters(int singleStep)
{
  // The library restarts the core from a complete set, so without a copy the core is halted first
  // to obtain one.
  if (!haveRegisters)
    haltWithRegisters();
  if (!library->restart(registers, singleStep))
    throwLibraryError(singleStep ? "Cannot single step" : "Cannot restart processor");
  // Reached only once the library has accepted the set; after a refusal the copy, with any values
  // written to it, is still there for another attempt.
  haveRegisters = false;
  inDebugAccess = false;
}

void GenericARMv7MDebugInterface::stop() { haltWithRegisters(); }

void GenericARMv7MDebugInterface::go() { restartWithRegisters(0); }

void GenericARMv7MDebugInterface::step()
{
  restartWithRegisters(1);
  // The wait comes before the halt call, so a step that does not finish within stopTimeoutMs is
  // reported as a failure instead of being cut short by a forced stop.
  if (!ARMv7MDebugInterface::waitForDebugState(stopTimeoutMs))
    throw HException("Cannot single step");
  haltWithRegisters();
}

void GenericARMv7MDebugInterface::pollStopped(bool &stopped)
{
  const int asked = pcSamplingEnabled();
  // The library is asked only when the setting changes. samplingAsked starts at 0, so a session
  // that never samples makes no sampling call at all.
  if (asked != samplingAsked) {
    samplingAsked = asked;
    const bool offered = library->pcSamplingAvailable(asked);
    // The second condition switches sampling off again. If 100 was accepted earlier and the new
    // setting is not offered, the library still gets setPCSampling(0); if it was never sampling,
    // it is left alone.
    if (offered || librarySampling)
      library->setPCSampling(offered ? asked : 0);
    librarySampling = offered && asked != 0;
  }
  if (!librarySampling) {
    ARMv7MDebugInterface::pollStopped(stopped);
    return;
  }
  stopped = isHalted();
  if (stopped)
    invalidateRegisters();
}

bool GenericARMv7MDebugInterface::readCoreState(uint32_t values[20])
{
  // Reading the state of a running core therefore stops it. A failure leaves as an exception, so
  // the return value is true whenever there is one.
  if (!haveRegisters)
    haltWithRegisters();
  std::copy(registers, registers + 20, values);
  return true;
}

void GenericARMv7MDebugInterface::readRegister(int number, ARMRegisters &cache)
{
  // A number outside 0 to 19 is ignored and the cache entry keeps its value.
  if (number < 0 || number >= 20)
    return;
  if (!haveRegisters)
    haltWithRegisters();
  cache.values[number] = registers[number];
}

void GenericARMv7MDebugInterface::writeRegister(int number, uint32_t value)
{
  if (number < 0 || number >= 20)
    return;
  // The set must be fetched before the new value is stored, because a later halt overwrites all 20
  // entries and would lose it.
  if (!haveRegisters)
    haltWithRegisters();
  // Kept until the library restarts the core with the whole set.
  registers[number] = value;
}

void GenericARMv7MDebugInterface::invalidateRegisters()
{
  // Values written but not yet given to the library stay; a halted core's
  // registers are read again at the next use.
  ARMv7MDebugInterface::invalidateRegisters();
}

void GenericARMv7MDebugInterface::setNSRST(int level)
{
  if (!library->setNSRST(level))
    throwLibraryError("Cannot drive the reset line");
}

void GenericARMv7MDebugInterface::resetAndHalt(int delayMs)
{
  // Both paths discard the copy, which holds values from before the reset. The base path leaves it
  // empty until the next register access; the library path fetches the new set at once.
  if (!library->resetAndStopAvailable(delayMs)) {
    ARMv7MDebugInterface::resetAndHalt(delayMs);
    haveRegisters = false;
    return;
  }
  if (!library->resetAndStop(delayMs))
    throwLibraryError("Cannot reset and stop the processor");
  // Cleared before the halt so that, if the halt throws, a later restart cannot send the old
  // registers to a freshly reset core.
  haveRegisters = false;
  haltWithRegisters();
}

bool GenericARMv7MDebugInterface::libraryHandlesBreakpoints() const { return library->handlesBreakpoints(); }

int GenericARMv7MDebugInterface::stopReason()
{
  // Cleared first so that vectorCatchCause() answers from the base class when the library does not
  // handle breakpoints.
  causeFromLibrary = false;
  if (!library->handlesBreakpoints())
    return ARMv7MDebugInterface::stopReason();
  uint32_t a = 0, b = 0, c = 0, d = 0;
  library->stopReason(&a, &b, &c, &d);
  causeFromLibrary = true;
  libraryCatchCause = 0;
  // This value is tested before b: with both non-zero the answer is 1 and the catch cause is 1.
  if (c != 0) {
    libraryCatchCause = 1;
    return 1;
  }
  if (b != 0) {
    // The fault status registers tell which vector caught it.
    ARMv7MDebugInterface::stopReason();
    // The qualified call is needed: causeFromLibrary is already true, so the override would only
    // return the libraryCatchCause just set to 0.
    libraryCatchCause = ARMv7MDebugInterface::vectorCatchCause();
    return 2;
  }
  return 0;
}

uint32_t GenericARMv7MDebugInterface::vectorCatchCause() const
{
  return causeFromLibrary ? libraryCatchCause : ARMv7MDebugInterface::vectorCatchCause();
}

void GenericARMv7MDebugInterface::setVectorCatch(uint32_t mask)
{
  // Uses the same test as stopReason(), so the side that is given the mask is also the side asked
  // why the core stopped.
  if (library->handlesBreakpoints())
    library->setVectorCatch(mask);
  else
    ARMv7MDebugInterface::setVectorCatch(mask);
}

// ---- Breakpoints ------------------------------------------------------------------------

ARMBreakpoint *GenericARMv7MDebugInterface::setHardwareBreakpoint(uint32_t address, uint32_t length, uint32_t data,
                                                                  uint32_t dataMask, int count, int flags)
{
  if (!library->handlesBreakpoints())
    return ARMv7MDebugInterface::setHardwareBreakpoint(address, length, data, dataMask, count, flags);
  // place() returns an installed breakpoint allocated with new, or throws; it does not return
  // null.
  return ARMGenericBreakpoint::place(library, address, length, data, dataMask, count, flags);
}

bool GenericARMv7MDebugInterface::executeInstruction(uint32_t opcode, int inCount, const uint32_t *in, int outCount,
                                                     uint32_t *out)
{
  return genericCoreRegisterMove(library, opcode, inCount, in, outCount, out);
}

bool GenericARMv7MDebugInterface::writeCoprocessor(int cp, int op1, int crn, int crm, int op2, uint32_t value)
{
  // The library takes op1 after the two register numbers. For cp 15, op1 0, crn 1, crm 0, op2 0 it
  // receives 15, 1, 0, 0, 0.
  return library->writeCoprocessor(cp, crn, crm, op1, op2, value) != 0;
}

bool GenericARMv7MDebugInterface::readCoprocessor(int cp, int op1, int crn, int crm, int op2, uint32_t &value)
{
  return library->readCoprocessor(cp, crn, crm, op1, op2, &value) != 0;
}

void GenericARMv7MDebugInterface::hardResetDebugInterface()
{
  // 0x3F is 0111111 in seven bits, sent lowest bit first, so one byte per buffer is enough.
  uint8_t tdi[1] = {0}, tms[1] = {0x3F}, tdo[1] = {0};
  library->shiftBits(tdi, tms, tdo, 7);
}

void GenericARMv7MDebugInterface::debugBegin() { library->connected(); }

void GenericARMv7MDebugInterface::debugEnd(int a, int b) { library->disconnecting(a, b); }

bool GenericARMv7MDebugInterface::setDebugInterfaceProperty(const QString &name, uint32_t value)
{
  if (name == QLatin1String("set_adiv5_AHB_ap_num")) {
    ahbAccessPort = int(value);
    return true;
  }
  if (name == QLatin1String("max_ap_num"))
    return true;
  return ARMv7MDebugInterface::setDebugInterfaceProperty(name, value);
}

// ---- Trace ---------------------------------------------------------------------------------

int GenericARMv7MDebugInterface::libraryTraceKind() const
{
  // The two numberings differ: interface type 0 becomes kind 1, type 1 becomes kind 2, and other
  // types become kind 0.
  return traceInterfaceType == 0 ? librarySWO : traceInterfaceType == 1 ? libraryTracePort : libraryETB;
}

void GenericARMv7MDebugInterface::configureSWO(uint32_t clockHz, uint32_t baud)
{
  // Asked before the base touches the core's trace registers, so an unsupported request changes
  // nothing. The library starts last, when the core side is set up.
  if (!library->traceAvailable(librarySWO))
    throw HException("SWO Tracing Not Supported");
  ARMv7MDebugInterface::configureSWO(clockHz, baud);
  if (!library->startTrace(librarySWO, int(baud)))
    throwLibraryError("Cannot start SWO tracing");
}

void GenericARMv7MDebugInterface::configureTracePort(int width)
{
  if (!library->traceAvailable(libraryTracePort))
    throw HException("ETM Tracing Not Supported");
  ARMv7MDebugInterface::configureTracePort(width);
  if (!library->startTrace(libraryTracePort, 0))
    throwLibraryError("Cannot start trace port tracing");
}

// The kind comes from the interface selected now, so tracing has to be stopped before
// traceInterfaceType is changed.
void GenericARMv7MDebugInterface::stopTrace() { library->stopTrace(libraryTraceKind()); }

void GenericARMv7MDebugInterface::startETBCapture(int triggerPercent, uint32_t formatterControl)
{
  // The trigger position and formatter setting reach only the base; a library capture is started
  // without them.
  if (!library->traceAvailable(libraryETB)) {
    ARMv7MDebugInterface::startETBCapture(triggerPercent, formatterControl);
    return;
  }
  if (!library->startTrace(libraryETB, 0))
    throwLibraryError("Cannot start ETB tracing");
}

void GenericARMv7MDebugInterface::stopETBCapture()
{
  if (library->traceAvailable(libraryETB))
    library->stopTrace(libraryETB);
  else
    ARMv7MDebugInterface::stopETBCapture();
}

std::vector<uint32_t> GenericARMv7MDebugInterface::readETBCapture()
{
  // This asks about the selected trace kind, not only the ETB, so words the library captured over
  // SWO or the trace port are also returned here.
  if (!library->traceAvailable(libraryTraceKind()))
    return ARMv7MDebugInterface::readETBCapture();
  return genericTraceWords(library);
}

// ---- ARMGenericBreakpoint ----------------------------------------------------------

ARMGenericBreakpoint::ARMGenericBreakpoint(ARMGenericDebugInterface *library, uint32_t address, uint32_t length,
                                           uint32_t data, uint32_t dataMask, int count, int flags)
    : ARMRangedBreakpoint(address, length, data, dataMask, count, flags), library(library)
{
}

ARMGenericBreakpoint::~ARMGenericBreakpoint() = default;

ARMGenericBreakpoint *ARMGenericBreakpoint::place(ARMGenericDebugInterface *library, uint32_t address,
                                                  uint32_t length, uint32_t data, uint32_t dataMask, int count,
                                                  int flags)
{
  // A length of 0 is taken as 1, for which rangeMask() gives 0, an exact address match.
  auto *b = new ARMGenericBreakpoint(library, address, length ? length : 1, data, dataMask, count, flags);
  b->apply();
  if (!b->installed()) {
    // errorText() refers to a string inside the object, so it is copied before the delete.
    const std::string reason = b->errorText();
    delete b;
    throw DebuggerBreakpointFailure(reason.empty() ? std::string("Cannot set breakpoint") : reason);
  }
  return b;
}

uint32_t ARMGenericBreakpoint::rangeMask(uint32_t length)
{
  if (length == 0)
    return 0;
  int k = 0;
  // Length 8 stops at k = 3 and gives mask 7; length 1 gives 0. The limit of 31 keeps the shift
  // below the width of the word.
  while (k < 31 && !((length >> k) & 1u))
    ++k;
  return (uint32_t(1) << k) - 1;
}

void ARMGenericBreakpoint::apply()
{
  if (isInstalled)
    return;
  const int f = flags();
  int ok = 0;
  if (f & execution) {
    // Bit 0 marks Thumb code: 0x8000 is passed as 0x8001 unless the breakpoint is flagged as ARM
    // state.
    ok = library->setExecutionBreakpoint((f & armState) ? rangeAddress : (rangeAddress | 1u));
  } else {
    ok = library->setDataBreakpoint(rangeAddress, rangeMask(rangeLength), dataValue, dataMaskValue,
                                    7 + (f & (dataRead | dataWrite)));
  }
  isInstalled = ok != 0;
  if (!isInstalled) {
    const char *text = library->lastError();
    // A std::string must not be built from a null pointer, so a missing text becomes an empty one
    // and place() supplies its own message.
    error = text ? text : "";
  }
}

void ARMGenericBreakpoint::lift()
{
  if (!isInstalled)
    return;
  if (flags() & execution)
    library->clearExecutionBreakpoint(rangeAddress);
  else
    library->clearDataBreakpoint(rangeAddress);
  // With the flag cleared, a later apply() installs the breakpoint again.
  isInstalled = false;
}
