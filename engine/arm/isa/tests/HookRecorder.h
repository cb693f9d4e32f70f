// A decoder client that records which hook was called with which fields,
// one text per call such as "armBranch(1, 0)".  Used to check the
// classification itself, independently of any text.
#ifndef MORVALEN_TEST_HOOKRECORDER_H
#define MORVALEN_TEST_HOOKRECORDER_H

#include <string>
#include <vector>

#include "ARMInstructionSetDecoder.h"

// Turns every decoder hook into a line of text, so a test can see how an instruction word was
// classified without any disassembly output. Each hook override hands its own name and its
// arguments, in parameter order, to record, which appends one entry to calls, and then returns a
// fixed 7. The two condition callbacks stay out of calls: conditionPassed logs to conditionsAsked,
// currentCondition only counts, and both answer from fields a test can set beforehand. Nothing
// clears the lists, so a recorder used for several words keeps the entries of all of them.
class HookRecorder : public ARMInstructionSetDecoder
{
public:
  HookRecorder(int architecture, int coreType = 0) : ARMInstructionSetDecoder(architecture, coreType) {}
  // Oldest entry first. Its size shows whether a word reached one hook, several or none, which
  // last() cannot tell.
  std::vector<std::string> calls;
  // Conditions in the order they were asked, with repeats kept.
  std::vector<unsigned> conditionsAsked;
  unsigned passCondition = 1; // what conditionPassed answers
  // The default 14 is the ARM "always" condition.
  unsigned itCondition = 14;  // what currentCondition answers
  int itQueries = 0;
  // Exposes inherited decoder state, so a test can check what is left between two calls as well as
  // which hooks ran.
  uint8_t pending() const { return pendingHalf; }
  int currentConditionField() const { return condition; }
  // Gives an empty string when no hook has run, because back() on an empty vector is undefined.
  // The result is a copy, so later calls do not change it.
  std::string last() const { return calls.empty() ? std::string() : calls.back(); }

private:
  // Builds the text that tests compare literally, so a change to spacing, separators or number
  // format breaks the expected strings. Values come out in decimal: a mask of 0x4010 appears as
  // 16400. An empty list skips the loop and leaves just the name and "()".
  void record(const char *name, std::initializer_list<U> args)
  {
    std::string text = name;
    text += "(";
    bool first = true;
    for (U a : args) {
      // The separator goes before each value but the first, so there is no trailing comma: {1, 0}
      // gives "1, 0".
      if (!first)
        text += ", ";
      first = false;
      text += std::to_string(a);
    }
    text += ")";
    calls.push_back(text);
  }

public:
  // The values for ldr r2, [pc, #4] give "armLoadStoreImmediate(1, 1, 0, 0, 1, 15, 2, 4)": five
  // flag bits, base register, data register, offset.
  U armLoadStoreImmediate(U p, U u, U b, U w, U l, U rn, U rt, U imm12) override
  {
    record("armLoadStoreImmediate", {p, u, b, w, l, rn, rt, imm12});
    return 7;
  }
  // The shift amount comes before the shift type and the index register is last. Swapping two of
  // them here would still compile, since all have the same type.
  U armLoadStoreRegister(U p, U u, U b, U w, U l, U rn, U rt, U shiftAmount, U shiftType, U rm) override
  {
    record("armLoadStoreRegister", {p, u, b, w, l, rn, rt, shiftAmount, shiftType, rm});
    return 7;
  }
  // The immediate is printed as it arrives, not as a target address: link 1 with imm24 0xFFFFFE
  // gives "armBranch(1, 16777214)".
  U armBranch(U link, U imm24) override
  {
    record("armBranch", {link, imm24});
    return 7;
  }
  // The register list is a bit mask in decimal. Storing r4 and lr below sp with write-back gives
  // "armLoadStoreMultiple(1, 0, 0, 1, 0, 13, 16400)", where 16400 is bit 14 plus bit 4.
  U armLoadStoreMultiple(U p, U u, U s, U w, U l, U rn, U registerList) override
  {
    record("armLoadStoreMultiple", {p, u, s, w, l, rn, registerList});
    return 7;
  }
  // Rotation and byte stay separate, so two encodings of one constant remain distinguishable: the
  // value 1 can end in "0, 1" or in "1, 4", as 4 rotated right by twice 1 is also 1.
  U armDataProcessingImmediate(U opcode, U s, U rn, U rd, U rotate, U imm8) override
  {
    record("armDataProcessingImmediate", {opcode, s, rn, rd, rotate, imm8});
    return 7;
  }
  // The shift amount is not interpreted. A 0 prints as 0 even for the shift types where ARM reads
  // it as 32.
  U armDataProcessingShiftImmediate(U opcode, U s, U rn, U rd, U shiftAmount, U shiftType, U rm) override
  {
    record("armDataProcessingShiftImmediate", {opcode, s, rn, rd, shiftAmount, shiftType, rm});
    return 7;
  }
  // Also seven numbers, but the fifth is a register number instead of an amount, so only the hook
  // name separates this text from the shift-immediate one.
  U armDataProcessingShiftRegister(U opcode, U s, U rn, U rd, U rs, U shiftType, U rm) override
  {
    record("armDataProcessingShiftRegister", {opcode, s, rn, rd, rs, shiftType, rm});
    return 7;
  }
  U armSwap(U byte, U rn, U rt, U rt2) override
  {
    record("armSwap", {byte, rn, rt, rt2});
    return 7;
  }
  // The last two fields are named by bit position and printed undecoded, so an expected text has
  // to be read together with op.
  U armExclusive(U op, U rn, U bits15_12, U bits3_0) override
  {
    record("armExclusive", {op, rn, bits15_12, bits3_0});
    return 7;
  }
  // The two low nibbles are not joined. An immediate offset of 0x12 shows up as 1 and 2 with op2
  // between them.
  U armExtraLoadStore(U p, U u, U immediate, U w, U l, U rn, U rt, U bits11_8, U op2, U bits3_0) override
  {
    record("armExtraLoadStore", {p, u, immediate, w, l, rn, rt, bits11_8, op2, bits3_0});
    return 7;
  }
  U armMoveFromStatus(U r, U rd) override
  {
    record("armMoveFromStatus", {r, rd});
    return 7;
  }
  U armMoveToStatusImmediate(U r, U mask, U rotate, U imm8) override
  {
    record("armMoveToStatusImmediate", {r, mask, rotate, imm8});
    return 7;
  }
  U armMoveToStatusRegister(U r, U mask, U rm) override
  {
    record("armMoveToStatusRegister", {r, mask, rm});
    return 7;
  }
  // The kind is only a number in the text, so a check on the hook name alone would not tell the
  // variants apart.
  U armBranchExchange(U kind, U rm) override
  {
    record("armBranchExchange", {kind, rm});
    return 7;
  }
  // h is kept apart from imm24 rather than folded into an offset, so a target that differs by one
  // halfword changes the first number only.
  U armBranchLinkExchangeImmediate(U h, U imm24) override
  {
    record("armBranchLinkExchangeImmediate", {h, imm24});
    return 7;
  }
  // The leading flag keeps the unconditional form distinct from the conditional one, which shares
  // this hook. The imm8 is printed without scaling.
  U coprocessorLoadStore(U unconditional, U p, U u, U n, U w, U l, U rn, U crd, U coprocessor, U imm8) override
  {
    record("coprocessorLoadStore", {unconditional, p, u, n, w, l, rn, crd, coprocessor, imm8});
    return 7;
  }
  // rt2 precedes rt here, the reverse of assembler order.
  U coprocessorTransferTwo(U unconditional, U l, U rt2, U rt, U coprocessor, U opc1, U crm) override
  {
    record("coprocessorTransferTwo", {unconditional, l, rt2, rt, coprocessor, opc1, crm});
    return 7;
  }
  U coprocessorDataOperation(U unconditional, U opc1, U crn, U crd, U coprocessor, U opc2, U crm) override
  {
    record("coprocessorDataOperation", {unconditional, opc1, crn, crd, coprocessor, opc2, crm});
    return 7;
  }
  // l sits between opc1 and crn, so this text has eight numbers where coprocessorDataOperation has
  // seven.
  U coprocessorTransfer(U unconditional, U opc1, U l, U crn, U rt, U coprocessor, U opc2, U crm) override
  {
    record("coprocessorTransfer", {unconditional, opc1, l, crn, rt, coprocessor, opc2, crm});
    return 7;
  }
  U countLeadingZeros(U rd, U rm) override
  {
    record("countLeadingZeros", {rd, rm});
    return 7;
  }
  // The comment number stays split in two: 0x1234 arrives as 0x123 and 4 and prints as
  // "armBreakpoint(291, 4)".
  U armBreakpoint(U bits19_8, U bits3_0) override
  {
    record("armBreakpoint", {bits19_8, bits3_0});
    return 7;
  }
  U armSecureMonitorCall(U imm4) override
  {
    record("armSecureMonitorCall", {imm4});
    return 7;
  }
  // The operands are not in assembler order. The values of mla r0, r1, r2, r3 give
  // "multiplyAccumulate(0, 0, 3, 2, 1)": flag, destination, addend, then rm before rn.
  U multiplyAccumulate(U s, U rd, U ra, U rm, U rn) override
  {
    record("multiplyAccumulate", {s, rd, ra, rm, rn});
    return 7;
  }
  // There is no leading s, so the first number is already the destination, unlike in
  // multiplyAccumulate.
  U multiplySubtract(U rd, U ra, U rm, U rn) override
  {
    record("multiplySubtract", {rd, ra, rm, rn});
    return 7;
  }
  U multiply(U s, U rd, U rm, U rn) override
  {
    record("multiply", {s, rd, rm, rn});
    return 7;
  }
  // The high half comes before the low half, while assembler text names the low one first: smull
  // r0, r1, r2, r3 corresponds to "signedMultiplyLong(0, 1, 0, 3, 2)".
  U signedMultiplyLong(U s, U rdHi, U rdLo, U rm, U rn) override
  {
    record("signedMultiplyLong", {s, rdHi, rdLo, rm, rn});
    return 7;
  }
  U signedMultiplyAccumulateLong(U s, U rdHi, U rdLo, U rm, U rn) override
  {
    record("signedMultiplyAccumulateLong", {s, rdHi, rdLo, rm, rn});
    return 7;
  }
  U unsignedMultiplyAccumulateAccumulateLong(U rdHi, U rdLo, U rm, U rn) override
  {
    record("unsignedMultiplyAccumulateAccumulateLong", {rdHi, rdLo, rm, rn});
    return 7;
  }
  U unsignedMultiplyLong(U s, U rdHi, U rdLo, U rm, U rn) override
  {
    record("unsignedMultiplyLong", {s, rdHi, rdLo, rm, rn});
    return 7;
  }
  U unsignedMultiplyAccumulateLong(U s, U rdHi, U rdLo, U rm, U rn) override
  {
    record("unsignedMultiplyAccumulateLong", {s, rdHi, rdLo, rm, rn});
    return 7;
  }
  // The half selector of rm precedes that of rn, the reverse of the mnemonic suffix. For smlabt
  // r0, r1, r2, r3 the text is "signedMultiplyAccumulateHalfwords(0, 3, 2, 1, 0, 1)".
  U signedMultiplyAccumulateHalfwords(U rd, U ra, U rm, U mTop, U nTop, U rn) override
  {
    record("signedMultiplyAccumulateHalfwords", {rd, ra, rm, mTop, nTop, rn});
    return 7;
  }
  U signedMultiplyAccumulateWordHalfword(U rd, U ra, U rm, U mTop, U rn) override
  {
    record("signedMultiplyAccumulateWordHalfword", {rd, ra, rm, mTop, rn});
    return 7;
  }
  U signedMultiplyWordHalfword(U rd, U rm, U mTop, U rn) override
  {
    record("signedMultiplyWordHalfword", {rd, rm, mTop, rn});
    return 7;
  }
  U signedMultiplyAccumulateLongHalfwords(U rdHi, U rdLo, U rm, U mTop, U nTop, U rn) override
  {
    record("signedMultiplyAccumulateLongHalfwords", {rdHi, rdLo, rm, mTop, nTop, rn});
    return 7;
  }
  U signedMultiplyHalfwords(U rd, U rm, U mTop, U nTop, U rn) override
  {
    record("signedMultiplyHalfwords", {rd, rm, mTop, nTop, rn});
    return 7;
  }
  // The exchange form has no name of its own and shows only as the fourth number. Subtraction, in
  // contrast, has separate hooks.
  U signedMultiplyAccumulateDual(U rd, U ra, U rm, U exchange, U rn) override
  {
    record("signedMultiplyAccumulateDual", {rd, ra, rm, exchange, rn});
    return 7;
  }
  U signedMultiplyAccumulateLongDual(U rdHi, U rdLo, U rm, U exchange, U rn) override
  {
    record("signedMultiplyAccumulateLongDual", {rdHi, rdLo, rm, exchange, rn});
    return 7;
  }
  U signedMultiplyAddDual(U rd, U rm, U exchange, U rn) override
  {
    record("signedMultiplyAddDual", {rd, rm, exchange, rn});
    return 7;
  }
  U signedMultiplySubtractAccumulateDual(U rd, U ra, U rm, U exchange, U rn) override
  {
    record("signedMultiplySubtractAccumulateDual", {rd, ra, rm, exchange, rn});
    return 7;
  }
  U signedMultiplySubtractAccumulateLongDual(U rdHi, U rdLo, U rm, U exchange, U rn) override
  {
    record("signedMultiplySubtractAccumulateLongDual", {rdHi, rdLo, rm, exchange, rn});
    return 7;
  }
  U signedMultiplySubtractDual(U rd, U rm, U exchange, U rn) override
  {
    record("signedMultiplySubtractDual", {rd, rm, exchange, rn});
    return 7;
  }
  // Rounding is a flag in the text, so the rounding and plain forms differ in the third number
  // only.
  U signedMostSignificantMultiply(U rd, U rm, U round, U rn) override
  {
    record("signedMostSignificantMultiply", {rd, rm, round, rn});
    return 7;
  }
  U signedMostSignificantMultiplyAccumulate(U rd, U ra, U rm, U round, U rn) override
  {
    record("signedMostSignificantMultiplyAccumulate", {rd, ra, rm, round, rn});
    return 7;
  }
  U signedMostSignificantMultiplySubtract(U rd, U ra, U rm, U round, U rn) override
  {
    record("signedMostSignificantMultiplySubtract", {rd, ra, rm, round, rn});
    return 7;
  }
  U unsignedSumAbsoluteDifferences(U rd, U rm, U rn) override
  {
    record("unsignedSumAbsoluteDifferences", {rd, rm, rn});
    return 7;
  }
  U unsignedSumAbsoluteDifferencesAccumulate(U rd, U ra, U rm, U rn) override
  {
    record("unsignedSumAbsoluteDifferencesAccumulate", {rd, ra, rm, rn});
    return 7;
  }
  // The flag is called isSigned here and isUnsigned in thumb2Divide, and the register order
  // differs too. For sdiv r0, r1, r2 this gives "armDivide(1, 0, 2, 1)" and the other
  // "thumb2Divide(0, 1, 0, 2)".
  U armDivide(U isSigned, U rd, U rm, U rn) override
  {
    record("armDivide", {isSigned, rd, rm, rn});
    return 7;
  }
  // Leaves "armUndefined()" in calls, so a word rejected through this hook can be told from one
  // that reached no hook. The Thumb and Thumb-2 counterparts record names of their own.
  U armUndefined() override
  {
    record("armUndefined", {});
    return 7;
  }
  U armSupervisorCall(U imm24) override
  {
    record("armSupervisorCall", {imm24});
    return 7;
  }
  U armChangeProcessorState(U imod, U m, U a, U i, U f, U mode) override
  {
    record("armChangeProcessorState", {imod, m, a, i, f, mode});
    return 7;
  }
  U armSetEndianness(U e) override
  {
    record("armSetEndianness", {e});
    return 7;
  }
  // The low twelve bits stay whole because their meaning depends on registerForm: an offset in one
  // form, a shift and a register in the other.
  U armPreload(U instruction, U registerForm, U u, U rn, U bits11_0) override
  {
    record("armPreload", {instruction, registerForm, u, rn, bits11_0});
    return 7;
  }
  U armStoreReturnState(U p, U u, U w, U mode) override
  {
    record("armStoreReturnState", {p, u, w, mode});
    return 7;
  }
  // The last number is a base register, whereas in armStoreReturnState the same position holds a
  // processor mode.
  U armReturnFromException(U p, U u, U w, U rn) override
  {
    record("armReturnFromException", {p, u, w, rn});
    return 7;
  }
  U packHalfword(U rn, U rd, U shiftAmount, U tb, U rm) override
  {
    record("packHalfword", {rn, rd, shiftAmount, tb, rm});
    return 7;
  }
  U saturate(U isUnsigned, U saturateTo, U rd, U shiftAmount, U shiftType, U rn) override
  {
    record("saturate", {isUnsigned, saturateTo, rd, shiftAmount, shiftType, rn});
    return 7;
  }
  U saturate16(U isUnsigned, U saturateTo, U rd, U rn) override
  {
    record("saturate16", {isUnsigned, saturateTo, rd, rn});
    return 7;
  }
  U selectBytes(U rn, U rd, U rm) override
  {
    record("selectBytes", {rn, rd, rm});
    return 7;
  }
  // The two selector bits stand on either side of rd. For revsh r0, r1 both are 1, giving
  // "armByteReverse(1, 0, 1, 1)".
  U armByteReverse(U bit22, U rd, U bit7, U rm) override
  {
    record("armByteReverse", {bit22, rd, bit7, rm});
    return 7;
  }
  // Takes the top bit rather than a width. Inserting 8 bits of r1 at bit 4 of r0 has msb 4 + 8 - 1
  // = 11 and gives "bitFieldInsert(11, 0, 4, 1)".
  U bitFieldInsert(U msb, U rd, U lsb, U rn) override
  {
    record("bitFieldInsert", {msb, rd, lsb, rn});
    return 7;
  }
  // Takes the width less one, not the top bit: an unsigned extract of 8 bits from bit 4 of r1 into
  // r0 gives "bitFieldExtract(1, 7, 0, 4, 1)".
  U bitFieldExtract(U isUnsigned, U widthMinus1, U rd, U lsb, U rn) override
  {
    record("bitFieldExtract", {isUnsigned, widthMinus1, rd, lsb, rn});
    return 7;
  }
  // The immediate is one joined number, so movt r0, #0x1234 corresponds to "armMoveWide(1, 0,
  // 4660)".
  U armMoveWide(U top, U rd, U imm16) override
  {
    record("armMoveWide", {top, rd, imm16});
    return 7;
  }
  U reverseBits(U rd, U rm) override
  {
    record("reverseBits", {rd, rm});
    return 7;
  }
  U thumbShiftImmediate(U op, U imm5, U rm, U rd) override
  {
    record("thumbShiftImmediate", {op, imm5, rm, rd});
    return 7;
  }
  U thumbAddSubtractRegister(U add, U rm, U rn, U rd) override
  {
    record("thumbAddSubtractRegister", {add, rm, rn, rd});
    return 7;
  }
  // Has the same shape as the register form, but the second number is a constant. Only the hook
  // name says which one it is.
  U thumbAddSubtractImmediate(U add, U imm3, U rn, U rd) override
  {
    record("thumbAddSubtractImmediate", {add, imm3, rn, rd});
    return 7;
  }
  U thumbImmediateOperation(U op, U rdn, U imm8) override
  {
    record("thumbImmediateOperation", {op, rdn, imm8});
    return 7;
  }
  U thumbDataProcessing(U op, U rm, U rdn) override
  {
    record("thumbDataProcessing", {op, rm, rdn});
    return 7;
  }
  U thumbHighRegisterOperation(U op, U rm, U rdn) override
  {
    record("thumbHighRegisterOperation", {op, rm, rdn});
    return 7;
  }
  U thumbBranchExchange(U link, U rm, U bits2_0) override
  {
    record("thumbBranchExchange", {link, rm, bits2_0});
    return 7;
  }
  // If imm8 is 4 the text says 4, not the byte offset 16 that the instruction reaches.
  U thumbLoadLiteral(U rt, U imm8) override
  {
    record("thumbLoadLiteral", {rt, imm8});
    return 7;
  }
  U thumbLoadStoreRegister(U op, U rm, U rn, U rt) override
  {
    record("thumbLoadStoreRegister", {op, rm, rn, rt});
    return 7;
  }
  U thumbLoadStoreWordByteImmediate(U byte, U load, U imm5, U rn, U rt) override
  {
    record("thumbLoadStoreWordByteImmediate", {byte, load, imm5, rn, rt});
    return 7;
  }
  U thumbLoadStoreHalfwordImmediate(U load, U imm5, U rn, U rt) override
  {
    record("thumbLoadStoreHalfwordImmediate", {load, imm5, rn, rt});
    return 7;
  }
  U thumbLoadStoreStackRelative(U load, U rt, U imm8) override
  {
    record("thumbLoadStoreStackRelative", {load, rt, imm8});
    return 7;
  }
  U thumbAddressGenerate(U fromPC, U rd, U imm8) override
  {
    record("thumbAddressGenerate", {fromPC, rd, imm8});
    return 7;
  }
  U thumbAdjustStack(U add, U imm7) override
  {
    record("thumbAdjustStack", {add, imm7});
    return 7;
  }
  U thumbExtend(U op, U rm, U rd) override
  {
    record("thumbExtend", {op, rm, rd});
    return 7;
  }
  U byteReverse(U op, U rm, U rd) override
  {
    record("byteReverse", {op, rm, rd});
    return 7;
  }
  // lr or pc is a flag outside the list, so pushing r4 and lr gives "thumbPushPop(0, 1, 16)",
  // where the ARM form sets bit 14 of the mask.
  U thumbPushPop(U pop, U lrOrPc, U registerList) override
  {
    record("thumbPushPop", {pop, lrOrPc, registerList});
    return 7;
  }
  U thumbBreakpoint(U imm8) override
  {
    record("thumbBreakpoint", {imm8});
    return 7;
  }
  U thumbSetEndianness(U e) override
  {
    record("thumbSetEndianness", {e});
    return 7;
  }
  U thumbChangeProcessorState(U disable, U a, U i, U f) override
  {
    record("thumbChangeProcessorState", {disable, a, i, f});
    return 7;
  }
  U compareBranchZero(U nonZero, U offset, U rn) override
  {
    record("compareBranchZero", {nonZero, offset, rn});
    return 7;
  }
  // Only records. It does not touch itCondition, so a test that needs another answer from
  // currentCondition has to set that field itself.
  U ifThen(U firstCondition, U mask) override
  {
    record("ifThen", {firstCondition, mask});
    return 7;
  }
  // The hints without operands record a bare name and "()". The 32-bit forms have their own hooks,
  // such as nopWide, so the text also shows which width was recognised.
  U thumbNop() override
  {
    record("thumbNop", {});
    return 7;
  }
  U thumbSendEvent() override
  {
    record("thumbSendEvent", {});
    return 7;
  }
  U thumbWaitForEvent() override
  {
    record("thumbWaitForEvent", {});
    return 7;
  }
  U thumbWaitForInterrupt() override
  {
    record("thumbWaitForInterrupt", {});
    return 7;
  }
  U thumbYield() override
  {
    record("thumbYield", {});
    return 7;
  }
  U thumbLoadStoreMultiple(U load, U rn, U registerList) override
  {
    record("thumbLoadStoreMultiple", {load, rn, registerList});
    return 7;
  }
  // The condition is part of the text here. It enters conditionsAsked only if conditionPassed is
  // called as well.
  U thumbConditionalBranch(U cond, U imm8) override
  {
    record("thumbConditionalBranch", {cond, imm8});
    return 7;
  }
  U thumbSupervisorCall(U imm8) override
  {
    record("thumbSupervisorCall", {imm8});
    return 7;
  }
  U thumbBranch(U imm11) override
  {
    record("thumbBranch", {imm11});
    return 7;
  }
  U thumbBranchLinkExchangeSuffix(U imm11) override
  {
    record("thumbBranchLinkExchangeSuffix", {imm11});
    return 7;
  }
  // Prefix and suffix are separate hooks. When both halves of a long branch are reported this way,
  // calls gains two entries and last() shows just the second.
  U thumbBranchLinkPrefix(U imm11) override
  {
    record("thumbBranchLinkPrefix", {imm11});
    return 7;
  }
  U thumbBranchLinkSuffix(U imm11) override
  {
    record("thumbBranchLinkSuffix", {imm11});
    return 7;
  }
  U thumbUndefined() override
  {
    record("thumbUndefined", {});
    return 7;
  }
  // The constant is not expanded: an imm12 of 0x101 prints as 257, not as the 0x00010001 it stands
  // for.
  U thumb2DataProcessingModifiedImmediate(U op, U s, U rn, U rd, U imm12) override
  {
    record("thumb2DataProcessingModifiedImmediate", {op, s, rn, rd, imm12});
    return 7;
  }
  // The flag is named subtract, while the 16-bit hooks name theirs add, so equal first numbers in
  // the two texts do not mean the same operation.
  U thumb2AddSubtractWide(U subtract, U bits5_4, U rn, U rd, U imm12) override
  {
    record("thumb2AddSubtractWide", {subtract, bits5_4, rn, rd, imm12});
    return 7;
  }
  U thumb2MoveWide(U top, U bits5_4, U rd, U imm16) override
  {
    record("thumb2MoveWide", {top, bits5_4, rd, imm16});
    return 7;
  }
  U thumb2SaturateBitField(U op, U rn, U rd, U imm5, U bits4_0) override
  {
    record("thumb2SaturateBitField", {op, rn, rd, imm5, bits4_0});
    return 7;
  }
  U thumb2DataProcessingShiftedRegister(U op, U s, U rn, U rd, U imm5, U shiftType, U rm) override
  {
    record("thumb2DataProcessingShiftedRegister", {op, s, rn, rd, imm5, shiftType, rm});
    return 7;
  }
  U thumb2ShiftRegister(U type, U s, U rn, U rd, U bits6_4, U rm) override
  {
    record("thumb2ShiftRegister", {type, s, rn, rd, bits6_4, rm});
    return 7;
  }
  U thumb2Divide(U isUnsigned, U rn, U rd, U rm) override
  {
    record("thumb2Divide", {isUnsigned, rn, rd, rm});
    return 7;
  }
  // Carries u because a literal can lie on either side of the pc. The twelve-bit and negative
  // eight-bit immediate hooks have no such number, as their names fix the direction.
  U thumb2LoadStoreLiteral(U isSigned, U u, U size, U l, U rt, U imm12) override
  {
    record("thumb2LoadStoreLiteral", {isSigned, u, size, l, rt, imm12});
    return 7;
  }
  U thumb2LoadStoreImmediate12(U isSigned, U size, U l, U rn, U rt, U imm12) override
  {
    record("thumb2LoadStoreImmediate12", {isSigned, size, l, rn, rt, imm12});
    return 7;
  }
  U thumb2LoadStoreNegativeImmediate8(U isSigned, U size, U l, U rn, U rt, U imm8) override
  {
    record("thumb2LoadStoreNegativeImmediate8", {isSigned, size, l, rn, rt, imm8});
    return 7;
  }
  U thumb2LoadStoreUnprivileged(U isSigned, U size, U l, U rn, U rt, U imm8) override
  {
    record("thumb2LoadStoreUnprivileged", {isSigned, size, l, rn, rt, imm8});
    return 7;
  }
  // Same numbers in the same order as the pre-indexed hook, so the name alone tells them apart.
  // For ldr r0, [r1], #-4 they are (0, 2, 1, 1, 0, 0, 4), with the direction before the size of
  // the offset.
  U thumb2LoadStorePostIndexed(U isSigned, U size, U l, U rn, U rt, U u, U imm8) override
  {
    record("thumb2LoadStorePostIndexed", {isSigned, size, l, rn, rt, u, imm8});
    return 7;
  }
  U thumb2LoadStorePreIndexed(U isSigned, U size, U l, U rn, U rt, U u, U imm8) override
  {
    record("thumb2LoadStorePreIndexed", {isSigned, size, l, rn, rt, u, imm8});
    return 7;
  }
  U thumb2LoadStoreRegister(U isSigned, U size, U l, U rn, U rt, U shift, U rm) override
  {
    record("thumb2LoadStoreRegister", {isSigned, size, l, rn, rt, shift, rm});
    return 7;
  }
  U thumb2PreloadLiteral(U instruction, U u, U imm12) override
  {
    record("thumb2PreloadLiteral", {instruction, u, imm12});
    return 7;
  }
  U thumb2PreloadImmediate12(U instruction, U rn, U imm12) override
  {
    record("thumb2PreloadImmediate12", {instruction, rn, imm12});
    return 7;
  }
  U thumb2PreloadNegativeImmediate8(U instruction, U rn, U imm8) override
  {
    record("thumb2PreloadNegativeImmediate8", {instruction, rn, imm8});
    return 7;
  }
  U thumb2PreloadRegister(U instruction, U rn, U shift, U rm) override
  {
    record("thumb2PreloadRegister", {instruction, rn, shift, rm});
    return 7;
  }
  U thumb2LoadStoreDual(U p, U u, U w, U l, U rn, U rt, U rt2, U imm8) override
  {
    record("thumb2LoadStoreDual", {p, u, w, l, rn, rt, rt2, imm8});
    return 7;
  }
  U thumb2LoadStoreExclusive(U l, U rn, U rt, U rd, U imm8) override
  {
    record("thumb2LoadStoreExclusive", {l, rn, rt, rd, imm8});
    return 7;
  }
  U thumb2LoadStoreExclusiveOther(U l, U rn, U rt, U bits11_8, U op, U bits3_0) override
  {
    record("thumb2LoadStoreExclusiveOther", {l, rn, rt, bits11_8, op, bits3_0});
    return 7;
  }
  // p and m are reported apart from the list. Pushing r4 to r11 and lr gives
  // "thumb2LoadStoreMultiple(1, 0, 1, 0, 13, 0, 1, 4080)", as 4080 is 0xFF0.
  U thumb2LoadStoreMultiple(U decrementBefore, U incrementAfter, U w, U l, U rn, U p, U m, U registerList) override
  {
    record("thumb2LoadStoreMultiple", {decrementBefore, incrementAfter, w, l, rn, p, m, registerList});
    return 7;
  }
  U thumb2ReturnFromException(U bit8, U w, U rn) override
  {
    record("thumb2ReturnFromException", {bit8, w, rn});
    return 7;
  }
  U thumb2StoreReturnState(U bit8, U w, U rn, U mode) override
  {
    record("thumb2StoreReturnState", {bit8, w, rn, mode});
    return 7;
  }
  // Receives one offset, unlike the 16-bit prefix and suffix hooks, which get an eleven-bit piece
  // each.
  U thumb2Branch(U offset) override
  {
    record("thumb2Branch", {offset});
    return 7;
  }
  U thumb2BranchLink(U offset) override
  {
    record("thumb2BranchLink", {offset});
    return 7;
  }
  U thumb2BranchLinkExchange(U offset) override
  {
    record("thumb2BranchLinkExchange", {offset});
    return 7;
  }
  U thumb2ConditionalBranch(U cond, U offset) override
  {
    record("thumb2ConditionalBranch", {cond, offset});
    return 7;
  }
  U thumb2SecureMonitorCall(U imm) override
  {
    record("thumb2SecureMonitorCall", {imm});
    return 7;
  }
  U thumb2MoveToStatus(U r, U rn, U mask, U specialRegister) override
  {
    record("thumb2MoveToStatus", {r, rn, mask, specialRegister});
    return 7;
  }
  U thumb2ChangeProcessorState(U imod, U m, U a, U i, U f, U mode) override
  {
    record("thumb2ChangeProcessorState", {imod, m, a, i, f, mode});
    return 7;
  }
  U thumb2BranchExchangeJazelle(U rm) override
  {
    record("thumb2BranchExchangeJazelle", {rm});
    return 7;
  }
  U thumb2ExceptionReturn(U rn, U imm8) override
  {
    record("thumb2ExceptionReturn", {rn, imm8});
    return 7;
  }
  U thumb2MoveFromStatus(U r, U rd, U specialRegister) override
  {
    record("thumb2MoveFromStatus", {r, rd, specialRegister});
    return 7;
  }
  U thumb2Undefined() override
  {
    record("thumb2Undefined", {});
    return 7;
  }
  U secureGateway() override
  {
    record("secureGateway", {});
    return 7;
  }
  U testTarget(U rn, U rd, U a, U t) override
  {
    record("testTarget", {rn, rd, a, t});
    return 7;
  }
  U loadAcquireStoreRelease(U l, U op, U bits3_0, U rt, U rn) override
  {
    record("loadAcquireStoreRelease", {l, op, bits3_0, rt, rn});
    return 7;
  }
  U saturatingArithmetic(U op, U rn, U rd, U rm) override
  {
    record("saturatingArithmetic", {op, rn, rd, rm});
    return 7;
  }
  U parallelAddSubtract(U prefix, U op, U rd, U rm, U rn) override
  {
    record("parallelAddSubtract", {prefix, op, rd, rm, rn});
    return 7;
  }
  // An rn of 15, which ARM uses for the form without an addition, is printed like any other
  // register number.
  U extend(U op, U rn, U rd, U rotation, U rm) override
  {
    record("extend", {op, rn, rd, rotation, rm});
    return 7;
  }
  U nopWide() override
  {
    record("nopWide", {});
    return 7;
  }
  U sendEventWide() override
  {
    record("sendEventWide", {});
    return 7;
  }
  U waitForEventWide() override
  {
    record("waitForEventWide", {});
    return 7;
  }
  U waitForInterruptWide() override
  {
    record("waitForInterruptWide", {});
    return 7;
  }
  U yieldWide() override
  {
    record("yieldWide", {});
    return 7;
  }
  U debugHint(U option) override
  {
    record("debugHint", {option});
    return 7;
  }
  U clearExclusive() override
  {
    record("clearExclusive", {});
    return 7;
  }
  // The option is a plain number, so the full-system barrier shows as 15 and not as "sy".
  U dataSynchronizationBarrier(U option) override
  {
    record("dataSynchronizationBarrier", {option});
    return 7;
  }
  U dataMemoryBarrier(U option) override
  {
    record("dataMemoryBarrier", {option});
    return 7;
  }
  U instructionSynchronizationBarrier(U option) override
  {
    record("instructionSynchronizationBarrier", {option});
    return 7;
  }
  // The remaining bits form a single number, so a test here checks the routing and the whole
  // pattern, not separate operands.
  U advancedSimdDataProcessing(U u, U bits) override
  {
    record("advancedSimdDataProcessing", {u, bits});
    return 7;
  }
  U advancedSimdLoadStore(U bits) override
  {
    record("advancedSimdLoadStore", {bits});
    return 7;
  }
  // Asking about a condition leaves calls and last() unchanged. The answer does not depend on
  // cond, so set passCondition to 0 before decoding to take the failing path.
  U conditionPassed(U cond) override
  {
    conditionsAsked.push_back(cond);
    return passCondition;
  }
  U currentCondition() override
  {
    // The count is the only trace of a query, so a test can tell whether the decoder consulted the
    // current condition at all.
    ++itQueries;
    return itCondition;
  }
};

#endif
