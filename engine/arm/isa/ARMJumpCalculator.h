// ARMJumpCalculator: does one instruction of a stopped target change the
// flow of control, and if so to which address and in which instruction-set
// state?
//
// It is the simulator core run on the target's registers and memory with
// every state change suppressed except writes to the PC and the SP.  The
// instruction classes that can branch run through the core's own hook
// implementations; every other hook does nothing, so an examination never
// reads memory it does not need and never writes anything.  Used on the
// stack for one step and destroyed afterwards.
#ifndef MORVALEN_ARMJUMPCALCULATOR_H
#define MORVALEN_ARMJUMPCALCULATOR_H

#include <cstdint>

#include "ARMInstructionSetSimulator.h"

class ARMRegisters;
class TargetInterface;

class ARMJumpCalculator : public ARMInstructionSetSimulator
{
public:
  // The decoder part classifies every encoding (unknown architecture and
  // core), so a Thumb BL or BLX pair is always one 32-bit instruction.
  explicit ARMJumpCalculator(TargetInterface *targetInterface);
  ~ARMJumpCalculator() override;

  // Examines `instruction` at `pc` in the state of `registers` (Thumb:
  // one halfword; a 32-bit instruction takes two calls with the same pc,
  // the second with pendingHalf set as the first left it).  With
  // `evaluate` clear the instruction is only classified.  With
  // `followCalls` clear calls are stepped over.  True when the
  // instruction changes the flow: the caller then goes to `target` when
  // `pcWritten` is set, with `state` 1 for ARM and 2 for Thumb; otherwise
  // to the fall-through address.  Failing target reads throw out of here.
  bool calculateJump(ARMRegisters *registers, uint32_t pc, uint32_t instruction, bool evaluate, bool followCalls,
                     bool &pcWritten, uint32_t &target, int &state, bool &pendingHalf);

  // The SP as the last examination left it.
  uint32_t stackPointerValue() const { return stackPointer; }

  // ---- The branching classes ---------------------------------------------
  U armLoadStoreImmediate(U p, U u, U b, U w, U l, U rn, U rt, U imm12) override;
  U armLoadStoreRegister(U p, U u, U b, U w, U l, U rn, U rt, U shiftAmount, U shiftType, U rm) override;
  U armBranch(U link, U imm24) override;
  U armLoadStoreMultiple(U p, U u, U s, U w, U l, U rn, U registerList) override;
  U armDataProcessingImmediate(U opcode, U s, U rn, U rd, U rotate, U imm8) override;
  U armDataProcessingShiftImmediate(U opcode, U s, U rn, U rd, U shiftAmount, U shiftType, U rm) override;
  U armDataProcessingShiftRegister(U opcode, U s, U rn, U rd, U rs, U shiftType, U rm) override;
  U armBranchExchange(U kind, U rm) override;
  U armBranchLinkExchangeImmediate(U h, U imm24) override;
  U armUndefined() override;
  U armSupervisorCall(U imm24) override;
  U thumbHighRegisterOperation(U op, U rm, U rdn) override;
  U thumbBranchExchange(U link, U rm, U bits2_0) override;
  U thumbPushPop(U pop, U lrOrPc, U registerList) override;
  U compareBranchZero(U nonZero, U offset, U rn) override;
  U thumbConditionalBranch(U cond, U imm8) override;
  U thumbSupervisorCall(U imm8) override;
  U thumbBranch(U imm11) override;
  U thumbBranchLinkExchangeSuffix(U imm11) override;
  U thumbBranchLinkSuffix(U imm11) override;
  U thumbUndefined() override;
  U thumb2DataProcessingModifiedImmediate(U op, U s, U rn, U rd, U imm12) override;
  U thumb2AddSubtractWide(U subtract, U bits5_4, U rn, U rd, U imm12) override;
  U thumb2MoveWide(U top, U bits5_4, U rd, U imm16) override;
  U thumb2DataProcessingShiftedRegister(U op, U s, U rn, U rd, U imm5, U shiftType, U rm) override;
  U thumb2LoadStoreLiteral(U isSigned, U u, U size, U l, U rt, U imm12) override;
  U thumb2LoadStoreImmediate12(U isSigned, U size, U l, U rn, U rt, U imm12) override;
  U thumb2LoadStoreNegativeImmediate8(U isSigned, U size, U l, U rn, U rt, U imm8) override;
  U thumb2LoadStoreUnprivileged(U isSigned, U size, U l, U rn, U rt, U imm8) override;
  U thumb2LoadStorePostIndexed(U isSigned, U size, U l, U rn, U rt, U u, U imm8) override;
  U thumb2LoadStorePreIndexed(U isSigned, U size, U l, U rn, U rt, U u, U imm8) override;
  U thumb2LoadStoreRegister(U isSigned, U size, U l, U rn, U rt, U shift, U rm) override;
  U thumb2LoadStoreExclusiveOther(U l, U rn, U rt, U bits11_8, U op, U bits3_0) override;
  U thumb2LoadStoreMultiple(U decrementBefore, U incrementAfter, U w, U l, U rn, U p, U m, U registerList) override;
  U thumb2Branch(U offset) override;
  U thumb2BranchLink(U offset) override;
  U thumb2BranchLinkExchange(U offset) override;
  U thumb2ConditionalBranch(U cond, U offset) override;

  // ---- Everything else does nothing ----------------------------------------
  U armSwap(U, U, U, U) override { return 1; }
  U armExclusive(U, U, U, U) override { return 1; }
  U armExtraLoadStore(U, U, U, U, U, U, U, U, U, U) override { return 1; }
  U armMoveFromStatus(U, U) override { return 1; }
  U armMoveToStatusImmediate(U, U, U, U) override { return 1; }
  U armMoveToStatusRegister(U, U, U) override { return 1; }
  U coprocessorLoadStore(U, U, U, U, U, U, U, U, U, U) override { return 1; }
  U coprocessorTransferTwo(U, U, U, U, U, U, U) override { return 1; }
  U coprocessorDataOperation(U, U, U, U, U, U, U) override { return 1; }
  U coprocessorTransfer(U, U, U, U, U, U, U, U) override { return 1; }
  U countLeadingZeros(U, U) override { return 1; }
  U armBreakpoint(U, U) override { return 1; }
  U armSecureMonitorCall(U) override { return 1; }
  U multiplyAccumulate(U, U, U, U, U) override { return 1; }
  U multiplySubtract(U, U, U, U) override { return 1; }
  U multiply(U, U, U, U) override { return 1; }
  U signedMultiplyLong(U, U, U, U, U) override { return 1; }
  U signedMultiplyAccumulateLong(U, U, U, U, U) override { return 1; }
  U unsignedMultiplyAccumulateAccumulateLong(U, U, U, U) override { return 1; }
  U unsignedMultiplyLong(U, U, U, U, U) override { return 1; }
  U unsignedMultiplyAccumulateLong(U, U, U, U, U) override { return 1; }
  U signedMultiplyAccumulateHalfwords(U, U, U, U, U, U) override { return 1; }
  U signedMultiplyAccumulateWordHalfword(U, U, U, U, U) override { return 1; }
  U signedMultiplyWordHalfword(U, U, U, U) override { return 1; }
  U signedMultiplyAccumulateLongHalfwords(U, U, U, U, U, U) override { return 1; }
  U signedMultiplyHalfwords(U, U, U, U, U) override { return 1; }
  U signedMultiplyAccumulateDual(U, U, U, U, U) override { return 1; }
  U signedMultiplyAccumulateLongDual(U, U, U, U, U) override { return 1; }
  U signedMultiplyAddDual(U, U, U, U) override { return 1; }
  U signedMultiplySubtractAccumulateDual(U, U, U, U, U) override { return 1; }
  U signedMultiplySubtractAccumulateLongDual(U, U, U, U, U) override { return 1; }
  U signedMultiplySubtractDual(U, U, U, U) override { return 1; }
  U signedMostSignificantMultiply(U, U, U, U) override { return 1; }
  U signedMostSignificantMultiplyAccumulate(U, U, U, U, U) override { return 1; }
  U signedMostSignificantMultiplySubtract(U, U, U, U, U) override { return 1; }
  U unsignedSumAbsoluteDifferences(U, U, U) override { return 1; }
  U unsignedSumAbsoluteDifferencesAccumulate(U, U, U, U) override { return 1; }
  U armDivide(U, U, U, U) override { return 1; }
  U armChangeProcessorState(U, U, U, U, U, U) override { return 1; }
  U armSetEndianness(U) override { return 1; }
  U armPreload(U, U, U, U, U) override { return 1; }
  U armStoreReturnState(U, U, U, U) override { return 1; }
  U armReturnFromException(U, U, U, U) override { return 1; }
  U packHalfword(U, U, U, U, U) override { return 1; }
  U saturate(U, U, U, U, U, U) override { return 1; }
  U saturate16(U, U, U, U) override { return 1; }
  U selectBytes(U, U, U) override { return 1; }
  U armByteReverse(U, U, U, U) override { return 1; }
  U bitFieldInsert(U, U, U, U) override { return 1; }
  U bitFieldExtract(U, U, U, U, U) override { return 1; }
  U armMoveWide(U, U, U) override { return 1; }
  U reverseBits(U, U) override { return 1; }
  U thumbShiftImmediate(U, U, U, U) override { return 1; }
  U thumbAddSubtractRegister(U, U, U, U) override { return 1; }
  U thumbAddSubtractImmediate(U, U, U, U) override { return 1; }
  U thumbImmediateOperation(U, U, U) override { return 1; }
  U thumbDataProcessing(U, U, U) override { return 1; }
  U thumbLoadLiteral(U, U) override { return 1; }
  U thumbLoadStoreRegister(U, U, U, U) override { return 1; }
  U thumbLoadStoreWordByteImmediate(U, U, U, U, U) override { return 1; }
  U thumbLoadStoreHalfwordImmediate(U, U, U, U) override { return 1; }
  U thumbLoadStoreStackRelative(U, U, U) override { return 1; }
  U thumbAddressGenerate(U, U, U) override { return 1; }
  U thumbAdjustStack(U, U) override { return 1; }
  U thumbExtend(U, U, U) override { return 1; }
  U byteReverse(U, U, U) override { return 1; }
  U thumbBreakpoint(U) override { return 1; }
  U thumbSetEndianness(U) override { return 1; }
  U ifThen(U, U) override { return 1; }
  U thumbNop() override { return 1; }
  U thumbSendEvent() override { return 1; }
  U thumbWaitForEvent() override { return 1; }
  U thumbWaitForInterrupt() override { return 1; }
  U thumbYield() override { return 1; }
  U thumbLoadStoreMultiple(U, U, U) override { return 1; }
  U thumbBranchLinkPrefix(U) override { return 1; }
  U thumb2SaturateBitField(U, U, U, U, U) override { return 1; }
  U thumb2ShiftRegister(U, U, U, U, U, U) override { return 1; }
  U thumb2Divide(U, U, U, U) override { return 1; }
  U thumb2PreloadLiteral(U, U, U) override { return 1; }
  U thumb2PreloadImmediate12(U, U, U) override { return 1; }
  U thumb2PreloadNegativeImmediate8(U, U, U) override { return 1; }
  U thumb2PreloadRegister(U, U, U, U) override { return 1; }
  U thumb2LoadStoreDual(U, U, U, U, U, U, U, U) override { return 1; }
  U thumb2LoadStoreExclusive(U, U, U, U, U) override { return 1; }
  U thumb2ReturnFromException(U, U, U) override { return 1; }
  U thumb2StoreReturnState(U, U, U, U) override { return 1; }
  U thumb2SecureMonitorCall(U) override { return 1; }
  U thumb2ChangeProcessorState(U, U, U, U, U, U) override { return 1; }
  U thumb2BranchExchangeJazelle(U) override { return 1; }
  U thumb2ExceptionReturn(U, U) override { return 1; }
  U thumb2Undefined() override { return 1; }
  U secureGateway() override { return 1; }
  U testTarget(U, U, U, U) override { return 1; }
  U loadAcquireStoreRelease(U, U, U, U, U) override { return 1; }
  U saturatingArithmetic(U, U, U, U) override { return 1; }
  U parallelAddSubtract(U, U, U, U, U) override { return 1; }
  U extend(U, U, U, U, U) override { return 1; }
  U nopWide() override { return 1; }
  U sendEventWide() override { return 1; }
  U waitForEventWide() override { return 1; }
  U waitForInterruptWide() override { return 1; }
  U yieldWide() override { return 1; }
  U debugHint(U) override { return 1; }
  U clearExclusive() override { return 1; }
  U dataSynchronizationBarrier(U) override { return 1; }
  U dataMemoryBarrier(U) override { return 1; }
  U instructionSynchronizationBarrier(U) override { return 1; }
  U advancedSimdDataProcessing(U, U) override { return 1; }
  U advancedSimdLoadStore(U) override { return 1; }
  U thumbChangeProcessorState(U, U, U, U) override { return 1; }
  U thumb2MoveToStatus(U, U, U, U) override { return 1; }
  U thumb2MoveFromStatus(U, U, U) override { return 1; }
  void notImplemented(const char *, uint32_t) override {}

  // ---- Register side: reads from the register set, writes only to PC and SP
  uint32_t readRegister(uint32_t index, uint32_t banked) override;
  void writeRegister(uint32_t index, uint32_t value, uint32_t banked) override;
  uint32_t readCPSR() override;
  void writeCPSR(uint32_t) override {}
  void restoreCPSR() override {}
  void alignPC() override {}
  int currentMode() override;
  uint32_t readSPSR(int) override { return 0; }
  void writeSPSR(int, uint32_t) override {}
  uint32_t flagN() override { return (readCPSR() >> 31) & 1; }
  uint32_t flagZ() override { return (readCPSR() >> 30) & 1; }
  uint32_t flagC() override { return (readCPSR() >> 29) & 1; }
  uint32_t flagV() override { return (readCPSR() >> 28) & 1; }
  uint32_t isThumb() override;
  uint32_t flagQ() override { return (readCPSR() >> 27) & 1; }
  uint32_t flagsGE() override { return (readCPSR() >> 16) & 15; }
  // The target interface's reads come in the target's byte order already.
  uint32_t isBigEndianData() override { return 0; }
  void setNZ(uint32_t) override {}
  void setN(uint32_t) override {}
  void setZ(uint32_t) override {}
  void setC(uint32_t) override {}
  void setV(uint32_t) override {}
  void setThumb(uint32_t on) override { targetIsARM = on == 0; }
  void setQ(uint32_t) override {}
  void setGE(uint32_t) override {}
  void setBigEndianData(uint32_t) override {}
  uint32_t nextInstructionAddress() override { return nextAddress; }
  uint32_t currentInstructionAddress() override { return instructionAddress; }

  // ---- Memory: reads through the target interface, writes ignored --------
  void writeByte(uint32_t, uint32_t) override {}
  void writeHalfword(uint32_t, uint32_t) override {}
  void writeWord(uint32_t, uint32_t) override {}
  uint32_t readByte(uint32_t address) override;
  uint32_t readHalfword(uint32_t address) override;
  uint32_t readWord(uint32_t address) override;

  // ---- Exceptions and coprocessors are ignored -----------------------------
  void breakpoint() override {}
  void undefinedInstruction() override {}
  void supervisorCall() override {}
  void secureMonitorCall() override {}
  int dataProcessing(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override { return 1; }
  int moveToCoprocessor(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override { return 1; }
  int moveFromCoprocessor(uint32_t, uint32_t, uint32_t &value, uint32_t, uint32_t, uint32_t) override
  {
    value = 0;
    return 1;
  }
  int moveToCoprocessorDual(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override { return 1; }
  int moveFromCoprocessorDual(uint32_t &valueRt2, uint32_t &valueRt, uint32_t, uint32_t, uint32_t) override
  {
    valueRt2 = valueRt = 0;
    return 1;
  }
  int beginTransfer(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override
  {
    return 0;
  }
  int transferWord(uint32_t &word) override
  {
    word = 0;
    return 0;
  }

protected:
  // Marks the instruction as a branch when it belongs to a branching
  // class; true when the core's hook is then to run (evaluate set).
  bool branchClass(bool branching)
  {
    if (!branching)
      return false;
    isBranch = 1;
    return evaluate != 0;
  }
  // The exception vector of an undefined instruction (offset 4, M profile
  // UsageFault) or a supervisor call (offset 8, M profile SVCall).
  void exceptionVector(uint32_t armVector, uint32_t mProfileOffset);

  TargetInterface *targetInterface;
  uint32_t instructionAddress = 0;
  uint32_t nextAddress = 0;
  uint8_t evaluate = 0;
  uint8_t followCalls = 0;
  uint8_t isBranch = 0;
  uint32_t target = 0;
  uint8_t pcWritten = 0;
  uint8_t targetIsARM = 1;
  uint32_t stackPointer = 0;
  ARMRegisters *registers = nullptr;
};

#endif
