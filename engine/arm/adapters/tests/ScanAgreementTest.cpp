// The engine's table: defaults everywhere but the target voltage; the
// scan-buffer helpers; and the pin-level family and the scan layer putting
// the same bits on the wire for a recorded sequence of TAP walks and scans.
#include <gtest/gtest.h>

#include <cstring>

#include "ARMDState.h"
#include "CortexMDebugModel.h"
#include "DebugWireModel.h"

TEST(ARMDTable, DefaultsFillEveryEntryButTheTargetVoltageAndSWO)
{
  ARMDState s;
  s.errorMessage = "old reason";
  ARMD_resetOperations(&s);
  EXPECT_EQ(s.errorMessage, nullptr);
  EXPECT_EQ(s.operations.ARMD_getTargetVoltage, nullptr);
  // The SWO capture has no default either: only adapters that capture fill it.
  EXPECT_EQ(s.operations.ARMD_swoStart, nullptr);
  EXPECT_EQ(s.operations.ARMD_swoStop, nullptr);
  EXPECT_EQ(s.operations.ARMD_swoCommandE, nullptr);
  EXPECT_EQ(s.operations.ARMD_swoCommandF, nullptr);
  EXPECT_EQ(s.operations.ARMD_swoAvailable, nullptr);
  EXPECT_EQ(s.operations.ARMD_swoRead, nullptr);
  // Nor the queued scans: only adapters that queue fill them.
  EXPECT_EQ(s.operations.ARMD_shiftDeferred, nullptr);
  EXPECT_EQ(s.operations.ARMD_collect, nullptr);
  ARMDOperations copy = s.operations;
  copy.ARMD_getTargetVoltage = nullptr;
  copy.ARMD_swoStart = nullptr;
  copy.ARMD_swoStop = nullptr;
  copy.ARMD_swoCommandE = nullptr;
  copy.ARMD_swoCommandF = nullptr;
  copy.ARMD_swoAvailable = nullptr;
  copy.ARMD_swoRead = nullptr;
  copy.ARMD_shiftDeferred = nullptr;
  copy.ARMD_collect = nullptr;
  const void *const *entries = reinterpret_cast<const void *const *>(&copy);
  const size_t n = sizeof copy / sizeof(void *);
  int nulls = 0;
  for (size_t i = 0; i < n; ++i)
    nulls += entries[i] == nullptr;
  EXPECT_EQ(nulls, 9);
  int major = 7, minor = 8;
  EXPECT_STREQ(s.operations.ARMD_getVersion(&s, &major, &minor), "");
  EXPECT_EQ(major, 7);
  EXPECT_EQ(minor, 8);
  EXPECT_EQ(s.operations.ARMD_getCapabilities(&s), 0x3Fu);
}

TEST(ARMDTable, ScanBufferHelpers)
{
  uint8_t b[8] = {};
  // Bit i lives at bit 7 - i % 8 of byte i / 8.
  EXPECT_EQ(packScanChain(b, 0x5, 0, 3), 4);
  EXPECT_EQ(b[0], 0xA0);
  EXPECT_EQ(unpackScanChain(b, 0, 3), 0x5u);
  std::memset(b, 0, sizeof b);
  packScanChain(b, 0x1, 10, 3); // downwards: bit 0 at 10
  EXPECT_EQ(scanBit(b, 10), 1);
  EXPECT_EQ(unpackScanChain(b, 10, 3), 0x1u);
  fillScanChain(b, 1, 16, 23);
  EXPECT_EQ(b[2], 0xFF);
  uint8_t c[8] = {};
  copyScanChainBits(c, 3, b, 16, 8);
  EXPECT_EQ(unpackScanChain(c, 3, 10), 0xFFu);
}

namespace {

struct Recorded
{
  CortexMDebugModel model;
  DebugWireModel wire{&model};
  ARMDState state;
  explicit Recorded(bool scans, const ARMDConfig &config)
  {
    wire.recordScans = true;
    ARMD_initPinOperations(&state, &wire);
    if (scans)
      ARMD_initScanOperations(&state);
    state.operations.ARMD_open(&state, "wire", &config, nullptr);
  }
  void play()
  {
    ARMDOperations &o = state.operations;
    o.ARMD_resetTAP(&state);
    o.ARMD_runTestIdle(&state);
    o.ARMD_scanIR(&state, 14);
    idcode = o.ARMD_readDR32(&state);
    o.ARMD_scanIR(&state, 12);
    o.ARMD_scanIR(&state, 0);
    o.ARMD_scanIR(&state, 10);
    // CTRL/STAT: power up, then read it back twice.
    ok &= o.ARMD_writePortRegister(&state, 4, 0x50000000u);
    ok &= o.ARMD_readPortRegister(&state, 4, 0, &first);
    ok &= o.ARMD_readPortRegister(&state, 0xC, 0, &second);
    o.ARMD_idle(&state, 3);
    o.ARMD_scanIR(&state, 15);
    const uint8_t bypass[1] = {0xA0};
    o.ARMD_shiftDataInOut(&state, 4, 1, bypass, captured);
  }
  uint32_t idcode = 0, first = 0, second = 0;
  int ok = 1;
  uint8_t captured[1] = {};
};

} // namespace

TEST(ARMDScans, PinFamilyAndScanLayerAgreeBitForBit)
{
  ARMDConfig config;
  Recorded pins(false, config), scans(true, config);
  pins.play();
  scans.play();
  EXPECT_EQ(pins.idcode, DebugWireModel::jtagIdcode);
  EXPECT_EQ(scans.idcode, DebugWireModel::jtagIdcode);
  EXPECT_EQ(pins.ok, 1);
  EXPECT_EQ(scans.ok, 1);
  EXPECT_EQ(pins.second & 0xF0000000u, 0xF0000000u) << "power acknowledged";
  EXPECT_EQ(pins.second, scans.second);
  // BYPASS: one capture-zero bit ahead of the bits shifted in.
  EXPECT_EQ(pins.captured[0], 0x50);
  EXPECT_EQ(scans.captured[0], pins.captured[0]);
  ASSERT_EQ(pins.wire.scans.size(), scans.wire.scans.size());
  for (size_t i = 0; i < pins.wire.scans.size(); ++i) {
    EXPECT_EQ(pins.wire.scans[i].kind, scans.wire.scans[i].kind) << i;
    EXPECT_EQ(pins.wire.scans[i].in, scans.wire.scans[i].in) << i;
    EXPECT_EQ(pins.wire.scans[i].out, scans.wire.scans[i].out) << i;
  }
  EXPECT_EQ(pins.wire.tapState(), scans.wire.tapState());
  // What the table of scans is, by the TAP's rules: IDCODE is 14 sent as
  // three bits (its low zero arrives from the capture value 0b0001),
  // INTEST (12) as two, 0 with all four; DPACC scans are 35 bits.
  const auto &s = pins.wire.scans;
  ASSERT_GE(s.size(), 6u);
  EXPECT_EQ(s[0].kind, 'I');
  EXPECT_EQ(s[0].in, "111");
  EXPECT_EQ(s[0].out, "100");
  EXPECT_EQ(s[1].kind, 'D');
  EXPECT_EQ(s[1].in.size(), 32u);
  EXPECT_EQ(s[2].in, "11");
  EXPECT_EQ(s[3].in, "0000");
  EXPECT_EQ(s[4].in, "101");
  EXPECT_EQ(s[5].in.size(), 35u);
  EXPECT_EQ(s[5].out.substr(0, 3), "010") << "ACK OK/FAULT";
}

TEST(ARMDScans, PaddingOfOtherDevicesOnTheChain)
{
  // Two one-bit bypass devices after ours (towards TDO) and three IR bits
  // before it: every scan carries them, so the model (alone on its wire)
  // sees the longer scans.
  ARMDConfig config;
  config.postIRBits = 2;
  config.preIRBits = 3;
  config.postDRDevices = 1;
  config.preDRDevices = 2;
  Recorded pins(false, config), scans(true, config);
  pins.play();
  scans.play();
  // The instruction and IDCODE scans (the debug port accesses that follow
  // cannot work on a wire whose other devices are missing).
  ASSERT_GE(pins.wire.scans.size(), 5u);
  ASSERT_GE(scans.wire.scans.size(), 5u);
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(pins.wire.scans[i].in, scans.wire.scans[i].in) << i;
  const auto &s = pins.wire.scans;
  EXPECT_EQ(s[1].in.size(), 32u + 1u) << "IDCODE read after the one bypass bit towards TDO";
  EXPECT_EQ(s[0].in, "11" "0111" "111");
  EXPECT_EQ(s[2].in, "11" "0011" "111");
}
