// The script methods of the hardware target interface and its core's
// debug interface, as target scripts (reset, connect, trace set-up) use
// them: "TargetInterface.resetAndStop(100)" and the like.
#include <QThread>

#include "ARMDIDebugInterface.h"
#include "ARMHardwareTargetInterface.h"
#include "ARMv6DebugInterface.h"
#include "ARMv7ARDebugInterface.h"
#include "ESClass.h"
#include "ESContext.h"
#include "ESConversions.h"
#include "HException.h"

// Publishes debug-interface operations to target scripts and carries them out by method index.
// Which indexes are registered depends on the connected core: Cortex-M has a fixed list, other
// cores get a list of their own kind plus a common one, and the base class's methods follow. A
// script call enters call, which handles Cortex-M itself, passes indexes 52 to 72 of other cores
// to callCoreMethod and leaves the rest to the base class. The result travels back in args[0],
// which is also the first argument, so arguments must be read before it is cleared. Operations
// that halt the core also set the context's run state to stopped.
void ARMHardwareTargetInterface::addMethods(ESContext &context, TargetInterface *self, ESObject *prototype)
{
  if (isConnected() && debugInterface()) {
    // Cortex-M: 64, 66, 65, 71, 72, 53, 54; the core debug interface: 56,
    // 57, 60, 61, 63, 55, 68; the target: 58, 59, 67.
    for (int index : {64, 66, 65, 71, 72, 53, 54, 56, 57, 60, 63, 55, 68, 58, 59, 67, 70, 69})
      registerScriptMethod(context, prototype, self, index);
  } else if (isConnected() && coreDebugInterface()) {
    ARMDebugInterface *d = coreDebugInterface();
    // Stays empty for a core of another kind, which then gets just the common list below.
    std::vector<int> own;
    if (dynamic_cast<ARMDIDebugInterface *>(d))
      own = {64, 65, 66, 52, 53, 54, 62};
    else if (dynamic_cast<ARMv6DebugInterface *>(d))
      own = {53, 54, 65};
    else if (dynamic_cast<ARMv7ARDebugInterface *>(d))
      own = {53, 54, 64, 65};
    for (int index : own)
      registerScriptMethod(context, prototype, self, index);
    for (int index : {56, 57, 60, 61, 63, 55, 68, 58, 59, 67, 70, 69})
      registerScriptMethod(context, prototype, self, index);
  }
  ARMTargetInterface::addMethods(context, self, prototype);
}

void ARMHardwareTargetInterface::call(ESContext *c, ESObject *function, ESObject *thisObject, int argc,
                                      ESValue *args)
{
  auto number = [&](int n) { return toUint32(c, ESClass::argument(n, argc, args)); };
  ARMv7MDebugInterface *d = debugInterface();
  const int index = function->methodIndex;
  // The same index can mean different work on different cores, so the choice between the two
  // switches is made here, by whether a Cortex-M debug interface exists.
  if (index >= 52 && index <= 72 && !d && coreDebugInterface()) {
    callCoreMethod(c, function, thisObject, argc, args);
    return;
  }
  if (index < 52 || index > 72 || !d) {
    ARMTargetInterface::call(c, function, thisObject, argc, args);
    return;
  }
  // The arguments are read before the result takes the place of the first.
  const uint32_t a0 = number(0), a1 = number(1);
  const QString name = toString(c, ESClass::argument(0, argc, args));
  const bool flag = toBoolean(ESClass::argument(0, argc, args));
  args[0] = ESValue();
  switch (index) {
  case 53:
  case 54: {
    // Unit in bits 27:16, register index in bits 15:0.
    const uint32_t r = a0, unit = (r >> 16) & 0xFFF, reg = r & 0xFFFF;
    uint32_t base = 0;
    switch (unit) {
    case 0x120: base = d->stmBase; break;
    case 0x907: base = d->etbBase; break;
    case 0x908: base = d->funnelBase; break;
    case 0x910: base = d->etmBase; break;
    case 0x912: base = d->tpiuBase; break;
    default: return;
    }
    // A base of 0 counts as a component that is not there: a write is dropped and a read leaves
    // the result empty.
    if (!base)
      return;
    if (index == 53)
      d->writeWordChecked(base + 4 * reg, a1);
    else
      args[0] = ESValue::fromNumber(d->readWord(base + 4 * reg));
    return;
  }
  case 55:
    if (!d->waitForDebugState(int(a0)))
      throw HException("cannot stop CPU");
    // Run state 1 means stopped; it is set after the wait succeeded, so a time-out leaves the old
    // state in place.
    if (current)
      current->runState = 1;
    return;
  case 56:
    d->setNSRST(flag ? 1 : 0);
    return;
  case 57:
  case 60:
  case 63:
    // No TAP reset line and no adapter-level reset on a memory access
    // port: nothing to do.
    return;
  case 58:
    beginDebugAccess();
    return;
  case 59:
    endDebugAccess(int(a0));
    return;
  case 64:
  case 65:
  case 66:
    // The three reset methods share one action on Cortex-M, while callCoreMethod tells them apart
    // for ARM7/ARM9.
    d->resetAndHalt(int(a0));
    if (current)
      current->runState = 1;
    return;
  case 67:
    // The adapter's clock; one without a clock of its own refuses.
    setMaximumJTAGFrequency(a0);
    return;
  case 69:
  case 70:
    coprocessorCall(index, a0, a1, args);
    return;
  case 68: {
    if (name == QLatin1String("component_base")) {
      d->addComponentBase(a1);
      return;
    }
    // Accepted without effect, so that a script setting this property does not run into the
    // exception below.
    if (name == QLatin1String("reset_debug_interface_enabled"))
      return;
    // A false answer means the property was not taken, and the script gets an exception naming it.
    if (d->setDebugInterfaceProperty(name, a1))
      return;
    throw HException(QStringLiteral("cannot set debug interface property : ") + name);
  }
  case 71:
  case 72:
    // The debug port's registers belong to the adapter's engine.
    return;
  default:
    ARMTargetInterface::call(c, function, thisObject, argc, args);
  }
}

// The script methods on the ARM7/ARM9, ARM11 and Cortex-A/R debug
// interfaces.
void ARMHardwareTargetInterface::callCoreMethod(ESContext *c, ESObject *function, ESObject *thisObject, int argc,
                                                ESValue *args)
{
  auto number = [&](int n) { return toUint32(c, ESClass::argument(n, argc, args)); };
  ARMDebugInterface *d = coreDebugInterface();
  auto *di = dynamic_cast<ARMDIDebugInterface *>(d);
  auto *v6 = dynamic_cast<ARMv6DebugInterface *>(d);
  auto *ar = dynamic_cast<ARMv7ARDebugInterface *>(d);
  const int index = function->methodIndex;
  // Seven values cover the longest call, method 52 with a unit number and six register values.
  // They are copied out here because args[0] is cleared below.
  uint32_t a[7];
  for (int i = 0; i < 7; ++i)
    a[i] = number(i);
  const QString name = toString(c, ESClass::argument(0, argc, args));
  const bool flag = toBoolean(ESClass::argument(0, argc, args));
  const bool second = toBoolean(ESClass::argument(1, argc, args));
  args[0] = ESValue();
  // Shared ending of the halting methods: marks the device stopped and reads the core's registers
  // into the register set. It belongs after the halt, since the registers are read from the
  // stopped core.
  auto halted = [this]() {
    if (current)
      current->runState = 1;
    loadCoreState();
  };
  switch (index) {
  case 52:
    // Breakpoint units 0 and 1 are accepted; another number, or another kind of core, makes the
    // call do nothing.
    if (di && a[0] <= 1)
      di->setICEBreakerBreakpoint(int(a[0]), {a[1], a[2], a[3], a[4], a[5], a[6]});
    return;
  case 53:
    // ARM7/ARM9 receives the register number whole. The other two cores take a number below
    // 0x10000, so 0x00010005 is ignored there rather than cut down to register 5.
    if (di)
      di->setICEBreakerRegister(a[0], a[1]);
    else if (v6 && (a[0] >> 16) == 0)
      v6->writeDebugRegisterScan(int(a[0] & 0xFFFF), a[1]);
    else if (ar && (a[0] >> 16) == 0)
      ar->writeCoreDebugRegister(int(a[0] & 0xFFFF), a[1]);
    return;
  case 54: {
    // Starts at 0, which is what the script receives when no register was selected.
    uint32_t value = 0;
    if (di)
      value = di->getICEBreakerRegister(a[0]);
    else if (v6 && (a[0] >> 16) == 0)
      v6->readDebugRegisterScan(int(a[0] & 0xFFFF), value);
    else if (ar && (a[0] >> 16) == 0)
      value = ar->readCoreDebugRegister(int(a[0] & 0xFFFF));
    args[0] = ESValue::fromNumber(value);
    return;
  }
  case 55:
    if (!d->waitForDebugState(int(a[0])))
      throw HException("cannot stop CPU");
    halted();
    return;
  case 56:
    d->setNSRST(flag ? 1 : 0);
    return;
  case 57:
    d->setNTRST(flag ? 1 : 0);
    return;
  case 58:
    beginDebugAccess();
    return;
  case 59:
    endDebugAccess(int(a[0]));
    return;
  case 60:
    d->resetDebugInterface();
    return;
  case 61:
    args[0] = ESValue::fromNumber(d->idcode());
    return;
  case 63:
    d->runTestIdle();
    return;
  case 62:
    if (di)
      di->setDBGRQ(flag);
    return;
  case 64:
    // ARM7/ARM9 has its own stop-then-reset sequence; for the other cores this method does the
    // same as 65.
    if (di)
      di->stopAndReset(int(a[0]));
    else
      d->resetAndHalt(int(a[0]));
    halted();
    return;
  case 65:
    d->resetAndHalt(int(a[0]));
    halted();
    return;
  case 66:
    if (di)
      di->resetAndStopAtZero(int(a[0]));
    halted();
    return;
  case 67:
    setMaximumJTAGFrequency(a[0]);
    return;
  case 69:
  case 70:
    coprocessorCall(index, a[0], a[1], args);
    return;
  case 68:
    // The flag is the second argument, as the first holds the property name. It is stored directly
    // in the debug interface object, whichever of the two kinds it is.
    if (name == QLatin1String("has_etm") && (di || v6)) {
      (di ? di->hasETM : v6->hasETM) = second;
      return;
    }
    if (name == QLatin1String("reset_debug_interface_enabled"))
      return;
    // The mask, then optionally the region's start and length.
    if (ar && name == QLatin1String("use_adiv5_AHB") && ar->useAHBRegion(a[1], argc >= 4, a[2], a[3]))
      return;
    if (d->setDebugInterfaceProperty(name, a[1]))
      return;
    throw HException(QStringLiteral("cannot set debug interface property : ") + name);
  default:
    ARMTargetInterface::call(c, function, thisObject, argc, args);
  }
}

void ARMHardwareTargetInterface::coprocessorCall(int index, uint32_t opcode, uint32_t value, ESValue *args)
{
  // The fields of the MCR or MRC opcode.
  const int cp = int((opcode >> 8) & 15), op1 = int((opcode >> 21) & 7), op2 = int((opcode >> 5) & 7),
            crn = int((opcode >> 16) & 15), crm = int(opcode & 15);
  // The method index decides the direction, 69 for a write and 70 for a read; the opcode's own
  // direction bit is not looked at.
  if (index == 69) {
    writeCoprocessor(cp, op1, op2, crn, crm, value);
    args[0] = ESValue();
    return;
  }
  uint32_t read = 0;
  readCoprocessor(cp, op1, op2, crn, crm, read);
  args[0] = ESValue::fromNumber(read);
}
