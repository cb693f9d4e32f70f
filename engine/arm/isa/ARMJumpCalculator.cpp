/*
 * Works out whether one instruction would branch, and to where, without changing the target's
 * registers. calculateJump loads the state and decodes; the decoder calls the overrides below,
 * which decide whether the instruction counts as a branch and, where a target is wanted, let the
 * simulator base class execute it. The base class's register writes land in writeRegister, which
 * keeps only SP and PC in members, and its memory reads go to the target's memory. A 32-bit Thumb
 * instruction takes two successive calls on the same object, one per halfword.
 */
#include "ARMJumpCalculator.h"

#include "ARMRegisters.h"
#include "TargetInterface.h"
#include "TargetMemoryInterface.h"

// Names the base class whose execution the overrides call explicitly, since an unqualified call
// would come back to the override.
typedef ARMInstructionSetSimulator Core;
typedef ARMInstructionSetDecoder::U U;

ARMJumpCalculator::ARMJumpCalculator(TargetInterface *targetInterface_)
    : ARMInstructionSetSimulator(unknownArchitecture, 0), targetInterface(targetInterface_)
{
  pendingHalf = 0;
  firstHalf = 0;
}

ARMJumpCalculator::~ARMJumpCalculator() = default;

// Returns whether the instruction counts as a branch, which is separate from pcWrittenOut: a
// conditional branch that is not taken can return false and still deliver its target. targetOut
// and state mean something only when pcWrittenOut is true, because target is not reset between
// calls and state is then left as it was.
bool ARMJumpCalculator::calculateJump(ARMRegisters *registers_, uint32_t pc, uint32_t instruction, bool evaluate_,
                                      bool followCalls_, bool &pcWrittenOut, uint32_t &targetOut, int &state,
                                      bool &pendingHalfInOut)
{
  instructionAddress = pc;
  registers = registers_;
  evaluate = evaluate_;
  followCalls = followCalls_;
  isBranch = 0;
  pcWritten = 0;
  stackPointer = registers->registerValue(13);

  int examinedCondition = 14;
  if (registers->isThumbState()) {
    targetIsARM = 0;
    // For the second halfword pc must still be the address of the first: the instruction ends at
    // pc + 4, and readRegister also derives the PC value from it.
    nextAddress = pc + (pendingHalfInOut ? 4 : 2);
    pendingHalf = pendingHalfInOut ? 1 : 0;
    // The IT state comes from the register set; readCPSR hides it from the
    // decoder so that every instruction reaches its hook, and the
    // condition is judged below.
    const uint32_t cpsr = registers->registerValue(16);
    // Joins the split IT field: status bits 15 to 10 become bits 7 to 2, and bits 26 and 25 become
    // bits 1 and 0. The upper four bits are the condition, so a status of 0x1800 gives 0x18 and
    // condition 1, NE.
    const uint32_t it = ((cpsr >> 8) & 0xFC) | ((cpsr >> 25) & 3);
    // Halfwords from 0xE800 up open a 32-bit instruction. The IT condition is applied only once
    // the instruction is complete, that is for a 16-bit one or on the second halfword.
    const bool completes = pendingHalfInOut || (instruction & 0xFFFF) < 0xE800;
    if (it != 0 && completes)
      examinedCondition = (int)(it >> 4);
    decodeThumb(instruction);
  } else {
    targetIsARM = 1;
    nextAddress = pc + 4;
    // Conditional instructions are decoded as if unconditional; the
    // condition is judged below.
    const uint32_t cond = instruction >> 28;
    // Example: BEQ 0x0A000002 is decoded as 0xEA000002 with condition 0 remembered; at 0x8000 its
    // target is 0x8000 + 8 + 2 * 4 = 0x8010. Condition field 15 is a separate encoding space and
    // must reach the decoder unchanged.
    if (cond < 14) {
      examinedCondition = (int)cond;
      instruction = (instruction & 0x0FFFFFFFu) | 0xE0000000u;
    }
    decodeARM(instruction);
  }
  // Set after decoding so that the remembered condition replaces whatever the decoder left there.
  condition = examinedCondition;

  pcWrittenOut = pcWritten != 0;
  targetOut = target;
  // Tells the caller that the instruction is incomplete and the next halfword must be passed with
  // this flag still set.
  pendingHalfInOut = pendingHalf != 0;

  bool result;
  if (isBranch && condition != 14) {
    // Without evaluation the flags are not consulted: the answer is that it may branch, and the
    // target is withheld.
    if (!evaluate) {
      pcWrittenOut = false;
      return true;
    }
    result = conditionPassed((U)condition) != 0;
  } else {
    result = isBranch != 0;
  }
  if (pcWrittenOut) {
    state = targetIsARM ? 1 : 2;
    // Bit 0 of a branch address only marks Thumb state; the state is reported separately, so the
    // address is returned even.
    targetOut = target & ~1u;
  }
  return result;
}

// With ARM state the vector address itself is executed, so it is the target. Otherwise the vector
// table holds handler addresses: its base is read from the register at 0xE000ED08, the entry is
// fetched, and its Thumb mark in bit 0 is cleared. With a base of 0x08000000 and offset 44, the
// entry is read from 0x0800002C.
void ARMJumpCalculator::exceptionVector(uint32_t armVector, uint32_t mProfileOffset)
{
  isBranch = 1;
  if (registers->hasARMState()) {
    target = armVector;
  } else {
    const uint32_t base = readWord(0xE000ED08u);
    target = readWord(base + mProfileOffset) & ~1u;
  }
  pcWritten = 1;
}

// ---------------------------------------------------------------------------
// Register and memory access

uint32_t ARMJumpCalculator::readRegister(uint32_t index, uint32_t)
{
  // The pipeline offset is relative to the examined instruction, not to the PC held in the
  // register set, so an address other than the stopped one can be examined.
  if (index == 15)
    return instructionAddress + (registers->isThumbState() ? 4 : 8);
  if (index == 16)
    return readCPSR();
  return registers->registerValue((int)index);
}

// Catches the effects of the base class's execution. Values for registers other than 13 and 15 are
// dropped, so a later read in the same instruction still returns the register set's value.
void ARMJumpCalculator::writeRegister(uint32_t index, uint32_t value, uint32_t)
{
  if (index == 13) {
    stackPointer = value;
  } else if (index == 15) {
    target = value;
    pcWritten = 1;
  }
}

uint32_t ARMJumpCalculator::readCPSR()
{
  // Without the IT bits: the decoder's own condition test then passes
  // every instruction (see calculateJump).
  return registers->registerValue(16) & ~0x0600FC00u;
}

int ARMJumpCalculator::currentMode()
{
  return registers->currentMode();
}

uint32_t ARMJumpCalculator::isThumb()
{
  return registers->isThumbState() ? 1 : 0;
}

uint32_t ARMJumpCalculator::readByte(uint32_t address)
{
  return targetInterface->memory()->peekUint8(address);
}

uint32_t ARMJumpCalculator::readHalfword(uint32_t address)
{
  return targetInterface->memory()->peekUint16(address);
}

// Used for loads into the PC and for vector entries, so the target's memory must be readable when
// those are examined.
uint32_t ARMJumpCalculator::readWord(uint32_t address)
{
  return targetInterface->memory()->peekUint32(address);
}

// ---------------------------------------------------------------------------
// Immediate branches: computed from the instruction alone, so they run even
// when only classifying.

U ARMJumpCalculator::armBranch(U link, U imm24)
{
  // A plain branch counts always, a call only when calls are followed. The base class runs either
  // way, so a call that does not count can still deliver its target.
  isBranch = !link || followCalls;
  return Core::armBranch(link, imm24);
}

U ARMJumpCalculator::thumb2BranchLink(U offset)
{
  isBranch = followCalls;
  return Core::thumb2BranchLink(offset);
}

U ARMJumpCalculator::thumb2BranchLinkExchange(U offset)
{
  isBranch = followCalls;
  return Core::thumb2BranchLinkExchange(offset);
}

U ARMJumpCalculator::armBranchLinkExchangeImmediate(U h, U imm24)
{
  isBranch = followCalls;
  return Core::armBranchLinkExchangeImmediate(h, imm24);
}

U ARMJumpCalculator::thumbBranchLinkExchangeSuffix(U imm11)
{
  isBranch = followCalls;
  return Core::thumbBranchLinkExchangeSuffix(imm11);
}

U ARMJumpCalculator::thumbBranchLinkSuffix(U imm11)
{
  isBranch = followCalls;
  return Core::thumbBranchLinkSuffix(imm11);
}

U ARMJumpCalculator::thumbBranch(U imm11)
{
  // The base class runs only if branchClass returns true; the same pattern serves the register,
  // data processing and load overrides below.
  if (branchClass(true))
    Core::thumbBranch(imm11);
  return 1;
}

U ARMJumpCalculator::thumb2Branch(U offset)
{
  if (branchClass(true))
    Core::thumb2Branch(offset);
  return 1;
}

// ---------------------------------------------------------------------------
// Conditional branches: the condition is part of the instruction.

U ARMJumpCalculator::thumbConditionalBranch(U cond, U imm8)
{
  // When only classifying, the branch counts as possible and pcWritten stays 0, the same answer
  // calculateJump gives for other conditional instructions. When evaluating, isBranch is narrowed
  // to whether the branch is taken.
  isBranch = 1;
  if (evaluate) {
    Core::thumbConditionalBranch(cond, imm8);
    isBranch = conditionPassed(cond) != 0;
  }
  return 1;
}

U ARMJumpCalculator::thumb2ConditionalBranch(U cond, U offset)
{
  isBranch = 1;
  if (evaluate) {
    Core::thumb2ConditionalBranch(cond, offset);
    isBranch = conditionPassed(cond) != 0;
  }
  return 1;
}

U ARMJumpCalculator::compareBranchZero(U nonZero, U offset, U rn)
{
  isBranch = 1;
  if (evaluate) {
    Core::compareBranchZero(nonZero, offset, rn);
    // The register is tested again here because isBranch must tell whether the branch is taken.
    // With rn holding 0, CBZ (nonZero 0) is taken and CBNZ is not.
    const bool zero = registers->registerValue((int)rn) == 0;
    isBranch = nonZero ? !zero : zero;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Register branches

U ARMJumpCalculator::armBranchExchange(U kind, U rm)
{
  if (branchClass(followCalls || rm == 14))
    Core::armBranchExchange(kind, rm);
  return 1;
}

U ARMJumpCalculator::thumbBranchExchange(U link, U rm, U bits2_0)
{
  if (branchClass(!link || followCalls))
    Core::thumbBranchExchange(link, rm, bits2_0);
  return 1;
}

U ARMJumpCalculator::thumbHighRegisterOperation(U op, U rm, U rdn)
{
  // Op 1 is CMP, which writes no register, so it cannot branch even with rdn 15. MOV PC, LR
  // arrives here with op 2 and rdn 15 and counts.
  if (branchClass(op != 1 && rdn == 15))
    Core::thumbHighRegisterOperation(op, rm, rdn);
  return 1;
}

// ---------------------------------------------------------------------------
// Data processing into the PC

U ARMJumpCalculator::armDataProcessingImmediate(U opcode, U s, U rn, U rd, U rotate, U imm8)
{
  if (branchClass(rd == 15))
    Core::armDataProcessingImmediate(opcode, s, rn, rd, rotate, imm8);
  return 1;
}

U ARMJumpCalculator::armDataProcessingShiftImmediate(U opcode, U s, U rn, U rd, U shiftAmount, U shiftType, U rm)
{
  // The common ARM return MOV PC, LR (0xE1A0F00E) takes this path: opcode 13, rd 15, rm 14 and a
  // shift of 0.
  if (branchClass(rd == 15))
    Core::armDataProcessingShiftImmediate(opcode, s, rn, rd, shiftAmount, shiftType, rm);
  return 1;
}

U ARMJumpCalculator::armDataProcessingShiftRegister(U opcode, U s, U rn, U rd, U rs, U shiftType, U rm)
{
  if (branchClass(rd == 15))
    Core::armDataProcessingShiftRegister(opcode, s, rn, rd, rs, shiftType, rm);
  return 1;
}

// AND, EOR, ADD and SUB with S set and Rd 15 are TST, TEQ, CMN and CMP.
static bool isThumb2Test(uint32_t op, uint32_t s)
{
  return s && (op == 0 || op == 4 || op == 8 || op == 13);
}

U ARMJumpCalculator::thumb2DataProcessingModifiedImmediate(U op, U s, U rn, U rd, U imm12)
{
  // Without the test check, a CMP.W (op 13, s set, rd field 15) would be taken for a branch
  // although it only sets flags.
  if (branchClass(rd == 15 && !isThumb2Test(op, s)))
    Core::thumb2DataProcessingModifiedImmediate(op, s, rn, rd, imm12);
  return 1;
}

U ARMJumpCalculator::thumb2DataProcessingShiftedRegister(U op, U s, U rn, U rd, U imm5, U shiftType, U rm)
{
  if (branchClass(rd == 15 && !isThumb2Test(op, s)))
    Core::thumb2DataProcessingShiftedRegister(op, s, rn, rd, imm5, shiftType, rm);
  return 1;
}

U ARMJumpCalculator::thumb2AddSubtractWide(U subtract, U bits5_4, U rn, U rd, U imm12)
{
  if (branchClass(rd == 15))
    Core::thumb2AddSubtractWide(subtract, bits5_4, rn, rd, imm12);
  return 1;
}

U ARMJumpCalculator::thumb2MoveWide(U top, U bits5_4, U rd, U imm16)
{
  if (branchClass(rd == 15))
    Core::thumb2MoveWide(top, bits5_4, rd, imm16);
  return 1;
}

// ---------------------------------------------------------------------------
// Loads into the PC

U ARMJumpCalculator::armLoadStoreImmediate(U p, U u, U b, U w, U l, U rn, U rt, U imm12)
{
  // A store with rt 15 merely reads the PC, so the load bit is required. LDR PC, [SP], #4 counts,
  // and its target is the word at the stack pointer.
  if (branchClass(l && rt == 15))
    Core::armLoadStoreImmediate(p, u, b, w, l, rn, rt, imm12);
  return 1;
}

U ARMJumpCalculator::armLoadStoreRegister(U p, U u, U b, U w, U l, U rn, U rt, U shiftAmount, U shiftType, U rm)
{
  if (branchClass(l && rt == 15))
    Core::armLoadStoreRegister(p, u, b, w, l, rn, rt, shiftAmount, shiftType, rm);
  return 1;
}

U ARMJumpCalculator::thumb2LoadStoreLiteral(U isSigned, U u, U size, U l, U rt, U imm12)
{
  if (branchClass(l && rt == 15))
    Core::thumb2LoadStoreLiteral(isSigned, u, size, l, rt, imm12);
  return 1;
}

U ARMJumpCalculator::thumb2LoadStoreImmediate12(U isSigned, U size, U l, U rn, U rt, U imm12)
{
  if (branchClass(l && rt == 15))
    Core::thumb2LoadStoreImmediate12(isSigned, size, l, rn, rt, imm12);
  return 1;
}

U ARMJumpCalculator::thumb2LoadStoreNegativeImmediate8(U isSigned, U size, U l, U rn, U rt, U imm8)
{
  if (branchClass(l && rt == 15))
    Core::thumb2LoadStoreNegativeImmediate8(isSigned, size, l, rn, rt, imm8);
  return 1;
}

U ARMJumpCalculator::thumb2LoadStoreUnprivileged(U isSigned, U size, U l, U rn, U rt, U imm8)
{
  if (branchClass(l && rt == 15))
    Core::thumb2LoadStoreUnprivileged(isSigned, size, l, rn, rt, imm8);
  return 1;
}

U ARMJumpCalculator::thumb2LoadStorePostIndexed(U isSigned, U size, U l, U rn, U rt, U u, U imm8)
{
  if (branchClass(l && rt == 15))
    Core::thumb2LoadStorePostIndexed(isSigned, size, l, rn, rt, u, imm8);
  return 1;
}

U ARMJumpCalculator::thumb2LoadStorePreIndexed(U isSigned, U size, U l, U rn, U rt, U u, U imm8)
{
  if (branchClass(l && rt == 15))
    Core::thumb2LoadStorePreIndexed(isSigned, size, l, rn, rt, u, imm8);
  return 1;
}

U ARMJumpCalculator::thumb2LoadStoreRegister(U isSigned, U size, U l, U rn, U rt, U shift, U rm)
{
  if (branchClass(l && rt == 15))
    Core::thumb2LoadStoreRegister(isSigned, size, l, rn, rt, shift, rm);
  return 1;
}

U ARMJumpCalculator::armLoadStoreMultiple(U p, U u, U s, U w, U l, U rn, U registerList)
{
  // Bit 15 of the list stands for the PC: LDMFD SP!, {R4, PC} has the list 0x8010 and counts,
  // while {R4, LR} is 0x4010 and does not.
  if (branchClass(l && (registerList & 0x8000)))
    Core::armLoadStoreMultiple(p, u, s, w, l, rn, registerList);
  return 1;
}

U ARMJumpCalculator::thumbPushPop(U pop, U lrOrPc, U registerList)
{
  // The extra register bit means PC for a pop but LR for a push, so both conditions are needed.
  if (branchClass(pop && lrOrPc))
    Core::thumbPushPop(pop, lrOrPc, registerList);
  return 1;
}

U ARMJumpCalculator::thumb2LoadStoreMultiple(U decrementBefore, U incrementAfter, U w, U l, U rn, U p, U m,
                                             U registerList)
{
  if (branchClass(l && p))
    Core::thumb2LoadStoreMultiple(decrementBefore, incrementAfter, w, l, rn, p, m, registerList);
  return 1;
}

U ARMJumpCalculator::thumb2LoadStoreExclusiveOther(U l, U rn, U rt, U bits11_8, U op, U bits3_0)
{
  // Ops 0 and 1 are the table branches TBB and TBH, which add twice the table entry to the PC. A
  // TBB at 0x1000 that reads an entry of 6 goes to 0x1004 + 12 = 0x1010.
  if (branchClass(op == 0 || op == 1))
    Core::thumb2LoadStoreExclusiveOther(l, rn, rt, bits11_8, op, bits3_0);
  return 1;
}

// ---------------------------------------------------------------------------
// Exceptions

U ARMJumpCalculator::armUndefined()
{
  isBranch = 1;
  target = 4;
  pcWritten = 1;
  return 1;
}

// An SVC with a condition still has that condition judged in calculateJump, since only isBranch
// and the target are set here.
U ARMJumpCalculator::armSupervisorCall(U)
{
  isBranch = 1;
  target = 8;
  pcWritten = 1;
  return 1;
}

U ARMJumpCalculator::thumbUndefined()
{
  // Offset 24 is the vector table entry of exception 6, UsageFault, at four bytes per entry.
  exceptionVector(4, 24);
  return 1;
}

U ARMJumpCalculator::thumbSupervisorCall(U)
{
  // Offset 44 is the entry of exception 11, SVCall.
  exceptionVector(8, 44);
  return 1;
}
