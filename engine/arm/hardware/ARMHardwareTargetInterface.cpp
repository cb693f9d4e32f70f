/*
 * Runs an ARM core through a debug adapter: it picks the debug interface from the project's
 * properties and the IDCODE, connects, and then drives run control, breakpoints, memory and
 * coprocessor access. The steps that depend on the adapter or the core family (openAdapter,
 * createDebugInterface, adapterSelectDevice) are left to hooks. prepareConnection copies the
 * properties into fields and must run before connect, which uses them. Each device of the chain
 * has a DeviceContext with its debug interface, registers, breakpoints and run state, and current
 * points to the one in use. Most methods go through current, whose runState is 1 when stopped and
 * 0 when running.
 */
#include "ARMHardwareTargetInterface.h"

#include <QElapsedTimer>
#include <cstring>

#include "ARMArch5SoftwareBreakpoint.h"
#include "ARMDIDebugInterface.h"
#include "ARMIdcodeIdentification.h"
#include "ARMArchitecture.h"
#include "ARMDISoftwareBreakpoint.h"
#include "ARMJumpCalculator.h"
#include "ARMRegisters.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "ARMv7MDebugInterface.h"
#include "AddressRangeList.h"
#include "DebuggerBreakpointFailure.h"
#include "HException.h"
#include "PropertyClass.h"
#include "StepSimulator.h"
#include "TargetInterfaceHelperFunctions.h"

namespace {
const QString kPage = QStringLiteral("Debugging");
const QString kControl = QStringLiteral("Target Control Options");
const QString kDebugger = QStringLiteral("Debugger Options");

// Gives 0 for "Disabled" and for any text it does not know, the empty one included. That is why
// prepareConnection looks for an empty RAM property itself before it calls this.
int softwareBreakpointMode(const QString &text)
{
  if (text == QLatin1String("Permanent"))
    return 1;
  if (text == QLatin1String("Dynamic"))
    return 2;
  return 0;
}
} // namespace

ARMHardwareTargetInterface::ARMHardwareTargetInterface(const char *typeName, TargetInterfaceHelperFunctions *helper_,
                                                       ARMTargetInterfaceHelperFunctions *armHelper)
    : ARMTargetInterface(0xA97F, typeName, helper_, armHelper)
{
  // The class goes into ownClasses whether or not a helper is there; without a helper it is just
  // not registered. The pointer is returned so that the property can be looked up later through
  // its own field.
  auto add = [this](PropertyClass *p) {
    ownClasses.push_back(p);
    if (helper)
      helper->registerProperty(p);
    return p;
  };
  // The default of 500 is repeated in prepareConnection, which uses it when the property's text is
  // not a number; change both together.
  stopTimeoutClass = add(new PropertyClass(QStringLiteral("arm_target_processor_stop_timeout"),
                                           PropertyClass::IntegerRange, 0, 50000, kPage, kControl,
                                           QStringLiteral("Processor Stop Timeout"),
                                           QStringLiteral("The timeout period for stopping the processor in milliseconds."),
                                           500));
  stopTimeoutClass->setSuffix(QStringLiteral("ms"));
  tapResetScriptClass = add(new PropertyClass(QStringLiteral("target_TAP_reset_script"), PropertyClass::String, kPage,
                                              QStringLiteral("Target Script Options"),
                                              QStringLiteral("TAP Reset Script"),
                                              QStringLiteral("The script that is executed when the TAP is reset.")));
  // The position in this list is not the type number used elsewhere: "ARM11" stands at index 4
  // here but is type 6 in debugInterfaceTypeFor. The names must be spelled as in that table, or a
  // choice falls through to the core type's default.
  debugInterfaceTypeClass = add(new PropertyClass(
      QStringLiteral("arm_target_debug_interface_type"), PropertyClass::Enumeration,
      QStringList{"Default", "ARM7DI", "ARM7TDI", "ARM9TDI", "ARM11", "XScale", "XScale7BitIR", "ADIv5", "Feroceon"},
      kPage, kControl, QStringLiteral("ARM Debug Interface"),
      QStringLiteral("Specifies the type of debug interface the target has. The options are:<ul> <li>Default - Select "
                     "debug interface based on CPU core type</li> <li>ARM7TDI - ARM7TDMI/ARM7TDMI-S/ARM720T</li> "
                     "<li>ARM9TDI - ARM920T/ARM946E-S/ARM966E-S/ARM968E-S/ARM926EJ-S</li> <li>ARM11 - "
                     "ARM1136J-S/ARM1136JF-S/ARM1176JZ-S/ARM1176JZF-S</li> <li>XScale - PXA25x</li> <li>XScale7BitIR "
                     "- PXA27x</li> <li>ADIv5 - Cortex-A/Cortex-M/Cortex-R</li> <li>Feroceon - Marvell ARM9E</li></ul>"),
      QStringLiteral("Default")));
  interfaceTypeClass = add(new PropertyClass(
      QStringLiteral("arm_target_interface_type"), PropertyClass::Enumeration, QStringList{"Default", "JTAG", "SWD"},
      kPage, kControl, QStringLiteral("Target Interface Type"),
      QStringLiteral("Specifies the type of interface the target has. The options are:<ul> <li>Default - Select "
                     "target interface type based on CPU core type and SWO usage</li> <li>JTAG - Use JTAG "
                     "interface</li> <li>SWD - Use SWD interface</li></ul>"),
      QStringLiteral("Default")));
  // Zero means that connect does not set a speed at all. Any other value makes connect call
  // setMaximumJTAGFrequency, which throws here unless a derived class overrides it.
  interfaceSpeedClass = add(new PropertyClass(QStringLiteral("arm_target_interface_speed"), PropertyClass::IntegerRange,
                                              0, 1000000000, kPage, kControl,
                                              QStringLiteral("Target Interface Clock Speed"),
                                              QStringLiteral("The maximum JTAG/SWD clock frequency in Hz."), 0));
  interfaceSpeedClass->setSuffix(QStringLiteral("Hz"));
  interfaceSpeedClass->setSpecialValue(QStringLiteral("Best Possible"));
  readOnlyBreakpointsClass = add(new PropertyClass(
      QStringLiteral("arm_target_read_only_software_breakpoints"), PropertyClass::Enumeration,
      QStringList{"Disabled", "Permanent", "Dynamic"}, kPage, kDebugger, QStringLiteral("Flash Software Breakpoints"),
      QStringLiteral("Specifies how software breakpoints set in read-only (Flash) memory are handled. Options are "
                     "<b>Disabled</b> (no software breakpoints used), <b>Permanent</b> (software breakpoints are set "
                     "permanently on download), and <b>Dynamic</b> (software breakpoints are set and cleared as "
                     "required)."),
      QStringLiteral("Disabled")));
  readWriteBreakpointsClass = add(new PropertyClass(
      QStringLiteral("arm_target_read_write_software_breakpoints"), PropertyClass::Enumeration,
      QStringList{"Disabled", "Permanent", "Dynamic"}, kPage, kDebugger, QStringLiteral("RAM Software Breakpoints"),
      QStringLiteral("Specifies software breakpoints set in read-write memory are handled. Options are "
                     "<b>Disabled</b> (no software breakpoints used), <b>Permanent</b> (software breakpoints are set "
                     "permanently on download), and <b>Dynamic</b> (software breakpoints are set and cleared as "
                     "required)."),
      QStringLiteral("Dynamic")));
  // "PC Sampling" and "None" both become trace interface code 4 in prepareConnection; the first
  // four names become 0 to 3 in this order.
  traceInterfaceTypeClass = add(new PropertyClass(
      QStringLiteral("arm_target_trace_interface_type"), PropertyClass::Enumeration,
      QStringList{"SWO", "TracePort", "ETB", "MTB", "PC Sampling", "None"}, kPage,
      QStringLiteral("Target Trace Options"), QStringLiteral("Trace Interface Type"),
      QStringLiteral("Specifies the type of trace interface the target has. The options are:<ul> <li>SWO - Use "
                     "asynchronous SWO trace interface.</li> <li>TracePort - Use synchronous parallel trace "
                     "interface.</li> <li>ETB - Use on-chip embedded trace buffer.</li> <li>MTB - Use on-chip MTB - "
                     "Cortex-M0+ only.</li> <li>PC Sampling - sample the PC.</li> <li>None</li></ul>"),
      QStringLiteral("None"), -100));
  etmTraceIdClass = add(new PropertyClass(QStringLiteral("arm_target_etm_trace_id"), PropertyClass::IntegerRange, 0,
                                          111, kPage, QStringLiteral("Target Trace Options"),
                                          QStringLiteral("ETM TraceID"),
                                          QStringLiteral("Specifies the traceID of the ETM - zero disables usage."), 1));
  etmTraceIdClass->setSpecialValue(QStringLiteral("Disabled"));
  addTraceProperties();
  stopUsingDBGRQClass = add(new PropertyClass(
      QStringLiteral("arm_target_stop_cpu_using_dbgrq"), kPage, kControl, QStringLiteral("Stop CPU Using DBGRQ"),
      QStringLiteral("Specifies whether the CPU should be stopped by asserting DBGRQ rather than by using breakpoints."),
      false));
  debugHandlerPathClass = add(new PropertyClass(
      QStringLiteral("arm_target_debug_handler_file_path"), PropertyClass::ProjFileName, kPage, kControl,
      QStringLiteral("Debug Handler File Path"),
      QStringLiteral("The file path to the debug handler to use, this entry should be blank if no debug handler is "
                     "required. This property will have macro expansion applied to it.")));
  debugHandlerLoadAddressClass = add(new PropertyClass(
      QStringLiteral("arm_target_debug_handler_load_address"), PropertyClass::String, kPage, kControl,
      QStringLiteral("Debug Handler Load Address"), QStringLiteral("The address to load the debug handler.")));
  useDebugHandlerClass = add(new PropertyClass(QStringLiteral("arm_target_use_debug_handler"),
                                               PropertyClass::Enumeration, QStringList{"Default", "No", "Yes"}, kPage,
                                               kControl, QStringLiteral("Use Debug Handler"),
                                               QStringLiteral("Specifies whether to use a debug handler."),
                                               QStringLiteral("Default")));
  monitorModeDebugClass = add(new PropertyClass(
      QStringLiteral("arm_target_monitor_mode_debug"), kPage, kControl, QStringLiteral("Monitor Mode Debug"),
      QStringLiteral("Specifies whether the debug handler is a monitor mode debug handler."), false));
  monitorModeMemoryClass = add(new PropertyClass(
      QStringLiteral("arm_target_monitor_mode_memory"), kPage, kControl, QStringLiteral("Monitor Mode Memory"),
      QStringLiteral("Specifies whether to use monitor mode memory accesses."), false));
  // The text is parsed by coprocessorFromRAM with the base taken from its prefix, so "0x20000000"
  // is read as hexadecimal. When it is blank, coprocessor access has just the debug interface's
  // own way.
  coprocessorExecuteAddressClass = add(new PropertyClass(
      QStringLiteral("arm_target_coprocessor_execute_address"), PropertyClass::String, kPage, kControl,
      QStringLiteral("Coprocessor Instruction Execution Address"),
      QStringLiteral("Specifies the address of read/write memory that the debugger can use to execute coprocessor "
                     "instructions.")));
  doNotUseBKPTClass = add(new PropertyClass(
      QStringLiteral("arm_target_do_not_use_bkpt"), kPage, kControl, QStringLiteral("Do Not Use bkpt Instruction"),
      QStringLiteral("Specifies that the bkpt instructions should not be used when setting software breakpoints on "
                     "ARM architectures that support the instruction."),
      false));
  connectWithResetClass = add(new PropertyClass(
      QStringLiteral("arm_target_connect_with_reset"), kPage, kControl, QStringLiteral("Connect With Reset"),
      QStringLiteral("Hold the target in hardware reset on connect and stops the target. This requires the nSRST "
                     "signal to be connected and the target debug hardware to work when in reset."),
      false));
}

ARMHardwareTargetInterface::~ARMHardwareTargetInterface() = default;

// The target's own begin comes first, then that of an ARM7/ARM9 style debug interface. Other debug
// interfaces are not told here, and the result is the base class's alone.
int ARMHardwareTargetInterface::debugBegin()
{
  const int result = ARMTargetInterface::debugBegin();
  if (auto *d = dynamic_cast<ARMDIDebugInterface *>(coreDebugInterface()))
    d->debugBegin();
  return result;
}

// A project script replaces the adapter's TAP reset and is not run in addition to it, so the
// script has to do the whole reset.
void ARMHardwareTargetInterface::resetTAP()
{
  const QString script = projectProperty(tapResetScriptClass, false);
  if (!script.isEmpty()) {
    executeScript(QStringLiteral("Executing loader reset script"), script);
    return;
  }
  TargetJTAGInterface::resetTAP();
}

// The default for adapters that cannot set their clock. connect calls it for a nonzero
// interfaceSpeed, so the throw ends the connection attempt.
void ARMHardwareTargetInterface::setMaximumJTAGFrequency(uint32_t)
{
  throw HException("cannot set maximum JTAG frequency using this target interface");
}

// A named interface wins over the core type. "Default", an empty text or an unknown name falls
// through to the core ranges: core 16 gives 5 (ADIv5), but core 16 with the text "ARM9TDI" gives
// 2.
int ARMHardwareTargetInterface::debugInterfaceTypeFor(const QString &text, int coreType)
{
  // The index is the type number, so this table and the one in debugInterfaceTypeName must keep
  // the same order and length.
  static const char *const names[] = {"ARM7DI", "ARM7TDI", "ARM9TDI", "XScale", "XScale7BitIR", "ADIv5", "ARM11",
                                      "Feroceon"};
  for (int i = 0; i < 8; ++i)
    if (text == QLatin1String(names[i]))
      return i;
  if (coreType >= 1 && coreType <= 3)
    return 1;
  if (coreType >= 4 && coreType <= 8)
    return 2;
  if (coreType >= 9 && coreType <= 12)
    return 6;
  if (coreType >= 13 && coreType <= 27)
    return 5;
  if (coreType == 28)
    return 3;
  // Reached for core type 0 (none named) and for numbers above 28: ARM7TDI is assumed.
  return 1;
}

QString ARMHardwareTargetInterface::debugInterfaceTypeName(int type)
{
  static const char *const names[] = {"ARM7DI", "ARM7TDI", "ARM9TDI", "XScale", "XScale7BitIR", "ADIv5", "ARM11",
                                      "Feroceon"};
  return type >= 0 && type < 8 ? QString::fromLatin1(names[type]) : QStringLiteral("unknown");
}

// Settles core and debug interface from the project's choice and the IDCODE, working from its
// arguments alone. It reports through the result: warning for a conflict with an explicit choice,
// note when the IDCODE changed something, and failureDetail for connect to append if no debug
// interface can be made.
ARMHardwareTargetInterface::CoreChoice ARMHardwareTargetInterface::chooseCore(uint32_t idcode, int chosenCore,
                                                                              bool coreChosen,
                                                                              const QString &interfaceText,
                                                                              const QString &chosenCoreName)
{
  CoreChoice c;
  // The project's choice is the starting point and stands as it is when no IDCODE was read or the
  // IDCODE is not a known one.
  c.coreType = chosenCore;
  c.debugInterfaceType = debugInterfaceTypeFor(interfaceText, chosenCore);
  if (idcode == 0)
    return c; // nothing read
  const QString hex = QString::asprintf("0x%08x", idcode);
  // Core type 0 is no choice, even when the caller says that one was made.
  const bool coreGiven = coreChosen && chosenCore != 0;
  // Just the eight real interface names count as given. "Default" and an empty text match none of
  // them and leave the decision to the core and the IDCODE.
  bool interfaceGiven = false;
  for (int type = 0; type < 8; ++type)
    interfaceGiven = interfaceGiven || interfaceText == debugInterfaceTypeName(type);
  auto described = [](const QString &core, int type) {
    return core.isEmpty() ? QStringLiteral("a core on the ") + debugInterfaceTypeName(type) +
                                QStringLiteral(" debug interface")
                          : core + QStringLiteral(" (") + debugInterfaceTypeName(type) +
                                QStringLiteral(" debug interface)");
  };
  // Built before the choice is changed below, so the messages name what the project asked for and
  // not what came out.
  const QString expected = described(chosenCoreName, c.debugInterfaceType);
  const ARMIdcodeIdentification id(idcode);
  // An unknown IDCODE is no reason to warn, since the connection may well succeed; the detail is
  // seen if making the debug interface fails.
  if (!id.known()) {
    c.failureDetail = QStringLiteral("IDCODE ") + hex + QStringLiteral(" read, ") + expected + QStringLiteral(" expected");
    return c;
  }
  const int idType = id.debugInterfaceType();
  // An IDCODE that lists no cores is compared by debug interface instead: chosen core 16 implies
  // type 5, so it agrees with an IDCODE of type 5 and disagrees with one of type 2.
  const bool coreAgrees = chosenCore == 0 ||
                          (id.coreTypes().empty() ? debugInterfaceTypeFor(QString(), chosenCore) == idType
                                                  : id.allowsCore(chosenCore));
  const QString named = described(id.name(), idType);
  // The core: the chosen one, else the IDCODE's (a guessed core the part
  // may be stays, being the more precise).
  if (!coreGiven && !id.coreTypes().empty() && !id.allowsCore(chosenCore))
    c.coreType = id.coreTypes().front();
  // A named interface is kept whatever the IDCODE says. Otherwise the IDCODE decides, unless it
  // contradicts an explicitly chosen core: with core 5 chosen and an IDCODE of type 5 that does
  // not allow it, the type comes from the core and is 2.
  if (interfaceGiven)
    c.debugInterfaceType = debugInterfaceTypeFor(interfaceText, c.coreType);
  else if (coreAgrees || !coreGiven)
    c.debugInterfaceType = idType;
  else
    c.debugInterfaceType = debugInterfaceTypeFor(QString(), c.coreType);
  // Explicit choices alone can disagree. A guessed core that was replaced by the IDCODE's ends in
  // the note below, not in a warning.
  const bool disagrees = (coreGiven && !coreAgrees) || (interfaceGiven && c.debugInterfaceType != idType);
  if (disagrees) {
    c.warning = QStringLiteral("warning: IDCODE ") + hex + QStringLiteral(" names ") + named +
                QStringLiteral("; connecting to the chosen ") + expected;
    c.failureDetail = QStringLiteral("IDCODE ") + hex + QStringLiteral(" read names ") + named + QStringLiteral(", ") +
                      expected + QStringLiteral(" expected");
  } else if (c.coreType != chosenCore || c.debugInterfaceType != debugInterfaceTypeFor(interfaceText, chosenCore)) {
    c.note = QStringLiteral("IDCODE ") + hex + QStringLiteral(" names ") + named;
  }
  return c;
}

// An idcode of 0 leaves out the part about what was read. connect uses this when it is going to
// append its own text about the IDCODE.
QString ARMHardwareTargetInterface::noDebugInterfaceText(int debugInterfaceType, int coreType, uint32_t idcode)
{
  // What was asked for: the core (or, when none is named, the architecture
  // the program was built for) on the debug interface; and what the chain
  // said, where it said something.
  QString core = coreType && helpers ? helpers->coreTypeName(coreType) : QString();
  // The number stands in when there is a core type but no name for it.
  if (core.isEmpty() && coreType)
    core = QStringLiteral("core type %1").arg(coreType);
  if (core.isEmpty()) {
    const int architecture = helpers ? helpers->architecture() : 0;
    core = architecture ? QStringLiteral("an ARM") + QString::fromLatin1(architectureName(architecture)) +
                              QStringLiteral(" core with no core type named (arm_core_type)")
                        : QStringLiteral("a core with no core type named (arm_core_type)");
  }
  // identificationFailureText takes this sentence apart again: it strips the opening words and
  // cuts after the first " debug interface". A change of wording here has to be followed there.
  QString text = QStringLiteral("No ARM debug interface for ") + core + QStringLiteral(" on the ") +
                 debugInterfaceTypeName(debugInterfaceType) + QStringLiteral(" debug interface");
  if (idcode) {
    const ARMIdcodeIdentification id(idcode);
    text += QString::asprintf(": IDCODE 0x%08x read", idcode);
    if (id.known())
      text += QStringLiteral(" names ") + (id.name().isEmpty() ? QStringLiteral("a core on the ") : id.name() + QStringLiteral(" on the ")) +
              debugInterfaceTypeName(id.debugInterfaceType()) + QStringLiteral(" debug interface");
  }
  return text;
}

// Adds what was expected to the debug interface's mismatch message; other messages pass through
// unchanged. The result reads "<message>; <core> on the ADIv5 debug interface expected, IDCODE
// 0x... read names ...".
QString ARMHardwareTargetInterface::identificationFailureText(const QString &said, int debugInterfaceType, int coreType,
                                                              uint32_t idcode)
{
  // The debug interface found another core than the one it was made for:
  // say which was expected, and where that came from.  A core nobody named
  // (no project, no -setprop) came from the program file's architecture,
  // and no project property is to blame.
  static const QString mismatch = QStringLiteral("Detected core type doesn't agree with debug interface type project property");
  if (!said.startsWith(mismatch))
    return said;
  // With no helpers the core counts as chosen, as it does in connect, and the message goes on
  // naming the project property.
  const bool chosen = !helpers || helpers->coreTypeChosen();
  QString text = said;
  if (!chosen)
    text.replace(0, int(mismatch.size()),
                 QStringLiteral("Detected core type doesn't agree with the program file's architecture"));
  QString expected = noDebugInterfaceText(debugInterfaceType, coreType, idcode);
  const QString lead = QStringLiteral("No ARM debug interface for ");
  if (expected.startsWith(lead))
    expected.remove(0, int(lead.size()));
  // The first match ends the expected part; a later one would belong to what the IDCODE names. 16
  // is the length of " debug interface", so the cut falls right behind it.
  const int on = expected.indexOf(QStringLiteral(" debug interface"));
  QString rest = on >= 0 ? expected.mid(on + 16) : QString();
  // What was read follows the word "expected" in the final sentence, so its colon becomes a comma.
  if (rest.startsWith(QStringLiteral(": ")))
    rest.replace(0, 1, QStringLiteral(","));
  if (on >= 0)
    expected.truncate(on + 16);
  return text + QStringLiteral("; ") + expected + QStringLiteral(" expected") + rest;
}

// Gives the mask a new device context starts with. setVectorCatch can replace it later, and go
// hands the mask to the debug interface before each run. An architecture that is not one of the
// named M profiles, or 0 without helpers, gets the last value.
uint32_t ARMHardwareTargetInterface::initialVectorCatchMask(int architecture)
{
  if (architecture == v7M || architecture == v7EM || architecture == v8M_Mainline)
    return 0x7F0;
  if (architecture == v6M || architecture == v8M_Baseline)
    return 0x400;
  return 0x1B;
}

void ARMHardwareTargetInterface::selectDevice(int irPre, int irPost, int drPre, int drPost)
{
  adapterSelectDevice(irPre, irPost, drPre, drPost);
}

bool ARMHardwareTargetInterface::supportsDeviceType(int code)
{
  return code == ARM7 || code == ARM9 || code == ARM11 || code == ADIv5 || code == XSCALE || code == XSCALE2;
}

// Null both when nothing is connected and when the core is not driven by an ARMv7M debug
// interface, so callers must test it. coreDebugInterface gives the debug interface of whatever
// kind.
ARMv7MDebugInterface *ARMHardwareTargetInterface::debugInterface() const
{
  return current ? dynamic_cast<ARMv7MDebugInterface *>(current->debugInterface.get()) : nullptr;
}

ARMDebugInterface *ARMHardwareTargetInterface::coreDebugInterface() const
{
  return current ? current->debugInterface.get() : nullptr;
}

// Gathers the callbacks through which a Cortex-M debug interface reaches this target. They capture
// this, so the debug interface must not outlive the target. The callbacks look up helper, ranges
// and scripts when they run, while the stop timeout is copied at this moment.
ARMv7MDebugInterface::Host ARMHardwareTargetInterface::debugHost()
{
  ARMv7MDebugInterface::Host host;
  host.output = [this](const QString &line) {
    if (helper)
      helper->message(line);
  };
  host.beginGroup = [this](const QString &title) {
    if (helper)
      helper->beginGroup(title, false, false, false);
  };
  host.endGroup = [this](const QString &result) {
    if (helper)
      helper->endGroup(result);
  };
  host.idle = [this]() { callIdleCallback(); };
  // An address in no known range is reported as not read-only; a write-only range, on the other
  // hand, counts as read-only here.
  host.readOnlyAt = [this](uint32_t address) {
    const AddressRange *r = accessibleRanges().find(address);
    return r && r->access() != AddressRange::ReadWrite;
  };
  host.stopTimeoutMs = processorStopTimeout;
  host.partName = [this]() {
    const QString script = projectProperty(getPartNameScriptClass, false);
    return script.isEmpty() ? QString() : evaluateScript(QStringLiteral("Executing get part name script"), script);
  };
  return host;
}

// Turns a missing connection into an exception. When it returns, current is set too, which is why
// its callers go on to use current without a test of their own.
static ARMDebugInterface &need(ARMDebugInterface *d)
{
  if (!d)
    throw HException("Target not connected");
  return *d;
}

// ---------------------------------------------------------------------------
// Connection

void ARMHardwareTargetInterface::prepareConnection()
{
  // The fields set below are copies, so a property changed afterwards takes effect with the next
  // call. The method also runs while connected, and then switches to another device of the chain
  // if the project names one.
  ARMTargetInterface::prepareConnection();
  const QString wire = projectProperty(interfaceTypeClass, false);
  const int core = helpers ? helpers->coreType() : 0;
  // An explicit wire wins. "Default" and anything else is decided by the core type, and cores not
  // listed below, 0 included, end up with JTAG.
  if (wire == QLatin1String("JTAG") || wire == QLatin1String("SWD")) {
    wireType = wire;
  } else if (core == 16 || core == 17 || core == 18 || core == 27) {
    // Cortex-M3, M4, M7, v8-M Mainline: SWD for SWO trace, else as the
    // adapter prefers.
    bool swd = false;
    const bool swo = projectProperty(traceInterfaceTypeClass, false) == QLatin1String("SWO");
    // With SWO trace the adapter is not asked at all. Otherwise it must both return nonzero and
    // set swd for SWD to be taken: a nonzero return with swd left false still gives JTAG.
    wireType = swo || (prefersSWD(swd) && swd) ? QStringLiteral("SWD") : QStringLiteral("JTAG");
  } else if (core == 13 || core == 14 || core == 26) {
    wireType = QStringLiteral("SWD");
  } else {
    wireType = QStringLiteral("JTAG");
  }
  bool ok = false;
  const int timeout = projectProperty(stopTimeoutClass, false).toInt(&ok);
  processorStopTimeout = ok ? timeout : 500;
  readOnlyMode = softwareBreakpointMode(projectProperty(readOnlyBreakpointsClass, false));
  const QString rw = projectProperty(readWriteBreakpointsClass, false);
  // An empty text has to be caught here, since softwareBreakpointMode would make it 0 (disabled),
  // whereas the property's default is "Dynamic", mode 2.
  readWriteMode = rw.isEmpty() ? 2 : softwareBreakpointMode(rw);
  const QString trace = projectProperty(traceInterfaceTypeClass, false);
  static const char *const traceNames[] = {"SWO", "TracePort", "ETB", "MTB"};
  // Stays 4 when the text is none of the four names. releaseTarget tests for 4 to leave trace
  // capture alone.
  traceInterfaceCode = 4;
  for (int i = 0; i < 4; ++i)
    if (trace == QLatin1String(traceNames[i]))
      traceInterfaceCode = i;
  const QString id = projectProperty(etmTraceIdClass, false);
  // Empty means the default ID 1. A text that is not a number converts to 0, the value that
  // disables the ID.
  etmTraceId = id.isEmpty() ? 1 : id.toInt();
  const auto yes = [this](PropertyClass *property) { return projectProperty(property, false) == QLatin1String("Yes"); };
  stopUsingDBGRQ = yes(stopUsingDBGRQClass);
  const QString handler = projectProperty(debugHandlerPathClass, false);
  debugHandlerPath = helper && !handler.isEmpty() ? helper->expandSystemMacros(handler) : handler;
  debugHandlerLoadAddress = projectProperty(debugHandlerLoadAddressClass, false);
  const QString use = projectProperty(useDebugHandlerClass, false);
  // 0 is the default, 1 is no, and any other text counts as yes.
  useDebugHandler = use.isEmpty() || use == QLatin1String("Default") ? 0 : use == QLatin1String("No") ? 1 : 2;
  monitorModeDebug = yes(monitorModeDebugClass);
  monitorModeMemory = yes(monitorModeMemoryClass);
  coprocessorExecuteAddress = projectProperty(coprocessorExecuteAddressClass, false);
  tapResetScript = projectProperty(tapResetScriptClass, false);
  doNotUseBKPT = yes(doNotUseBKPTClass);
  bool speedOk = false;
  const uint32_t speed = projectProperty(interfaceSpeedClass, false).toUInt(&speedOk);
  // An empty or unreadable speed becomes 0, for which connect sets no speed.
  interfaceSpeed = speedOk ? speed : 0;
  // The flag is set on the ARMRegisters class and not on one object, so it has to follow the
  // architecture of the target in use.
  ARMRegisters::setARMStateFlag(isARMStateArchitecture(helpers ? helpers->architecture() : 0));
  // Connected, and the project now names another device of the chain: it
  // is selected, reached through a context of its own the first time.
  const QString name = helper ? helper->projectName() : QString();
  // Devices are told apart by project name: the context was given the name of the project that was
  // current when it was made.
  if (isConnected() && current && name != current->name) {
    // Refused before anything is sent to the adapter, so that the selected device is still the one
    // current stands for.
    if (!canChangeDevice())
      throw HException("Cannot change device while connected");
    if (helper)
      helper->status(QStringLiteral("Selecting target device"));
    try {
      auto pad = [this](PropertyClass *property) { return projectProperty(property, false).toInt(); };
      adapterSelectDevice(pad(padPostIRClass), pad(padPreIRClass), pad(padPostDRClass), pad(padPreDRClass));
      // A context is added just when no name matches, so at most one is found here.
      DeviceContext *found = nullptr;
      for (const auto &context : devices)
        if (context->name == name)
          found = context.get();
      if (found) {
        current = found;
      } else {
        // First visit to this device: it goes through the same steps as in connect, apart from the
        // IDCODE and the connect-with-reset path. The device already found in the list needs none
        // of this and keeps its breakpoints and run state.
        const int core = helpers ? helpers->coreType() : 0;
        const int interfaceType = debugInterfaceTypeFor(projectProperty(debugInterfaceTypeClass, false), core);
        ARMDebugInterface *d = createDebugInterface(interfaceType, core);
        if (!d)
          throw HException(noDebugInterfaceText(interfaceType, core, 0));
        // Must come before the connect script and the register reads, since they work on current.
        addDeviceContext(d);
        runConnectScript();
        d->identify(true);
        d->stop();
        current->runState = 1;
        loadCoreState();
      }
      const QString core = current->debugInterface->coreName();
      setDeviceType(core);
      if (helper) {
        helper->message(QStringLiteral("Selected ") + core + QStringLiteral(" in ") + type().toUpper() +
                        QStringLiteral(" mode"));
        helper->clearStatus();
      }
    } catch (...) {
      // The status line is cleared on failure too. Unlike in connect, the connection is not
      // closed.
      if (helper)
        helper->clearStatus();
      throw;
    }
  }
}

// Takes ownership of d and makes its context the current one. The contexts are held by pointer, so
// current stays valid when the list grows.
ARMHardwareTargetInterface::DeviceContext *ARMHardwareTargetInterface::addDeviceContext(ARMDebugInterface *d)
{
  devices.push_back(std::make_unique<DeviceContext>());
  current = devices.back().get();
  current->name = helper ? helper->projectName() : QString();
  current->debugInterface.reset(d);
  if (auto *m = dynamic_cast<ARMv7MDebugInterface *>(d))
    m->setStepMode(traceStepMode);
  // The register object works through d, so it must go before the debug interface does; disconnect
  // keeps that order.
  current->registers = std::make_unique<ARMTargetInterfaceRegisters>(d);
  current->vectorCatchMask = initialVectorCatchMask(helpers ? helpers->architecture() : 0);
  // Stored in the order in which adapterSelectDevice takes them, post before pre in each pair, as
  // in prepareConnection. disconnect passes them on by index, so the order must not change on one
  // side alone.
  PropertyClass *const pads[4] = {padPostIRClass, padPreIRClass, padPostDRClass, padPreDRClass};
  for (int i = 0; i < 4; ++i)
    current->pads[i] = projectProperty(pads[i], false).toInt();
  return current;
}

// Opens the adapter, settles the core, makes its debug interface, identifies and stops the core. A
// failure at any step ends in disconnect, which copes with a half-made connection, and the
// exception goes on to the caller.
void ARMHardwareTargetInterface::connect(const QString &, bool identify)
{
  try {
    openAdapter(true, identify);
    if (interfaceSpeed != 0)
      setMaximumJTAGFrequency(interfaceSpeed);
    const int chosen = helpers ? helpers->coreType() : 0;
    const QString interfaceText = projectProperty(debugInterfaceTypeClass, false);
    const int projectType = debugInterfaceTypeFor(interfaceText, chosen);
    // The device on the chain may name its core: the core and its debug
    // interface follow from it where the project chose none.
    const uint32_t idcode = identify ? adapterIdcode() : 0;
    // Without identify the IDCODE is 0 and chooseCore returns the project's choice untouched.
    // Without helpers the core counts as chosen, though its type is then 0, which chooseCore
    // treats as no choice.
    const CoreChoice choice =
        chooseCore(idcode, chosen, helpers ? helpers->coreTypeChosen() : true, interfaceText,
                   chosen && helpers ? helpers->coreTypeName(chosen) : QString());
    if (helper && !choice.warning.isEmpty())
      helper->report(choice.warning, true, false);
    if (helper && !choice.note.isEmpty())
      helper->message(choice.note);
    if (helpers && choice.coreType != chosen)
      helpers->setIdentifiedCoreType(choice.coreType);
    // openAdapter ran before the IDCODE could be read, so the adapter is told afterwards when the
    // type is not the one the project's properties led to.
    if (choice.debugInterfaceType != projectType)
      adapterDebugInterfaceChanged(choice.debugInterfaceType);
    const int core = choice.coreType;
    ARMDebugInterface *d = nullptr;
    try {
      d = createDebugInterface(choice.debugInterfaceType, core);
      // A null result and an exception take the same way from here. The IDCODE is left out of the
      // text when failureDetail is going to name it, so that it is not said twice.
      if (!d)
        throw HException(noDebugInterfaceText(choice.debugInterfaceType, core,
                                              choice.failureDetail.isEmpty() ? idcode : 0));
    } catch (const HException &e) {
      if (choice.failureDetail.isEmpty())
        throw;
      // Joins the two texts into one sentence: "Cannot connect." with a detail becomes "Cannot
      // connect: IDCODE 0x... read, ... expected".
      QString text = QString::fromUtf8(e.text());
      if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
      throw HException(text + QStringLiteral(": ") + choice.failureDetail);
    }
    // Set a second time because the IDCODE may have changed the core since prepareConnection.
    ARMRegisters::setARMStateFlag(isARMStateArchitecture(helpers ? helpers->architecture() : 0));
    // From here the context owns d, so a later exception frees it through disconnect. The connect
    // script that follows also needs current to be set.
    addDeviceContext(d);
    setDeviceType(QString());
    runConnectScript();
    connectWithReset = projectProperty(connectWithResetClass, false) == QLatin1String("Yes");
    try {
      d->identify(identify);
    } catch (const HException &e) {
      // Rewords a core mismatch so that it tells what was expected and where that expectation came
      // from.
      throw HException(identificationFailureText(QString::fromUtf8(e.text()), choice.debugInterfaceType, core, idcode));
    }
    if (connectWithReset) {
      // The order matters: the catch is set while the reset line is held at 0, so it is already in
      // place when the line is released and the core starts. Set after the release, it could miss
      // the start.
      d->setNSRST(0);
      d->setVectorCatch(1);
      d->setNSRST(1);
      if (!d->waitForDebugState(processorStopTimeout))
        throw HException("Cannot stop processor");
    } else {
      d->stop();
    }
    current->runState = 1;
    loadCoreState();
    if (identify)
      setDeviceType(d->coreName());
    // Set last, so a connection that fails earlier does not count as one.
    setConnected(true);
  } catch (...) {
    disconnect();
    throw;
  }
}

// Also serves as the clean-up of a failed connect, when there may be no context yet: then no
// script runs, the loop has nothing to do, and the adapter is still closed.
void ARMHardwareTargetInterface::disconnect()
{
  if (current)
    runDisconnectScript();
  // Every device of the chain leaves halting debug; one that fails does not
  // keep the others from it.
  for (const auto &context : devices) {
    current = context.get();
    try {
      // With several devices the adapter has to be pointed at each one before its debug logic is
      // written. A single device is already the selected one.
      if (devices.size() > 1)
        adapterSelectDevice(context->pads[0], context->pads[1], context->pads[2], context->pads[3]);
      context->debugInterface->disableHaltingDebug();
    } catch (const HException &) {
      // The core may be gone; the connection ends all the same.
    }
    // Outside the try block, so it is done for a device that did not answer too. Breakpoints and
    // registers refer to the debug interface and are therefore released before it.
    context->breakpoints.dropAll(false);
    context->catchAllBreakpoint.reset();
    context->catchAllCount = 0;
    context->registers.reset();
    context->debugInterface.reset();
  }
  devices.clear();
  current = nullptr;
  closeAdapter();
  setConnected(false);
}

// Leaves the program without breakpoints and the core running, then lets the base class finish.
// The core is held stopped while the breakpoints are taken out.
void ARMHardwareTargetInterface::releaseTarget()
{
  if (current) {
    beginDebugAccess();
    try {
      current->breakpoints.liftAll(false);
      if (current->catchAllBreakpoint) {
        // The count goes to zero and the breakpoint leaves the context before it is lifted, so the
        // context keeps no half-removed breakpoint if the lift throws.
        current->catchAllCount = 0;
        std::unique_ptr<ARMBreakpoint> b = std::move(current->catchAllBreakpoint);
        b->lift();
      }
      current->debugInterface->clearHardwareBreakpointState();
      if (traceInterfaceCode != 4)
        stopTraceCapture();
      // Lifted flash breakpoints may still be waiting to be programmed out; this must happen
      // before endDebugAccess starts the core.
      flushBreakpointWrites();
    } catch (...) {
      endDebugAccess(5);
      throw;
    }
    // Bit 1 of the flags makes endDebugAccess start the core even if it was stopped when the
    // access began. The other bit set in 5 is not one that endDebugAccess looks at.
    endDebugAccess(5);
  }
  ARMTargetInterface::releaseTarget();
}

TargetRegisterInterface *ARMHardwareTargetInterface::targetRegisters()
{
  return registers();
}

ARMTargetInterfaceRegisters *ARMHardwareTargetInterface::registers()
{
  if (!current)
    throw HException("Target not connected");
  return current->registers.get();
}

// ---------------------------------------------------------------------------
// Run control

bool ARMHardwareTargetInterface::isStopped()
{
  // With nothing connected the target counts as stopped.
  return !current || current->runState == 1;
}

void ARMHardwareTargetInterface::isStopped(int *stopped, int *dataReady)
{
  if (dataReady)
    *dataReady = 0;
  pollStop(stopped);
}

// The work is done once, on the change from running to stopped; a target already known as stopped
// returns at the first test without touching the core. The result can be 0 although the core had
// halted, when the breakpoint it met is to be ignored and the core is started again.
void ARMHardwareTargetInterface::pollStop(int *stopped)
{
  *stopped = 1;
  if (!current || current->runState == 1)
    return;
  ARMDebugInterface &d = *current->debugInterface;
  bool halted = false;
  d.pollStopped(halted);
  if (!halted) {
    *stopped = 0;
    return;
  }
  // The state changes before the registers are read and the stop script runs, so whatever they
  // call finds the target stopped.
  current->runState = 1;
  loadCoreState();
  stopTraceCapture();
  runStopScript();
  const int reason = d.stopReason();
  if (reason == 1 && helper)
    helper->message(QStringLiteral("Stopped by data breakpoint"));
  if (reason == 2) {
    if (helper)
      helper->message(QStringLiteral("Stopped by vector catch"));
    // A vector catch is not a breakpoint hit, so the list that breakpointHits returns is left
    // empty and no breakpoint is checked.
    current->breakpoints.clearHits();
    return;
  }
  bool ignored = false;
  // Register 15 is the program counter. A real hit leaves the target stopped; nothing hit but
  // ignored set means that a breakpoint was met whose conditions did not hold. Then go steps over
  // it and runs on. The stop script has already run by then.
  const bool hit = current->breakpoints.checkStop(registers()->readRegister(15), ignored);
  if (!hit && ignored) {
    *stopped = 0;
    go();
  }
}

// The values returned are dropped. The calls are made so that the copy of the registers kept by
// registers() matches the stopped core; simulateInstructionAtPC starts from that copy.
void ARMHardwareTargetInterface::loadCoreState()
{
  ARMTargetInterfaceRegisters *r = registers();
  for (int n = 0; n < 20; ++n)
    r->readRegister(n);
}

// Executes the instruction on a copy of the registers and writes back the ones that changed, so
// the breakpoint can stay where it is. When the simulator cannot do the instruction, no register
// has been written and the caller must step the core itself.
bool ARMHardwareTargetInterface::simulateInstructionAtPC()
{
  ARMTargetInterfaceRegisters *r = registers();
  ARMRegisters before = static_cast<const ARMRegisters &>(*r);
  ARMRegisters after = before;
  StepSimulator simulator(this, &after, helpers ? helpers->architecture() : 0, helpers ? helpers->coreType() : 0);
  if (!simulator.stepOver())
    return false;
  // The special registers and stack pointers first: they decide what SP is.
  for (int n : {19, 17, 18})
    if (after.values[n] != before.values[n])
      r->writeRegister(n, after.values[n]);
  // Register 13 is a view of one of the stack pointers 17 and 18. If a push moves 13 and 17 from
  // 0x20001000 to 0x20000FF8, writing 17 has done the work and 13 is skipped; if neither 17 nor 18
  // changed, 13 is written itself.
  const bool stacksWritten = after.values[17] != before.values[17] || after.values[18] != before.values[18];
  for (int n = 0; n <= 16; ++n)
    if (after.values[n] != before.values[n] && !(n == 13 && stacksWritten))
      r->writeRegister(n, after.values[n]);
  // Reads the registers back, so that the copy shows what the core took and not what was sent.
  loadCoreState();
  return true;
}

// Moves the core on by one instruction in one of three ways: a plain step if no breakpoint is at
// the PC, a simulated instruction if that works, or else lifting the breakpoints, stepping and
// putting them back.
void ARMHardwareTargetInterface::stepOverBreakpointAtPC()
{
  ARMDebugInterface &d = *current->debugInterface;
  const uint32_t pc = registers()->readRegister(15);
  // More than one breakpoint can be set at the same address, and each one left in place would stop
  // the step, so they are all collected.
  std::vector<ARMBreakpoint *> lifted;
  for (ARMBreakpoint *b : current->breakpoints.breakpoints())
    if (b->isSetAt(pc))
      lifted.push_back(b);
  if (lifted.empty()) {
    // Cores without a hardware step run to the computed address of the next instruction instead.
    if (d.stepsInHardware())
      d.step();
    else
      stepToNextInstruction(d);
    loadCoreState();
    return;
  }
  if (simulateInstructionAtPC())
    return;
  for (ARMBreakpoint *b : lifted)
    b->lift();
  // A lifted breakpoint in flash is programmed out before the step.
  auto putBack = [&]() {
    for (ARMBreakpoint *b : lifted) {
      // A software breakpoint has to be written into memory again; a hardware one just needs its
      // comparator programmed.
      if (auto *s = dynamic_cast<ARMSoftwareBreakpoint *>(b))
        s->insert();
      else
        b->apply();
    }
    flushBreakpointWrites();
  };
  try {
    flushBreakpointWrites();
    if (d.stepsInHardware())
      d.step();
    else
      stepToNextInstruction(d);
  } catch (...) {
    // The breakpoints go back even when the step failed. Without this they would stay in the list
    // but no longer stop the program.
    putBack();
    throw;
  }
  putBack();
  loadCoreState();
}

// Starts the core with its breakpoints in place; a target already running is left alone. On return
// the target may still be stopped, if stepping off the current breakpoint landed on another one,
// so callers have to look at runState.
void ARMHardwareTargetInterface::go()
{
  ARMDebugInterface &d = need(coreDebugInterface());
  if (current->runState == 0)
    return;
  const uint32_t pc = registers()->readRegister(15);
  // A breakpoint at the PC would stop the core again before it had executed anything, so that
  // instruction is stepped over first. If the next address has a breakpoint that hits, the run is
  // already over and runState stays 1.
  if (current->breakpoints.findAt(pc)) {
    stepOverBreakpointAtPC();
    bool ignored = false;
    if (current->breakpoints.checkStop(registers()->readRegister(15), ignored))
      return;
  }
  // Written at each run, because setVectorCatch just stores the mask while the target is stopped.
  d.setVectorCatch(current->vectorCatchMask);
  applyBreakpointsToTarget();
  current->breakpoints.clearHits();
  if (ARMv7MDebugInterface *m = debugInterface())
    m->clearPCSamples();
  // The cursor counts into the samples of one run, so it starts over together with the list
  // cleared above.
  pcSampleCursor = 0;
  startTraceCapture();
  runGoScript();
  d.go();
  flushAdapter();
  // Set last: if starting the core or flushing the adapter throws, the target still counts as
  // stopped.
  current->runState = 0;
}

void ARMHardwareTargetInterface::goFrom(bool useAddress, uint32_t address)
{
  // Trace is configured here and not in go, so the restarts that pollStop and runAndWait make
  // through go do not repeat it. The start address must be set before go, which looks for a
  // breakpoint at the PC.
  configureTrace();
  if (useAddress)
    setStartAddress(address);
  go();
}

// Takes the core as it finds it, running or halted, where connect stops it. The result is the
// attach script's.
int ARMHardwareTargetInterface::attach()
{
  ARMDebugInterface &d = need(coreDebugInterface());
  // An access left open earlier no longer counts; otherwise the next beginDebugAccess would take
  // itself for a nested one and not stop the core.
  current->debugAccessDepth = 0;
  d.attach();
  current->runState = d.isHalted() ? 1 : 0;
  configureTrace();
  if (current->runState == 0)
    startTraceCapture();
  return runAttachScript();
}

void ARMHardwareTargetInterface::step(int, int)
{
  need(coreDebugInterface());
  // A running target is stopped first, since the PC must be known to find the breakpoints to step
  // over.
  if (current->runState == 0)
    stop();
  stepOverBreakpointAtPC();
  // The step itself is not a breakpoint hit, so hits from an earlier stop must not show up after
  // it.
  current->breakpoints.clearHits();
  current->runState = 1;
}

void ARMHardwareTargetInterface::stop()
{
  ARMDebugInterface &d = need(coreDebugInterface());
  d.stop();
  current->runState = 1;
  loadCoreState();
  stopTraceCapture();
  runStopScript();
  // Temporary breakpoints leave memory at a stop inside a debug session. This is not done while
  // flushing is set, because liftTemporaryBreakpoints calls flushBreakpointWrites itself.
  if (inDebugSession() && !flushing)
    liftTemporaryBreakpoints();
}

// Resets through the project's script if it has one, else through the debug interface, and always
// ends by reading the stopped core's registers before it optionally starts it. prepareReset and
// completeReset frame both ways.
void ARMHardwareTargetInterface::reset(bool stayStopped, bool forLoader)
{
  ARMDebugInterface &d = need(coreDebugInterface());
  current->debugAccessDepth = 0;
  // Values held from before the reset are worthless after it; both copies are dropped first, so
  // that nothing stale can be written back.
  registers()->reset();
  d.invalidateRegisters();
  d.prepareReset();
  // The loader's script counts just for a loader reset. When a script applies it has done the
  // reset, and resetAndHalt must not do it again.
  const bool scripted = !resetScript.isEmpty() || (forLoader && !loaderResetScript.isEmpty());
  if (!runResetScript(forLoader))
    throw HException("Reset script error");
  if (!scripted)
    d.resetAndHalt(0);
  d.completeReset();
  current->runState = 1;
  loadCoreState();
  if (!stayStopped) {
    // Starts the core directly and not through go: no breakpoints are applied, no trace is started
    // and no go script runs.
    d.go();
    current->runState = 0;
  }
}

// Returns true at once if go itself ended at a breakpoint. On a timeout it returns false with the
// core still running and runState 0. Unlike pollStop it runs no stop script and does not look at
// which breakpoint was met.
bool ARMHardwareTargetInterface::runAndWait(int timeoutMs)
{
  go();
  if (current->runState == 1)
    return true;
  const bool stopped = current->debugInterface->waitForDebugState(timeoutMs);
  if (stopped) {
    current->runState = 1;
    loadCoreState();
  }
  return stopped;
}

// Accesses nest, and just the outermost one touches the core. For a running core: depth 0 to 1
// stops it, an inner call makes the depth 2 and does nothing more, and the matching ends go back
// through 1 to 0, where the core is started again. runState is not changed here, so the target
// still counts as running meanwhile.
int ARMHardwareTargetInterface::beginDebugAccess()
{
  ARMDebugInterface &d = need(coreDebugInterface());
  if (current->debugAccessDepth++ == 0) {
    current->wasHalted = d.isHalted();
    if (!current->wasHalted) {
      try {
        d.stop();
      } catch (...) {
        // A failed stop gives the depth back, so the next call tries again as the outermost one.
        current->debugAccessDepth = 0;
        throw;
      }
    }
  }
  return 1;
}

// Must follow each successful beginDebugAccess. A call with the depth already at 0 does nothing,
// as happens when reset or attach cleared it in between.
void ARMHardwareTargetInterface::endDebugAccess(int flags)
{
  if (!current || current->debugAccessDepth == 0)
    return;
  // The flags override what beginDebugAccess found: 1 starts the core at the end, 2 leaves it
  // stopped, and 2 wins if both are set. They may come from an inner call and still take effect at
  // the outermost end.
  if (flags & 1)
    current->wasHalted = false;
  if (flags & 2)
    current->wasHalted = true;
  if (--current->debugAccessDepth == 0 && !current->wasHalted) {
    current->debugInterface->go();
    current->runState = 0;
  }
}

// Calls a function on the target with up to four arguments and waits for it to return. The
// registers it overwrites are not restored, so a caller that needs them must save them. Errors do
// not throw: a timeout and a failed access both give false.
bool ARMHardwareTargetInterface::executeFunctionCore(uint32_t address, uint32_t r0, uint32_t r1, uint32_t r2,
                                                     uint32_t r3, uint32_t sp, int timeoutMs, uint32_t *result,
                                                     uint32_t *secondResult)
{
  try {
    ARMTargetInterfaceRegisters *r = registers();
    r->writeRegister(16, r->readRegister(16) | 0x01000000u);
    // Bit 0 of the address goes into the return address. With address 0x20000101 the PC is
    // 0x20000100 and register 14 is 1; the function returns to 1, which is where runToAddress
    // waits for it.
    r->writeRegister(15, address & ~1u);
    r->writeRegister(0, r0);
    r->writeRegister(1, r1);
    r->writeRegister(2, r2);
    r->writeRegister(3, r3);
    r->writeRegister(13, sp);
    r->writeRegister(14, address & 1u);
    const bool done = current->debugInterface->runToAddress(address & 1u, timeoutMs);
    // Registers 0 and 1 hold the function's results, so they are read again after the run.
    loadCoreState();
    if (!done)
      return false;
    if (result)
      *result = r->readRegister(0);
    if (secondResult)
      *secondResult = r->readRegister(1);
    return true;
  } catch (const HException &) {
    return false;
  }
}

// Zero stands for not connected, no cycle counter and a sample that failed (takeSample returned
// nonzero), so a caller cannot tell these from a counter at zero.
uint64_t ARMHardwareTargetInterface::counterValue()
{
  ARMDebugInterface *d = coreDebugInterface();
  if (!d || !d->hasCycleCounter() || d->takeSample())
    return 0;
  return d->lastSample();
}

int ARMHardwareTargetInterface::profile()
{
  const int core = helpers ? helpers->coreType() : 0;
  if (core == 13 || core == 14 || core == 15 || core == 26)
    return 1;
  if (core == 16 || core == 17 || core == 18 || core == 27)
    return 2;
  return -1;
}

// ---------------------------------------------------------------------------
// Breakpoints

ARMBreakpoint *ARMHardwareTargetInterface::setBreakpoint(uint32_t address, uint32_t length, uint32_t data,
                                                         uint32_t dataMask, int count, int flags, bool forceHardware)
{
  // Picks one of three kinds: a tracepoint for trace actions, a hardware breakpoint if it is
  // forced, watches data or must leave the program unwritten, and a software breakpoint otherwise.
  // The returned breakpoint stays in the list and is freed through deleteBreakpoint, not by the
  // caller.
  ARMDebugInterface &d = need(coreDebugInterface());
  ARMBreakpoint *b;
  const bool dataAccess = (flags & (ARMBreakpoint::dataRead | ARMBreakpoint::dataWrite)) != 0;
  if (flags & ARMBreakpoint::traceActions) {
    // A trace action is the debug logic's, never a software breakpoint.
    ARMv7MDebugInterface *m = debugInterface();
    if (!m)
      throw DebuggerBreakpointFailure("Trace actions are not supported on this core");
    b = m->setTracepoint(address, length, data, dataMask, count, flags);
  } else if (forceHardware || dataAccess || (monitorModeDebug && helpers && helpers->architecture() == v4T)) {
    // A monitor-mode handler on an ARMv4T core runs the program while it
    // is stopped: nothing may be written into the program.
    b = d.setHardwareBreakpoint(address, length, data, dataMask, count, flags);
  } else {
    // Four bytes for an ARM instruction, two for a Thumb one. Bit 0 of a Thumb address is no part
    // of the location and is masked off below.
    const uint32_t size = (flags & ARMBreakpoint::armState) ? 4 : 2;
    // An address in no range is not refused here; the check applies to ranges known to be
    // read-only, and there just if a loader is present that cannot write flash breakpoints.
    const AddressRange *segment = accessibleRanges().find(address);
    if (segment && segment->access() == AddressRange::ReadOnly && !loaderSupportsFlashBreakpoints() && hasLoader())
      throw DebuggerBreakpointFailure("Loader does not support flash breakpoints");
    if (usesCatchAllPattern()) {
      // The watchpoint unit of the catch-all breakpoint stops the core at
      // the pattern these breakpoints write.
      b = new ARMDISoftwareBreakpoint(&current->pendingFlashWrites, &d, address & ~1u, size, data, dataMask, count,
                                      flags);
      // One count for each pattern breakpoint; deleteBreakpoint takes it off again.
      addCatchAllBreakpoint();
    } else {
      b = new ARMArch5SoftwareBreakpoint(&current->pendingFlashWrites, &d, address & ~1u, size, data, dataMask,
                                         count, flags);
    }
  }
  current->breakpoints.add(b);
  // In a running session the breakpoint is put in at once, with the core stopped for a moment.
  // Otherwise it just joins the list, and the next go writes it.
  if (inDebugSession() && current->runState == 0) {
    beginDebugAccess();
    try {
      applyBreakpointsToTarget();
    } catch (...) {
      endDebugAccess(0);
      throw;
    }
    endDebugAccess(0);
  }
  return b;
}

// Shares the catch-all breakpoint with the pattern breakpoints through the same count, so each
// call with true needs one with false. On architectures other than v4T it does nothing.
void ARMHardwareTargetInterface::setStepCatchAll(bool on)
{
  if (!helpers || helpers->architecture() != v4T)
    return;
  if (on)
    addCatchAllBreakpoint();
  else
    removeCatchAllBreakpoint();
}

void ARMHardwareTargetInterface::addCatchAllBreakpoint()
{
  ARMDebugInterface &d = need(coreDebugInterface());
  // The first user creates the breakpoint and later ones just raise the count. If creating it
  // throws, the count has not moved.
  if (current->catchAllCount == 0)
    current->catchAllBreakpoint.reset(d.setHardwareBreakpoint(0, 0, 0xDFFFDFFFu, 0x10001u, 0, 4));
  ++current->catchAllCount;
}

// Lifts the catch-all breakpoint when its last user goes. A call with the count already at 0 is
// ignored.
void ARMHardwareTargetInterface::removeCatchAllBreakpoint()
{
  if (!current || current->catchAllCount == 0)
    return;
  if (--current->catchAllCount == 0 && current->catchAllBreakpoint) {
    // Taken out of the context first, so it is freed when this scope ends even if the lift throws.
    std::unique_ptr<ARMBreakpoint> b = std::move(current->catchAllBreakpoint);
    b->lift();
  }
}

void ARMHardwareTargetInterface::deleteBreakpoint(ARMBreakpoint *breakpoint)
{
  if (!current || !breakpoint)
    return;
  if (breakpoint->isPermanent())
    throw HException("Cannot delete permanent breakpoint");
  // Out of the list means out of its ownership, so this method has to delete it on each path
  // below. A breakpoint that the list does not hold is neither lifted nor deleted.
  if (!current->breakpoints.remove(breakpoint))
    return;
  const bool patterned = dynamic_cast<ARMDISoftwareBreakpoint *>(breakpoint) != nullptr;
  // The core has to be stopped while its memory and comparators change; endDebugAccess(0) lets it
  // run on if it was running.
  beginDebugAccess();
  try {
    if (patterned)
      removeCatchAllBreakpoint();
    breakpoint->lift();
    flushBreakpointWrites();
  } catch (...) {
    // Nothing refers to the breakpoint any more after remove, so it is freed on failure as well.
    delete breakpoint;
    endDebugAccess(0);
    throw;
  }
  delete breakpoint;
  endDebugAccess(0);
}

void ARMHardwareTargetInterface::applyBreakpointsToTarget()
{
  if (!current)
    return;
  // Software breakpoints are written into memory here (inserted, or
  // written again where the program or a download overwrote them); the
  // hardware ones program their comparators.
  for (ARMBreakpoint *b : current->breakpoints.breakpoints())
    if (auto *s = dynamic_cast<ARMSoftwareBreakpoint *>(b)) {
      // A temporary breakpoint that matches another one in the list is left out, since the other
      // one already stops the program at that place.
      bool duplicate = false;
      if (s->isTemporary())
        for (const ARMBreakpoint *other : current->breakpoints.breakpoints())
          duplicate = duplicate || s->sameAs(other);
      if (duplicate)
        continue;
      if (s->isInserted())
        s->recheck();
      else
        s->insert();
    }
  // Flash breakpoints were only queued so far; they have to be programmed before the core runs.
  flushBreakpointWrites();
  current->breakpoints.applyAll();
  // The catch-all breakpoint is not in the list, so applyAll does not reach it.
  if (current->catchAllCount && current->catchAllBreakpoint)
    current->catchAllBreakpoint->apply();
}

void ARMHardwareTargetInterface::clearBreakpoints()
{
  if (current)
    current->breakpoints.dropAll(false);
}

void ARMHardwareTargetInterface::liftTemporaryBreakpoints()
{
  if (!current)
    return;
  current->breakpoints.liftAll(true);
  // Flash breakpoints that were lifted are removed from the flash just when the queued writes are
  // carried out.
  flushBreakpointWrites();
}

void ARMHardwareTargetInterface::forgetBreakpoints()
{
  if (current)
    current->breakpoints.forget();
}

ARMBreakpoint *ARMHardwareTargetInterface::findBreakpoint(uint32_t address, uint32_t)
{
  return current ? current->breakpoints.findAt(address) : nullptr;
}

const std::vector<ARMBreakpoint *> &ARMHardwareTargetInterface::breakpointHits()
{
  // A reference to the live list of the current device: setting or deleting breakpoints, selecting
  // another device or disconnecting can change or end it, so copy it before doing any of these.
  return current ? current->breakpoints.hits() : none;
}

const std::vector<ARMBreakpoint *> &ARMHardwareTargetInterface::breakpointList()
{
  return current ? current->breakpoints.breakpoints() : none;
}

bool ARMHardwareTargetInterface::canSetBreakpointAt(uint32_t address, uint32_t length)
{
  return current && current->debugInterface->canSetBreakpointAt(address, length);
}

// For use after memory was written behind the breakpoints' back. Ones not yet inserted are left
// for go, and queued writes are not flushed here.
void ARMHardwareTargetInterface::refreshSoftwareBreakpoints()
{
  if (!current)
    return;
  for (ARMBreakpoint *b : current->breakpoints.breakpoints())
    if (auto *s = dynamic_cast<ARMSoftwareBreakpoint *>(b))
      if (s->isInserted())
        s->recheck();
}

uint32_t ARMHardwareTargetInterface::vectorCatchMask()
{
  return current ? current->vectorCatchMask : 0;
}

// The mask is kept for the device and reaches the core at once just while it runs; for a stopped
// core go writes it.
void ARMHardwareTargetInterface::setVectorCatch(uint32_t mask)
{
  if (!current)
    return;
  current->vectorCatchMask = mask;
  if (current->runState == 0)
    current->debugInterface->setVectorCatch(mask);
}

uint32_t ARMHardwareTargetInterface::vectorCatchCause()
{
  return current ? current->debugInterface->vectorCatchCause() : 0;
}

// ---------------------------------------------------------------------------
// Memory

bool ARMHardwareTargetInterface::accessAllowed(uint32_t address, uint32_t length, bool write) const
{
  // Without restrictions any access passes, and so does an empty one, for which the last address
  // below would lie before the first.
  if (!restrictMemoryAccesses || length == 0)
    return true;
  AddressRangeList &ranges = const_cast<ARMHardwareTargetInterface *>(this)->accessibleRanges();
  // Asks for one range for the whole block, with the last address included: 0x100 bytes at 0x1000
  // are looked up as 0x1000 to 0x10FF.
  const AddressRange *r = ranges.findRange(address, uint32_t(address + length - 1));
  if (!r)
    return false;
  return r->access() == AddressRange::ReadWrite || r->access() == (write ? AddressRange::WriteOnly : AddressRange::ReadOnly);
}

void ARMHardwareTargetInterface::writeBytes(unsigned address, unsigned length, const unsigned char *data)
{
  // A refused write throws, where a refused read fills the buffer and returns false: a write that
  // was silently dropped would go unnoticed.
  if (!accessAllowed(address, length, true))
    throw HException(QString::asprintf("Memory write refused: 0x%08x-0x%08x is not in a writable memory segment",
                                       address, uint32_t(address + length - 1)));
  need(coreDebugInterface()).writeMemory(address, length, data);
}

// Does not throw for a failed read. The whole buffer is then filled with 0xFE and the result is
// false, also when nothing is connected. That case ends at the catch below, so current is set once
// the read has succeeded.
bool ARMHardwareTargetInterface::readBytes(unsigned address, unsigned length, unsigned char *data)
{
  if (!accessAllowed(address, length, false)) {
    std::memset(data, 0xFE, length);
    return false;
  }
  try {
    need(coreDebugInterface()).readMemory(address, length, data);
  } catch (const HException &) {
    std::memset(data, 0xFE, length);
    return false;
  }
  // The program's instructions, not the breakpoints that replace them.
  for (ARMBreakpoint *b : current->breakpoints.breakpoints()) {
    auto *s = dynamic_cast<ARMSoftwareBreakpoint *>(b);
    if (!s || !s->isInserted())
      continue;
    uint32_t at, size, saved;
    s->info(at, size, saved);
    // The sums are made in 64 bits, since a block that ends at the top of memory would wrap in 32:
    // 0xFFFFFF00 + 0x100 would give 0 and each breakpoint would seem to lie outside.
    if (at < address || uint64_t(at) + size > uint64_t(address) + length)
      continue;
    // The saved instruction is laid out in the target's byte order. For the Thumb instruction
    // 0x4770 the buffer gets 70 47 on a little-endian target and 47 70 on a big-endian one.
    for (uint32_t i = 0; i < size; ++i)
      data[at - address + i] = uint8_t(saved >> (8 * (isBigEndian() ? size - 1 - i : i)));
  }
  return true;
}

bool ARMHardwareTargetInterface::readMemory(unsigned address, unsigned length, unsigned char *data)
{
  if (!restrictMemoryAccesses)
    return readBytes(address, length, data);
  // Parts of the block that lie in no readable range keep this filler and are not read from the
  // target at all.
  std::memset(data, 0xFE, length);
  bool ok = true, any = false;
  const uint64_t end = uint64_t(address) + length;
  AddressRangeList &ranges = accessibleRanges();
  for (int i = 0; i < ranges.count(); ++i) {
    const AddressRange &range = *ranges.at(i);
    if (range.access() == AddressRange::WriteOnly)
      continue;
    // Cuts the block to the range. With a range ending at 0x20000FFF, a read of 0x200 bytes at
    // 0x20000F00 covers 0x20000F00 up to 0x20001000, which is 0x100 bytes. The 64-bit sum keeps a
    // range that ends at 0xFFFFFFFF from wrapping to 0.
    const uint64_t first = std::max<uint64_t>(address, range.first());
    const uint64_t last = std::min<uint64_t>(end, uint64_t(range.last()) + 1);
    if (first < last) {
      any = true;
      if (!readBytes(unsigned(first), unsigned(last - first), data + (first - address)))
        ok = false;
    }
  }
  // Gaps do not make the read fail: it is true if at least one range was met and each part read
  // well. A block outside every range, or an empty one, gives false.
  return ok && any;
}

// ---------------------------------------------------------------------------
// Cores without hardware stepping, software breakpoints by pattern, the
// comms channel

bool ARMHardwareTargetInterface::usesCatchAllPattern() const
{
  // The ARM7/ARM9 debug logic without the BKPT instruction (architecture
  // v4T), or told not to use it, catches breakpoints by their instruction
  // pattern.
  return current && dynamic_cast<ARMDIDebugInterface *>(current->debugInterface.get()) &&
         (doNotUseBKPT || (helpers && helpers->architecture() == v4T));
}

// Steps a core without hardware stepping by letting it run to the one address it can reach next,
// so that address must be worked out right, conditional jumps included.
void ARMHardwareTargetInterface::stepToNextInstruction(ARMDebugInterface &d)
{
  if (!d.runToAddress(nextInstructionAddress(d), processorStopTimeout))
    throw HException("Cannot single step");
}

// Decodes the instruction at the PC to find out where the core goes next. Bit 0 of the result
// tells the state: set for Thumb, clear for ARM.
uint32_t ARMHardwareTargetInterface::nextInstructionAddress(ARMDebugInterface &d)
{
  ARMTargetInterfaceRegisters *r = registers();
  ARMRegisters state = static_cast<const ARMRegisters &>(*r);
  // The registers of the current mode as the core has them now (the copy
  // may hold banked slots not read since the last stop).
  state.values[16] = r->readRegister(16);
  for (int n = 0; n < 16; ++n)
    state.setRegisterValue(n, r->readRegister(n));
  const uint32_t pc = r->readRegister(15) & ~1u;
  // Bit 0x20 of the status register is the Thumb state, which decides how wide the instruction is.
  const bool thumb = (r->readRegister(16) & 0x20) != 0;
  ARMJumpCalculator jumps(this);
  bool pcWritten = false, pending = false;
  uint32_t target = 0;
  int isa = 0;
  uint32_t next;
  bool jumped;
  if (thumb) {
    const uint32_t first = d.readHalfword(pc);
    jumped = jumps.calculateJump(&state, pc, first, true, true, pcWritten, target, isa, pending);
    next = pc + 2;
    // The first halfword was just the first half of a 32-bit instruction. The second call carries
    // pending on from the first, and the instruction after it is at pc + 4 instead of pc + 2.
    if (pending) {
      const uint32_t second = d.readHalfword(pc + 2);
      jumped = jumps.calculateJump(&state, pc, second, true, true, pcWritten, target, isa, pending);
      next = pc + 4;
    }
  } else {
    jumped = jumps.calculateJump(&state, pc, d.peekWord(pc), true, true, pcWritten, target, isa, pending);
    next = pc + 4;
  }
  // The default when nothing jumps, or when the condition does not hold: Thumb at 0x100 with a
  // 16-bit instruction gives 0x102 with bit 0 set, 0x103.
  uint32_t address = next | (thumb ? 1u : 0u);
  if (jumped && pcWritten)
    address = isa == 2 ? (target | 1u) : (target & ~3u);
  return address;
}

void ARMHardwareTargetInterface::commWrite(unsigned count, const uint32_t *words, int timeoutMs, bool)
{
  ARMDebugInterface &d = need(coreDebugInterface());
  // The timeout applies to each word, so the whole call can take count times as long. Words sent
  // before a failure have already reached the target.
  for (unsigned i = 0; i < count; ++i)
    if (!d.commWriteWord(words[i], timeoutMs))
      throw HException("Cannot write to the debug comms channel");
}

bool ARMHardwareTargetInterface::commRead(unsigned count, uint32_t *words, int timeoutMs)
{
  ARMDebugInterface *d = coreDebugInterface();
  if (!d)
    return false;
  // Words read before a timeout are already in the buffer and are lost to the channel, although
  // the result is false.
  for (unsigned i = 0; i < count; ++i)
    if (!d->commReadWord(words[i], timeoutMs))
      return false;
  return true;
}

bool ARMHardwareTargetInterface::commReadReady()
{
  ARMDebugInterface *d = coreDebugInterface();
  return d && d->commWordReady();
}

namespace {
uint32_t coprocessorFields(int cp, int op1, int op2, int crn, int crm)
{
  // Places the operands as in an MRC or MCR instruction, with register field 0 for r0. For cp 15,
  // crn 1 and the rest 0 this gives 0x10F00, which makes the read opcode 0xEE110F10.
  return uint32_t(cp & 15) << 8 | uint32_t(op1 & 7) << 21 | uint32_t(op2 & 7) << 5 | uint32_t(crn & 15) << 16 |
         uint32_t(crm & 15);
}
} // namespace

int ARMHardwareTargetInterface::readCoprocessor(int cp, int op1, int op2, int crn, int crm, uint32_t &value)
{
  ARMDebugInterface *d = coreDebugInterface();
  if (!d)
    return 0;
  // The debug interface takes op2 last, after crn and crm, unlike this method. If it cannot do the
  // access, the instruction is run from the target's RAM.
  if (d->readCoprocessor(cp, op1, crn, crm, op2, value))
    return 1;
  return coprocessorFromRAM(0xEE100010u | coprocessorFields(cp, op1, op2, crn, crm), value) ? 1 : 0;
}

int ARMHardwareTargetInterface::writeCoprocessor(int cp, int op1, int op2, int crn, int crm, uint32_t value)
{
  ARMDebugInterface *d = coreDebugInterface();
  if (!d)
    return 0;
  if (d->writeCoprocessor(cp, op1, crn, crm, op2, value))
    return 1;
  // value is this method's own copy, so what the helper stores in it after the run does not reach
  // the caller.
  return coprocessorFromRAM(0xEE000010u | coprocessorFields(cp, op1, op2, crn, crm), value) ? 1 : 0;
}

// Serves reads and writes alike: value goes into r0 before the run and is taken from r0 after it.
// The RAM word and the registers used are put back afterwards, so the program sees no change.
bool ARMHardwareTargetInterface::coprocessorFromRAM(uint32_t opcode, uint32_t &value)
{
  // The instruction (its register r0) runs from the project's RAM word at
  // the execution address; nothing is done without one.
  bool ok = false;
  const uint32_t address = uint32_t(coprocessorExecuteAddress.trimmed().toULongLong(&ok, 0));
  ARMDebugInterface *d = coreDebugInterface();
  if (!ok || !d || !current)
    return false;
  // The core must be stopped before its registers are saved and its RAM word is replaced.
  beginDebugAccess();
  ARMTargetInterfaceRegisters *r = registers();
  const uint32_t r0 = r->readRegister(0), r1 = r->readRegister(1), pc = r->readRegister(15), cpsr = r->readRegister(16);
  uint8_t saved[4] = {};
  bool done = false;
  try {
    d->readMemory(address, 4, saved);
    d->writeBreakpointInstruction(address, opcode, true);
    r->writeRegister(16, cpsr & ~0x20u); // the instruction is an ARM one
    r->writeRegister(15, address);
    r->writeRegister(0, value);
    // The one instruction is followed by a stop at the next word, address + 4, with a short
    // timeout so that an instruction the core does not get past cannot hang the debugger.
    done = d->runToAddress(address + 4, 10);
    loadCoreState();
    if (done)
      value = r->readRegister(0);
  } catch (const HException &) {
    done = false;
  }
  // A block of its own, so the restore is tried even if the run failed. If the restore fails, the
  // access is reported as failed too.
  try {
    r->writeRegister(0, r0);
    r->writeRegister(1, r1);
    r->writeRegister(15, pc);
    r->writeRegister(16, cpsr);
    d->writeMemory(address, 4, saved);
  } catch (const HException &) {
    done = false;
  }
  // Flags 0 keep the run state found at the beginning: a core that was running goes on from its
  // restored PC.
  endDebugAccess(0);
  return done;
}
