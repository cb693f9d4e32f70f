// ARMInstructionSetSimulator: executes ARM, 16-bit Thumb and 32-bit Thumb
// instructions one at a time as a client of the decoder.
//
// The decoder classifies an instruction and calls one hook; the hook here
// performs it.  The core owns no registers, memory, exceptions or
// coprocessors: it reaches them through the four interfaces it inherits, so
// one core serves the register-holding simulator, the simulated machines
// and the step simulator.  Three Thumb status hooks depend on the profile
// and are left to the machines.
#ifndef MORVALEN_ARMINSTRUCTIONSETSIMULATOR_H
#define MORVALEN_ARMINSTRUCTIONSETSIMULATOR_H

#include <cstdint>

#include "ARMInstructionSetDecoder.h"
#include "InstructionSetSimulatorCoprocessorInterface.h"
#include "InstructionSetSimulatorExceptionInterface.h"
#include "InstructionSetSimulatorMemoryInterface.h"
#include "InstructionSetSimulatorRegisterInterface.h"

// The decoder is the first base: the hooks it calls then need no
// adjustment of `this` on the way in.
class ARMInstructionSetSimulator : public ARMInstructionSetDecoder,
                                   public InstructionSetSimulatorRegisterInterface,
                                   public InstructionSetSimulatorMemoryInterface,
                                   public InstructionSetSimulatorExceptionInterface,
                                   public InstructionSetSimulatorCoprocessorInterface
{
public:
  ARMInstructionSetSimulator(int architecture, int coreType);
  ~ARMInstructionSetSimulator() override;

  // ---- Hooks -------------------------------------------------------------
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
  U thumb2ChangeProcessorState(U imod, U m, U a, U i, U f, U mode) override;
  U thumb2BranchExchangeJazelle(U rm) override;
  U thumb2ExceptionReturn(U rn, U imm8) override;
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
  U conditionPassed(U cond) final;
  U currentCondition() final;

  // CDP2: the floating-point coprocessors' unconditional space (undefined
  // here; a unit with the rounding extensions executes it), any other
  // coprocessor's dataProcessing.
  virtual void unconditionalDataProcessing(uint32_t opc1, uint32_t crn, uint32_t crd, uint32_t coprocessor,
                                           uint32_t opc2, uint32_t crm);

  // Called by ISB.
  virtual void instructionBarrier() {}
  // An instruction the simulator does not execute (Advanced SIMD).
  virtual void notImplemented(const char *name, uint32_t instruction) = 0;
  // SDIV/UDIV with a zero divisor: true when the division traps (Rd is then
  // left unchanged); otherwise the result is 0.
  virtual bool divideByZero() { return false; }

  // The Thumb immediate expansion of i:imm3:imm8; carry is 0/1 when the
  // expansion produces a carry out, -1 when C is kept.
  static uint32_t thumbExpandImmediate(uint32_t imm12, int &carry);

  uint8_t inITBlock;
  uint8_t lastConditionPassed;
  // The last instruction of an IT block to advance the IT state: its
  // address, the status word's IT bits before it advanced them and after.
  // A synchronous exception on that instruction stacks the state before.
  uint32_t itInstructionAddress = 0xFFFFFFFFu, itStateBefore = 0, itStateAfter = 0;
  // The local exclusive monitor: open (exclusiveOpen 1) from a
  // load-exclusive, at its address, to the next store-exclusive, CLREX or
  // reset.  A store-exclusive succeeds only to the address of the open
  // monitor.
  uint32_t exclusiveOpen = 0, exclusiveAddress = 0;

protected:
  // The raw register values, set by a machine whose register interface is
  // the plain one: r0-r7 are read and written in place, and the condition
  // flags and IT bits are bits of word 16 that the status write mask lets
  // through.  Null: every access goes through the register interface.
  uint32_t *plainRegisters = nullptr;
  // With plainRegisters set: the registers below these numbers are read
  // and written in place (at most 8 unless the machine's interface reads
  // and writes more of them plainly, as the M profile's does).
  uint32_t plainReadLimit = 0;
  uint32_t plainWriteLimit = 0;

  uint32_t R(uint32_t index) { return index < plainReadLimit ? plainRegisters[index] : readRegister(index, 1); }
  void W(uint32_t index, uint32_t value)
  {
    if (index < plainWriteLimit)
      plainRegisters[index] = value;
    else
      writeRegister(index, value, 1);
  }
  uint32_t statusFlags() { return plainRegisters ? plainRegisters[16] : readCPSR(); }
  uint32_t carryFlag() { return plainRegisters ? (plainRegisters[16] >> 29) & 1 : flagC(); }
  uint32_t overflowFlag() { return plainRegisters ? (plainRegisters[16] >> 28) & 1 : flagV(); }
  // The stored PC of STR and STM.
  uint32_t storedPC();
  void setFlags(uint32_t n, uint32_t z, uint32_t c, uint32_t v)
  {
    if (!plainRegisters)
      return setFlagsThroughInterface(n, z, c, v);
    plainRegisters[16] = (plainRegisters[16] & 0x0FFFFFFFu) | (n << 31) | (z << 30) | (c << 29) | (v << 28);
  }
  void setNZC(uint32_t result, uint32_t c)
  {
    if (!plainRegisters)
      return setNZCThroughInterface(result, c);
    plainRegisters[16] = (plainRegisters[16] & 0x1FFFFFFFu) | (result & 0x80000000u) | ((result == 0) << 30) | (c << 29);
  }
  void setFlagsThroughInterface(uint32_t n, uint32_t z, uint32_t c, uint32_t v);
  void setNZCThroughInterface(uint32_t result, uint32_t c);
  // Interworking write of PC (BX, LDR/LDM/POP of PC where allowed).
  void branchExchange(uint32_t value);
  void loadPC(uint32_t value);
  uint32_t loadWordRotated(uint32_t address);
  // Data processing shared by the ARM forms and the 32-bit Thumb forms.
  void dataOperation(uint32_t opcode, uint32_t s, uint32_t rn, uint32_t rd, uint32_t operand, uint32_t carry,
                     bool armState);
  // A single load or store; a load of PC is an interworking branch
  // (loadPC).
  void singleTransfer(uint32_t load, uint32_t size, uint32_t isSigned, uint32_t address, uint32_t rt);
  // A load-exclusive at address opens the monitor.
  void exclusiveLoaded(uint32_t address)
  {
    exclusiveOpen = 1;
    exclusiveAddress = address;
  }
  // Whether a store-exclusive to address is to be made: the monitor is open
  // at that address.
  bool exclusivePasses(uint32_t address) const { return exclusiveOpen && exclusiveAddress == address; }
  // The end of a store-exclusive: the monitor closed, its status (0 for a
  // store made, 1 for none) in rd.
  void exclusiveStored(uint32_t rd, bool stored)
  {
    exclusiveOpen = 0;
    W(rd, stored ? 0 : 1);
  }
  uint32_t pcAligned() { return R(15) & ~3u; }
  void thumb2Operation(uint32_t op, uint32_t s, uint32_t rn, uint32_t rd, uint32_t operand, uint32_t carry);
};

#endif
