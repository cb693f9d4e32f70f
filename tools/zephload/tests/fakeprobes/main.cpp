// zephload with fake probes attached, for the tests: the program runs as
// the installed zephload does (its installation directories, its options)
// while the probe models of the adapter tests stand on the fake USB
// backend.  The first argument names the probe ("cmsis_dap", "ft2232:VID:PID"
// with hexadecimal ids, "wiggler:VARIANT" on the port "/dev/parport-model",
// "zephconnect:PID", "none"; "wiggler:VARIANT:CORE" puts another JTAG model
// behind the cable: "arm7tdmi" or "arm926ejs" the EmbeddedICE model, "arm1136"
// the ARM11 scan-chain model, "xscale" the XScale (PXA255) model, "cortex-a9" the
// Cortex-A9 debug block model);
// the rest are zephload's.  At the end a line on standard error tells what the probe
// was asked ("fake: ...": the FT2232's clock divisor, the EmbeddedICE
// core's stops by their reason and the last word its program wrote to the
// debug comms channel).
#include "ARM11ScanChainModel.h"
#include "ARMBaseSimulator.h"
#include "CMSISDAPProbeModel.h"
#include "CortexAV7DebugModel.h"
#include "DebugWireModel.h"
#include "EmbeddedICEModel.h"
#include "FakeUsbBackend.h"
#include "MPSSEDeviceModel.h"
#include "WigglerCableModel.h"
#include "XScaleDebugModel.h"
#include "HException.h"
#include "HostPlatform.h"
#include "System.h"
#include "SystemMacros.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <vector>

int main(int argc, char **argv)
{
  if (argc < 2) {
    std::fputs("usage: zephload_fake_probes cmsis_dap [zephload options]\n", stderr);
    return 2;
  }
  const std::string probe = argv[1];
  static std::unique_ptr<SystemMacros> macros(new SystemMacros);
  initInstallDirectories(MORVALEN_INSTALL_TREE "/bin/zephload", 1);
  std::vector<char *> args{argv[0]};
  for (int i = 2; i < argc; ++i)
    args.push_back(argv[i]);
  int n = int(args.size());
  args.push_back(nullptr);
  QCoreApplication application(n, args.data());
  FakeUsbBackend backend;
  std::unique_ptr<CMSISDAPProbeModel> dap;
  std::unique_ptr<MPSSEDeviceModel> mpsse;
  std::unique_ptr<WigglerCableModel> cable;
  std::unique_ptr<ZephConnectUsbDevice> zephconnect;
  std::unique_ptr<EmbeddedICEModel> embeddedICE;
  std::unique_ptr<ARM11ScanChainModel> arm11;
  std::unique_ptr<XScaleDebugModel> xscale;
  std::unique_ptr<CortexAV7DebugModel> cortexA;
  std::unique_ptr<DebugWireModel> cortexAWire;
  unsigned vid = 0, pid = 0;
  int variant = 0;
  if (probe == "cmsis_dap") {
    dap = std::make_unique<CMSISDAPProbeModel>("DAP0042");
    backend.add(dap.get());
  } else if (std::sscanf(probe.c_str(), "ft2232:%x:%x", &vid, &pid) == 2) {
    mpsse = std::make_unique<MPSSEDeviceModel>(uint16_t(vid), uint16_t(pid), "FT0042");
    backend.add(mpsse.get());
  } else if (std::sscanf(probe.c_str(), "zephconnect:%x", &pid) == 1) {
    zephconnect = std::make_unique<ZephConnectUsbDevice>(uint16_t(pid), "0000ZC42", 2, 16);
    zephconnect->device.loadDefaultProgram();
    backend.add(zephconnect.get());
  } else if (probe == "none") {
  } else if (std::sscanf(probe.c_str(), "wiggler:%d", &variant) == 1) {
    cable = std::make_unique<WigglerCableModel>(variant);
    const std::string::size_type colon = probe.find(':', 8);
    std::string core = colon == std::string::npos ? std::string() : probe.substr(colon + 1);
    // "-stuck": a core that never enters debug state.
    const bool stuck = core.size() > 6 && core.compare(core.size() - 6, 6, "-stuck") == 0;
    if (stuck)
      core.resize(core.size() - 6);
    if (core == "arm7tdmi" || core == "arm926ejs") {
      EmbeddedICEModel::Options options;
      options.arm926 = core == "arm926ejs";
      options.neverHalts = stuck;
      embeddedICE = std::make_unique<EmbeddedICEModel>(options);
      cable->pins = embeddedICE.get();
    } else if (core == "arm1136") {
      ARM11ScanChainModel::Options options;
      options.neverHalts = stuck;
      arm11 = std::make_unique<ARM11ScanChainModel>(options);
      cable->pins = arm11.get();
    } else if (core == "xscale") {
      XScaleDebugModel::Options options;
      options.neverHalts = stuck;
      xscale = std::make_unique<XScaleDebugModel>(options);
      cable->pins = xscale.get();
    } else if (core == "cortex-a9") {
      CortexAV7DebugModel::Options options;
      options.neverHalts = stuck;
      cortexA = std::make_unique<CortexAV7DebugModel>(options);
      // The part's DAP: the AHB-AP to system memory at AP 0, the APB-AP
      // to the debug block at AP 1.
      cortexAWire = std::make_unique<DebugWireModel>(&cortexA->systemBus(), CortexAV7DebugModel::ahbIDR);
      cortexAWire->addAccessPort(cortexA.get(), CortexAV7DebugModel::apbIDR);
      cable->pins = cortexAWire.get();
    } else if (!core.empty()) {
      std::fprintf(stderr, "no core model \"%s\"\n", core.c_str());
      return 2;
    }
  } else {
    std::fprintf(stderr, "no fake probe \"%s\"\n", probe.c_str());
    return 2;
  }
  static ErrorChannel channel(argv[0], std::cerr);
  System::setErrorChannel(&channel);
  System *system = System::instance();
  system->setToolName("Loader");
  int status = 1;
  try {
    status = system->run(n, args.data());
  } catch (const HException &e) {
    std::fflush(stdout);
    std::fprintf(stderr, "error: %s\n\n", QString::fromUtf8(e.text()).toLocal8Bit().constData());
  }
  std::fflush(stdout);
  if (dap)
    std::fprintf(stderr, "fake: blocks=%d singles=%d connected=%d\n", dap->blockTransfers, dap->singleTransfers,
                 dap->hostStatusConnect);
  if (mpsse)
    std::fprintf(stderr, "fake: mpsse clocks=%llu bad=%d divisor=%u divide-by-5=%d\n",
                 static_cast<unsigned long long>(mpsse->clocks), mpsse->badCommands, unsigned(mpsse->divisor),
                 mpsse->divideBy5 ? 1 : 0);
  if (embeddedICE)
    std::fprintf(stderr, "fake: core stops by debug request=%d by breakpoint=%d of them on bkpt=%d dcc=0x%08x\n",
                 embeddedICE->stops[EmbeddedICEModel::DebugRequest], embeddedICE->stops[EmbeddedICEModel::Breakpoint],
                 embeddedICE->bkptStops, unsigned(embeddedICE->machine().dccToHost));
  if (cable)
    std::fprintf(stderr, "fake: wiggler writes=%d releases=%d\n", cable->dataWrites, cable->releases);
  return status;
}
