// Trace records, execution counts and data-breakpoint hits on a small
// program; the instruction addresses come from arm-none-eabi-objdump.
#include <gtest/gtest.h>

#include <cctype>

#include "ARMArchitecture.h"
#include "CM3BaseSimulator.h"
#include "HException.h"
#include "SimulatorProgramRunner.h"

using namespace simtest;

namespace {

// Runs a small program on the simulator and checks what it records against an objdump listing of
// that program. The fixture parses the listing into address and mnemonic pairs before each test,
// and each test builds a fresh machine loaded with the binary image. Expected traces, counts and
// hit addresses are looked up by mnemonic, so they follow the listing, while the three loop passes
// and the failed conditions are fixed in the tests.
struct Instruction
{
  uint32_t address;
  std::string mnemonic;
};

std::vector<Instruction> objdumpInstructions(const std::string &elf)
{
  std::vector<Instruction> result;
  int status = 0;
  const std::string text = runCommand(shellWord(ARMISA_OBJDUMP) + " -d " + shellWord(elf), status);
  // An empty result is the only sign of failure here; SetUp turns it into a fatal one by its size
  // check.
  if (status != 0)
    return result;
  // Lines "   c:\t6008      \tstr\tr0, [r1, #0]".
  for (const std::string &l : splitLines(text)) {
    const size_t colon = l.find(":\t");
    if (l.empty() || l[0] != ' ' || colon == std::string::npos)
      continue;
    // The search starts past the colon and its tab, so this finds the tab that ends the encoding;
    // the mnemonic follows it.
    const size_t fieldsEnd = l.find('\t', colon + 2);
    if (fieldsEnd == std::string::npos)
      continue;
    size_t end = fieldsEnd + 1;
    while (end < l.size() && (std::isalnum((unsigned char)l[end]) || l[end] == '.'))
      ++end;
    const std::string mnemonic = l.substr(fieldsEnd + 1, end - fieldsEnd - 1);
    // A leading dot marks data such as .word, which is never executed. The address is hexadecimal
    // with leading blanks, which stoul skips: "   c" gives 12.
    if (!mnemonic.empty() && mnemonic[0] != '.')
      result.push_back({(uint32_t)std::stoul(l.substr(0, colon), nullptr, 16), mnemonic});
  }
  return result;
}

// The && short-circuits, so occurrence counts down on matching mnemonics alone; 0 picks the first
// match.
uint32_t addressOf(const std::vector<Instruction> &code, const std::string &mnemonic, int occurrence = 0)
{
  for (const Instruction &i : code)
    if (i.mnemonic == mnemonic && occurrence-- == 0)
      return i.address;
  ADD_FAILURE() << "objdump shows no " << mnemonic;
  // ADD_FAILURE does not stop the test, so callers go on with this odd value, which no Thumb
  // instruction can have as its address.
  return 0xFFFFFFFF;
}


struct TraceMachine
{
  TraceMachine() : machine(memory.plugin(), v7M, 16)
  {
    const std::string image = readFile(std::string(ARMISA_PROGRAMS_DIR) + "/trace.bin");
    memory.addRegion(0, 0x1000);
    memory.addRegion(0x20000000, 0x2000);
    if (!image.empty())
      memory->load(0, image.data(), (uint32_t)image.size());
    // Reset comes after the load because a Cortex-M takes its initial SP and PC from the vector
    // table.
    machine.reset();
  }
  // Runs to the BKPT; answers the number of steps.
  int run()
  {
    machine.running = 1;
    int steps = 0;
    // The limit ends a program that never reaches its BKPT.
    while (machine.running && steps < 1000) {
      machine.step();
      ++steps;
    }
    return steps;
  }
  // Must stay declared before machine, whose constructor takes memory.plugin(): members are built
  // in declaration order.
  SimulatorTestMemory memory;
  CM3BaseSimulator machine;
};

class SimulatorTraceTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_STRNE(ARMISA_OBJDUMP, "") << "arm-none-eabi-objdump is needed for this test and was not found";
    code = objdumpInstructions(std::string(ARMISA_PROGRAMS_DIR) + "/trace.elf");
    ASSERT_GE(code.size(), 14u) << "objdump gave no instructions for trace.elf";
  }
  std::vector<Instruction> code;
};

TEST_F(SimulatorTraceTest, RecordsEveryInstructionInProgramOrder)
{
  // Expected path from the objdump listing: the loop body runs three
  // times, the last bne falls through (condition failed, kind 1), and the
  // two instructions of the "ne" IT block fail their condition.
  std::vector<std::pair<uint32_t, uint32_t>> expected; // kind, address
  const uint32_t loop = addressOf(code, "str"), branch = addressOf(code, "bne.n");
  // Code before the loop is straight-line, so listing order is execution order. Recorded addresses
  // have bit 0 set: 0xc is expected as 0xd.
  for (const Instruction &i : code)
    if (i.address < loop)
      expected.push_back({0, i.address | 1});
  for (int iteration = 0; iteration < 3; ++iteration)
    for (const Instruction &i : code)
      if (i.address >= loop && i.address <= branch)
        expected.push_back({(iteration == 2 && i.address == branch) ? 1u : 0u, i.address | 1});
  for (const Instruction &i : code)
    if (i.address > branch)
      expected.push_back({i.mnemonic == "movne" ? 1u : 0u, i.address | 1});

  TraceMachine t;
  t.machine.setTraceCapacity(256);
  t.run();
  // Fatal, so that the loop below compares only records that were written.
  ASSERT_EQ(t.machine.traceWriteIndex, expected.size());
  EXPECT_FALSE(t.machine.traceWrapped);
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(t.machine.traceBuffer[i].word[0], expected[i].first) << "record " << i;
    EXPECT_EQ(t.machine.traceBuffer[i].word[1], expected[i].second) << "record " << i;
  }
  // The 32-bit cmp.w is one record at the address of its first half.
  EXPECT_EQ(t.machine.cycleCount, expected.size());
  EXPECT_EQ(t.machine.registerFile.values[15], addressOf(code, "bkpt"));
  EXPECT_EQ(t.machine.registerFile.values[3], 7u);
}

TEST_F(SimulatorTraceTest, CountsExecutionsPerAddress)
{
  TraceMachine t;
  t.machine.setTraceCapacity(256);
  t.run();
  const uint32_t loop = addressOf(code, "str"), branch = addressOf(code, "bne.n");
  for (const Instruction &i : code) {
    uint32_t expected = 1;
    // Instructions whose condition fails are not counted: both movne stay at 0, and the bne gets 2
    // for its three passes.
    if (i.mnemonic == "movne")
      expected = 0;
    else if (i.address == branch)
      expected = 2;
    else if (i.address >= loop && i.address <= branch)
      expected = 3;
    const auto found = t.machine.executionCounts.find(i.address | 1);
    const uint32_t actual = found == t.machine.executionCounts.end() ? 0 : found->second;
    EXPECT_EQ(actual, expected) << i.mnemonic << " at 0x" << std::hex << i.address;
  }
  // The two movne must have no entry at all, not an entry of zero.
  EXPECT_EQ(t.machine.executionCounts.size(), code.size() - 2);
}

TEST_F(SimulatorTraceTest, WrapsTheRingAndOverwritesTheOldestRecord)
{
  TraceMachine t;
  t.machine.setTraceCapacity(4);
  for (int i = 0; i < 5; ++i)
    t.machine.step();
  EXPECT_TRUE(t.machine.traceWrapped);
  // Five records in four slots: the fourth fills the ring, the fifth lands in slot 0 and leaves
  // the index at 1.
  EXPECT_EQ(t.machine.traceWriteIndex, 1u);
  // The fifth instruction executed (the second pass's str... here the
  // loop's subs) replaced the first record.
  EXPECT_EQ(t.machine.traceBuffer[0].word[1], addressOf(code, "subs") | 1);
  EXPECT_EQ(t.machine.traceBuffer[1].word[1], addressOf(code, "ldr", 0) | 1);
}

TEST_F(SimulatorTraceTest, DataBreakpointHitsAtTheStore)
{
  TraceMachine t;
  // The second watch covers the next word, which the program must not hit.
  StoreWatch watch(0x20000100), other(0x20000104);
  t.machine.addDataBreakpoint(&watch);
  t.machine.addDataBreakpoint(&other);
  t.machine.running = 1;
  std::vector<uint32_t> hitAt;
  for (int steps = 0; t.machine.running && steps < 1000; ++steps) {
    t.machine.step();
    for (SimulatorDataBreakpoint *b : t.machine.hitBreakpoints) {
      EXPECT_EQ(b, &watch);
      hitAt.push_back(t.machine.currentAddress);
    }
    // Emptied after each step so that a hit is not collected twice.
    t.machine.hitBreakpoints.clear();
  }
  ASSERT_EQ(hitAt.size(), 3u);
  for (uint32_t a : hitAt)
    EXPECT_EQ(a, addressOf(code, "str"));
}

TEST_F(SimulatorTraceTest, FullBreakpointTablesRefuseMore)
{
  TraceMachine t;
  StoreWatch watch(0x20000100);
  // The same watch is added repeatedly, and each addition takes up a slot.
  for (int i = 0; i < ARMInstructionSetSimulatorWithRegisters::breakpointTableSize; ++i) {
    t.machine.addExecuteBreakpoint(0x1000 + 2 * (uint32_t)i);
    t.machine.addDataBreakpoint(&watch);
  }
  EXPECT_THROW(t.machine.addExecuteBreakpoint(0x8000), HException);
  EXPECT_THROW(t.machine.addDataBreakpoint(&watch), HException);
  // The refused additions must leave both counts at the table size.
  EXPECT_EQ(t.machine.executeBreakpointCount, 1024u);
  EXPECT_EQ(t.machine.dataBreakpointCount, 1024u);
  // The last slot filled, address 0x17FE, must be found too.
  EXPECT_TRUE(t.machine.isExecuteBreakpoint(0x1000 + 2 * 1023));
  EXPECT_FALSE(t.machine.isExecuteBreakpoint(0x8000));
}

} // namespace
