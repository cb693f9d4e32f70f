// ZephConnectDeviceModel: the adapter side of the ZephConnect command
// protocol, for the tests.  It parses the opcode stream as the adapter's
// firmware would and runs every request on its own engine record with the
// pin operations on the debug wire model, in front of a Cortex-M model.
// Its firmware version decides which requests it knows.
#ifndef MORVALEN_ZEPHCONNECTDEVICEMODEL_H
#define MORVALEN_ZEPHCONNECTDEVICEMODEL_H

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "ARMDState.h"
#include "CortexMDebugModel.h"
#include "DebugWireModel.h"

class ZephConnectDeviceModel
{
public:
  // The largest request the model takes; a longer one is refused.
  enum { maximumRequest = 1 << 20 };

  ZephConnectDeviceModel(int major, int minor, uint32_t capabilities = 0xC000000Fu);

  // Takes bytes from the host; complete requests run at once and their
  // replies queue up.  False when the stream holds a request the model
  // refuses (unknown opcode or too long): the adapter stops listening.
  bool receive(const uint8_t *data, size_t n);
  // Moves up to n reply bytes out; the count.
  size_t take(uint8_t *data, size_t n);
  size_t pending() const { return output.size(); }
  // Answers the voltage in 16 bits (the Pro).
  bool shortVoltage = false;
  // RTCK follows TCK (a target with adaptive clocking).
  bool rtckFollows = false;
  int millivolts = 3300;

  CortexMDebugModel model;
  DebugWireModel wire{&model};
  ARMDState engine;
  int major, minor;
  uint32_t capabilities;
  std::vector<uint8_t> opcodes; // every opcode taken, in order
  bool refused = false;
  // Added to the count of a DCC or TX read reply (a faulty adapter
  // claiming more words than it sends).
  uint32_t overclaim = 0;
  std::string refusal;

  // Loads the little test program of the wire tests and leaves the core
  // running from reset.
  void loadDefaultProgram();
  // Puts the adapter in front of another core's wire (an ARM7, ARM9, ARM11,
  // Cortex-A or XScale model; not owned); null goes back to the Cortex-M.
  void attach(ARMDPinPort *pins);
  // The SWO bytes the target has sent, waiting for the host; a start
  // grants at most `swoLimit` bytes of buffer and halves a speed above
  // `swoMaximumSpeed`.
  std::deque<uint8_t> swo;
  bool swoRunning = false;
  uint32_t swoSpeed = 0, swoBuffer = 0, swoMaximumSpeed = 6000000, swoLimit = 4096;
  uint32_t swoAnnounced = 0;
  // The answer to the status request.
  int32_t status = 0;
  ARMDPinPort *attached = nullptr; // null: the Cortex-M model's wire

private:
  // The length of the request at the front of `input`, 0 when more bytes
  // are needed, -1 when it is refused.
  long requestLength() const;
  void execute(const uint8_t *r, size_t n);
  void coreGroup(const uint8_t *r);
  bool above(int n) const { return major > 2 || (major == 2 && minor > n); }
  void put8(uint32_t v) { output.push_back(uint8_t(v)); }
  void put32(uint32_t v);
  void putBytes(const void *p, size_t n);
  std::vector<uint8_t> input;
  std::deque<uint8_t> output;
};

#endif
