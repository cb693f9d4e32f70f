// Two Cortex-M cores on one chain: the project names the device, and a
// connected target selects another device by the project's pad counts,
// reaching it through a context of its own (its breakpoints, registers and
// run state) and coming back to the first one's as it left it.
#include <gtest/gtest.h>

#include <memory>

#include "ARMAccessPortTargetInterface.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "CortexMDebugModel.h"
#include "HException.h"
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

// The project of the test names its device, as a solution of two projects
// would, one for each core.
class ProjectHelper : public ttest::RecordingHelper
{
public:
  QString projectName() override { return project; }
  void status(const QString &text) override { calls << QStringLiteral("status ") + text; }
  void clearStatus() override { calls << QStringLiteral("status cleared"); }
  QString project = QStringLiteral("first");
};

// The chain's memory access port: the device the adapter selected answers.
class ChainPort : public MemoryAccessPort
{
public:
  bool readWord(uint32_t address, uint32_t &value) override { return selected->readWord(address, value); }
  bool writeWord(uint32_t address, uint32_t value) override { return selected->writeWord(address, value); }
  bool readBytes(uint32_t address, uint32_t length, uint8_t *buffer) override
  {
    return selected->readBytes(address, length, buffer);
  }
  bool writeBytes(uint32_t address, uint32_t length, const uint8_t *data) override
  {
    return selected->writeBytes(address, length, data);
  }
  uint32_t baseRegister() override { return selected->baseRegister(); }
  void setSystemReset(bool asserted) override { selected->setSystemReset(asserted); }
  CortexMDebugModel *selected = nullptr;
};

// The adapter selects a device by the instruction bits before it: 0 the
// first core, 4 the second (each core's TAP has a 4-bit IR).
class ChainTarget : public ARMAccessPortTargetInterface
{
public:
  ChainTarget(ChainPort *port, CortexMDebugModel *first, CortexMDebugModel *second, TargetInterfaceHelperFunctions *h,
              ARMTargetInterfaceHelperFunctions *arm)
      : ARMAccessPortTargetInterface(port, h, arm), port(port), first(first), second(second)
  {
  }
  QStringList selections;
  bool changeAllowed = true;

protected:
  void adapterSelectDevice(int postIR, int preIR, int postDR, int preDR) override
  {
    selections << QStringLiteral("%1 %2 %3 %4").arg(postIR).arg(preIR).arg(postDR).arg(preDR);
    port->selected = preIR == 4 ? second : first;
  }
  bool canChangeDevice() override { return changeAllowed; }

private:
  ChainPort *port;
  CortexMDebugModel *first, *second;
};

// A loop at 0x100 (movs r0,#0; adds r0,#1; b .-2) with the stack at the
// given address.
void load(CortexMDebugModel &model, uint32_t stack)
{
  const uint32_t vectors[4] = {stack, 0x101u, 0x201u, 0x201u};
  const uint16_t loop[] = {0x2000, 0x3001, 0xE7FD};
  model.writeBytes(0, sizeof vectors, reinterpret_cast<const uint8_t *>(vectors));
  model.writeBytes(0x100, sizeof loop, reinterpret_cast<const uint8_t *>(loop));
  model.setSystemReset(true);
  model.setSystemReset(false);
}

} // namespace

TEST(ARMHardwareChain, AnotherDeviceOfTheChainGetsAContextOfItsOwn)
{
  CortexMDebugModel::Options options;
  CortexMDebugModel first(options), second(options);
  load(first, 0x20001000u);
  load(second, 0x20002000u);
  ChainPort port;
  port.selected = &first;
  ProjectHelper helper;
  CortexM3 arm;
  ChainTarget target(&port, &first, &second, &helper, &arm);
  target.prepareConnection();
  target.connect(QString(), true);
  target.reset(true, false);
  ASSERT_EQ(target.deviceCount(), 1);
  EXPECT_TRUE(first.halted());
  EXPECT_EQ(target.registers()->readRegister(13), 0x20001000u);
  ARMBreakpoint *onFirst = target.setBreakpoint(0x102, 2, 0, 0xFFFFFFFFu, 0, 4, true);
  ASSERT_NE(onFirst, nullptr);

  // The project now names the second core: its pad counts select it.
  helper.project = QStringLiteral("second");
  helper.properties["arm_linker_jtag_pad_pre_ir"] = "4";
  helper.properties["arm_linker_jtag_pad_post_ir"] = "0";
  helper.calls.clear();
  target.prepareConnection();
  EXPECT_EQ(target.selections.last(), QStringLiteral("0 4 0 0"));
  ASSERT_EQ(target.deviceCount(), 2);
  EXPECT_EQ(target.context()->name, QStringLiteral("second"));
  EXPECT_TRUE(second.halted()) << "the new device is reached and stopped";
  EXPECT_TRUE(helper.calls.contains("status Selecting target device")) << helper.calls.join("\n").toStdString();
  EXPECT_TRUE(helper.calls.contains("message Selected Cortex-M3 r2p1 in SWD mode"));
  EXPECT_TRUE(helper.calls.contains("status cleared"));
  target.reset(true, false);
  EXPECT_EQ(target.registers()->readRegister(13), 0x20002000u);
  EXPECT_TRUE(target.breakpointList().empty()) << "the second device has breakpoints of its own";
  // It runs on its own while the first stays stopped.
  target.goFrom(false, 0);
  int stopped = 1;
  target.isStopped(&stopped, nullptr);
  EXPECT_EQ(stopped, 0);
  EXPECT_FALSE(second.halted());
  EXPECT_TRUE(first.halted());
  target.stop();

  // Back to the first: its context as it was, no new one.
  helper.project = QStringLiteral("first");
  helper.properties["arm_linker_jtag_pad_pre_ir"] = "0";
  helper.properties["arm_linker_jtag_pad_post_ir"] = "4";
  target.prepareConnection();
  EXPECT_EQ(target.selections.last(), QStringLiteral("4 0 0 0"));
  EXPECT_EQ(target.deviceCount(), 2);
  EXPECT_EQ(target.context()->name, QStringLiteral("first"));
  ASSERT_EQ(target.breakpointList().size(), 1u);
  EXPECT_EQ(target.breakpointList().front(), onFirst);
  EXPECT_EQ(target.registers()->readRegister(13), 0x20001000u);

  // An adapter that cannot change devices while connected refuses.
  target.changeAllowed = false;
  helper.project = QStringLiteral("second");
  try {
    target.prepareConnection();
    ADD_FAILURE() << "the device was changed";
  } catch (const HException &e) {
    EXPECT_EQ(e.message, "Cannot change device while connected");
  }
  EXPECT_EQ(target.context()->name, QStringLiteral("first"));

  // Disconnecting leaves halting debug on every device of the chain.
  target.disconnect();
  EXPECT_EQ(target.deviceCount(), 0);
  for (CortexMDebugModel *model : {&first, &second}) {
    uint32_t dhcsr = 0;
    ASSERT_TRUE(model->readWord(CortexMDebugModel::DHCSR, dhcsr));
    EXPECT_EQ(dhcsr & 1u, 0u) << "C_DEBUGEN cleared";
  }
}
