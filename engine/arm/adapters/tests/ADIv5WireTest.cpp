// The engine against the debug wire model over JTAG and SWD: the IDCODE
// line, access-port discovery, power-up, MEM-AP transfers across 1 KB
// boundaries, and the faults a debug port answers with.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "HException.h"
#include "WireRig.h"

namespace {

struct Case
{
  bool swd;
  Layer layer;
  const char *name;
};
const Case cases[] = {
  {false, Layer::Pins, "JTAGPins"},   {false, Layer::Scans, "JTAGScans"}, {false, Layer::Pipelined, "JTAGPipelined"},
  {true, Layer::Pins, "SWDPins"},     {true, Layer::Pipelined, "SWDGeneric"},
};

class ADIv5Wire : public ::testing::TestWithParam<Case>
{
};

std::vector<uint8_t> pattern(size_t n, uint32_t seed)
{
  std::mt19937 random(seed);
  std::vector<uint8_t> v(n);
  for (auto &b : v)
    b = uint8_t(random());
  return v;
}

} // namespace

TEST_P(ADIv5Wire, ConnectsIdentifiesAndPowersUp)
{
  WireRig r(GetParam().swd, GetParam().layer);
  r.connect();
  // The debug port identification values of a Cortex-M3's JTAG-DP and
  // SW-DP (designer 0x23B, part 0xBA00 / 0xBA01).
  if (GetParam().swd) {
    EXPECT_EQ(r.adi->lastIdcode, 0x2BA01477u);
    EXPECT_EQ(r.log.value(0), "IDCODE 0x2ba01477 SW-DP VERSION 1");
  } else {
    EXPECT_EQ(r.adi->lastIdcode, 0x4BA00477u);
    EXPECT_EQ(r.log.value(0), "IDCODE 0x4ba00477 JTAG-DP ");
  }
  EXPECT_EQ(r.log.value(1), "AP 0 0x24770011 AHB-AP Rev 2 Little Endian");
  EXPECT_EQ(r.log.size(), 2);
  EXPECT_EQ(r.adi->ahbAPNumber, 0);
  // Debug and system power requested and acknowledged.
  EXPECT_EQ(r.wire.ctrlStat() & 0xF0000000u, 0xF0000000u);
  EXPECT_EQ(r.wire.swd(), GetParam().swd);
  EXPECT_EQ(r.adi->baseRegister(), 0xE00FF003u);
}

TEST_P(ADIv5Wire, BlockTransfersAcrossKilobyteBoundaries)
{
  WireRig r(GetParam().swd, GetParam().layer);
  r.connect();
  // Unaligned head and tail, 1 KB boundaries and a 4 KB one on the way; the
  // port wraps its address increment at 1 KB, the least the architecture
  // allows.
  r.wire.setIncrementBlock(0x400);
  const uint32_t address = 0x20000BF5u;
  const std::vector<uint8_t> data = pattern(2103, 7);
  const uint64_t tarBefore = r.wire.tarWrites;
  ASSERT_TRUE(r.adi->writeBytes(address, uint32_t(data.size()), data.data()));
  std::vector<uint8_t> direct(data.size());
  ASSERT_TRUE(r.model.readBytes(address, uint32_t(direct.size()), direct.data()));
  EXPECT_EQ(direct, data);
  // Words: one TAR per 1 KB run at least.
  EXPECT_GE(r.wire.tarWrites - tarBefore, 3u);

  // And back, over a different stretch written behind the wire's back.
  const std::vector<uint8_t> other = pattern(3000, 11);
  ASSERT_TRUE(r.model.writeBytes(0x20001802u, uint32_t(other.size()), other.data()));
  std::vector<uint8_t> read(other.size());
  ASSERT_TRUE(r.adi->readBytes(0x20001802u, uint32_t(read.size()), read.data()));
  EXPECT_EQ(read, other);

  // Halfwords and bytes through the engine operations themselves.
  std::vector<uint16_t> halves(600);
  ASSERT_EQ(r.state.operations.ARMD_memReadHalfwords(&r.state, 0x20001802u, 600, halves.data()), 600);
  EXPECT_EQ(std::memcmp(halves.data(), other.data(), 1200), 0);
  std::vector<uint8_t> bytes(1030);
  ASSERT_EQ(r.state.operations.ARMD_memReadBytes(&r.state, 0x20001803u, 1030, bytes.data()), 1030);
  EXPECT_EQ(std::memcmp(bytes.data(), other.data() + 1, 1030), 0);
  const uint8_t some[7] = {1, 2, 3, 4, 5, 6, 7};
  ASSERT_EQ(r.state.operations.ARMD_memWriteBytes(&r.state, 0x200007FDu, 7, some), 7);
  uint8_t back[7] = {};
  r.model.readBytes(0x200007FDu, 7, back);
  EXPECT_EQ(std::memcmp(back, some, 7), 0);
}

TEST_P(ADIv5Wire, WaitAnswersAreRetried)
{
  WireRig r(GetParam().swd, GetParam().layer);
  r.connect();
  const std::vector<uint8_t> data = pattern(64, 3);
  r.model.writeBytes(0x20000100u, 64, data.data());
  r.wire.setAPLatency(40);
  std::vector<uint8_t> read(64);
  ASSERT_TRUE(r.adi->readBytes(0x20000100u, 64, read.data()));
  EXPECT_EQ(read, data);
  EXPECT_GT(r.wire.waitsGiven, 0u);
  r.wire.setAPLatency(0);
  r.wire.injectWaits(5);
  const uint32_t word = 0xCAFEF00Du;
  ASSERT_TRUE(r.adi->writeWord(0x20000200u, word));
  uint32_t direct = 0;
  r.model.readWord(0x20000200u, direct);
  EXPECT_EQ(direct, word);
}

TEST_P(ADIv5Wire, EndlessWaitIsAbortedAndReported)
{
  WireRig r(GetParam().swd, GetParam().layer);
  r.connect();
  r.wire.injectWaits(1000);
  uint32_t value = 0;
  EXPECT_FALSE(r.adi->readWord(0x20000000u, value));
  // Aborted with the access port still selected.
  EXPECT_TRUE(r.state.runFlags & ARMD_RunAPSelected);
  // The abort cleared the wait; the port works again.
  r.wire.injectWaits(0);
  r.model.writeWord(0x20000010u, 0x11223344u);
  EXPECT_TRUE(r.adi->readWord(0x20000010u, value));
  EXPECT_EQ(value, 0x11223344u);
}

TEST_P(ADIv5Wire, BusFaultsAreReportedNotPassedAsSuccess)
{
  WireRig r(GetParam().swd, GetParam().layer);
  r.connect();
  std::vector<uint8_t> buffer(40, 0);
  r.wire.injectBusFault();
  EXPECT_FALSE(r.adi->readBytes(0x20000000u, 40, buffer.data()));
  // The unread part reads as 0xFE.
  EXPECT_EQ(buffer[39], 0xFE);
  r.wire.injectBusFault();
  const std::vector<uint8_t> data = pattern(40, 5);
  EXPECT_FALSE(r.adi->writeBytes(0x20000000u, 40, data.data()));
  // The sticky error was cleared: the next transfer works.
  EXPECT_TRUE(r.adi->writeBytes(0x20000000u, 40, data.data()));
  std::vector<uint8_t> direct(40);
  r.model.readBytes(0x20000000u, 40, direct.data());
  EXPECT_EQ(direct, data);
  EXPECT_EQ(r.wire.ctrlStat() & 0xB2u, 0u);
  // Memory that is not there (no region at 0x70000000) fails the same way.
  uint32_t value = 0;
  EXPECT_FALSE(r.adi->readWord(0x70000000u, value));
  EXPECT_TRUE(r.adi->readWord(0x20000000u, value));
}

INSTANTIATE_TEST_SUITE_P(Layers, ADIv5Wire, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST(ADIv5WireSWD, DamagedReadParityIsRetried)
{
  WireRig r(true);
  r.connect();
  r.model.writeWord(0x20000020u, 0x5A5AA5A5u);
  // A DP register read retried in place.
  r.state.operations.ARMD_selectPort(&r.state, 0);
  r.wire.injectParityError(1);
  EXPECT_EQ(r.adi->readDPRegister(4, 1) & 0xF0000000u, 0xF0000000u);
  EXPECT_GE(r.state.lastRetries, 1);
  r.adi->selectDefaultAP();
  // A posted AP result is gone: the transfer is started over.
  for (int n = 1; n <= 3; ++n) {
    r.wire.injectParityError(n);
    uint32_t value = 0;
    ASSERT_TRUE(r.adi->readWordsAP(0x20000020u, 1, &value, false)) << n;
    EXPECT_EQ(value, 0x5A5AA5A5u) << n;
  }
}

TEST(ADIv5WireSWD, NoAnswerWithoutPowerUp)
{
  WireRig r(true);
  // The protocol switch and line reset only: the AP is not powered.
  ASSERT_EQ(r.state.operations.ARMD_selectProtocol(&r.state, 1), 1);
  ASSERT_EQ(r.state.operations.ARMD_resetDebugPort(&r.state), 1);
  EXPECT_TRUE(r.wire.swd());
  r.state.operations.ARMD_selectAP(&r.state, 0, 0);
  uint32_t value = 0;
  EXPECT_FALSE(r.adi->readWord(0x20000000u, value));
}

TEST(ADIv5WirePipelined, OverrunIsDetectedAndTheRunDoneAgain)
{
  WireRig r(false, Layer::Pipelined);
  r.connect();
  const std::vector<uint8_t> data = pattern(256, 9);
  r.model.writeBytes(0x20000400u, 256, data.data());
  // Too slow a bus for the idle clocks of the pipeline.
  r.wire.setAPLatency(80);
  std::vector<uint32_t> words(64);
  ASSERT_EQ(r.state.operations.ARMD_memReadWords(&r.state, 0x20000400u, 64, words.data()), 64);
  EXPECT_EQ(std::memcmp(words.data(), data.data(), 256), 0);
  EXPECT_EQ(r.state.runFlags & 0xEu, 0u);
  // A bus fault inside a run is an error, not a success.
  r.wire.setAPLatency(0);
  r.wire.injectBusFault();
  EXPECT_EQ(r.state.operations.ARMD_memWriteWords(&r.state, 0x20000400u, 64, words.data()), -1);
  EXPECT_EQ(r.state.runFlags & 0xEu, 0u);
  // With a fast bus the run is pipelined and correct.
  ASSERT_EQ(r.state.operations.ARMD_memWriteWords(&r.state, 0x20000400u, 64, words.data()), 64);
  std::vector<uint8_t> direct(256);
  r.model.readBytes(0x20000400u, 256, direct.data());
  EXPECT_EQ(direct, data);
}

TEST(ADIv5WirePipelined, SameResultsAsThePlainLayer)
{
  WireRig plain(false, Layer::Pins), piped(false, Layer::Pipelined);
  plain.connect();
  piped.connect();
  const std::vector<uint8_t> data = pattern(4096, 13);
  plain.model.writeBytes(0x20002000u, 4096, data.data());
  piped.model.writeBytes(0x20002000u, 4096, data.data());
  std::vector<uint8_t> a(4096), b(4096);
  ASSERT_TRUE(plain.adi->readBytes(0x20002000u, 4096, a.data()));
  ASSERT_TRUE(piped.adi->readBytes(0x20002000u, 4096, b.data()));
  EXPECT_EQ(a, data);
  EXPECT_EQ(b, data);
  // Written back through both, the memories agree.
  const std::vector<uint8_t> next = pattern(2050, 17);
  ASSERT_TRUE(plain.adi->writeBytes(0x20002001u, 2050, next.data()));
  ASSERT_TRUE(piped.adi->writeBytes(0x20002001u, 2050, next.data()));
  plain.model.readBytes(0x20002000u, 4096, a.data());
  piped.model.readBytes(0x20002000u, 4096, b.data());
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::memcmp(a.data() + 1, next.data(), 2050), 0);
}

TEST(ADIv5WireConnections, TwoConnectionsInOneProcessBehaveAlike)
{
  // One after the other and side by side: nothing of one leaks to the other.
  for (int round = 0; round < 2; ++round) {
    WireRig a(round == 0), b(round != 0);
    a.connect();
    b.connect();
    EXPECT_EQ(a.adi->lastIdcode, round == 0 ? 0x2BA01477u : 0x4BA00477u);
    EXPECT_EQ(b.adi->lastIdcode, round == 0 ? 0x4BA00477u : 0x2BA01477u);
    uint32_t va = 0, vb = 0;
    a.model.writeWord(0x20000000u, 0xAu);
    b.model.writeWord(0x20000000u, 0xBu);
    EXPECT_TRUE(a.adi->readWord(0x20000000u, va));
    EXPECT_TRUE(b.adi->readWord(0x20000000u, vb));
    EXPECT_EQ(va, 0xAu);
    EXPECT_EQ(vb, 0xBu);
  }
}

TEST_P(ADIv5Wire, AWordWriteEightBytesBelowAKilobyteBoundaryWritesTARTwice)
{
  WireRig r(GetParam().swd, GetParam().layer);
  r.connect();
  const uint32_t words[4] = {1, 2, 3, 4};
  const uint64_t before = r.wire.tarWrites;
  ASSERT_EQ(r.state.operations.ARMD_memWriteWords(&r.state, 0x200003F8u, 4, words), 4);
  EXPECT_EQ(r.wire.tarWrites - before, 2u);
  uint32_t w = 0;
  r.model.readWord(0x20000400u, w);
  EXPECT_EQ(w, 3u);
}

TEST_P(ADIv5Wire, CortexMRegisterBlockHoldsTwentyEntries)
{
  WireRig r(GetParam().swd, GetParam().layer);
  r.connect();
  ARMDOperations &o = r.state.operations;
  const uint32_t halt = 0xA05F0003u;
  ASSERT_EQ(o.ARMD_memWriteWords(&r.state, 0xE000EDF0u, 1, &halt), 1);
  // Known values in, by the single-register operation (r0-r12, PSP), and
  // the special-register word (selector 20) with PRIMASK set.
  for (int n = 0; n <= 12; ++n)
    ASSERT_EQ(o.ARMD_cmWriteCoreRegister(&r.state, n, 0x1000u + uint32_t(n)), 1) << n;
  ASSERT_EQ(o.ARMD_cmWriteCoreRegister(&r.state, 18, 0x20000800u), 1);
  ASSERT_EQ(o.ARMD_cmWriteCoreRegister(&r.state, 20, 0x1u), 1);
  uint32_t regs[21] = {};
  regs[20] = 0xDEADu;
  ASSERT_EQ(o.ARMD_cmReadCoreRegisters(&r.state, regs), 1);
  for (int n = 0; n <= 12; ++n)
    EXPECT_EQ(regs[n], 0x1000u + uint32_t(n)) << n;
  EXPECT_EQ(regs[18], 0x20000800u);
  EXPECT_EQ(regs[19] & 0xFFu, 0x1u) << "entry 19 holds selector 20";
  EXPECT_EQ(regs[20], 0xDEADu) << "twenty entries, no more";
  // Written back as a block with a step: r5 (which the program leaves
  // alone) takes the new value, and the core has moved on by one
  // instruction.
  regs[5] = 0x77u;
  ASSERT_EQ(o.ARMD_cmWriteCoreRegisters(&r.state, regs, 1), 1);
  for (int i = 0; i < 20 && !r.model.halted(); ++i) {
    uint32_t dhcsr = 0;
    o.ARMD_memReadWords(&r.state, 0xE000EDF0u, 1, &dhcsr);
  }
  ASSERT_TRUE(r.model.halted());
  uint32_t r5 = 0, pc = 0;
  ASSERT_EQ(o.ARMD_cmReadCoreRegister(&r.state, 5, &r5), 1);
  ASSERT_EQ(o.ARMD_cmReadCoreRegister(&r.state, 15, &pc), 1);
  EXPECT_EQ(r5, 0x77u);
  EXPECT_NE(pc, regs[15]);
}

TEST_P(ADIv5Wire, VerifyComparesInThePortAndFindsOneDifferentByte)
{
  WireRig r(GetParam().swd, GetParam().layer);
  r.connect();
  std::vector<uint8_t> data = pattern(2051, 21);
  r.model.writeBytes(0x20000BFEu, uint32_t(data.size()), data.data());
  EXPECT_TRUE(r.adi->verifyMemoryAP(0x20000BFEu, uint32_t(data.size()), data.data(), false));
  // One byte off in the middle (a word the pushed compare sees), then in
  // the unaligned tail.
  for (size_t at : {size_t(1030), data.size() - 1}) {
    std::vector<uint8_t> other = data;
    other[at] ^= 0x40;
    EXPECT_FALSE(r.adi->verifyMemoryAP(0x20000BFEu, uint32_t(other.size()), other.data(), false)) << at;
    // The comparison leaves no sticky flag behind and changes nothing.
    EXPECT_EQ(r.wire.ctrlStat() & 0xB2u, 0u);
    EXPECT_TRUE(r.adi->verifyMemoryAP(0x20000BFEu, uint32_t(data.size()), data.data(), false)) << at;
  }
  std::vector<uint8_t> direct(data.size());
  r.model.readBytes(0x20000BFEu, uint32_t(direct.size()), direct.data());
  EXPECT_EQ(direct, data);
}
