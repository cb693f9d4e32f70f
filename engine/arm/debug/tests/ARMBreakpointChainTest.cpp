// Line breakpoints over the reference program on the simulator target: a
// line whose code lies at several addresses (a helper of a header that two
// files include) gets a chain of execute
// breakpoints (flags 0x4 in Thumb code, 0x24 in ARM code) that one handle
// deletes, and a line whose second address cannot be set leaves no
// breakpoint behind and reports the target's reason.
#include "ARMReferenceRig.h"

#include "ARMBreakpoint.h"
#include "ARMInstructionSetSimulatorWithRegisters.h"
#include "DebuggerBreakpointFailure.h"
#include "DwarfInformation.h"
#include "ElfDwarfFile.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace armref;

namespace
{
// The code addresses of the line of ref_shared.h that each file including
// it has a copy of, from the program's line table.
std::vector<uint32_t> sharedLineAddresses(Session &s, int line)
{
  std::vector<uint32_t> addresses;
  ElfDwarfFile *file = s.debugger->findLoadFile(QString());
  std::vector<SourceAddressMap::Entry *> entries;
  if (file && file->dwarfInformation() &&
      file->dwarfInformation()->sourceMap.lineEntries(Path(sourcePath("ref_shared.h")), line, entries))
    for (SourceAddressMap::Entry *e : entries)
      if (std::find(addresses.begin(), addresses.end(), e->address) == addresses.end())
        addresses.push_back(e->address);
  return addresses;
}

class ARMBreakpointChainTest : public ReferenceTest
{
};
}

TEST_P(ARMBreakpointChainTest, ALineIsSetCompletelyOrNotAtAll)
{
  const Variant &v = GetParam();
  const QString elf = build(v);
  ASSERT_FALSE(elf.isEmpty());
  Session s(v, elf);
  ASSERT_TRUE(s.debugger);
  const int line = markerLine("shared: scale", "ref_shared.h");
  const std::vector<uint32_t> addresses = sharedLineAddresses(s, line);
  ASSERT_EQ(addresses.size(), 2u);
  auto breakAt = [&](int l) {
    return s.debugger->setLineBreakpoint(QString(), sourcePath("ref_shared.h"), l, 0, false, 0, "Stop", QString());
  };

  // The whole chain, then one handle deletes it.
  DebuggerBreakpoint *handle = breakAt(line);
  const std::vector<ARMBreakpoint *> chain = s.debugger->chainOf(handle);
  ASSERT_EQ(chain.size(), addresses.size());
  for (size_t i = 0; i < chain.size(); ++i) {
    EXPECT_EQ(chain[i]->address(), addresses[i]);
    const bool arm = s.debugger->instructionSetAt(addresses[i]) == ARMDebugger::ARMState;
    EXPECT_EQ(chain[i]->flags(), arm ? 0x24 : 0x4) << std::hex << addresses[i];
  }
  EXPECT_EQ(s.debugger->setBreakpoints(), std::set<DebuggerBreakpoint *>{handle});
  s.debugger->deleteBreakpoint(handle);
  EXPECT_TRUE(s.target->breakpointList().empty());
  EXPECT_TRUE(s.debugger->setBreakpoints().empty());

  // The simulator's table has room for one more execute breakpoint only:
  // the line's second address fails, and its first is taken away again.
  const uint32_t filler = v.isMProfile() ? 0x20004000u : 0x40000u;
  for (int i = 0; i + 1 < ARMInstructionSetSimulatorWithRegisters::breakpointTableSize; ++i)
    s.target->setBreakpoint(filler + 4 * uint32_t(i), 1, 0, 0xFFFFFFFFu, 0, ARMBreakpoint::execution, false);
  const size_t before = s.target->breakpointList().size();
  try {
    DebuggerBreakpoint *half = breakAt(line);
    ADD_FAILURE() << "a line breakpoint past the table was set: " << half;
  } catch (const DebuggerBreakpointFailure &failure) {
    EXPECT_STREQ(failure.text(), "Not enough simulator breakpoints");
  }
  EXPECT_EQ(s.target->breakpointList().size(), before);
  for (uint32_t address : addresses)
    EXPECT_EQ(s.target->findBreakpoint(address, 1), nullptr) << std::hex << address;
  EXPECT_TRUE(s.debugger->setBreakpoints().size() == before);

  // With room again the same line is set whole.
  s.target->deleteBreakpoint(s.target->findBreakpoint(filler, 1));
  s.target->deleteBreakpoint(s.target->findBreakpoint(filler + 4, 1));
  handle = breakAt(line);
  EXPECT_EQ(s.debugger->chainOf(handle).size(), addresses.size());
  s.debugger->deleteBreakpoint(nullptr);
  EXPECT_TRUE(s.target->breakpointList().empty());
}

INSTANTIATE_TEST_SUITE_P(Programs, ARMBreakpointChainTest, testing::ValuesIn(variantsWhere([](const Variant &v) {
                           return QString::fromLatin1(v.optimisation) == "-O2" && v.frameInformation;
                         })),
                         testName);
