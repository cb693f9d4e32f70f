#include "ARMSimulatorTargetInterface.h"
#include "ARMTargetInterfaceFactory.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "ARMArchitecture.h"
#include "SerialLoaderTargetInterface.h"
#include "TargetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Project helpers that also answer the ARM questions, as the ARM main
// window's and the command-line loader's do.
class ARMProjectHelper : public ttest::RecordingHelper, public ARMTargetInterfaceHelperFunctions
{
public:
  bool isBigEndian() override { return false; }
  int architecture() override { return v7M; }
  int coreType() override { return 0; }
  bool hasFPU() override { return false; }
  bool hasSecurityExtension() override { return false; }
  int instructionSetAt(uint32_t) override { return 2; }
};

TEST(ARMTargetInterfaceFactory, KindsInTheOrderTheUserSees)
{
  ARMProjectHelper helper;
  ARMTargetInterfaceFactory factory(&helper);
  ASSERT_EQ(factory.types().size(), 2);
  EXPECT_EQ(factory.types()[0].typeName, "ARMSimulatorTargetInterface");
  EXPECT_EQ(factory.types()[0].shortName, "sim");
  EXPECT_EQ(factory.types()[0].menuText, "ARM Simulator");
  EXPECT_EQ(factory.types()[0].further, 1);
  EXPECT_EQ(factory.types()[1].typeName, "SerialLoaderTargetInterface");
  EXPECT_EQ(factory.types()[1].shortName, "serial");
  EXPECT_EQ(factory.types()[1].menuText, "Serial Loader");
  EXPECT_EQ(factory.types()[1].further, 0);
  EXPECT_EQ(factory.typeNameForShortName("sim"), "ARMSimulatorTargetInterface");
  EXPECT_TRUE(factory.typeNameForShortName("usb").isNull());
}

TEST(ARMTargetInterfaceFactory, MakesEachKindByItsClassName)
{
  ARMProjectHelper helper;
  ARMTargetInterfaceFactory factory(&helper);
  std::unique_ptr<TargetInterface> simulator(factory.create("ARMSimulatorTargetInterface"));
  ASSERT_NE(simulator, nullptr);
  EXPECT_NE(dynamic_cast<ARMSimulatorTargetInterface *>(simulator.get()), nullptr);
  std::unique_ptr<TargetInterface> serial(factory.create("SerialLoaderTargetInterface"));
  ASSERT_NE(serial, nullptr);
  EXPECT_NE(dynamic_cast<SerialLoaderTargetInterface *>(serial.get()), nullptr);
  // Names are exact; classes that are not registered cannot be made.
  for (const char *name : {"ARMNetworkZephConnectTargetInterface", "armsimulatortargetinterface", "sim", ""})
    EXPECT_EQ(factory.create(name), nullptr) << name;
  EXPECT_EQ(factory.create(nullptr), nullptr);
}

} // namespace
