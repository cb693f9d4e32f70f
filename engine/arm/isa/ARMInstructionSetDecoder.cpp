#include "ARMInstructionSetDecoder.h"

#include <cstring>

namespace {

inline uint32_t bits(uint32_t w, int hi, int lo)
{
  return (w >> lo) & ((2u << (hi - lo)) - 1u);
}
inline uint32_t bit(uint32_t w, int b) { return (w >> b) & 1u; }
// The register fields of 16-bit Thumb, worked out only on the paths whose
// hook takes them, so that the others stay short.
inline uint32_t lo3(uint32_t h) { return h & 7u; }
inline uint32_t mid3(uint32_t h) { return (h >> 3) & 7u; }
inline uint32_t hi3(uint32_t h) { return (h >> 6) & 7u; }
inline uint32_t r8(uint32_t h) { return (h >> 8) & 7u; }

const char *const kArchitectureNames[] = {
  "unknownArchitecture", "v4T", "v5TE", "v6", "v6T2", "v6M",
  "v7M", "v7EM", "v7R", "v7A", "v8M_Baseline", "v8M_Mainline"};

} // namespace

const char *architectureName(int architecture)
{
  if (architecture < 0 || architecture > v8M_Mainline)
    return kArchitectureNames[0];
  return kArchitectureNames[architecture];
}

int architectureFromName(const char *name)
{
  if (!name)
    return 0;
  for (int i = 1; i <= v8M_Mainline; ++i)
    if (std::strcmp(kArchitectureNames[i], name) == 0)
      return i;
  return 0;
}

ARMInstructionSetDecoder::ARMInstructionSetDecoder(int architecture_, int coreType_)
  : pendingHalf(0), firstHalf(0), architecture(architecture_), coreType(coreType_), condition(14), gates(0)
{
  switch (architecture) {
  case v4T: gates = gateV4T | gateV4TorV5TE | gatePreThumb2 | gateNoCompareBranch; break;
  case v5TE: gates = gateV4TorV5TE | gatePreThumb2 | gateNoCompareBranch; break;
  case v6: gates = gatePreThumb2 | gateNoCompareBranch; break;
  case v6M: gates = gateNoCompareBranch; break;
  case unknownArchitecture:
  case v7R:
  case v7A: gates = gateARMBarriers; break;
  default: break;
  }
}

// ---------------------------------------------------------------------------
// Hints

ARMInstructionSetDecoder::U ARMInstructionSetDecoder::hint(U op8, bool &handled)
{
  handled = true;
  switch (op8 & 0xFF) {
  case 0: return nopWide();
  case 1: return yieldWide();
  case 2: return waitForEventWide();
  case 3: return waitForInterruptWide();
  case 4: return sendEventWide();
  default: break;
  }
  if ((op8 & 0xF0) == 0xF0)
    return debugHint(op8 & 0xF);
  handled = false;
  return 0;
}

ARMInstructionSetDecoder::U ARMInstructionSetDecoder::decodeHint(U op8)
{
  bool handled;
  hint(op8, handled);
  return handled ? 1 : 0;
}

// ---------------------------------------------------------------------------
// ARM

// A conditional ARM word whose condition has passed (decodeARM()).
ARMInstructionSetDecoder::U ARMInstructionSetDecoder::classifyARM(U w)
{
  switch (bits(w, 27, 26)) {
  case 2:
    if (bit(w, 25))
      return armBranch(bit(w, 24), bits(w, 23, 0));
    return armLoadStoreMultiple(bit(w, 24), bit(w, 23), bit(w, 22), bit(w, 21), bit(w, 20),
                                bits(w, 19, 16), bits(w, 15, 0));
  case 3:
    if (bit(w, 25)) {
      if (bit(w, 24))
        return armSupervisorCall(bits(w, 23, 0));
      if (bit(w, 4))
        return coprocessorTransfer(0, bits(w, 23, 21), bit(w, 20), bits(w, 19, 16), bits(w, 15, 12),
                                   bits(w, 11, 8), bits(w, 7, 5), bits(w, 3, 0));
      return coprocessorDataOperation(0, bits(w, 23, 20), bits(w, 19, 16), bits(w, 15, 12),
                                      bits(w, 11, 8), bits(w, 7, 5), bits(w, 3, 0));
    }
    if (bits(w, 24, 23) != 0 || bit(w, 21))
      return coprocessorLoadStore(0, bit(w, 24), bit(w, 23), bit(w, 22), bit(w, 21), bit(w, 20),
                                  bits(w, 19, 16), bits(w, 15, 12), bits(w, 11, 8), bits(w, 7, 0));
    if ((gates & gateV4T) || !bit(w, 22))
      return armUndefined();
    return coprocessorTransferTwo(0, bit(w, 20), bits(w, 19, 16), bits(w, 15, 12), bits(w, 11, 8),
                                  bits(w, 7, 4), bits(w, 3, 0));
  case 1:
    if (!bit(w, 25))
      return armLoadStoreImmediate(bit(w, 24), bit(w, 23), bit(w, 22), bit(w, 21), bit(w, 20),
                                   bits(w, 19, 16), bits(w, 15, 12), bits(w, 11, 0));
    if (!bit(w, 4))
      return armLoadStoreRegister(bit(w, 24), bit(w, 23), bit(w, 22), bit(w, 21), bit(w, 20),
                                  bits(w, 19, 16), bits(w, 15, 12), bits(w, 11, 7), bits(w, 6, 5),
                                  bits(w, 3, 0));
    if (gates & gateV4TorV5TE)
      return armUndefined();
    return decodeARMMedia(w);
  default:
    break;
  }

  // w[27:26] = 00.  The tests below are, in this order: the multiplies
  // (w[25:24] = 00, w[7:4] = 1001); the miscellaneous space (w[24:23] = 10,
  // w20 clear) unless w25 is clear with w7 and w4 set; the extra loads and
  // stores (w25 clear, w7 and w4 set); data processing.  They are grouped by
  // w25 and w4 so that the common data-processing forms take two tests.
  const U rn = bits(w, 19, 16), rd = bits(w, 15, 12), rs = bits(w, 11, 8), rm = bits(w, 3, 0);
  const U opcode = bits(w, 24, 21), s = bit(w, 20);
  const bool miscellaneous = (w & 0x01900000u) == 0x01000000u;
  if (bit(w, 25)) {
    if (miscellaneous)
      return decodeARMMiscellaneous(w);
    return armDataProcessingImmediate(opcode, s, rn, rd, bits(w, 11, 8), bits(w, 7, 0));
  }
  if (!bit(w, 4)) {
    if (miscellaneous)
      return decodeARMMiscellaneous(w);
    return armDataProcessingShiftImmediate(opcode, s, rn, rd, bits(w, 11, 7), bits(w, 6, 5), rm);
  }
  // w25 clear, w4 set.
  if (!bit(w, 24) && bits(w, 7, 4) == 9) {
    switch (bits(w, 23, 21)) {
    case 0: return multiply(s, rn, rs, rm);
    case 1: return multiplyAccumulate(s, rn, rd, rs, rm);
    case 2:
      if (s)
        return armUndefined();
      return unsignedMultiplyAccumulateAccumulateLong(rn, rd, rs, rm);
    case 3:
      if (s)
        return armUndefined();
      return multiplySubtract(rn, rd, rs, rm);
    case 4: return unsignedMultiplyLong(s, rn, rd, rs, rm);
    case 5: return unsignedMultiplyAccumulateLong(s, rn, rd, rs, rm);
    case 6: return signedMultiplyLong(s, rn, rd, rs, rm);
    default: return signedMultiplyAccumulateLong(s, rn, rd, rs, rm);
    }
  }
  if (!bit(w, 7)) {
    if (miscellaneous)
      return decodeARMMiscellaneous(w);
    return armDataProcessingShiftRegister(opcode, s, rn, rd, rs, bits(w, 6, 5), rm);
  }
  // w25 clear, w7 and w4 set: swap, exclusives and the extra loads and stores.
  const U op2 = bits(w, 6, 5);
  if (bit(w, 24) && op2 == 0) {
    if (bit(w, 23))
      return armExclusive(bits(w, 22, 20), rn, rd, rm);
    if (bits(w, 21, 20) == 0)
      return armSwap(bit(w, 22), rn, rd, rm);
    return armUndefined();
  }
  if (op2 == 0) // only reachable with w24 clear: the multiplies above
    return armUndefined();
  if (!bit(w, 20) && op2 >= 2) {
    if ((gates & gateV4T) || (rd & 1) || rd == 14)
      return armUndefined();
  }
  return armExtraLoadStore(bit(w, 24), bit(w, 23), bit(w, 22), bit(w, 21), bit(w, 20), rn, rd, rs, op2,
                           rm);
}

ARMInstructionSetDecoder::U ARMInstructionSetDecoder::decodeARMMiscellaneous(U w)
{
  const U rd = bits(w, 15, 12), rm = bits(w, 3, 0);
  if (bit(w, 25)) {
    if (!bit(w, 21))
      return armMoveWide(bit(w, 22), rd, (bits(w, 19, 16) << 12) | bits(w, 11, 0));
    if (bits(w, 19, 16) != 0)
      return armMoveToStatusImmediate(bit(w, 22), bits(w, 19, 16), bits(w, 11, 8), bits(w, 7, 0));
    bool handled;
    const U result = hint(bits(w, 7, 0), handled);
    return handled ? result : armUndefined();
  }
  const U op = bits(w, 22, 21);
  switch (bits(w, 7, 4)) {
  case 0:
    if (!bit(w, 21))
      return armMoveFromStatus(bit(w, 22), rd);
    return armMoveToStatusRegister(bit(w, 22), bits(w, 19, 16), rm);
  case 1:
    if (op == 3)
      return (gates & gateV4T) ? armUndefined() : countLeadingZeros(rd, rm);
    if (op == 1)
      return armBranchExchange(1, rm);
    return armUndefined();
  case 2:
    if (op == 1)
      return armBranchExchange(2, rm);
    return armUndefined();
  case 3:
    if (op == 1 && !(gates & gateV4T))
      return armBranchExchange(3, rm);
    return armUndefined();
  case 5: {
    if (gates & gateV4T)
      return armUndefined();
    static const uint8_t kSaturatingOp[4] = {0, 2, 1, 3};
    return saturatingArithmetic(kSaturatingOp[op], bits(w, 19, 16), rd, rm);
  }
  case 7:
    if (op == 1 && !(gates & gateV4T))
      return armBreakpoint(bits(w, 19, 8), bits(w, 3, 0));
    if (op == 3)
      return armSecureMonitorCall(bits(w, 3, 0));
    return armUndefined();
  default:
    break;
  }
  if (bit(w, 7) && !bit(w, 4)) {
    if (gates & gateV4T)
      return armUndefined();
    const U rdh = bits(w, 19, 16), ra = bits(w, 15, 12), rs = bits(w, 11, 8);
    const U mTop = bit(w, 6), nTop = bit(w, 5);
    switch (op) {
    case 0: return signedMultiplyAccumulateHalfwords(rdh, ra, rs, mTop, nTop, rm);
    case 1:
      if (!nTop)
        return signedMultiplyAccumulateWordHalfword(rdh, ra, rs, mTop, rm);
      return signedMultiplyWordHalfword(rdh, rs, mTop, rm);
    case 2: return signedMultiplyAccumulateLongHalfwords(rdh, ra, rs, mTop, nTop, rm);
    default: return signedMultiplyHalfwords(rdh, rs, mTop, nTop, rm);
    }
  }
  return armUndefined();
}

ARMInstructionSetDecoder::U ARMInstructionSetDecoder::decodeARMMedia(U w)
{
  const U op1 = bits(w, 22, 20), rn = bits(w, 19, 16), rd = bits(w, 15, 12), rm = bits(w, 3, 0);
  switch (bits(w, 24, 23)) {
  case 0: {
    static const int8_t kPrefix[8] = {-1, 0, 1, 2, -1, 3, 4, 5};
    static const int8_t kOp[8] = {1, 2, 5, 4, 0, -1, -1, 3};
    const int prefix = kPrefix[op1], op = kOp[bits(w, 7, 5)];
    if (prefix < 0 || op < 0)
      return armUndefined();
    return parallelAddSubtract((U)prefix, (U)op, rd, rm, rn);
  }
  case 1: {
    if (op1 == 0 && bits(w, 5, 4) == 1)
      return packHalfword(rn, rd, bits(w, 11, 7), bit(w, 6), rm);
    if (bit(w, 21) && bits(w, 5, 4) == 1)
      return saturate(bit(w, 22), bits(w, 20, 16), rd, bits(w, 11, 7), bit(w, 6), rm);
    if (bits(w, 21, 20) == 2 && bits(w, 7, 4) == 3)
      return saturate16(bit(w, 22), bits(w, 19, 16), rd, rm);
    if (op1 == 0 && bits(w, 7, 4) == 0xB)
      return selectBytes(rn, rd, rm);
    if (bits(w, 7, 4) == 7) {
      static const int8_t kExtend[8] = {2, -1, 4, 0, 3, -1, 5, 1};
      const int op = kExtend[op1];
      if (op < 0)
        return armUndefined();
      return extend((U)op, rn, rd, bits(w, 11, 10), rm);
    }
    if (bits(w, 6, 4) != 3)
      return armUndefined();
    if (bit(w, 22) && !bit(w, 7))
      return reverseBits(rd, rm);
    return armByteReverse(bit(w, 22), rd, bit(w, 7), rm);
  }
  case 2: {
    const U rdh = rn, ra = rd, rs = bits(w, 11, 8), x = bit(w, 5);
    switch (op1) {
    case 0:
      if (!bit(w, 6)) {
        if (ra == 15)
          return signedMultiplyAddDual(rdh, rs, x, rm);
        return signedMultiplyAccumulateDual(rdh, ra, rs, x, rm);
      }
      if (ra == 15)
        return signedMultiplySubtractDual(rdh, rs, x, rm);
      return signedMultiplySubtractAccumulateDual(rdh, ra, rs, x, rm);
    case 1:
    case 3:
      if (ra == 15 && bits(w, 7, 5) == 0)
        return armDivide(op1 == 1 ? 1 : 0, rdh, rs, rm);
      return armUndefined();
    case 4:
      if (!bit(w, 6))
        return signedMultiplyAccumulateLongDual(rdh, ra, rs, x, rm);
      return signedMultiplySubtractAccumulateLongDual(rdh, ra, rs, x, rm);
    case 5:
      if (bits(w, 7, 6) == 0) {
        if (ra == 15)
          return signedMostSignificantMultiply(rdh, rs, x, rm);
        return signedMostSignificantMultiplyAccumulate(rdh, ra, rs, x, rm);
      }
      if (bits(w, 7, 6) == 3)
        return signedMostSignificantMultiplySubtract(rdh, ra, rs, x, rm);
      return armUndefined();
    default:
      return armUndefined();
    }
  }
  default: {
    if (op1 == 0 && bits(w, 7, 5) == 0) {
      if (rd == 15)
        return unsignedSumAbsoluteDifferences(rn, bits(w, 11, 8), rm);
      return unsignedSumAbsoluteDifferencesAccumulate(rn, rd, bits(w, 11, 8), rm);
    }
    if (bits(w, 22, 21) == 2 && bits(w, 6, 5) == 0)
      return bitFieldInsert(bits(w, 20, 16), rd, bits(w, 11, 7), rm);
    if ((bits(w, 24, 21) & 0xD) == 0xD && bits(w, 6, 5) == 2)
      return bitFieldExtract(bit(w, 22), bits(w, 20, 16), rd, bits(w, 11, 7), rm);
    return armUndefined();
  }
  }
}

ARMInstructionSetDecoder::U ARMInstructionSetDecoder::decodeARMUnconditional(U w)
{
  switch (bits(w, 27, 24)) {
  case 1:
    if (bits(w, 23, 20) == 0 && !bit(w, 16) && !bit(w, 5)) {
      if (gates & gateV4TorV5TE)
        return armUndefined();
      return armChangeProcessorState(bits(w, 19, 18), bit(w, 17), bit(w, 8), bit(w, 7), bit(w, 6),
                                     bits(w, 4, 0));
    }
    if (bits(w, 23, 16) == 1 && bits(w, 7, 4) == 0) {
      if (gates & gateV4TorV5TE)
        return armUndefined();
      return armSetEndianness(bit(w, 9));
    }
    return armUndefined();
  case 2:
  case 3:
    return advancedSimdDataProcessing(bit(w, 24), bits(w, 23, 0));
  case 4:
    if (!bit(w, 20))
      return advancedSimdLoadStore(bits(w, 23, 0));
    // fall through
  case 5:
  case 6:
  case 7:
    if (bits(w, 22, 20) == 5)
      return armPreload(bit(w, 24) ? 0 : 1, bit(w, 25), bit(w, 23), bits(w, 19, 16), bits(w, 11, 0));
    if (bits(w, 22, 20) == 7 && (gates & gateARMBarriers)) {
      switch (bits(w, 7, 4)) {
      case 1: return clearExclusive();
      case 4: return dataSynchronizationBarrier(bits(w, 3, 0));
      case 5: return dataMemoryBarrier(bits(w, 3, 0));
      case 6: return instructionSynchronizationBarrier(bits(w, 3, 0));
      default: break;
      }
    }
    return armUndefined();
  case 8:
  case 9:
    if (bit(w, 22) && !bit(w, 20) && bits(w, 19, 16) == 13 && bits(w, 11, 8) == 5) {
      if (gates & gateV4TorV5TE)
        return armUndefined();
      return armStoreReturnState(bit(w, 24), bit(w, 23), bit(w, 21), bits(w, 4, 0));
    }
    if (!bit(w, 22) && bit(w, 20) && bits(w, 11, 8) == 10) {
      if (gates & gateV4TorV5TE)
        return armUndefined();
      return armReturnFromException(bit(w, 24), bit(w, 23), bit(w, 21), bits(w, 19, 16));
    }
    return armUndefined();
  case 10:
  case 11:
    return armBranchLinkExchangeImmediate(bit(w, 24), bits(w, 23, 0));
  case 12:
  case 13:
    if (bits(w, 24, 23) != 0 || bit(w, 21))
      return coprocessorLoadStore(1, bit(w, 24), bit(w, 23), bit(w, 22), bit(w, 21), bit(w, 20),
                                  bits(w, 19, 16), bits(w, 15, 12), bits(w, 11, 8), bits(w, 7, 0));
    if (!(gates & gateV4TorV5TE) && bit(w, 22))
      return coprocessorTransferTwo(1, bit(w, 20), bits(w, 19, 16), bits(w, 15, 12), bits(w, 11, 8),
                                    bits(w, 7, 4), bits(w, 3, 0));
    return armUndefined();
  case 14:
    if (!bit(w, 4))
      return coprocessorDataOperation(1, bits(w, 23, 20), bits(w, 19, 16), bits(w, 15, 12),
                                      bits(w, 11, 8), bits(w, 7, 5), bits(w, 3, 0));
    return coprocessorTransfer(1, bits(w, 23, 21), bit(w, 20), bits(w, 19, 16), bits(w, 15, 12),
                               bits(w, 11, 8), bits(w, 7, 5), bits(w, 3, 0));
  default:
    return armUndefined();
  }
}

// ---------------------------------------------------------------------------
// Thumb

ARMInstructionSetDecoder::U ARMInstructionSetDecoder::decodeThumb16(U h)
{
  return classifyThumb16(h & 0xFFFF);
}

// The 16-bit classifier proper, behind decodeThumb() and decodeThumb16().
ARMInstructionSetDecoder::U ARMInstructionSetDecoder::classifyThumb16(U h)
{
  switch (h >> 13) {
  case 0:
    if (bits(h, 12, 11) == 3) {
      if (bit(h, 10))
        return thumbAddSubtractImmediate(bit(h, 9) ^ 1, hi3(h), mid3(h), lo3(h));
      return thumbAddSubtractRegister(bit(h, 9) ^ 1, hi3(h), mid3(h), lo3(h));
    }
    return thumbShiftImmediate(bits(h, 12, 11), bits(h, 10, 6), mid3(h), lo3(h));
  case 1:
    return thumbImmediateOperation(bits(h, 12, 11), r8(h), bits(h, 7, 0));
  case 2:
    if (bits(h, 12, 10) == 0)
      return thumbDataProcessing(bits(h, 9, 6), mid3(h), lo3(h));
    if (bits(h, 12, 10) == 1) {
      if (bits(h, 9, 8) == 3) {
        if (bit(h, 7) && (gates & gateV4T))
          return thumbUndefined();
        return thumbBranchExchange(bit(h, 7), bits(h, 6, 3), lo3(h));
      }
      return thumbHighRegisterOperation(bits(h, 9, 8), bits(h, 6, 3), (bit(h, 7) << 3) | lo3(h));
    }
    if (bits(h, 12, 11) == 1)
      return thumbLoadLiteral(r8(h), bits(h, 7, 0));
    return thumbLoadStoreRegister(bits(h, 11, 9), hi3(h), mid3(h), lo3(h));
  case 3:
    return thumbLoadStoreWordByteImmediate(bit(h, 12), bit(h, 11), bits(h, 10, 6), mid3(h), lo3(h));
  case 4:
    if (bit(h, 12))
      return thumbLoadStoreStackRelative(bit(h, 11), r8(h), bits(h, 7, 0));
    return thumbLoadStoreHalfwordImmediate(bit(h, 11), bits(h, 10, 6), mid3(h), lo3(h));
  case 5: {
    if (!bit(h, 12))
      return thumbAddressGenerate(bit(h, 11) ^ 1, r8(h), bits(h, 7, 0));
    const U op = bits(h, 11, 8);
    if (op == 0)
      return thumbAdjustStack(bit(h, 7) ^ 1, bits(h, 6, 0));
    if (!bit(h, 10) && bit(h, 8)) {
      // CBZ/CBNZ belong to the Thumb-2 architectures and v8-M Baseline.
      if (gates & gateNoCompareBranch)
        return thumbUndefined();
      return compareBranchZero(bit(h, 11), (bit(h, 9) << 6) | (bits(h, 7, 3) << 1), lo3(h));
    }
    if (op == 2 || op == 10) {
      if (gates & gateV4TorV5TE)
        return thumbUndefined();
      if (op == 2)
        return thumbExtend(bits(h, 7, 6), mid3(h), lo3(h));
      return byteReverse(bits(h, 7, 6), mid3(h), lo3(h));
    }
    if (bits(h, 10, 9) == 2)
      return thumbPushPop(bit(h, 11), bit(h, 8), bits(h, 7, 0));
    if (op == 6) {
      if (gates & gateV4TorV5TE)
        return thumbUndefined();
      if (bits(h, 7, 4) == 5)
        return thumbSetEndianness(bit(h, 3));
      if (bits(h, 7, 5) == 3 && !bit(h, 3))
        return thumbChangeProcessorState(bit(h, 4), bit(h, 2), bit(h, 1), bit(h, 0));
      return thumbUndefined();
    }
    if (op == 14) {
      if (gates & gateV4T)
        return thumbUndefined();
      return thumbBreakpoint(bits(h, 7, 0));
    }
    if (op == 15) {
      if (bits(h, 3, 0) != 0) {
        if (gates & gateNoCompareBranch)
          return thumbUndefined();
        return ifThen(bits(h, 7, 4), bits(h, 3, 0));
      }
      if (gates & gatePreThumb2)
        return thumbUndefined();
      switch (bits(h, 7, 4)) {
      case 0: return thumbNop();
      case 1: return thumbYield();
      case 2: return thumbWaitForEvent();
      case 3: return thumbWaitForInterrupt();
      case 4: return thumbSendEvent();
      default: return thumbUndefined();
      }
    }
    return thumbUndefined();
  }
  case 6:
    if (!bit(h, 12))
      return thumbLoadStoreMultiple(bit(h, 11), r8(h), bits(h, 7, 0));
    if (bits(h, 11, 8) == 14)
      return thumbUndefined();
    if (bits(h, 11, 8) == 15)
      return thumbSupervisorCall(bits(h, 7, 0));
    return thumbConditionalBranch(bits(h, 11, 8), bits(h, 7, 0));
  default:
    switch (bits(h, 12, 11)) {
    case 0:
      return thumbBranch(bits(h, 10, 0));
    case 1: {
      pendingHalf = 0;
      if (gates & gateV4T)
        return thumbUndefined();
      return thumbBranchLinkExchangeSuffix(bits(h, 10, 0));
    }
    case 2:
      return branchLinkPrefix(h);
    default: {
      pendingHalf = 0;
      return thumbBranchLinkSuffix(bits(h, 10, 0));
    }
    }
  }
}

// Kept out of classifyThumb16() so that every other path there ends in a
// tail call of its hook and needs no stack frame.
__attribute__((noinline)) ARMInstructionSetDecoder::U ARMInstructionSetDecoder::branchLinkPrefix(U h)
{
  firstHalf = h;
  const U result = thumbBranchLinkPrefix(bits(h, 10, 0));
  pendingHalf = 1;
  return result;
}

ARMInstructionSetDecoder::U ARMInstructionSetDecoder::decodeThumb32(U h1, U h2)
{
  h1 &= 0xFFFF;
  h2 &= 0xFFFF;
  const U top5 = h1 >> 11;
  if (top5 == 0x1E) {
    if (!bit(h2, 15)) {
      const U rn = bits(h1, 3, 0), rd = bits(h2, 11, 8);
      if (!bit(h1, 9)) {
        const U op = bits(h1, 8, 5);
        if (op == 5 || op == 6 || op == 7 || op == 9 || op == 12 || op == 15)
          return thumb2Undefined();
        return thumb2DataProcessingModifiedImmediate(
            op, bit(h1, 4), rn, rd, (bit(h1, 10) << 11) | (bits(h2, 14, 12) << 8) | bits(h2, 7, 0));
      }
      if (!bit(h1, 8)) {
        if (!bit(h1, 6))
          return thumb2AddSubtractWide(bit(h1, 7), bits(h1, 5, 4), rn, rd,
                                       (bit(h1, 10) << 11) | (bits(h2, 14, 12) << 8) | bits(h2, 7, 0));
        return thumb2MoveWide(bit(h1, 7), bits(h1, 5, 4), rd,
                              (rn << 12) | (bit(h1, 10) << 11) | (bits(h2, 14, 12) << 8) | bits(h2, 7, 0));
      }
      if (bit(h1, 4) || bits(h1, 7, 5) == 7)
        return thumb2Undefined();
      return thumb2SaturateBitField(bits(h1, 7, 5), rn, rd, (bits(h2, 14, 12) << 2) | bits(h2, 7, 6),
                                    bits(h2, 4, 0));
    }
    return decodeThumb32BranchControl(h1, h2);
  }

  switch (bits(h1, 10, 9)) {
  case 1:
    if (!bit(h1, 12)) {
      // Bit 15 of the second halfword must be zero: with it set the word is
      // no data-processing instruction (v8.1-M puts the conditional selects
      // there).
      if (bit(h2, 15))
        return thumb2Undefined();
      return thumb2DataProcessingShiftedRegister(bits(h1, 8, 5), bit(h1, 4), bits(h1, 3, 0),
                                                 bits(h2, 11, 8),
                                                 (bits(h2, 14, 12) << 2) | bits(h2, 7, 6),
                                                 bits(h2, 5, 4), bits(h2, 3, 0));
    }
    if (!bit(h1, 8))
      return decodeThumb32Register(h1, h2);
    if (!bit(h1, 7))
      return decodeThumb32Multiply(h1, h2);
    return decodeThumb32LongMultiply(h1, h2);
  case 2:
  case 3: {
    const U w = (h1 << 16) | h2;
    const U unconditional = bit(h1, 12);
    if (!bit(h1, 9)) {
      if (!bit(h1, 8) && !bit(h1, 7) && !bit(h1, 5)) {
        // The two-register transfers have bit 22 set; with it clear this is
        // the unindexed load/store with U clear, which is undefined.
        if (!bit(h1, 6))
          return thumb2Undefined();
        return coprocessorTransferTwo(unconditional, bit(w, 20), bits(w, 19, 16), bits(w, 15, 12),
                                      bits(w, 11, 8), bits(w, 7, 4), bits(w, 3, 0));
      }
      return coprocessorLoadStore(unconditional, bit(w, 24), bit(w, 23), bit(w, 22), bit(w, 21),
                                  bit(w, 20), bits(w, 19, 16), bits(w, 15, 12), bits(w, 11, 8),
                                  bits(w, 7, 0));
    }
    if (bit(h1, 8))
      return advancedSimdDataProcessing(unconditional, w & 0xFFFFFF);
    if (!bit(h2, 4))
      return coprocessorDataOperation(unconditional, bits(w, 23, 20), bits(w, 19, 16), bits(w, 15, 12),
                                      bits(w, 11, 8), bits(w, 7, 5), bits(w, 3, 0));
    return coprocessorTransfer(unconditional, bits(w, 23, 21), bit(w, 20), bits(w, 19, 16),
                               bits(w, 15, 12), bits(w, 11, 8), bits(w, 7, 5), bits(w, 3, 0));
  }
  default:
    if (bits(h1, 15, 8) == 0xF9 && !bit(h1, 4))
      return advancedSimdLoadStore(((h1 & 0xFF) << 16) | h2);
    if (bit(h1, 12))
      return decodeThumb32LoadStoreSingle(h1, h2);
    return decodeThumb32LoadStoreMultipleDual(h1, h2);
  }
}

ARMInstructionSetDecoder::U ARMInstructionSetDecoder::decodeThumb32BranchControl(U h1, U h2)
{
  const U sign = bit(h1, 10);
  if (bit(h2, 12) || bit(h2, 14)) {
    U offset = (bits(h1, 9, 0) << 12) | (bits(h2, 10, 0) << 1);
    if (bit(h2, 13) == sign)
      offset |= 1u << 23;
    if (bit(h2, 11) == sign)
      offset |= 1u << 22;
    if (sign)
      offset |= 0xFF000000u;
    if (bit(h2, 12))
      return bit(h2, 14) ? thumb2BranchLink(offset) : thumb2Branch(offset);
    if (bit(h2, 0))
      return thumb2Undefined();
    return thumb2BranchLinkExchange(offset & ~3u);
  }
  const U cond = bits(h1, 9, 6);
  if (cond < 14) {
    U offset = (bits(h1, 5, 0) << 12) | (bits(h2, 10, 0) << 1) | (bit(h2, 13) << 18) | (bit(h2, 11) << 19);
    if (sign)
      offset |= 0xFFF00000u;
    return thumb2ConditionalBranch(cond, offset);
  }
  // Miscellaneous control.
  if (bit(h1, 10)) {
    if (bits(h1, 6, 4) == 7 && !bit(h2, 13))
      return thumb2SecureMonitorCall(bits(h1, 3, 0) | (bits(h2, 11, 4) << 4) | (bits(h2, 3, 0) << 12));
    return thumb2Undefined();
  }
  switch (bits(h1, 6, 5)) {
  case 0:
    return thumb2MoveToStatus(bit(h1, 4), bits(h1, 3, 0), bits(h2, 11, 8), bits(h2, 7, 0));
  case 1:
    if (!bit(h1, 4)) {
      if (bits(h2, 10, 8) != 0)
        return thumb2ChangeProcessorState(bits(h2, 10, 9), bit(h2, 8), bit(h2, 7), bit(h2, 6),
                                          bit(h2, 5), bits(h2, 4, 0));
      bool handled;
      const U result = hint(bits(h2, 7, 0), handled);
      return handled ? result : thumb2Undefined();
    }
    switch (bits(h2, 7, 4)) {
    case 2: return clearExclusive();
    case 4: return dataSynchronizationBarrier(bits(h2, 3, 0));
    case 5: return dataMemoryBarrier(bits(h2, 3, 0));
    case 6: return instructionSynchronizationBarrier(bits(h2, 3, 0));
    default: return 0; // unallocated: no hook
    }
  case 2:
    if (!bit(h1, 4))
      return thumb2BranchExchangeJazelle(bits(h1, 3, 0));
    return thumb2ExceptionReturn(bits(h1, 3, 0), bits(h2, 7, 0));
  default:
    return thumb2MoveFromStatus(bit(h1, 4), bits(h2, 11, 8), bits(h2, 7, 0));
  }
}

ARMInstructionSetDecoder::U ARMInstructionSetDecoder::decodeThumb32Register(U h1, U h2)
{
  if (bits(h2, 15, 12) != 15)
    return thumb2Undefined();
  const U rn = bits(h1, 3, 0), rd = bits(h2, 11, 8), rm = bits(h2, 3, 0);
  const U op1 = bits(h1, 6, 4), op2 = bits(h2, 6, 4);
  if (!bit(h1, 7)) {
    if (bit(h2, 7)) {
      if (op1 >= 6)
        return thumb2Undefined();
      return extend(op1, rn, rd, bits(h2, 5, 4), rm);
    }
    return thumb2ShiftRegister(bits(h1, 6, 5), bit(h1, 4), rn, rd, op2, rm);
  }
  if (!bit(h2, 7)) {
    static const int8_t kMap[8] = {0, 1, 2, -1, 3, 4, 5, -1};
    const int prefix = kMap[op2], op = kMap[op1];
    if (prefix < 0 || op < 0)
      return thumb2Undefined();
    return parallelAddSubtract((U)prefix, (U)op, rd, rm, rn);
  }
  switch (op1) {
  case 0:
    if (op2 < 4)
      return saturatingArithmetic(op2, rn, rd, rm);
    return thumb2Undefined();
  case 1:
    if (op2 == 2)
      return reverseBits(rd, rn);
    if (op2 < 4)
      return byteReverse(op2, rm, rd);
    return thumb2Undefined();
  case 2:
    if (op2 == 0)
      return selectBytes(rn, rd, rm);
    return thumb2Undefined();
  case 3:
    if (op2 == 0)
      return countLeadingZeros(rd, rm);
    return thumb2Undefined();
  default:
    return thumb2Undefined();
  }
}

ARMInstructionSetDecoder::U ARMInstructionSetDecoder::decodeThumb32Multiply(U h1, U h2)
{
  const U rn = bits(h1, 3, 0), ra = bits(h2, 15, 12), rd = bits(h2, 11, 8), rm = bits(h2, 3, 0);
  const U op1 = bits(h1, 6, 4), op2 = bits(h2, 6, 4);
  if (op1 >= 1 && op1 <= 6 && (op2 & 4))
    return 0;
  if (op1 >= 2 && op1 <= 6 && (op2 & 2))
    return 0;
  const U nTop = bit(h2, 5), mTop = bit(h2, 4);
  switch (op1) {
  case 0:
    if (op2 == 0)
      return ra == 15 ? multiply(0, rd, rm, rn) : multiplyAccumulate(0, rd, ra, rm, rn);
    if (op2 == 1 && ra != 15)
      return multiplySubtract(rd, ra, rm, rn);
    return 0;
  case 1:
    if (ra == 15)
      return signedMultiplyHalfwords(rd, rm, mTop, nTop, rn);
    return signedMultiplyAccumulateHalfwords(rd, ra, rm, mTop, nTop, rn);
  case 2:
    if (ra == 15)
      return signedMultiplyAddDual(rd, rm, mTop, rn);
    return signedMultiplyAccumulateDual(rd, ra, rm, mTop, rn);
  case 3:
    if (ra == 15)
      return signedMultiplyWordHalfword(rd, rm, mTop, rn);
    return signedMultiplyAccumulateWordHalfword(rd, ra, rm, mTop, rn);
  case 4:
    if (ra == 15)
      return signedMultiplySubtractDual(rd, rm, mTop, rn);
    return signedMultiplySubtractAccumulateDual(rd, ra, rm, mTop, rn);
  case 5:
    if (ra == 15)
      return signedMostSignificantMultiply(rd, rm, mTop, rn);
    return signedMostSignificantMultiplyAccumulate(rd, ra, rm, mTop, rn);
  case 6:
    return signedMostSignificantMultiplySubtract(rd, ra, rm, mTop, rn);
  default:
    if (op2 != 0)
      return 0;
    if (ra == 15)
      return unsignedSumAbsoluteDifferences(rd, rm, rn);
    return unsignedSumAbsoluteDifferencesAccumulate(rd, ra, rm, rn);
  }
}

ARMInstructionSetDecoder::U ARMInstructionSetDecoder::decodeThumb32LongMultiply(U h1, U h2)
{
  const U rn = bits(h1, 3, 0), rdLo = bits(h2, 15, 12), rdHi = bits(h2, 11, 8), rm = bits(h2, 3, 0);
  const U op1 = bits(h1, 6, 4), op2 = bits(h2, 7, 4);
  switch (op1) {
  case 0:
    return op2 == 0 ? signedMultiplyLong(0, rdHi, rdLo, rm, rn) : 0;
  case 1:
    return op2 == 15 ? thumb2Divide(0, rn, rdHi, rm) : 0;
  case 2:
    return op2 == 0 ? unsignedMultiplyLong(0, rdHi, rdLo, rm, rn) : 0;
  case 3:
    return op2 == 15 ? thumb2Divide(1, rn, rdHi, rm) : 0;
  case 4:
    if (op2 == 0)
      return signedMultiplyAccumulateLong(0, rdHi, rdLo, rm, rn);
    if ((op2 & 0xC) == 8)
      return signedMultiplyAccumulateLongHalfwords(rdHi, rdLo, rm, bit(h2, 4), bit(h2, 5), rn);
    if ((op2 & 0xE) == 0xC)
      return signedMultiplyAccumulateLongDual(rdHi, rdLo, rm, bit(h2, 4), rn);
    return 0;
  case 5:
    if ((op2 & 0xE) == 0xC)
      return signedMultiplySubtractAccumulateLongDual(rdHi, rdLo, rm, bit(h2, 4), rn);
    return 0;
  case 6:
    if (op2 == 0)
      return unsignedMultiplyAccumulateLong(0, rdHi, rdLo, rm, rn);
    if (op2 == 6)
      return unsignedMultiplyAccumulateAccumulateLong(rdHi, rdLo, rm, rn);
    return 0;
  default:
    return 0;
  }
}

ARMInstructionSetDecoder::U ARMInstructionSetDecoder::decodeThumb32LoadStoreSingle(U h1, U h2)
{
  const U isSigned = bit(h1, 8), size = bits(h1, 6, 5), l = bit(h1, 4);
  const U rn = bits(h1, 3, 0), rt = bits(h2, 15, 12);
  // Doubleword size, signed stores and signed word loads are not single
  // transfers.
  if (size == 3 || (isSigned && (!l || size == 2)))
    return thumb2Undefined();
  const bool preload = l && size == 0 && rt == 15;
  if (rn == 15) {
    if (preload)
      return thumb2PreloadLiteral(isSigned, bit(h1, 7), bits(h2, 11, 0));
    return thumb2LoadStoreLiteral(isSigned, bit(h1, 7), size, l, rt, bits(h2, 11, 0));
  }
  if (bit(h1, 7)) {
    if (preload)
      return thumb2PreloadImmediate12(isSigned, rn, bits(h2, 11, 0));
    return thumb2LoadStoreImmediate12(isSigned, size, l, rn, rt, bits(h2, 11, 0));
  }
  const U imm8 = bits(h2, 7, 0);
  if (bits(h2, 10, 8) != 0) {
    if (bit(h2, 8)) {
      if (bit(h2, 10))
        return thumb2LoadStorePreIndexed(isSigned, size, l, rn, rt, bit(h2, 9), imm8);
      return thumb2LoadStorePostIndexed(isSigned, size, l, rn, rt, bit(h2, 9), imm8);
    }
    if (!bit(h2, 9)) {
      if (preload)
        return thumb2PreloadNegativeImmediate8(isSigned, rn, imm8);
      return thumb2LoadStoreNegativeImmediate8(isSigned, size, l, rn, rt, imm8);
    }
    return thumb2LoadStoreUnprivileged(isSigned, size, l, rn, rt, imm8);
  }
  if (bits(h2, 7, 6) != 0)
    return thumb2Undefined();
  if (preload)
    return thumb2PreloadRegister(isSigned, rn, bits(h2, 5, 4), bits(h2, 3, 0));
  return thumb2LoadStoreRegister(isSigned, size, l, rn, rt, bits(h2, 5, 4), bits(h2, 3, 0));
}

ARMInstructionSetDecoder::U ARMInstructionSetDecoder::decodeThumb32LoadStoreMultipleDual(U h1, U h2)
{
  const U rn = bits(h1, 3, 0), l = bit(h1, 4), w = bit(h1, 5);
  if (!bit(h1, 6)) {
    if (bit(h1, 8) != bit(h1, 7))
      return thumb2LoadStoreMultiple(bit(h1, 8), bit(h1, 7), w, l, rn, bit(h2, 15), bit(h2, 14),
                                     bits(h2, 12, 0));
    if (l)
      return thumb2ReturnFromException(bit(h1, 8), w, rn);
    return thumb2StoreReturnState(bit(h1, 8), w, rn, bits(h2, 4, 0));
  }
  const U rt = bits(h2, 15, 12), p = bit(h1, 8);
  if (h1 == 0xE97F && h2 == 0xE97F)
    return secureGateway();
  if (!p && !w && !l && rt == 15 && !bit(h1, 7))
    return testTarget(rn, bits(h2, 11, 8), bit(h2, 7), bit(h2, 6));
  // The acquire and release group shares P = W = 0 with the exclusives; with
  // W set the word is a post-indexed LDRD/STRD whatever its offset's bits.
  if (!p && !w && bit(h1, 7)) {
    const U op = bits(h2, 7, 4);
    if (op == 8 || op == 9 || op == 10 || op == 12 || op == 13 || op == 14)
      return loadAcquireStoreRelease(l, op, bits(h2, 3, 0), rt, rn);
  }
  if (p || w)
    return thumb2LoadStoreDual(p, bit(h1, 7), w, l, rn, rt, bits(h2, 11, 8), bits(h2, 7, 0));
  if (!bit(h1, 7))
    return thumb2LoadStoreExclusive(l, rn, rt, bits(h2, 11, 8), bits(h2, 7, 0));
  return thumb2LoadStoreExclusiveOther(l, rn, rt, bits(h2, 11, 8), bits(h2, 7, 4), bits(h2, 3, 0));
}
