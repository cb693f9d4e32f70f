// The script methods of ARM target interfaces: the debug communications
// channel, function calls, registers, run control and identity, and the
// shared descriptors of the hardware and core-specific methods.
#include "ARMTargetInterface.h"

#include "ARMTargetInterfaceRegisters.h"
#include "ESContext.h"
#include "ESConversions.h"
#include "HException.h"

namespace {

struct MethodEntry
{
  int index;
  const char *name;
  int length;
  const char *help;
};

#define REGISTER_NAMES                                                                                                \
  "r0, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12, r13, r14, r15, sp, lr, pc, cpsr, r8_fiq, r9_fiq, "          \
  "r10_fiq, r11_fiq, r12_fiq, r13_fiq, r14_fiq, spsr_fiq, r13_svc, r14_svc, spsr_svc, r13_abt, r14_abt, spsr_abt, "   \
  "r13_irq, r14_irq, spsr_irq, r13_und, r14_und, spsr_und."

const MethodEntry armMethods[] = {
  {42, "commReadWord", 0,
   "<b>TargetInterface.commReadWord()</b> returns a word from the ARM7/ARM9 debug comms channel."},
  {43, "commWriteWord", 1,
   "<b>TargetInterface.commWriteWord(word)</b> writes a word to the ARM7/ARM9 debug comms channel."},
  {44, "executeFunction", 3,
   "<b>TargetInterface.executeFunction(address, parameter, timeout)</b> calls a function at address with the "
   "parameter and returns the function result. The timeout is in milliseconds."},
  {45, "setRegister", 2,
   "<b>TargetInterface.setRegister(registername, value)</b> sets the register to the value, register is a string "
   "specifying the register to get and must be one of " REGISTER_NAMES},
  {46, "getRegister", 1,
   "<b>TargetInterface.getRegister(registername)</b> returns the value of the register, register is a string "
   "specifying the register to get and must be one of " REGISTER_NAMES},
  {47, "runToAddress", 2,
   "<b>TargetInterface.runToAddress(address, timeout)</b> sets a breakpoint at address, starts the target executing "
   "and waits for the breakpoint to be hit. The timeout is in milliseconds."},
  {48, "runFromAddress", 2,
   "<b>TargetInterface.runFromAddress(address, timeout)</b> start the target executing at address and waits for a "
   "breakpoint to be hit. The timeout is in milliseconds."},
  {49, "runFromToAddress", 3,
   "<b>TargetInterface.runFromToAddress(from, to, timeout)</b> start the target executing at address from and waits "
   "for the breakpoint to be hit. The timeout is in milliseconds."},
  {50, "implementation", 0,
   "<b>TargetInterface.implementation()</b> returns a string defining the target interface implementation."},
  {51, "type", 0, "<b>TargetInterface.type()</b> returns a string defining the target interface type."},
};

// The shared table of the hardware and core-specific methods.
const MethodEntry sharedMethods[] = {
  {52, "setICEBreakerBreakpoint", 7,
   "<b>TargetInterface.setICEBreakerBreakpoint(n, address, addressMask, data, dataMask, control, controlMask)</b> "
   "sets the ARM7/ARM9 watchpoint n registers."},
  {53, "setICEBreakerRegister", 2,
   "<b>TargetInterface.setICEBreakerRegister(r, value)</b> set the value of the ARM7/ARM9/ARM11/CortexA/CortexR debug "
   "register r."},
  {54, "getICEBreakerRegister", 1,
   "<b>TargetInterface.getICEBreakerRegister(r)</b> returns the value of the ARM7/ARM9/ARM11/CortexA/CortexR debug "
   "register r."},
  {55, "waitForDebugState", 1,
   "<b>TargetInterface.waitForDebugState(timeout)</b> waits for the target to stop or the timeout in milliseconds."},
  {56, "setNSRST", 1, "<b>TargetInterface.setNSRST(v)</b> sets/clears the NSRST signal."},
  {57, "setNTRST", 1, "<b>TargetInterface.setNTRST(v)</b> sets/clears the NTRST signal."},
  {58, "beginDebugAccess", 0,
   "<b>TargetInterface.beginDebugAccess()</b> puts the target into debug state for a group of debug operations. A "
   "nesting count is kept and the run state of the target is recorded on the first call."},
  {59, "endDebugAccess", 1,
   "<b>TargetInterface.endDebugAccess(alwaysRun)</b> restores the run state recorded on the first nested call to "
   "beginDebugAccess. If alwaysRun is non-zero the processor will exit debug state on the last nested call to "
   "endDebugAccess."},
  {60, "resetDebugInterface", 1,
   "<b>TargetInterface.resetDebugInterface()</b> resets the target interface (not the target)."},
  {60, "trst", 1, "<b>TargetInterface.trst()</b> resets the target interface (not the target)."},
  {61, "idcode", 0, "<b>TargetInterface.idcode()</b> returns the JTAG idcode of the target."},
  {62, "setDBGRQ", 1,
   "<b>TargetInterface.setDBGRQ(v)</b> sets/clears the DBGRQ bit of the ARM7/ARM9 debug control register."},
  {63, "runTestIdle", 0,
   "<b>TargetInterface.runTestIdle()</b> moves the target JTAG state machine into Run-Test/Idle state"},
  {64, "stopAndReset", 1,
   "<b>TargetInterface.stopAndReset(delay)</b> sets a breakpoint on any instruction execution, resets the target by "
   "cycling nSRST and waits for the breakpoint to be hit. The delay is the time in milliseconds the reset is held."},
  {65, "resetAndStop", 1,
   "<b>TargetInterface.resetAndStop(delay)</b> resets the target by cycling nSRST and then stops the target. The "
   "delay is the time in milliseconds the reset is held."},
  {66, "resetAndStopAtZero", 1,
   "<b>TargetInterface.resetAndStopAtZero(delay)</b> sets a breakpoint on the instruction at address zero, resets "
   "the target by cycling nSRST and waits for the breakpoint to be hit. The delay is the time in milliseconds the "
   "reset is held."},
  {67, "setMaximumJTAGFrequency", 1,
   "<b>TargetInterface.setMaximumJTAGFrequency(hz)</b> sets the maximum TCK frequency of the current connection, "
   "for this connection session only. It is ignored with adaptive clocking."},
  {68, "setDebugInterfaceProperty", 2,
   "<b>TargetInterface.setDebugInterfaceProperty(key, value)</b> sets a property of the debug interface. The keys "
   "are reset_debug_interface_enabled (bool), has_etm (bool, ARM7/ARM9), reset_delay, post_reset_delay, "
   "post_reset_cycles, post_ldic_cycles (N, XScale), sync_exception_vectors (bool, XScale), peek_flash_workaround "
   "(bool, ARMv6M/ARMv7M), adiv5_fast_delay_cycles (N, FT2232 interfaces), use_adiv5_AHB (N, optional start and "
   "size; ARMv7A/ARMv7R), set_adiv5_AHB_ap_num (N), set_adiv5_APB_ap_num (N), max_ap_num (N) and component_base "
   "(N)."},
  {69, "executeMCR", 2,
   "<b>TargetInterface.executeMCR(opcode, value)</b> interprets/executes the opcode assuming it to be an MCR "
   "instruction that writes value to the specified coprocessor register."},
  {70, "executeMRC", 1,
   "<b>TargetInterface.executeMRC(opcode)</b> interprets/executes the opcode assuming it to be an MRC instruction "
   "and returns the value of the specified coprocessor register."},
  {71, "getDebugRegister", 1,
   "<b>TargetInterface.getDebugRegister(address)</b> returns the value of the ADIv5 debug register denoted by "
   "address. Address has the nibble sized access point number starting at bit 24 and the register number in the "
   "bottom byte."},
  {72, "setDebugRegister", 2,
   "<b>TargetInterface.setDebugRegister(address, value)</b> set the value of the ADIv5 debug register denoted by "
   "address. Address has the nibble sized access point number starting at bit 24 and the register number in the "
   "bottom byte."},
};

void addEntry(ESContext &context, ESObject *object, ESClass *host, const MethodEntry &m, const char *className)
{
  const QByteArray fullName = QByteArray(className) + ".prototype." + m.name;
  context.addMethod(object, ESMethodInfo(m.name, fullName.constData(), m.length, 0, m.index, m.help),
                    context.functionPrototype, host);
}

} // namespace

void ARMTargetInterface::registerScriptMethod(ESContext &context, ESObject *object, ESClass *host, int index)
{
  for (const MethodEntry &m : sharedMethods)
    if (m.index == index)
      addEntry(context, object, host, m, index >= 71 ? "TargetInterface" : "ARM7JTAGTargetInterface");
}

void ARMTargetInterface::addMethods(ESContext &context, TargetInterface *self, ESObject *prototype)
{
  for (const MethodEntry &m : armMethods)
    addEntry(context, prototype, self, m, "ARMTargetInterface");
  TargetInterface::addMethods(context, self, prototype);
}

void ARMTargetInterface::call(ESContext *c, ESObject *function, ESObject *thisObject, int argc, ESValue *args)
{
  auto number = [&](int n) { return toUint32(c, ESClass::argument(n, argc, args)); };
  auto timeout = [&](int n) { return (int)toInt32(c, ESClass::argument(n, argc, args)); };
  switch (function->methodIndex) {
  case 42: {
    uint32_t word = 0;
    commRead(1, &word, 0);
    args[0] = ESValue::fromNumber(word);
    return;
  }
  case 43: {
    const uint32_t word = number(0);
    commWrite(1, &word, 0, false);
    args[0] = ESValue();
    return;
  }
  case 44:
    args[0] = ESValue::fromNumber(
        (double)executeFunction(number(0), number(1), 0, 0, 0, 0xFFFFFFFFu, timeout(2), nullptr));
    return;
  case 45:
  case 46: {
    ARMTargetInterfaceRegisters *r = registers();
    const QByteArray name = toString(c, ESClass::argument(0, argc, args)).toLatin1();
    const int n = r->registerNumber(name.constData());
    if (n >= r->registerCount() || n >= ARMRegisters::noRegister) {
      args[0] = ESValue();
      return;
    }
    if (function->methodIndex == 45) {
      r->writeRegister(n, number(1));
      args[0] = ESValue();
    } else {
      args[0] = ESValue::fromNumber(r->readRegister(n));
    }
    return;
  }
  case 47:
    if (!runToAddress(number(0), timeout(1)))
      throw HException("TargetInterface.runToAddress() timed out");
    args[0] = ESValue();
    return;
  case 48:
    if (!runFromAddress(number(0), timeout(1)))
      throw HException("TargetInterface.runFromAddress() timed out");
    args[0] = ESValue();
    return;
  case 49:
    if (!runFromToAddress(number(0), number(1), timeout(2)))
      throw HException("TargetInterface.runFromToAddress() timed out");
    args[0] = ESValue();
    return;
  case 50:
    args[0] = ESValue::fromText(implementation());
    return;
  case 51:
    args[0] = ESValue::fromText(type());
    return;
  default:
    TargetInterface::call(c, function, thisObject, argc, args);
  }
}
