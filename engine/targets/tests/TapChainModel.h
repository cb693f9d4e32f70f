#pragma once

// A software JTAG scan chain: devices with the IEEE 1149.1 TAP controller,
// an instruction register that captures ...01, BYPASS (all ones) and an
// IDCODE register, driven bit by bit through TMS, TDI and TCK.  The target
// over it implements the JTAG mix-in the way an adapter does, by toggling
// the signals, so the mix-in's defaults and scans run through the model.

#include "TargetJTAGInterface.h"
#include "TargetTestSupport.h"

#include <vector>

namespace ttest {

class TapDevice
{
public:
  enum State
  {
    TestLogicReset, RunTestIdle, SelectDR, CaptureDR, ShiftDR, Exit1DR, PauseDR, Exit2DR, UpdateDR,
    SelectIR, CaptureIR, ShiftIR, Exit1IR, PauseIR, Exit2IR, UpdateIR
  };
  // idcode 0: the device has no IDCODE register and resets to BYPASS.
  TapDevice(int irLength, uint32_t idcode, uint32_t idcodeInstruction);

  // One TCK edge with the given TMS and TDI; returns the TDO bit of the edge.
  bool clock(bool tms, bool tdi);

  int irLength;
  uint32_t idcode;
  uint32_t idcodeInstruction;
  State state = TestLogicReset;
  uint32_t instruction;
  std::vector<bool> shift;   // the shift register of the current scan, bit 0 next out
  int resets = 0;            // times Test-Logic-Reset was entered

private:
  bool bypassed() const;
};

class TapChainTarget : public FakeTarget, public TargetJTAGInterface
{
public:
  TapChainTarget(TargetInterfaceHelperFunctions *helper, FakeMemory *memory, std::vector<TapDevice> devices,
                 int maxScan = 8192);

  std::vector<TapDevice> devices; // devices[0] is nearest TDI
  int maxScan;
  bool tms = false, tdi = false, tdo = false;
  int irPre = 0, irPost = 0, drPre = 0, drPost = 0;
  std::vector<bool> buffer;
  long clocks = 0;

  void selectDevice(int irPre, int irPost, int drPre, int drPost) override;
  int maxScanLength(bool instructionRegister) override;
  void packScanChain(unsigned data, int lsb, int msb) override;
  unsigned unpackScanChain(int lsb, int msb) override;
  void fillScanChain(bool value, int lsb, int msb) override;
  void scanIR(int length, int count) override;
  void scanDR(int length, int count) override;
  void setTMS(bool on) override { tms = on; }
  void setTDI(bool on) override { tdi = on; }
  int getTDO() override { return tdo ? 1 : 0; }
  void clockTCK() override;
  int selectedDeviceType() override { return OtherDevice; }

  TapDevice::State state() const { return devices.empty() ? TapDevice::TestLogicReset : devices.front().state; }

private:
  void scan(bool instructionRegister, int length, int pre, int post);
  void ensure(int bits);
};

} // namespace ttest
