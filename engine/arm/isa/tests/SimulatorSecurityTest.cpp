// Exception entry and return of a Cortex-M machine with the Security
// Extension: the banked stacks, the Secure and Non-secure copies of the
// special-purpose register, the EXC_RETURN values and the stacked frames.
#include <gtest/gtest.h>

#include <string>

#include "ARMArchitecture.h"
#include "CM3BaseSimulator.h"
#include "SimulatorAssembler.h"
#include "SimulatorTestMemory.h"

using namespace simtest;

namespace {

constexpr uint32_t kMSP_S = 0x20001000u;
constexpr uint32_t kPSP_S = 0x20000C00u;
constexpr uint32_t kMSP_NS = 0x20000800u;
constexpr uint32_t kPSP_NS = 0x20000400u;
constexpr uint32_t kSPSEL = 0x02000000u;

// A Cortex-M33 with the Security Extension: "svc #0; nop" at 0x100 in
// Thread mode, the SVCall handler "bx lr" at 0x200.
struct SecureMachine
{
  SecureMachine() : machine(memory.plugin(), v8M_Mainline, 27, false, true)
  {
    memory.addRegion(0, 0x2000);
    memory.addRegion(0x20000000, 0x2000);
    std::string error;
    const std::string thread = assemble("svc #0\n nop\n nop", "-march=armv8-m.main -mthumb", error);
    const std::string handler = assemble("bx lr", "-march=armv8-m.main -mthumb", error);
    EXPECT_FALSE(thread.empty() || handler.empty()) << error;
    memory->writeWord(0, kMSP_S);
    memory->writeWord(4, 0x101);
    for (uint32_t v = 2; v < 48; ++v)
      memory->writeWord(4 * v, 0x201);
    memory->load(0x100, thread.data(), (uint32_t)thread.size());
    memory->load(0x200, handler.data(), (uint32_t)handler.size());
    machine.reset();
    machine.running = 1;
  }

  // Puts the core in Thread mode of the given state with the given copies
  // of the special-purpose word and known values in the stacked registers.
  void enterThread(bool nonSecure, uint32_t controlS, uint32_t controlNS)
  {
    uint32_t *r = machine.registerFile.values;
    r[22] = kMSP_S;
    r[23] = kPSP_S;
    r[20] = kMSP_NS;
    r[21] = kPSP_NS;
    r[28] = controlS;
    r[29] = controlNS;
    machine.nonSecure = nonSecure ? 1 : 0;
    r[19] = nonSecure ? controlNS : controlS;
    r[17] = nonSecure ? r[20] : r[22];
    r[18] = nonSecure ? r[21] : r[23];
    r[13] = (r[19] & kSPSEL) ? r[18] : r[17];
    r[0] = 0x10;
    r[1] = 0x11;
    r[2] = 0x12;
    r[3] = 0x13;
    r[12] = 0x1C;
    r[14] = 0x0E01;
  }

  uint32_t word(uint32_t address)
  {
    uint32_t v = 0;
    memory->readWord(address, v);
    return v;
  }

  SimulatorTestMemory memory;
  CM3BaseSimulator machine;
};

struct EntryCase
{
  const char *name;
  bool nonSecure;      // state of the Thread mode code taking the SVC
  uint32_t controlS;   // register 28 before the exception
  uint32_t controlNS;  // register 29 before the exception
  int stackRegister;   // banked stack the frame goes on (20-23)
  uint32_t stackTop;   // its value before the exception
  uint32_t excReturn;  // LR in the handler
  uint32_t handlerSpecial; // register 19 in the handler (also register 28)
  int returnStack;     // r13 after the return comes from this bank
  uint32_t returnSpecial;  // register 19 after the return
};

const EntryCase kCases[] = {
  // An exception taken from Secure state returns to it, whatever the
  // Non-secure copy holds.
  {"SecureMainStack", false, 0, kSPSEL, 22, kMSP_S, 0xFFFFFFF9u, 0, 22, 0},
  {"SecureProcessStack", false, kSPSEL, 0, 23, kPSP_S, 0xFFFFFFFDu, 0, 23, kSPSEL},
  {"NonSecureMainStack", true, 0, 0, 20, kMSP_NS, 0xFFFFFFB9u, 0, 20, 0},
  // SPSEL of the Secure CONTROL chooses the value even from Non-secure state.
  {"NonSecureMainStackSecurePSP", true, kSPSEL, 0, 20, kMSP_NS, 0xFFFFFFBDu, 0, 20, 0},
  // The frame's bank SPSEL (Non-secure) finds the frame on PSP_NS.
  {"NonSecureProcessStack", true, 0, kSPSEL, 21, kPSP_NS, 0xFFFFFFB9u, 0, 21, kSPSEL},
  // BASEPRI of the interrupted state (which does not mask the SVC, of
  // priority 0) stays in register 19 at entry and travels with the
  // Non-secure copy at the return.
  {"NonSecureBasepri", true, 0, 0x00008000u, 20, kMSP_NS, 0xFFFFFFB9u, 0x00008000u, 20, 0x00008000u},
};

TEST(SimulatorSecurityTest, ExceptionEntryAndReturnFollowTheSecurityState)
{
  for (const EntryCase &c : kCases) {
    SCOPED_TRACE(c.name);
    SecureMachine m;
    uint32_t *r = m.machine.registerFile.values;
    m.enterThread(c.nonSecure, c.controlS, c.controlNS);
    const uint32_t saved[4] = {r[20], r[21], r[22], r[23]};
    m.machine.step(); // svc #0
    ASSERT_EQ(m.machine.message[0], 0) << m.machine.message;

    // Entry: Secure Handler mode on MSP_S.
    EXPECT_EQ(m.machine.handlerMode, 1u);
    EXPECT_EQ(m.machine.nonSecure, 0u);
    EXPECT_EQ(r[15], 0x200u);
    EXPECT_EQ(r[16] & 0x1FF, 11u);
    EXPECT_EQ(r[14], c.excReturn);
    EXPECT_EQ(r[19], c.handlerSpecial);
    EXPECT_EQ(r[28], c.handlerSpecial);
    EXPECT_EQ(r[29], c.controlNS);
    const uint32_t frame = c.stackTop - 0x20;
    for (int bank = 20; bank <= 23; ++bank)
      EXPECT_EQ(r[bank], bank == c.stackRegister ? frame : saved[bank - 20]) << "register " << bank;
    const uint32_t handlerSP = c.stackRegister == 22 ? frame : kMSP_S;
    EXPECT_EQ(r[13], handlerSP);
    EXPECT_EQ(r[17], handlerSP);
    EXPECT_EQ(r[18], c.stackRegister == 23 ? frame : kPSP_S);
    const uint32_t expectedFrame[8] = {0x10, 0x11, 0x12, 0x13, 0x1C, 0x0E01, 0x102, 0x01000000u};
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(m.word(frame + 4 * i), expectedFrame[i]) << "frame word " << i;
    EXPECT_EQ(r[0], 0xFEFEFEFEu);
    EXPECT_EQ(r[12], 0xFEFEFEFEu);

    m.machine.step(); // bx lr
    ASSERT_EQ(m.machine.message[0], 0) << m.machine.message;

    // Return: Thread mode in the state the exception came from (EXC_RETURN
    // bit 6), frame unstacked from its bank.
    EXPECT_EQ(m.machine.handlerMode, 0u);
    EXPECT_EQ(m.machine.nonSecure, c.nonSecure ? 1u : 0u);
    EXPECT_EQ(r[15], 0x102u);
    EXPECT_EQ(r[16], 0x01000000u);
    EXPECT_EQ(r[0], 0x10u);
    EXPECT_EQ(r[1], 0x11u);
    EXPECT_EQ(r[2], 0x12u);
    EXPECT_EQ(r[3], 0x13u);
    EXPECT_EQ(r[12], 0x1Cu);
    EXPECT_EQ(r[14], 0x0E01u);
    for (int bank = 20; bank <= 23; ++bank)
      EXPECT_EQ(r[bank], saved[bank - 20]) << "register " << bank;
    EXPECT_EQ(r[19], c.returnSpecial);
    EXPECT_EQ(r[c.nonSecure ? 29 : 28], c.returnSpecial);
    EXPECT_EQ(r[17], c.nonSecure ? kMSP_NS : kMSP_S);
    EXPECT_EQ(r[18], c.nonSecure ? kPSP_NS : kPSP_S);
    EXPECT_EQ(r[13], r[c.returnStack]);
  }
}

struct HandlerEntryCase
{
  const char *name;
  bool nonSecure;
  uint32_t excReturn;
};

const HandlerEntryCase kHandlerCases[] = {
  {"FromSecureHandler", false, 0xFFFFFFF1u},
  {"FromNonSecureHandler", true, 0xFFFFFFB1u},
};

TEST(SimulatorSecurityTest, EntryFromHandlerModeStacksOnTheMainStackOfTheState)
{
  for (const HandlerEntryCase &c : kHandlerCases) {
    SCOPED_TRACE(c.name);
    SecureMachine m;
    uint32_t *r = m.machine.registerFile.values;
    // Process stack selected: Handler mode still stacks on MSP.
    m.enterThread(c.nonSecure, kSPSEL, kSPSEL);
    m.machine.handlerMode = 1;
    r[13] = r[17];
    r[16] = 0x0100000Eu;
    r[15] = 0x104;
    m.machine.takeException(11);
    const uint32_t frame = (c.nonSecure ? kMSP_NS : kMSP_S) - 0x20;
    EXPECT_EQ(r[14], c.excReturn);
    EXPECT_EQ(r[c.nonSecure ? 20 : 22], frame);
    EXPECT_EQ(m.word(frame + 24), 0x104u);
    EXPECT_EQ(m.word(frame + 28), 0x0100000Eu);
    EXPECT_EQ(m.machine.nonSecure, 0u);
    EXPECT_EQ(r[13], r[22]);
    EXPECT_EQ(r[19] >> 24, 0u) << "SPSEL is cleared in the handler";
    EXPECT_EQ(r[15], 0x200u);
  }
}

TEST(SimulatorSecurityTest, WithoutTheSecurityExtensionTheBanksAreUntouched)
{
  SimulatorTestMemory memory;
  memory.addRegion(0, 0x2000);
  memory.addRegion(0x20000000, 0x2000);
  std::string error;
  const std::string thread = assemble("svc #0\n nop", "-march=armv8-m.main -mthumb", error);
  const std::string handler = assemble("bx lr", "-march=armv8-m.main -mthumb", error);
  ASSERT_FALSE(thread.empty() || handler.empty()) << error;
  memory->writeWord(0, kMSP_S);
  memory->writeWord(4, 0x101);
  memory->writeWord(4 * 11, 0x201);
  memory->load(0x100, thread.data(), (uint32_t)thread.size());
  memory->load(0x200, handler.data(), (uint32_t)handler.size());
  CM3BaseSimulator machine(memory.plugin(), v8M_Mainline, 27, false, false);
  machine.reset();
  machine.running = 1;
  uint32_t *r = machine.registerFile.values;
  r[20] = kMSP_NS;
  machine.nonSecure = 1; // ignored without the extension
  machine.step();
  EXPECT_EQ(r[14], 0xFFFFFFF9u);
  EXPECT_EQ(r[13], kMSP_S - 0x20);
  EXPECT_EQ(r[20], kMSP_NS);
  EXPECT_EQ(r[22], kMSP_S);
  machine.step();
  EXPECT_EQ(r[13], kMSP_S);
  EXPECT_EQ(r[15], 0x102u);
  EXPECT_EQ(machine.nonSecure, 1u);
  EXPECT_EQ(machine.handlerMode, 0u);
}

// A floating-point instruction with automatic state preservation (ASPEN)
// makes a new context where none is active in the current state: FPSCR
// takes FPDSCR's defaults, CONTROL.FPCA is set, and in Secure state
// CONTROL_S.SFPA with it, also when a Non-secure context is active.
// Exception entry leaves the handler with neither.
TEST(SimulatorSecurityTest, FloatingPointInstructionSetsFPCAAndInSecureStateSFPA)
{
  const uint32_t kFPCA = 0x04000000u, kSFPA = 0x08000000u;
  struct Case
  {
    const char *name;
    bool nonSecure;
    uint32_t controlS, controlNS;
    uint32_t expectedS, expectedNS;
    bool newContext;
  } cases[] = {
      {"Secure, no context", false, 0, 0, kFPCA | kSFPA, 0, true},
      {"Secure, a Non-secure context active", false, kFPCA, kFPCA, kFPCA | kSFPA, kFPCA, true},
      {"Secure, its own context active", false, kFPCA | kSFPA, 0, kFPCA | kSFPA, 0, false},
      {"Non-secure, no context", true, 0, 0, 0, kFPCA, true},
      {"Non-secure, a context active", true, kFPCA | kSFPA, kFPCA, kFPCA | kSFPA, kFPCA, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SimulatorTestMemory memory;
    memory.addRegion(0, 0x2000);
    memory.addRegion(0x20000000, 0x2000);
    std::string error;
    const std::string thread =
      assemble("vadd.f32 s0, s1, s2\n svc #0\n nop", "-march=armv8-m.main -mfpu=fpv5-sp-d16 -mthumb", error);
    const std::string handler = assemble("mrs r4, control\n bx lr", "-march=armv8-m.main -mthumb", error);
    ASSERT_FALSE(thread.empty() || handler.empty()) << error;
    memory->writeWord(0, kMSP_S);
    memory->writeWord(4, 0x101);
    memory->writeWord(4 * 11, 0x201);
    memory->load(0x100, thread.data(), (uint32_t)thread.size());
    memory->load(0x200, handler.data(), (uint32_t)handler.size());
    CM3BaseSimulator machine(memory.plugin(), v8M_Mainline, 27, true, true);
    machine.reset();
    machine.running = 1;
    machine.setSCS(CM3Simulator::CPACR, 0x00F00000u);
    machine.setSCS(CM3Simulator::FPDSCR, 0x03000000u);
    uint32_t *r = machine.registerFile.values;
    r[22] = kMSP_S;
    r[20] = kMSP_NS;
    r[28] = c.controlS;
    r[29] = c.controlNS;
    machine.nonSecure = c.nonSecure ? 1 : 0;
    r[19] = c.nonSecure ? c.controlNS : c.controlS;
    r[17] = c.nonSecure ? r[20] : r[22];
    r[13] = r[17];
    machine.fpscr = 0x00400000u;
    machine.step();
    EXPECT_EQ(r[15], 0x104u);
    EXPECT_EQ(machine.fpscr & 0x0FC00000u, c.newContext ? 0x03000000u : 0x00400000u);
    EXPECT_EQ(c.nonSecure ? r[29] : r[28], c.nonSecure ? c.expectedNS : c.expectedS);
    EXPECT_EQ(r[19], c.nonSecure ? c.expectedNS : c.expectedS);
    // SVC: the handler (Secure) starts with no floating-point context.
    machine.step();
    machine.step();
    EXPECT_EQ(r[16] & 0x1FF, 11u);
    EXPECT_EQ(r[4] & 0xC, 0u) << "CONTROL in the handler: " << std::hex << r[4];
  }
}

} // namespace
