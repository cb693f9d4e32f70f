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
  } else if (!p && u && l) {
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
  if (rd != 13 || rn != 13)
    return 1;
  const uint32_t amount = 2 * rotate;
  const int32_t value = (int32_t)(amount ? (imm8 >> amount) | (imm8 << (32 - amount)) : imm8);
  if (opcode == 2)
    stackDelta -= value;
  else if (opcode == 4)
    stackDelta += value;
  return 1;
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
    stackDelta += 4 * (low + (lrOrPc ? 1 : 0));
    return 1;
  }
  if (lrOrPc) {
    stackDelta -= 4;
    linkRegisterOffset = stackDelta;
  }
  stackDelta -= 4 * low;
  return 1;
}

U ARMStackComputer::thumb2LoadStorePreIndexed(U isSigned, U size, U l, U rn, U, U u, U imm8)
{
  // STR Rt, [SP, #-4]!
  if (!isSigned && size == 2 && !l && rn == 13 && !u && imm8 == 4)
    stackDelta -= 4;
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
