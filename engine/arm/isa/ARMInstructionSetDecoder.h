// ARMInstructionSetDecoder: the one classifier of ARM, 16-bit Thumb and
// 32-bit Thumb (Thumb-2) instruction words.
//
// The decoder knows nothing about what an instruction does.  It tests the
// bits of a word, extracts the fields of the instruction class it found and
// calls exactly one hook (a pure virtual member) with those fields as plain
// unsigned values.  Clients derive from this class and implement every hook:
// the disassembler turns them into text, the simulator executes them, the
// jump calculator computes the next PC.
//
// Contract for clients
// --------------------
// * The hooks below stand in a fixed order; new clients must implement all
//   of them.  Each argument is one bit field or 0/1 flag of the instruction,
//   in the order given in the comment beside the hook.  Register numbers are
//   0-15.  Whatever a hook returns is passed back unchanged by decodeARM(),
//   decodeThumb(), decodeThumb16() and decodeThumb32().
// * Before an instruction is classified the decoder asks conditionPassed()
//   with its condition (ARM: bits 31:28; Thumb: currentCondition(), which the
//   client answers from its IT state).  A zero answer skips the instruction
//   and the decode call returns 0.  The condition of the instruction being
//   classified is in `condition` while a hook runs.
// * Undefined encodings call armUndefined(), thumbUndefined() or
//   thumb2Undefined().  A few unallocated 32-bit Thumb encodings call no hook
//   at all (the result is then 0).
// * Decoding allocates nothing, keeps no tables and never throws: any 32-bit
//   value selects one hook or none.
//
// decodeARM() and decodeThumb() are defined in this header: for a client
// whose type the compiler knows where it calls them, conditionPassed() and
// currentCondition() become direct calls, and storing the first half of a
// 32-bit Thumb instruction costs no call at all.
//
// State between calls is only the pending first half of a 32-bit Thumb
// instruction (pendingHalf / firstHalf).  A client that restarts decoding at
// a new address clears pendingHalf itself (clearPendingHalf()).
#ifndef MORVALEN_ARMINSTRUCTIONSETDECODER_H
#define MORVALEN_ARMINSTRUCTIONSETDECODER_H

#include <cstdint>

#include "ARMArchitecture.h"

class ARMInstructionSetDecoder
{
public:
  typedef uint32_t U;

  ARMInstructionSetDecoder(int architecture, int coreType);

  // One 32-bit ARM instruction.
  U decodeARM(U word)
  {
    condition = (int)(word >> 28);
    if (condition == 15 && !(gates & gateV4T)) {
      condition = 14;
      return decodeARMUnconditional(word);
    }
    if (!conditionPassed((U)condition))
      return 0;
    return classifyARM(word);
  }
  // One Thumb halfword in program order; see the class comment.
  U decodeThumb(U halfword)
  {
    halfword &= 0xFFFF;
    if (gates & gatePreThumb2) {
      condition = 14;
      if (!conditionPassed(14))
        return 0;
      return classifyThumb16(halfword);
    }
    if (pendingHalf) {
      pendingHalf = 0;
      condition = (int)(currentCondition() & 15);
      if (!conditionPassed((U)condition))
        return 0;
      return decodeThumb32(firstHalf, halfword);
    }
    if (halfword >= 0xE800) { // 11101, 11110, 11111: the first of two halves
      firstHalf = halfword;
      pendingHalf = 1;
      return 1;
    }
    condition = (int)(currentCondition() & 15);
    if (!conditionPassed((U)condition))
      return 0;
    return classifyThumb16(halfword);
  }
  // The two Thumb classifiers behind decodeThumb(); the condition is assumed
  // to have been checked already.
  U decodeThumb16(U halfword);
  U decodeThumb32(U firstHalf, U secondHalf);
  // Hint space shared by ARM and 32-bit Thumb: calls the hint hook and
  // returns 1, or returns 0 for an unallocated hint.
  U decodeHint(U op8);

  void clearPendingHalf() { pendingHalf = 0; }
  bool hasPendingHalf() const { return pendingHalf != 0; }
  int getArchitecture() const { return architecture; }
  int getCoreType() const { return coreType; }
  int getCondition() const { return condition; }

  // ---- The hooks, in their fixed order ---------------------------------
  // ARM data transfer and data processing
  virtual U armLoadStoreImmediate(U p, U u, U b, U w, U l, U rn, U rt, U imm12) = 0;
  virtual U armLoadStoreRegister(U p, U u, U b, U w, U l, U rn, U rt, U shiftAmount, U shiftType, U rm) = 0;
  virtual U armBranch(U link, U imm24) = 0;
  virtual U armLoadStoreMultiple(U p, U u, U s, U w, U l, U rn, U registerList) = 0;
  virtual U armDataProcessingImmediate(U opcode, U s, U rn, U rd, U rotate, U imm8) = 0;
  virtual U armDataProcessingShiftImmediate(U opcode, U s, U rn, U rd, U shiftAmount, U shiftType, U rm) = 0;
  virtual U armDataProcessingShiftRegister(U opcode, U s, U rn, U rd, U rs, U shiftType, U rm) = 0;
  virtual U armSwap(U byte, U rn, U rt, U rt2) = 0;
  // op: 0 STREX, 1 LDREX, 2 STREXD, 3 LDREXD, 4 STREXB, 5 LDREXB, 6 STREXH, 7 LDREXH
  virtual U armExclusive(U op, U rn, U bits15_12, U bits3_0) = 0;
  virtual U armExtraLoadStore(U p, U u, U immediate, U w, U l, U rn, U rt, U bits11_8, U op2, U bits3_0) = 0;
  virtual U armMoveFromStatus(U r, U rd) = 0;
  virtual U armMoveToStatusImmediate(U r, U mask, U rotate, U imm8) = 0;
  virtual U armMoveToStatusRegister(U r, U mask, U rm) = 0;
  // kind: 1 BX, 2 BXJ, 3 BLX
  virtual U armBranchExchange(U kind, U rm) = 0;
  virtual U armBranchLinkExchangeImmediate(U h, U imm24) = 0;
  // Coprocessor space (ARM and 32-bit Thumb; unconditional = the "2" forms)
  virtual U coprocessorLoadStore(U unconditional, U p, U u, U n, U w, U l, U rn, U crd, U coprocessor, U imm8) = 0;
  virtual U coprocessorTransferTwo(U unconditional, U l, U rt2, U rt, U coprocessor, U opc1, U crm) = 0;
  virtual U coprocessorDataOperation(U unconditional, U opc1, U crn, U crd, U coprocessor, U opc2, U crm) = 0;
  virtual U coprocessorTransfer(U unconditional, U opc1, U l, U crn, U rt, U coprocessor, U opc2, U crm) = 0;
  virtual U countLeadingZeros(U rd, U rm) = 0;
  virtual U armBreakpoint(U bits19_8, U bits3_0) = 0;
  virtual U armSecureMonitorCall(U imm4) = 0;
  // Multiplies (ARM and 32-bit Thumb)
  virtual U multiplyAccumulate(U s, U rd, U ra, U rm, U rn) = 0;
  virtual U multiplySubtract(U rd, U ra, U rm, U rn) = 0;
  virtual U multiply(U s, U rd, U rm, U rn) = 0;
  virtual U signedMultiplyLong(U s, U rdHi, U rdLo, U rm, U rn) = 0;
  virtual U signedMultiplyAccumulateLong(U s, U rdHi, U rdLo, U rm, U rn) = 0;
  virtual U unsignedMultiplyAccumulateAccumulateLong(U rdHi, U rdLo, U rm, U rn) = 0;
  virtual U unsignedMultiplyLong(U s, U rdHi, U rdLo, U rm, U rn) = 0;
  virtual U unsignedMultiplyAccumulateLong(U s, U rdHi, U rdLo, U rm, U rn) = 0;
  virtual U signedMultiplyAccumulateHalfwords(U rd, U ra, U rm, U mTop, U nTop, U rn) = 0;
  virtual U signedMultiplyAccumulateWordHalfword(U rd, U ra, U rm, U mTop, U rn) = 0;
  virtual U signedMultiplyWordHalfword(U rd, U rm, U mTop, U rn) = 0;
  virtual U signedMultiplyAccumulateLongHalfwords(U rdHi, U rdLo, U rm, U mTop, U nTop, U rn) = 0;
  virtual U signedMultiplyHalfwords(U rd, U rm, U mTop, U nTop, U rn) = 0;
  virtual U signedMultiplyAccumulateDual(U rd, U ra, U rm, U exchange, U rn) = 0;
  virtual U signedMultiplyAccumulateLongDual(U rdHi, U rdLo, U rm, U exchange, U rn) = 0;
  virtual U signedMultiplyAddDual(U rd, U rm, U exchange, U rn) = 0;
  virtual U signedMultiplySubtractAccumulateDual(U rd, U ra, U rm, U exchange, U rn) = 0;
  virtual U signedMultiplySubtractAccumulateLongDual(U rdHi, U rdLo, U rm, U exchange, U rn) = 0;
  virtual U signedMultiplySubtractDual(U rd, U rm, U exchange, U rn) = 0;
  virtual U signedMostSignificantMultiply(U rd, U rm, U round, U rn) = 0;
  virtual U signedMostSignificantMultiplyAccumulate(U rd, U ra, U rm, U round, U rn) = 0;
  virtual U signedMostSignificantMultiplySubtract(U rd, U ra, U rm, U round, U rn) = 0;
  virtual U unsignedSumAbsoluteDifferences(U rd, U rm, U rn) = 0;
  virtual U unsignedSumAbsoluteDifferencesAccumulate(U rd, U ra, U rm, U rn) = 0;
  virtual U armDivide(U isSigned, U rd, U rm, U rn) = 0;
  virtual U armUndefined() = 0;
  virtual U armSupervisorCall(U imm24) = 0;
  virtual U armChangeProcessorState(U imod, U m, U a, U i, U f, U mode) = 0;
  virtual U armSetEndianness(U e) = 0;
  // instruction: 1 for PLI (bit 24 clear)
  virtual U armPreload(U instruction, U registerForm, U u, U rn, U bits11_0) = 0;
  virtual U armStoreReturnState(U p, U u, U w, U mode) = 0;
  virtual U armReturnFromException(U p, U u, U w, U rn) = 0;
  // Media instructions
  virtual U packHalfword(U rn, U rd, U shiftAmount, U tb, U rm) = 0;
  virtual U saturate(U isUnsigned, U saturateTo, U rd, U shiftAmount, U shiftType, U rn) = 0;
  virtual U saturate16(U isUnsigned, U saturateTo, U rd, U rn) = 0;
  virtual U selectBytes(U rn, U rd, U rm) = 0;
  virtual U armByteReverse(U bit22, U rd, U bit7, U rm) = 0;
  virtual U bitFieldInsert(U msb, U rd, U lsb, U rn) = 0;
  virtual U bitFieldExtract(U isUnsigned, U widthMinus1, U rd, U lsb, U rn) = 0;
  virtual U armMoveWide(U top, U rd, U imm16) = 0;
  virtual U reverseBits(U rd, U rm) = 0;
  // 16-bit Thumb
  virtual U thumbShiftImmediate(U op, U imm5, U rm, U rd) = 0;
  virtual U thumbAddSubtractRegister(U add, U rm, U rn, U rd) = 0;
  virtual U thumbAddSubtractImmediate(U add, U imm3, U rn, U rd) = 0;
  virtual U thumbImmediateOperation(U op, U rdn, U imm8) = 0;
  virtual U thumbDataProcessing(U op, U rm, U rdn) = 0;
  virtual U thumbHighRegisterOperation(U op, U rm, U rdn) = 0;
  virtual U thumbBranchExchange(U link, U rm, U bits2_0) = 0;
  virtual U thumbLoadLiteral(U rt, U imm8) = 0;
  virtual U thumbLoadStoreRegister(U op, U rm, U rn, U rt) = 0;
  virtual U thumbLoadStoreWordByteImmediate(U byte, U load, U imm5, U rn, U rt) = 0;
  virtual U thumbLoadStoreHalfwordImmediate(U load, U imm5, U rn, U rt) = 0;
  virtual U thumbLoadStoreStackRelative(U load, U rt, U imm8) = 0;
  virtual U thumbAddressGenerate(U fromPC, U rd, U imm8) = 0;
  virtual U thumbAdjustStack(U add, U imm7) = 0;
  virtual U thumbExtend(U op, U rm, U rd) = 0;
  // op: 0 REV, 1 REV16, 3 REVSH (2 is unallocated in 16-bit Thumb)
  virtual U byteReverse(U op, U rm, U rd) = 0;
  virtual U thumbPushPop(U pop, U lrOrPc, U registerList) = 0;
  virtual U thumbBreakpoint(U imm8) = 0;
  virtual U thumbSetEndianness(U e) = 0;
  virtual U thumbChangeProcessorState(U disable, U a, U i, U f) = 0;
  virtual U compareBranchZero(U nonZero, U offset, U rn) = 0;
  virtual U ifThen(U firstCondition, U mask) = 0;
  virtual U thumbNop() = 0;
  virtual U thumbSendEvent() = 0;
  virtual U thumbWaitForEvent() = 0;
  virtual U thumbWaitForInterrupt() = 0;
  virtual U thumbYield() = 0;
  virtual U thumbLoadStoreMultiple(U load, U rn, U registerList) = 0;
  virtual U thumbConditionalBranch(U cond, U imm8) = 0;
  virtual U thumbSupervisorCall(U imm8) = 0;
  virtual U thumbBranch(U imm11) = 0;
  virtual U thumbBranchLinkExchangeSuffix(U imm11) = 0;
  virtual U thumbBranchLinkPrefix(U imm11) = 0;
  virtual U thumbBranchLinkSuffix(U imm11) = 0;
  virtual U thumbUndefined() = 0;
  // 32-bit Thumb
  virtual U thumb2DataProcessingModifiedImmediate(U op, U s, U rn, U rd, U imm12) = 0;
  virtual U thumb2AddSubtractWide(U subtract, U bits5_4, U rn, U rd, U imm12) = 0;
  virtual U thumb2MoveWide(U top, U bits5_4, U rd, U imm16) = 0;
  virtual U thumb2SaturateBitField(U op, U rn, U rd, U imm5, U bits4_0) = 0;
  virtual U thumb2DataProcessingShiftedRegister(U op, U s, U rn, U rd, U imm5, U shiftType, U rm) = 0;
  virtual U thumb2ShiftRegister(U type, U s, U rn, U rd, U bits6_4, U rm) = 0;
  virtual U thumb2Divide(U isUnsigned, U rn, U rd, U rm) = 0;
  virtual U thumb2LoadStoreLiteral(U isSigned, U u, U size, U l, U rt, U imm12) = 0;
  virtual U thumb2LoadStoreImmediate12(U isSigned, U size, U l, U rn, U rt, U imm12) = 0;
  virtual U thumb2LoadStoreNegativeImmediate8(U isSigned, U size, U l, U rn, U rt, U imm8) = 0;
  virtual U thumb2LoadStoreUnprivileged(U isSigned, U size, U l, U rn, U rt, U imm8) = 0;
  virtual U thumb2LoadStorePostIndexed(U isSigned, U size, U l, U rn, U rt, U u, U imm8) = 0;
  virtual U thumb2LoadStorePreIndexed(U isSigned, U size, U l, U rn, U rt, U u, U imm8) = 0;
  virtual U thumb2LoadStoreRegister(U isSigned, U size, U l, U rn, U rt, U shift, U rm) = 0;
  // instruction: 1 for PLI
  virtual U thumb2PreloadLiteral(U instruction, U u, U imm12) = 0;
  virtual U thumb2PreloadImmediate12(U instruction, U rn, U imm12) = 0;
  virtual U thumb2PreloadNegativeImmediate8(U instruction, U rn, U imm8) = 0;
  virtual U thumb2PreloadRegister(U instruction, U rn, U shift, U rm) = 0;
  virtual U thumb2LoadStoreDual(U p, U u, U w, U l, U rn, U rt, U rt2, U imm8) = 0;
  virtual U thumb2LoadStoreExclusive(U l, U rn, U rt, U rd, U imm8) = 0;
  virtual U thumb2LoadStoreExclusiveOther(U l, U rn, U rt, U bits11_8, U op, U bits3_0) = 0;
  virtual U thumb2LoadStoreMultiple(U decrementBefore, U incrementAfter, U w, U l, U rn, U p, U m, U registerList) = 0;
  virtual U thumb2ReturnFromException(U bit8, U w, U rn) = 0;
  virtual U thumb2StoreReturnState(U bit8, U w, U rn, U mode) = 0;
  // Branch offsets are signed byte offsets from the PC (first half + 4).
  virtual U thumb2Branch(U offset) = 0;
  virtual U thumb2BranchLink(U offset) = 0;
  virtual U thumb2BranchLinkExchange(U offset) = 0;
  virtual U thumb2ConditionalBranch(U cond, U offset) = 0;
  virtual U thumb2SecureMonitorCall(U imm) = 0;
  virtual U thumb2MoveToStatus(U r, U rn, U mask, U specialRegister) = 0;
  virtual U thumb2ChangeProcessorState(U imod, U m, U a, U i, U f, U mode) = 0;
  virtual U thumb2BranchExchangeJazelle(U rm) = 0;
  virtual U thumb2ExceptionReturn(U rn, U imm8) = 0;
  virtual U thumb2MoveFromStatus(U r, U rd, U specialRegister) = 0;
  virtual U thumb2Undefined() = 0;
  virtual U secureGateway() = 0;
  virtual U testTarget(U rn, U rd, U a, U t) = 0;
  // op: 8 byte, 9 halfword, 10 word, 12-14 the exclusive forms
  virtual U loadAcquireStoreRelease(U l, U op, U bits3_0, U rt, U rn) = 0;
  // Shared by ARM and 32-bit Thumb
  // op: 0 QADD, 1 QDADD, 2 QSUB, 3 QDSUB
  virtual U saturatingArithmetic(U op, U rn, U rd, U rm) = 0;
  // prefix: 0 S, 1 Q, 2 SH, 3 U, 4 UQ, 5 UH;
  // op: 0 ADD8, 1 ADD16, 2 ADDSUBX, 3 SUB8, 4 SUB16, 5 SUBADDX
  virtual U parallelAddSubtract(U prefix, U op, U rd, U rm, U rn) = 0;
  // op: 0 SXTH, 1 UXTH, 2 SXTB16, 3 UXTB16, 4 SXTB, 5 UXTB (add form when rn != 15)
  virtual U extend(U op, U rn, U rd, U rotation, U rm) = 0;
  virtual U nopWide() = 0;
  virtual U sendEventWide() = 0;
  virtual U waitForEventWide() = 0;
  virtual U waitForInterruptWide() = 0;
  virtual U yieldWide() = 0;
  virtual U debugHint(U option) = 0;
  virtual U clearExclusive() = 0;
  virtual U dataSynchronizationBarrier(U option) = 0;
  virtual U dataMemoryBarrier(U option) = 0;
  virtual U instructionSynchronizationBarrier(U option) = 0;
  // bits: the 24 low bits of the ARM encoding (32-bit Thumb: h1[7:0]:h2)
  virtual U advancedSimdDataProcessing(U u, U bits) = 0;
  virtual U advancedSimdLoadStore(U bits) = 0;
  // Condition handling
  virtual U conditionPassed(U cond) = 0;
  virtual U currentCondition() = 0;

protected:
  // Non-virtual on purpose: the vtable holds only the hooks.  Clients are
  // never deleted through a decoder pointer.
  ~ARMInstructionSetDecoder() = default;

  uint8_t pendingHalf;
  uint32_t firstHalf;
  int architecture;
  int coreType;
  int condition;

private:
  // Architecture gates, worked out once from `architecture` at construction.
  enum
  {
    gateV4T = 1,             // v4T
    gateV4TorV5TE = 2,       // v4T, v5TE
    gatePreThumb2 = 4,       // v4T, v5TE, v6: no 32-bit Thumb
    gateNoCompareBranch = 8, // the above and v6M: no CBZ/CBNZ, no IT
    gateARMBarriers = 16     // 0, v7R, v7A: ARM CLREX, DSB, DMB, ISB
  };
  unsigned gates;

  U hint(U op8, bool &handled);
  U classifyARM(U w);
  U classifyThumb16(U halfword);
  U branchLinkPrefix(U halfword);
  U decodeARMUnconditional(U w);
  U decodeARMMedia(U w);
  U decodeARMMiscellaneous(U w);
  U decodeThumb32BranchControl(U h1, U h2);
  U decodeThumb32Register(U h1, U h2);
  U decodeThumb32Multiply(U h1, U h2);
  U decodeThumb32LongMultiply(U h1, U h2);
  U decodeThumb32LoadStoreSingle(U h1, U h2);
  U decodeThumb32LoadStoreMultipleDual(U h1, U h2);
};

#endif
