/*
 * Ties the user's target properties and the project's settings to the native engine, and builds
 * the debug interface that matches the core. Connecting first settles debugInterfaceType, because
 * the adapter configuration made during the base class's connect is derived from it.
 * createDebugInterface then picks an implementation by debug logic type and core type, hands it
 * the shared engine, and connects it before returning it. The remaining methods forward to the
 * engine's operations table, with raw scans passing through one pair of buffers: pack or fill,
 * scan, then unpack.
 */
#include "TarvikARMTargetInterface.h"

#include "HException.h"
#include "PropertyClass.h"
#include "PropertyValueList.h"
#include "TargetInterfacePropertyValue.h"
#include "TargetInterfaceHelperFunctions.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "TarvikARM11DebugInterface.h"
#include "TarvikARMDIDebugInterface.h"
#include "TarvikARMXScaleDebugInterface.h"
#include "SystemMacros.h"

#include <QFileInfo>
#include "TarvikARMv7ARDebugInterface.h"
#include "TarvikARMv7MDebugInterface.h"

TarvikARMTargetInterface::TarvikARMTargetInterface(const char *name, TargetInterfaceHelperFunctions *helper_,
                                                   ARMTargetInterfaceHelperFunctions *armHelper)
    : ARMHardwareTargetInterface(name, helper_, armHelper)
{
  ARMD_resetOperations(&engine);
  // Each call appends to classes, so a classes.back() line after it refers to the property just
  // made. Putting another make between the two would move the suffix or read-only mark to the
  // wrong property.
  auto make = [this](PropertyClass *p, std::unique_ptr<TargetInterfacePropertyValue> &value) {
    classes.emplace_back(p);
    value = std::make_unique<TargetInterfacePropertyValue>(p);
  };
  const QString page;
  make(new PropertyClass(QStringLiteral("jtagDivider"), PropertyClass::IntegerRange, 1, 255, page,
                         QStringLiteral("JTAG"), QStringLiteral("JTAG Clock Divider"),
                         QStringLiteral("The amount to divide the JTAG clock frequency."), 1),
       jtagDividerValue);
  make(new PropertyClass(
           QStringLiteral("fastMemoryAccessesEnabled"), page, QStringLiteral("Target"),
           QStringLiteral("Fast Memory Accesses"),
           QStringLiteral(
               "Specifies whether fast memory accesses should be used for ARM7, ARM9 and Cortex-M3 targets. With this "
               "option set to <b>Yes</b> the target interface will not wait for a memory access to complete before "
               "moving onto the next - this means it relies on the JTAG interface being slower than the memory "
               "interface. If your target is running slowly, or has slow memory you may experience problems reading "
               "from or writing to memory with this option enabled in which case you should set this option to "
               "<b>No</b>. The default setting of this property on this target interface is <b>Yes</b>, this is "
               "because the implementation of slow memory accesses is considerably slower than fast accesses on this "
               "target interface - if you experience problems reading from or writing to memory you may find you "
               "achieve better performance by reducing the JTAG clock frequency using the <b>JTAG Clock "
               "Divider</b> property rather than disabling this option."),
           false),
       fastMemoryValue);
  make(new PropertyClass(QStringLiteral("memoryAccessTimeout"), PropertyClass::IntegerRange, 0, 50000, page,
                         QStringLiteral("Target"), QStringLiteral("Memory Access Timeout"),
                         QStringLiteral("The timeout period for memory accesses in milliseconds."), 1000),
       timeoutValue);
  classes.back()->setSuffix(QStringLiteral("ms"));
  make(new PropertyClass(QStringLiteral("interfaceVersion"), PropertyClass::String, page, QStringLiteral("Interface"),
                         QStringLiteral("Version"), QStringLiteral("The target interface version number.")),
       versionValue);
  // Read-only to the user: connect fills it from the engine and disconnect empties it.
  classes.back()->setReadOnly(true);
  make(new PropertyClass(QStringLiteral("swoSpeed"), PropertyClass::IntegerRange, 0, 6000000, page,
                         QStringLiteral("Trace"), QStringLiteral("SWO Speed"),
                         QStringLiteral("The required SWO speed (0 for maximum supported)."), 0),
       swoSpeedValue);
  classes.back()->setSuffix(QStringLiteral("Hz"));
  classes.back()->setSpecialValue(QStringLiteral("Best Possible"));
  make(new PropertyClass(QStringLiteral("traceBufferSize"), PropertyClass::IntegerRange, 0, 65536, page,
                         QStringLiteral("Trace"), QStringLiteral("Trace Buffer Size"),
                         QStringLiteral("The size of the trace buffer."), 65536),
       traceBufferValue);
  classes.back()->setSuffix(QStringLiteral("Bytes"));
  make(new PropertyClass(QStringLiteral("currentSwoSpeed"), PropertyClass::IntegerRange, 0, 6000000, page,
                         QStringLiteral("Trace"), QStringLiteral("Current SWO Speed"),
                         QStringLiteral("The current SWO speed."), 0),
       currentSwoSpeedValue);
  classes.back()->setSuffix(QStringLiteral("Hz"));
  // The granted speed arrives through the swoGranted callback set in createDebugInterface, not
  // from the user; the current buffer size below works the same way.
  classes.back()->setReadOnly(true);
  make(new PropertyClass(QStringLiteral("currentTraceBufferSize"), PropertyClass::IntegerRange, 0, 65536, page,
                         QStringLiteral("Trace"), QStringLiteral("Current Trace Buffer Size"),
                         QStringLiteral("The current size of the trace buffer."), 0),
       currentTraceBufferValue);
  classes.back()->setSuffix(QStringLiteral("Bytes"));
  classes.back()->setReadOnly(true);
}

// Defined here, where TargetInterfacePropertyValue is a complete type, as the unique_ptr members
// need in order to delete their objects.
TarvikARMTargetInterface::~TarvikARMTargetInterface() = default;

// The list depends on the current state: the requested trace settings need SWO support, the
// version needs a connection, and the granted trace values need both. The adapter's own properties
// go in ahead of the base class's.
void TarvikARMTargetInterface::propertyValues(PropertyValueList &list)
{
  list.appendUnique(jtagDividerValue.get());
  list.appendUnique(fastMemoryValue.get());
  list.appendUnique(timeoutValue.get());
  if (swoSupported()) {
    list.appendUnique(swoSpeedValue.get());
    list.appendUnique(traceBufferValue.get());
  }
  if (isConnected()) {
    list.appendUnique(versionValue.get());
    if (swoSupported()) {
      list.appendUnique(currentSwoSpeedValue.get());
      list.appendUnique(currentTraceBufferValue.get());
    }
  }
  ARMHardwareTargetInterface::propertyValues(list);
}

// Gives at least 1 whatever the property holds: toInt turns text that is not a number into 0, and
// 0 or a negative number becomes 1. fillAdapterConfiguration relies on this when it casts the
// result to unsigned.
int TarvikARMTargetInterface::jtagDivider()
{
  const int d = jtagDividerValue->propertyValue().toInt();
  return d <= 0 ? 1 : d;
}

// Only 0 is replaced here; a negative divider is passed on to the property and is caught when
// jtagDivider reads it.
void TarvikARMTargetInterface::setJTAGDivider(int divider)
{
  jtagDividerValue->setPropertyValue(QString::number(divider == 0 ? 1 : divider));
}

void TarvikARMTargetInterface::setFastMemoryAccesses(bool on)
{
  fastMemoryValue->setPropertyValue(on ? QStringLiteral("Yes") : QStringLiteral("No"));
}

// The comparison is exact, so text other than "Yes" counts as off.
bool TarvikARMTargetInterface::fastMemoryAccesses() { return fastMemoryValue->propertyValue() == QLatin1String("Yes"); }

int TarvikARMTargetInterface::memoryAccessTimeout() { return timeoutValue->propertyValue().toInt(); }

QString TarvikARMTargetInterface::interfaceVersion() const { return versionValue->propertyValue(); }

void TarvikARMTargetInterface::connect(const QString &connection, bool identify)
{
  // The adapter's configuration (made when it opens) depends on the kind
  // of debug logic.
  debugInterfaceType =
      debugInterfaceTypeFor(projectProperty(debugInterfaceTypeClass, false), helpers ? helpers->coreType() : 0);
  // The version can be asked for only after this returns. If it throws, the version property is
  // left as it was.
  ARMHardwareTargetInterface::connect(connection, identify);
  int major = 0, minor = 0;
  // Both numbers start at 0, so an engine that leaves them alone shows "0.0". With 1, 4 and the
  // text "probe" the property becomes "1.4 - probe"; a null or empty text adds no suffix.
  const char *text = engine.operations.ARMD_getVersion(&engine, &major, &minor);
  QString version = QString::number(major) + "." + QString::number(minor);
  if (text && *text)
    version += QStringLiteral(" - ") + QString::fromUtf8(text);
  versionValue->setPropertyValue(version);
}

void TarvikARMTargetInterface::disconnect()
{
  // Cleared before the base class disconnects, so the old version is gone even if that call
  // throws.
  versionValue->setPropertyValue(QString());
  ARMHardwareTargetInterface::disconnect();
}

// Builds the flags from nothing on each call, using debugInterfaceType, the properties and the
// wire protocol, so debugInterfaceType must be up to date first. Only the flags and the four pad
// counts are written; other fields keep what the caller's ARMDConfig holds.
void TarvikARMTargetInterface::fillAdapterConfiguration(ARMDConfig *config)
{
  uint32_t flags = 0;
  if (debugInterfaceType == 2)
    flags |= 0x2;
  // Type 7 gets the same 0x2 bit as type 2, plus 0x100000.
  if (debugInterfaceType == 7)
    flags |= 0x100002;
  if (fastMemoryAccesses())
    flags |= ARMD_FastMemory;
  if (debugInterfaceType != 0)
    flags |= 0x10;
  if (debugInterfaceType == 4)
    flags |= ARMD_LongIR;
  if (!usesJTAG())
    flags |= ARMD_SWDMode;
  // The divider sits in bits 8 to 15: 4 gives 0x0400 and 255 gives 0xFF00. The modulo keeps a
  // larger number from spilling into the flags above bit 15.
  flags |= uint32_t(jtagDivider() % 256) << 8;
  config->configFlags = flags;
  // A null helper or a value that is not a number counts as 0, which describes a chain with no
  // other devices on that side of the target.
  auto number = [this](const char *name) {
    return helper ? helper->projectPropertyByName(QString::fromLatin1(name), true, QString()).toInt() : 0;
  };
  config->postIRBits = number("arm_linker_jtag_pad_post_ir");
  config->preIRBits = number("arm_linker_jtag_pad_pre_ir");
  config->postDRDevices = number("arm_linker_jtag_pad_post_dr");
  config->preDRDevices = number("arm_linker_jtag_pad_pre_dr");
}

// Returns 0 when there is no IDCODE to be had this way. No instruction scan may come between the
// reset and the read, since it would replace the instruction the reset selected.
uint32_t TarvikARMTargetInterface::adapterIdcode()
{
  // After a TAP reset every device presents its IDCODE register (or its
  // bypass bit); with devices between the target and TDO their IDCODEs
  // would come first, and the pads count them as bypass bits.
  if (!usesJTAG() || engine.postDRDevices != 0)
    return 0;
  engine.operations.ARMD_resetTAP(&engine);
  engine.operations.ARMD_runTestIdle(&engine);
  return engine.operations.ARMD_readDR32(&engine);
}

void TarvikARMTargetInterface::adapterDebugInterfaceChanged(int type)
{
  // Stored first because fillAdapterConfiguration reads the member. The whole configuration is
  // then sent again, so a change from type 3 to type 4, for example, turns ARMD_LongIR on.
  debugInterfaceType = type;
  ARMDConfig config;
  fillAdapterConfiguration(&config);
  engine.operations.ARMD_configure(&engine, &config);
}

void TarvikARMTargetInterface::setMaximumJTAGFrequency(uint32_t frequency)
{
  // A zero result from the engine means the speed was not set, and is reported as an exception.
  if (!engine.operations.ARMD_setSpeed(&engine, frequency))
    throw HException("cannot set maximum JTAG frequency using this target interface");
}

// Does not return: it throws with or without a reason. "Cannot open" with the engine message "no
// device" becomes "Cannot open: no device".
void TarvikARMTargetInterface::throwOpenError(const QString &message)
{
  if (engine.errorMessage) {
    const QString reason = QString::fromUtf8(engine.errorMessage);
    // The text is already copied into reason. Clearing the pointer keeps a later failure from
    // being reported with this one's reason.
    engine.errorMessage = nullptr;
    throw HException(message + ": " + reason);
  }
  throw HException(message);
}

namespace {
// The name a target shows for an ARM7/ARM9 core: the project's core, else
// the part number of the IDCODE.
QString legacyCoreName(int coreType, uint32_t idcode)
{
  switch (coreType) {
  case 1: return QStringLiteral("ARM7TDMI");
  case 2: return QStringLiteral("ARM7TDMI-S");
  case 3: return QStringLiteral("ARM720T");
  case 4: return QStringLiteral("ARM920T");
  case 5: return QStringLiteral("ARM946E-S");
  case 6: return QStringLiteral("ARM966E-S");
  case 8: return QStringLiteral("ARM926EJ-S");
  // Covers core types without a case above, such as 0 and 7. The IDCODE is padded to eight hex
  // digits, so 0x1234 shows as "ARM core 0x00001234".
  default: return QStringLiteral("ARM core 0x%1").arg(idcode, 8, 16, QLatin1Char('0'));
  }
}
} // namespace

QString TarvikARMTargetInterface::xscaleHandlerFile()
{
  // The handler of the targets directory; beside the programs' tree when
  // the targets directory has none.
  SystemMacros *macros = SystemMacros::instance();
  const QString names[] = {QStringLiteral("$(TargetsDir)/XScale/Release/XScaleDebugHandler.bin"),
                           QStringLiteral("$(TolmDir)/targets/XScale/Release/XScaleDebugHandler.bin")};
  if (!macros)
    return names[0];
  // Remembers the first non-empty expansion. When neither file exists the caller still gets that
  // path, normally the one in the targets directory, rather than an empty string.
  QString first;
  for (const QString &name : names) {
    const QString path = macros->expandMacros(SystemMacros::MacroMap(), name, false, true);
    if (first.isEmpty())
      first = path;
    if (QFileInfo::exists(path))
      return path;
  }
  return first;
}

// Types 0, 1, 2 and 7 give the ARM7/ARM9 interface, 3 and 4 XScale, 6 ARM11, and 5 an ARMv7-A/R or
// ARMv7-M interface chosen by core type. A null result means the combination has no interface
// here, while a failed connection throws. The result is a raw pointer that is not kept here, so it
// passes to the caller. It works on this object's engine and must not be used after this object is
// gone.
ARMDebugInterface *TarvikARMTargetInterface::createDebugInterface(int type, int coreType)
{
  const ARMv7MDebugInterface::Host host = debugHost();
  TarvikADIv5DebugInterface::Host adiHost;
  adiHost.logText = host.output;
  // Read once at this point; these lines do not carry a later change of the property to an
  // interface that already exists.
  adiHost.memoryAccessTimeout = memoryAccessTimeout();
  // Made, then connected; a failing connect takes the interface with it.
  auto connected = [this](auto *d) -> ARMDebugInterface * {
    try {
      d->connect(true, connectWithReset);
    } catch (...) {
      delete d;
      throw;
    }
    return d;
  };
  if (type == 0 || type == 1 || type == 2 || type == 7) {
    ARMDIDebugInterface::Host legacy;
    legacy.output = host.output;
    legacy.idle = host.idle;
    legacy.stopTimeoutMs = host.stopTimeoutMs;
    // This choice decides the wire format: TarvikARMDIDebugInterface uses the 67-bit chain 1 for
    // its ARM9 types. The core type set next matters too, as CP15 is reached through chain 15 only
    // when it is 8.
    legacy.debugInterfaceType = type;
    legacy.coreType = coreType;
    legacy.breakpointAt = [this](uint32_t address) { return findBreakpoint(address, 0) != nullptr; };
    // The project's stop, debug handler and monitor-mode options.
    legacy.stopUsingDBGRQ = stopUsingDBGRQ;
    legacy.monitorModeMemory = monitorModeMemory;
    // The setting has more than two states as far as this test goes: only 2 turns the handler on,
    // and 1 passes false just as 0 does.
    legacy.useDebugHandler = useDebugHandler == 2;
    legacy.monitorModeDebug = monitorModeDebug;
    legacy.handlerFile = debugHandlerPath;
    legacy.handlerLoadAddress = debugHandlerLoadAddress;
    auto *d = new TarvikARMDIDebugInterface(&engine, legacy);
    connected(d);
    // Has to follow connected, because connect is what fills lastIdcode. If connecting fails, d
    // has been deleted, and the rethrown exception leaves before this line can touch it.
    d->name = legacyCoreName(coreType, d->lastIdcode);
    return d;
  }
  if (type == 3 || type == 4) {
    TarvikARMXScaleDebugInterface::Host xscale;
    xscale.handlerFile = xscaleHandlerPath.isEmpty() ? xscaleHandlerFile() : xscaleHandlerPath;
    xscale.stopTimeoutMs = host.stopTimeoutMs;
    xscale.idle = host.idle;
    xscale.stepTimeoutMs = host.stopTimeoutMs;
    // Looks the core interface up at the time of the step, since the interface being built does
    // not exist yet when this lambda is made.
    xscale.nextInstruction = [this] {
      ARMDebugInterface *core = coreDebugInterface();
      if (!core)
        throw HException("Cannot single step");
      return nextInstructionAddress(*core);
    };
    // PXA27x parts have a 7-bit instruction register.
    if (type == 4)
      engine.configFlags |= ARMD_LongIR;
    else
      engine.configFlags &= ~uint32_t(ARMD_LongIR);
    // ARMD_LongIR has been set or cleared by now, before connect uses the same engine. Clearing it
    // for type 3 matters when an earlier type 4 left it on.
    auto *d = new TarvikARMXScaleDebugInterface(&engine, xscale);
    connected(d);
    return d;
  }
  if (type == 6) {
    ARMv6DebugInterface::Host arm11;
    arm11.output = host.output;
    arm11.idle = host.idle;
    arm11.stopTimeoutMs = host.stopTimeoutMs;
    // Core types outside 9 to 12 are treated as 9. This also keeps the index into names within 0
    // to 3: 11 gives names[2], "ARM1176JZ-S", and 40 gives names[0].
    arm11.coreType = coreType >= 9 && coreType <= 12 ? coreType : 9;
    auto *d = new TarvikARM11DebugInterface(&engine, arm11);
    connected(d);
    static const char *const names[] = {"ARM1136J-S", "ARM1136JF-S", "ARM1176JZ-S", "ARM1176JZF-S"};
    d->name = QString::fromLatin1(names[arm11.coreType - 9]);
    return d;
  }
  if (type != 5)
    return nullptr;
  const bool arProfile = coreType == 19 || coreType == 20 || coreType == 22 || coreType == 24 || coreType == 25;
  if (arProfile) {
    ARMv7ARDebugInterface::Host ar;
    ar.output = host.output;
    ar.idle = host.idle;
    ar.stopTimeoutMs = host.stopTimeoutMs;
    ar.coreType = coreType;
    ar.setNSRST = [this](int level) { engine.operations.ARMD_setNSRST(&engine, level); };
    // The debug port here; the hardware target's connect identifies the core.
    auto *d = new TarvikARMv7ARDebugInterface(&engine, adiHost, ar);
    // The connected helper would call connect on the interface itself, so its clean-up is repeated
    // here around the port's connect.
    try {
      d->port().connect(true, connectWithReset);
    } catch (...) {
      delete d;
      throw;
    }
    return d;
  }
  // A core type in neither profile list, such as 21 or 23, ends in a null result.
  const bool mProfile = (coreType >= 13 && coreType <= 18) || coreType == 26 || coreType == 27;
  if (!mProfile)
    return nullptr;
  auto *m = new TarvikARMv7MDebugInterface(&engine, host, adiHost);
  // The class-qualified calls bypass virtual dispatch, so these hooks run the
  // ARMHardwareTargetInterface versions even if a derived class overrides them.
  m->beginDebugAccess = [this] { ARMHardwareTargetInterface::beginDebugAccess(); };
  m->endDebugAccess = [this] { ARMHardwareTargetInterface::endDebugAccess(0); };
  // SWO captured by the adapter itself: its grant shows in the current
  // trace properties.
  m->adapterCapturesSWO = swoSupported();
  // The requested size and speed are taken once, here. A speed of 0 asks for the highest supported
  // one, and the callback below reports what was granted.
  m->traceBufferSize = uint32_t(traceBufferValue->propertyValue().toUInt());
  m->adapterSWOSpeed = uint32_t(swoSpeedValue->propertyValue().toUInt());
  m->swoGranted = [this](uint32_t speed, uint32_t size) {
    currentSwoSpeedValue->setPropertyValue(QString::number(speed));
    currentTraceBufferValue->setPropertyValue(QString::number(size));
  };
  m->targetLog = host.output;
  // Comes last so that the hooks and trace settings are in place before connect runs.
  return connected(m);
}

// Starts from the full configuration because ARMD_configure takes it whole, then replaces the
// project's pads with the given ones: IR bits after and before, then DR devices after and before.
// The pads are not stored in this class, so adapterDebugInterfaceChanged goes back to the
// project's values.
void TarvikARMTargetInterface::adapterSelectDevice(int a, int b, int c, int d)
{
  ARMDConfig config;
  fillAdapterConfiguration(&config);
  config.postIRBits = a;
  config.preIRBits = b;
  config.postDRDevices = c;
  config.preDRDevices = d;
  engine.operations.ARMD_configure(&engine, &config);
}

void TarvikARMTargetInterface::closeAdapter()
{
  if (adapterOpen)
    engine.operations.ARMD_close(&engine);
  // Cleared so that a second call does not close the engine again.
  adapterOpen = false;
}

// Writes the outgoing buffer, while unpackScanChain reads the captured one, so results are there
// only after scanIR or scanDR. The leading :: reaches the free function; without it the member of
// the same name would be found.
void TarvikARMTargetInterface::packScanChain(unsigned value, int from, int to) { ::packScanChain(scanBuffer, value, from, to); }

unsigned TarvikARMTargetInterface::unpackScanChain(int from, int to) { return ::unpackScanChain(captureBuffer, from, to); }

void TarvikARMTargetInterface::fillScanChain(bool bit, int from, int to)
{
  // A reversed range, such as from 5 to 4, is empty and changes nothing.
  if (to < from)
    return;
  ::fillScanChain(scanBuffer, bit ? 1 : 0, from, to);
}

void TarvikARMTargetInterface::scanIR(int bits, int count)
{
  // The total is what counts: 3 units of 4 bits need 12 bits of scanBuffer. The check comes before
  // the shift because the engine gets bare pointers with no buffer size.
  if (bits * count > 8 * int(sizeof scanBuffer))
    throw HException("ARMD_shiftInOut scan too long");
  engine.operations.ARMD_shiftInOut(&engine, bits, count, scanBuffer, captureBuffer, 1);
}

void TarvikARMTargetInterface::scanDR(int bits, int count)
{
  if (bits * count > 8 * int(sizeof scanBuffer))
    throw HException("ARMD_shiftInOut scan too long");
  // The final 0 selects the data register, where scanIR passes 1. Both overwrite captureBuffer, so
  // unpack one scan's result before starting the next.
  engine.operations.ARMD_shiftInOut(&engine, bits, count, scanBuffer, captureBuffer, 0);
}

// For driving the pins by hand: set TMS and TDI before clockTCK, since a JTAG TAP samples both on
// the rising edge of TCK.
void TarvikARMTargetInterface::setTMS(bool level) { engine.operations.ARMD_setTMS(&engine, level); }
void TarvikARMTargetInterface::setTDI(bool level) { engine.operations.ARMD_setTDI(&engine, level); }
int TarvikARMTargetInterface::getTDO() { return engine.operations.ARMD_getTDO(&engine); }
void TarvikARMTargetInterface::clockTCK() { engine.operations.ARMD_clockTCK(&engine); }
