// The ZephConnect target interfaces on the whole stack: the USB interface
// over the fake backend with each model, the network interface over the
// loopback server, both in front of the device model on the debug wire.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "ARMNetworkZephConnectTargetInterface.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "ARMUSBZephConnectTargetInterface.h"
#include "AddressRangeList.h"
#include "FakeUsbBackend.h"
#include "HException.h"
#include "PropertyClass.h"
#include "PropertyValue.h"
#include "PropertyValueList.h"
#include "TargetTestSupport.h"
#include "ZephConnectCommandProtocol.h"
#include "ZephConnectNetworkServer.h"

namespace {

// Drives the target interfaces from connect to disconnect and checks results both through their
// own calls and directly in the device model's memory, registers and recorded opcodes. Calls pass
// from the interface through the fake USB backend or the loopback server to the device model,
// which plays both adapter and core. The backend is not passed to the interface, so it must exist
// and hold its adapters before connect. The helpers are passed by pointer and declared before the
// interface, so they outlive it. The trace tests depend on order: properties, connect,
// setStepMode, reset, goFrom, isStopped, stop.
class CoreHelpers : public ARMTargetInterfaceHelperFunctions
{
public:
  // Public so that a test can choose the core before it builds the interface. The default serves
  // the Cortex-M tests; the clocking test sets 8 instead.
  int core = 16;
  bool isBigEndian() override { return false; }
  int architecture() override { return 6; }
  int coreType() override { return core; }
  bool hasFPU() override { return false; }
  bool hasSecurityExtension() override { return false; }
  int instructionSetAt(uint32_t) override { return 2; }
};

// Gives the interface a fixed memory map. The second argument of each range is its last address,
// and runThrough's bytes at 0x20000403 to 0x20000408 lie inside the read-write range.
class MapHelper : public ttest::RecordingHelper
{
public:
  void memoryMapRanges(AddressRangeList &ranges) override
  {
    ranges.addRange(0x00000000u, 0x0000FFFFu, AddressRange::ReadOnly, false);
    ranges.addRange(0x20000000u, 0x2000FFFFu, AddressRange::ReadWrite, false);
  }
};

// Inherits the constructors and makes openAdapter and closeAdapter public, so a test can open the
// adapter alone without connecting to a core.
class USBTarget : public ARMUSBZephConnectTargetInterface
{
public:
  using ARMUSBZephConnectTargetInterface::ARMUSBZephConnectTargetInterface;
  using ARMUSBZephConnectTargetInterface::closeAdapter;
  using ARMUSBZephConnectTargetInterface::openAdapter;
};

// Asks the interface for a new list on each call, because the properties it lists change with the
// connection: target_voltage is there only while connected.
QStringList names(TargetInterface &t)
{
  PropertyValueList list;
  t.propertyValues(list);
  QStringList out;
  for (int i = 0; i < list.count(); ++i)
    out << list.at(i)->propertyClass()->name();
  return out;
}

// Memory, stop and go through the target interface; the model agrees.
void runThrough(ARMHardwareTargetInterface &t, ZephConnectDeviceModel &device)
{
  // Precondition: the caller has connected, and that connection has left the core halted.
  EXPECT_TRUE(t.isConnected());
  EXPECT_TRUE(device.model.halted());
  const unsigned char data[6] = {9, 8, 7, 6, 5, 4};
  // The odd address and length make the access unaligned at both ends: one byte at 0x20000403, a
  // full word at 0x20000404 and one byte at 0x20000408.
  t.writeBytes(0x20000403u, 6, data);
  unsigned char back[6] = {};
  // Read from the model, not through the interface, so that a write and a read with matching
  // errors cannot hide each other. A failed ASSERT leaves only this function; the calling test
  // goes on.
  ASSERT_TRUE(device.model.readBytes(0x20000403u, 6, back));
  EXPECT_EQ(std::memcmp(back, data, 6), 0);
  unsigned char read[6] = {};
  EXPECT_TRUE(t.readBytes(0x20000403u, 6, read));
  EXPECT_EQ(std::memcmp(read, data, 6), 0);
  t.go();
  EXPECT_FALSE(device.model.halted());
  t.stop();
  EXPECT_TRUE(device.model.halted());
}

// One adapter model: the product id and firmware version the fake device reports, then the texts
// expected from the interface. The last field only names the test instance.
struct Model
{
  uint16_t product;
  int major, minor;
  const char *model;
  const char *voltage;
  const char *name;
};

class ZephConnectUSBTarget : public ::testing::TestWithParam<Model>
{
};

} // namespace

TEST_P(ZephConnectUSBTarget, SkipsOtherProductsConnectsAndRuns)
{
  const Model m = GetParam();
  FakeUsbBackend backend;
  ZephConnectUsbDevice unlisted(9, "0000AA01", 2, 16);
  ZephConnectUsbDevice adapter(m.product, "0000AB12", m.major, m.minor, m.product == 3);
  // Only product 16 gets this setting, yet its expected voltage text is the same 3.300 V, so the
  // interface has to cope with both forms of the reply.
  adapter.device.shortVoltage = m.product == 16;
  adapter.device.millivolts = 3300;
  backend.add(&unlisted);
  backend.add(&adapter);
  MapHelper helper;
  CoreHelpers arm;
  USBTarget t(&helper, &arm);
  EXPECT_EQ(t.connections(), QStringList{"0000AB12"}) << "only the six product ids count";
  t.connect(QString(), true);
  EXPECT_EQ(t.modelInformation(), m.model);
  EXPECT_EQ(t.connectedSerialNumber(), "0000AB12");
  // The serial number text is read as hexadecimal: "0000AB12" gives 0xAB12.
  EXPECT_EQ(t.serialNumberValue(), 0xAB12u);
  EXPECT_EQ(t.targetVoltage(), m.voltage);
  EXPECT_TRUE(t.interfaceInformation().startsWith("Firmware")) << t.interfaceInformation().toStdString();
  EXPECT_TRUE(names(t).contains("target_voltage"));
  runThrough(t, adapter.device);
  t.disconnect();
  EXPECT_EQ(t.modelInformation(), m.model) << "the model text stays";
  EXPECT_TRUE(t.connectedSerialNumber().isEmpty());
  EXPECT_EQ(t.targetVoltage(), "Not Available");
  EXPECT_FALSE(names(t).contains("target_voltage"));
  EXPECT_TRUE(names(t).contains("adaptiveClocking"));
  EXPECT_TRUE(unlisted.device.opcodes.empty()) << "the unlisted product was never spoken to";
  // Compares the two counts instead of a fixed number, so the check holds however often the
  // interface opened the adapter.
  EXPECT_EQ(adapter.opens, adapter.closes);
}

// GoogleTest allows only letters, digits and underscores in these suffixes, and they must be
// unique. The model text has spaces, so the separate name field is used.
INSTANTIATE_TEST_SUITE_P(Models, ZephConnectUSBTarget,
                         ::testing::Values(Model{4, 2, 16, "ZephConnect Lite", "3.300 V", "Lite"},
                                           Model{6, 2, 9, "ZephConnect", "Not Available", "Current29"},
                                           Model{16, 3, 0, "ZephConnect Pro", "3.300 V", "Pro"},
                                           Model{3, 2, 16, "ZephConnect Classic", "3.300 V", "Classic"}),
                         [](const ::testing::TestParamInfo<Model> &i) { return std::string(i.param.name); });

TEST(ZephConnectUSBTargetInterface, MessagesAUserCanActOn)
{
  MapHelper helper;
  CoreHelpers arm;
  {
    // The inner scope ends this empty backend before the one with an adapter is made.
    FakeUsbBackend none;
    USBTarget t(&helper, &arm);
    try {
      t.connect(QString(), true);
      // FAIL returns from the test function instead of throwing, so the catch below cannot swallow
      // it. It is reached only when connect wrongly succeeds.
      FAIL();
    } catch (const HException &e) {
      EXPECT_EQ(e.message, "No USB ZephConnects are attached");
    }
  }
  FakeUsbBackend backend;
  ZephConnectUsbDevice adapter(4, "A1", 2, 16);
  backend.add(&adapter);
  USBTarget t(&helper, &arm);
  try {
    t.connect(QStringLiteral("B2"), true);
    FAIL();
  } catch (const HException &e) {
    EXPECT_EQ(e.message, "No USB ZephConnects are attached that have the serial number \"B2\"");
  }
  EXPECT_FALSE(t.isConnected());
  // An adapter the user may not open: the udev hint.
  adapter.permissionDenied = true;
  try {
    t.connect(QString(), true);
    FAIL();
  } catch (const HException &e) {
    EXPECT_NE(e.message.find("permission denied"), std::string::npos) << e.message;
    EXPECT_NE(e.message.find("udev"), std::string::npos) << e.message;
  }
}

TEST(ZephConnectUSBTargetInterface, OldestModelRefusesACortexM)
{
  FakeUsbBackend backend;
  AncientZephConnectDevice adapter("ANC");
  backend.add(&adapter);
  MapHelper helper;
  CoreHelpers arm;
  USBTarget t(&helper, &arm);
  try {
    t.connect(QString(), true);
    FAIL();
  } catch (const HException &e) {
    EXPECT_EQ(e.message, "The selected ZephConnect does not support this debug interface");
  }
  // The model text is already known although connect threw: the adapter was identified before its
  // debug interface was refused.
  EXPECT_EQ(t.modelInformation(), "ZephConnect Ancient");
  EXPECT_FALSE(t.isConnected());
  EXPECT_EQ(adapter.opens, adapter.closes) << "the adapter was closed";
  // A firmware of another kind.
  AncientZephConnectDevice other("ANC2", 5);
  FakeUsbBackend second;
  second.add(&other);
  try {
    // Uses the same interface object again, so this also shows that a refused connect does not
    // block a later one.
    t.connect(QString(), true);
    FAIL();
  } catch (const HException &e) {
    EXPECT_EQ(e.message, "ZephConnect not running ARM version of firmware");
  }
}

TEST(ZephConnectUSBTargetInterface, AutoClockingFallsBackToAFixedClock)
{
  struct Case
  {
    uint16_t product;
    bool rtck;
    const char *mode;
    // Whether openAdapter succeeds, and whether adaptive clocking is on afterwards. Without RTCK,
    // "Auto" opens with a fixed clock, while "Yes" insists on adaptive clocking and throws.
    bool opens, active;
  } cases[] = {
    {16, false, "Auto", true, false}, {16, true, "Auto", true, true},  {4, false, "Auto", true, false},
    {4, true, "Auto", true, true},    {16, false, "Yes", false, false}, {4, false, "No", true, false},
  };
  for (const Case &c : cases) {
    FakeUsbBackend backend;
    ZephConnectUsbDevice adapter(c.product, "C1", 3, 0);
    adapter.device.rtckFollows = c.rtck;
    backend.add(&adapter);
    MapHelper helper;
    CoreHelpers arm;
    arm.core = 8; // ARM926EJ-S: needs RTCK
    USBTarget t(&helper, &arm);
    t.setAdaptiveClocking(c.mode);
    const std::string what = std::to_string(c.product) + " " + c.mode + (c.rtck ? " rtck" : "");
    try {
      t.openAdapter(true, false);
      EXPECT_TRUE(c.opens) << what;
    } catch (const HException &e) {
      EXPECT_FALSE(c.opens) << what << ": " << e.message;
      // Searching backwards from position 0 can match only at the start, so this is a prefix test
      // and further text may follow the message.
      EXPECT_EQ(e.message.rfind("The RTCK signal is not responding, disable \"Adaptive Clocking\" mode.", 0), 0u);
    }
    EXPECT_EQ(t.adaptiveClockingActive, c.active) << what;
    ARMDConfig config;
    t.fillAdapterConfiguration(&config);
    // Under "Auto" the flag follows what the adapter achieved; under "Yes" it follows the setting.
    // In the {16, false, "Yes"} case the open threw and active is false, but the flag is still
    // set.
    EXPECT_EQ((config.configFlags & ARMD_AdaptiveClock) != 0, c.active || std::string(c.mode) == "Yes") << what;
    t.closeAdapter();
  }
  // A Cortex-M under "Auto" never asks for adaptive clocking.
  MapHelper helper;
  CoreHelpers arm;
  USBTarget t(&helper, &arm);
  ARMDConfig config;
  // Forced on so that the check below proves the core type keeps the flag clear, not merely that
  // no adapter was opened.
  t.adaptiveClockingActive = true;
  t.fillAdapterConfiguration(&config);
  EXPECT_EQ(config.configFlags & ARMD_AdaptiveClock, 0u);
}

TEST(ZephConnectNetworkTargetInterface, ConnectsThroughTheLoopbackServer)
{
  ZephConnectDeviceModel device(2, 16);
  ZephConnectNetworkServer server(&device);
  server.start();
  MapHelper helper;
  CoreHelpers arm;
  ARMNetworkZephConnectTargetInterface t(&helper, &arm);
  EXPECT_EQ(t.host(), "localhost");
  EXPECT_EQ(t.port(), 19021);
  t.setHost(QStringLiteral("127.0.0.1"));
  // The port is the one the server actually bound, so it is read after start().
  t.setPort(server.boundPort());
  EXPECT_EQ(t.implementation(), "morvalen_hardware");
  t.connect(QString(), true);
  runThrough(t, device);
  EXPECT_EQ(t.interfaceVersion(), "2.16");
  t.disconnect();
  server.finish();
  EXPECT_FALSE(device.refused) << device.refusal;
  // Nobody listening.
  t.setPort(1);
  try {
    t.connect(QString(), true);
    FAIL();
  } catch (const HException &e) {
    // The host, the port and the system's reason.
    EXPECT_EQ(e.message, "Cannot open target interface: unable to connect to 127.0.0.1 port 1 (" +
                             std::string(std::strerror(ECONNREFUSED)) + ")");
  }
}

// ---- SWO and the sampling query over the USB interface -------------------------------------------

namespace {
// Returns a marker text for a missing property, so a failed comparison shows that it was absent
// rather than empty.
QString propertyText(TargetInterface &t, const char *name)
{
  PropertyValueList list;
  t.propertyValues(list);
  for (int i = 0; i < list.count(); ++i)
    if (list.at(i)->propertyClass()->name() == QLatin1String(name))
      return list.at(i)->propertyValue();
  return QStringLiteral("(no such property)");
}
} // namespace

// The adapter's own "SWO Speed", when set, is the speed asked of it in
// place of the target's baud rate: the grant and the TPIU's prescaler
// (SWO = TRACECLKIN / (ACPR + 1)) follow it.
TEST(ZephConnectUSBTargetInterface, TheAdaptersSWOSpeedIsTheSpeedAsked)
{
  FakeUsbBackend backend;
  ZephConnectUsbDevice adapter(4, "0000AB12", 2, 16);
  adapter.device.capabilities |= ZC_CapSWO;
  // Three different speeds show which one was used: the target asks for 2000000, the probe allows
  // 1000000 and the adapter's setting is 500000.
  adapter.device.swoMaximumSpeed = 1000000;
  backend.add(&adapter);
  MapHelper helper;
  helper.properties["arm_target_trace_interface_type"] = "SWO";
  helper.properties["arm_target_trace_SWO_speed"] = "2000000";
  helper.properties["arm_target_dwt_PC_sampling_enable"] = "1024";
  CoreHelpers arm;
  USBTarget t(&helper, &arm);
  {
    PropertyValueList list;
    t.propertyValues(list);
    bool set = false;
    for (int i = 0; i < list.count(); ++i)
      if (list.at(i)->propertyClass()->name() == QLatin1String("swoSpeed")) {
        // Set through the list entry, before connect. The list is destroyed at the end of this
        // block, so the value must have reached the interface itself.
        list.at(i)->setPropertyValue(QStringLiteral("500000"));
        set = true;
      }
    ASSERT_TRUE(set) << "the adapter lists SWO Speed";
  }
  t.connect(QString(), true);
  t.setStepMode(1, 0);
  t.reset(true, false);
  t.goFrom(false, 0);
  int stopped = 0;
  // Polling lets the modelled core run between go and stop.
  t.isStopped(&stopped, nullptr);
  t.stop();
  EXPECT_EQ(adapter.device.swoSpeed, 500000u) << "granted as asked (under the probe's maximum)";
  EXPECT_EQ(propertyText(t, "currentSwoSpeed"), "500000");
  uint32_t acpr = 0;
  ASSERT_TRUE(adapter.device.model.readWord(CortexMDebugModel::TPIU_ACPR, acpr));
  // 50000000 / 500000 - 1 = 99. Had the target's rate been asked and cut to the probe's maximum,
  // it would be 49.
  EXPECT_EQ(acpr, 50000000u / 500000u - 1);
  t.disconnect();
}

// The DWT's PC samples go out through the model's TPIU, the adapter
// captures them at the speed it grants, and the interface decodes them
// back into the samples the model sent.
TEST(ZephConnectUSBTargetInterface, SWOCarriesThePCSamplesAtTheGrantedSpeed)
{
  FakeUsbBackend backend;
  ZephConnectUsbDevice adapter(4, "0000AB12", 2, 16);
  adapter.device.capabilities |= ZC_CapSWO;
  adapter.device.swoMaximumSpeed = 1000000; // 2 MBd asked, 1 MBd granted
  backend.add(&adapter);
  MapHelper helper;
  helper.properties["arm_target_trace_interface_type"] = "SWO";
  helper.properties["arm_target_trace_SWO_speed"] = "2000000";
  helper.properties["arm_target_dwt_PC_sampling_enable"] = "1024";
  CoreHelpers arm;
  USBTarget t(&helper, &arm);
  t.connect(QString(), true);
  t.setStepMode(1, 0); // the debugger enables trace
  t.reset(true, false);
  t.goFrom(false, 0);
  // Each poll lets the core run further and produce samples; a halt here would end the sampling
  // early.
  for (int i = 0; i < 6; ++i) {
    int stopped = 0;
    t.isStopped(&stopped, nullptr);
    ASSERT_EQ(stopped, 0);
  }
  t.stop();
  // The TPIU runs at the granted speed: 50 MHz / 1 MBd - 1.
  uint32_t acpr = 0, sppr = 0;
  ASSERT_TRUE(adapter.device.model.readWord(CortexMDebugModel::TPIU_ACPR, acpr));
  ASSERT_TRUE(adapter.device.model.readWord(CortexMDebugModel::TPIU_SPPR, sppr));
  EXPECT_EQ(acpr, 49u);
  // In the TPIU, 2 selects the NRZ (UART) form of SWO.
  EXPECT_EQ(sppr, 2u);
  EXPECT_EQ(propertyText(t, "currentSwoSpeed"), "1000000");
  EXPECT_EQ(propertyText(t, "currentTraceBufferSize"), "4096");
  t.decodeTrace();
  std::vector<uint32_t> decoded;
  // Takes records until none is left. Bit 0 is cleared before the addresses are compared with the
  // model's.
  while (const SimulatorTraceRecord *r = t.nextPCSample())
    decoded.push_back(r->word[1] & ~1u);
  const std::vector<uint32_t> &sent = adapter.device.model.sampledPCs();
  // Without a minimum, two empty lists would compare equal and the test would prove nothing.
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(decoded, sent);
  // Checks only that each opcode was sent at least once, not the order or the number.
  for (uint8_t op : {ZC_SWOStart, ZC_SWOCommandE, ZC_SWOAvailable, ZC_SWORead, ZC_SWOCommandF})
    EXPECT_TRUE(std::find(adapter.device.opcodes.begin(), adapter.device.opcodes.end(), op) !=
                adapter.device.opcodes.end())
        << "opcode " << int(op);
  t.disconnect();
  EXPECT_FALSE(adapter.device.swoRunning) << "the capture stops with the session";
  EXPECT_FALSE(adapter.device.refused) << adapter.device.refusal;
}

// The sampling query asks nothing of the core while the interface is not
// connected or the adapter's status exchange fails.
TEST(ZephConnectUSBTargetInterface, SamplingQueryOnlyWhileTheAdapterAnswers)
{
  FakeUsbBackend backend;
  ZephConnectUsbDevice adapter(4, "0000AB12", 2, 16);
  backend.add(&adapter);
  MapHelper helper;
  CoreHelpers arm;
  USBTarget t(&helper, &arm);
  EXPECT_EQ(t.counterValue(), 0u);
  EXPECT_TRUE(adapter.device.opcodes.empty()) << "not connected: nothing sent";
  t.connect(QString(), true);
  t.reset(true, false); // the cycle counter on
  t.goFrom(false, 0);
  int stopped = 0;
  t.isStopped(&stopped, nullptr); // the core runs a while
  const uint64_t running = t.counterValue();
  EXPECT_GT(running, 0u) << "the cycle counter of the running core";
  // Makes the status exchange fail while the core keeps running, so the 0 below comes from the
  // adapter's answer and not from a stopped counter.
  adapter.device.status = -2;
  const size_t before = adapter.device.opcodes.size();
  EXPECT_EQ(t.counterValue(), 0u);
  // Exactly one more opcode: the query gives up after the failed status request and does not go on
  // to the core.
  ASSERT_EQ(adapter.device.opcodes.size(), before + 1);
  EXPECT_EQ(adapter.device.opcodes.back(), ZC_Status) << "only the status request went";
  // With the status good again the counter reads as before, so one failed query leaves nothing
  // behind.
  adapter.device.status = 0;
  EXPECT_GT(t.counterValue(), 0u);
  t.stop();
  t.disconnect();
}
