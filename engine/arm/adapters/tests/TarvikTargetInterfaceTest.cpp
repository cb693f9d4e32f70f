// The native adapter target interface on a pin-level adapter wired to the
// debug wire model: connect over SWD and JTAG, the identification lines in
// the target log, memory and run control through the whole stack, and the
// engine's configuration built from the interface's settings.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <memory>

#include "ARMDIDebugInterface.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "AddressRangeList.h"
#include "CM3BaseSimulator.h"
#include "CortexMDebugModel.h"
#include "DebugWireModel.h"
#include "EmbeddedICEModel.h"
#include "HException.h"
#include "PropertyClass.h"
#include "PropertyValue.h"
#include "PropertyValueList.h"
#include "TarvikARMTargetInterface.h"
#include "TarvikARMXScaleDebugInterface.h"
#include "TarvikARMv7MDebugInterface.h"
#include "XScaleDebugModel.h"
#include <cstring>
#include "TargetTestSupport.h"

namespace {

class CortexM3Helpers : public ARMTargetInterfaceHelperFunctions
{
public:
  bool isBigEndian() override { return false; }
  int architecture() override { return 6; }
  int coreType() override { return 16; }
  bool hasFPU() override { return false; }
  bool hasSecurityExtension() override { return false; }
  int instructionSetAt(uint32_t) override { return 2; }
};

class MapHelper : public ttest::RecordingHelper
{
public:
  void memoryMapRanges(AddressRangeList &ranges) override
  {
    ranges.clear();
    ranges.addRange(0x00000000u, 0x0003FFFFu, AddressRange::ReadOnly, false);
    ranges.addRange(0x20000000u, 0x2000FFFFu, AddressRange::ReadWrite, false);
  }
};

// A pin-level adapter whose pins are a model's (the wire model's).
class WireTargetInterface : public TarvikARMTargetInterface
{
public:
  WireTargetInterface(ARMDPinPort *w, bool swd, TargetInterfaceHelperFunctions *h, ARMTargetInterfaceHelperFunctions *a)
      : TarvikARMTargetInterface("wire", h, a), wire(w)
  {
    wireType = swd ? QStringLiteral("SWD") : QStringLiteral("JTAG");
  }
  ARMDPinPort *wire;
  ARMDState &state() { return engine; }

protected:
  void openAdapter(bool, bool) override
  {
    ARMD_initPinOperations(&engine, wire);
    ARMDConfig config;
    fillAdapterConfiguration(&config);
    if (!engine.operations.ARMD_open(&engine, "wire", &config, nullptr))
      throwOpenError(QStringLiteral("Cannot open target interface"));
    adapterOpen = true;
  }
  int prefersSWD(bool &out) override
  {
    out = wireType == QLatin1String("SWD");
    return 1;
  }
};

struct Target
{
  CortexMDebugModel model;
  DebugWireModel wire{&model};
  MapHelper helper;
  CortexM3Helpers arm;
  std::unique_ptr<WireTargetInterface> target;
  explicit Target(bool swd)
  {
    const uint32_t vectors[4] = {0x20001000u, 0x101u, 0x201u, 0x201u};
    model.writeBytes(0, sizeof vectors, reinterpret_cast<const uint8_t *>(vectors));
    const uint16_t code[] = {0x2000, 0x2120, 0x0609, 0x3001, 0x6008, 0xE7FC};
    model.writeBytes(0x100, sizeof code, reinterpret_cast<const uint8_t *>(code));
    model.setSystemReset(true);
    model.setSystemReset(false);
    target = std::make_unique<WireTargetInterface>(&wire, swd, &helper, &arm);
  }
  ~Target()
  {
    if (target->isConnected())
      target->disconnect();
  }
  QStringList messages() const
  {
    QStringList out;
    for (const QString &c : helper.calls)
      if (c.startsWith("message "))
        out << c.mid(8);
    return out;
  }
};

class TarvikTarget : public ::testing::TestWithParam<bool>
{
};

} // namespace

// A JTAG chain scan's TAP reset runs the target's TAP reset script when it
// has one (and the TAP is left as the script leaves it); without one the
// JTAG operations reset the TAP themselves.
TEST(TarvikTargetJTAG, TheTAPResetScriptReplacesTheTAPReset)
{
  for (const bool scripted : {true, false}) {
    SCOPED_TRACE(scripted ? "script" : "no script");
    Target t(false);
    t.helper.target = t.target.get();
    if (scripted)
      t.helper.properties["target_TAP_reset_script"] = "TargetInterface.setNSRST(1)";
    t.target->connect(QString(), true);
    t.target->prepareConnection();
    t.helper.calls.clear();
    t.target->resetTAP();
    EXPECT_EQ(t.helper.calls.contains("message Executing script TargetInterface.setNSRST(1)"), scripted)
        << t.helper.calls.join("\n").toStdString();
    EXPECT_EQ(t.helper.calls.contains("begin 000 Executing loader reset script"), scripted)
        << t.helper.calls.join("\n").toStdString();
    t.target->disconnect();
  }
}

TEST_P(TarvikTarget, ConnectsThroughTheEngineAndTheWire)
{
  Target t(GetParam());
  t.target->connect(QString(), true);
  t.target->prepareConnection();
  EXPECT_TRUE(t.target->isConnected());
  EXPECT_TRUE(t.model.halted());
  EXPECT_EQ(t.wire.swd(), GetParam());
  const QStringList lines = t.messages();
  EXPECT_TRUE(lines.contains(GetParam() ? "IDCODE 0x2ba01477 SW-DP VERSION 1" : "IDCODE 0x4ba00477 JTAG-DP "))
      << lines.join("\n").toStdString();
  EXPECT_TRUE(lines.contains("AP 0 0x24770011 AHB-AP Rev 2 Little Endian"));
  EXPECT_TRUE(lines.contains("Cortex-M3 r2p1"));
  EXPECT_EQ(t.target->deviceType(), "Cortex-M3 r2p1");
  EXPECT_EQ(t.target->interfaceVersion(), "0.0");
  {
    PropertyValueList list;
    t.target->propertyValues(list);
    bool version = false;
    for (PropertyValue *v : list)
      version |= v->propertyClass()->name() == QLatin1String("interfaceVersion");
    EXPECT_TRUE(version) << "the version shows once connected";
  }
  // Memory through the whole stack.
  const unsigned char data[6] = {9, 8, 7, 6, 5, 4};
  t.target->writeBytes(0x20000403u, 6, data);
  unsigned char back[6] = {};
  ASSERT_TRUE(t.model.readBytes(0x20000403u, 6, back));
  EXPECT_EQ(std::memcmp(back, data, 6), 0);
  unsigned char read[6] = {};
  EXPECT_TRUE(t.target->readBytes(0x20000403u, 6, read));
  EXPECT_EQ(std::memcmp(read, data, 6), 0);
  // Run and stop.
  t.target->go();
  EXPECT_FALSE(t.model.halted());
  t.target->stop();
  EXPECT_TRUE(t.model.halted());
  t.target->disconnect();
  EXPECT_TRUE(t.target->interfaceVersion().isEmpty());
}

namespace {
void peekFlashCase(bool swd)
{
  Target t(swd);
  t.helper.target = t.target.get();
  t.target->prepareConnection();
  t.target->connect(QString(), true);
  ASSERT_TRUE(t.target->isConnected());
  auto *m = dynamic_cast<TarvikARMv7MDebugInterface *>(t.target->coreDebugInterface());
  ASSERT_NE(m, nullptr);
  t.target->go();
  ASSERT_FALSE(t.model.halted());
  unsigned char code[4] = {};
  uint64_t before = t.model.statusReads();
  EXPECT_TRUE(t.target->readBytes(0x100, 4, code));
  EXPECT_EQ(t.model.statusReads(), before) << "no bracket without the workaround";
  EXPECT_EQ(code[0], 0x00);
  EXPECT_EQ(code[1], 0x20);

  t.helper.properties["target_reset_script"] =
      "TargetInterface.setDebugInterfaceProperty(\"peek_flash_workaround\", 1); 1";
  t.target->stop();
  t.target->prepareConnection();
  t.target->reset(false, false);
  EXPECT_TRUE(m->peekFlashWorkaround);
  ASSERT_FALSE(t.model.halted());
  const uint64_t executed = t.model.instructionsExecuted();
  before = t.model.statusReads();
  EXPECT_TRUE(t.target->readBytes(0x104, 4, code));
  EXPECT_GT(t.model.statusReads(), before) << "the bracket asks whether the core runs";
  EXPECT_EQ(code[0], 0x09);
  EXPECT_EQ(code[1], 0x06);
  EXPECT_FALSE(t.model.halted()) << "running again after the read";
  // RAM is read without the bracket.
  before = t.model.statusReads();
  EXPECT_TRUE(t.target->readBytes(0x20000000u, 4, code));
  EXPECT_EQ(t.model.statusReads(), before);
  EXPECT_GE(t.model.instructionsExecuted(), executed);
  // A name the Cortex-M interface does not have is refused by name.
  t.helper.properties["target_reset_script"] = "TargetInterface.setDebugInterfaceProperty(\"no_such\", 1); 1";
  t.target->stop();
  t.target->prepareConnection();
  try {
    t.target->reset(true, false);
    ADD_FAILURE() << "reset succeeded";
  } catch (const HException &e) {
    EXPECT_NE(e.message.find("cannot set debug interface property : no_such"), std::string::npos) << e.message;
  }
}

} // namespace

// The peek-flash workaround, set by a script through the debug interface
// property: reads of code and flash stop a running core for the read and
// let it run again; reads of RAM and reads without the workaround do not.
TEST_P(TarvikTarget, PeekFlashWorkaroundBracketsCodeReads)
{
  try {
    peekFlashCase(GetParam());
  } catch (const HException &e) {
    FAIL() << e.message;
  }
}

INSTANTIATE_TEST_SUITE_P(Transports, TarvikTarget, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return std::string(info.param ? "SWD" : "JTAG"); });

class ARM7Helpers : public ARMTargetInterfaceHelperFunctions
{
public:
  bool isBigEndian() override { return false; }
  int architecture() override { return 1; }
  int coreType() override { return 1; }
  bool hasFPU() override { return false; }
  bool hasSecurityExtension() override { return false; }
  int instructionSetAt(uint32_t) override { return 1; }
};

// The hardware target over the ARM7TDMI model: the ARM7 debug interface by
// the core, its core name, and the script methods of its debug logic in a
// reset script.
TEST(TarvikTargetInterface, ARM7CoreThroughTheHardwareTargetAndItsScriptMethods)
{
  EmbeddedICEModel model;
  model.writeWord(0, 0xEAFFFFFEu); // b .
  ttest::RecordingHelper helper;
  ARM7Helpers arm;
  WireTargetInterface target(&model, false, &helper, &arm);
  helper.target = &target;
  try {
    target.prepareConnection();
    target.connect(QString(), true);
  } catch (const HException &e) {
    FAIL() << e.message;
  }
  ASSERT_TRUE(target.isConnected());
  EXPECT_EQ(target.debugInterface(), nullptr) << "not a Cortex-M";
  ASSERT_NE(dynamic_cast<ARMDIDebugInterface *>(target.coreDebugInterface()), nullptr);
  EXPECT_EQ(target.coreDebugInterface()->coreName(), QStringLiteral("ARM7TDMI"));
  EXPECT_EQ(target.selectedDeviceType(), TargetJTAGInterface::ARM7);
  EXPECT_TRUE(model.inDebugState());
  helper.properties["target_reset_script"] =
      "TargetInterface.resetAndStopAtZero(1); TargetInterface.setICEBreakerRegister(8, 0x1234);"
      " TargetInterface.setDebugInterfaceProperty(\"has_etm\", 0);"
      " TargetInterface.getICEBreakerRegister(8) == 0x1234 && TargetInterface.idcode() == 0x3f0f0f0f";
  try {
    target.prepareConnection();
    target.reset(true, false);
  } catch (const HException &e) {
    FAIL() << e.message << "\n" << helper.calls.join("\n").toStdString();
  }
  EXPECT_TRUE(model.inDebugState());
  EXPECT_EQ(target.registers()->readRegister(15), 0u) << "stopped at the reset vector";
  EXPECT_EQ(model.iceRegister(8), 0x1234u);
  // A property the ARM7 debug logic does not have is refused by name.
  helper.properties["target_reset_script"] = "TargetInterface.setDebugInterfaceProperty(\"no_such\", 1); 1";
  target.prepareConnection();
  try {
    target.reset(true, false);
    ADD_FAILURE() << "reset succeeded";
  } catch (const HException &e) {
    EXPECT_NE(e.message.find("cannot set debug interface property : no_such"), std::string::npos) << e.message;
  }
  target.disconnect();
}

class ARM926Helpers : public ARM7Helpers
{
public:
  int architecture() override { return 2; }
  int coreType() override { return 8; }
};

// An ARM926EJ-S stopped by a vector catch: the target says so and names
// the vector's bit.
TEST(TarvikTargetInterface, ARM926VectorCatchIsReportedByTheTarget)
{
  EmbeddedICEModel::Options options;
  options.arm926 = true;
  EmbeddedICEModel model(options);
  model.writeWord(0, 0xEA00003Eu);   // b 0x100
  model.writeWord(0x8, 0xEAFFFFFEu); // b .
  model.writeWord(0x100, 0xE3A00007u); // mov r0, #7
  model.writeWord(0x104, 0xEF000011u); // svc 0x11
  model.writeWord(0x108, 0xEAFFFFFEu); // b .
  ttest::RecordingHelper helper;
  ARM926Helpers arm;
  WireTargetInterface target(&model, false, &helper, &arm);
  helper.target = &target;
  target.prepareConnection();
  target.connect(QString(), true);
  EXPECT_EQ(target.coreDebugInterface()->coreName(), QStringLiteral("ARM926EJ-S"));
  EXPECT_EQ(target.selectedDeviceType(), TargetJTAGInterface::ARM9);
  target.setVectorCatch(0x4);
  target.go();
  int stopped = 0;
  QElapsedTimer timer;
  timer.start();
  while (!stopped && timer.elapsed() < 30000)
    target.pollStop(&stopped);
  ASSERT_TRUE(stopped) << "no stop within 30 s";
  EXPECT_EQ(target.registers()->readRegister(15), 0x8u);
  EXPECT_EQ(target.vectorCatchCause(), 0x4u);
  EXPECT_TRUE(helper.calls.contains("message Stopped by vector catch")) << helper.calls.join("\n").toStdString();
  target.disconnect();
}

// The configuration flags and the JTAG device kind follow the debug logic
// of the connection.
TEST(TarvikTargetInterface, DeviceKindAndFlagsByDebugInterfaceType)
{
  Target t(false);
  struct Case
  {
    int type, kind;
    uint32_t flags;
  } cases[] = {{0, TargetJTAGInterface::ARM7, 0},
               {1, TargetJTAGInterface::ARM7, 0x10},
               {2, TargetJTAGInterface::ARM9, 0x12},
               {3, TargetJTAGInterface::XSCALE, 0x10},
               {4, TargetJTAGInterface::XSCALE2, 0x90},
               {5, TargetJTAGInterface::ADIv5, 0x10},
               {6, TargetJTAGInterface::ARM11, 0x10},
               {7, TargetJTAGInterface::ARM9, 0x100012}};
  for (const Case &c : cases) {
    t.target->debugInterfaceType = c.type;
    EXPECT_EQ(t.target->selectedDeviceType(), c.kind) << c.type;
    ARMDConfig config;
    t.target->fillAdapterConfiguration(&config);
    EXPECT_EQ(config.configFlags & 0x1000FFu, c.flags) << c.type;
  }
}

TEST(TarvikTargetInterface, ConfigurationFromTheSettings)
{
  Target t(true);
  t.target->setJTAGDivider(255);
  t.target->setFastMemoryAccesses(true);
  t.helper.properties["arm_linker_jtag_pad_post_ir"] = "4";
  t.helper.properties["arm_linker_jtag_pad_pre_dr"] = "2";
  ARMDConfig c;
  t.target->fillAdapterConfiguration(&c);
  EXPECT_EQ(c.configFlags, 0x80000u | 0x8u | 0x10u | (255u << 8));
  EXPECT_EQ(c.postIRBits, 4);
  EXPECT_EQ(c.preDRDevices, 2);
  EXPECT_THROW(t.target->setMaximumJTAGFrequency(1000000), HException);
  t.target->setJTAGDivider(0);
  EXPECT_EQ(t.target->jtagDivider(), 1);
  // The grid before a connection: no version.
  PropertyValueList list;
  t.target->propertyValues(list);
  QStringList names;
  for (int i = 0; i < list.count(); ++i)
    names << list.at(i)->propertyClass()->name();
  EXPECT_TRUE(names.contains("jtagDivider"));
  EXPECT_TRUE(names.contains("fastMemoryAccessesEnabled"));
  EXPECT_TRUE(names.contains("memoryAccessTimeout"));
  EXPECT_FALSE(names.contains("interfaceVersion"));
  EXPECT_FALSE(names.contains("swoSpeed"));
  t.target->engine.errorMessage = "no pins";
  try {
    t.target->throwOpenError("Cannot open target interface");
    FAIL();
  } catch (const HException &e) {
    EXPECT_EQ(e.message, "Cannot open target interface: no pins");
  }
}

#ifdef XSCALE_DEBUG_HANDLER
class XScaleHelpers : public ARM7Helpers
{
public:
  int architecture() override { return 2; }
  int coreType() override { return 28; }
};

// The hardware target over the XScale model with the XScale debug
// interface: the connection downloads the handler and stops the core; a
// reset script reaches the JTAG side (nTRST, the TAP reset, Run-Test/Idle,
// the IDCODE) and the XScale's reset timings by name.
TEST(TarvikTargetInterface, XScaleCoreThroughTheHardwareTargetAndItsScriptMethods)
{
  XScaleDebugModel model;
  model.writeWord(0, 0xEAFFFFFEu); // b .
  ttest::RecordingHelper helper;
  XScaleHelpers xscale;
  WireTargetInterface target(&model, false, &helper, &xscale);
  target.xscaleHandlerPath = XSCALE_DEBUG_HANDLER;
  helper.target = &target;
  helper.properties["arm_target_debug_interface_type"] = "XScale";
  try {
    target.prepareConnection();
    target.connect(QString(), true);
  } catch (const HException &e) {
    FAIL() << e.message << "\n" << helper.calls.join("\n").toStdString();
  }
  ASSERT_TRUE(target.isConnected());
  auto *d = dynamic_cast<TarvikARMXScaleDebugInterface *>(target.coreDebugInterface());
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(model.inDebugState());
  EXPECT_EQ(d->handlerVersion, 2);
  EXPECT_EQ(target.registers()->readRegister(15), 0u) << "stopped at the reset vector";
  helper.properties["target_reset_script"] =
      "TargetInterface.setDebugInterfaceProperty(\"post_reset_delay\", 0);"
      " TargetInterface.setDebugInterfaceProperty(\"sync_exception_vectors\", true);"
      " TargetInterface.trst(); TargetInterface.resetDebugInterface(); TargetInterface.runTestIdle();"
      " TargetInterface.setNTRST(1);"
      " TargetInterface.idcode() == 0x69264013";
  try {
    target.prepareConnection();
    target.reset(true, false);
  } catch (const HException &e) {
    FAIL() << e.message << "\n" << helper.calls.join("\n").toStdString();
  }
  EXPECT_EQ(d->postResetDelay, 0);
  EXPECT_TRUE(d->syncExceptionVectors);
  EXPECT_TRUE(model.inDebugState());
  // Memory through the whole stack, and a run to a breakpoint.
  const unsigned char data[6] = {9, 8, 7, 6, 5, 4};
  target.writeBytes(0x2003, 6, data);
  EXPECT_EQ(model.readWord(0x2004), 0x05060708u);
  unsigned char back[6] = {};
  EXPECT_TRUE(target.readBytes(0x2003, 6, back));
  EXPECT_EQ(std::memcmp(back, data, 6), 0);
  helper.properties["target_reset_script"] = "TargetInterface.setDebugInterfaceProperty(\"no_such\", 1); 1";
  target.prepareConnection();
  try {
    target.reset(true, false);
    ADD_FAILURE() << "reset succeeded";
  } catch (const HException &e) {
    EXPECT_NE(e.message.find("cannot set debug interface property : no_such"), std::string::npos) << e.message;
  }
  target.disconnect();
}
#endif

namespace {
class CortexM4Helpers : public CortexM3Helpers
{
public:
  int architecture() override { return 7; }
  int coreType() override { return 17; }
  bool hasFPU() override { return true; }
};
} // namespace

// The Cortex-M4's floating-point registers through the hardware target:
// S registers and FPSCR as VMOV names them, read and written through the
// core register transfer of the engine; closed while CPACR denies CP10.
TEST(TarvikTargetInterface, CortexM4FloatingPointRegisters)
{
  CortexMDebugModel::Options options;
  options.coreType = 17;
  CortexMDebugModel model(options);
  const uint32_t vectors[2] = {0x20001000u, 0x101u};
  model.writeBytes(0, sizeof vectors, reinterpret_cast<const uint8_t *>(vectors));
  const uint16_t loop = 0xE7FE;
  model.writeBytes(0x100, 2, reinterpret_cast<const uint8_t *>(&loop));
  model.setSystemReset(true);
  model.setSystemReset(false);
  DebugWireModel wire(&model);
  MapHelper helper;
  CortexM4Helpers arm;
  WireTargetInterface target(&wire, false, &helper, &arm);
  try {
    target.prepareConnection();
    target.connect(QString(), true);
  } catch (const HException &e) {
    FAIL() << e.message;
  }
  ASSERT_TRUE(model.halted());
  model.machine().s[3] = 0x40490FDBu;
  model.machine().fpscr = 0x03000000u;
  uint32_t value = 0;
  // vmov r0, s3: CRn 1, N (op2 bit 2) 1.
  EXPECT_EQ(target.readCoprocessor(10, 0, 4, 1, 0, value), 0) << "CP10 closed after reset";
  const uint32_t cpacr = 0x00F00000u;
  target.writeBytes(0xE000ED88u, 4, reinterpret_cast<const unsigned char *>(&cpacr));
  ASSERT_EQ(target.readCoprocessor(10, 0, 4, 1, 0, value), 1);
  EXPECT_EQ(value, 0x40490FDBu);
  ASSERT_EQ(target.readCoprocessor(10, 7, 0, 1, 0, value), 1) << "vmrs: FPSCR";
  EXPECT_EQ(value, 0x03000000u);
  // vmov s4, r0: CRn 2, N 0.
  ASSERT_EQ(target.writeCoprocessor(10, 0, 0, 2, 0, 0x3F800000u), 1);
  EXPECT_EQ(model.machine().s[4], 0x3F800000u);
  EXPECT_EQ(target.readCoprocessor(11, 0, 0, 2, 0, value), 0) << "only coprocessor 10";
  EXPECT_EQ(target.readCoprocessor(10, 3, 0, 2, 0, value), 0) << "no such op1";
  target.disconnect();
}

namespace {
int blockReads = 0;
int (*engineBlockRead)(ARMDState *, uint32_t *) = nullptr;
int countedBlockRead(ARMDState *s, uint32_t *registers)
{
  ++blockReads;
  return engineBlockRead(s, registers);
}
} // namespace

// The halted core's registers come through the engine's block read of
// all twenty at once, and equal the simulated machine's.
TEST(TarvikTargetInterface, CortexMCoreStateThroughTheEngine)
{
  Target t(false);
  t.target->prepareConnection();
  t.target->connect(QString(), true);
  ASSERT_TRUE(t.model.halted());
  ARMRegisters &machine = t.model.machine().registerFile;
  for (int i = 0; i <= 12; ++i)
    machine.values[i] = 0x1000u * uint32_t(i + 1) + 7;
  ARMDState &s = t.target->state();
  engineBlockRead = s.operations.ARMD_cmReadCoreRegisters;
  s.operations.ARMD_cmReadCoreRegisters = countedBlockRead;
  blockReads = 0;
  t.target->coreDebugInterface()->invalidateRegisters();
  t.target->registers()->reset();
  for (int i = 0; i < 20; ++i) {
    ARMRegisters cache(false);
    t.target->coreDebugInterface()->readRegister(i, cache);
    if (i <= 12)
      EXPECT_EQ(cache.values[i], 0x1000u * uint32_t(i + 1) + 7) << "r" << i;
    if (i == 15)
      EXPECT_EQ(cache.values[i], machine.values[15] & ~1u);
  }
  EXPECT_EQ(blockReads, 1) << "one block read for the twenty registers";
  // Stopping again loads the new state once, in one block read.
  blockReads = 0;
  t.target->go();
  t.target->stop();
  ARMRegisters cache(false);
  t.target->coreDebugInterface()->readRegister(0, cache);
  t.target->coreDebugInterface()->readRegister(19, cache);
  EXPECT_EQ(blockReads, 1);
  EXPECT_EQ(cache.values[0], t.model.machine().registerFile.values[0]);
  s.operations.ARMD_cmReadCoreRegisters = engineBlockRead;
}

#include "CortexAV7DebugModel.h"
#include "TarvikARMv7ARDebugInterface.h"

namespace {
class CortexA9Helpers : public ARM7Helpers
{
public:
  int architecture() override { return 9; } // v7-A
  int coreType() override { return 25; }    // Cortex-A9
};
} // namespace

// The hardware target over the Cortex-A9 on its two-AP DAP: memory through
// the AHB-AP, and a reset script's "use_adiv5_AHB" region (mask, start,
// length) sending the word accesses of its range through the core.
TEST(TarvikTargetInterface, CortexA9MemoryPathsAndTheAHBRegionScriptMethod)
{
  CortexAV7DebugModel model;
  model.store(0, 0xEAFFFFFEu); // b .
  DebugWireModel wire(&model.systemBus(), CortexAV7DebugModel::ahbIDR);
  wire.addAccessPort(&model, CortexAV7DebugModel::apbIDR);
  ttest::RecordingHelper helper;
  CortexA9Helpers a9;
  WireTargetInterface target(&wire, false, &helper, &a9);
  helper.target = &target;
  helper.properties["arm_target_debug_interface_type"] = "ADIv5";
  try {
    target.prepareConnection();
    target.connect(QString(), true);
  } catch (const HException &e) {
    FAIL() << e.message << "\n" << helper.calls.join("\n").toStdString();
  }
  auto *leaf = dynamic_cast<TarvikARMv7ARDebugInterface *>(target.coreDebugInterface());
  ASSERT_NE(leaf, nullptr);
  const unsigned char data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  uint64_t before = wire.memoryAccessesThrough(0);
  target.writeBytes(0x60000100u, 8, data);
  EXPECT_GT(wire.memoryAccessesThrough(0), before);
  EXPECT_EQ(model.fetch(0x60000104u), 0x08070605u);

  helper.properties["target_reset_script"] =
      "TargetInterface.setDebugInterfaceProperty(\"use_adiv5_AHB\", 3, 0x60000000, 0x1000); 1";
  try {
    target.prepareConnection();
    target.reset(true, false);
  } catch (const HException &e) {
    FAIL() << e.message << "\n" << helper.calls.join("\n").toStdString();
  }
  ASSERT_EQ(leaf->ahbRegions().size(), 1u);
  EXPECT_EQ(leaf->ahbRegions()[0].mask, 3u);
  EXPECT_EQ(leaf->ahbRegions()[0].first, 0x60000000u);
  EXPECT_EQ(leaf->ahbRegions()[0].last, 0x60000FFFu);
  EXPECT_FALSE(leaf->usesSystemBus(0x60000100u, 4));
  EXPECT_TRUE(leaf->usesSystemBus(0x60000101u, 1));
  EXPECT_TRUE(leaf->usesSystemBus(0x60001000u, 4));
  unsigned char back[8] = {};
  before = wire.memoryAccessesThrough(0);
  EXPECT_TRUE(target.readBytes(0x60000100u, 8, back));
  EXPECT_EQ(std::memcmp(back, data, 8), 0);
  EXPECT_EQ(wire.memoryAccessesThrough(0), before) << "words of the region through the core";
  target.disconnect();
}

// The hardware target steps an XScale through the leaf's own step (the
// next instruction from the target's jump calculator): a branch, a call
// and the return through the Supervisor mode's r14 each go to their target
// as arm-none-eabi-objdump reads them.
TEST(TarvikTargetInterface, XScaleStepsThroughTheHardwareTarget)
{
  XScaleDebugModel model;
  model.writeWord(0, 0xEAFFFFFEu); // b .
  // 100 mov r0, #1; 104 b 10c; 108 mov r0, #2; 10c add r0, r0, #3; 110 bl 118; 114 b 114; 118 mov pc, lr
  const uint32_t code[] = {0xE3A00001u, 0xEA000000u, 0xE3A00002u, 0xE2800003u, 0xEB000000u, 0xEAFFFFFEu, 0xE1A0F00Eu};
  for (uint32_t i = 0; i < 7; ++i)
    model.writeWord(0x100 + 4 * i, code[i]);
  ttest::RecordingHelper helper;
  XScaleHelpers xscale;
  WireTargetInterface target(&model, false, &helper, &xscale);
  target.xscaleHandlerPath = XSCALE_DEBUG_HANDLER;
  helper.target = &target;
  helper.properties["arm_target_debug_interface_type"] = "XScale";
  try {
    target.prepareConnection();
    target.connect(QString(), true);
    ASSERT_TRUE(target.coreDebugInterface()->stepsInHardware());
    target.stop();
    target.registers()->writeRegister(15, 0x100);
    target.registers()->writeRegister(16, 0x13);
    const uint32_t pcs[] = {0x104, 0x10C, 0x110, 0x118, 0x114};
    for (uint32_t pc : pcs) {
      target.step(0, 0);
      EXPECT_EQ(target.registers()->readRegister(15), pc);
      EXPECT_EQ(model.lastEntry(), XScaleDebugModel::InstructionBreakpoint);
      EXPECT_EQ(target.registers()->readRegister(16) & 0xFFu, 0x13u);
    }
    EXPECT_EQ(target.registers()->readRegister(0), 4u);
  } catch (const HException &e) {
    FAIL() << e.message << "\n" << helper.calls.join("\n").toStdString();
  }
  target.disconnect();
}
