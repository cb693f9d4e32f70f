// The Cortex-M machine's decoded-instruction cache must give exactly what
// the processor's own step gives.  Each test drives two machines on two
// memory plug-ins with the same contents, one with the cache and one
// without, and compares everything a step can change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ARMArchitecture.h"
#include "ARMSimulatorMemoryRegions.h"
#include "CM3BaseSimulator.h"
#include "SimulatorMachineDifferences.h"
#include "SimulatorAssembler.h"
#include "SimulatorDataBreakpoint.h"
#include "SimulatorProgramRunner.h"

namespace {

// Under the sanitizers a step costs many times more; the random samples
// shrink there, the exhaustive sweeps do not.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr uint32_t kSeed = 0x5EED0C0Du;
constexpr uint32_t kDataBase = 0x20000000u;
constexpr uint32_t kDataSize = 0x2000u;
constexpr uint32_t kHandler = 0x200u; // every vector: "b ." here
constexpr uint32_t kStackTop = kDataBase + 0x1800u;

struct MachineKind
{
  const char *name;
  int architecture;
  int coreType;
  bool fpu;
  bool security;
  bool bigEndian;
};

// Every M-profile machine: the core types are those of the target
// interface (13 Cortex-M0, 14 Cortex-M0+, 16 Cortex-M3, 17 Cortex-M4,
// 18 Cortex-M7, 26 v8M_Baseline, 27 v8M_Mainline).
const MachineKind kMachines[] = {
  {"v6M_M0", v6M, 13, false, false, false},
  {"v6M_M0plus", v6M, 14, false, false, false},
  {"v7M_M3", v7M, 16, false, false, false},
  {"v7M_M3_bigEndian", v7M, 16, false, false, true},
  {"v7EM_M4", v7EM, 17, false, false, false},
  {"v7EM_M4F", v7EM, 17, true, false, false},
  {"v7EM_M7F", v7EM, 18, true, false, false},
  {"v8M_Baseline", v8M_Baseline, 26, false, false, false},
  {"v8M_Baseline_security", v8M_Baseline, 26, false, true, false},
  {"v8M_Mainline", v8M_Mainline, 27, false, false, false},
  {"v8M_Mainline_security", v8M_Mainline, 27, false, true, false},
  {"v8M_Mainline_FPU_security", v8M_Mainline, 27, true, true, false},
};

void PrintTo(const MachineKind &kind, std::ostream *out) { *out << kind.name; }

std::string hex(uint32_t value)
{
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", value);
  return text;
}

// A region list as the plug-in takes it: kind, start, size triples.
typedef std::vector<std::string> Layout;

Layout standardLayout(uint32_t codeSize = 0x1000)
{
  return {"RAM", "0x0", std::to_string(codeSize), "RAM", std::to_string(kDataBase), std::to_string(kDataSize)};
}

// Two machines of one kind: [0] with the decoded-instruction cache, [1]
// without, each on its own plug-in.
class MachinePair
{
public:
  MachinePair(const MachineKind &kind_, const Layout &layout) : kind(kind_)
  {
    for (int i = 0; i < 2; ++i) {
      setUp(i, layout);
      machine[i].reset(new CM3BaseSimulator(&memory[i], kind.architecture, kind.coreType, kind.fpu, kind.security,
                                            kind.bigEndian));
    }
    machine[1]->setDecodedInstructionCache(false);
    resetBoth();
  }

  // Sets plug-in i up with the layout (both get the same).
  void setUp(int i, const Layout &layout)
  {
    std::vector<const char *> argv;
    for (const std::string &p : layout)
      argv.push_back(p.c_str());
    if (!memory[i].initialise(kind.bigEndian ? 0 : 1, (int)argv.size(), argv.data()))
      throw HException("memory layout refused");
  }

  // The same write on both memories, in the machine's byte order (ROM
  // too: these are loads of the image, not stores of the program).
  void writeHalfword(uint32_t address, uint32_t value)
  {
    const uint8_t bytes[2] = {uint8_t(kind.bigEndian ? value >> 8 : value), uint8_t(kind.bigEndian ? value : value >> 8)};
    for (auto &m : memory)
      m.flatMemory()->load(address, bytes, 2);
  }
  void writeWord(uint32_t address, uint32_t value)
  {
    writeHalfword(address + (kind.bigEndian ? 2 : 0), value & 0xFFFF);
    writeHalfword(address + (kind.bigEndian ? 0 : 2), value >> 16);
  }
  void load(uint32_t address, const std::string &bytes)
  {
    for (auto &m : memory)
      m.flatMemory()->load(address, bytes.data(), (uint32_t)bytes.size());
  }
  // Thumb halfwords at address.
  void code(uint32_t address, std::initializer_list<uint16_t> halfwords)
  {
    for (uint16_t h : halfwords) {
      writeHalfword(address, h);
      address += 2;
    }
  }

  // Vectors: SP, and every exception to the handler "b .".
  void writeVectors()
  {
    writeWord(0, kStackTop);
    for (uint32_t i = 1; i < 64; ++i)
      writeWord(4 * i, kHandler | 1);
    writeHalfword(kHandler, 0xE7FE);
  }

  // Vectors, the program at address, both machines reset with PC there.
  void start(uint32_t address, const std::string &program)
  {
    writeVectors();
    load(address, program);
    resetBoth();
    for (auto &m : machine)
      m->registerFile.values[15] = address;
  }

  // Both machines reset, running, floating point enabled.
  void resetBoth()
  {
    for (auto &m : machine) {
      m->reset();
      if (kind.fpu)
        m->setSCS(CM3Simulator::CPACR, 0x00F00000u);
      m->running = 1;
    }
  }

  // Steps both; the text of every difference, empty when they agree.
  std::string step()
  {
    const int a = machine[0]->step();
    const int b = machine[1]->step();
    std::string d = differences();
    if (a != b)
      d += "step result " + std::to_string(a) + " / " + std::to_string(b) + "\n";
    return d;
  }

  // run(n) on both, [0] in predecoded blocks, [1] by the processor's own
  // steps (adding [0]'s count to steps); the text of every difference.
  std::string run(uint32_t n, uint64_t &steps)
  {
    const uint32_t a = machine[0]->run(n);
    const uint32_t b = machine[1]->ARMInstructionSetSimulatorWithRegisters::run(n);
    steps += a;
    std::string d = differences();
    if (a != b)
      d += "steps " + std::to_string(a) + " / " + std::to_string(b) + "\n";
    return d;
  }

  std::string differences() { return simtest::machineDifferences(*machine[0], memory[0], *machine[1], memory[1], kind.fpu); }

  // After a difference: machine [1] and its memory take [0]'s state, so
  // that the next case starts equal.
  void resynchronise()
  {
    for (const auto &region : memory[0].regions()) {
      uint32_t base, size;
      bool ro;
      const uint8_t *from = memory[0].flatMemory()->regionAt(region.start, base, size, ro);
      uint8_t *to = memory[1].flatMemory()->regionAt(region.start, base, size, ro);
      if (from && to)
        std::memcpy(to, from, size);
    }
    resetBoth();
  }

  const MachineKind &kind;
  ARMSimulatorMemoryRegions memory[2];
  std::unique_ptr<CM3BaseSimulator> machine[2];
};

// A random register state that most loads and stores find in the data RAM:
// flags random, Thumb, no IT block, thread mode, random stack choice.
struct RandomState
{
  uint32_t r[ARMRegisters::valueCount];
  uint32_t s[64];
  uint32_t fpscr;
  uint32_t stopOnMemoryError;

  void draw(std::mt19937 &rng, const MachineKind &kind, const uint32_t *resetRegisters)
  {
    std::memcpy(r, resetRegisters, sizeof r);
    const auto pointer = [&]() {
      const uint32_t k = rng() % 8;
      if (k == 0)
        return uint32_t(rng());                                         // anywhere
      if (k == 1)
        return uint32_t(rng() % 64);                                    // small numbers
      if (k == 2)
        return uint32_t(kDataBase + rng() % kDataSize);                 // unaligned too
      return uint32_t(kDataBase + ((rng() % (kDataSize - 0x200)) & ~3u)); // words
    };
    for (int i = 0; i <= 12; ++i)
      r[i] = pointer();
    r[14] = rng() % 4 == 0 ? 0xFFFFFFF9u : pointer();
    r[16] = (uint32_t(rng()) & 0xF8000000u) | 0x01000000u;
    if (kind.architecture == v7EM || kind.architecture == v8M_Mainline)
      r[16] |= uint32_t(rng()) & 0x000F0000u; // GE
    uint32_t control = rng() & 3;             // nPRIV, SPSEL
    if (kind.fpu && rng() % 2)
      control |= 4;                           // FPCA
    uint32_t special = control << 24;
    if (rng() % 8 == 0)
      special |= 1; // PRIMASK
    r[19] = special;
    r[17] = kDataBase + 0x1000 + (rng() % 0x100) * 8;        // MSP
    r[18] = kDataBase + 0x0E00 + (rng() % 0x40) * 8;         // PSP
    r[13] = (control & 2) ? r[18] : r[17];
    if (kind.security) {
      r[22] = r[17];
      r[23] = r[18];
      r[28] = r[19];
      r[20] = kDataBase + 0x1C00 + (rng() % 0x40) * 8;
      r[21] = kDataBase + 0x1A00 + (rng() % 0x40) * 8;
    }
    for (uint32_t &v : s)
      v = rng();
    fpscr = rng() & 0xF7C0009Fu;
    static const uint32_t kStops[3] = {0, 6, 7};
    stopOnMemoryError = kStops[rng() % 3];
  }

  void apply(CM3BaseSimulator &m) const
  {
    std::memcpy(m.registerFile.values, r, sizeof r);
    std::memcpy(m.s, s, sizeof s);
    m.fpscr = fpscr;
    m.stopOnMemoryError = stopOnMemoryError;
    m.running = 1;
    m.stopReason = 0;
    m.message[0] = 0;
  }
};

// A 32-bit encoding: half of them from the first-halfword ranges of the
// instructions the cache executes itself.
void drawWide(std::mt19937 &rng, uint32_t &first, uint32_t &second)
{
  second = rng() & 0xFFFF;
  switch (rng() % 10) {
  case 0: // branches, BL
    first = 0xF000 + rng() % 0x800;
    second |= 0x8000;
    break;
  case 1: // loads and stores
    first = 0xF800 + rng() % 0x100;
    break;
  case 2: // LDM, STM, LDRD, STRD
    first = 0xE800 + rng() % 0x200;
    break;
  case 3: // shifted register
    first = 0xEA00 + rng() % 0x200;
    break;
  case 4: // modified and plain immediates
    first = 0xF000 + rng() % 0x400;
    second &= 0x7FFF;
    break;
  case 5: // extends, CLZ, multiplies, divides
    first = 0xFA00 + rng() % 0x200;
    if (rng() % 2)
      second |= 0xF000;
    break;
  default:
    first = 0xE800 + rng() % 0x1800;
    break;
  }
}

class SimulatorDecodedCache : public ::testing::TestWithParam<MachineKind>
{
};

std::string kindName(const ::testing::TestParamInfo<MachineKind> &info) { return info.param.name; }

// One case of the single-step comparison: the instruction at each of the
// addresses in turn, from the same register state.
struct SingleStepper
{
  explicit SingleStepper(const MachineKind &kind) : pair(kind, standardLayout())
  {
    pair.writeVectors();
    pair.resetBoth();
    std::memcpy(resetRegisters, pair.machine[0]->registerFile.values, sizeof resetRegisters);
    std::memcpy(baselineSCB, pair.machine[0]->scs + (0xE000E000u - CM3Simulator::scsBase), sizeof baselineSCB);
    // One step of the processor's own in the code region, so that the
    // very first case already finds the region's fetch block.
    pair.writeHalfword(0x300, 0xBF00); // nop
    for (auto &m : pair.machine)
      m->registerFile.values[15] = 0x300;
    pair.step();
    pair.resetBoth();
  }

  // Places the instruction (second ignored below 0xE800) at address and
  // steps both machines once; false (with a failure added) on a difference.
  bool check(uint32_t address, uint32_t first, uint32_t second, const RandomState &state, const char *what,
             uint64_t index)
  {
    pair.writeHalfword(address, first);
    pair.writeHalfword(address + 2, second);
    for (auto &m : pair.machine) {
      state.apply(*m);
      m->registerFile.values[15] = address;
    }
    const std::string d = pair.step();
    bool ok = true;
    if (!d.empty()) {
      ok = false;
      if (++failures <= 12) {
        char text[160];
        std::snprintf(text, sizeof text, "%s, seed 0x%08x, %s case %llu: %04x %04x at 0x%08x\n", pair.kind.name,
                      kSeed, what, (unsigned long long)index, first, second, address);
        ADD_FAILURE() << text << "cached / uncached:\n" << d;
      }
      pair.resynchronise();
    }
    // A case that took an exception or touched the system control block
    // leaves the next one a machine fresh from reset.
    CM3BaseSimulator &m = *pair.machine[0];
    if (m.handlerMode || m.nonSecure || m.hasPendingHalf() ||
        std::memcmp(m.scs + (0xE000E000u - CM3Simulator::scsBase), baselineSCB, sizeof baselineSCB) != 0) {
      pair.resetBoth();
    }
    return ok;
  }

  MachinePair pair;
  uint32_t resetRegisters[ARMRegisters::valueCount];
  uint8_t baselineSCB[0x1000];
  uint64_t failures = 0;
};

} // namespace

// Every 16-bit encoding and a large sample of 32-bit ones, each at two
// addresses whose cache slots hold the previous case's instruction.
TEST_P(SimulatorDecodedCache, SingleStepsMatchTheProcessorsOwnStep)
{
  const MachineKind &kind = GetParam();
  SingleStepper t(kind);
  std::mt19937 rng(kSeed);
  RandomState state;

  // Empty cache slots: an empty entry's own encoding (the halfword 0x0000,
  // whatever follows it) and those closest to it first, then the widest.
  const uint32_t kEdges[][2] = {{0x0000, 0x0000}, {0x0000, 0xFFFF}, {0x0001, 0x0000}, {0xFFFF, 0xFFFF},
                                {0xFFFF, 0xFFFE}, {0xFFFE, 0xFFFF}, {0xE800, 0x0000}};
  uint32_t slot = 0x400;
  for (const auto &e : kEdges) {
    state.draw(rng, kind, t.resetRegisters);
    t.check(slot, e[0], e[1], state, "fresh-slot", slot);
    slot += 0x40;
  }

  // 32-bit data processing with PC as the first operand, every operation,
  // immediate and shifted register, with and without a destination.
  for (uint32_t op = 0; op < 16; ++op) {
    for (uint32_t rd : {1u, 15u}) {
      const uint32_t immediate = 0xF01F | (op << 5), shifted = 0xEA1F | (op << 5);
      state.draw(rng, kind, t.resetRegisters);
      t.check(0x800, immediate, (rd << 8) | 0x2A, state, "PC operand, immediate", op);
      state.draw(rng, kind, t.resetRegisters);
      t.check(0x800, shifted, (rd << 8) | 0x41, state, "PC operand, shifted register", op);
    }
  }

  for (uint32_t h = 0; h < 0xE800; ++h) {
    state.draw(rng, kind, t.resetRegisters);
    const uint32_t after = rng() & 0xFFFF;
    t.check(0x800, h, after, state, "16-bit", h);
    t.check(0xA02, h, after, state, "16-bit again", h);
  }

  const uint32_t wideCases = kSanitized ? 40000 : 200000;
  for (uint32_t i = 0; i < wideCases; ++i) {
    uint32_t first, second;
    drawWide(rng, first, second);
    state.draw(rng, kind, t.resetRegisters);
    t.check(0x800, first, second, state, "32-bit", i);
    t.check(0xA02, first, second, state, "32-bit again", i);
  }
  EXPECT_EQ(t.failures, 0u) << "cases that differ";
}

// Addresses 64 KiB apart share a slot: the entry of one must never serve
// the other unless the encoding is the same, and then with the other's PC.
TEST_P(SimulatorDecodedCache, SlotsSharedByDistantAddressesAreReplaced)
{
  const MachineKind &kind = GetParam();
  MachinePair pair(kind, standardLayout(0x11000));
  pair.writeVectors();
  pair.resetBoth();
  uint32_t resetRegisters[ARMRegisters::valueCount];
  std::memcpy(resetRegisters, pair.machine[0]->registerFile.values, sizeof resetRegisters);
  std::mt19937 rng(kSeed + 1);
  RandomState state;
  int failures = 0;
  const uint32_t cases = kSanitized ? 3000 : 20000;
  for (uint32_t i = 0; i < cases && failures < 12; ++i) {
    uint32_t first, second;
    if (rng() % 2) {
      first = rng() % 0xE800;
      second = rng() & 0xFFFF;
    } else {
      drawWide(rng, first, second);
    }
    state.draw(rng, kind, resetRegisters);
    // The same encoding at both addresses, then a different one at the
    // second address.
    const uint32_t other = rng() % 0xE800;
    const uint32_t places[3][3] = {{0x1000, first, second}, {0x11000 - 0x1000, first, second}, {0x1000, other, 0}};
    for (const auto &p : places) {
      pair.writeHalfword(p[0], p[1]);
      pair.writeHalfword(p[0] + 2, p[2]);
      for (auto &m : pair.machine) {
        state.apply(*m);
        m->registerFile.values[15] = p[0];
      }
      const std::string d = pair.step();
      if (!d.empty()) {
        ADD_FAILURE() << kind.name << ", seed " << hex(kSeed + 1) << ", case " << i << ": " << std::hex << p[1]
                      << " " << p[2] << " at " << hex(p[0]) << "\ncached / uncached:\n"
                      << d;
        ++failures;
        pair.resynchronise();
      }
      if (pair.machine[0]->handlerMode || pair.machine[0]->nonSecure)
        pair.resetBoth();
    }
  }
}

// A 32-bit instruction whose first half is the last halfword of a region:
// after it either nothing or another region.
TEST_P(SimulatorDecodedCache, InstructionsAtTheEndOfARegionMatch)
{
  const MachineKind &kind = GetParam();
  const Layout gap = standardLayout();
  Layout adjacent = standardLayout();
  adjacent.insert(adjacent.end(), {"RAM", "0x1000", "0x100"});
  const Layout *const layouts[] = {&gap, &adjacent};
  for (const Layout *layout : layouts) {
    MachinePair pair(kind, *layout);
    pair.writeVectors();
    pair.resetBoth();
    uint32_t resetRegisters[ARMRegisters::valueCount];
    std::memcpy(resetRegisters, pair.machine[0]->registerFile.values, sizeof resetRegisters);
    std::mt19937 rng(kSeed + 2);
    RandomState state;
    int failures = 0;
    for (uint32_t first = 0xE000; first <= 0xFFFF && failures < 12; ++first) {
      state.draw(rng, kind, resetRegisters);
      pair.writeHalfword(0xFFE, first);
      if (layout == &adjacent)
        pair.writeHalfword(0x1000, rng() & 0xFFFF);
      // Run up to it from the halfword before, so that the cache holds
      // the region when the instruction comes.
      pair.writeHalfword(0xFFC, 0xBF00); // nop
      std::string d;
      for (auto &m : pair.machine) {
        state.apply(*m);
        m->registerFile.values[15] = 0xFFC;
      }
      d = pair.step();
      if (d.empty())
        d = pair.step();
      if (!d.empty()) {
        ADD_FAILURE() << kind.name << (layout == &gap ? ", nothing after 0x1000" : ", a region at 0x1000")
                      << ": " << std::hex << first << " at 0xffe\ncached / uncached:\n"
                      << d;
        ++failures;
        pair.resynchronise();
      }
      if (pair.machine[0]->handlerMode || pair.machine[0]->nonSecure || pair.machine[0]->hasPendingHalf())
        pair.resetBoth();
    }
  }
}

// An IT instruction and the four after it, stepped one at a time: inside
// the block the cache steps aside, after it the cache takes over again.
TEST_P(SimulatorDecodedCache, ITBlocksMatch)
{
  const MachineKind &kind = GetParam();
  MachinePair pair(kind, standardLayout());
  pair.writeVectors();
  pair.resetBoth();
  uint32_t resetRegisters[ARMRegisters::valueCount];
  std::memcpy(resetRegisters, pair.machine[0]->registerFile.values, sizeof resetRegisters);
  std::mt19937 rng(kSeed + 3);
  RandomState state;
  int failures = 0;
  const uint32_t cases = kSanitized ? 4000 : 30000;
  for (uint32_t i = 0; i < cases && failures < 12; ++i) {
    const uint32_t mask = 1 + rng() % 15, condition = rng() % 15;
    const uint32_t it = 0xBF00 | (condition << 4) | mask;
    uint32_t address = 0x800;
    pair.writeHalfword(address, it);
    address += 2;
    std::ostringstream listing;
    listing << std::hex << it;
    for (int k = 0; k < 5; ++k) {
      uint32_t first, second;
      if (rng() % 3) {
        // 16-bit, mostly data processing, loads, stores and branches
        first = rng() % 0xE000;
        pair.writeHalfword(address, first);
        listing << " " << first;
        address += 2;
      } else {
        drawWide(rng, first, second);
        pair.writeHalfword(address, first);
        pair.writeHalfword(address + 2, second);
        listing << " " << first << ":" << second;
        address += 4;
      }
    }
    state.draw(rng, kind, resetRegisters);
    for (auto &m : pair.machine) {
      state.apply(*m);
      m->registerFile.values[15] = 0x800;
    }
    for (int k = 0; k < 6; ++k) {
      const std::string d = pair.step();
      if (!d.empty()) {
        ADD_FAILURE() << kind.name << ", seed " << hex(kSeed + 3) << ", case " << i << ", step " << k
                      << " of: " << listing.str() << "\ncached / uncached:\n"
                      << d;
        ++failures;
        pair.resynchronise();
        break;
      }
    }
    if (pair.machine[0]->handlerMode || pair.machine[0]->nonSecure || pair.machine[0]->hasPendingHalf())
      pair.resetBoth();
  }
}

// Random code (with IT blocks) run by run() in predecoded blocks on one
// machine and by the processor's own steps on the other, compared after
// every run() of a random length: the blocks stop where the steps stop, with
// SysTick counting down (and interrupting) on the same instruction.
TEST_P(SimulatorDecodedCache, RandomCodeInBlocksMatchesSteps)
{
  const MachineKind &kind = GetParam();
  SingleStepper t(kind);
  MachinePair &pair = t.pair;
  std::mt19937 rng(kSeed ^ 0xB10C);
  RandomState state;
  const int programs = kSanitized ? 60 : 300;
  uint64_t failures = 0, steps = 0;
  for (int program = 0; program < programs && failures < 8; ++program) {
    // 0x400: mostly straight-line code of the cached classes, a few
    // instructions of any kind, ending in a branch back to the start.
    uint32_t at = 0x400;
    while (at < 0x470) {
      const uint32_t kind16 = rng() % 12;
      if (kind16 >= 10) {
        // IT: conditions EQ to LE, any mask.
        pair.writeHalfword(at, 0xBF00 | ((rng() % 14) << 4) | (1 + rng() % 15));
        at += 2;
      } else if (kind16 < 3) {
        uint32_t first, second;
        drawWide(rng, first, second);
        pair.writeHalfword(at, first);
        pair.writeHalfword(at + 2, second);
        at += 4;
      } else {
        static const uint32_t kRanges[][2] = {{0x0000, 0x3FFF}, {0x4000, 0x47FF}, {0x5000, 0x9FFF},
                                              {0xA000, 0xB0FF}, {0xD000, 0xDDFF}, {0x0000, 0xE7FF}};
        const auto &range = kRanges[kind16 < 9 ? rng() % 5 : 5];
        pair.writeHalfword(at, range[0] + rng() % (range[1] - range[0] + 1));
        at += 2;
      }
    }
    if (rng() % 2) {
      // A conditional branch back to the start (the block runs again at
      // once when it is taken), then the plain one.
      pair.writeHalfword(at, 0xD000 | ((rng() % 14) << 8) | ((0x400 - (at + 4)) / 2 & 0xFF));
      at += 2;
    }
    pair.writeHalfword(at, 0xE000 | ((0x400 - (at + 4)) / 2 & 0x7FF)); // b 0x400
    state.draw(rng, kind, t.resetRegisters);
    const uint32_t reload = 2 + rng() % 60, csr = rng() % 3 ? 7 : (rng() % 2 ? 5 : 0);
    for (auto &m : pair.machine) {
      state.apply(*m);
      m->registerFile.values[15] = 0x400;
      m->setSCS(CM3Simulator::SYST_RVR, reload);
      m->setSCS(CM3Simulator::SYST_CVR, 1 + reload / 2);
      m->setSCS(CM3Simulator::SYST_CSR, csr);
    }
    for (int runs = 0; runs < 40 && pair.machine[0]->running && pair.machine[1]->running; ++runs) {
      const uint32_t n = rng() % 4 == 0 ? 1 + rng() % 4 : 1 + rng() % 120;
      const std::string d = pair.run(n, steps);
      if (!d.empty()) {
        if (++failures <= 8)
          ADD_FAILURE() << kind.name << ", program " << program << ", run " << runs << " of " << n
                        << " steps, blocks / steps:\n"
                        << d;
        pair.resynchronise();
        break;
      }
    }
    pair.resetBoth();
  }
  EXPECT_EQ(failures, 0u);
  EXPECT_GT(steps, uint64_t(programs) * 100) << "the programs hardly ran";
}

// IT blocks of every condition (AL too) and the instructions in and after
// them, run by run() in predecoded blocks for a random number of steps (most
// ending inside the IT block) on one machine and by the processor's own steps
// on the other: the blocks' IT state and conditions, and the flags that
// instructions of an IT block keep, are the processor's.
TEST_P(SimulatorDecodedCache, ITBlocksInPredecodedBlocksMatchSteps)
{
  const MachineKind &kind = GetParam();
  SingleStepper t(kind);
  MachinePair &pair = t.pair;
  std::mt19937 rng(kSeed + 5);
  RandomState state;
  int failures = 0;
  uint64_t steps = 0;
  const uint32_t cases = kSanitized ? 1500 : 8000;
  for (uint32_t i = 0; i < cases && failures < 12; ++i) {
    const uint32_t condition = rng() % 15;
    // IT AL: every instruction of it a "then" one.
    const uint32_t mask = condition == 14 ? 8u >> (rng() % 4) : 1 + rng() % 15;
    const uint32_t it = 0xBF00 | (condition << 4) | mask;
    uint32_t address = 0x800;
    pair.writeHalfword(address, it);
    address += 2;
    std::ostringstream listing;
    listing << std::hex << it;
    for (int k = 0; k < 5; ++k) {
      uint32_t first, second;
      if (rng() % 4) {
        // 16-bit: shifts, adds and moves (flag-setting outside an IT block),
        // data processing, high registers, loads and stores
        static const uint32_t kRanges[][2] = {{0x0000, 0x3FFF}, {0x4000, 0x47FF}, {0x5000, 0x9FFF}};
        const auto &range = kRanges[rng() % 3];
        first = range[0] + rng() % (range[1] - range[0] + 1);
        pair.writeHalfword(address, first);
        listing << " " << first;
        address += 2;
      } else {
        drawWide(rng, first, second);
        pair.writeHalfword(address, first);
        pair.writeHalfword(address + 2, second);
        listing << " " << first << ":" << second;
        address += 4;
      }
    }
    pair.writeHalfword(address, 0xE000 | ((0x800 - (address + 4)) / 2 & 0x7FF)); // b 0x800
    const uint32_t n = 1 + rng() % 8;
    state.draw(rng, kind, t.resetRegisters);
    for (auto &m : pair.machine) {
      state.apply(*m);
      m->registerFile.values[15] = 0x800;
    }
    const std::string d = pair.run(n, steps);
    if (!d.empty()) {
      ADD_FAILURE() << kind.name << ", seed " << hex(kSeed + 5) << ", case " << i << ", run of " << n
                    << " steps of: " << listing.str() << "\nblocks / steps:\n"
                    << d;
      ++failures;
      pair.resynchronise();
    }
    if (pair.machine[0]->handlerMode || pair.machine[0]->nonSecure || pair.machine[0]->hasPendingHalf())
      pair.resetBoth();
  }
  EXPECT_EQ(failures, 0);
  EXPECT_GT(steps, uint64_t(cases) * 2) << "the IT blocks hardly ran";
}

// A load or store outside the memory map in handler mode, where the machine
// stops the run on the BusFault: run() in predecoded blocks and the
// processor's own steps both stop with PC at the faulting instruction (the
// instruction does not complete), the instructions before it done.
TEST_P(SimulatorDecodedCache, ABusFaultInHandlerModeStopsAtTheFaultingInstruction)
{
  const MachineKind &kind = GetParam();
  SingleStepper t(kind);
  MachinePair &pair = t.pair;
  struct Access
  {
    const char *name;
    uint16_t encoding;
  };
  const Access accesses[] = {{"ldrh r0, [r0, #32]", 0x8C00}, {"ldr r0, [r0]", 0x6800}, {"ldrb r0, [r0, #1]", 0x7840},
                             {"str r1, [r0]", 0x6001}, {"strh r1, [r0, #2]", 0x8041}};
  for (const Access &access : accesses) {
    // 0x400: movs r1, #1; adds r1, #1; the access; movs r2, #3; b .
    pair.code(0x400, {0x2101, 0x3101, access.encoding, 0x2203, 0xE7FE});
    for (int i = 0; i < 2; ++i) {
      CM3BaseSimulator &m = *pair.machine[i];
      std::memcpy(m.registerFile.values, t.resetRegisters, sizeof t.resetRegisters);
      m.registerFile.values[0] = 0xFEFEFEFCu; // outside the map, aligned
      m.registerFile.values[2] = 0;
      m.registerFile.values[15] = 0x400;
      m.registerFile.values[16] = 0x01000003u; // HardFault active
      m.handlerMode = 1;
      m.stopOnMemoryError = 0;
      m.running = 1;
      // [0] in predecoded blocks, [1] by the processor's own steps.
      const uint32_t n = i == 0 ? m.run(8) : m.ARMInstructionSetSimulatorWithRegisters::run(8);
      const std::string what = std::string(kind.name) + ", " + access.name + (i == 0 ? ", blocks" : ", steps");
      EXPECT_EQ(n, 3u) << what;
      EXPECT_EQ(m.registerFile.values[15], 0x404u) << what;
      EXPECT_FALSE(m.running) << what;
      EXPECT_EQ(m.registerFile.values[1], 2u) << what;
      EXPECT_EQ(m.registerFile.values[2], 0u) << what;
    }
    pair.resetBoth();
  }
}

// A compare and the conditional branch after it, which a predecoded block
// runs as one handler: every compare the blocks pair (CMP of low registers,
// of a high register, of an 8-bit immediate, CMP.W of an immediate) before a
// branch of every condition, in a loop run by run() for budgets that stop
// between the two and everywhere else, and with an execute breakpoint on the
// branch, against the processor's own steps.
TEST_P(SimulatorDecodedCache, ACompareAndTheBranchAfterItStopWhereTheStepsStop)
{
  const MachineKind &kind = GetParam();
  SingleStepper t(kind);
  MachinePair &pair = t.pair;
  std::mt19937 rng(kSeed + 7);
  RandomState state;
  const bool wide = kind.architecture != v6M && kind.architecture != v8M_Baseline;
  struct Compare
  {
    const char *name;
    uint16_t first, second;
  };
  const Compare compares[] = {{"cmp r0, r1", 0x4288, 0},
                              {"cmp r8, r1", 0x4588, 0},
                              {"cmp r0, #5", 0x2805, 0},
                              {"cmp.w r0, #5", 0xF1B0, 0x0F05}};
  int failures = 0;
  uint64_t steps = 0;
  for (const Compare &compare : compares) {
    if (compare.second && !wide)
      continue;
    for (uint32_t cond = 0; cond < 14 && failures < 12; ++cond) {
      // 0x400: adds r0, #1; the compare; b<cond> 0x400; adds r1, #1; b 0x400
      uint32_t at = 0x400;
      pair.writeHalfword(at, 0x3001);
      at += 2;
      pair.writeHalfword(at, compare.first);
      if (compare.second)
        pair.writeHalfword(at + 2, compare.second);
      at += compare.second ? 4 : 2;
      const uint32_t branch = at;
      pair.writeHalfword(at, 0xD000 | (cond << 8) | ((0x400 - (at + 4)) / 2 & 0xFF));
      at += 2;
      pair.writeHalfword(at, 0x3101);
      at += 2;
      pair.writeHalfword(at, 0xE000 | ((0x400 - (at + 4)) / 2 & 0x7FF));
      for (int round = 0; round < 6 && failures < 12; ++round) {
        state.draw(rng, kind, t.resetRegisters);
        // Operands about equal, so that the loop goes both ways.
        state.r[1] = round < 3 ? uint32_t(rng() % 8) : 0x7FFFFFFCu + rng() % 8;
        state.r[0] = state.r[1] + rng() % 5 - 2;
        state.r[8] = state.r[1] + rng() % 5 - 2;
        for (auto &m : pair.machine) {
          state.apply(*m);
          m->registerFile.values[15] = 0x400;
        }
        const bool breakpoint = round == 5;
        if (breakpoint)
          for (auto &m : pair.machine)
            m->addExecuteBreakpoint(branch);
        for (int runs = 0; runs < 30 && pair.machine[0]->running && pair.machine[1]->running; ++runs) {
          const uint32_t n = 1 + rng() % 7;
          const std::string d = pair.run(n, steps);
          if (!d.empty()) {
            ADD_FAILURE() << kind.name << ", " << compare.name << ", condition " << cond << ", round " << round
                          << ", run " << runs << " of " << n << " steps, blocks / steps:\n"
                          << d;
            ++failures;
            pair.resynchronise();
            break;
          }
          if (breakpoint)
            for (auto &m : pair.machine)
              m->running = 1;
        }
        for (auto &m : pair.machine)
          m->executeBreakpointCount = 0;
        pair.resetBoth();
      }
    }
  }
  EXPECT_EQ(failures, 0);
  EXPECT_GT(steps, 1000u) << "the loops hardly ran";
}

INSTANTIATE_TEST_SUITE_P(Machines, SimulatorDecodedCache, ::testing::ValuesIn(kMachines), kindName);

namespace {

// The flag-setting instructions the blocks carry out themselves, one of each
// class (with r1-r3 and a random immediate or shift), and the readers of
// the flags that may follow them.
struct FlagSetter
{
  const char *name;
  bool wide; // 32-bit: not on v6-M
  uint32_t first, second;
};

std::vector<FlagSetter> flagSetters(std::mt19937 &rng)
{
  std::vector<FlagSetter> setters;
  const uint32_t imm5 = rng() % 32, imm3 = rng() % 8, imm8 = rng() % 256;
  const auto add16 = [&](const char *name, uint32_t h) { setters.push_back({name, false, h, 0}); };
  add16("lsls imm", 0x0000 | (imm5 << 6) | (2 << 3) | 1);
  add16("lsrs imm", 0x0800 | (imm5 << 6) | (2 << 3) | 1);
  add16("asrs imm", 0x1000 | (imm5 << 6) | (2 << 3) | 1);
  add16("adds reg", 0x1800 | (3 << 6) | (2 << 3) | 1);
  add16("subs reg", 0x1A00 | (3 << 6) | (2 << 3) | 1);
  add16("adds imm3", 0x1C00 | (imm3 << 6) | (2 << 3) | 1);
  add16("subs imm3", 0x1E00 | (imm3 << 6) | (2 << 3) | 1);
  add16("movs imm8", 0x2100 | imm8);
  add16("cmp imm8", 0x2900 | imm8);
  add16("adds imm8", 0x3100 | imm8);
  add16("subs imm8", 0x3900 | imm8);
  static const char *const kData16[16] = {"ands", "eors", "lsls reg", "lsrs reg", "asrs reg", "adcs", "sbcs",
                                          "rors", "tst", "rsbs", "cmp reg", "cmn", "orrs", "muls", "bics", "mvns"};
  for (uint32_t op = 0; op < 16; ++op)
    add16(kData16[op], 0x4000 | (op << 6) | (2 << 3) | 1);
  add16("cmp high", 0x4500 | 0x80 | (2 << 3)); // cmp r8, r2
  // 32-bit modified immediate (i:imm3:imm8 random, so that the rotation
  // sets the carry or keeps it) and shifted register, with S.
  static const struct
  {
    const char *name;
    uint32_t op, rd;
  } kData32[] = {{"ands", 0, 1}, {"tst", 0, 15}, {"bics", 1, 1}, {"orrs", 2, 1}, {"orns", 3, 1},
                 {"eors", 4, 1}, {"teq", 4, 15}, {"adds", 8, 1}, {"cmn", 8, 15}, {"adcs", 10, 1},
                 {"sbcs", 11, 1}, {"subs", 13, 1}, {"cmp", 13, 15}, {"rsbs", 14, 1}};
  for (const auto &k : kData32) {
    const uint32_t imm12 = rng() & 0xFFF;
    setters.push_back({k.name, true, 0xF010 | ((imm12 >> 11) << 10) | (k.op << 5) | 2,
                       (((imm12 >> 8) & 7) << 12) | (k.rd << 8) | (imm12 & 0xFF)});
    const uint32_t shift = rng() & 0xFF; // imm3:imm2, type
    setters.push_back({k.name, true, 0xEA10 | (k.op << 5) | 2,
                       ((shift >> 5) << 12) | (k.rd << 8) | (((shift >> 3) & 3) << 6) | ((shift & 3) << 4) | 3});
  }
  // movs.w and mvns.w (ORR and ORN of nothing), immediate and shifted.
  for (uint32_t op : {2u, 3u}) {
    const uint32_t imm12 = rng() & 0xFFF;
    setters.push_back({op == 2 ? "movs.w imm" : "mvns.w imm", true, 0xF01F | ((imm12 >> 11) << 10) | (op << 5),
                       (((imm12 >> 8) & 7) << 12) | (1 << 8) | (imm12 & 0xFF)});
    setters.push_back({op == 2 ? "movs.w reg" : "mvns.w reg", true, 0xEA1F | (op << 5),
                       uint32_t(((rng() % 8) << 12) | (1 << 8) | ((rng() % 4) << 6) | ((rng() % 4) << 4) | 3)});
  }
  return setters;
}

// Operands that carry and overflow.
uint32_t edgeValue(std::mt19937 &rng)
{
  static const uint32_t kEdges[] = {0, 1, 2, 31, 32, 0x7FFFFFFFu, 0x80000000u, 0x80000001u, 0xFFFFFFFFu, 0xFFFFFFFEu};
  return rng() % 3 ? kEdges[rng() % (sizeof kEdges / sizeof kEdges[0])] : uint32_t(rng());
}

} // namespace

// Every class of flag-setting instruction, after another one, followed by
// each reader of the flags: a conditional branch of every condition, an IT
// block of every condition (then a conditional branch again), MRS of APSR
// and an exception entry (SVC, which stacks xPSR).  run() in blocks on one
// machine, the processor's steps on the other, compared after a run that
// ends after the setters and after the rest.
TEST(SimulatorDecodedCacheFlags, EveryFlagSetterBeforeEveryReader)
{
  const MachineKind kinds[] = {kMachines[0], kMachines[2], kMachines[3], kMachines[10]};
  for (const MachineKind &kind : kinds) {
    SCOPED_TRACE(kind.name);
    SingleStepper t(kind);
    MachinePair &pair = t.pair;
    std::mt19937 rng(kSeed ^ 0xF1A9);
    const bool thumb2 = kind.architecture != v6M && kind.architecture != v8M_Baseline;
    // Readers: 0-13 B<c>; 14-27 IT<c> (ITE, thumb2 only); 28 MRS; 29 SVC.
    uint64_t failures = 0, cases = 0;
    const int rounds = kSanitized ? 4 : 12;
    for (int round = 0; round < rounds && failures < 8; ++round) {
      const std::vector<FlagSetter> setters = flagSetters(rng);
      for (const FlagSetter &setter : setters) {
        if (setter.wide && !thumb2)
          continue;
        for (uint32_t reader = 0; reader < 30 && failures < 8; ++reader) {
          if (reader >= 14 && reader < 28 && !thumb2)
            continue;
          std::vector<uint16_t> code;
          const auto put = [&](const FlagSetter &f) {
            code.push_back(uint16_t(f.first));
            if (f.wide)
              code.push_back(uint16_t(f.second));
          };
          // Another setter first, so that what one keeps comes from the other.
          const FlagSetter *before = nullptr;
          do
            before = &setters[rng() % setters.size()];
          while (before->wide && !thumb2);
          put(*before);
          put(setter);
          if (reader < 14) {
            code.push_back(uint16_t(0xD000 | (reader << 8))); // b<c> over the add
            code.push_back(0x44C8);                             // add r8, r9
          } else if (reader < 28) {
            const uint32_t c = reader - 14;
            code.push_back(uint16_t(0xBF04 | (c << 4) | (((c & 1) ^ 1) << 3))); // ite <c>
            code.push_back(0x3001);                                            // adds r0, #1 (no flags in IT)
            code.push_back(0x44C8);                                            // add r8, r9
            code.push_back(0x44CB);                                            // add r11, r9
            code.push_back(uint16_t(0xD000 | ((rng() % 14) << 8)));            // b<c> over the add
            code.push_back(0x44CA);                                            // add r10, r9
          } else if (reader == 28) {
            code.push_back(0xF3EF); // mrs r0, apsr
            code.push_back(0x8000);
          } else {
            code.push_back(0xDF00); // svc #0
          }
          code.push_back(0xE7FE); // b .
          uint32_t at = 0x400;
          for (uint16_t h : code) {
            pair.writeHalfword(at, h);
            at += 2;
          }
          RandomState state;
          state.draw(rng, kind, t.resetRegisters);
          for (int i = 0; i <= 12; ++i)
            state.r[i] = edgeValue(rng);
          state.r[19] &= ~1u; // no PRIMASK: the SVC is taken
          for (auto &m : pair.machine) {
            state.apply(*m);
            m->registerFile.values[15] = 0x400;
          }
          ++cases;
          // A run that ends after the two setters, two that end anywhere
          // after them (after an IT block too), then the rest.
          const uint32_t runs[] = {2, uint32_t(2 + rng() % 3), uint32_t(2 + rng() % 3), 12};
          for (uint32_t n : runs) {
            uint64_t steps = 0;
            const std::string d = pair.run(n, steps);
            if (!d.empty()) {
              if (++failures <= 8)
                ADD_FAILURE() << kind.name << ": " << before->name << ", " << setter.name << ", reader " << reader
                              << ", run(" << n << "), blocks / steps:\n"
                              << d;
              pair.resynchronise();
              break;
            }
          }
          pair.resetBoth();
        }
      }
    }
    EXPECT_EQ(failures, 0u);
    EXPECT_GT(cases, 1000u);
  }
}



// ---------------------------------------------------------------------------
// Whole programs

namespace {


struct ProgramRun
{
  simtest::SimulatedRun run;
  uint64_t steps = 0;
  uint32_t registers[ARMRegisters::valueCount] = {};
  uint64_t cycleCount = 0;
};

// Runs a test program with the cache on or off, by step() (block 0) or by
// run(block), handling its semihosting calls.
ProgramRun runProgram(const simtest::CortexMProgram &p, const std::string &image, bool cache, uint32_t block)
{
  ProgramRun result;
  simtest::SimulatorTestMemory memory;
  memory.addRegion(p.codeBase, 0x400000);
  if (p.codeBase != 0)
    memory.addRegion(0, 0x400);
  memory.addRegion(p.ramBase, 0x200000);
  if (p.codeBase != 0)
    memory->load(0, image.data(), (uint32_t)std::min<size_t>(image.size(), 0x400));
  memory->load(p.codeBase, image.data(), (uint32_t)image.size());
  CM3BaseSimulator machine(memory.plugin(), p.architecture, p.coreType, p.hasFPU);
  machine.setDecodedInstructionCache(cache);
  machine.reset();
  machine.running = 1;
  const uint64_t limit = 50000000;
  simtest::SimulatedRun &run = result.run;
  while (result.steps < limit && !run.exited) {
    if (block == 0) {
      machine.step();
      ++result.steps;
    } else {
      const uint32_t n = machine.run((uint32_t)std::min<uint64_t>(block, limit - result.steps));
      if (n == 0) {
        run.failure = "run() took no step while running";
        break;
      }
      result.steps += n;
    }
    if (machine.running)
      continue;
    if (!simtest::handleSemihosting(machine, *memory.operator->(), run)) {
      run.failure = "stopped at " + hex(machine.registerFile.values[15]) + ": " + machine.message;
      break;
    }
    machine.running = 1;
  }
  std::memcpy(result.registers, machine.registerFile.values, sizeof result.registers);
  result.cycleCount = machine.cycleCount;
  return result;
}

class SimulatorDecodedCacheProgram : public ::testing::TestWithParam<simtest::CortexMProgram>
{
};

} // namespace

TEST_P(SimulatorDecodedCacheProgram, RunsAsWithoutTheCache)
{
  const simtest::CortexMProgram &p = GetParam();
  const std::string path = std::string(ARMISA_PROGRAMS_DIR) + "/" + p.name + ".bin";
  const std::string image = simtest::readFile(path);
  ASSERT_FALSE(image.empty()) << "test program " << path << " was not built";

  const ProgramRun reference = runProgram(p, image, false, 0);
  ASSERT_TRUE(reference.run.exited) << reference.run.failure;
  struct Variant
  {
    const char *name;
    bool cache;
    uint32_t block;
  };
  const Variant variants[] = {{"cache, step()", true, 0}, {"cache, run(100000)", true, 100000},
                              {"cache, run(7)", true, 7}, {"no cache, run(1000)", false, 1000}};
  for (const Variant &v : variants) {
    SCOPED_TRACE(v.name);
    const ProgramRun r = runProgram(p, image, v.cache, v.block);
    ASSERT_TRUE(r.run.exited) << r.run.failure;
    EXPECT_EQ(r.run.output, reference.run.output);
    EXPECT_EQ(r.steps, reference.steps);
    EXPECT_EQ(r.cycleCount, reference.cycleCount);
    for (int i = 0; i < ARMRegisters::valueCount; ++i)
      EXPECT_EQ(r.registers[i], reference.registers[i]) << "register " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, SimulatorDecodedCacheProgram, ::testing::ValuesIn(simtest::cortexMPrograms),
                         [](const ::testing::TestParamInfo<simtest::CortexMProgram> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Code that changes under the cache

namespace {

const MachineKind kV7M = {"v7M", v7M, 16, false, false, false};

// Steps both machines n times, failing on the first difference.
void stepBoth(MachinePair &pair, int n, const char *what)
{
  for (int i = 0; i < n; ++i) {
    const std::string d = pair.step();
    ASSERT_TRUE(d.empty()) << what << ", step " << i << ", cached / uncached:\n" << d;
  }
}

} // namespace

TEST(SimulatorDecodedCacheCode, AProgramThatRewritesItsOwnLoopRunsTheNewInstruction)
{
  std::string error;
  // The loop body "adds r0, #1" becomes "adds r0, #16" after one pass.
  const std::string program = simtest::assemble("  movs r0, #0\n"
                                                "  movs r3, #0\n"
                                                "again:\n"
                                                "target:\n"
                                                "  adds r0, #1\n"
                                                "  adds r3, #1\n"
                                                "  cmp r3, #3\n"
                                                "  beq done\n"
                                                "  adr.w r1, target\n"
                                                "  movw r2, #0x3010\n"
                                                "  strh r2, [r1]\n"
                                                "  b again\n"
                                                "done:\n"
                                                "  bkpt #0\n",
                                                "-march=armv7-m -mthumb", error);
  ASSERT_FALSE(program.empty()) << error;
  MachinePair pair(kV7M, standardLayout());
  pair.start(0x100, program);
  for (int i = 0; i < 100 && pair.machine[0]->running; ++i)
    stepBoth(pair, 1, "self-modifying loop");
  for (auto &m : pair.machine) {
    EXPECT_EQ(m->running, 0) << "did not reach the BKPT";
    EXPECT_EQ(m->registerFile.values[3], 3u);
    EXPECT_EQ(m->registerFile.values[0], 1u + 16u + 16u);
  }
}

// A store into the block that is running ends it: the instruction it wrote
// runs as written, in a run() of many steps.
TEST(SimulatorDecodedCacheCode, AStoreIntoTheRunningBlockIsExecutedAsWritten)
{
  std::string error;
  const std::string program = simtest::assemble("  movs r0, #0\n"
                                                "  adr.w r1, target\n"
                                                "  movw r2, #0x3010\n"
                                                "  strh r2, [r1]\n"
                                                "  adds r0, #2\n"
                                                "target:\n"
                                                "  adds r0, #1\n"
                                                "  adds r0, #4\n"
                                                "  bkpt #0\n",
                                                "-march=armv7-m -mthumb", error);
  ASSERT_FALSE(program.empty()) << error;
  for (int pass = 0; pass < 2; ++pass) {
    MachinePair pair(kV7M, standardLayout());
    pair.start(0x100, program);
    if (pass == 1) {
      // The block made once already, with the old instruction in it.
      pair.machine[0]->run(1000);
      EXPECT_EQ(pair.machine[0]->registerFile.values[0], 22u);
      pair.start(0x100, program);
    }
    EXPECT_EQ(pair.machine[0]->run(1000), 8u);
    EXPECT_EQ(pair.machine[1]->run(1000), 8u);
    const std::string d = pair.differences();
    EXPECT_TRUE(d.empty()) << "blocks / steps:\n" << d;
    EXPECT_EQ(pair.machine[0]->registerFile.values[0], 2u + 16u + 4u);
  }
}

TEST(SimulatorDecodedCacheCode, CodeWrittenBetweenStepsIsExecuted)
{
  // 0x100: adds r0, #1; 0x102: add.w r0, r0, #1; 0x106: b 0x100
  MachinePair pair(kV7M, standardLayout());
  pair.writeVectors();
  const auto start = [&]() {
    pair.code(0x100, {0x3001, 0xF100, 0x0001, 0xE7FB});
    pair.resetBoth();
    for (auto &m : pair.machine) {
      m->registerFile.values[15] = 0x100;
      m->registerFile.values[0] = 0;
    }
    stepBoth(pair, 6, "first passes"); // two passes: r0 = 4
    for (auto &m : pair.machine)
      ASSERT_EQ(m->registerFile.values[0], 4u);
  };
  const auto expectR0 = [&](uint32_t value, const char *what) {
    for (auto &m : pair.machine)
      EXPECT_EQ(m->registerFile.values[0], value) << what << (m->decodedInstructionCache() ? ", cached" : "");
  };

  // (a) the debugger writes "adds r0, #16" over the first instruction and
  // only the second half of the 32-bit one ("add.w r0, r0, #32").
  start();
  const uint8_t adds16[2] = {0x10, 0x30}, imm32[2] = {0x20, 0x00};
  for (auto &m : pair.machine) {
    ASSERT_TRUE(m->debugWriteMemory(0x100, 2, adds16));
    ASSERT_TRUE(m->debugWriteMemory(0x104, 2, imm32));
  }
  stepBoth(pair, 3, "after the debugger's write");
  expectR0(4 + 16 + 32, "debugger write");

  // (b) the plug-in's memory written directly.
  start();
  const uint8_t adds64[2] = {0x40, 0x30};
  for (auto &m : pair.memory)
    ASSERT_TRUE(m.writeBytes(0x100, 2, adds64));
  stepBoth(pair, 3, "after the plug-in's write");
  expectR0(4 + 64 + 1, "plug-in write");

  // (c) the plug-in set up again with other regions: ROM code, the data
  // elsewhere; the old memory is gone.
  start();
  const Layout other = {"ROM", "0x0", "0x800", "RAM", "0x20000000", "0x1000"};
  for (int i = 0; i < 2; ++i)
    pair.setUp(i, other);
  pair.writeVectors();
  pair.code(0x100, {0x3008, 0xF100, 0x0002, 0xE7FB}); // adds r0, #8; add.w r0, r0, #2
  for (auto &m : pair.machine)
    m->registerFile.values[15] = 0x100;
  stepBoth(pair, 3, "after the plug-in was set up again");
  expectR0(4 + 8 + 2, "plug-in set up again");
  stepBoth(pair, 3, "second pass");
  expectR0(4 + 8 + 2 + 8 + 2, "plug-in set up again, second pass");
}

namespace {

// f: r0 := 3 by "adds r0, #1" at target and "adds r0, #2", added to r7.
const std::string kCountingFunction = "f:\n"
                                      "  movs r0, #0\n"
                                      "target:\n"
                                      "  adds r0, #1\n"
                                      "  adds r0, #2\n"
                                      "  add r7, r0\n"
                                      "  bx lr\n";

// Runs machine [0] by run(budget) until it stops and [1] by the core's own
// loop for as many steps; the differences, empty when they agree.
std::string runToTheEnd(MachinePair &pair, uint32_t budget)
{
  uint32_t steps = 0;
  for (int i = 0; i < 10000 && pair.machine[0]->running; ++i)
    steps += pair.machine[0]->run(budget);
  const uint32_t reference = pair.machine[1]->ARMInstructionSetSimulatorWithRegisters::run(steps);
  std::string d = pair.differences();
  if (reference != steps)
    d += "steps " + std::to_string(steps) + " / " + std::to_string(reference) + "\n";
  return d;
}

} // namespace

// Code the program copies into RAM and calls, then copies again with
// other instructions at the same place and calls once more: the second call
// runs the new code (the copy went through the store window while the
// machine was fetching from elsewhere).
TEST(SimulatorDecodedCacheCode, CodeCopiedToRAMAndReplacedRunsAsCopied)
{
  std::string error;
  // f1 and f2 count r0 up by 1 and by 5, three times round a loop.
  const std::string program = simtest::assemble("  movs r7, #0\n"
                                                "  adr.w r5, f1\n"
                                                "  bl copy\n"
                                                "  bl call\n"
                                                "  adr.w r5, f2\n"
                                                "  bl copy\n"
                                                "  bl call\n"
                                                "  bkpt #0\n"
                                                "copy:\n"
                                                "  ldr r4, =0x20000100\n"
                                                "  movs r3, #0\n"
                                                "1:ldrh r0, [r5, r3]\n"
                                                "  strh r0, [r4, r3]\n"
                                                "  adds r3, #2\n"
                                                "  cmp r3, #16\n"
                                                "  bne 1b\n"
                                                "  str r3, [r4, #-4]\n" // a store elsewhere in RAM
                                                "  bx lr\n"
                                                "call:\n"
                                                "  push {lr}\n"
                                                "  ldr r6, =0x20000101\n"
                                                "  blx r6\n"
                                                "  add r7, r0\n"
                                                "  blx r6\n"
                                                "  add r7, r0\n"
                                                "  pop {pc}\n"
                                                "  .balign 4\n"
                                                "f1:\n"
                                                "  movs r0, #0\n"
                                                "  movs r1, #0\n"
                                                "2:adds r0, #1\n"
                                                "  adds r1, #1\n"
                                                "  cmp r1, #3\n"
                                                "  bne 2b\n"
                                                "  bx lr\n"
                                                "  nop\n"
                                                "f2:\n"
                                                "  movs r0, #0\n"
                                                "  movs r1, #0\n"
                                                "3:adds r0, #5\n"
                                                "  adds r1, #1\n"
                                                "  cmp r1, #3\n"
                                                "  bne 3b\n"
                                                "  bx lr\n"
                                                "  nop\n"
                                                "  .ltorg\n",
                                                "-march=armv7-m -mthumb", error);
  ASSERT_FALSE(program.empty()) << error;
  // The code in ROM and in RAM of its own, and in the RAM it copies to.
  const Layout layouts[] = {{"ROM", "0x0", "0x1000", "RAM", "0x20000000", "0x2000"}, standardLayout()};
  for (const Layout &layout : layouts) {
    SCOPED_TRACE(layout[0]);
    MachinePair pair(kV7M, layout);
    pair.start(0x100, program);
    for (uint32_t budget : {100000u, 5u}) {
      pair.start(0x100, program);
      const std::string d = runToTheEnd(pair, budget);
      EXPECT_TRUE(d.empty()) << "run(" << budget << "), blocks / steps:\n" << d;
      EXPECT_EQ(pair.machine[0]->running, 0) << "did not reach the BKPT";
      EXPECT_EQ(pair.machine[0]->registerFile.values[7], 3u + 3u + 15u + 15u);
    }
  }
}

// A program that rewrites an instruction of a function it has called
// before (its block made), storing into the code region while the store
// window is on the data RAM: the next call runs the new instruction.
TEST(SimulatorDecodedCacheCode, AStoreIntoCodeCalledBeforeIsExecutedAsWritten)
{
  std::string error;
  const std::string program = simtest::assemble("  movs r7, #0\n"
                                                "  ldr r2, =0x20000040\n"
                                                "  bl f\n"
                                                "  str r7, [r2]\n"
                                                "  adr.w r1, target\n"
                                                "  movw r3, #0x3010\n" // adds r0, #16
                                                "  strh r3, [r1]\n"
                                                "  str r7, [r2]\n"
                                                "  bl f\n"
                                                "  bkpt #0\n"
                                                + kCountingFunction +
                                                "  .ltorg\n",
                                                "-march=armv7-m -mthumb", error);
  ASSERT_FALSE(program.empty()) << error;
  MachinePair pair(kV7M, standardLayout());
  pair.start(0x100, program);
  const std::string d = runToTheEnd(pair, 1000);
  EXPECT_TRUE(d.empty()) << "blocks / steps:\n" << d;
  EXPECT_EQ(pair.machine[0]->registerFile.values[7], 3u + 18u);
}

// A loop that calls a function and then stores over one of its
// instructions: the block of the call leads to the function's block each
// time round, and after the store to the function as written.
TEST(SimulatorDecodedCacheCode, ASuccessorBlockStoredToIsMadeAgain)
{
  std::string error;
  const std::string program = simtest::assemble("  movs r7, #0\n"
                                                "  movs r4, #0\n"
                                                "  adr.w r1, target\n"
                                                "  movw r3, #0x3010\n" // adds r0, #16
                                                "loop:\n"
                                                "  bl f\n"
                                                "  strh r3, [r1]\n"
                                                "  adds r3, #1\n"
                                                "  adds r4, #1\n"
                                                "  cmp r4, #4\n"
                                                "  bne loop\n"
                                                "  bkpt #0\n"
                                                + kCountingFunction,
                                                "-march=armv7-m -mthumb", error);
  ASSERT_FALSE(program.empty()) << error;
  for (uint32_t budget : {1000u, 9u, 4u}) {
    SCOPED_TRACE(budget);
    MachinePair pair(kV7M, standardLayout());
    pair.start(0x100, program);
    const std::string d = runToTheEnd(pair, budget);
    EXPECT_TRUE(d.empty()) << "blocks / steps:\n" << d;
    EXPECT_EQ(pair.machine[0]->registerFile.values[7], 3u + 18u + 19u + 20u);
  }
}

// ---------------------------------------------------------------------------
// run()

namespace {


// 0x100: adds r0, #1; 0x102: adds r1, #1; 0x104: str r0, [r2];
// 0x106: add.w r3, r3, #1; 0x10a: b 0x100
void loopProgram(MachinePair &pair)
{
  pair.writeVectors();
  pair.code(0x100, {0x3001, 0x3101, 0x6010, 0xF103, 0x0301, 0xE7F9});
  pair.resetBoth();
  for (auto &m : pair.machine) {
    m->registerFile.values[15] = 0x100;
    m->registerFile.values[0] = m->registerFile.values[1] = m->registerFile.values[3] = 0;
    m->registerFile.values[2] = kDataBase + 0x40;
  }
}

// run(n) on both machines of the pair and the plain stepping loop of the
// simulator core on a third; all three agree.
struct RunTriple
{
  RunTriple() : pair(kV7M, standardLayout()), reference(kV7M, standardLayout())
  {
    loopProgram(pair);
    loopProgram(reference);
  }
  // run(n) with the cache, without it, and the core's own loop.
  void run(uint32_t n, uint32_t expected, const char *what)
  {
    const uint32_t a = pair.machine[0]->run(n);
    const uint32_t b = pair.machine[1]->run(n);
    CM3BaseSimulator &core = *reference.machine[1];
    const uint32_t c = core.ARMInstructionSetSimulatorWithRegisters::run(n);
    EXPECT_EQ(a, expected) << what;
    EXPECT_EQ(b, expected) << what;
    EXPECT_EQ(c, expected) << what;
    const std::string d = pair.differences();
    EXPECT_TRUE(d.empty()) << what << ", cached / uncached:\n" << d;
    EXPECT_EQ(std::memcmp(core.registerFile.values, pair.machine[0]->registerFile.values,
                          sizeof core.registerFile.values),
              0)
        << what << ": registers differ from the core's own loop";
    EXPECT_EQ(core.cycleCount, pair.machine[0]->cycleCount) << what;
  }
  template <typename F> void each(F f)
  {
    f(*pair.machine[0]);
    f(*pair.machine[1]);
    f(*reference.machine[1]);
  }
  MachinePair pair, reference;
};

} // namespace

TEST(SimulatorDecodedCacheRun, StopsWhereTheSteppingLoopStops)
{
  {
    RunTriple t;
    t.run(10, 10, "ten steps");
    t.run(0, 0, "no steps");
    t.each([](CM3BaseSimulator &m) { EXPECT_EQ(m.registerFile.values[0], 2u); });
    t.each([](CM3BaseSimulator &m) { m.running = 0; });
    t.run(100, 0, "not running");
    t.each([](CM3BaseSimulator &m) { EXPECT_EQ(m.registerFile.values[15], 0x100u); });
  }
  {
    // Execute breakpoint at the store: the run stops with PC there, and
    // the next run executes it and goes round to it again.
    RunTriple t;
    t.each([](CM3BaseSimulator &m) { m.addExecuteBreakpoint(0x104); });
    t.run(100, 2, "to the execute breakpoint");
    t.each([](CM3BaseSimulator &m) { EXPECT_EQ(m.registerFile.values[15], 0x104u); });
    t.run(100, 5, "round the loop to it again");
    t.run(3, 3, "fewer steps than to the breakpoint");
  }
  {
    // Data breakpoint on the store's word: stops after the store.
    RunTriple t;
    simtest::StoreWatch watch(kDataBase + 0x40);
    t.each([&](CM3BaseSimulator &m) { m.addDataBreakpoint(&watch); });
    t.run(100, 3, "to the data breakpoint");
    t.each([](CM3BaseSimulator &m) {
      EXPECT_EQ(m.hitBreakpoints.size(), 1u);
      EXPECT_EQ(m.registerFile.values[15], 0x106u);
    });
  }
  {
    // BKPT in place of the 32-bit add clears running.
    RunTriple t;
    t.pair.code(0x106, {0xBE00});
    t.reference.code(0x106, {0xBE00});
    t.run(100, 4, "to the BKPT");
    t.each([](CM3BaseSimulator &m) {
      EXPECT_EQ(m.running, 0);
      EXPECT_EQ(m.registerFile.values[15], 0x106u);
    });
  }
}

// SysTick interrupts taken while a cached loop runs, with handlers that
// return by BX LR and by POP {pc}.
TEST(SimulatorDecodedCacheRun, SysTickInterruptsDuringACachedLoop)
{
  const MachineKind kinds[] = {kMachines[0], kMachines[2], kMachines[5], kMachines[9], kMachines[10]};
  for (const MachineKind &kind : kinds) {
    for (int variant = 0; variant < 4; ++variant) {
      // The handler returns by BX LR or POP {pc}; the loop ends in B or in
      // BNE, which runs the block again at once while the budget holds it.
      const int handler = variant & 1, conditional = variant >> 1;
      SCOPED_TRACE(std::string(kind.name) + (handler ? ", POP {pc}" : ", BX LR") +
                   (conditional ? ", BNE" : ", B"));
      MachinePair pair(kind, standardLayout());
      MachinePair blocks(kind, standardLayout());
      MachinePair *const pairs[] = {&pair, &blocks};
      for (MachinePair *p : pairs) {
        p->writeVectors();
        // 0x100: adds r0, #1; lsls r6, r0, #3; b (or bne) 0x100.  The
        // handlers count in r4 and r5, which exception return does not
        // restore.
        p->code(0x100, {0x3001, 0x00C6, uint16_t(conditional ? 0xD1FC : 0xE7FC)});
        p->code(0x300, {0x3401, 0x4770});         // adds r4, #1; bx lr
        p->code(0x340, {0xB500, 0x3501, 0xBD00}); // push {lr}; adds r5, #1; pop {pc}
        p->writeWord(15 * 4, (handler ? 0x340u : 0x300u) | 1);
        p->resetBoth();
        for (auto &m : p->machine) {
          m->registerFile.values[15] = 0x100;
          m->registerFile.values[0] = m->registerFile.values[4] = m->registerFile.values[5] = 0;
          m->setSCS(CM3Simulator::SYST_RVR, 37);
          m->setSCS(CM3Simulator::SYST_CVR, 5);
          m->setSCS(CM3Simulator::SYST_CSR, 7);
        }
      }
      const int steps = 3000;
      stepBoth(pair, steps, "SysTick loop");
      uint32_t done = 0;
      while (done < (uint32_t)steps)
        done += blocks.machine[0]->run(std::min<uint32_t>(250, steps - done));
      ASSERT_EQ(done, (uint32_t)steps);
      blocks.machine[1]->ARMInstructionSetSimulatorWithRegisters::run(steps);
      CM3BaseSimulator &a = *pair.machine[0];
      const uint32_t taken = handler ? a.registerFile.values[5] : a.registerFile.values[4];
      EXPECT_GT(taken, 40u) << "SysTick was not taken";
      EXPECT_GT(a.registerFile.values[0], 500u);
      for (auto &m : blocks.machine) {
        EXPECT_EQ(std::memcmp(m->registerFile.values, a.registerFile.values, sizeof a.registerFile.values), 0)
            << "run() blocks end elsewhere than step()";
        EXPECT_EQ(m->cycleCount, a.cycleCount);
        EXPECT_EQ(std::memcmp(m->scs, a.scs, sizeof a.scs), 0);
      }
    }
  }
}
