// MPSSEDeviceModel: an FT2232-family chip in MPSSE mode on the fake USB
// backend, for the tests.  Its bulk stream is interpreted as FTDI's MPSSE
// command set (clocked data shifts in either bit order and on either edge,
// TMS shifts, pin set and read, clock divisor and clock-mode commands;
// an unknown command answers 0xFA and the command, as the chip does), and
// the pins drive the debug wire model in front of a Cortex-M model: TCK
// bit 0, TDI bit 1, TDO bit 2 (input), TMS bit 3.  Replies come back in
// USB packets that begin with the two modem-status bytes.
#ifndef MORVALEN_MPSSEDEVICEMODEL_H
#define MORVALEN_MPSSEDEVICEMODEL_H

#include <deque>
#include <vector>

#include "CortexMDebugModel.h"
#include "DebugWireModel.h"
#include "FakeUsbBackend.h"

class MPSSEDeviceModel : public FakeUsbDevice
{
public:
  // bcdDevice 0x0500: an FT2232C (full speed); 0x0700: an FT2232H.
  MPSSEDeviceModel(uint16_t vendor, uint16_t product, const std::string &serial, uint16_t bcdDevice = 0x0500);
  int bulkWrite(int endpoint, const uint8_t *data, int n) override;
  int bulkRead(int endpoint, uint8_t *data, int n) override;
  int control(int requestType, int request, int value, int index, uint8_t *data, int n) override;

  CortexMDebugModel model;
  DebugWireModel wire{&model};
  // The device behind the probe's pins: the Cortex-M wire unless a test
  // puts another JTAG model there.
  ARMDPinPort *pins = &wire;
  // The pins (value and direction of the low and high bytes).
  uint8_t low = 0, lowDirection = 0, high = 0, highDirection = 0;
  // The pins whose level (after the XOR mask) asserts nSRST / nTRST.
  uint16_t srstPins = 0, srstActiveHigh = 0, trstPins = 0, trstActiveHigh = 0;
  // The cable's SWD wiring: SWDIO follows TMS until the enable pins are at
  // their enabling levels (mask bits equal to the inverse of the XOR mask;
  // bit 1 is TDI itself and not looked at); then TDI drives SWDIO while
  // bit 1 is an output and the direction pins say "out", TDO reads it.
  bool swdWiring = false;
  uint16_t swdEnablePins = 0, swdEnableXOR = 0, swdDirectionPins = 0x0008, swdDirectionXOR = 0;
  bool swdEnabled() const;
  bool drivingSWDIO() const;
  int bitMode = -1;
  uint32_t divisor = 0;
  bool divideBy5 = true, adaptive = false;
  uint64_t clocks = 0;
  std::vector<uint8_t> commands; // every command byte, in order
  std::vector<std::vector<uint8_t>> pinWrites; // every 0x80 / 0x82 with its operands
  int badCommands = 0;

private:
  void execute();
  // One TCK; `fallingEdgeRead`: TDO taken at the falling edge, after what
  // the target put out at the rising one (the commands with bit 2 set).
  int clock(bool tms, bool tdi, bool fallingEdgeRead = false);
  void updateResets();
  std::vector<uint8_t> pending;
  std::deque<uint8_t> replies;
  int packetSize;
};

#endif
