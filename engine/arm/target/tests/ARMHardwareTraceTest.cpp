// ETM trace into the ETB on the Cortex-M model: the hardware target sets up
// the ETM and the ETB, the model's ETM encodes what its core executes, and
// the ETMv3 decoder gives back the executed addresses.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "ARMAccessPortTargetInterface.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "CortexMDebugModel.h"
#include "TargetTestSupport.h"

namespace {

class CortexM3 : public ARMTargetInterfaceHelperFunctions
{
public:
  bool isBigEndian() override { return false; }
  int architecture() override { return 6; }
  int coreType() override { return 16; }
  bool hasFPU() override { return false; }
  bool hasSecurityExtension() override { return false; }
  int instructionSetAt(uint32_t) override { return 2; }
};

// 0x100 movs r0,#0; 0x102 bl 0x10C; 0x106 adds r1,#1; 0x108 b 0x102;
// 0x10A nop; 0x10C adds r0,#1; 0x10E bx lr: direct branches the protocol
// infers, and a return it must send as a branch address.
const uint16_t kCalls[] = {0x2000, 0xF000, 0xF803, 0x3101, 0xE7FB, 0xBF00, 0x3001, 0x4770};

} // namespace

TEST(ARMHardwareTrace, TheETBCaptureDecodesToTheExecutedInstructions)
{
  CortexMDebugModel::Options options;
  options.withETB = true;
  options.etbDepth = 256;
  options.quantum = 300;
  CortexMDebugModel model(options);
  const uint32_t vectors[4] = {0x20001000u, 0x101u, 0x201u, 0x201u};
  model.writeBytes(0, sizeof vectors, reinterpret_cast<const uint8_t *>(vectors));
  model.writeBytes(0x100, sizeof kCalls, reinterpret_cast<const uint8_t *>(kCalls));
  model.setSystemReset(true);
  model.setSystemReset(false);

  ttest::RecordingHelper helper;
  helper.properties["arm_target_trace_interface_type"] = "ETB";
  CortexM3 arm;
  ARMAccessPortTargetInterface target(&model, &helper, &arm);
  target.prepareConnection();
  target.connect(QString(), true);
  EXPECT_TRUE(helper.calls.contains("message CSETB Rev 0 Base Address 0xe0042000"))
      << helper.calls.join("\n").toStdString();
  EXPECT_TRUE(helper.calls.contains("message ETM-M3 Rev 3 Base Address 0xe0041000"));
  target.reset(true, false);
  ASSERT_EQ(target.traceSourceCount(), 1);
  int id = 0;
  EXPECT_EQ(target.traceSourceName(0, id), "ETM");
  EXPECT_EQ(id, 1);

  target.goFrom(false, 0);
  int stopped = 0;
  target.isStopped(&stopped, nullptr); // one quantum of instructions
  EXPECT_EQ(stopped, 0);
  target.stop();

  const std::vector<uint32_t> &executed = model.tracedInstructions();
  ASSERT_GT(executed.size(), 100u);
  // The program's own sequence, independently of the model's log.
  const uint32_t loop[] = {0x103, 0x10D, 0x10F, 0x107, 0x109};
  EXPECT_EQ(executed[0], 0x101u);
  for (size_t i = 1; i < executed.size(); ++i)
    ASSERT_EQ(executed[i], loop[(i - 1) % 5]) << i;

  target.decodeTrace();
  std::vector<uint32_t> decoded;
  while (const SimulatorTraceRecord *r = target.nextPCSample()) {
    EXPECT_EQ(r->word[0], 0u) << "executed";
    decoded.push_back(r->word[1]);
  }
  EXPECT_EQ(decoded, executed);

  // Execution counts: each instruction of the loop as often as it ran.
  std::map<uint32_t, uint32_t> counts;
  target.collectExecutionCounts(counts);
  EXPECT_EQ(counts[0x100], 1u);
  EXPECT_GT(counts[0x10E], 10u);
  EXPECT_LE(counts[0x102] - counts[0x10E], 1u);
  target.disconnect();
}

TEST(ARMHardwareTrace, AWrappedETBDecodesFromItsNextSynchronisation)
{
  CortexMDebugModel::Options options;
  options.withETB = true;
  options.etbDepth = 512; // 2 KB: the trace wraps, and the ETM synchronises every 1 KB
  options.quantum = 20000;
  CortexMDebugModel model(options);
  const uint32_t vectors[4] = {0x20001000u, 0x101u, 0x201u, 0x201u};
  model.writeBytes(0, sizeof vectors, reinterpret_cast<const uint8_t *>(vectors));
  model.writeBytes(0x100, sizeof kCalls, reinterpret_cast<const uint8_t *>(kCalls));
  model.setSystemReset(true);
  model.setSystemReset(false);
  ttest::RecordingHelper helper;
  helper.properties["arm_target_trace_interface_type"] = "ETB";
  CortexM3 arm;
  ARMAccessPortTargetInterface target(&model, &helper, &arm);
  target.prepareConnection();
  target.connect(QString(), true);
  target.reset(true, false);
  target.goFrom(false, 0);
  int stopped = 0;
  target.isStopped(&stopped, nullptr);
  target.stop();
  uint32_t status = 0;
  ASSERT_TRUE(model.readWord(0xE004200Cu, status));
  EXPECT_EQ(status & 1u, 1u) << "the ETB is full";
  target.decodeTrace();
  std::vector<uint32_t> decoded;
  while (const SimulatorTraceRecord *r = target.nextPCSample())
    decoded.push_back(r->word[1]);
  const std::vector<uint32_t> &executed = model.tracedInstructions();
  ASSERT_GT(decoded.size(), 100u);
  ASSERT_LT(decoded.size(), executed.size());
  // The newest instructions, from a synchronisation to the stop.
  EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), executed.end() - long(decoded.size())));
  target.disconnect();
}
