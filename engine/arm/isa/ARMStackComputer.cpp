#include "ARMStackComputer.h"

typedef ARMInstructionSetDecoder::U U;

ARMStackComputer::ARMStackComputer(TargetInterface *targetInterface) : ARMJumpCalculator(targetInterface) {}

ARMStackComputer::~ARMStackComputer() = default;

static int32_t registerCount(uint32_t list)
{
  return (int32_t)__builtin_popcount(list & 0xFFFF);
}

void ARMStackComputer::multipleTransfer(bool p, bool u, bool w, bool l, uint32_t rn, uint32_t registerList)
{
  if (!w || rn != 13)
    return;
  if (p && !u && !l) {
    if (registerList & (1u << 14))
      linkRegisterOffset = stackDelta - 4;
    stackDelta -= 4 * registerCount(registerList);
  } else if (!p && u && l && !(registerList & (1u << 15))) {
    // A pop that loads the PC is a return: the instructions after it run
    // only when it did not (a conditional return, or code reached by a
    // branch with the frame still in place), so the frame stays.
    stackDelta += 4 * registerCount(registerList);
  }
}

U ARMStackComputer::armLoadStoreMultiple(U p, U u, U, U w, U l, U rn, U registerList)
{
  multipleTransfer(p, u, w, l, rn, registerList);
  return 1;
}

U ARMStackComputer::thumb2LoadStoreMultiple(U decrementBefore, U incrementAfter, U w, U l, U rn, U p, U m,
                                            U registerList)
{
  const uint32_t list = (registerList & 0x1FFF) | (m << 14) | (p << 15);
  multipleTransfer(decrementBefore, incrementAfter, w, l, rn, list);
  return 1;
}

U ARMStackComputer::armDataProcessingImmediate(U opcode, U, U rn, U rd, U rotate, U imm8)
{
  // SUB 2, ADD 4.
  if (opcode != 2 && opcode != 4)
    return 1;
  const uint32_t amount = 2 * rotate;
  int32_t value = (int32_t)(amount ? (imm8 >> amount) | (imm8 << (32 - amount)) : imm8);
  if (opcode == 2)
    value = -value;
  if (rd == 13 && rn == 13) {
    stackDelta += value;
  } else if (rd == 11 && rn == 13) {
    // ADD FP, SP, #n: the frame pointer of an unoptimised prologue.
    framePointerOffset = stackDelta + value;
    framePointerKnown = 1;
  } else if (rd == 13 && rn == 11 && framePointerKnown) {
    // ADD/SUB SP, FP, #n: the epilogue that goes with it.
    stackDelta = framePointerOffset + value;
  }
  return 1;
}

U ARMStackComputer::armLoadStoreImmediate(U p, U u, U b, U w, U l, U rn, U rt, U imm12)
{
  // A one-register push, STR Rt, [SP, #-n]! (gcc's form of PUSH {lr}),
  // and pop, LDR Rt, [SP], #n.
  if (rn == 13 && !b) {
    if (!l && p && w && !u) {
      stackDelta -= (int32_t)imm12;
      if (rt == 14)
        linkRegisterOffset = stackDelta;
      return 1;
    }
    if (l && !p && !w && u) {
      // LDR PC, [SP], #4 returns; see multipleTransfer.
      if (rt != 15)
        stackDelta += (int32_t)imm12;
      return 1;
    }
  }
  return ARMJumpCalculator::armLoadStoreImmediate(p, u, b, w, l, rn, rt, imm12);
}
U ARMStackComputer::thumbAdjustStack(U add, U imm7)
{
  stackDelta += add ? (int32_t)(imm7 * 4) : -(int32_t)(imm7 * 4);
  return 1;
}

U ARMStackComputer::thumbPushPop(U pop, U lrOrPc, U registerList)
{
  const int32_t low = registerCount(registerList & 0xFF);
  if (pop) {
    // POP {..., pc} returns; see multipleTransfer.
    if (!lrOrPc)
      stackDelta += 4 * low;
    return 1;
  }
  if (lrOrPc) {
    stackDelta -= 4;
    linkRegisterOffset = stackDelta;
  }
  stackDelta -= 4 * low;
  return 1;
}

U ARMStackComputer::thumb2LoadStorePreIndexed(U isSigned, U size, U l, U rn, U rt, U u, U imm8)
{
  // STR Rt, [SP, #-4]!; a saved LR is tracked as on the ARM path.
  if (!isSigned && size == 2 && !l && rn == 13 && !u && imm8 == 4) {
    stackDelta -= 4;
    if (rt == 14)
      linkRegisterOffset = stackDelta;
  }
  return 1;
}

U ARMStackComputer::armMoveToStatusImmediate(U r, U mask, U, U)
{
  if (!r && (mask & 1))
    modeChanged = 1;
  return 1;
}

U ARMStackComputer::armMoveToStatusRegister(U r, U mask, U)
{
  if (!r && (mask & 1))
    modeChanged = 1;
  return 1;
}
