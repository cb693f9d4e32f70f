// The engine operations of a CMSIS-DAP probe (version 1 command set over
// USB HID): port registers, memory and the Cortex-M core registers go out
// as DAP_Transfer and DAP_TransferBlock packets; what the probe does not do
// itself keeps the engine defaults.
#ifndef MORVALEN_CMSISDAPOPERATIONS_H
#define MORVALEN_CMSISDAPOPERATIONS_H

#include <cstdint>
#include <string>

#include "ARMDState.h"
#include "UsbDeviceSelection.h"

// Installs the operations and opens the HID link of the device (read and
// write time-outs 5000 ms); an HException of the link propagates.
void ARMD_initCMSISDAPOperations(ARMDState *s, const UsbDeviceInfo &device);

// What the driver learnt of the probe at open, for the target interface.
struct CMSISDAPProbeInfo
{
  int packetCount = 0;
  int packetSize = 0;
  uint32_t idcode = 0;
  int dapIndex = 0;
  bool open = false;
};
CMSISDAPProbeInfo CMSISDAP_probeInfo(ARMDState *s);
// DAP_Info id 4 (the firmware version text), empty when the probe does not
// answer.
std::string CMSISDAP_firmwareVersion(ARMDState *s);
// Sends the chain configuration (JTAG); false with the reason in
// errorMessage for a chain of more than 32 devices.
bool CMSISDAP_configureChain(ARMDState *s);

// Process-wide values of the driver: one CMSIS-DAP connection at a time.
extern uint8_t CMSISDAP_transferFaulted;
extern uint32_t CMSISDAP_registerCache[20];

#endif
