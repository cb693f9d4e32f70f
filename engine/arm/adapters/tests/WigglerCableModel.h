// WigglerCableModel: a parallel port with a Wiggler cable in front of the
// debug wire model, behind the ppdev seam, for the tests.  The data
// register drives TMS, TCK, TDI and nSRST; the status register's Busy bit
// carries TDO inverted.
#ifndef MORVALEN_WIGGLERCABLEMODEL_H
#define MORVALEN_WIGGLERCABLEMODEL_H

#include <string>
#include <vector>

#include "CortexMDebugModel.h"
#include "DebugWireModel.h"
#include "ParallelPort.h"

class WigglerCableModel : public ParallelPort
{
public:
  // The model answers at this path; every other path does not exist.
  explicit WigglerCableModel(int variant, std::string path = "/dev/parport-model");
  ~WigglerCableModel() override;
  int open(const char *path, int flags) override;
  int ioctl(int descriptor, unsigned long request, void *argument) override;
  int close(int descriptor) override;

  CortexMDebugModel model;
  DebugWireModel wire{&model};
  // The device behind the cable's pins: the Cortex-M wire unless a test
  // puts another JTAG model there.
  ARMDPinPort *pins = &wire;
  int variant;
  std::string path;
  // Another program holds the port exclusively.
  bool heldByAnother = false;
  bool nsrstInverted = true;
  uint8_t data = 0;
  int dataWrites = 0, exclusiveRequests = 0, claims = 0, releases = 0, closes = 0;

private:
  ParallelPort *before;
  int tdo = 1;
};

#endif
