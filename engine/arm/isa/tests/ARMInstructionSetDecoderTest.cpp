#include <gtest/gtest.h>

#include <random>

#include "HookRecorder.h"

namespace {

struct ArmCase
{
  int architecture;
  uint32_t word;
  const char *expected; // recorded call, "" for none
  bool asksCondition;
};

// Classification of ARM words, including the architecture gates.
const ArmCase kArmCases[] = {
  {0, 0xF57FF04F, "dataSynchronizationBarrier(15)", false},
  {v7R, 0xF57FF04F, "dataSynchronizationBarrier(15)", false},
  {v7A, 0xF57FF04F, "dataSynchronizationBarrier(15)", false},
  {v5TE, 0xF57FF04F, "armUndefined()", false},
  {v7A, 0xF57FF01F, "clearExclusive()", false},
  {v7A, 0xF57FF05F, "dataMemoryBarrier(15)", false},
  {v7A, 0xF57FF06F, "instructionSynchronizationBarrier(15)", false},
  {v7A, 0xE1A00000, "armDataProcessingShiftImmediate(13, 0, 0, 0, 0, 0, 0)", true},
  {v7A, 0xE320F000, "nopWide()", true},
  {v7A, 0xE320F001, "yieldWide()", true},
  {v7A, 0xE320F002, "waitForEventWide()", true},
  {v7A, 0xE320F003, "waitForInterruptWide()", true},
  {v7A, 0xE320F004, "sendEventWide()", true},
  {v7A, 0xE320F0F3, "debugHint(3)", true},
  {v7A, 0xE320F005, "armUndefined()", true},
  {v7A, 0xE1C010D0, "armUndefined()", true},
  {v7A, 0xE1C020D0, "armExtraLoadStore(1, 1, 1, 0, 0, 0, 2, 0, 2, 0)", true},
  {v7A, 0xE1C0E0D0, "armUndefined()", true},
  {v4T, 0xE1C020D0, "armUndefined()", true},
  {v7A, 0xE5912004, "armLoadStoreImmediate(1, 1, 0, 0, 1, 1, 2, 4)", true},
  {v7A, 0xE7112103, "armLoadStoreRegister(1, 0, 0, 0, 1, 1, 2, 2, 0, 3)", true},
  {v7A, 0xEB000000, "armBranch(1, 0)", true},
  {v7A, 0xEAFFFFFE, "armBranch(0, 16777214)", true},
  {v7A, 0xE92D4010, "armLoadStoreMultiple(1, 0, 0, 1, 0, 13, 16400)", true},
  {v7A, 0xE3A00CFF, "armDataProcessingImmediate(13, 0, 0, 0, 12, 255)", true},
  {v7A, 0xE1801312, "armDataProcessingShiftRegister(12, 0, 0, 1, 3, 0, 2)", true},
  {v7A, 0xE1020091, "armSwap(0, 2, 0, 1)", true},
  {v7A, 0xE1902F9F, "armExclusive(1, 0, 2, 15)", true},
  {v7A, 0xE10F0000, "armMoveFromStatus(0, 0)", true},
  {v7A, 0xE129F000, "armMoveToStatusRegister(0, 9, 0)", true},
  {v7A, 0xE328F00F, "armMoveToStatusImmediate(0, 8, 0, 15)", true},
  {v7A, 0xE12FFF1E, "armBranchExchange(1, 14)", true},
  {v7A, 0xE12FFF2E, "armBranchExchange(2, 14)", true},
  {v7A, 0xE12FFF33, "armBranchExchange(3, 3)", true},
  {v4T, 0xE12FFF33, "armUndefined()", true},
  {v7A, 0xFB000000, "armBranchLinkExchangeImmediate(1, 0)", false},
  {v7A, 0xE16F0F11, "countLeadingZeros(0, 1)", true},
  {v4T, 0xE16F0F11, "armUndefined()", true},
  {v7A, 0xE1212374, "armBreakpoint(291, 4)", true},
  {v4T, 0xE1212374, "armUndefined()", true},
  {v7A, 0xE1600070, "armSecureMonitorCall(0)", true},
  {v7A, 0xE0000291, "multiply(0, 0, 2, 1)", true},
  {v7A, 0xE0234291, "multiplyAccumulate(0, 3, 4, 2, 1)", true},
  {v7A, 0xE0634291, "multiplySubtract(3, 4, 2, 1)", true},
  {v7A, 0xE0734291, "armUndefined()", true},
  {v7A, 0xE0434291, "unsignedMultiplyAccumulateAccumulateLong(3, 4, 2, 1)", true},
  {v7A, 0xE0834291, "unsignedMultiplyLong(0, 3, 4, 2, 1)", true},
  {v7A, 0xE0B34291, "unsignedMultiplyAccumulateLong(1, 3, 4, 2, 1)", true},
  {v7A, 0xE0C34291, "signedMultiplyLong(0, 3, 4, 2, 1)", true},
  {v7A, 0xE0E34291, "signedMultiplyAccumulateLong(0, 3, 4, 2, 1)", true},
  {v7A, 0xE10342C1, "signedMultiplyAccumulateHalfwords(3, 4, 2, 1, 0, 1)", true},
  {v7A, 0xE12342C1, "signedMultiplyAccumulateWordHalfword(3, 4, 2, 1, 1)", true},
  {v7A, 0xE12302E1, "signedMultiplyWordHalfword(3, 2, 1, 1)", true},
  {v7A, 0xE14342A1, "signedMultiplyAccumulateLongHalfwords(3, 4, 2, 0, 1, 1)", true},
  {v7A, 0xE16302E1, "signedMultiplyHalfwords(3, 2, 1, 1, 1)", true},
  {v4T, 0xE16302E1, "armUndefined()", true},
  {v7A, 0xE1010052, "saturatingArithmetic(0, 1, 0, 2)", true},
  {v7A, 0xE1210052, "saturatingArithmetic(2, 1, 0, 2)", true},
  {v7A, 0xE1410052, "saturatingArithmetic(1, 1, 0, 2)", true},
  {v7A, 0xE1610052, "saturatingArithmetic(3, 1, 0, 2)", true},
  {v7A, 0xE7034211, "signedMultiplyAccumulateDual(3, 4, 2, 0, 1)", true},
  {v7A, 0xE703F231, "signedMultiplyAddDual(3, 2, 1, 1)", true},
  {v7A, 0xE7034251, "signedMultiplySubtractAccumulateDual(3, 4, 2, 0, 1)", true},
  {v7A, 0xE703F251, "signedMultiplySubtractDual(3, 2, 0, 1)", true},
  {v7A, 0xE713F211, "armDivide(1, 3, 2, 1)", true},
  {v7A, 0xE733F211, "armDivide(0, 3, 2, 1)", true},
  {v7A, 0xE7134211, "armUndefined()", true},
  {v7A, 0xE7434211, "signedMultiplyAccumulateLongDual(3, 4, 2, 0, 1)", true},
  {v7A, 0xE7434251, "signedMultiplySubtractAccumulateLongDual(3, 4, 2, 0, 1)", true},
  {v7A, 0xE753F231, "signedMostSignificantMultiply(3, 2, 1, 1)", true},
  {v7A, 0xE7534211, "signedMostSignificantMultiplyAccumulate(3, 4, 2, 0, 1)", true},
  {v7A, 0xE75342D1, "signedMostSignificantMultiplySubtract(3, 4, 2, 0, 1)", true},
  {v7A, 0xE7534251, "armUndefined()", true},
  {v7A, 0xE783F211, "unsignedSumAbsoluteDifferences(3, 2, 1)", true},
  {v7A, 0xE7834211, "unsignedSumAbsoluteDifferencesAccumulate(3, 4, 2, 1)", true},
  {v7A, 0xE7C0001F, "bitFieldInsert(0, 0, 0, 15)", true},
  {v7A, 0xE7E00051, "bitFieldExtract(1, 0, 0, 0, 1)", true},
  {v7A, 0xE7A00051, "bitFieldExtract(0, 0, 0, 0, 1)", true},
  {v7A, 0xE3012234, "armMoveWide(0, 2, 4660)", true},
  {v7A, 0xE3412234, "armMoveWide(1, 2, 4660)", true},
  {v7A, 0xE6FF0F31, "reverseBits(0, 1)", true},
  {v7A, 0xE6BF0F31, "armByteReverse(0, 0, 0, 1)", true},
  {v7A, 0xE6BF0FB1, "armByteReverse(0, 0, 1, 1)", true},
  {v7A, 0xE6FF0FB1, "armByteReverse(1, 0, 1, 1)", true},
  {v7A, 0xE6800011, "packHalfword(0, 0, 0, 0, 1)", true},
  {v7A, 0xE6A00051, "saturate(0, 0, 0, 0, 1, 1)", true},
  {v7A, 0xE6A00F31, "saturate16(0, 0, 0, 1)", true},
  {v7A, 0xE6800FB1, "selectBytes(0, 0, 1)", true},
  {v7A, 0xE6AF0471, "extend(4, 15, 0, 1, 1)", true},
  {v7A, 0xE6BF0071, "extend(0, 15, 0, 0, 1)", true},
  {v7A, 0xE6CF0071, "extend(3, 15, 0, 0, 1)", true},
  {v7A, 0xE6900071, "armUndefined()", true},
  {v7A, 0xE6130F11, "parallelAddSubtract(0, 1, 0, 1, 3)", true},
  {v7A, 0xE6530F31, "parallelAddSubtract(3, 2, 0, 1, 3)", true},
  {v7A, 0xE6730FF1, "parallelAddSubtract(5, 3, 0, 1, 3)", true},
  {v7A, 0xE6030F11, "armUndefined()", true},
  {v7A, 0xE6130FB1, "armUndefined()", true},
  {v5TE, 0xE6130F11, "armUndefined()", true},
  {v7A, 0xEF000011, "armSupervisorCall(17)", true},
  {v7A, 0xF10E01D3, "armChangeProcessorState(3, 1, 1, 1, 1, 19)", false},
  {v5TE, 0xF10E01D3, "armUndefined()", false},
  {v7A, 0xF1010200, "armSetEndianness(1)", false},
  {v7A, 0xF5D0F004, "armPreload(0, 0, 1, 0, 4)", false},
  {v7A, 0xF4D0F004, "armPreload(1, 0, 1, 0, 4)", false},
  {v7A, 0xF7D0F001, "armPreload(0, 1, 1, 0, 1)", false},
  {v7A, 0xF96D0513, "armStoreReturnState(1, 0, 1, 19)", false},
  {v7A, 0xF8900A00, "armReturnFromException(0, 1, 0, 0)", false},
  {v5TE, 0xF8900A00, "armUndefined()", false},
  {v7A, 0xFD910100, "coprocessorLoadStore(1, 1, 1, 0, 0, 1, 1, 0, 1, 0)", false},
  {v7A, 0xFC410000, "coprocessorTransferTwo(1, 0, 1, 0, 0, 0, 0)", false},
  {v5TE, 0xFC410000, "armUndefined()", false},
  {v7A, 0xFE000100, "coprocessorDataOperation(1, 0, 0, 0, 1, 0, 0)", false},
  {v7A, 0xFE110F30, "coprocessorTransfer(1, 0, 1, 1, 0, 15, 1, 0)", false},
  {v7A, 0xEE110F30, "coprocessorTransfer(0, 0, 1, 1, 0, 15, 1, 0)", true},
  {v7A, 0xEC410000, "coprocessorTransferTwo(0, 0, 1, 0, 0, 0, 0)", true},
  {v4T, 0xEC410000, "armUndefined()", true},
  {v7A, 0xED9F0B02, "coprocessorLoadStore(0, 1, 1, 0, 0, 1, 15, 0, 11, 2)", true},
  {v7A, 0xEE331A02, "coprocessorDataOperation(0, 3, 3, 1, 10, 0, 2)", true},
  {v7A, 0xF2000800, "advancedSimdDataProcessing(0, 2048)", false},
  {v7A, 0xF3000800, "advancedSimdDataProcessing(1, 2048)", false},
  {v7A, 0xF4A32C0F, "advancedSimdLoadStore(10693647)", false},
  {v7A, 0xF0000000, "armUndefined()", false},
  {v7A, 0xFF000000, "armUndefined()", false},
  {v7A, 0xF1000000, "armChangeProcessorState(0, 0, 0, 0, 0, 0)", false},
  {v7A, 0xF1000020, "armUndefined()", false},
};

TEST(ARMInstructionSetDecoder, ClassifiesArmWords)
{
  for (const ArmCase &c : kArmCases) {
    HookRecorder r(c.architecture);
    r.decodeARM(c.word);
    SCOPED_TRACE(::testing::Message() << std::hex << c.word << " arch " << std::dec << c.architecture);
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0], c.expected);
    EXPECT_EQ(!r.conditionsAsked.empty(), c.asksCondition);
  }
}

TEST(ARMInstructionSetDecoder, ConditionGatesArmWords)
{
  HookRecorder r(v7A);
  r.passCondition = 0;
  EXPECT_EQ(r.decodeARM(0x0A000000), 0u);
  EXPECT_TRUE(r.calls.empty());
  ASSERT_EQ(r.conditionsAsked.size(), 1u);
  EXPECT_EQ(r.conditionsAsked[0], 0u);
  r.passCondition = 1;
  EXPECT_EQ(r.decodeARM(0x1A000000), 7u); // the hook's result comes back
  EXPECT_EQ(r.currentConditionField(), 1);
}

TEST(ARMInstructionSetDecoder, V4TTreatsConditionFifteenAsNever)
{
  HookRecorder r(v4T);
  r.passCondition = 0;
  EXPECT_EQ(r.decodeARM(0xF57FF04F), 0u);
  ASSERT_EQ(r.conditionsAsked.size(), 1u);
  EXPECT_EQ(r.conditionsAsked[0], 15u);
  EXPECT_TRUE(r.calls.empty());
  r.passCondition = 1;
  r.decodeARM(0xF57FF04F);
  ASSERT_EQ(r.calls.size(), 1u);
  EXPECT_EQ(r.calls[0], "armLoadStoreImmediate(1, 0, 1, 1, 1, 15, 15, 79)");
}

struct ThumbCase
{
  int architecture;
  uint32_t halfword;
  const char *expected;
};

const ThumbCase kThumb16Cases[] = {
  {v7M, 0xBF00, "thumbNop()"},
  {v6, 0xBF00, "thumbUndefined()"},
  {v7M, 0xBF10, "thumbYield()"},
  {v7M, 0xBF20, "thumbWaitForEvent()"},
  {v7M, 0xBF30, "thumbWaitForInterrupt()"},
  {v6M, 0xBF40, "thumbSendEvent()"},
  {v7M, 0xBF50, "thumbUndefined()"},
  {v7M, 0xBF08, "ifThen(0, 8)"},
  {v6M, 0xBF08, "thumbUndefined()"},
  {v7M, 0xB100, "compareBranchZero(0, 0, 0)"},
  {v7M, 0xB300, "compareBranchZero(0, 64, 0)"},
  {v7M, 0xBBFF, "compareBranchZero(1, 126, 7)"},
  {v6M, 0xB100, "thumbUndefined()"},
  {v6, 0xB100, "thumbUndefined()"},
  {v7M, 0x0048, "thumbShiftImmediate(0, 1, 1, 0)"},
  {v7M, 0x1888, "thumbAddSubtractRegister(1, 2, 1, 0)"},
  {v7M, 0x1E48, "thumbAddSubtractImmediate(0, 1, 1, 0)"},
  {v7M, 0x2001, "thumbImmediateOperation(0, 0, 1)"},
  {v7M, 0x4248, "thumbDataProcessing(9, 1, 0)"},
  {v7M, 0x4440, "thumbHighRegisterOperation(0, 8, 0)"},
  {v7M, 0x46C0, "thumbHighRegisterOperation(2, 8, 8)"},
  {v7M, 0x4770, "thumbBranchExchange(0, 14, 0)"},
  {v7M, 0x4788, "thumbBranchExchange(1, 1, 0)"},
  {v4T, 0x4788, "thumbUndefined()"},
  {v7M, 0x4801, "thumbLoadLiteral(0, 1)"},
  {v7M, 0x5888, "thumbLoadStoreRegister(4, 2, 1, 0)"},
  {v7M, 0x7848, "thumbLoadStoreWordByteImmediate(1, 1, 1, 1, 0)"},
  {v7M, 0x8848, "thumbLoadStoreHalfwordImmediate(1, 1, 1, 0)"},
  {v7M, 0x9801, "thumbLoadStoreStackRelative(1, 0, 1)"},
  {v7M, 0xA001, "thumbAddressGenerate(1, 0, 1)"},
  {v7M, 0xA801, "thumbAddressGenerate(0, 0, 1)"},
  {v7M, 0xB082, "thumbAdjustStack(0, 2)"},
  {v7M, 0xB240, "thumbExtend(1, 0, 0)"},
  {v5TE, 0xB240, "thumbUndefined()"},
  {v7M, 0xBAC8, "byteReverse(3, 1, 0)"},
  {v7M, 0xB510, "thumbPushPop(0, 1, 16)"},
  {v7M, 0xBD10, "thumbPushPop(1, 1, 16)"},
  {v7M, 0xB658, "thumbSetEndianness(1)"},
  {v7M, 0xB672, "thumbChangeProcessorState(1, 0, 1, 0)"},
  {v5TE, 0xB672, "thumbUndefined()"},
  {v7M, 0xBEAB, "thumbBreakpoint(171)"},
  {v4T, 0xBEAB, "thumbUndefined()"},
  {v7M, 0xB800, "thumbUndefined()"},
  {v7M, 0xC906, "thumbLoadStoreMultiple(1, 1, 6)"},
  {v7M, 0xDE00, "thumbUndefined()"},
  {v7M, 0xDF11, "thumbSupervisorCall(17)"},
  {v7M, 0xD0FE, "thumbConditionalBranch(0, 254)"},
  {v7M, 0xE7FE, "thumbBranch(2046)"},
};

TEST(ARMInstructionSetDecoder, ClassifiesSixteenBitThumb)
{
  for (const ThumbCase &c : kThumb16Cases) {
    HookRecorder r(c.architecture);
    r.decodeThumb(c.halfword);
    SCOPED_TRACE(::testing::Message() << std::hex << c.halfword << " arch " << std::dec << c.architecture);
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0], c.expected);
  }
}

struct Thumb32Case
{
  uint32_t first, second;
  const char *expected; // "" when no hook is called
};

const Thumb32Case kThumb32Cases[] = {
  {0xF3BF, 0x8F4F, "dataSynchronizationBarrier(15)"},
  {0xF3BF, 0x8F5F, "dataMemoryBarrier(15)"},
  {0xF3BF, 0x8F6F, "instructionSynchronizationBarrier(15)"},
  {0xF3BF, 0x8F2F, "clearExclusive()"},
  {0xF3BF, 0x8F3F, ""},
  {0xE97F, 0xE97F, "secureGateway()"},
  {0xE8D0, 0xF000, "thumb2LoadStoreExclusiveOther(1, 0, 15, 0, 0, 0)"},
  {0xE8D0, 0xF011, "thumb2LoadStoreExclusiveOther(1, 0, 15, 0, 1, 1)"},
  {0xE840, 0xF000, "testTarget(0, 0, 0, 0)"},
  {0xE840, 0xF0C0, "testTarget(0, 0, 1, 1)"},
  {0xE850, 0x2F00, "thumb2LoadStoreExclusive(1, 0, 2, 15, 0)"},
  {0xE8D0, 0x0FAF, "loadAcquireStoreRelease(1, 10, 15, 0, 0)"},
  {0xE9D0, 0x2300, "thumb2LoadStoreDual(1, 1, 0, 1, 0, 2, 3, 0)"},
  {0xE8BD, 0x8010, "thumb2LoadStoreMultiple(0, 1, 1, 1, 13, 1, 0, 16)"},
  {0xE92D, 0x4010, "thumb2LoadStoreMultiple(1, 0, 1, 0, 13, 0, 1, 16)"},
  {0xE990, 0xC000, "thumb2ReturnFromException(1, 0, 0)"},
  {0xE80D, 0xC013, "thumb2StoreReturnState(0, 0, 13, 19)"},
  {0xF000, 0xF800, "thumb2BranchLink(0)"},
  {0xF7FF, 0xFFFE, "thumb2BranchLink(4294967292)"},
  {0xF000, 0xB800, "thumb2Branch(0)"},
  {0xF000, 0xE800, "thumb2BranchLinkExchange(0)"},
  {0xF000, 0xE801, "thumb2Undefined()"},
  {0xF000, 0x8000, "thumb2ConditionalBranch(0, 0)"},
  {0xF47F, 0xAFFE, "thumb2ConditionalBranch(1, 4294967292)"},
  {0xF3EF, 0x8009, "thumb2MoveFromStatus(0, 0, 9)"},
  {0xF380, 0x8808, "thumb2MoveToStatus(0, 0, 8, 8)"},
  {0xF3AF, 0x8000, "nopWide()"},
  {0xF3AF, 0x80F3, "debugHint(3)"},
  {0xF3AF, 0x8005, "thumb2Undefined()"},
  {0xF3AF, 0x8672, "thumb2ChangeProcessorState(3, 0, 0, 1, 1, 18)"},
  {0xF3C0, 0x8F00, "thumb2BranchExchangeJazelle(0)"},
  {0xF3DE, 0x8F04, "thumb2ExceptionReturn(14, 4)"},
  {0xF7F0, 0x8000, "thumb2SecureMonitorCall(0)"},
  {0xF7F0, 0xA000, "thumb2Undefined()"},
  {0xF101, 0x0001, "thumb2DataProcessingModifiedImmediate(8, 0, 1, 0, 1)"},
  {0xF0A1, 0x0001, "thumb2Undefined()"},
  {0xF201, 0x0001, "thumb2AddSubtractWide(0, 0, 1, 0, 1)"},
  {0xF2C1, 0x2034, "thumb2MoveWide(1, 0, 0, 4660)"},
  {0xF3C1, 0x0000, "thumb2SaturateBitField(6, 1, 0, 0, 0)"},
  {0xF3E1, 0x0000, "thumb2Undefined()"},
  {0xEB01, 0x0002, "thumb2DataProcessingShiftedRegister(8, 0, 1, 0, 0, 0, 2)"},
  {0xFA01, 0xF002, "thumb2ShiftRegister(0, 0, 1, 0, 0, 2)"},
  {0xFA01, 0x0002, "thumb2Undefined()"},
  {0xFA0F, 0xF081, "extend(0, 15, 0, 0, 1)"},
  {0xFA91, 0xF0A1, "reverseBits(0, 1)"},
  {0xFA91, 0xF081, "byteReverse(0, 1, 0)"},
  {0xFAB1, 0xF081, "countLeadingZeros(0, 1)"},
  {0xFA82, 0xF081, "saturatingArithmetic(0, 2, 0, 1)"},
  {0xFAA2, 0xF081, "selectBytes(2, 0, 1)"},
  {0xFA91, 0xF002, "parallelAddSubtract(0, 1, 0, 2, 1)"},
  {0xFB01, 0xF002, "multiply(0, 0, 2, 1)"},
  {0xFB01, 0x3002, "multiplyAccumulate(0, 0, 3, 2, 1)"},
  {0xFB01, 0x3012, "multiplySubtract(0, 3, 2, 1)"},
  {0xFB01, 0xF012, ""},
  {0xFB11, 0xF032, "signedMultiplyHalfwords(0, 2, 1, 1, 1)"},
  {0xFB11, 0xF042, ""},
  {0xFB91, 0xF0F2, "thumb2Divide(0, 1, 0, 2)"},
  {0xFBB1, 0xF0F2, "thumb2Divide(1, 1, 0, 2)"},
  {0xFB81, 0x2302, "signedMultiplyLong(0, 3, 2, 2, 1)"},
  {0xFBE1, 0x2362, "unsignedMultiplyAccumulateAccumulateLong(3, 2, 2, 1)"},
  {0xFB81, 0x2312, ""},
  {0xF8DF, 0x0004, "thumb2LoadStoreLiteral(0, 1, 2, 1, 0, 4)"},
  {0xF8D0, 0x1000, "thumb2LoadStoreImmediate12(0, 2, 1, 0, 1, 0)"},
  {0xF850, 0x1C04, "thumb2LoadStoreNegativeImmediate8(0, 2, 1, 0, 1, 4)"},
  {0xF850, 0x1E04, "thumb2LoadStoreUnprivileged(0, 2, 1, 0, 1, 4)"},
  {0xF851, 0x4B04, "thumb2LoadStorePostIndexed(0, 2, 1, 1, 4, 1, 4)"},
  {0xF851, 0x4F04, "thumb2LoadStorePreIndexed(0, 2, 1, 1, 4, 1, 4)"},
  {0xF851, 0x4022, "thumb2LoadStoreRegister(0, 2, 1, 1, 4, 2, 2)"},
  {0xF851, 0x4062, "thumb2Undefined()"},
  {0xF890, 0xF004, "thumb2PreloadImmediate12(0, 0, 4)"},
  {0xF990, 0xF004, "thumb2PreloadImmediate12(1, 0, 4)"},
  {0xF810, 0xFC04, "thumb2PreloadNegativeImmediate8(0, 0, 4)"},
  {0xF81F, 0xF004, "thumb2PreloadLiteral(0, 0, 4)"},
  {0xF810, 0xF001, "thumb2PreloadRegister(0, 0, 0, 1)"},
  {0xF860, 0x1000, "thumb2Undefined()"},
  {0xEE33, 0x1A02, "coprocessorDataOperation(0, 3, 3, 1, 10, 0, 2)"},
  {0xFE33, 0x1A02, "coprocessorDataOperation(1, 3, 3, 1, 10, 0, 2)"},
  {0xEE11, 0x0F30, "coprocessorTransfer(0, 0, 1, 1, 0, 15, 1, 0)"},
  {0xEC41, 0x0000, "coprocessorTransferTwo(0, 0, 1, 0, 0, 0, 0)"},
  {0xED91, 0x0100, "coprocessorLoadStore(0, 1, 1, 0, 0, 1, 1, 0, 1, 0)"},
  {0xEF00, 0x0800, "advancedSimdDataProcessing(0, 2048)"},
  {0xFF00, 0x0800, "advancedSimdDataProcessing(1, 2048)"},
  {0xF9A3, 0x2C0F, "advancedSimdLoadStore(10693647)"},
};

TEST(ARMInstructionSetDecoder, ClassifiesThirtyTwoBitThumb)
{
  for (const Thumb32Case &c : kThumb32Cases) {
    HookRecorder r(v8M_Mainline);
    SCOPED_TRACE(::testing::Message() << std::hex << c.first << " " << c.second);
    EXPECT_EQ(r.decodeThumb(c.first), 1u); // stored first half: non-zero, no hook
    EXPECT_TRUE(r.calls.empty());
    EXPECT_EQ(r.pending(), 1);
    r.decodeThumb(c.second);
    EXPECT_EQ(r.pending(), 0);
    if (*c.expected) {
      ASSERT_EQ(r.calls.size(), 1u);
      EXPECT_EQ(r.calls[0], c.expected);
    } else {
      EXPECT_TRUE(r.calls.empty());
    }
  }
}

TEST(ARMInstructionSetDecoder, BranchLinkPairOnOlderArchitectures)
{
  HookRecorder r(v4T);
  r.decodeThumb(0xF000);
  ASSERT_EQ(r.calls.size(), 1u);
  EXPECT_EQ(r.calls[0], "thumbBranchLinkPrefix(0)");
  EXPECT_EQ(r.pending(), 1);
  r.decodeThumb(0xF800);
  ASSERT_EQ(r.calls.size(), 2u);
  EXPECT_EQ(r.calls[1], "thumbBranchLinkSuffix(0)");
  EXPECT_EQ(r.pending(), 0);
  // v4T has no BLX: the suffix is undefined and still ends the pair.
  r.decodeThumb(0xF000);
  r.decodeThumb(0xE800);
  EXPECT_EQ(r.last(), "thumbUndefined()");
  EXPECT_EQ(r.pending(), 0);

  HookRecorder r5(v5TE);
  r5.decodeThumb(0xF000);
  r5.decodeThumb(0xE800);
  EXPECT_EQ(r5.last(), "thumbBranchLinkExchangeSuffix(0)");
  // Pre-Thumb-2 cores never ask for the IT condition.
  EXPECT_EQ(r5.itQueries, 0);
  ASSERT_EQ(r5.conditionsAsked.size(), 2u);
  EXPECT_EQ(r5.conditionsAsked[0], 14u);
}

TEST(ARMInstructionSetDecoder, ThirtyTwoBitThumbOnV7M)
{
  HookRecorder r(v7M);
  r.decodeThumb(0xF000);
  EXPECT_TRUE(r.calls.empty());
  EXPECT_TRUE(r.conditionsAsked.empty());
  EXPECT_EQ(r.itQueries, 0);
  r.decodeThumb(0xF800);
  ASSERT_EQ(r.calls.size(), 1u);
  EXPECT_EQ(r.calls[0], "thumb2BranchLink(0)");
  EXPECT_EQ(r.itQueries, 1);

  // A first half alone: stored, nothing asked.
  HookRecorder s(v7M);
  s.decodeThumb(0xE800);
  EXPECT_TRUE(s.calls.empty());
  EXPECT_TRUE(s.conditionsAsked.empty());
  EXPECT_EQ(s.pending(), 1);

  // The IT condition is asked for and passed to conditionPassed.
  HookRecorder t(v7M);
  t.itCondition = 0;
  t.passCondition = 0;
  EXPECT_EQ(t.decodeThumb(0x2001), 0u);
  EXPECT_TRUE(t.calls.empty());
  ASSERT_EQ(t.conditionsAsked.size(), 1u);
  EXPECT_EQ(t.conditionsAsked[0], 0u);
  // A refused 32-bit instruction still consumes its second half.
  t.decodeThumb(0xF000);
  EXPECT_EQ(t.decodeThumb(0xF800), 0u);
  EXPECT_EQ(t.pending(), 0);
  EXPECT_TRUE(t.calls.empty());
}

TEST(ARMInstructionSetDecoder, Thumb32IsUndefinedBeforeThumb2)
{
  // On v6 the 32-bit prefixes are 16-bit BL halves, never stored as pairs.
  HookRecorder r(v6);
  r.decodeThumb(0xE800);
  EXPECT_EQ(r.last(), "thumbBranchLinkExchangeSuffix(0)");
  r.decodeThumb(0xE97F);
  EXPECT_EQ(r.last(), "thumbBranchLinkExchangeSuffix(383)");
}

TEST(ARMInstructionSetDecoder, DecodeHintReportsAllocation)
{
  HookRecorder r(v7A);
  EXPECT_EQ(r.decodeHint(0), 1u);
  EXPECT_EQ(r.decodeHint(0xF7), 1u);
  EXPECT_EQ(r.last(), "debugHint(7)");
  const size_t calls = r.calls.size();
  EXPECT_EQ(r.decodeHint(5), 0u);
  EXPECT_EQ(r.decodeHint(0x14), 0u);
  EXPECT_EQ(r.calls.size(), calls);
}

// Any word decodes to at most one hook and never reads outside a table:
// random words on every architecture under the sanitizers.
TEST(ARMInstructionSetDecoder, AnyWordSelectsAtMostOneHook)
{
  std::mt19937 random(12345);
  for (int architecture = 0; architecture <= v8M_Mainline; ++architecture) {
    HookRecorder r(architecture);
    for (int i = 0; i < 20000; ++i) {
      const uint32_t w = random();
      r.calls.clear();
      r.decodeARM(w);
      ASSERT_LE(r.calls.size(), 1u);
      ASSERT_EQ(r.calls.size(), 1u) << std::hex << w; // ARM always reaches a hook
      r.calls.clear();
      r.clearPendingHalf();
      r.decodeThumb(w >> 16);
      r.decodeThumb(w & 0xFFFF);
      ASSERT_LE(r.calls.size(), 2u);
      r.calls.clear();
      r.decodeThumb32(w >> 16, w & 0xFFFF);
      ASSERT_LE(r.calls.size(), 1u);
    }
  }
}

TEST(ARMInstructionSetDecoder, ArchitectureNames)
{
  const char *const names[] = {"unknownArchitecture", "v4T", "v5TE", "v6", "v6T2", "v6M",
                               "v7M", "v7EM", "v7R", "v7A", "v8M_Baseline", "v8M_Mainline"};
  for (int i = 0; i <= v8M_Mainline; ++i) {
    EXPECT_STREQ(architectureName(i), names[i]);
    EXPECT_EQ(architectureFromName(names[i]), i);
  }
  EXPECT_EQ(architectureFromName("v9"), 0);
  EXPECT_EQ(architectureFromName(nullptr), 0);
  EXPECT_STREQ(architectureName(99), "unknownArchitecture");
  EXPECT_FALSE(isARMStateArchitecture(v7M));
  EXPECT_FALSE(isARMStateArchitecture(v8M_Baseline));
  EXPECT_TRUE(isARMStateArchitecture(v7A));
  EXPECT_TRUE(isARMStateArchitecture(unknownArchitecture));
}

} // namespace
