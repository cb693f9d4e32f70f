#include "TapChainModel.h"

#include "HException.h"

namespace ttest {

TapDevice::TapDevice(int irLength, uint32_t idcode, uint32_t idcodeInstruction)
    : irLength(irLength), idcode(idcode), idcodeInstruction(idcodeInstruction),
      instruction(idcode ? idcodeInstruction : (1u << irLength) - 1)
{
}

bool TapDevice::bypassed() const
{
  return instruction != idcodeInstruction || idcode == 0;
}

bool TapDevice::clock(bool tms, bool tdi)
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
    for (int i = 0; i < irLength; i++)
      v |= uint32_t(shift[size_t(i)]) << i;
    instruction = v;
    break;
  }
  default:
    break;
  }
  static const State next[16][2] = {
      {RunTestIdle, TestLogicReset}, {RunTestIdle, SelectDR}, {CaptureDR, SelectIR}, {ShiftDR, Exit1DR},
      {ShiftDR, Exit1DR},            {PauseDR, UpdateDR},     {PauseDR, Exit2DR},   {ShiftDR, UpdateDR},
      {RunTestIdle, SelectDR},       {CaptureIR, TestLogicReset}, {ShiftIR, Exit1IR}, {ShiftIR, Exit1IR},
      {PauseIR, UpdateIR},           {PauseIR, Exit2IR},      {ShiftIR, UpdateIR},  {RunTestIdle, SelectDR},
  };
  const State before = state;
  state = next[state][tms ? 1 : 0];
  if (state == TestLogicReset) {
    instruction = idcode ? idcodeInstruction : (1u << irLength) - 1;
    if (before != TestLogicReset)
      resets++;
  }
  return out;
}

TapChainTarget::TapChainTarget(TargetInterfaceHelperFunctions *helper, FakeMemory *memory,
                               std::vector<TapDevice> chain, int maxScan)
    : FakeTarget(helper, memory), devices(std::move(chain)), maxScan(maxScan)
{
}

void TapChainTarget::selectDevice(int a, int b, int c, int d)
{
  irPre = a;
  irPost = b;
  drPre = c;
  drPost = d;
}

int TapChainTarget::maxScanLength(bool) { return maxScan; }

void TapChainTarget::ensure(int bits)
{
  if (bits < 0 || bits > 65536)
    throw HException("scan position out of range");
  if (int(buffer.size()) < bits)
    buffer.resize(size_t(bits), false);
}

void TapChainTarget::packScanChain(unsigned data, int lsb, int msb)
{
  ensure(msb + 1);
  for (int i = lsb; i <= msb; i++)
    buffer[size_t(i)] = (data >> (i - lsb)) & 1;
}

unsigned TapChainTarget::unpackScanChain(int lsb, int msb)
{
  ensure(msb + 1);
  unsigned v = 0;
  for (int i = msb; i >= lsb; i--)
    v = (v << 1) | (buffer[size_t(i)] ? 1 : 0);
  return v;
}

void TapChainTarget::fillScanChain(bool value, int lsb, int msb)
{
  ensure(msb + 1);
  for (int i = lsb; i <= msb; i++)
    buffer[size_t(i)] = value;
}

void TapChainTarget::clockTCK()
{
  clocks++;
  bool bit = tdi;
  for (TapDevice &d : devices)
    bit = d.clock(tms, bit);
  tdo = bit;
}

void TapChainTarget::scan(bool instructionRegister, int length, int pre, int post)
{
  ensure(length);
  // From Run-Test/Idle to Shift-IR or Shift-DR.
  setTMS(true);
  clockTCK();
  if (instructionRegister)
    clockTCK();
  setTMS(false);
  clockTCK();
  clockTCK();
  // The bits nearest TDO go first: the padding of the devices after the
  // target, the target's bits, then the padding before it.
  const int total = post + length + pre;
  std::vector<bool> shifted(static_cast<size_t>(total));
  for (int i = 0; i < total; i++) {
    const bool bit = i < post || i >= post + length ? instructionRegister : buffer[size_t(i - post)];
    setTDI(bit);
    setTMS(i == total - 1);
    clockTCK();
    shifted[size_t(i)] = getTDO() != 0;
  }
  for (int i = 0; i < length; i++)
    buffer[size_t(i)] = shifted[size_t(i + post)];
  // Exit1 -> Update -> Run-Test/Idle.
  setTMS(true);
  clockTCK();
  setTMS(false);
  clockTCK();
}

void TapChainTarget::scanIR(int length, int count)
{
  for (int i = 0; i < count; i++)
    scan(true, length, irPre, irPost);
}

void TapChainTarget::scanDR(int length, int count)
{
  for (int i = 0; i < count; i++)
    scan(false, length, drPre, drPost);
}

} // namespace ttest
