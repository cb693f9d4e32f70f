#pragma once

// A target over the software JTAG scan chain: devices with the IEEE 1149.1
// TAP controller, an instruction register that captures ...01, BYPASS (all
// ones) and an IDCODE register, driven bit by bit through TMS, TDI and TCK.
// The chain implements the JTAG mix-in the way an adapter does, by toggling
// the signals, so the mix-in's defaults and scans run through the model.

#include "SoftwareTAPChain.h"
#include "TargetTestSupport.h"

#include <vector>

namespace ttest {

using TapDevice = SoftwareTAPDevice;

class TapChainTarget : public FakeTarget, public SoftwareTAPChain
{
public:
  TapChainTarget(TargetInterfaceHelperFunctions *helper, FakeMemory *memory, std::vector<TapDevice> devices,
                 int maxScan = 8192)
      : FakeTarget(helper, memory), SoftwareTAPChain(std::move(devices), maxScan)
  {
  }
};

} // namespace ttest
