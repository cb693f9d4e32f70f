// The ADIv5 layer's own rules: the IDCODE line by the debug port's part
// number, access-port discovery limits, the split of a transfer into
// partial words and whole words, and a failed read keeping what it got.
#include <gtest/gtest.h>

#include <vector>

#include "WireRig.h"

TEST(ADIv5Layer, IdcodeLineByPartNumber)
{
  ARMDState s;
  ARMD_resetOperations(&s);
  QStringList lines;
  TarvikADIv5DebugInterface::Host host;
  host.logText = [&](const QString &l) { lines << l; };
  TarvikADIv5DebugInterface adi(&s, host);
  adi.logIdcode(0x4BA00477u);
  adi.logIdcode(0x2BA01477u);
  adi.logIdcode(0x0BC11477u);
  // The ARM7TDMI's and the ARM926EJ-S's TAPs carry no ARM debug port.
  adi.logIdcode(0x3F0F0F0Fu);
  adi.logIdcode(0x0792603Fu);
  EXPECT_EQ(lines, QStringList({"IDCODE 0x4ba00477 JTAG-DP ", "IDCODE 0x2ba01477 SW-DP VERSION 1",
                                "IDCODE 0x0bc11477 SW-DP VERSION 1", "IDCODE 0x3f0f0f0f is not an ARM debug port",
                                "IDCODE 0x0792603f is not an ARM debug port"}));
}

TEST(ADIv5Layer, DiscoveryLimits)
{
  {
    WireRig r(true);
    r.adi->maxAPNumber = 0;
    r.connect();
    EXPECT_EQ(r.log.size(), 1) << "the IDCODE line only";
    EXPECT_EQ(r.adi->ahbAPNumber, -1);
  }
  {
    // A number set before the connect stays; the discovery stops at the
    // first AP whose IDR reads 0 (AP 1 here).
    WireRig r(false);
    r.adi->ahbAPNumber = 3;
    r.connect();
    EXPECT_EQ(r.adi->ahbAPNumber, 3);
    EXPECT_EQ(r.log.size(), 2);
  }
}

namespace {
// Counts the engine's word transfers on the way through.
int wordWrites = 0, wordReads = 0;
int (*realWrite)(ARMDState *, uint32_t, int, const uint32_t *);
int (*realRead)(ARMDState *, uint32_t, int, uint32_t *);
int countingWrite(ARMDState *s, uint32_t a, int n, const uint32_t *d)
{
  ++wordWrites;
  return realWrite(s, a, n, d);
}
int countingRead(ARMDState *s, uint32_t a, int n, uint32_t *d)
{
  ++wordReads;
  return realRead(s, a, n, d);
}
} // namespace

TEST(ADIv5Layer, SevenBytesAtAnAddressEndingInThreeArePartialWordPartial)
{
  WireRig r(true);
  r.connect();
  realWrite = r.state.operations.ARMD_memWriteWords;
  realRead = r.state.operations.ARMD_memReadWords;
  r.state.operations.ARMD_memWriteWords = countingWrite;
  r.state.operations.ARMD_memReadWords = countingRead;
  wordWrites = wordReads = 0;
  const uint8_t data[7] = {1, 2, 3, 4, 5, 6, 7};
  r.model.writeBytes(0x20000000u, 12, std::vector<uint8_t>(12, 0xEE).data());
  ASSERT_TRUE(r.adi->writeMemoryAP(0x20000003u, 7, data, false));
  // Head and tail each read and write their word; the middle word is one
  // write.
  EXPECT_EQ(wordWrites, 3);
  EXPECT_EQ(wordReads, 2);
  uint8_t back[12] = {};
  r.model.readBytes(0x20000000u, 12, back);
  const uint8_t expected[12] = {0xEE, 0xEE, 0xEE, 1, 2, 3, 4, 5, 6, 7, 0xEE, 0xEE};
  EXPECT_EQ(std::memcmp(back, expected, 12), 0);
}

namespace {
// An engine that moves three words and then fails.
int partCalls = 0;
int threeThenFail(ARMDState *, uint32_t, int n, uint32_t *out)
{
  if (partCalls++ > 0)
    return -1;
  for (int i = 0; i < 3 && i < n; ++i)
    out[i] = 0x11111111u * uint32_t(i + 1);
  return 3;
}
} // namespace

TEST(ADIv5Layer, AReadThatFailsPartWayKeepsWhatItGot)
{
  ARMDState s;
  ARMD_resetOperations(&s);
  s.operations.ARMD_memReadWords = threeThenFail;
  partCalls = 0;
  TarvikADIv5DebugInterface adi(&s, TarvikADIv5DebugInterface::Host());
  std::vector<uint32_t> words(8, 0);
  // Reported as a failure (the engine saw an error) ...
  EXPECT_FALSE(adi.readWordsAP(0x20000000u, 8, words.data(), false));
  EXPECT_EQ(partCalls, 2) << "the rest asked for once more";
  // ... with the words done kept and only the rest as 0xFE.
  EXPECT_EQ(words[0], 0x11111111u);
  EXPECT_EQ(words[2], 0x33333333u);
  for (int i = 3; i < 8; ++i)
    EXPECT_EQ(words[size_t(i)], 0xFEFEFEFEu) << i;
}

TEST(ADIv5Layer, AWireFaultInsideAReadIsReported)
{
  WireRig r(false);
  r.connect();
  std::vector<uint8_t> data(64, 0x5A);
  r.model.writeBytes(0x20000000u, 64, data.data());
  // The word at 0x20000020 is not there for the debugger.
  r.model.failWord(0x20000020u);
  std::vector<uint32_t> words(16, 0);
  EXPECT_FALSE(r.adi->readWordsAP(0x20000000u, 16, words.data(), false));
  EXPECT_EQ(words[15], 0xFEFEFEFEu);
}
