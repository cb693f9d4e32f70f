#pragma once
// The IEEE 1149.1 TAP controller of the test models: the sixteen states,
// their successors by TMS, and a core with a five-bit instruction register
// and a data register kept as a bit vector shifted least significant bit
// first (TDO is the bit at the front).

#include <cstdint>
#include <vector>

struct TapStates
{
  enum TapState {
    TestLogicReset, RunTestIdle, SelectDR, CaptureDR, ShiftDR, Exit1DR, PauseDR, Exit2DR, UpdateDR,
    SelectIR, CaptureIR, ShiftIR, Exit1IR, PauseIR, Exit2IR, UpdateIR
  };
  // The state after one TCK with the TMS level given.
  static TapState nextTapState(TapState state, bool tms)
  {
    static const TapState next[16][2] = {
        {RunTestIdle, TestLogicReset}, {RunTestIdle, SelectDR}, {CaptureDR, SelectIR}, {ShiftDR, Exit1DR},
        {ShiftDR, Exit1DR},            {PauseDR, UpdateDR},     {PauseDR, Exit2DR},    {ShiftDR, UpdateDR},
        {RunTestIdle, SelectDR},       {CaptureIR, TestLogicReset}, {ShiftIR, Exit1IR}, {ShiftIR, Exit1IR},
        {PauseIR, UpdateIR},           {PauseIR, Exit2IR},      {ShiftIR, UpdateIR},   {RunTestIdle, SelectDR}};
    return next[state][tms ? 1 : 0];
  }
};

// A TAP with a five-bit IR: the model captures and updates its data
// registers and says what reset selects and what entering Run-Test/Idle does.
class FiveBitTap : public TapStates
{
protected:
  explicit FiveBitTap(uint32_t resetInstruction) : ir(resetInstruction) {}
  virtual ~FiveBitTap() = default;

  virtual uint32_t resetInstruction() const = 0;
  virtual void captureDR() = 0;
  virtual void updateDR() = 0;
  virtual void enteredRunTestIdle() {}
  // Called after the state changed from `was`, before the state's action.
  virtual void stateChanged(TapState) {}

  // One TCK: the shift, the new state and its action, the TDO level.
  void tapClock(bool tms, bool tdi)
  {
    if (tap == ShiftIR) {
      irShift = (irShift >> 1) | (uint32_t(tdi) << 4);
    } else if (tap == ShiftDR && !bits.empty()) {
      bits.erase(bits.begin());
      bits.push_back(tdi ? 1 : 0);
    }
    const TapState was = tap;
    tap = nextTapState(tap, tms);
    stateChanged(was);
    switch (tap) {
    case TestLogicReset:
      ir = resetInstruction();
      break;
    case RunTestIdle:
      if (was != RunTestIdle)
        enteredRunTestIdle();
      break;
    case CaptureIR:
      irShift = 0x1;
      break;
    case UpdateIR:
      ir = irShift & 0x1F;
      break;
    case CaptureDR:
      captureDR();
      break;
    case UpdateDR:
      updateDR();
      break;
    default:
      break;
    }
    if (tap == ShiftIR)
      tdoLevel = int(irShift & 1);
    else if (tap == ShiftDR)
      tdoLevel = bits.empty() ? 0 : bits[0];
  }

  TapState tap = TestLogicReset;
  uint32_t ir, irShift = 0;
  std::vector<uint8_t> bits;
  int tdoLevel = 1;
};
