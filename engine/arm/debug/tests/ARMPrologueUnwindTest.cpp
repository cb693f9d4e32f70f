// Unwinding without call-frame information on the simulator target: the
// reference program built without ".debug_frame" stops in level4, whose
// callers come from the simulation of their prologues; a saved link value
// that does not follow a call instruction ends the call stack there, and
// an unreadable stack ends it without a failure.
#include "ARMReferenceRig.h"

#include "ARMElfSymbol.h"
#include "ARMTargetInterfaceRegisters.h"

#include <gtest/gtest.h>

using namespace armref;

namespace
{
class ARMPrologueUnwindTest : public ReferenceTest
{
};
}

TEST_P(ARMPrologueUnwindTest, SavedLinkValuesAreBelievedOnlyAfterACall)
{
  const Variant &v = GetParam();
  const QString elf = build(v);
  ASSERT_FALSE(elf.isEmpty());
  Session s(v, elf);
  ASSERT_TRUE(s.debugger);
  s.breakAt(markerLine("stop: level4"));
  s.debugger->start(QString(), false);
  ASSERT_TRUE(s.waitForStop());
  const char *chain[] = {"level4", "level3", "level2", "level1", "main"};
  ASSERT_GE(s.debugger->frameCount(), 5);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(s.place(i).function.toStdString(), chain[i]) << "frame " << i;
  EXPECT_EQ(s.place(1).line, markerLine("call: level3"));
  EXPECT_EQ(s.place(2).line, markerLine("call: level2"));

  // level3 has called: it pushed its link register at the top of its
  // frame, just below its caller's SP.
  const uint32_t slot = s.debugger->armFrame(2)->reg(13) - 4;
  uint32_t saved = 0;
  ASSERT_TRUE(s.target->readUint32s(slot, 1, &saved));
  EXPECT_EQ(saved & ~1u, s.place(2).pc + 4) << std::hex << "slot 0x" << slot;

  // An address inside a function that follows no call: not believed, the
  // call stack ends at level3.
  const uint32_t forged = (s.debugger->findSymbol("level4")->value() + 8) | (saved & 1);
  s.target->writeUint32s(slot, 1, &forged);
  s.debugger->buildCallStack();
  EXPECT_EQ(s.debugger->frameCount(), 2);
  s.target->writeUint32s(slot, 1, &saved);
  s.debugger->buildCallStack();
  EXPECT_GE(s.debugger->frameCount(), 5);

  // level3's registers with a stack pointer into nothing: frame 0 alone,
  // no failure.
  uint32_t registers[17];
  for (int r = 0; r < 17; ++r)
    registers[r] = s.debugger->armFrame(1)->reg(r);
  registers[13] = 0xF0000000u;
  s.debugger->buildCallStackFromRegisters(registers);
  EXPECT_EQ(s.debugger->frameCount(), 1);
  EXPECT_EQ(s.place(0).function.toStdString(), "level3");
}

INSTANTIATE_TEST_SUITE_P(Programs, ARMPrologueUnwindTest, testing::ValuesIn(variantsWhere([](const Variant &v) { return !v.frameInformation; })),
                         testName);
