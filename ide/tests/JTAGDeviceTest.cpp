// The device chosen on a JTAG chain in the Targets window reaches the
// active project: its type picks the debug interface by the device table's
// numbering, and the padding around it is kept, in the "Common"
// configuration where the hardware targets read them.
#include "IdeTestFixture.h"

#include "ProjectSystem.h"
#include "TargetJTAGInterface.h"
#include "TargetWindow.h"
#include "TargetWindowHost.h"
#include "TolmWindow.h"

#include <gtest/gtest.h>

namespace {

class JTAGDevice : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde([](TolmMessageBox &) { return int(TolmDialog::Ok); }));
    makeWindow();
  }
  void TearDown() override { tearDownIde(); }
};

} // namespace

TEST_F(JTAGDevice, TheChosenDeviceSetsTheProjectsDebugInterfaceAndPadding)
{
  copySample(MORVALEN_TEST_DATA "/debugvars");
  activate("vars.kqp", "vars", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  auto *targets = window_->findChild<TargetWindow *>();
  ASSERT_NE(targets, nullptr);
  ASSERT_NE(targets->host(), nullptr);
  ProjectSystem *ps = ProjectSystem::instance();
  const struct
  {
    int type;
    const char *interfaceType;
    int padding[4];
  } cases[] = {{TargetJTAGInterface::ARM7, "ARM7TDI", {5, 0, 1, 0}},
               {TargetJTAGInterface::ARM9, "ARM9TDI", {0, 4, 0, 1}},
               {TargetJTAGInterface::ARM10, "", {1, 2, 3, 4}},
               {TargetJTAGInterface::ARM11, "ARM11", {0, 0, 0, 0}},
               {TargetJTAGInterface::ADIv5, "ADIv5", {4, 8, 1, 2}},
               {TargetJTAGInterface::XSCALE, "XScale", {0, 5, 0, 1}},
               {TargetJTAGInterface::XSCALE2, "XScale7BitIR", {7, 0, 1, 0}},
               {TargetJTAGInterface::Feroceon, "Feroceon", {0, 0, 0, 0}},
               {TargetJTAGInterface::OtherDevice, "", {9, 9, 9, 9}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.type);
    targets->host()->setJTAGPadding(c.type, c.padding[0], c.padding[1], c.padding[2], c.padding[3]);
    EXPECT_EQ(ps->propertyValue(project_, "arm_target_debug_interface_type", "Common"), c.interfaceType);
    const char *keys[] = {"arm_linker_jtag_pad_pre_ir", "arm_linker_jtag_pad_post_ir", "arm_linker_jtag_pad_pre_dr",
                          "arm_linker_jtag_pad_post_dr"};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(ps->propertyValue(project_, keys[i], "Common"), QString::number(c.padding[i])) << keys[i];
      // The build configuration sees the same value.
      EXPECT_EQ(ps->propertyValue(project_, keys[i], "Debug"), QString::number(c.padding[i])) << keys[i];
    }
  }
}
