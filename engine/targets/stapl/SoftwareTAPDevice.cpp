#include "SoftwareTAPDevice.h"

#include <cstddef>

using std::size_t;

namespace {

// BYPASS: every instruction bit set.
uint32_t bypassInstruction(int irLength) { return irLength >= 32 ? 0xFFFFFFFFu : (1u << irLength) - 1; }

} // namespace

SoftwareTAPDevice::SoftwareTAPDevice(int irLength, uint32_t idcode, uint32_t idcodeInstruction)
    : irLength(irLength), idcode(idcode), idcodeInstruction(idcodeInstruction),
      instruction(idcode ? idcodeInstruction : bypassInstruction(irLength))
{
}

bool SoftwareTAPDevice::bypassed() const
{
  return instruction != idcodeInstruction || idcode == 0;
}

SoftwareTAPDevice::State SoftwareTAPDevice::nextState(State s, bool tms)
{
  static const State next[16][2] = {
      {RunTestIdle, TestLogicReset}, {RunTestIdle, SelectDR}, {CaptureDR, SelectIR}, {ShiftDR, Exit1DR},
      {ShiftDR, Exit1DR},            {PauseDR, UpdateDR},     {PauseDR, Exit2DR},   {ShiftDR, UpdateDR},
      {RunTestIdle, SelectDR},       {CaptureIR, TestLogicReset}, {ShiftIR, Exit1IR}, {ShiftIR, Exit1IR},
      {PauseIR, UpdateIR},           {PauseIR, Exit2IR},      {ShiftIR, UpdateIR},  {RunTestIdle, SelectDR},
  };
  return next[s][tms ? 1 : 0];
}

bool SoftwareTAPDevice::clock(bool tms, bool tdi)
{
  bool out = false;
  // The action of the state the edge leaves.
  switch (state) {
  case CaptureIR:
    shift.assign(size_t(irLength), false);
    shift[0] = true; // ...01
    break;
  case CaptureDR:
    if (bypassed()) {
      shift.assign(1, false);
    } else {
      shift.resize(32);
      for (int i = 0; i < 32; i++)
        shift[size_t(i)] = (idcode >> i) & 1;
    }
    break;
  case ShiftIR:
  case ShiftDR:
    if (!shift.empty()) {
      out = shift.front();
      shift.erase(shift.begin());
      shift.push_back(tdi);
    }
    break;
  case UpdateIR: {
    uint32_t v = 0;
    for (int i = 0; i < irLength && i < int(shift.size()); i++)
      v |= uint32_t(shift[size_t(i)]) << i;
    instruction = v;
    break;
  }
  default:
    break;
  }
  const State before = state;
  state = nextState(state, tms);
  if (before == RunTestIdle && state == RunTestIdle)
    idleClocks++;
  if (state == TestLogicReset) {
    instruction = idcode ? idcodeInstruction : bypassInstruction(irLength);
    if (before != TestLogicReset)
      resets++;
  }
  return out;
}
