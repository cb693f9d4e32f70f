// The Traxel probe over the fake USB backend: its JTAG sequences on the
// debug wire model, a version reply longer than the reply area, and the
// target interface connecting and moving memory.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "ARMTargetInterfaceHelperFunctions.h"
#include "AddressRangeList.h"
#include "HException.h"
#include "TargetTestSupport.h"
#include "TarvikDruvanTraxelTargetInterface.h"
#include "TraxelDeviceModel.h"
#include "TraxelOperations.h"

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
UsbDeviceInfo traxel()
{
  UsbDeviceInfo d;
  d.vendorId = 0xE7B2;
  d.productId = 0x0101;
  return d;
}
} // namespace

TEST(Traxel, SequencesCyclesAndALongVersionReply)
{
  FakeUsbBackend backend;
  TraxelDeviceModel probe("TX1");
  probe.version = std::string(600, 'v');
  backend.add(&probe);
  ARMDState s;
  ARMDConfig config;
  installTraxelOperations(&s, &config, traxel());
  ASSERT_EQ(s.operations.ARMD_open(&s, nullptr, &config, nullptr), 1);
  EXPECT_EQ(Traxel_version(&s), std::string(TraxelVersionLimit, 'v')) << "kept to the reply area";
  EXPECT_EQ(probe.refusals, 0) << "the rest of the long reply was consumed, the stream stays in step";
  EXPECT_EQ(probe.commands.back(), 0x01);
  // cycleTCK(20): three sequences of 7, 7 and 6 clocks.
  probe.sequenceLengths.clear();
  s.operations.ARMD_cycleTCK(&s, 20);
  EXPECT_EQ(probe.sequenceLengths, (std::vector<int>{7, 7, 6}));
  // The IDCODE through an instruction and a data scan of the TAP model.
  const size_t before = probe.commands.size();
  s.operations.ARMD_setSpeed(&s, 1000000);
  EXPECT_EQ(probe.commands.size(), before) << "the speed never reaches the probe";
  s.operations.ARMD_resetTAP(&s);
  s.operations.ARMD_runTestIdle(&s);
  probe.sequenceLengths.clear();
  const uint8_t ir[1] = {0x70};
  uint8_t captured[1] = {0};
  s.operations.ARMD_shiftInOut(&s, 4, 1, ir, captured, 1);
  EXPECT_EQ(probe.sequenceLengths, std::vector<int>{9});
  EXPECT_EQ(captured[0] & 0xF0, 0x80) << "the JTAG-DP captures 0001";
  EXPECT_EQ(probe.wire.instruction(), 0xEu);
  EXPECT_EQ(s.operations.ARMD_readDR32(&s), DebugWireModel::jtagIdcode);
  EXPECT_EQ(s.operations.ARMD_close(&s), 1);
  EXPECT_EQ(s.operations.ARMD_close(&s), 0);
}

TEST(Traxel, TheTargetInterfaceConnectsAndMovesMemory)
{
  FakeUsbBackend backend;
  MapHelper helper;
  CoreHelpers arm;
  TarvikDruvanTraxelTargetInterface t(&helper, &arm);
  try {
    t.connect(QString(), true);
    ADD_FAILURE() << "connected without a probe";
  } catch (const HException &e) {
    EXPECT_EQ(e.message, "No Traxel devices attached");
  }
  TraxelDeviceModel probe("TX2");
  backend.add(&probe);
  t.connect(QString(), true);
  ASSERT_TRUE(t.isConnected());
  EXPECT_TRUE(t.fastMemoryAccesses());
  EXPECT_TRUE(probe.model.halted());
  std::vector<unsigned char> data(200);
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<unsigned char>(i ^ 0x5A);
  t.writeBytes(0x20000300u, unsigned(data.size()), data.data());
  std::vector<unsigned char> back(data.size());
  t.readBytes(0x20000300u, unsigned(back.size()), back.data());
  EXPECT_EQ(back, data);
  t.go();
  t.stop();
  EXPECT_TRUE(probe.model.halted());
  t.disconnect();
  EXPECT_EQ(probe.refusals, 0);
}

// Repetitions of a scan are clocked back to back in one sequence; with a
// repetition length that is no multiple of 8 the second repetition's bits
// lie across byte boundaries. The JTAG-DP captures 0001 in the instruction
// register and its IDCODE in the data register at every pass through
// Capture (IEEE 1149.1), so each repetition reads the same value.
TEST(Traxel, TwoRepetitionsReadEachFromItsOwnClocks)
{
  FakeUsbBackend backend;
  TraxelDeviceModel probe("TX1");
  backend.add(&probe);
  ARMDState s;
  ARMDConfig config;
  installTraxelOperations(&s, &config, traxel());
  ASSERT_EQ(s.operations.ARMD_open(&s, nullptr, &config, nullptr), 1);
  s.operations.ARMD_resetTAP(&s);
  s.operations.ARMD_runTestIdle(&s);
  // The bits of a value, LSB first, packed from each byte's top bit.
  auto packed = [](const std::vector<std::pair<uint32_t, int>> &values) {
    std::vector<uint8_t> out;
    int at = 0;
    for (const auto &[value, bits] : values)
      for (int i = 0; i < bits; ++i, ++at) {
        if (size_t(at / 8) >= out.size())
          out.push_back(0);
        if ((value >> i) & 1)
          out[size_t(at / 8)] |= uint8_t(0x80 >> (at % 8));
      }
    return out;
  };
  const uint32_t idcodeInstruction = 0xE;
  const struct
  {
    const char *what;
    int ir, bits;
    std::vector<uint8_t> tdi; // empty: none
    int clocks;               // (lead-in + bits + update) x 2
    std::vector<uint8_t> expected;
  } cases[] = {
      {"instruction", 1, 4, packed({{idcodeInstruction, 4}, {idcodeInstruction, 4}}), 2 * (4 + 4 + 1),
       packed({{0x1, 4}, {0x1, 4}})},
      {"data", 0, 32, {}, 2 * (3 + 32 + 1),
       packed({{DebugWireModel::jtagIdcode, 32}, {DebugWireModel::jtagIdcode, 32}})},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    probe.sequenceLengths.clear();
    std::vector<uint8_t> tdo(c.expected.size(), 0xA5);
    s.operations.ARMD_shiftInOut(&s, c.bits, 2, c.tdi.empty() ? nullptr : c.tdi.data(), tdo.data(), c.ir);
    EXPECT_EQ(probe.sequenceLengths, std::vector<int>{c.clocks}) << "one sequence for both";
    EXPECT_EQ(tdo, c.expected);
  }
  EXPECT_EQ(probe.wire.instruction(), idcodeInstruction);
  EXPECT_EQ(s.operations.ARMD_close(&s), 1);
}
