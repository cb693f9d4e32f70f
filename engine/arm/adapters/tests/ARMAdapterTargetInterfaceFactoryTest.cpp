// The factory of every ARM kind of connection: the thirteen kinds in the
// order the user sees them, each made by its class name.
#include <gtest/gtest.h>

#include <memory>

#include "ARMAdapterTargetInterfaceFactory.h"
#include "ARMGenericTargetInterface.h"
#include "ARMSimulatorTargetInterface.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "ARMUSBZephConnectTargetInterface.h"
#include "CMSIS_DAP_ARMTargetInterface.h"
#include "SerialLoaderTargetInterface.h"
#include "OlimexARMUSBTargetInterface.h"
#include "GenericFT2232TargetInterface.h"
#include "ARMWigglerTargetInterface.h"
#include "TarvikZylinZY1000TargetInterface.h"
#include "TargetTestSupport.h"

namespace {

class ARMProjectHelper : public ttest::RecordingHelper, public ARMTargetInterfaceHelperFunctions
{
public:
  bool isBigEndian() override { return false; }
  int architecture() override { return 6; }
  int coreType() override { return 16; }
  bool hasFPU() override { return false; }
  bool hasSecurityExtension() override { return false; }
  int instructionSetAt(uint32_t) override { return 2; }
};

struct Kind
{
  const char *className, *id, *display;
  int flag;
};
const Kind kinds[] = {
  {"ARMUSBZephConnectTargetInterface", "usb", "USB ZephConnect for ARM", 1},
  {"ARMSimulatorTargetInterface", "sim", "ARM Simulator", 1},
  {"SerialLoaderTargetInterface", "serial", "Serial Loader", 0},
  {"OlimexARMUSBOCDTargetInterface", "olimex_arm_usb_ocd", "Olimex ARM-USB-OCD", 1},
  {"OlimexARMUSBTinyTargetInterface", "olimex_arm_usb_tiny", "Olimex ARM-USB-TINY", 1},
  {"AmontecJTAGkeyTargetInterface", "amontec_jtagkey", "Amontec JTAGkey", 1},
  {"XverveSignalyzerHTargetInterface", "signalyzer_h", "Xverve Signalyzer H", 1},
  {"GenericFT2232TargetInterface", "generic_ft2232", "Generic FT2232 Device", 1},
  {"CMSIS_DAP_ARMTargetInterface", "cmsis_dap", "CMSIS-DAP", 1},
  {"ARM20PinWigglerTargetInterface", "wiggler20", "Macraigor Wiggler (20 Pin)", 1},
  {"ARM14PinWigglerTargetInterface", "wiggler14", "Macraigor Wiggler (14 Pin)", 1},
  {"ARMGenericTargetInterface", "generic", "Generic", 1},
  {"TarvikZylinZY1000TargetInterface", "zylin_zy1000", "Zylin ZY1000", 1},
};

} // namespace

TEST(ARMAdapterTargetInterfaceFactory, ThirteenKindsInTheOrderTheUserSees)
{
  ARMProjectHelper helper;
  ARMAdapterTargetInterfaceFactory factory(&helper);
  ASSERT_EQ(factory.types().size(), int(std::size(kinds)));
  for (int i = 0; i < factory.types().size(); ++i) {
    const TargetInterfaceFactory::Type &t = factory.types()[i];
    EXPECT_EQ(t.typeName, kinds[i].className) << i;
    EXPECT_EQ(t.shortName, kinds[i].id) << i;
    EXPECT_EQ(t.menuText, kinds[i].display) << i;
    EXPECT_EQ(t.further, kinds[i].flag) << i;
    EXPECT_EQ(factory.typeNameForShortName(kinds[i].id), kinds[i].className);
  }
  EXPECT_TRUE(factory.typeNameForShortName("network").isNull());
}

TEST(ARMAdapterTargetInterfaceFactory, MakesTheKindsByClassNameAndNoneForOthers)
{
  ARMProjectHelper helper;
  ARMAdapterTargetInterfaceFactory factory(&helper);
  std::unique_ptr<TargetInterface> sim(factory.create("ARMSimulatorTargetInterface"));
  EXPECT_NE(dynamic_cast<ARMSimulatorTargetInterface *>(sim.get()), nullptr);
  std::unique_ptr<TargetInterface> serial(factory.create("SerialLoaderTargetInterface"));
  EXPECT_NE(dynamic_cast<SerialLoaderTargetInterface *>(serial.get()), nullptr);
  std::unique_ptr<TargetInterface> usb(factory.create("ARMUSBZephConnectTargetInterface"));
  EXPECT_NE(dynamic_cast<ARMUSBZephConnectTargetInterface *>(usb.get()), nullptr);
  std::unique_ptr<TargetInterface> dap(factory.create("CMSIS_DAP_ARMTargetInterface"));
  auto *cmsis = dynamic_cast<CMSIS_DAP_ARMTargetInterface *>(dap.get());
  ASSERT_NE(cmsis, nullptr);
  EXPECT_EQ(cmsis->implementation(), "cmsis-dap");
  EXPECT_EQ(cmsis->armHelperFunctions(), static_cast<ARMTargetInterfaceHelperFunctions *>(&helper))
      << "the project helpers, viewed as ARM helpers";
  std::unique_ptr<TargetInterface> generic(factory.create("ARMGenericTargetInterface"));
  auto *g = dynamic_cast<ARMGenericTargetInterface *>(generic.get());
  ASSERT_NE(g, nullptr);
  EXPECT_FALSE(g->libraryIsLoaded());
  std::unique_ptr<TargetInterface> zy(factory.create("TarvikZylinZY1000TargetInterface"));
  EXPECT_NE(dynamic_cast<TarvikZylinZY1000TargetInterface *>(zy.get()), nullptr);
  std::unique_ptr<TargetInterface> w14(factory.create("ARM14PinWigglerTargetInterface"));
  auto *fourteen = dynamic_cast<ARMWigglerTargetInterface *>(w14.get());
  ASSERT_NE(fourteen, nullptr);
  EXPECT_EQ(fourteen->variant, 1);
  std::unique_ptr<TargetInterface> w20(factory.create("ARM20PinWigglerTargetInterface"));
  auto *twenty = dynamic_cast<ARMWigglerTargetInterface *>(w20.get());
  ASSERT_NE(twenty, nullptr);
  EXPECT_EQ(twenty->variant, 0);
  for (const char *name : {"OlimexARMUSBOCDTargetInterface", "OlimexARMUSBTinyTargetInterface",
                           "AmontecJTAGkeyTargetInterface", "XverveSignalyzerHTargetInterface",
                           "GenericFT2232TargetInterface"}) {
    std::unique_ptr<TargetInterface> ft(factory.create(name));
    EXPECT_NE(dynamic_cast<FTD2xxARMTargetInterface *>(ft.get()), nullptr) << name;
  }
  std::unique_ptr<TargetInterface> tiny(factory.create("OlimexARMUSBTinyTargetInterface"));
  EXPECT_EQ(static_cast<FTD2xxARMTargetInterface *>(tiny.get())->usbPids(), (QStringList{"0x0004", "0x002A"}));
  // Every kind the factory lists is made.
  for (const TargetInterfaceFactory::Type &t : factory.types()) {
    std::unique_ptr<TargetInterface> made(factory.create(t.typeName.toLatin1().constData()));
    EXPECT_NE(made, nullptr) << t.typeName.toStdString();
  }
  // The network ZephConnect exists but is not a kind of this factory;
  // names are exact.
  for (const char *name : {"ARMNetworkZephConnectTargetInterface", "TraxelTargetInterface", "cmsis_dap",
                           "cmsis_dap_armtargetinterface", ""})
    EXPECT_EQ(factory.create(name), nullptr) << name;
  EXPECT_EQ(factory.create(nullptr), nullptr);
}
