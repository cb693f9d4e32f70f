// CMSISDAPProbeModel: a CMSIS-DAP probe on the fake USB backend, for the
// tests.  Its HID reports carry the public command set; it runs every
// transfer on its own engine record with the pin operations on the debug
// wire model, in front of a Cortex-M model, and answers as a probe's
// firmware does (WAIT retries inside the probe, the acknowledge of the
// last transfer, the read words).
#ifndef MORVALEN_CMSISDAPPROBEMODEL_H
#define MORVALEN_CMSISDAPPROBEMODEL_H

#include <deque>
#include <string>
#include <vector>

#include "ARMDState.h"
#include "CortexMDebugModel.h"
#include "DebugWireModel.h"
#include "FakeUsbBackend.h"

class CMSISDAPProbeModel : public FakeUsbDevice
{
public:
  CMSISDAPProbeModel(const std::string &serial, const std::string &productText = "Example CMSIS-DAP",
                     uint16_t vendor = 0xC251, uint16_t product = 0xF002);
  int bulkWrite(int endpoint, const uint8_t *data, int n) override;
  int bulkRead(int endpoint, uint8_t *data, int n) override;
  int control(int requestType, int request, int value, int index, uint8_t *data, int n) override;

  CortexMDebugModel model;
  DebugWireModel wire{&model};
  // The device behind the probe's pins: the Cortex-M wire unless a test
  // puts another JTAG model there.
  ARMDPinPort *pins = &wire;
  ARMDState engine;

  // ---- What the probe is ----------------------------------------------------
  int packetCount = 4;
  int packetSize = 64;
  std::string firmware = "1.10";
  bool refuseSWD = false;

  // ---- What it was asked ------------------------------------------------------
  std::vector<uint8_t> commands;  // every command byte, in order
  std::vector<int> packetsPerWrite; // DAP_TransferBlock packets in each USB write
  std::vector<uint8_t> transferConfigure;
  uint32_t clock = 0;
  int connectedPort = 0;
  int hostStatusConnect = -1, hostStatusRunning = -1;
  int blockTransfers = 0, singleTransfers = 0;
  std::vector<uint32_t> tarWrites;
  std::vector<uint8_t> jtagConfiguration;
  int swjPins = 0;

  int count(uint8_t command) const;

private:
  void execute(const uint8_t *p, uint8_t *r);
  // One DP or AP access; answers the acknowledge (1 OK, 2 WAIT, 4 FAULT).
  int access(uint8_t request, uint32_t &value);
  std::deque<uint8_t> replies;
};

#endif
