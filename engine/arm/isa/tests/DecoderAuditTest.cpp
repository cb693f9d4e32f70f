// Classification cases found by comparing the decoder's choice of hook with
// objdump over random 32-bit Thumb words.
#include <gtest/gtest.h>

#include "HookRecorder.h"

namespace {

struct PairCase
{
  int architecture;
  uint32_t first, second;
  const char *expected;
};

// The acquire and release group needs P and W both clear: with W set the
// word is a post-indexed LDRD/STRD, whatever the high nibble of its offset.
const PairCase kDualVersusAcquireRelease[] = {
  // ldrd r1, r2, [r0], #544 (offset 0x88 words: h2[7:4] = 8)
  {v7M, 0xE8F0, 0x1288, "thumb2LoadStoreDual(0, 1, 1, 1, 0, 1, 2, 136)"},
  {v8M_Mainline, 0xE8F0, 0x1288, "thumb2LoadStoreDual(0, 1, 1, 1, 0, 1, 2, 136)"},
  // strd r1, r2, [r0], #560 (h2[7:4] = 8)
  {v8M_Mainline, 0xE8E0, 0x128C, "thumb2LoadStoreDual(0, 1, 1, 0, 0, 1, 2, 140)"},
  // ldrd r3, sp, [r1], #644 (h2[7:4] = 10, the LDA value)
  {v8M_Mainline, 0xE8F1, 0x3DA1, "thumb2LoadStoreDual(0, 1, 1, 1, 1, 3, 13, 161)"},
  // ldrd pc, fp, [r3], #844 (h2[7:4] = 13, the LDAEXH value)
  {v8M_Mainline, 0xE8F3, 0xFBD3, "thumb2LoadStoreDual(0, 1, 1, 1, 3, 15, 11, 211)"},
  // strd r9, r4, [r4], #856 (h2[7:4] = 13, the STLEXH value)
  {v8M_Mainline, 0xE8E4, 0x94D6, "thumb2LoadStoreDual(0, 1, 1, 0, 4, 9, 4, 214)"},
  // A negative post-index (U clear) was never in the group.
  {v8M_Mainline, 0xE870, 0x1288, "thumb2LoadStoreDual(0, 0, 1, 1, 0, 1, 2, 136)"},
  // The group itself, P and W clear: lda r0, [r0]; stlb r1, [r2]; ldaex r3, [r4]; stlexh r5, r6, [r7]
  {v8M_Mainline, 0xE8D0, 0x0FAF, "loadAcquireStoreRelease(1, 10, 15, 0, 0)"},
  {v8M_Mainline, 0xE8C2, 0x1F8F, "loadAcquireStoreRelease(0, 8, 15, 1, 2)"},
  {v8M_Mainline, 0xE8D4, 0x3FEF, "loadAcquireStoreRelease(1, 14, 15, 3, 4)"},
  {v8M_Mainline, 0xE8C7, 0x6FD5, "loadAcquireStoreRelease(0, 13, 5, 6, 7)"},
  // and the exclusives and table branches beside it
  {v8M_Mainline, 0xE8D0, 0xF01F, "thumb2LoadStoreExclusiveOther(1, 0, 15, 0, 1, 15)"},
  {v8M_Mainline, 0xE8D1, 0x2F4F, "thumb2LoadStoreExclusiveOther(1, 1, 2, 15, 4, 15)"},
};

TEST(DecoderAudit, PostIndexedDualIsNotAcquireRelease)
{
  for (const PairCase &c : kDualVersusAcquireRelease) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.first << " " << c.second << std::dec << " arch "
                                      << c.architecture);
    HookRecorder r(c.architecture);
    r.decodeThumb(c.first);
    EXPECT_TRUE(r.calls.empty());
    r.decodeThumb(c.second);
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0], c.expected);
    // decodeThumb32 classifies the same pair the same way.
    HookRecorder direct(c.architecture);
    direct.decodeThumb32(c.first, c.second);
    ASSERT_EQ(direct.calls.size(), 1u);
    EXPECT_EQ(direct.calls[0], c.expected);
  }
}

// Every post-indexed LDRD/STRD with W set, over all offsets, stays LDRD/STRD.
TEST(DecoderAudit, EveryWritebackDualOffsetIsDual)
{
  HookRecorder r(v8M_Mainline);
  for (uint32_t l = 0; l < 2; ++l)
    for (uint32_t imm8 = 0; imm8 < 256; ++imm8) {
      r.calls.clear();
      r.decodeThumb32(0xE8E0 | (l << 4) | 5, 0x1200 | imm8);
      ASSERT_EQ(r.calls.size(), 1u);
      EXPECT_EQ(r.calls[0].compare(0, 20, "thumb2LoadStoreDual("), 0) << imm8 << " " << r.calls[0];
    }
}

// Every 16-bit halfword, on every architecture and on ids outside the known
// range, selects exactly one hook.
TEST(DecoderAudit, EverySixteenBitHalfwordSelectsOneHook)
{
  const int architectures[] = {0, v4T, v5TE, v6, v6T2, v6M, v7M, v7EM, v7R, v7A, v8M_Baseline, v8M_Mainline, -1, 12, 99};
  for (int architecture : architectures) {
    HookRecorder r(architecture);
    for (uint32_t h = 0; h < 0x10000; ++h) {
      r.calls.clear();
      r.clearPendingHalf();
      r.decodeThumb16(h);
      ASSERT_EQ(r.calls.size(), 1u) << std::hex << h << std::dec << " arch " << architecture;
    }
  }
}

// A 32-bit Thumb pair calls no hook only in the three unallocated groups
// that are documented to do so: the miscellaneous control group
// (F3Bx with h2[15] set), the multiplies (FB0x-FB7x) and the long
// multiplies (FB8x-FBFx).  Every other pair calls exactly one hook.
TEST(DecoderAudit, ThirtyTwoBitPairsCallNoHookOnlyInTheDocumentedGroups)
{
  const uint32_t seconds[] = {0x0000, 0xFFFF, 0x8000, 0xF000, 0x0F00, 0x00F0, 0x000F, 0x8F3F, 0x8F7F, 0xA000,
                              0xC000, 0xE000, 0x1000, 0x5555, 0xAAAA, 0x0FFF, 0xF0F0, 0x0F0F, 0x80F0, 0xF00F};
  HookRecorder r(0);
  uint32_t seed = 1;
  for (uint32_t h1 = 0xE800; h1 < 0x10000; ++h1) {
    for (int i = 0; i < 60; ++i) {
      uint32_t h2;
      if (i < (int)(sizeof seconds / sizeof seconds[0])) {
        h2 = seconds[i];
      } else {
        seed = seed * 1103515245u + 12345u;
        h2 = (seed >> 8) & 0xFFFF;
      }
      r.calls.clear();
      r.decodeThumb32(h1, h2);
      ASSERT_LE(r.calls.size(), 1u);
      if (r.calls.empty()) {
        const bool miscellaneousControl = (h1 & 0xFFF0) == 0xF3B0 && (h2 & 0xD000) == 0x8000;
        const bool multiplies = (h1 & 0xFF00) == 0xFB00;
        EXPECT_TRUE(miscellaneousControl || multiplies) << std::hex << h1 << " " << h2;
        if (miscellaneousControl) {
          const uint32_t op = (h2 >> 4) & 15;
          EXPECT_TRUE(op != 2 && op != 4 && op != 5 && op != 6) << std::hex << h1 << " " << h2;
        }
      }
    }
  }
}

} // namespace

// Two words objdump refuses as the transfers they resemble: the unindexed
// coprocessor load/store with U clear (bit 22 clear, unlike MCRR/MRRC) and
// a signed word load.  Their neighbours stay what they are.
TEST(DecoderAudit, NearMissesOfTransfersAreUndefined)
{
  struct Case
  {
    uint32_t first, second;
    const char *hookPrefix;
  };
  const Case cases[] = {
      {0xEC01, 0x1A00, "thumb2Undefined("},       // bit 22 clear
      {0xEC41, 0x1A00, "coprocessorTransferTwo("}, // mcrr p10, 0, r1, r1, c0
      {0xEC51, 0x1A00, "coprocessorTransferTwo("}, // mrrc
      {0xF950, 0x1000, "thumb2Undefined("},       // signed word load
      {0xF910, 0x1000, "thumb2Load"},             // ldrsb r1, [r0]
      {0xF930, 0x1000, "thumb2Load"},             // ldrsh r1, [r0]
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.first << " " << c.second);
    HookRecorder r(v8M_Mainline);
    r.decodeThumb32(c.first, c.second);
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0].rfind(c.hookPrefix, 0), 0u) << r.calls[0];
  }
}
