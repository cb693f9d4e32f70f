// The simulator's breakpoint kind in the fixed breakpoint tables of a
// simulated Cortex-M machine: every entry up to the table size is checked on
// the machine's own stores, and one more breakpoint of a kind is refused
// with a message instead of being written past the table's end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ARMArchitecture.h"
#include "ARMSimulatorBreakpoint.h"
#include "ARMSimulatorMemoryRegions.h"
#include "CM3BaseSimulator.h"
#include "HException.h"

namespace {

const uint32_t ramBase = 0x20000000;
const int tableSize = ARMInstructionSetSimulatorWithRegisters::breakpointTableSize;

struct Machine
{
  Machine()
  {
    const char *const items[] = {"ROM", "0x0", "0x1000", "RAM", "0x20000000", "0x2000"};
    initialised = memory.initialise(1, 6, items) != 0;
    machine = std::make_unique<CM3BaseSimulator>(&memory, v7M, 16);
    machine->reset();
  }
  ARMSimulatorMemoryRegions memory;
  std::unique_ptr<CM3BaseSimulator> machine;
  bool initialised = false;
};

// The message of the HException that `add` throws; empty when it throws
// none.
template <typename Add> std::string refusal(Add add)
{
  try {
    add();
  } catch (const HException &e) {
    return e.message;
  }
  return std::string();
}

TEST(ARMSimulatorBreakpointTable, FullDataTableRefusesOneMoreWithAMessage)
{
  Machine m;
  ASSERT_TRUE(m.initialised);
  ASSERT_EQ(tableSize, 1024);
  // One write watch per word of RAM, filling the table.
  std::vector<std::unique_ptr<ARMSimulatorBreakpoint>> watches;
  for (int i = 0; i < tableSize; ++i) {
    watches.push_back(std::make_unique<ARMSimulatorBreakpoint>(ramBase + 4 * uint32_t(i), 4, 0, 0xFFFFFFFF, 0,
                                                               ARMBreakpoint::dataWrite));
    m.machine->addDataBreakpoint(watches.back().get());
  }
  ARMSimulatorBreakpoint extra(ramBase + 0x1000, 4, 0, 0xFFFFFFFF, 0, ARMBreakpoint::dataWrite);
  EXPECT_EQ(refusal([&] { m.machine->addDataBreakpoint(&extra); }),
            "Not enough simulator data breakpoints: all 1024 are in use");
  EXPECT_EQ(m.machine->dataBreakpointCount, uint32_t(tableSize));

  // The first, a middle and the last entry all take part; the refused one
  // does not (its word is RAM too, so a store there would otherwise hit).
  for (int i : {0, 700, tableSize - 1}) {
    m.machine->hitBreakpoints.clear();
    m.machine->writeWord(ramBase + 4 * uint32_t(i), 0x1234);
    ASSERT_EQ(m.machine->hitBreakpoints.size(), 1u) << i;
    EXPECT_EQ(m.machine->hitBreakpoints[0], static_cast<SimulatorDataBreakpoint *>(watches[size_t(i)].get())) << i;
  }
  m.machine->hitBreakpoints.clear();
  m.machine->writeWord(ramBase + 0x1000, 0x1234);
  EXPECT_TRUE(m.machine->hitBreakpoints.empty());
  // A read of a watched word is no write.
  EXPECT_EQ(m.machine->readWord(ramBase), 0x1234u);
  EXPECT_TRUE(m.machine->hitBreakpoints.empty());
}

TEST(ARMSimulatorBreakpointTable, FullExecutionTableRefusesOneMoreWithAMessage)
{
  Machine m;
  ASSERT_TRUE(m.initialised);
  std::vector<std::unique_ptr<ARMSimulatorBreakpoint>> breakpoints;
  for (int i = 0; i < tableSize; ++i) {
    breakpoints.push_back(
        std::make_unique<ARMSimulatorBreakpoint>(2 * uint32_t(i), 1, 0, 0xFFFFFFFF, 0, ARMBreakpoint::execution));
    m.machine->addExecuteBreakpoint(breakpoints.back()->address());
  }
  EXPECT_EQ(refusal([&] { m.machine->addExecuteBreakpoint(0x800); }),
            "Not enough simulator breakpoints: all 1024 are in use");
  EXPECT_EQ(m.machine->executeBreakpointCount, uint32_t(tableSize));
  EXPECT_TRUE(m.machine->isExecuteBreakpoint(0));
  EXPECT_TRUE(m.machine->isExecuteBreakpoint(2 * uint32_t(tableSize - 1)));
  EXPECT_FALSE(m.machine->isExecuteBreakpoint(0x800));

  // Clearing the run state empties both tables, so they can be filled again.
  m.machine->clearRunState();
  EXPECT_EQ(m.machine->executeBreakpointCount, 0u);
  EXPECT_EQ(m.machine->dataBreakpointCount, 0u);
  EXPECT_TRUE(refusal([&] { m.machine->addExecuteBreakpoint(0x800); }).empty());
  EXPECT_TRUE(m.machine->isExecuteBreakpoint(0x800));
}

} // namespace
