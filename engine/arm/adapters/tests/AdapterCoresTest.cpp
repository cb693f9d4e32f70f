// Every probe in front of the classic and application cores: CMSIS-DAP (over
// JTAG), an FT2232 in MPSSE mode, the Wiggler cable, the Traxel and the
// ZY1000, each through its own fake device, with the ARM7TDMI or ARM926EJ-S
// EmbeddedICE model, the ARM1136 scan-chain model or the Cortex-A9 debug
// block model behind the device's pins.  The target interface as the
// debugger uses it connects (the core stops), reads the registers the
// simulated core holds at its stop and the program in its memory, and
// single-steps the program's loop to the address its branch encodings give.
#include <gtest/gtest.h>

#include <QString>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "ARM11ScanChainModel.h"
#include "ARMArchitecture.h"
#include "ARMBaseSimulator.h"
#include "ARMRegisters.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "ARMWigglerTargetInterface.h"
#include "AddressRangeList.h"
#include "CMSISDAPProbeModel.h"
#include "CMSIS_DAP_ARMTargetInterface.h"
#include "CortexAV7DebugModel.h"
#include "DebugWireModel.h"
#include "EmbeddedICEModel.h"
#include "GenericFT2232TargetInterface.h"
#include "HException.h"
#include "MPSSEDeviceModel.h"
#include "TargetTestSupport.h"
#include "TarvikDruvanTraxelTargetInterface.h"
#include "TarvikZylinZY1000TargetInterface.h"
#include "TraxelDeviceModel.h"
#include "WigglerCableModel.h"
#include "ZY1000Server.h"

namespace {

// r0 counts, r1 = 2 * r0, the count stored at 0x2000 each time round:
//   0x100 mov r0,#0; 0x104 mov r2,#0x2000; 0x108 add r0,r0,#1;
//   0x10C add r1,r0,r0; 0x110 str r0,[r2]; 0x114 b 0x108
const uint32_t loopCode[] = {0xE3A00000u, 0xE3A02A02u, 0xE2800001u, 0xE0801000u, 0xE5820000u, 0xEAFFFFFBu};
const uint32_t loopAt = 0x100;

// Where the ARM-state loop goes after the instruction at `pc`: the next
// word, and from the branch at 0x114 its target (offset -5 words from
// pc + 8).
uint32_t nextInLoop(uint32_t pc) { return pc == 0x114 ? 0x114 + 8 - 5 * 4 : pc + 4; }

enum class Core { ARM7TDMI, ARM926EJS, ARM1136, CortexA9 };

class CoreHelpers : public ARMTargetInterfaceHelperFunctions
{
public:
  CoreHelpers(int architecture, int coreType) : arch(architecture), core(coreType) {}
  bool isBigEndian() override { return false; }
  int architecture() override { return arch; }
  int coreType() override { return core; }
  bool hasFPU() override { return false; }
  bool hasSecurityExtension() override { return false; }
  int instructionSetAt(uint32_t) override { return 0; }
  int arch, core;
};

class MapHelper : public ttest::RecordingHelper
{
public:
  void memoryMapRanges(AddressRangeList &ranges) override
  {
    ranges.addRange(0x00000000u, 0x000FFFFFu, AddressRange::ReadWrite, false);
  }
};

// One core model, its program, and what it says about itself.
struct CoreRig
{
  explicit CoreRig(Core which) : core(which)
  {
    switch (which) {
    case Core::ARM7TDMI:
    case Core::ARM926EJS: {
      EmbeddedICEModel::Options options;
      options.arm926 = which == Core::ARM926EJS;
      ice = std::make_unique<EmbeddedICEModel>(options);
      for (uint32_t i = 0; i < 6; ++i)
        ice->writeWord(loopAt + 4 * i, loopCode[i]);
      startRegisters(ice->machine().registerFile, 0xD3);
      ice->advance(333);
      pins = ice.get();
      break;
    }
    case Core::ARM1136:
      arm11 = std::make_unique<ARM11ScanChainModel>();
      for (uint32_t i = 0; i < 6; ++i)
        arm11->store(loopAt + 4 * i, loopCode[i]);
      arm11->store(0, 0xEA00003Eu); // b 0x100
      startRegisters(arm11->machine().registerFile, 0xD3);
      arm11->advance(211);
      pins = arm11.get();
      break;
    case Core::CortexA9:
      a9 = std::make_unique<CortexAV7DebugModel>();
      for (uint32_t i = 0; i < 6; ++i)
        a9->store(loopAt + 4 * i, loopCode[i]);
      startRegisters(a9->machine().registerFile, 0x1D3);
      a9->advance(300);
      // The part's DAP: the AHB-AP to system memory at AP 0, the APB-AP to
      // the debug block at AP 1.
      a9Wire = std::make_unique<DebugWireModel>(&a9->systemBus(), CortexAV7DebugModel::ahbIDR);
      a9Wire->addAccessPort(a9.get(), CortexAV7DebugModel::apbIDR);
      pins = a9Wire.get();
      break;
    }
  }
  static void startRegisters(ARMRegisters &r, uint32_t cpsr)
  {
    r.values[16] = cpsr;
    for (int i = 0; i <= 12; ++i)
      r.setRegisterValue(i, 0x01010101u * uint32_t(i + 1));
    r.setRegisterValue(13, 0x8000);
    r.setRegisterValue(14, 0x1230);
    r.setRegisterValue(15, loopAt);
  }
  bool halted() const
  {
    if (ice)
      return ice->inDebugState();
    if (arm11)
      return arm11->halted();
    return a9->halted();
  }
  // r0-r15 and the CPSR as the simulated core held them when it stopped,
  // with r15 the address it resumes at.
  std::vector<uint32_t> registersAtStop() const
  {
    const uint32_t *r = ice ? ice->registersAtStop() : arm11 ? arm11->registersAtHalt() : a9->registersAtHalt();
    std::vector<uint32_t> out(r, r + 17);
    if (ice)
      out[15] = ice->nextInstruction();
    return out;
  }
  int coreType() const
  {
    static const int types[] = {1, 8, 9, 25};
    return types[int(core)];
  }
  int architecture() const
  {
    static const int architectures[] = {v4T, v5TE, v6, v7A};
    return architectures[int(core)];
  }
  Core core;
  std::unique_ptr<EmbeddedICEModel> ice;
  std::unique_ptr<ARM11ScanChainModel> arm11;
  std::unique_ptr<CortexAV7DebugModel> a9;
  std::unique_ptr<DebugWireModel> a9Wire;
  ARMDPinPort *pins = nullptr;
};

enum class Probe { CMSISDAP, FT2232, Wiggler, Traxel, ZY1000 };

// One probe's fake device with the core model behind its pins, and the
// target interface that talks to it.
struct ProbeRig
{
  ProbeRig(Probe which, CoreRig &core, MapHelper *helper, CoreHelpers *arm)
  {
    switch (which) {
    case Probe::CMSISDAP:
      dap = std::make_unique<CMSISDAPProbeModel>("DAP0001");
      dap->pins = core.pins;
      backend.add(dap.get());
      target = std::make_unique<CMSIS_DAP_ARMTargetInterface>(helper, arm);
      break;
    case Probe::FT2232: {
      mpsse = std::make_unique<MPSSEDeviceModel>(0x0403, 0x6010, "FT000042");
      mpsse->pins = core.pins;
      backend.add(mpsse.get());
      auto *ft = new GenericFT2232TargetInterface(helper, arm);
      ft->adjustPinConfiguration();
      const FT2232Pins p = ft->pins();
      mpsse->srstPins = p.srstMask;
      mpsse->srstActiveHigh = p.srstXORMask;
      mpsse->trstPins = p.trstMask;
      mpsse->trstActiveHigh = p.trstXORMask;
      target.reset(ft);
      break;
    }
    case Probe::Wiggler: {
      cable = std::make_unique<WigglerCableModel>(0);
      cable->pins = core.pins;
      auto *w = new ARM20PinWigglerTargetInterface(helper, arm);
      w->setPortName(QStringLiteral("/dev/parport-model"));
      target.reset(w);
      break;
    }
    case Probe::Traxel:
      traxel = std::make_unique<TraxelDeviceModel>("TX1");
      traxel->pins = core.pins;
      backend.add(traxel.get());
      target = std::make_unique<TarvikDruvanTraxelTargetInterface>(helper, arm);
      break;
    case Probe::ZY1000: {
      zy1000 = std::make_unique<ZY1000Server>();
      zy1000->pins = core.pins;
      zy1000->start();
      auto *z = new TarvikZylinZY1000TargetInterface(helper, arm);
      z->setHostname(QStringLiteral("127.0.0.1"));
      z->setPort(QString::number(zy1000->boundPort()));
      target.reset(z);
      break;
    }
    }
  }
  ~ProbeRig()
  {
    target.reset();
    if (zy1000)
      zy1000->finish();
  }
  FakeUsbBackend backend;
  std::unique_ptr<CMSISDAPProbeModel> dap;
  std::unique_ptr<MPSSEDeviceModel> mpsse;
  std::unique_ptr<WigglerCableModel> cable;
  std::unique_ptr<TraxelDeviceModel> traxel;
  std::unique_ptr<ZY1000Server> zy1000;
  std::unique_ptr<TarvikARMTargetInterface> target;
};

struct Case
{
  Probe probe;
  Core core;
  const char *name;
};

class ProbeAndCore : public ::testing::TestWithParam<Case>
{
};

// The registers through the debug interface, read afresh.
std::vector<uint32_t> readRegisters(ARMDebugInterface &d)
{
  d.invalidateRegisters();
  ARMRegisters cache(true);
  std::vector<uint32_t> out(17);
  // The CPSR first: its mode chooses which r13 and r14 are the core's.
  d.readRegister(16, cache);
  out[16] = cache.values[16];
  for (int i = 0; i < 16; ++i) {
    const int n = i == 13 || i == 14 ? ARMRegisters::bankedNumberInMode(i, int(out[16] & 0x1F)) : i;
    d.readRegister(n, cache);
    out[size_t(i)] = cache.values[n];
  }
  return out;
}

} // namespace

TEST_P(ProbeAndCore, ConnectsStopsReadsRegistersAndMemoryAndSteps)
{
  const Case c = GetParam();
  // The models' register files number the registers of an ARM-state core,
  // as the connection will.
  const bool wasARMState = ARMRegisters::armStateFlag();
  ARMRegisters::setARMStateFlag(true);
  struct Restore
  {
    bool was;
    ~Restore() { ARMRegisters::setARMStateFlag(was); }
  } restore{wasARMState};
  CoreRig core(c.core);
  MapHelper helper;
  CoreHelpers arm(core.architecture(), core.coreType());
  ProbeRig rig(c.probe, core, &helper, &arm);
  TarvikARMTargetInterface &t = *rig.target;
  try {
    // As the debugger and zephload do: the wire chosen for the core first.
    t.prepareConnection();
    t.connect(QString(), true);
  } catch (const HException &e) {
    FAIL() << "connect: " << e.message;
  }
  ASSERT_TRUE(t.isConnected());
  ASSERT_TRUE(core.halted()) << "connecting stops the core";
  ARMDebugInterface *d = t.coreDebugInterface();
  ASSERT_NE(d, nullptr);

  // The registers the core stopped with; the program ran before the stop.
  const std::vector<uint32_t> atStop = core.registersAtStop();
  EXPECT_NE(atStop[0], 0x01010101u) << "the program ran";
  const std::vector<uint32_t> got = readRegisters(*d);
  for (int i = 0; i <= 16; ++i)
    EXPECT_EQ(got[size_t(i)], atStop[size_t(i)]) << (i == 16 ? std::string("cpsr") : "r" + std::to_string(i));
  EXPECT_GE(atStop[15], loopAt + 8);
  EXPECT_LE(atStop[15], loopAt + 0x14);

  // The program's words in memory, read through the probe.
  unsigned char bytes[sizeof loopCode] = {};
  t.readBytes(loopAt, sizeof bytes, bytes);
  EXPECT_EQ(std::memcmp(bytes, loopCode, sizeof bytes), 0);
  // And a pattern written through the probe reads back.
  unsigned char pattern[40], back[40] = {};
  for (unsigned i = 0; i < sizeof pattern; ++i)
    pattern[i] = static_cast<unsigned char>(i * 29 + 3);
  t.writeBytes(0x3000, sizeof pattern, pattern);
  t.readBytes(0x3000, sizeof back, back);
  EXPECT_EQ(std::memcmp(back, pattern, sizeof back), 0);

  // Three single steps round the loop, each to the address the
  // instruction's encoding gives, with the core's own registers.
  uint32_t pc = atStop[15];
  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    t.step(0, 0);
    ASSERT_TRUE(core.halted());
    const std::vector<uint32_t> now = readRegisters(*d);
    EXPECT_EQ(now[15], nextInLoop(pc));
    const std::vector<uint32_t> model = core.registersAtStop();
    EXPECT_EQ(now[15], model[15]);
    EXPECT_EQ(now[0], model[0]);
    EXPECT_EQ(now[1], model[1]);
    pc = now[15];
  }
  t.disconnect();
  EXPECT_FALSE(t.isConnected());
}

INSTANTIATE_TEST_SUITE_P(
    Probes, ProbeAndCore,
    ::testing::Values(Case{Probe::CMSISDAP, Core::ARM7TDMI, "CMSISDAP_ARM7TDMI"},
                      Case{Probe::CMSISDAP, Core::ARM926EJS, "CMSISDAP_ARM926EJS"},
                      Case{Probe::CMSISDAP, Core::ARM1136, "CMSISDAP_ARM1136"},
                      Case{Probe::CMSISDAP, Core::CortexA9, "CMSISDAP_CortexA9"},
                      Case{Probe::FT2232, Core::ARM7TDMI, "FT2232_ARM7TDMI"},
                      Case{Probe::FT2232, Core::ARM926EJS, "FT2232_ARM926EJS"},
                      Case{Probe::FT2232, Core::ARM1136, "FT2232_ARM1136"},
                      Case{Probe::FT2232, Core::CortexA9, "FT2232_CortexA9"},
                      Case{Probe::Wiggler, Core::ARM7TDMI, "Wiggler_ARM7TDMI"},
                      Case{Probe::Wiggler, Core::ARM926EJS, "Wiggler_ARM926EJS"},
                      Case{Probe::Wiggler, Core::ARM1136, "Wiggler_ARM1136"},
                      Case{Probe::Wiggler, Core::CortexA9, "Wiggler_CortexA9"},
                      Case{Probe::Traxel, Core::ARM7TDMI, "Traxel_ARM7TDMI"},
                      Case{Probe::Traxel, Core::ARM926EJS, "Traxel_ARM926EJS"},
                      Case{Probe::Traxel, Core::ARM1136, "Traxel_ARM1136"},
                      Case{Probe::Traxel, Core::CortexA9, "Traxel_CortexA9"},
                      Case{Probe::ZY1000, Core::ARM7TDMI, "ZY1000_ARM7TDMI"},
                      Case{Probe::ZY1000, Core::ARM926EJS, "ZY1000_ARM926EJS"},
                      Case{Probe::ZY1000, Core::ARM1136, "ZY1000_ARM1136"},
                      Case{Probe::ZY1000, Core::CortexA9, "ZY1000_CortexA9"}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });
