// The FT2232 adapters over the fake USB backend: an MPSSE interpreter in
// front of the debug wire model stands for the chip.  Every row of the
// adapter table connects over JTAG, moves memory and runs the core; the
// driver's command bytes for clocks, scans and speeds are the MPSSE
// commands of the stated operations.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "ARMTargetInterfaceHelperFunctions.h"
#include "AddressRangeList.h"
#include "AmontecJTAGkeyTargetInterface.h"
#include "FT2232Operations.h"
#include "GenericFT2232TargetInterface.h"
#include "HException.h"
#include "HolvardTargetInterface.h"
#include "MPSSEDeviceModel.h"
#include "OlimexARMUSBTargetInterface.h"
#include "TargetTestSupport.h"
#include "TarvikFT2232TargetInterface.h"
#include "XverveSignalyzerHTargetInterface.h"

namespace {

class CoreHelpers : public ARMTargetInterfaceHelperFunctions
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
    ranges.addRange(0x20000000u, 0x2000FFFFu, AddressRange::ReadWrite, false);
  }
};

using Maker = std::function<FTD2xxARMTargetInterface *(TargetInterfaceHelperFunctions *, ARMTargetInterfaceHelperFunctions *)>;

struct AdapterRow
{
  const char *name;
  uint16_t vendor, product;
  Maker make;
  uint16_t outputValue; // after the open-drain rewrite with the defaults
};

class FT2232Row : public ::testing::TestWithParam<AdapterRow>
{
};

QString errorOf(const std::function<void()> &f)
{
  try {
    f();
  } catch (const HException &e) {
    return QString::fromStdString(e.message);
  }
  return QStringLiteral("(no exception)");
}

std::vector<uint8_t> bytesAfter(const std::vector<uint8_t> &all, size_t from)
{
  return std::vector<uint8_t>(all.begin() + long(from), all.end());
}

} // namespace

TEST_P(FT2232Row, ConnectsOverJTAGMovesMemoryAndRuns)
{
  const AdapterRow r = GetParam();
  FakeUsbBackend backend;
  MPSSEDeviceModel chip(r.vendor, r.product, "FT000042");
  backend.add(&chip);
  MapHelper helper;
  CoreHelpers arm;
  std::unique_ptr<FTD2xxARMTargetInterface> t(r.make(&helper, &arm));
  // The cable's reset wiring as the row (after its rewrite) says.
  t->adjustPinConfiguration();
  const FT2232Pins p = t->pins();
  chip.srstPins = p.srstMask;
  chip.srstActiveHigh = p.srstXORMask;
  chip.trstPins = p.trstMask;
  chip.trstActiveHigh = p.trstXORMask;
  EXPECT_EQ(p.outputValue, r.outputValue);
  t->connect(QString(), true);
  ASSERT_TRUE(t->isConnected());
  EXPECT_EQ(t->connectedSerialNumber(), "FT000042");
  EXPECT_EQ(chip.bitMode, 2) << "MPSSE mode";
  ASSERT_GE(chip.pinWrites.size(), 2u);
  EXPECT_EQ(chip.pinWrites[0], (std::vector<uint8_t>{0x80, uint8_t(p.outputValue), uint8_t(p.outputDirection)}));
  EXPECT_EQ(chip.pinWrites[1], (std::vector<uint8_t>{0x82, uint8_t(p.outputValue >> 8), uint8_t(p.outputDirection >> 8)}));
  EXPECT_EQ(chip.badCommands, 0);
  EXPECT_FALSE(chip.wire.swd());
  EXPECT_TRUE(chip.model.halted());
  std::vector<unsigned char> data(300);
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<unsigned char>(i * 11 + 5);
  t->writeBytes(0x20000102u, unsigned(data.size()), data.data());
  std::vector<unsigned char> inModel(data.size());
  ASSERT_TRUE(chip.model.readBytes(0x20000102u, uint32_t(inModel.size()), inModel.data()));
  EXPECT_EQ(inModel, data);
  std::vector<unsigned char> back(data.size());
  t->readBytes(0x20000102u, unsigned(back.size()), back.data());
  EXPECT_EQ(back, data);
  t->go();
  EXPECT_FALSE(chip.model.halted());
  t->stop();
  EXPECT_TRUE(chip.model.halted());
  t->disconnect();
  ASSERT_GE(chip.pinWrites.size(), 2u);
  const size_t n = chip.pinWrites.size();
  EXPECT_EQ(chip.pinWrites[n - 2], (std::vector<uint8_t>{0x80, uint8_t(p.disconnectedOutputValue),
                                                          uint8_t(p.disconnectedOutputDirection)}));
  EXPECT_EQ(chip.pinWrites[n - 1], (std::vector<uint8_t>{0x82, uint8_t(p.disconnectedOutputValue >> 8),
                                                          uint8_t(p.disconnectedOutputDirection >> 8)}));
  EXPECT_EQ(chip.badCommands, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Adapters, FT2232Row,
    ::testing::Values(
        AdapterRow{"Generic", 0x0403, 0x6010,
                   [](auto *h, auto *a) { return new GenericFT2232TargetInterface(h, a); }, 0x0C08},
        AdapterRow{"TarvikFT2232", 0x0403, 0x6010,
                   [](auto *h, auto *a) { return new TarvikFT2232TargetInterface(h, a); }, 0x0308},
        AdapterRow{"XverveSignalyzerH", 0x0403, 0xBCA2,
                   [](auto *h, auto *a) { return new XverveSignalyzerHTargetInterface(h, a); }, 0x1208},
        AdapterRow{"AmontecJTAGkey", 0x0403, 0xCFF8,
                   [](auto *h, auto *a) { return new AmontecJTAGkeyTargetInterface(h, a); }, 0x0908},
        AdapterRow{"OlimexOCD", 0x15BA, 0x002B,
                   [](auto *h, auto *a) {
                     return new OlimexARMUSBTargetInterface(h, a, "0x0003;0x002B", "Olimex ARM-USB-OCD");
                   },
                   0x0108},
        AdapterRow{"OlimexTiny", 0x15BA, 0x0004,
                   [](auto *h, auto *a) {
                     return new OlimexARMUSBTargetInterface(h, a, "0x0004;0x002A", "Olimex ARM-USB-TINY");
                   },
                   0x0108},
        AdapterRow{"Holvard", 0x0403, 0x6010, [](auto *h, auto *a) { return new HolvardTargetInterface(h, a); }, 0x0708}),
    [](const ::testing::TestParamInfo<AdapterRow> &info) { return std::string(info.param.name); });

TEST(FT2232, NoDeviceMessagesAndTheOpenDrainRewrite)
{
  FakeUsbBackend backend;
  MapHelper helper;
  CoreHelpers arm;
  GenericFT2232TargetInterface generic(&helper, &arm);
  EXPECT_EQ(errorOf([&] { generic.connect(QString(), true); }),
            "No USB devices with a VID of 0x0403 and a PID of 0x6001/0x6010/0x6011/0x6014 attached");
  OlimexARMUSBTargetInterface olimex(&helper, &arm, "0x0003;0x002B", "Olimex ARM-USB-OCD");
  EXPECT_EQ(errorOf([&] { olimex.connect(QString(), true); }), "No Olimex ARM-USB-OCD devices are attached");
  // nTRST push-pull (the default): pin 0x0100, set in the output value,
  // and the rewritten values stay.
  MPSSEDeviceModel chip(0x15BA, 0x0003, "OL1");
  backend.add(&chip);
  chip.srstPins = 0x0200;
  chip.srstActiveHigh = 0x0200;
  olimex.connect(QString(), true);
  EXPECT_EQ(olimex.pin(3), 0x0100);
  EXPECT_EQ(olimex.pin(0) & 0x0100, 0x0100);
  olimex.disconnect();
  EXPECT_EQ(olimex.pin(3), 0x0100);
  olimex.setOption("trstOpenDrain", "Yes");
  olimex.adjustPinConfiguration();
  EXPECT_EQ(olimex.pin(3), 0x0400);
  EXPECT_EQ(olimex.pin(0) & 0x0500, 0x0400);
}

TEST(FT2232, DriverCommandBytes)
{
  for (uint16_t bcd : {uint16_t(0x0500), uint16_t(0x0700)}) {
    SCOPED_TRACE(bcd);
    FakeUsbBackend backend;
    MPSSEDeviceModel chip(0x0403, 0x6010, "S1", bcd);
    backend.add(&chip);
    ARMDState s;
    ARMDConfig config;
    FT2232Pins pins = GenericFT2232TargetInterface::row.pins;
    installFT2232Operations(&s, &config, 0x0403, 0x6010, QString(), pins, 0);
    // No SWD masks and no nTRST inversion: enable = nTRST pin plus TDI.
    EXPECT_EQ(ft2232Pins(&s).swdEnableMask, 0x0402);
    EXPECT_EQ(ft2232Pins(&s).swdEnableXORMask, 0x0400);
    EXPECT_EQ(ft2232Pins(&s).swdDirectionMask, 0x0008);
    ASSERT_EQ(s.operations.ARMD_open(&s, nullptr, &config, nullptr), 1);
    const bool fast = bcd == 0x0700;
    EXPECT_EQ(s.operations.ARMD_maxScanBits(&s), fast ? 8192 : 1024);
    EXPECT_EQ(s.pipelineIdleClocks, fast ? 48 : 16);
    EXPECT_FALSE(chip.divideBy5 && fast) << "the divide-by-5 is switched off on a high-speed chip";
    s.operations.ARMD_setSpeed(&s, 1000000);
    s.operations.ARMD_flush(&s);
    EXPECT_EQ(chip.divisor, fast ? 29u : 5u);
    s.operations.ARMD_setSpeed(&s, 0);
    s.operations.ARMD_flush(&s);
    EXPECT_EQ(chip.divisor, fast ? 0xFFFFu : 0xFFFFu);
    // TDI and TMS levels go out with the next clock only.
    size_t before = chip.commands.size();
    s.operations.ARMD_setTDI(&s, 1);
    s.operations.ARMD_setTMS(&s, 1);
    s.operations.ARMD_flush(&s);
    EXPECT_EQ(chip.commands.size(), before);
    s.operations.ARMD_resetTAP(&s);
    s.operations.ARMD_runTestIdle(&s);
    s.operations.ARMD_flush(&s);
    // A 4-bit instruction scan: into Shift-IR, three bits, the last with
    // TMS 1, to Update.  The JTAG-DP captures 0b0001.
    before = chip.commands.size();
    const uint8_t tdi[1] = {0x70}; // IDCODE 1110, its low bit shifted first
    uint8_t tdo[1] = {0xFF};
    s.operations.ARMD_shiftInOut2(&s, 4, 1, tdi, tdo, 1);
    s.operations.ARMD_flush(&s);
    EXPECT_EQ(bytesAfter(chip.commands, before), (std::vector<uint8_t>{0x4B, 0x3B, 0x6B}));
    EXPECT_EQ(tdo[0] & 0xF0, 0x80) << "capture 0001 shifted out LSB first";
    EXPECT_EQ(chip.wire.instruction(), 0xEu);
    s.operations.ARMD_runTestIdle(&s);
    EXPECT_EQ(s.operations.ARMD_readDR32(&s), DebugWireModel::jtagIdcode);
    // cycleTCK in pieces of seven.
    before = chip.commands.size();
    const uint64_t clocks = chip.clocks;
    s.operations.ARMD_cycleTCK(&s, 20);
    s.operations.ARMD_flush(&s);
    EXPECT_EQ(chip.commands.size() - before, 3u);
    EXPECT_EQ(chip.clocks - clocks, 20u);
    EXPECT_EQ(chip.badCommands, 0);
    EXPECT_EQ(s.operations.ARMD_close(&s), 1);
    EXPECT_EQ(s.operations.ARMD_close(&s), 0) << "after the close the link is gone";
  }
}

// Two adapters in one process: each connection's last TDO sample is its
// own.  A stands in Shift-DR with the IDCODE's bit 0 (1) sampled, B three
// bits further on bit 3 (0).
TEST(FT2232, EachConnectionKeepsItsOwnTDOSample)
{
  FakeUsbBackend backend;
  MPSSEDeviceModel chipA(0x0403, 0x6010, "SA", 0x0700), chipB(0x0403, 0x6010, "SB", 0x0700);
  backend.add(&chipA);
  backend.add(&chipB);
  ARMDState a, b;
  ARMDConfig config;
  const FT2232Pins pins = GenericFT2232TargetInterface::row.pins;
  installFT2232Operations(&a, &config, 0x0403, 0x6010, "SA", pins, 0);
  installFT2232Operations(&b, &config, 0x0403, 0x6010, "SB", pins, 0);
  ASSERT_EQ(a.operations.ARMD_open(&a, nullptr, &config, nullptr), 1);
  ASSERT_EQ(b.operations.ARMD_open(&b, nullptr, &config, nullptr), 1);
  auto toShiftDR = [](ARMDState &s) {
    s.operations.ARMD_resetTAP(&s);
    for (int tms : {0, 1, 0, 0}) {
      s.operations.ARMD_setTMS(&s, tms);
      s.operations.ARMD_clockTCK(&s);
    }
  };
  toShiftDR(a);
  a.operations.ARMD_clockTCK(&a);
  ASSERT_EQ(a.operations.ARMD_getTDO(&a), int(DebugWireModel::jtagIdcode & 1));
  toShiftDR(b);
  for (int i = 0; i < 4; ++i)
    b.operations.ARMD_clockTCK(&b);
  EXPECT_EQ(b.operations.ARMD_getTDO(&b), int((DebugWireModel::jtagIdcode >> 3) & 1));
  EXPECT_EQ(a.operations.ARMD_getTDO(&a), int(DebugWireModel::jtagIdcode & 1)) << "A's sample is still A's";
  EXPECT_EQ(a.operations.ARMD_close(&a), 1);
  EXPECT_EQ(b.operations.ARMD_close(&b), 1);
}

// Over SWD: the cable's SWD wiring on the interpreter (TDI drives SWDIO
// through the buffer the direction pin turns, TDO reads the line), the SW-DP
// of the wire model behind it.  The adapters whose rows name an nTRST pin
// take it as the SWD enable, the TMS pin as the direction, as the driver's
// defaults say; the debug port answers with the SW-DP's IDCODE, memory
// moves both ways, the core stops and runs.
class FT2232SWDRow : public ::testing::TestWithParam<AdapterRow>
{
};

TEST_P(FT2232SWDRow, ConnectsOverSWDMovesMemoryAndRuns)
{
  const AdapterRow r = GetParam();
  FakeUsbBackend backend;
  MPSSEDeviceModel chip(r.vendor, r.product, "FT000043");
  backend.add(&chip);
  MapHelper helper;
  helper.properties[QStringLiteral("arm_target_interface_type")] = QStringLiteral("SWD");
  CoreHelpers arm;
  std::unique_ptr<FTD2xxARMTargetInterface> t(r.make(&helper, &arm));
  t->adjustPinConfiguration();
  const FT2232Pins p = t->pins();
  ASSERT_NE(p.trstMask, 0) << "a row without an nTRST pin has no SWD enable by default";
  chip.srstPins = p.srstMask;
  chip.srstActiveHigh = p.srstXORMask;
  chip.swdWiring = true;
  chip.swdEnablePins = p.trstMask;
  chip.swdEnableXOR = p.trstXORMask == 0 ? p.trstMask : 0;
  chip.swdDirectionPins = 0x0008;
  t->prepareConnection();
  const QString error = errorOf([&] { t->connect(QString(), true); });
  ASSERT_TRUE(t->isConnected()) << error.toStdString();
  EXPECT_TRUE(chip.wire.swd()) << "the JTAG-to-SWD sequence reached the wire";
  EXPECT_EQ(chip.badCommands, 0);
  EXPECT_TRUE(chip.model.halted());
  ARMDState *s = &t->engine;
  s->operations.ARMD_selectPort(s, 0);
  uint32_t idcode = 0;
  ASSERT_EQ(s->operations.ARMD_readPortRegister(s, 0, 0, &idcode), 1);
  EXPECT_EQ(idcode, DebugWireModel::swdIdcode);
  // The memory operations find the access port selected, as they left it.
  s->operations.ARMD_selectPort(s, 1);
  const QString failure = errorOf([&] {
    std::vector<unsigned char> data(300);
    for (size_t i = 0; i < data.size(); ++i)
      data[i] = static_cast<unsigned char>(i * 13 + 7);
    t->writeBytes(0x20000102u, unsigned(data.size()), data.data());
    std::vector<unsigned char> inModel(data.size());
    ASSERT_TRUE(chip.model.readBytes(0x20000102u, uint32_t(inModel.size()), inModel.data()));
    EXPECT_EQ(inModel, data);
    std::vector<unsigned char> back(data.size());
    t->readBytes(0x20000102u, unsigned(back.size()), back.data());
    EXPECT_EQ(back, data);
    t->go();
    EXPECT_FALSE(chip.model.halted());
    t->stop();
    EXPECT_TRUE(chip.model.halted());
  });
  EXPECT_EQ(failure, QStringLiteral("(no exception)"));
  t->disconnect();
  EXPECT_EQ(chip.badCommands, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Adapters, FT2232SWDRow,
    ::testing::Values(
        AdapterRow{"Generic", 0x0403, 0x6010,
                   [](auto *h, auto *a) { return new GenericFT2232TargetInterface(h, a); }, 0x0C08},
        AdapterRow{"TarvikFT2232", 0x0403, 0x6010,
                   [](auto *h, auto *a) { return new TarvikFT2232TargetInterface(h, a); }, 0x0308},
        AdapterRow{"OlimexOCD", 0x15BA, 0x002B,
                   [](auto *h, auto *a) {
                     return new OlimexARMUSBTargetInterface(h, a, "0x0003;0x002B", "Olimex ARM-USB-OCD");
                   },
                   0x0108},
        AdapterRow{"Holvard", 0x0403, 0x6010, [](auto *h, auto *a) { return new HolvardTargetInterface(h, a); }, 0x0708}),
    [](const ::testing::TestParamInfo<AdapterRow> &info) { return std::string(info.param.name); });

// A cable without the SWD wiring: TDO does not follow TDI, the driver's
// loop-back test fails and the connection is refused, never run blind.
TEST(FT2232, ACableWithoutSWDWiringIsRefused)
{
  FakeUsbBackend backend;
  MPSSEDeviceModel chip(0x0403, 0x6010, "FT000044");
  backend.add(&chip);
  MapHelper helper;
  helper.properties[QStringLiteral("arm_target_interface_type")] = QStringLiteral("SWD");
  CoreHelpers arm;
  GenericFT2232TargetInterface t(&helper, &arm);
  t.prepareConnection();
  const QString error = errorOf([&] { t.connect(QString(), true); });
  EXPECT_EQ(error, QStringLiteral("SWD adapter not detected"));
  EXPECT_FALSE(t.isConnected());
}

// "adiv5_fast_delay_cycles" from a target script: the idle clocks after
// each queued access become the number given, and a queued memory read
// takes that many more clocks per access.
TEST(FT2232, TheFastDelayCyclesPropertySetsTheIdleClocksOfQueuedAccesses)
{
  FakeUsbBackend backend;
  MPSSEDeviceModel chip(0x0403, 0x6010, "FT000045");
  backend.add(&chip);
  MapHelper helper;
  CoreHelpers arm;
  GenericFT2232TargetInterface t(&helper, &arm);
  helper.target = &t; // "TargetInterface" in the scripts
  t.adjustPinConfiguration();
  chip.srstPins = t.pins().srstMask;
  chip.srstActiveHigh = t.pins().srstXORMask;
  chip.trstPins = t.pins().trstMask;
  chip.trstActiveHigh = t.pins().trstXORMask;
  t.prepareConnection();
  t.connect(QString(), true);
  ASSERT_TRUE(t.isConnected());
  const int before = t.engine.pipelineIdleClocks;
  ASSERT_NE(before, 200);
  std::vector<unsigned char> bytes(256);
  auto clocksOfARead = [&] {
    const uint64_t start = chip.clocks;
    t.readBytes(0x20000000u, unsigned(bytes.size()), bytes.data());
    return chip.clocks - start;
  };
  const uint64_t shortDelay = clocksOfARead();
  helper.properties[QStringLiteral("target_reset_script")] =
      QStringLiteral("TargetInterface.setDebugInterfaceProperty(\"adiv5_fast_delay_cycles\", 200); 1");
  t.prepareConnection();
  t.reset(true, false);
  EXPECT_EQ(t.engine.pipelineIdleClocks, 200);
  const uint64_t longDelay = clocksOfARead();
  // At least one queued access of the read, each idling 200 - before more.
  EXPECT_GE(longDelay, shortDelay + uint64_t(200 - before)) << shortDelay << " " << longDelay;
  // Other names still go to the debug interface, which refuses them.
  helper.properties[QStringLiteral("target_reset_script")] =
      QStringLiteral("TargetInterface.setDebugInterfaceProperty(\"no_such\", 1); 1");
  t.prepareConnection();
  EXPECT_NE(errorOf([&] { t.reset(true, false); }).indexOf("cannot set debug interface property : no_such"), -1);
  t.disconnect();
}
