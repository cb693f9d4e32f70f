// TraxelDeviceModel: the Traxel probe on the fake USB backend, for the
// tests: its byte commands run JTAG sequences on the debug wire model in
// front of a Cortex-M model.  The version text may be made longer than a
// reply area holds.
#ifndef MORVALEN_TRAXELDEVICEMODEL_H
#define MORVALEN_TRAXELDEVICEMODEL_H

#include <deque>
#include <string>
#include <vector>

#include "CortexMDebugModel.h"
#include "DebugWireModel.h"
#include "FakeUsbBackend.h"

class TraxelDeviceModel : public FakeUsbDevice
{
public:
  explicit TraxelDeviceModel(const std::string &serial);
  int bulkWrite(int endpoint, const uint8_t *data, int n) override;
  int bulkRead(int endpoint, uint8_t *data, int n) override;

  CortexMDebugModel model;
  DebugWireModel wire{&model};
  // The device behind the probe's pins: the Cortex-M wire unless a test
  // puts another JTAG model there.
  ARMDPinPort *pins = &wire;
  std::string version = "Traxel 2.1";
  std::vector<uint8_t> commands;
  std::vector<int> sequenceLengths;
  int refusals = 0;

private:
  void execute();
  std::vector<uint8_t> pending;
  std::deque<uint8_t> replies;
};

#endif
