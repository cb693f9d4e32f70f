// A run of the Cortex-M machine as the simulator target drives it: run(300)
// again and again, the caller free to change anything between two runs.
// Whatever a run keeps from the one before (the block it was cut short in,
// the compiled code's state, the host's floating-point modes) must never
// hide such a change.  Each test drives three machines on three memory
// plug-ins with the same contents: [0] as it runs by default (compiled
// blocks), [1] with the block compiler off (the blocks' handlers), [2] on
// the processor's own steps (no decoded instructions); after every run all
// three must agree on everything a run can change.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ARMArchitecture.h"
#include "ARMSimulatorMemoryRegions.h"
#include "CM3BaseSimulator.h"
#include "HException.h"
#include "SimulatorFlatMemory.h"
#include "SimulatorMachineDifferences.h"

#if defined(__x86_64__) && defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace {

constexpr uint32_t kDataBase = 0x20000000u;
constexpr uint32_t kStackTop = kDataBase + 0x1800u;
constexpr uint32_t kHandler = 0x200u; // every vector: "bx lr" here
constexpr uint32_t kStart = 0x400u;   // the loop

struct Kind
{
  const char *name;
  int architecture;
  int coreType;
  bool fpu;
};
const Kind kM3{"v7M_M3", v7M, 16, false};
const Kind kM4F{"v7EM_M4F", v7EM, 17, true};
const Kind kM0{"v6M_M0", v6M, 13, false};

class Trio
{
public:
  explicit Trio(const Kind &kind_) : kind(kind_)
  {
    const char *const layout[] = {"RAM", "0x0", "0x1000", "RAM", "0x20000000", "0x2000"};
    for (int i = 0; i < 3; ++i) {
      if (!memory[i].initialise(1, 6, layout))
        throw HException("memory layout refused");
      machine[i].reset(new CM3BaseSimulator(&memory[i], kind.architecture, kind.coreType, kind.fpu));
    }
    machine[1]->setBlockCompiler(false);
    machine[2]->setBlockCompiler(false);
    machine[2]->setDecodedInstructionCache(false);
    word(0, kStackTop);
    for (uint32_t i = 1; i < 64; ++i)
      word(4 * i, kHandler | 1);
    code(kHandler, {0x4770}); // bx lr
  }
  void halfword(uint32_t address, uint32_t value)
  {
    const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    for (ARMSimulatorMemoryRegions &m : memory)
      m.flatMemory()->load(address, bytes, 2);
  }
  void word(uint32_t address, uint32_t value)
  {
    halfword(address, value & 0xFFFF);
    halfword(address + 2, value >> 16);
  }
  void code(uint32_t address, const std::vector<uint16_t> &halfwords)
  {
    for (uint16_t h : halfwords) {
      halfword(address, h);
      address += 2;
    }
  }
  void each(const std::function<void(CM3BaseSimulator &)> &f)
  {
    for (auto &m : machine)
      f(*m);
  }
  void start()
  {
    each([](CM3BaseSimulator &m) {
      m.reset();
      m.running = 1;
      m.registerFile.values[15] = kStart;
    });
  }
  // run(n) on each; every difference, empty when all three agree.
  std::string run(uint32_t n)
  {
    uint32_t steps[3];
    for (int i = 0; i < 3; ++i) {
      steps[i] = machine[i]->run(n);
      // (A breakpoint or an exception stop ends the run; the next one
      // starts it again as the target interface does.)
      machine[i]->running = 1;
    }
    // (The comparison reads memory without counting a write, so that the
    // next run finds memory as unchanged as it is and may keep what it kept.)
    std::string d = simtest::machineDifferences(*machine[0], memory[0], *machine[2], memory[2], kind.fpu);
    if (!d.empty())
      d = "compiled / processor's steps:\n" + d;
    const std::string h = simtest::machineDifferences(*machine[1], memory[1], *machine[2], memory[2], kind.fpu);
    if (!h.empty())
      d += "handlers / processor's steps:\n" + h;
    for (int i = 0; i < 2; ++i)
      if (steps[i] != steps[2])
        d += "steps " + std::to_string(steps[i]) + " / " + std::to_string(steps[2]) + " (machine " +
             std::to_string(i) + ")\n";
    lastSteps = steps[2];
    return d;
  }
  uint32_t pc(int i = 0) const { return machine[i]->registerFile.values[15]; }

  const Kind &kind;
  ARMSimulatorMemoryRegions memory[3];
  std::unique_ptr<CM3BaseSimulator> machine[3];
  uint32_t lastSteps = 0;
};

// A loop of 44 instructions (one block, which run(300) cuts short at a
// different entry nearly every time): adds r0, #1 (the round count), then
// six rounds of adds r1, r1, r0; eors r2, r1; lsls r3, r2, #3; adcs r4, r3;
// strh r1, [r7]; ldrh r5, [r7]; adds r6, r6, r5; then b (the start).
std::vector<uint16_t> integerLoop()
{
  std::vector<uint16_t> loop = {0x3001};
  for (int i = 0; i < 6; ++i)
    for (uint16_t h : {0x1809, 0x404A, 0x00D3, 0x415C, 0x8039, 0x883D, 0x1976})
      loop.push_back(h);
  loop.push_back(uint16_t(0xE000 | ((uint32_t(-2 * int(loop.size()) - 4) >> 1) & 0x7FF)));
  return loop;
}

// The entry at which machine 0's last run stopped, as an entry index of the
// loop (its start when PC is elsewhere).
uint32_t entryOf(uint32_t pc) { return pc >= kStart && pc < kStart + 2 * 44 ? (pc - kStart) / 2 : 0; }

} // namespace

// What the caller changes between two run(300) calls, with the loop's block
// compiled and cut short: each change must be seen by the next run exactly
// as the processor's own steps see it.
TEST(SimulatorRunRoundTrip, ChangesBetweenRunsAreSeenByTheNextRun)
{
  enum Change { breakpointAhead, breakpointAtStop, sysTickEnabled, codeAtStop, codeAhead, sameCode, pcMoved,
                pcMovedAndBack, flagsChanged, pendSV };
  struct Case
  {
    const char *name;
    Change change;
  };
  const Case cases[] = {
    {"an execute breakpoint set a few entries past where the last run stopped", breakpointAhead},
    {"an execute breakpoint set on the entry the next run starts at", breakpointAtStop},
    {"SysTick enabled between runs", sysTickEnabled},
    {"the debugger rewrites the instruction the last run stopped before", codeAtStop},
    {"the debugger rewrites an instruction later in the block cut short", codeAhead},
    {"the debugger writes the same bytes over the block cut short", sameCode},
    {"PC moved to another entry of the block cut short", pcMoved},
    {"PC moved away for one run, then back where a run stopped", pcMovedAndBack},
    {"the debugger flips the condition flags", flagsChanged},
    {"PendSV made pending between runs", pendSV},
  };
  const std::vector<uint16_t> loop = integerLoop();
  // (Each case on its own: a failure ends its case only.)
  const auto runCase = [&](const Kind *kind, const Case &c) {
    Trio trio(*kind);
    trio.code(kStart, loop);
    trio.start();
    trio.each([](CM3BaseSimulator &m) { m.registerFile.values[7] = kDataBase + 0x100; });
    // Hot and compiled first.
    for (int i = 0; i < 40; ++i)
      ASSERT_EQ(trio.run(300), "") << "warm-up run " << i;
#if defined(__x86_64__) && defined(__linux__)
    ASSERT_GT(trio.machine[0]->compiledBlocks(), 0u);
#endif
    uint32_t seen = 0; // the runs the change made a difference in, as the steps show it
    for (uint32_t n = 0; n < 60; ++n) {
      const uint32_t stop = trio.pc();
      const uint32_t at = entryOf(stop);
      switch (c.change) {
      case breakpointAhead: {
        if (n % 10 != 3)
          break;
        const uint32_t target = kStart + 2 * (1 + (at + 5) % 43);
        trio.each([&](CM3BaseSimulator &m) { m.addExecuteBreakpoint(target); });
        ASSERT_EQ(trio.run(300), "") << "run " << n;
        // (A breakpoint stops the run before the instruction at it.)
        EXPECT_EQ(trio.pc(), target) << "run " << n;
        EXPECT_LT(trio.lastSteps, 300u);
        trio.each([](CM3BaseSimulator &m) {
          m.executeBreakpointCount = 0;
        });
        ++seen;
        continue;
      }
      case breakpointAtStop:
        if (n % 10 != 3)
          break;
        trio.each([&](CM3BaseSimulator &m) { m.addExecuteBreakpoint(stop & ~1u); });
        // Stepping off the breakpoint, the run goes round the loop and
        // stops when it comes back to it.
        ASSERT_EQ(trio.run(300), "") << "run " << n;
        EXPECT_EQ(trio.pc(), stop & ~1u) << "run " << n;
        EXPECT_EQ(trio.lastSteps, 44u);
        trio.each([](CM3BaseSimulator &m) {
          m.executeBreakpointCount = 0;
        });
        ++seen;
        continue;
      case sysTickEnabled:
        if (n == 5) {
          trio.each([](CM3BaseSimulator &m) {
            m.setSCS(CM3Simulator::SYST_RVR, 97);
            m.setSCS(CM3Simulator::SYST_CVR, 97);
            m.setSCS(CM3Simulator::SYST_CSR, 7);
          });
          seen = 1;
        }
        break;
      case codeAtStop:
      case codeAhead:
      case sameCode:
        if (n % 4 == 1 && at > 0 && at < 43 && (c.change != codeAtStop || (at - 1) % 7 < 4)) {
          // An instruction of the data processing (not the strh and ldrh)
          // gets r0 for its first source register (and back), or is
          // written unchanged: the one the run stopped before, or the
          // next round's adds r1, r1, r0.
          const uint32_t entry = c.change == codeAtStop ? at : 1 + 7 * (((at - 1) / 7 + 1) % 6);
          const uint32_t address = kStart + 2 * entry;
          const uint16_t was = loop[entry];
          uint16_t now = was;
          if (c.change != sameCode) {
            uint32_t current = 0;
            trio.machine[2]->debugReadHalfword(address, current);
            now = uint16_t(current == was ? (was & ~0x38u) | (((was >> 3) & 7) == 0 ? 0x08u : 0x00u) : was);
            // (A source register field of bits 5:3 in each of them.)
          }
          const uint8_t bytes[2] = {uint8_t(now), uint8_t(now >> 8)};
          trio.each([&](CM3BaseSimulator &m) { m.debugWriteMemory(address, 2, bytes); });
          seen += now != was || c.change == sameCode;
        }
        break;
      case pcMoved:
        if (n % 3 == 2) {
          const uint32_t target = kStart + 2 * ((at + 17) % 44);
          trio.each([&](CM3BaseSimulator &m) { m.registerFile.values[15] = target; });
          ++seen;
        }
        break;
      case pcMovedAndBack:
        if (n % 6 == 2) {
          // To the start of the loop for a run of 9 steps, then back to
          // the entry the run of 300 stopped at.
          trio.each([](CM3BaseSimulator &m) { m.registerFile.values[15] = kStart; });
          ASSERT_EQ(trio.run(9), "") << "run " << n;
          trio.each([&](CM3BaseSimulator &m) { m.registerFile.values[15] = stop; });
          ++seen;
        }
        break;
      case flagsChanged:
        if (n % 2 == 1) {
          trio.each([&](CM3BaseSimulator &m) { m.registerFile.values[16] ^= uint32_t(n % 15 + 1) << 28; });
          ++seen;
        }
        break;
      case pendSV:
        if (n % 5 == 4) {
          trio.each([](CM3BaseSimulator &m) { m.requestInterrupt(14); });
          ++seen;
        }
        break;
      }
      ASSERT_EQ(trio.run(300), "") << "run " << n;
    }
    EXPECT_GT(seen, 0u) << "the change was never made";
    if (c.change == sysTickEnabled) {
      // Counting down from 97 on every step since it was enabled: the
      // count the steps give.
      EXPECT_NE(trio.machine[0]->scsWord(CM3Simulator::SYST_CVR), 97u);
    }
  };
  for (const Kind *kind : {&kM3, &kM4F, &kM0}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(kind->name) + ": " + c.name);
      runCase(kind, c);
    }
  }
}

namespace {

// The floating-point loop: vadd.f32 s0, s0, s1 first, then 30 integer
// instructions, adds r0, #1 (rounds done) and b (the start): 33 entries.
std::vector<uint16_t> floatLoop()
{
  std::vector<uint16_t> loop = {0xEE30, 0x0A20};
  for (int i = 0; i < 10; ++i)
    for (uint16_t h : {0x1889, 0x404A, 0x00D3}) // adds r1, r1, r2; eors r2, r1; lsls r3, r2, #3
      loop.push_back(h);
  loop.push_back(0x3001);
  loop.push_back(uint16_t(0xE000 | ((uint32_t(-2 * int(loop.size()) - 4) >> 1) & 0x7FF)));
  return loop;
}

// The additions done so far: one per round, and one more when PC is past
// the vadd of the round it is in.
uint64_t additionsDone(const CM3BaseSimulator &m)
{
  const uint32_t pc = m.registerFile.values[15];
  return uint64_t(m.registerFile.values[0]) + (pc != kStart ? 1 : 0);
}

uint32_t bitsOf(float f)
{
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}
float floatOf(uint32_t b)
{
  float f;
  std::memcpy(&f, &b, 4);
  return f;
}

// s0 after count more additions of s1 to s0 on the host, rounded as mode
// (FE_TONEAREST, ...) says; the host's own environment is left as it was.
uint32_t hostSum(uint32_t s0, uint32_t s1, uint64_t count, int mode)
{
  std::fenv_t saved;
  std::fegetenv(&saved);
  std::fesetround(mode);
  volatile float sum = floatOf(s0);
  const volatile float add = floatOf(s1);
  for (uint64_t i = 0; i < count; ++i)
    sum = sum + add;
  const uint32_t result = bitsOf(sum);
  std::fesetenv(&saved);
  return result;
}

const int kFPSCRModes[4] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};

} // namespace

// The compiled code does the unit's common operations on the host while
// both round to nearest; a run must see the rounding mode the debugger put
// in FPSCR, and the one the caller set on the host, as they are when it
// starts, and leave the caller's modes and exception flags as they were.
TEST(SimulatorRunRoundTrip, RoundingModesChangedBetweenRunsAreSeenByTheNextRun)
{
  struct Case
  {
    const char *name;
    bool fpscrChanges; // else the host's mode changes, FPSCR rounding to nearest
  };
  const Case cases[] = {
    {"the debugger changes FPSCR's rounding mode between runs", true},
    {"the caller changes the host's rounding mode between runs", false},
  };
  const auto runCase = [&](const Case &c) {
    Trio trio(kM4F);
    trio.code(kStart, floatLoop());
    trio.start();
    trio.each([](CM3BaseSimulator &m) {
      m.setSCS(CM3Simulator::CPACR, 0x00F00000u);
      m.registerFile.values[19] |= 0x04000000u; // CONTROL.FPCA
      m.s[0] = 0x3F800000u;                     // 1.0
      m.s[1] = 0x3EAAAAABu;                     // 1/3, inexact in every sum
      m.fpscr = VFPSimulator::fpscrIXC;         // (IXC set: the host's flag is not read)
      m.registerFile.values[0] = 0;
    });
    uint32_t expected = 0x3F800000u;
    uint64_t done = 0;
    // (Hot and compiled first, rounding to nearest.)
    for (uint32_t n = 0; n < 100; ++n) {
      const uint32_t mode = n < 30 ? 0 : (n / 3) % 4;
      const int hostMode = c.fpscrChanges ? FE_TONEAREST : kFPSCRModes[mode];
      if (c.fpscrChanges)
        trio.each([&](CM3BaseSimulator &m) { m.fpscr = (m.fpscr & ~0x00C00000u) | (mode << 22); });
      ASSERT_EQ(std::fesetround(hostMode), 0);
      std::feclearexcept(FE_ALL_EXCEPT);
      if (n % 2)
        std::feraiseexcept(FE_INEXACT);
#if defined(__x86_64__) && defined(__SSE2__)
      const uint32_t csrBefore = _mm_getcsr();
#endif
      const std::string differences = trio.run(300);
      // The caller's environment as it was: its mode and its flags.
      const int roundingAfter = std::fegetround();
      const int flagsAfter = std::fetestexcept(FE_ALL_EXCEPT);
#if defined(__x86_64__) && defined(__SSE2__)
      const uint32_t csrAfter = _mm_getcsr();
#endif
      std::fesetround(FE_TONEAREST);
      ASSERT_EQ(differences, "") << "run " << n;
      EXPECT_EQ(roundingAfter, hostMode) << "run " << n;
      EXPECT_EQ(flagsAfter, n % 2 ? FE_INEXACT : 0) << "run " << n;
#if defined(__x86_64__) && defined(__SSE2__)
      EXPECT_EQ(csrAfter, csrBefore) << "run " << n;
#endif
      // The host's sum of the additions of this run, rounded as FPSCR said.
      const uint64_t now = additionsDone(*trio.machine[2]);
      expected = hostSum(expected, 0x3EAAAAABu, now - done, kFPSCRModes[c.fpscrChanges ? mode : 0]);
      done = now;
      ASSERT_EQ(trio.machine[0]->s[0], expected) << "run " << n << " (" << now << " additions)";
    }
#if defined(__x86_64__) && defined(__linux__)
    EXPECT_GT(trio.machine[0]->compiledBlocks(), 0u);
#endif
    EXPECT_GT(done, 900u);
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    runCase(c);
  }
}

namespace {

// A loop of 44 instructions full of IT blocks, which run(300) cuts short
// inside one more often than not: adds r0, #1, then six rounds of
// lsls r3, r0, #30 (N, Z and C from r0's low bits); ITTEE with the round's
// condition (EQ, NE, MI, PL, CS, CC); add r1, r1, r0; eor r2, r1;
// lsl r4, r2, #3; add r5, r5, r2 (flag-setting forms outside an IT block);
// adcs r6, r3; then b (the start).
std::vector<uint16_t> itLoop()
{
  std::vector<uint16_t> loop = {0x3001};
  for (uint16_t it : {0xBF07, 0xBF19, 0xBF47, 0xBF59, 0xBF27, 0xBF39})
    for (uint16_t h : {uint16_t(0x0783), it, uint16_t(0x1809), uint16_t(0x404A), uint16_t(0x00D4), uint16_t(0x18AD),
                       uint16_t(0x415E)})
      loop.push_back(h);
  loop.push_back(uint16_t(0xE000 | ((uint32_t(-2 * int(loop.size()) - 4) >> 1) & 0x7FF)));
  return loop;
}

} // namespace

// Runs cut short inside an IT block go on there in the IT state the status
// register holds: as it stopped, or as the debugger changed it (the IT
// state, the flags its conditions test, PC).
TEST(SimulatorRunRoundTrip, RunsCutShortInsideAnITBlockGoOnAsTheStepsDo)
{
  enum Change { nothing, itCleared, itConditionFlipped, flagsChanged, pcMoved };
  struct Case
  {
    const char *name;
    Change change;
  };
  const Case cases[] = {
    {"nothing between runs", nothing},
    {"the debugger clears the IT state between runs", itCleared},
    {"the debugger flips the IT state's condition between runs", itConditionFlipped},
    {"the debugger flips the condition flags between runs", flagsChanged},
    {"PC moved to an instruction inside another IT block", pcMoved},
  };
  const std::vector<uint16_t> loop = itLoop();
  const auto runCase = [&](const Kind *kind, const Case &c) {
    Trio trio(*kind);
    trio.code(kStart, loop);
    trio.start();
    trio.each([](CM3BaseSimulator &m) {
      uint32_t *r = m.registerFile.values;
      for (int i = 0; i <= 6; ++i)
        r[i] = 0;
    });
    for (int i = 0; i < 40; ++i)
      ASSERT_EQ(trio.run(300), "") << "warm-up run " << i;
#if defined(__x86_64__) && defined(__linux__)
    ASSERT_GT(trio.machine[0]->compiledBlocks(), 0u);
#endif
    uint32_t insideIT = 0, changed = 0;
    for (uint32_t n = 0; n < 120; ++n) {
      const uint32_t psr = trio.machine[2]->registerFile.values[16];
      const bool stoppedInIT = (psr & 0x0600FC00u) != 0;
      insideIT += stoppedInIT;
      if (stoppedInIT && n % 3 == 1) {
        switch (c.change) {
        case nothing:
          break;
        case itCleared:
          trio.each([](CM3BaseSimulator &m) { m.registerFile.values[16] &= ~0x0600FC00u; });
          ++changed;
          break;
        case itConditionFlipped:
          // (ITSTATE bit 4, the condition's lowest bit, is xPSR bit 12.)
          trio.each([](CM3BaseSimulator &m) { m.registerFile.values[16] ^= 0x00001000u; });
          ++changed;
          break;
        case flagsChanged:
          trio.each([&](CM3BaseSimulator &m) { m.registerFile.values[16] ^= uint32_t(n % 15 + 1) << 28; });
          ++changed;
          break;
        case pcMoved: {
          // The add r1, r1, r0 of another round, the IT state left as it is.
          const uint32_t target = kStart + 2 * (1 + 7 * ((n / 3) % 6) + 2);
          trio.each([&](CM3BaseSimulator &m) { m.registerFile.values[15] = target; });
          ++changed;
          break;
        }
        }
      }
      ASSERT_EQ(trio.run(300), "") << "run " << n;
    }
    EXPECT_GT(insideIT, 20u) << "the runs were not cut short inside IT blocks";
    if (c.change != nothing)
      EXPECT_GT(changed, 0u);
  };
  for (const Kind *kind : {&kM3, &kM4F}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(kind->name) + ": " + c.name);
      runCase(kind, c);
    }
  }
}

// Comparing two machines reads their memory without counting a write: a
// write count that moved would make every block stale, and the runs after
// a comparison would never go on in a block with the memory unchanged.
TEST(SimulatorRunRoundTrip, ComparingMachinesCountsNoWrite)
{
  for (const Kind *kind : {&kM3, &kM4F}) {
    SCOPED_TRACE(kind->name);
    Trio trio(*kind);
    trio.code(kStart, integerLoop());
    trio.start();
    trio.each([](CM3BaseSimulator &m) { m.registerFile.values[7] = kDataBase + 0x100; });
    ASSERT_EQ(trio.run(300), "");
    uint32_t writes[3];
    for (int i = 0; i < 3; ++i)
      writes[i] = trio.memory[i].flatMemory()->writeCount();
    EXPECT_EQ(simtest::machineDifferences(*trio.machine[0], trio.memory[0], *trio.machine[2], trio.memory[2],
                                          kind->fpu),
              "");
    EXPECT_EQ(simtest::machineDifferences(*trio.machine[1], trio.memory[1], *trio.machine[2], trio.memory[2],
                                          kind->fpu),
              "");
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(trio.memory[i].flatMemory()->writeCount(), writes[i]) << "memory " << i;
  }
}

namespace {

// A loop that sets no flag but reads all of them, so that the flags the
// caller leaves in xPSR are the ones every block runs on and the ones a run
// must leave there: add r1, r2; sub.w r7, r7, #1; cbz r7 (a side path);
// add r6, r1 or udiv r6, r1, r0 (withDivide: r0 is 0, so the compiled
// code leaves the rest of the block to the handlers there, which give 0
// with DIV_0_TRP clear); then b<cc> over add r(3 + cc % 4), r1 for
// every condition EQ to LE; b (the start).  The side path, the one place
// that sets flags: movw r7, #32; cmp r1, r2; bge over add r3, r2; b (the
// start).
std::vector<uint16_t> flagReadingLoop(bool withDivide)
{
  std::vector<uint16_t> loop = {0x4411, 0xF1A7, 0x0701, 0 /* cbz */};
  if (withDivide) {
    loop.push_back(0xFBB1);
    loop.push_back(0xF6F0);
  } else {
    loop.push_back(0x440E);
  }
  for (uint16_t cc = 0; cc < 14; ++cc) {
    loop.push_back(uint16_t(0xD000 | (cc << 8)));
    loop.push_back(uint16_t(0x4408 | (3 + cc % 4)));
  }
  const auto branchBack = [&]() {
    loop.push_back(uint16_t(0xE000 | ((uint32_t(-2 * int(loop.size()) - 4) >> 1) & 0x7FF)));
  };
  branchBack();
  // cbz r7 (at offset 6): i:imm5:'0' is the side path's distance from
  // the cbz's address + 4.
  const uint32_t distance = 2 * uint32_t(loop.size()) - 10;
  loop[3] = uint16_t(0xB100 | (((distance >> 6) & 1) << 9) | (((distance >> 1) & 0x1F) << 3) | 7);
  for (uint16_t h : {0xF240, 0x0720, 0x4291, 0xDA00, 0x4413})
    loop.push_back(h);
  branchBack();
  return loop;
}

} // namespace

// While blocks run the flags are kept out of xPSR (deferred for the
// handlers, in host registers in the compiled code), taken from it where a
// run starts and put back where it ends; the compiled code may leave the
// rest of a block to the handlers, and a chain may go from compiled blocks
// to a block still run by its handlers and back.  Whatever the caller puts
// in the flags between runs, every block must branch on them as the
// processor's steps do, and a run must leave them as it found them.
TEST(SimulatorRunRoundTrip, FlagsLeftInXPSRBetweenRunsAreReadAndKeptAsTheStepsDo)
{
  struct Case
  {
    const char *name;
    bool withDivide; // a division by zero the compiled code leaves to the handlers
    uint32_t count; // r7 at the start: the side path every count rounds (hardly ever run)
  };
  const Case cases[] = {
    {"compiled blocks only", false, 0x7FFFFFFFu},
    {"a division by zero the handlers go on at", true, 0x7FFFFFFFu},
    {"a side path the handlers run between compiled blocks", false, 32},
    {"both", true, 32},
  };
  const auto runCase = [&](const Kind *kind, const Case &c) {
    Trio trio(*kind);
    const std::vector<uint16_t> loop = flagReadingLoop(c.withDivide);
    trio.code(kStart, loop);
    trio.start();
    trio.each([&](CM3BaseSimulator &m) {
      uint32_t *r = m.registerFile.values;
      for (int i = 0; i <= 6; ++i)
        r[i] = 0;
      r[2] = 0x01234567u;
      r[7] = c.count;
    });
    for (int i = 0; i < 40; ++i)
      ASSERT_EQ(trio.run(300), "") << "warm-up run " << i;
#if defined(__x86_64__) && defined(__linux__)
    ASSERT_GT(trio.machine[0]->compiledBlocks(), 0u);
#endif
    uint32_t sidePaths = 0;
    for (uint32_t n = 0; n < 64; ++n) {
      // Every combination of N, Z, C and V, in an order that changes each
      // flag alone as well as several at once.
      const uint32_t nzcv = (n * 7) % 16;
      trio.each([&](CM3BaseSimulator &m) {
        m.registerFile.values[16] = (m.registerFile.values[16] & 0x0FFFFFFFu) | (nzcv << 28);
      });
      const uint32_t before = trio.machine[2]->registerFile.values[7];
      ASSERT_EQ(trio.run(300), "") << "run " << n << " with NZCV " << nzcv;
      const bool sidePath = trio.machine[2]->registerFile.values[7] > before;
      if (!sidePath)
        EXPECT_EQ(trio.machine[0]->registerFile.values[16] >> 28, nzcv) << "run " << n;
      sidePaths += sidePath;
    }
    if (c.count == 32)
      EXPECT_GT(sidePaths, 5u) << "the side path was not run";
  };
  for (const Kind *kind : {&kM3, &kM4F}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(kind->name) + ": " + c.name);
      runCase(kind, c);
    }
  }
}
