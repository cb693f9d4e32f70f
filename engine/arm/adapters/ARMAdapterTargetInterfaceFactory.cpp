#include "ARMAdapterTargetInterfaceFactory.h"

#include <cstring>

#include "ARMGenericTargetInterface.h"
#include "AmontecJTAGkeyTargetInterface.h"
#include "GenericFT2232TargetInterface.h"
#include "OlimexARMUSBTargetInterface.h"
#include "XverveSignalyzerHTargetInterface.h"
#include "ARMSimulatorTargetInterface.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "ARMUSBZephConnectTargetInterface.h"
#include "ARMWigglerTargetInterface.h"
#include "CMSIS_DAP_ARMTargetInterface.h"
#include "SerialLoaderTargetInterface.h"
#include "TargetInterfaceHelperFunctions.h"
#include "TarvikZylinZY1000TargetInterface.h"

ARMAdapterTargetInterfaceFactory::ARMAdapterTargetInterfaceFactory(TargetInterfaceHelperFunctions *helper)
    : TargetInterfaceFactory(helper)
{
  registerType(QStringLiteral("ARMUSBZephConnectTargetInterface"), QStringLiteral("usb"),
               QStringLiteral("USB ZephConnect for ARM"), 1);
  registerType(QStringLiteral("ARMSimulatorTargetInterface"), QStringLiteral("sim"), QStringLiteral("ARM Simulator"), 1);
  registerType(QStringLiteral("SerialLoaderTargetInterface"), QStringLiteral("serial"), QStringLiteral("Serial Loader"), 0);
  registerType(QStringLiteral("OlimexARMUSBOCDTargetInterface"), QStringLiteral("olimex_arm_usb_ocd"),
               QStringLiteral("Olimex ARM-USB-OCD"), 1);
  registerType(QStringLiteral("OlimexARMUSBTinyTargetInterface"), QStringLiteral("olimex_arm_usb_tiny"),
               QStringLiteral("Olimex ARM-USB-TINY"), 1);
  registerType(QStringLiteral("AmontecJTAGkeyTargetInterface"), QStringLiteral("amontec_jtagkey"),
               QStringLiteral("Amontec JTAGkey"), 1);
  registerType(QStringLiteral("XverveSignalyzerHTargetInterface"), QStringLiteral("signalyzer_h"),
               QStringLiteral("Xverve Signalyzer H"), 1);
  registerType(QStringLiteral("GenericFT2232TargetInterface"), QStringLiteral("generic_ft2232"),
               QStringLiteral("Generic FT2232 Device"), 1);
  registerType(QStringLiteral("CMSIS_DAP_ARMTargetInterface"), QStringLiteral("cmsis_dap"), QStringLiteral("CMSIS-DAP"), 1);
  registerType(QStringLiteral("ARM20PinWigglerTargetInterface"), QStringLiteral("wiggler20"),
               QStringLiteral("Macraigor Wiggler (20 Pin)"), 1);
  registerType(QStringLiteral("ARM14PinWigglerTargetInterface"), QStringLiteral("wiggler14"),
               QStringLiteral("Macraigor Wiggler (14 Pin)"), 1);
  registerType(QStringLiteral("ARMGenericTargetInterface"), QStringLiteral("generic"), QStringLiteral("Generic"), 1);
  registerType(QStringLiteral("TarvikZylinZY1000TargetInterface"), QStringLiteral("zylin_zy1000"),
               QStringLiteral("Zylin ZY1000"), 1);
}

TargetInterface *ARMAdapterTargetInterfaceFactory::create(const char *className)
{
  if (!className)
    return nullptr;
  TargetInterfaceHelperFunctions *helper = helperFunctions();
  auto *arm = dynamic_cast<ARMTargetInterfaceHelperFunctions *>(helper);
  auto is = [className](const char *name) { return std::strcmp(className, name) == 0; };
  // The order of the comparisons is the order the classes are tried in.
  if (is("ARM20PinWigglerTargetInterface"))
    return new ARM20PinWigglerTargetInterface(helper, arm);
  if (is("ARM14PinWigglerTargetInterface"))
    return new ARM14PinWigglerTargetInterface(helper, arm);
  if (is("ARMSimulatorTargetInterface"))
    return new ARMSimulatorTargetInterface(helper, arm);
  if (is("SerialLoaderTargetInterface"))
    return new SerialLoaderTargetInterface(helper);
  if (is("ARMUSBZephConnectTargetInterface"))
    return new ARMUSBZephConnectTargetInterface(helper, arm);
  if (is("OlimexARMUSBOCDTargetInterface"))
    return new OlimexARMUSBTargetInterface(helper, arm, "0x0003;0x002B", "Olimex ARM-USB-OCD");
  if (is("OlimexARMUSBTinyTargetInterface"))
    return new OlimexARMUSBTargetInterface(helper, arm, "0x0004;0x002A", "Olimex ARM-USB-TINY");
  if (is("AmontecJTAGkeyTargetInterface"))
    return new AmontecJTAGkeyTargetInterface(helper, arm);
  if (is("XverveSignalyzerHTargetInterface"))
    return new XverveSignalyzerHTargetInterface(helper, arm);
  if (is("GenericFT2232TargetInterface"))
    return new GenericFT2232TargetInterface(helper, arm);
  if (is("CMSIS_DAP_ARMTargetInterface"))
    return new CMSIS_DAP_ARMTargetInterface(helper, arm);
  if (is("ARMGenericTargetInterface"))
    return new ARMGenericTargetInterface(helper, arm, QStringLiteral("Generic"));
  if (is("TarvikZylinZY1000TargetInterface"))
    return new TarvikZylinZY1000TargetInterface(helper, arm);
  return nullptr;
}
