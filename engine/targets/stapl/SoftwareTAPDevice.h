#pragma once

#include <cstdint>
#include <vector>

// One device of a software JTAG chain: the IEEE 1149.1 TAP controller, an
// instruction register that captures ...01, BYPASS (a single zero captured)
// and a 32-bit IDCODE register, selected by its instruction and after reset.
class SoftwareTAPDevice
{
public:
  enum State
  {
    TestLogicReset, RunTestIdle, SelectDR, CaptureDR, ShiftDR, Exit1DR, PauseDR, Exit2DR, UpdateDR,
    SelectIR, CaptureIR, ShiftIR, Exit1IR, PauseIR, Exit2IR, UpdateIR
  };
  // idcode 0: the device has no IDCODE register and resets to BYPASS.
  SoftwareTAPDevice(int irLength, uint32_t idcode, uint32_t idcodeInstruction);

  // One TCK edge with the given TMS and TDI; returns the TDO bit of the edge.
  bool clock(bool tms, bool tdi);

  // The controller's next state (the standard's transition table).
  static State nextState(State s, bool tms);

  int irLength;
  uint32_t idcode;
  uint32_t idcodeInstruction;
  State state = TestLogicReset;
  uint32_t instruction;
  std::vector<bool> shift;   // the shift register of the current scan, bit 0 next out
  int resets = 0;            // times Test-Logic-Reset was entered
  long idleClocks = 0;       // TCK edges that stayed in Run-Test/Idle

private:
  bool bypassed() const;
};
