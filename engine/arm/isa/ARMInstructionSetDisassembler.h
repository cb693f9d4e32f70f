// ARMInstructionSetDisassembler: one line of assembler text for one ARM word
// or one Thumb halfword.
//
// Every decoder hook writes text at `cursor`, so the decoder's classification
// is the only classification.  The class adds mnemonics, operand syntax,
// branch targets and literal-pool handling, the IT-block state and the two
// syntax styles (unified, and the older pre-unified one).
//
// Thumb code is fed one halfword at a time in address order, each with its
// own address.  The first half of a 32-bit instruction gives an empty line
// and pendingHalf 1; the whole instruction's text comes with the second half.
#ifndef MORVALEN_ARMINSTRUCTIONSETDISASSEMBLER_H
#define MORVALEN_ARMINSTRUCTIONSETDISASSEMBLER_H

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "ARMInstructionSetDecoder.h"

class ARMInstructionSetDisassembler : public ARMInstructionSetDecoder
{
public:
  // The most text one line holds besides the names a subclass writes
  // through putText (symbols, which have no length limit), NUL included;
  // also the size of the buffers callers of the copying disassemble pass.
  enum { maximumLineLength = 160 };

  ARMInstructionSetDisassembler(int architecture, int coreType);
  virtual ~ARMInstructionSetDisassembler();

  // Disassembles one ARM word (isARM) or one Thumb halfword at address into
  // the disassembler's own line, which grows to any length and stays until
  // the next call: text() and textLength().  pendingHalf is set to 1 when a
  // Thumb halfword was the first half of a 32-bit instruction.
  U disassemble(bool isARM, uint32_t address, uint32_t word, int &pendingHalf);
  const char *text() const { return line.data(); }
  size_t textLength() const { return size_t(lineEnd - line.data()); }
  // The same, the line copied into buffer (maximumLineLength bytes) and cut
  // there when a long symbol name makes it longer.
  U disassemble(bool isARM, uint32_t address, uint32_t word, char *buffer, int &pendingHalf);

  // Whether a PC-relative load disassembled so far referred to address.
  bool isLiteralAddress(uint32_t address) const;

  // Forgets the IT state and any pending first half, for a view that starts
  // disassembling at an unrelated address.
  void resetState();

  // 1: unified syntax (the default); 0: the older syntax.
  uint8_t unifiedSyntax;

  // ---- Decoder hooks ----------------------------------------------------
  U armLoadStoreImmediate(U p, U u, U b, U w, U l, U rn, U rt, U imm12) override;
  U armLoadStoreRegister(U p, U u, U b, U w, U l, U rn, U rt, U shiftAmount, U shiftType, U rm) override;
  U armBranch(U link, U imm24) override;
  U armLoadStoreMultiple(U p, U u, U s, U w, U l, U rn, U registerList) override;
  U armDataProcessingImmediate(U opcode, U s, U rn, U rd, U rotate, U imm8) override;
  U armDataProcessingShiftImmediate(U opcode, U s, U rn, U rd, U shiftAmount, U shiftType, U rm) override;
  U armDataProcessingShiftRegister(U opcode, U s, U rn, U rd, U rs, U shiftType, U rm) override;
  U armSwap(U byte, U rn, U rt, U rt2) override;
  U armExclusive(U op, U rn, U bits15_12, U bits3_0) override;
  U armExtraLoadStore(U p, U u, U immediate, U w, U l, U rn, U rt, U bits11_8, U op2, U bits3_0) override;
  U armMoveFromStatus(U r, U rd) override;
  U armMoveToStatusImmediate(U r, U mask, U rotate, U imm8) override;
  U armMoveToStatusRegister(U r, U mask, U rm) override;
  U armBranchExchange(U kind, U rm) override;
  U armBranchLinkExchangeImmediate(U h, U imm24) override;
  U coprocessorLoadStore(U unconditional, U p, U u, U n, U w, U l, U rn, U crd, U coprocessor, U imm8) override;
  U coprocessorTransferTwo(U unconditional, U l, U rt2, U rt, U coprocessor, U opc1, U crm) override;
  U coprocessorDataOperation(U unconditional, U opc1, U crn, U crd, U coprocessor, U opc2, U crm) override;
  U coprocessorTransfer(U unconditional, U opc1, U l, U crn, U rt, U coprocessor, U opc2, U crm) override;
  U countLeadingZeros(U rd, U rm) override;
  U armBreakpoint(U bits19_8, U bits3_0) override;
  U armSecureMonitorCall(U imm4) override;
  U multiplyAccumulate(U s, U rd, U ra, U rm, U rn) override;
  U multiplySubtract(U rd, U ra, U rm, U rn) override;
  U multiply(U s, U rd, U rm, U rn) override;
  U signedMultiplyLong(U s, U rdHi, U rdLo, U rm, U rn) override;
  U signedMultiplyAccumulateLong(U s, U rdHi, U rdLo, U rm, U rn) override;
  U unsignedMultiplyAccumulateAccumulateLong(U rdHi, U rdLo, U rm, U rn) override;
  U unsignedMultiplyLong(U s, U rdHi, U rdLo, U rm, U rn) override;
  U unsignedMultiplyAccumulateLong(U s, U rdHi, U rdLo, U rm, U rn) override;
  U signedMultiplyAccumulateHalfwords(U rd, U ra, U rm, U mTop, U nTop, U rn) override;
  U signedMultiplyAccumulateWordHalfword(U rd, U ra, U rm, U mTop, U rn) override;
  U signedMultiplyWordHalfword(U rd, U rm, U mTop, U rn) override;
  U signedMultiplyAccumulateLongHalfwords(U rdHi, U rdLo, U rm, U mTop, U nTop, U rn) override;
  U signedMultiplyHalfwords(U rd, U rm, U mTop, U nTop, U rn) override;
  U signedMultiplyAccumulateDual(U rd, U ra, U rm, U exchange, U rn) override;
  U signedMultiplyAccumulateLongDual(U rdHi, U rdLo, U rm, U exchange, U rn) override;
  U signedMultiplyAddDual(U rd, U rm, U exchange, U rn) override;
  U signedMultiplySubtractAccumulateDual(U rd, U ra, U rm, U exchange, U rn) override;
  U signedMultiplySubtractAccumulateLongDual(U rdHi, U rdLo, U rm, U exchange, U rn) override;
  U signedMultiplySubtractDual(U rd, U rm, U exchange, U rn) override;
  U signedMostSignificantMultiply(U rd, U rm, U round, U rn) override;
  U signedMostSignificantMultiplyAccumulate(U rd, U ra, U rm, U round, U rn) override;
  U signedMostSignificantMultiplySubtract(U rd, U ra, U rm, U round, U rn) override;
  U unsignedSumAbsoluteDifferences(U rd, U rm, U rn) override;
  U unsignedSumAbsoluteDifferencesAccumulate(U rd, U ra, U rm, U rn) override;
  U armDivide(U isSigned, U rd, U rm, U rn) override;
  U armUndefined() override;
  U armSupervisorCall(U imm24) override;
  U armChangeProcessorState(U imod, U m, U a, U i, U f, U mode) override;
  U armSetEndianness(U e) override;
  U armPreload(U instruction, U registerForm, U u, U rn, U bits11_0) override;
  U armStoreReturnState(U p, U u, U w, U mode) override;
  U armReturnFromException(U p, U u, U w, U rn) override;
  U packHalfword(U rn, U rd, U shiftAmount, U tb, U rm) override;
  U saturate(U isUnsigned, U saturateTo, U rd, U shiftAmount, U shiftType, U rn) override;
  U saturate16(U isUnsigned, U saturateTo, U rd, U rn) override;
  U selectBytes(U rn, U rd, U rm) override;
  U armByteReverse(U bit22, U rd, U bit7, U rm) override;
  U bitFieldInsert(U msb, U rd, U lsb, U rn) override;
  U bitFieldExtract(U isUnsigned, U widthMinus1, U rd, U lsb, U rn) override;
  U armMoveWide(U top, U rd, U imm16) override;
  U reverseBits(U rd, U rm) override;
  U thumbShiftImmediate(U op, U imm5, U rm, U rd) override;
  U thumbAddSubtractRegister(U add, U rm, U rn, U rd) override;
  U thumbAddSubtractImmediate(U add, U imm3, U rn, U rd) override;
  U thumbImmediateOperation(U op, U rdn, U imm8) override;
  U thumbDataProcessing(U op, U rm, U rdn) override;
  U thumbHighRegisterOperation(U op, U rm, U rdn) override;
  U thumbBranchExchange(U link, U rm, U bits2_0) override;
  U thumbLoadLiteral(U rt, U imm8) override;
  U thumbLoadStoreRegister(U op, U rm, U rn, U rt) override;
  U thumbLoadStoreWordByteImmediate(U byte, U load, U imm5, U rn, U rt) override;
  U thumbLoadStoreHalfwordImmediate(U load, U imm5, U rn, U rt) override;
  U thumbLoadStoreStackRelative(U load, U rt, U imm8) override;
  U thumbAddressGenerate(U fromPC, U rd, U imm8) override;
  U thumbAdjustStack(U add, U imm7) override;
  U thumbExtend(U op, U rm, U rd) override;
  U byteReverse(U op, U rm, U rd) override;
  U thumbPushPop(U pop, U lrOrPc, U registerList) override;
  U thumbBreakpoint(U imm8) override;
  U thumbSetEndianness(U e) override;
  U thumbChangeProcessorState(U disable, U a, U i, U f) override;
  U compareBranchZero(U nonZero, U offset, U rn) override;
  U ifThen(U firstCondition, U mask) override;
  U thumbNop() override;
  U thumbSendEvent() override;
  U thumbWaitForEvent() override;
  U thumbWaitForInterrupt() override;
  U thumbYield() override;
  U thumbLoadStoreMultiple(U load, U rn, U registerList) override;
  U thumbConditionalBranch(U cond, U imm8) override;
  U thumbSupervisorCall(U imm8) override;
  U thumbBranch(U imm11) override;
  U thumbBranchLinkExchangeSuffix(U imm11) override;
  U thumbBranchLinkPrefix(U imm11) override;
  U thumbBranchLinkSuffix(U imm11) override;
  U thumbUndefined() override;
  U thumb2DataProcessingModifiedImmediate(U op, U s, U rn, U rd, U imm12) override;
  U thumb2AddSubtractWide(U subtract, U bits5_4, U rn, U rd, U imm12) override;
  U thumb2MoveWide(U top, U bits5_4, U rd, U imm16) override;
  U thumb2SaturateBitField(U op, U rn, U rd, U imm5, U bits4_0) override;
  U thumb2DataProcessingShiftedRegister(U op, U s, U rn, U rd, U imm5, U shiftType, U rm) override;
  U thumb2ShiftRegister(U type, U s, U rn, U rd, U bits6_4, U rm) override;
  U thumb2Divide(U isUnsigned, U rn, U rd, U rm) override;
  U thumb2LoadStoreLiteral(U isSigned, U u, U size, U l, U rt, U imm12) override;
  U thumb2LoadStoreImmediate12(U isSigned, U size, U l, U rn, U rt, U imm12) override;
  U thumb2LoadStoreNegativeImmediate8(U isSigned, U size, U l, U rn, U rt, U imm8) override;
  U thumb2LoadStoreUnprivileged(U isSigned, U size, U l, U rn, U rt, U imm8) override;
  U thumb2LoadStorePostIndexed(U isSigned, U size, U l, U rn, U rt, U u, U imm8) override;
  U thumb2LoadStorePreIndexed(U isSigned, U size, U l, U rn, U rt, U u, U imm8) override;
  U thumb2LoadStoreRegister(U isSigned, U size, U l, U rn, U rt, U shift, U rm) override;
  U thumb2PreloadLiteral(U instruction, U u, U imm12) override;
  U thumb2PreloadImmediate12(U instruction, U rn, U imm12) override;
  U thumb2PreloadNegativeImmediate8(U instruction, U rn, U imm8) override;
  U thumb2PreloadRegister(U instruction, U rn, U shift, U rm) override;
  U thumb2LoadStoreDual(U p, U u, U w, U l, U rn, U rt, U rt2, U imm8) override;
  U thumb2LoadStoreExclusive(U l, U rn, U rt, U rd, U imm8) override;
  U thumb2LoadStoreExclusiveOther(U l, U rn, U rt, U bits11_8, U op, U bits3_0) override;
  U thumb2LoadStoreMultiple(U decrementBefore, U incrementAfter, U w, U l, U rn, U p, U m, U registerList) override;
  U thumb2ReturnFromException(U bit8, U w, U rn) override;
  U thumb2StoreReturnState(U bit8, U w, U rn, U mode) override;
  U thumb2Branch(U offset) override;
  U thumb2BranchLink(U offset) override;
  U thumb2BranchLinkExchange(U offset) override;
  U thumb2ConditionalBranch(U cond, U offset) override;
  U thumb2SecureMonitorCall(U imm) override;
  U thumb2MoveToStatus(U r, U rn, U mask, U specialRegister) override;
  U thumb2ChangeProcessorState(U imod, U m, U a, U i, U f, U mode) override;
  U thumb2BranchExchangeJazelle(U rm) override;
  U thumb2ExceptionReturn(U rn, U imm8) override;
  U thumb2MoveFromStatus(U r, U rd, U specialRegister) override;
  U thumb2Undefined() override;
  U secureGateway() override;
  U testTarget(U rn, U rd, U a, U t) override;
  U loadAcquireStoreRelease(U l, U op, U bits3_0, U rt, U rn) override;
  U saturatingArithmetic(U op, U rn, U rd, U rm) override;
  U parallelAddSubtract(U prefix, U op, U rd, U rm, U rn) override;
  U extend(U op, U rn, U rd, U rotation, U rm) override;
  U nopWide() override;
  U sendEventWide() override;
  U waitForEventWide() override;
  U waitForInterruptWide() override;
  U yieldWide() override;
  U debugHint(U option) override;
  U clearExclusive() override;
  U dataSynchronizationBarrier(U option) override;
  U dataMemoryBarrier(U option) override;
  U instructionSynchronizationBarrier(U option) override;
  U advancedSimdDataProcessing(U u, U bits) override;
  U advancedSimdLoadStore(U bits) override;
  U conditionPassed(U cond) override;
  U currentCondition() override;

  // ---- Operations after the hooks ----------------------------------------
  // Appends targetAddress as "0x" and eight upper-case hexadecimal digits;
  // subclasses append a symbol.
  virtual void printAddress();
  // Fetches the 32-bit word at address of the program being disassembled.
  virtual bool readWord(uint32_t address, uint32_t &value) = 0;

protected:
  uint32_t targetAddress;
  uint8_t isARM;
  char *cursor;
  uint32_t instructionAddress;
  uint32_t itState;
  // The literal addresses in the order they were met; sorted (and made
  // unique) when asked, so that each load costs no allocation of its own.
  mutable std::vector<uint32_t> literalAddresses;
  mutable size_t sortedLiterals = 0;

  // Helpers for writing text at the cursor.  put and the others write
  // the disassembler's own bounded texts; putText writes outside text of
  // any length (a symbol name), growing the line as needed.
  void put(const char *text)
  {
    while (*text)
      *cursor++ = *text++;
  }
  void putText(const char *text, size_t length);
  void putChar(char c) { *cursor++ = c; }
  void putDecimal(uint32_t value);
  void putHex(uint32_t value);          // "0x" + upper-case digits
  void putHex8(uint32_t value);         // "0x" + exactly eight digits
  void putNumber(uint32_t value);       // decimal up to 32, else hex
  void putImmediate(uint32_t value);    // "#" + putNumber
  void putSignedImmediate(bool negative, uint32_t magnitude);
  void putRegister(uint32_t r);
  void putRegisterList(uint32_t list);
  void putSeparator() { *cursor++ = ','; *cursor++ = ' '; }
  // " a, b", " a, b, c" and " a, b, c, d" in registers.
  void putOperands(uint32_t a, uint32_t b);
  void putOperands(uint32_t a, uint32_t b, uint32_t c);
  void putOperands(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
  // " rt, [rn": the start of a load or store with its base register still
  // open; ", [rn]": a bare base register operand.
  void putTransferStart(uint32_t rt, uint32_t rn);
  void putBareBase(uint32_t rn);
  // A bracketed addressing mode on rn: pre-indexed (p), with "!" for
  // writeback, or post-indexed; u adds the offset.  A zero, added
  // pre-indexed immediate is left out unless showZero.
  void putImmediateOffset(uint32_t rn, bool p, bool u, bool w, uint32_t offset, bool showZero);
  void putRegisterOffset(uint32_t rn, bool p, bool u, bool w, uint32_t rm, uint32_t shiftType, uint32_t shiftAmount);
  // ", lsl #shift" when shift is not zero.
  void putLeftShift(uint32_t shift);
  // ", asr #amount" (0 meaning 32) when asr, else ", lsl #amount" when not 0.
  void putHalfwordShift(bool asr, uint32_t amount);
  // "pli [rn" or "pld [rn".
  void putPreloadStart(bool instruction, uint32_t rn);
  // name + condition (+ ".w"), a space and the branch target.
  void putBranch(const char *name, uint32_t target, bool wide = false);
  // "adr rd, target".
  void putAdr(uint32_t rd, uint32_t target, bool wide);
  // "push {list}" or "pop {list}".
  void putStackList(bool pop, uint32_t list, bool wide);
  // The operands of a load or store multiple: " rn!, {list}".
  void putMultipleOperands(uint32_t rn, bool writeback, uint32_t list);
  // An ARM data-processing mnemonic ("s" unless a test), then rd and rn
  // where the opcode has them, each followed by a separator.
  void putDataProcessingStart(uint32_t opcode, uint32_t s, uint32_t rn, uint32_t rd);
  // "lsl", "lsr", "asr" or "ror".
  static const char *shiftName(uint32_t type);
  void putConditionSuffix();
  void putConditionName(uint32_t cond);
  // base + suffix + condition (unified ARM and all Thumb), or base +
  // condition + suffix (older ARM syntax); then ".w" when wide.
  void putMnemonic(const char *base, const char *suffix = "", bool wide = false);
  void putShift(uint32_t type, uint32_t amount);
  void putAddressOperand(uint32_t address);
  // The literal at literalAddress, or "[pc, #offset]" when it can't be read;
  // without showZero a zero offset prints as "[pc]" (ARM's rule for every
  // base register).
  void putLiteral(uint32_t literalAddress, uint32_t offset, bool negative, bool showZero = true);
  void putUndefined();
  void putPsr(uint32_t r, uint32_t mask, bool withMask);
  void putSpecialRegister(uint32_t sysm, uint32_t mask, bool withMask);
  uint32_t pc() const { return pcValue; }
  bool oldARM() const { return !unifiedSyntax && isARM; }
  bool mProfile() const { return isMProfileArchitecture(architecture); }

  // Floating-point and Advanced SIMD text.
  U vfpDataOperation(U unconditional, U opc1, U crn, U crd, U coprocessor, U opc2, U crm);
  U vfpLoadStore(U p, U u, U d, U w, U l, U rn, U vd, U coprocessor, U imm8);
  U vfpTransfer(U opc1, U l, U crn, U rt, U coprocessor, U opc2, U crm);
  U vfpTransferTwo(U l, U rt2, U rt, U coprocessor, U opc1, U crm);
  void putVfpMnemonic(const char *unified, const char *older, bool dp, const char *unifiedType = 0);
  void putSingle(uint32_t n) { put("s"); putDecimal(n); }
  void putDouble(uint32_t n) { put("d"); putDecimal(n); }
  void putQuad(uint32_t n) { put("q"); putDecimal(n); }
  void putVfpRegister(bool dp, uint32_t n) { if (dp) putDouble(n); else putSingle(n); }
  void putSimdRegister(bool quad, uint32_t n);
  // " a, b" in D or Q registers by quad.
  void putSimdOperands(bool quad, uint32_t a, uint32_t b);
  void putSimdMnemonic(const char *name, const char *type = "", uint32_t size = 0);
  U simdThreeSame(U u, U w);
  U simdThreeDifferent(U u, U w);
  U simdScalar(U u, U w);
  U simdShift(U u, U w);
  U simdModifiedImmediate(U u, U w);
  U simdTwoMisc(U w);

  uint32_t pcValue;
  // The line: cursor writes into it; lineEnd is where the last line ended.
  std::vector<char> line;
  char *lineEnd;
  uint32_t blPrefixAddress;
  uint32_t blPrefixOffset;
  uint8_t inITBlock;
};

#endif
