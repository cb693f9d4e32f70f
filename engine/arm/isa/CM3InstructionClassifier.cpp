#include "CM3InstructionClassifier.h"

#include <initializer_list>

#include "ARMInstructionSetDecoder.h"
#include "ARMInstructionSetSimulator.h"
#include "SimulatorArithmetic.h"

typedef ARMInstructionSetDecoder::U U;
typedef CM3DecodedInstruction D;

// The decoder client behind the classifier: every hook the step has an
// operation for fills the entry; all others leave it to the decoder.
class CM3InstructionClassifier::Client final : public ARMInstructionSetDecoder
{
public:
  Client(int architecture, int coreType) : ARMInstructionSetDecoder(architecture, coreType) {}

  D *entry = nullptr;

  // The condition is the step's business: classify as if it passed.
  U conditionPassed(U) override { return 1; }
  U currentCondition() override { return 14; }
  // SP and PC are no operands of these instructions (UNPREDICTABLE): the
  // processor's own step has them.  LR is a register like r0-r12.
  static bool notOperand(U r) { return r == 13 || r == 15; }

  // ---- Operations of the step ----------------------------------------------
  U thumbShiftImmediate(U op, U imm5, U rm, U rd) override
  {
    return set(D::shiftImmediate, rd, 0, rm, op, 0, imm5);
  }
  U thumbAddSubtractRegister(U add, U rm, U rn, U rd) override
  {
    return set(add ? D::addRegister : D::subtractRegister, rd, rn, rm, 0, 0, 0);
  }
  U thumbAddSubtractImmediate(U add, U imm3, U rn, U rd) override
  {
    return set(add ? D::addImmediate : D::subtractImmediate, rd, rn, 0, 0, 0, imm3);
  }
  U thumbImmediateOperation(U op, U rdn, U imm8) override
  {
    static const uint8_t kOperation[4] = {D::moveImmediate, D::compareImmediate, D::addImmediate,
                                          D::subtractImmediate};
    return set(kOperation[op & 3], rdn, rdn, 0, 0, 0, imm8);
  }
  U thumbDataProcessing(U op, U rm, U rdn) override { return set(D::dataProcessing16, rdn, rdn, rm, op, 0, 0); }
  U thumbHighRegisterOperation(U op, U rm, U rdn) override
  {
    if (op == 1)
      return set(D::compareHigh, 0, rdn, rm, 0, 0, 0);
    // MOV PC, Rm (Rm r0-r12 or LR) is a branch to Rm without a change of
    // state: BX's operation with bit 3 of y set.
    if (rdn == 15)
      return op == 2 && rm <= 14 && rm != 13 ? set(D::branchExchange, 0, 0, rm, 0, 8, 0) : general();
    return set(op == 0 ? D::addHigh : D::moveHigh, rdn, rdn, rm, 0, 0, 0);
  }
  U thumbBranchExchange(U link, U rm, U bits2_0) override
  {
    return set(D::branchExchange, 0, 0, rm, link, bits2_0, 0);
  }
  U thumbLoadLiteral(U rt, U imm8) override { return set(D::loadLiteral, rt, 0, 0, 0, 0, imm8 * 4); }
  U thumbLoadStoreRegister(U op, U rm, U rn, U rt) override
  {
    static const uint8_t kOperation[8] = {D::storeWordRegister,         D::storeHalfwordRegister,
                                          D::storeByteRegister,         D::loadSignedByteRegister,
                                          D::loadWordRegister,          D::loadHalfwordRegister,
                                          D::loadByteRegister,          D::loadSignedHalfwordRegister};
    return set(kOperation[op & 7], rt, rn, rm, 0, 0, 0);
  }
  U thumbLoadStoreWordByteImmediate(U byte, U load, U imm5, U rn, U rt) override
  {
    const uint8_t operation = byte ? (load ? D::loadByte : D::storeByte) : (load ? D::loadWord : D::storeWord);
    return set(operation, rt, rn, 0, 0, 0, byte ? imm5 : imm5 * 4);
  }
  U thumbLoadStoreHalfwordImmediate(U load, U imm5, U rn, U rt) override
  {
    return set(load ? D::loadHalfword : D::storeHalfword, rt, rn, 0, 0, 0, imm5 * 2);
  }
  U thumbLoadStoreStackRelative(U load, U rt, U imm8) override
  {
    return set(load ? D::loadWord : D::storeWord, rt, 13, 0, 0, 0, imm8 * 4);
  }
  U thumbAddressGenerate(U fromPC, U rd, U imm8) override
  {
    return set(fromPC ? D::addToPC : D::addToRegister, rd, 13, 0, 0, 0, imm8 * 4);
  }
  U thumbAdjustStack(U add, U imm7) override
  {
    return set(D::adjustStack, 13, 13, 0, 0, 0, add ? imm7 * 4 : 0u - imm7 * 4);
  }
  U thumbExtend(U op, U rm, U rd) override { return set(D::extend16, rd, 0, rm, op, 0, 0); }
  U thumbPushPop(U pop, U lrOrPc, U registerList) override
  {
    if (pop)
      return multiple(1, 13, registerList | (lrOrPc << 15), 1);
    return multiple(0, 13, registerList | (lrOrPc << 14), 3);
  }
  U thumbLoadStoreMultiple(U load, U rn, U registerList) override
  {
    // A load with the base in the list leaves the base as loaded.
    return multiple(load, rn, registerList, (load && ((registerList >> rn) & 1)) ? 0 : 1);
  }
  U thumb2LoadStoreMultiple(U decrementBefore, U, U w, U l, U rn, U p, U m, U registerList) override
  {
    // (LDMDB without PC: a return that way is left to the decoder.)
    if (l && decrementBefore && p)
      return general();
    return multiple(l, rn, (registerList & 0x1FFF) | (p << 15) | (m << 14), w | (decrementBefore << 1));
  }
  U thumb2LoadStorePostIndexed(U isSigned, U size, U l, U rn, U rt, U u, U imm8) override
  {
    // LDR PC, [SP], #4 (the return of a function that saved only LR) is
    // LDMIA SP!, {PC}: the same load, write-back and interworking branch.
    // With #8 or more (a frame kept 8-byte aligned) SP moves on past the
    // loaded word by the rest.  (Only SP, whose address is always aligned:
    // from an unaligned one LDM faults where LDR need not.)
    if (rt == 15 && l && !isSigned && (size & 3) == 2 && u && imm8 >= 4 && !(imm8 & 3) && rn == 13)
      return multiple(1, rn, 1u << 15, 1, imm8 - 4);
    return indexed(isSigned, size, l, rn, rt, u ? imm8 : 0u - imm8, 0);
  }
  U thumb2LoadStorePreIndexed(U isSigned, U size, U l, U rn, U rt, U u, U imm8) override
  {
    return indexed(isSigned, size, l, rn, rt, u ? imm8 : 0u - imm8, 1);
  }
  U thumbConditionalBranch(U cond, U imm8) override
  {
    return set(D::branchConditional, 0, 0, 0, cond, 0, simarith::signExtend32(imm8, 8) << 1);
  }
  U thumbBranch(U imm11) override { return set(D::branch, 0, 0, 0, 0, 0, simarith::signExtend32(imm11, 11) << 1); }
  U compareBranchZero(U nonZero, U offset, U rn) override
  {
    return set(D::compareBranchZero, 0, rn, 0, nonZero, 0, offset);
  }
  U thumbNop() override { return set(D::noOperation, 0, 0, 0, 0, 0, 0); }
  U nopWide() override { return set(D::noOperation, 0, 0, 0, 0, 0, 0); }
  U thumb2BranchLink(U offset) override { return set(D::branchLink, 0, 0, 0, 0, 0, offset); }
  U thumb2Branch(U offset) override { return set(D::branch, 0, 0, 0, 0, 0, offset); }
  U thumb2ConditionalBranch(U cond, U offset) override
  {
    return set(D::branchConditional, 0, 0, 0, cond, 0, offset);
  }
  U thumb2LoadStoreImmediate12(U isSigned, U size, U l, U rn, U rt, U imm12) override
  {
    return transfer(isSigned, size, l, rn, rt, imm12);
  }
  U thumb2LoadStoreNegativeImmediate8(U isSigned, U size, U l, U rn, U rt, U imm8) override
  {
    return transfer(isSigned, size, l, rn, rt, 0u - imm8);
  }
  U thumb2LoadStoreRegister(U isSigned, U size, U l, U rn, U rt, U shift, U rm) override
  {
    static const uint8_t kOperation[16] = {
      // plain: store byte, halfword, word, -; load byte, halfword, word, -
      D::storeByteRegister, D::storeHalfwordRegister, D::storeWordRegister, D::decode32,
      D::loadByteRegister, D::loadHalfwordRegister, D::loadWordRegister, D::decode32,
      // signed: -, -, -, -; load signed byte, signed halfword, -, -
      D::decode32, D::decode32, D::decode32, D::decode32,
      D::loadSignedByteRegister, D::loadSignedHalfwordRegister, D::decode32, D::decode32};
    const uint8_t operation = kOperation[((isSigned & 1) << 3) | ((l & 1) << 2) | (size & 3)];
    // (An index of SP or PC is UNPREDICTABLE, left to the decoder; LR is a
    // register like r0-r12.)
    if (operation == D::decode32 || rt == 15 || rn == 15 || notOperand(rm))
      return general();
    return set(operation, rt, rn, rm, 0, 0, shift);
  }
  U thumb2DataProcessingModifiedImmediate(U op, U s, U rn, U rd, U imm12) override
  {
    if (!dataOperationHandled(op, s, rn, rd))
      return general();
    int carry;
    const uint32_t value = ARMInstructionSetSimulator::thumbExpandImmediate(imm12, carry);
    return set(D::dataImmediate, rd, rn, carry < 0 ? 2 : (U)carry, op, s, value);
  }
  U thumb2DataProcessingShiftedRegister(U op, U s, U rn, U rd, U imm5, U shiftType, U rm) override
  {
    // PKHBT and PKHTB (shift type LSL or ASR; the other two are undefined).
    if (op == 6 && !s)
      return (shiftType & 1) ? general() : media(15, {rn, rd, imm5, (shiftType >> 1) & 1, rm}, 0x13);
    if (!dataOperationHandled(op, s, rn, rd) || rm == 15)
      return general();
    return set(D::dataShifted, rd, rn, rm, op, s, (shiftType << 8) | imm5);
  }
  U thumb2AddSubtractWide(U subtract, U bits5_4, U rn, U rd, U imm12) override
  {
    if (rd == 15)
      return general();
    const uint32_t offset = (subtract && bits5_4 == 2) ? 0u - imm12 : imm12;
    return set(rn == 15 ? D::addToPC : D::addToRegister, rd, rn, 0, 0, 0, offset);
  }
  U thumb2MoveWide(U top, U, U rd, U imm16) override
  {
    if (rd == 15)
      return general();
    return set(D::moveWide, rd, rd, 0, top, 0, imm16);
  }

  // ---- Everything else runs through the decoder ------------------------------
  U armLoadStoreImmediate(U, U, U, U, U, U, U, U) override { return general(); }
  U armLoadStoreRegister(U, U, U, U, U, U, U, U, U, U) override { return general(); }
  U armBranch(U, U) override { return general(); }
  U armLoadStoreMultiple(U, U, U, U, U, U, U) override { return general(); }
  U armDataProcessingImmediate(U, U, U, U, U, U) override { return general(); }
  U armDataProcessingShiftImmediate(U, U, U, U, U, U, U) override { return general(); }
  U armDataProcessingShiftRegister(U, U, U, U, U, U, U) override { return general(); }
  U armSwap(U, U, U, U) override { return general(); }
  U armExclusive(U, U, U, U) override { return general(); }
  U armExtraLoadStore(U, U, U, U, U, U, U, U, U, U) override { return general(); }
  U armMoveFromStatus(U, U) override { return general(); }
  U armMoveToStatusImmediate(U, U, U, U) override { return general(); }
  U armMoveToStatusRegister(U, U, U) override { return general(); }
  U armBranchExchange(U, U) override { return general(); }
  U armBranchLinkExchangeImmediate(U, U) override { return general(); }
  U coprocessorLoadStore(U unconditional, U p, U u, U n, U w, U l, U rn, U crd, U coprocessor, U imm8) override
  {
    // VLDR and VSTR of one S register: no write-back, the address word
    // aligned by its making.
    if (unconditional || (coprocessor != 10 && coprocessor != 11))
      return general();
    if (coprocessor == 10 && p && !w)
      return set(D::floatTransfer, 0, rn, 0, l ? 2 : 3, u, ((crd & 15) << 1) | (n & 1) | (imm8 << 8));
    // The multiple forms and a double's VLDR and VSTR: those the unit takes
    // (at least one register, none past the last), on a base other than PC
    // (written back unless VLDR or VSTR) but for a double's VLDR.
    const bool multiple = (!p && u) || (p && !u && w);
    if (!multiple && (!p || w))
      return general();
    const bool dp = coprocessor == 11;
    const uint32_t count = multiple ? (dp ? imm8 / 2 : imm8) : 1;
    const uint32_t start = dp ? ((n & 1) << 4) | (crd & 15) : ((crd & 15) << 1) | (n & 1);
    if ((rn == 15 && (multiple || !l)) || count == 0 || start + count > 32)
      return general();
    const uint32_t words = dp ? 2 * count : count;
    return set(D::floatMultiple, dp ? 2 * start : start, rn, 0, (u << 3) | (p << 2) | (w << 1) | (l ? 1 : 0),
               dp ? 1 : 0, words | ((imm8 & 0xFF) << 8));
  }
  U coprocessorTransferTwo(U unconditional, U l, U rt2, U rt, U coprocessor, U opc1, U crm) override
  {
    // VMOV between two core registers (r0-r12 or LR, two of them when read
    // into) and two S registers or a D register.
    if (unconditional || (coprocessor != 10 && coprocessor != 11) || (opc1 & 0xD) != 1 || notOperand(rt) ||
        notOperand(rt2) || (l && rt == rt2))
      return general();
    const uint32_t m = (opc1 >> 1) & 1;
    const uint32_t index = coprocessor == 10 ? ((crm & 15) << 1) | m : 2 * ((m << 4) | (crm & 15));
    if (coprocessor == 10 && index == 31)
      return general();
    return set(D::floatTransfer, rt, 0, rt2, l ? 8 : 7, 0, index);
  }
  U coprocessorDataOperation(U unconditional, U opc1, U crn, U crd, U coprocessor, U opc2, U crm) override
  {
    // The unit's data processing, with its register indices (its
    // unconditional operations apart).
    if (coprocessor != 10 && coprocessor != 11)
      return general();
    const uint32_t opcode = (((opc1 >> 3) & 1) << 3) | ((opc1 & 3) << 1) | ((opc2 >> 1) & 1);
    const auto index = [&](uint32_t field, uint32_t extra) {
      return coprocessor == 10 ? ((field & 15) << 1) | (extra & 1) : ((extra & 1) << 4) | (field & 15);
    };
    return set(unconditional ? D::floatUnconditional : D::floatOperation, index(crd, opc1 >> 2),
               index(crn, opc2 >> 2), index(crm, opc2), opcode, coprocessor, 0);
  }
  U coprocessorTransfer(U unconditional, U opc1, U l, U crn, U rt, U coprocessor, U opc2, U crm) override
  {
    // VMSR FPSCR, VMRS from FPSCR to r0-r12 or to APSR_nzcv.
    if (!unconditional && coprocessor == 10 && opc1 == 7 && crn == 1 && !opc2 && !crm &&
        (rt < 13 || (rt == 15 && l)))
      return set(D::floatTransfer, rt == 15 ? 0 : rt, 0, 0, !l ? 4 : rt == 15 ? 6 : 5, 0, 0);
    // VMOV between a core register (r0-r12 or LR) and an S register.
    if (unconditional || coprocessor != 10 || opc1 || (opc2 & 3) || crm || notOperand(rt))
      return general();
    return set(D::floatTransfer, rt, 0, 0, l ? 1 : 0, 0, ((crn & 15) << 1) | ((opc2 >> 2) & 1));
  }
  U countLeadingZeros(U rd, U rm) override
  {
    return notOperand(rd) || notOperand(rm) ? general() : set(D::countLeadingZeros, rd, 0, rm, 0, 0, 0);
  }
  U armBreakpoint(U, U) override { return general(); }
  U armSecureMonitorCall(U) override { return general(); }
  U multiplyAccumulate(U s, U rd, U ra, U rm, U rn) override { return s ? general() : product(1, rd, ra, rm, rn); }
  U multiplySubtract(U rd, U ra, U rm, U rn) override { return product(2, rd, ra, rm, rn); }
  U multiply(U s, U rd, U rm, U rn) override { return s ? general() : product(0, rd, 0, rm, rn); }
  U product(U x, U rd, U ra, U rm, U rn)
  {
    return notOperand(rd) || notOperand(ra) || notOperand(rm) || notOperand(rn) ? general() : set(D::multiply32, rd, rn, rm, x, ra, 0);
  }
  U signedMultiplyLong(U s, U rdHi, U rdLo, U rm, U rn) override { return longProduct(s, 1, rdHi, rdLo, rm, rn); }
  U signedMultiplyAccumulateLong(U s, U rdHi, U rdLo, U rm, U rn) override
  {
    return longProduct(s, 3, rdHi, rdLo, rm, rn);
  }
  U unsignedMultiplyAccumulateAccumulateLong(U rdHi, U rdLo, U rm, U rn) override
  {
    return longProduct(0, 4, rdHi, rdLo, rm, rn);
  }
  U unsignedMultiplyLong(U s, U rdHi, U rdLo, U rm, U rn) override { return longProduct(s, 0, rdHi, rdLo, rm, rn); }
  U unsignedMultiplyAccumulateLong(U s, U rdHi, U rdLo, U rm, U rn) override
  {
    return longProduct(s, 2, rdHi, rdLo, rm, rn);
  }
  // (The flag-setting ARM forms, equal destinations, SP and PC are the
  // decoder's; LR is a plain register.)
  U longProduct(U s, U x, U rdHi, U rdLo, U rm, U rn)
  {
    const auto spOrPC = [](U r) { return r == 13 || r >= 15; };
    if (s || spOrPC(rdHi) || spOrPC(rdLo) || spOrPC(rm) || spOrPC(rn) || rdHi == rdLo)
      return general();
    return set(D::multiplyLong, rdLo, rn, rm, x, rdHi, 0);
  }
  U signedMultiplyAccumulateHalfwords(U rd, U ra, U rm, U mTop, U nTop, U rn) override
  {
    return halfProduct(rd, ra, rm, nTop | (mTop << 1) | 4, rn);
  }
  U signedMultiplyAccumulateWordHalfword(U rd, U ra, U rm, U mTop, U rn) override
  {
    return media(0, {rd, ra, rm, mTop, rn}, 0x17);
  }
  U signedMultiplyWordHalfword(U rd, U rm, U mTop, U rn) override { return media(1, {rd, rm, mTop, rn}, 0xB); }
  U signedMultiplyAccumulateLongHalfwords(U rdHi, U rdLo, U rm, U mTop, U nTop, U rn) override
  {
    return media(2, {rdHi, rdLo, rm, mTop, nTop, rn}, 0x27);
  }
  U signedMultiplyHalfwords(U rd, U rm, U mTop, U nTop, U rn) override
  {
    return halfProduct(rd, 0, rm, nTop | (mTop << 1), rn);
  }
  // The processor's operation hook on arguments (5 bits each), those of
  // the mask's bits registers, which must be r0-r12.
  U media(uint32_t hook, std::initializer_list<U> arguments, uint32_t registers)
  {
    uint32_t packed = 0, k = 0;
    for (U a : arguments) {
      if (((registers >> k) & 1) && notOperand(a))
        return general();
      packed |= (uint32_t(a) & 31) << (5 * k);
      ++k;
    }
    return set(D::mediaOperation, 0, 0, 0, hook, 0, packed);
  }
  U halfProduct(U rd, U ra, U rm, U x, U rn)
  {
    if (notOperand(rd) || notOperand(ra) || notOperand(rm) || notOperand(rn))
      return general();
    return set(D::multiplyHalfwords, rd, rn, rm, x, ra, 0);
  }
  U signedMultiplyAccumulateDual(U rd, U ra, U rm, U exchange, U rn) override
  {
    return media(3, {rd, ra, rm, exchange, rn}, 0x17);
  }
  U signedMultiplyAccumulateLongDual(U rdHi, U rdLo, U rm, U exchange, U rn) override
  {
    return media(4, {rdHi, rdLo, rm, exchange, rn}, 0x17);
  }
  U signedMultiplyAddDual(U rd, U rm, U exchange, U rn) override { return media(5, {rd, rm, exchange, rn}, 0xB); }
  U signedMultiplySubtractAccumulateDual(U rd, U ra, U rm, U exchange, U rn) override
  {
    return media(6, {rd, ra, rm, exchange, rn}, 0x17);
  }
  U signedMultiplySubtractAccumulateLongDual(U rdHi, U rdLo, U rm, U exchange, U rn) override
  {
    return media(7, {rdHi, rdLo, rm, exchange, rn}, 0x17);
  }
  U signedMultiplySubtractDual(U rd, U rm, U exchange, U rn) override { return media(8, {rd, rm, exchange, rn}, 0xB); }
  U signedMostSignificantMultiply(U rd, U rm, U round, U rn) override { return media(9, {rd, rm, round, rn}, 0xB); }
  U signedMostSignificantMultiplyAccumulate(U rd, U ra, U rm, U round, U rn) override
  {
    return media(10, {rd, ra, rm, round, rn}, 0x17);
  }
  U signedMostSignificantMultiplySubtract(U rd, U ra, U rm, U round, U rn) override
  {
    return media(11, {rd, ra, rm, round, rn}, 0x17);
  }
  U unsignedSumAbsoluteDifferences(U rd, U rm, U rn) override { return media(17, {rd, rm, rn}, 0x7); }
  U unsignedSumAbsoluteDifferencesAccumulate(U rd, U ra, U rm, U rn) override
  {
    return media(18, {rd, ra, rm, rn}, 0xF);
  }
  U armDivide(U, U, U, U) override { return general(); }
  U armUndefined() override { return general(); }
  U armSupervisorCall(U) override { return general(); }
  U armChangeProcessorState(U, U, U, U, U, U) override { return general(); }
  U armSetEndianness(U) override { return general(); }
  U armPreload(U, U, U, U, U) override { return general(); }
  U armStoreReturnState(U, U, U, U) override { return general(); }
  U armReturnFromException(U, U, U, U) override { return general(); }
  U packHalfword(U rn, U rd, U shiftAmount, U tb, U rm) override
  {
    return media(15, {rn, rd, shiftAmount, tb, rm}, 0x13);
  }
  U saturate(U, U, U, U, U, U) override { return general(); }
  U saturate16(U, U, U, U) override { return general(); }
  U selectBytes(U rn, U rd, U rm) override { return media(16, {rn, rd, rm}, 0x7); }
  U armByteReverse(U, U, U, U) override { return general(); }
  U bitFieldInsert(U msb, U rd, U lsb, U rn) override
  {
    if (msb < lsb || notOperand(rd) || (rn == 13))
      return general();
    return set(D::bitField, rd, rn, 0, 2, msb - lsb + 1, lsb);
  }
  U bitFieldExtract(U isUnsigned, U widthMinus1, U rd, U lsb, U rn) override
  {
    if (lsb + widthMinus1 > 31 || notOperand(rd) || notOperand(rn))
      return general();
    return set(D::bitField, rd, rn, 0, isUnsigned ? 1 : 0, widthMinus1 + 1, lsb);
  }
  U armMoveWide(U, U, U) override { return general(); }
  U reverseBits(U rd, U rm) override { return notOperand(rd) || notOperand(rm) ? general() : set(D::reverse, rd, 0, rm, 3, 0, 0); }
  U byteReverse(U op, U rm, U rd) override
  {
    if (op == 2 || notOperand(rd) || notOperand(rm))
      return general();
    return set(D::reverse, rd, 0, rm, op == 3 ? 2 : op, 0, 0);
  }
  U thumbBreakpoint(U) override { return general(); }
  U thumbSetEndianness(U) override { return general(); }
  U thumbChangeProcessorState(U, U, U, U) override { return general(); }
  U ifThen(U firstCondition, U mask) override { return set(D::ifThen, 0, 0, 0, firstCondition, 0, mask); }
  U thumbSendEvent() override { return general(); }
  U thumbWaitForEvent() override { return general(); }
  U thumbWaitForInterrupt() override { return general(); }
  U thumbYield() override { return general(); }
  U thumbSupervisorCall(U) override { return general(); }
  U thumbBranchLinkExchangeSuffix(U) override { return general(); }
  U thumbBranchLinkPrefix(U) override { return general(); }
  U thumbBranchLinkSuffix(U) override { return general(); }
  U thumbUndefined() override { return general(); }
  U thumb2SaturateBitField(U op, U rn, U rd, U imm5, U bits4_0) override
  {
    // SBFX, BFI/BFC and UBFX; SSAT, USAT, SSAT16 and USAT16.
    switch (op) {
    case 2: return bitFieldExtract(0, bits4_0, rd, imm5, rn);
    case 3: return bitFieldInsert(bits4_0, rd, imm5, rn);
    case 6: return bitFieldExtract(1, bits4_0, rd, imm5, rn);
    case 0: case 1: case 4: case 5: return media(12, {op, rn, rd, imm5, bits4_0}, 0x6);
    default: return general();
    }
  }
  U thumb2ShiftRegister(U type, U s, U rn, U rd, U bits6_4, U rm) override
  {
    if (bits6_4 || notOperand(rd) || notOperand(rn) || notOperand(rm))
      return general();
    return set(D::shiftRegister, rd, rn, rm, type, s, 0);
  }
  U thumb2Divide(U isUnsigned, U rn, U rd, U rm) override
  {
    return notOperand(rd) || notOperand(rn) || notOperand(rm) ? general() : set(D::divide, rd, rn, rm, isUnsigned, 0, 0);
  }
  U thumb2LoadStoreLiteral(U isSigned, U u, U size, U l, U rt, U imm12) override
  {
    // LDR.W of a word to r0-r14 (the other sizes are the decoder's).
    if (!l || isSigned || size != 2 || rt >= 15)
      return general();
    return set(D::loadLiteral, rt, 0, 0, 0, 0, u ? imm12 : 0u - imm12);
  }
  // LDRT, STRT and their sizes: accesses as the ordinary ones (the
  // machine's memory makes no difference between the two levels).
  U thumb2LoadStoreUnprivileged(U isSigned, U size, U l, U rn, U rt, U imm8) override
  {
    if (rt == 13)
      return general();
    return transfer(isSigned, size, l, rn, rt, imm8);
  }
  // PLD and PLI: hints that change nothing here.
  U thumb2PreloadLiteral(U, U, U) override { return set(D::noOperation, 0, 0, 0, 0, 0, 0); }
  U thumb2PreloadImmediate12(U, U, U) override { return set(D::noOperation, 0, 0, 0, 0, 0, 0); }
  U thumb2PreloadNegativeImmediate8(U, U, U) override { return set(D::noOperation, 0, 0, 0, 0, 0, 0); }
  U thumb2PreloadRegister(U, U, U, U) override { return set(D::noOperation, 0, 0, 0, 0, 0, 0); }
  U thumb2LoadStoreDual(U p, U u, U w, U l, U rn, U rt, U rt2, U imm8) override
  {
    // (The literal form, the unpredictable ones, SP and PC moved are the
    // decoder's; LR is a register as r0-r12 are.)
    if (rn == 15 || rt == 13 || rt == 15 || rt2 == 13 || rt2 == 15 || (l && rt == rt2) ||
        (w && (rn == rt || rn == rt2)))
      return general();
    return set(D::transferDual, rt, rn, 0, l | (p << 1) | (w << 2), rt2, u ? imm8 * 4 : 0u - imm8 * 4);
  }
  U thumb2LoadStoreExclusive(U l, U rn, U rt, U rd, U imm8) override { return exclusive(l, 2, rn, rt, rd, imm8 * 4); }
  U thumb2LoadStoreExclusiveOther(U l, U rn, U rt, U, U op, U rm) override
  {
    // The exclusive byte and halfword forms; TBB and TBH (base not SP,
    // index r0-r12).
    if (op == 4 || op == 5)
      return exclusive(l, op - 4, rn, rt, rm, 0);
    if (!l || op > 1 || rn == 13 || rm >= 13)
      return general();
    return set(D::tableBranch, 0, rn, rm, op, 0, 0);
  }
  // (The unpredictable forms, PC and SP as the register moved are the decoder's.)
  U exclusive(U l, U size, U rn, U rt, U status, uint32_t offset)
  {
    if (rn == 15 || rt >= 13 || (!l && (status >= 13 || status == rt || status == rn)))
      return general();
    return set(D::exclusive, rt, rn, 0, l | (size << 1), l ? 0 : status, offset);
  }
  U thumb2ReturnFromException(U, U, U) override { return general(); }
  U thumb2StoreReturnState(U, U, U, U) override { return general(); }
  U thumb2BranchLinkExchange(U) override { return general(); }
  U thumb2SecureMonitorCall(U) override { return general(); }
  // MSR to APSR, IAPSR, EAPSR and XPSR (the flags, Q and GE).
  U thumb2MoveToStatus(U r, U rn, U mask, U sysm) override
  {
    if (r || sysm > 3 || notOperand(rn))
      return general();
    return media(21, {rn, mask, sysm}, 0x1);
  }
  U thumb2ChangeProcessorState(U, U, U, U, U, U) override { return general(); }
  U thumb2BranchExchangeJazelle(U) override { return general(); }
  U thumb2ExceptionReturn(U, U) override { return general(); }
  // MRS of the program status registers (sysm 0-7).
  U thumb2MoveFromStatus(U r, U rd, U sysm) override
  {
    if (r || sysm > 7 || notOperand(rd))
      return general();
    return media(20, {rd, sysm}, 0x1);
  }
  U thumb2Undefined() override { return general(); }
  U secureGateway() override { return general(); }
  U testTarget(U, U, U, U) override { return general(); }
  U loadAcquireStoreRelease(U, U, U, U, U) override { return general(); }
  U saturatingArithmetic(U op, U rn, U rd, U rm) override { return media(13, {op, rn, rd, rm}, 0xE); }
  U parallelAddSubtract(U prefix, U op, U rd, U rm, U rn) override
  {
    return media(14, {prefix, op, rd, rm, rn}, 0x1C);
  }
  U extend(U op, U rn, U rd, U rotation, U rm) override
  {
    // The byte and halfword forms; the dual ones (2, 3: SXTB16, UXTB16 and
    // their adds) as the processor's own operation.
    if (notOperand(rd) || notOperand(rm) || rn == 13)
      return general();
    if (op == 2 || op == 3)
      return media(19, {op, rn, rd, rotation, rm}, 0x14);
    return set(D::extend32, rd, rn, rm, op, 0, 8 * rotation);
  }
  U sendEventWide() override { return general(); }
  U waitForEventWide() override { return general(); }
  U waitForInterruptWide() override { return general(); }
  U yieldWide() override { return general(); }
  U debugHint(U) override { return general(); }
  U clearExclusive() override { return general(); }
  // DSB and DMB: every access is done in order here.
  U dataSynchronizationBarrier(U) override { return set(D::noOperation, 0, 0, 0, 0, 0, 0); }
  U dataMemoryBarrier(U) override { return set(D::noOperation, 0, 0, 0, 0, 0, 0); }
  // ISB: a store into code already ends the block that holds it, and no
  // context here waits for the barrier.
  U instructionSynchronizationBarrier(U) override { return set(D::noOperation, 0, 0, 0, 0, 0, 0); }
  U advancedSimdDataProcessing(U, U) override { return general(); }
  U advancedSimdLoadStore(U) override { return general(); }

private:
  U set(uint8_t operation, U rd, U rn, U rm, U x, U y, uint32_t imm)
  {
    entry->operation = operation;
    entry->rd = (uint8_t)rd;
    entry->rn = (uint8_t)rn;
    entry->rm = (uint8_t)rm;
    entry->x = (uint8_t)x;
    entry->y = (uint8_t)y;
    entry->imm = imm;
    return 1;
  }
  U general()
  {
    entry->operation = entry->size == 4 ? D::decode32 : D::decode16;
    return 1;
  }
  // The 32-bit data-processing operations the step carries out: all but
  // the unallocated ones, PKH, and writes of PC (only the comparisons may
  // name PC as destination).  PC as first operand only stands for "none"
  // in MOV and MVN; elsewhere the instruction reads it and runs through
  // the decoder.
  static bool dataOperationHandled(U op, U s, U rn, U rd)
  {
    static const uint16_t kHandled = 0x6D1F; // 0-4, 8, 10, 11, 13, 14
    if (!((kHandled >> op) & 1))
      return false;
    if (rd == 15 && !(s && (op == 0 || op == 4 || op == 8 || op == 13)))
      return false;
    return rn != 15 || ((op == 2 || op == 3) && rd != 15);
  }
  // LDM/STM/PUSH/POP: how = bit 0 write-back, bit 1 decrement before.
  U multiple(U load, U rn, U list, U how, U beyond = 0)
  {
    list &= 0xFFFF;
    if (rn == 15 || list == 0 || (!load && (list >> 15)))
      return general();
    return set(load ? D::loadMultiple : D::storeMultiple, 0, rn, beyond, how, (U)__builtin_popcount(list), list);
  }
  // Loads and stores with base write-back.
  U indexed(U isSigned, U size, U l, U rn, U rt, uint32_t offset, U pre)
  {
    const U kind = ((isSigned & 1) << 3) | ((l & 1) << 2) | (size & 3);
    if ((size & 3) == 3 || ((isSigned & 1) && !(l & 1)) || rn == 15 || rt == 15 || rt == rn)
      return general();
    return set(D::transferIndexed, rt, rn, 0, kind, pre, offset);
  }
  // A load or store of one register with an immediate offset.
  U transfer(U isSigned, U size, U l, U rn, U rt, uint32_t offset)
  {
    static const uint8_t kOperation[16] = {
      D::storeByte, D::storeHalfword, D::storeWord, D::decode32,
      D::loadByte, D::loadHalfword, D::loadWord, D::decode32,
      D::decode32, D::decode32, D::decode32, D::decode32,
      D::loadSignedByte, D::loadSignedHalfword, D::decode32, D::decode32};
    const uint8_t operation = kOperation[((isSigned & 1) << 3) | ((l & 1) << 2) | (size & 3)];
    if (operation == D::decode32 || rt == 15 || rn == 15)
      return general();
    return set(operation, rt, rn, 0, 0, 0, offset);
  }
};

CM3InstructionClassifier::CM3InstructionClassifier(int architecture, int coreType)
  : client(new Client(architecture, coreType))
{
}

CM3InstructionClassifier::~CM3InstructionClassifier() = default;

void CM3InstructionClassifier::classify(uint32_t first, uint32_t second, CM3DecodedInstruction &entry)
{
  first &= 0xFFFF;
  second &= 0xFFFF;
  const bool wide = first >= 0xE800;
  entry = CM3DecodedInstruction();
  entry.size = wide ? 4 : 2;
  entry.encoding = wide ? first | (second << 16) : first;
  entry.operation = wide ? D::decode32 : D::decode16;
  client->entry = &entry;
  client->clearPendingHalf();
  if (wide)
    client->decodeThumb32(first, second);
  else
    client->decodeThumb16(first);
  client->entry = nullptr;
}
