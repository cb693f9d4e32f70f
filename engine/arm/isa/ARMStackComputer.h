// ARMStackComputer: follows the stack pointer through a function's
// prologue for call-stack unwinding without call-frame information.
//
// The debugger examines the instructions from the function's start up to
// the PC with calculateJump; the hooks below keep the bookkeeping of how
// far the SP moved and where LR was saved.  They act on every instruction
// examined, whatever the flags, and never report a change of flow; the
// other branching classes of the jump calculator still do.  The caller's
// SP is then the current SP - stackDelta, and when linkRegisterOffset is
// not 0 the return address is the word at that SP + linkRegisterOffset.
#ifndef MORVALEN_ARMSTACKCOMPUTER_H
#define MORVALEN_ARMSTACKCOMPUTER_H

#include <cstdint>

#include "ARMJumpCalculator.h"

class ARMStackComputer : public ARMJumpCalculator
{
public:
  // The owner clears the three fields after construction.
  explicit ARMStackComputer(TargetInterface *targetInterface);
  ~ARMStackComputer() override;

  U armLoadStoreMultiple(U p, U u, U s, U w, U l, U rn, U registerList) override;
  U thumb2LoadStoreMultiple(U decrementBefore, U incrementAfter, U w, U l, U rn, U p, U m, U registerList) override;
  U armDataProcessingImmediate(U opcode, U s, U rn, U rd, U rotate, U imm8) override;
  U thumbAdjustStack(U add, U imm7) override;
  U thumbPushPop(U pop, U lrOrPc, U registerList) override;
  U thumb2LoadStorePreIndexed(U isSigned, U size, U l, U rn, U rt, U u, U imm8) override;
  U armMoveToStatusImmediate(U r, U mask, U rotate, U imm8) override;
  U armMoveToStatusRegister(U r, U mask, U rm) override;

  // Where LR was stored, relative to the SP at function entry; 0 when not.
  int32_t linkRegisterOffset = 0;
  // Net SP change since function entry (negative after pushes).
  int32_t stackDelta = 0;
  // A write to the CPSR control field was met: the bookkeeping is void.
  uint8_t modeChanged = 0;

private:
  // A multiple transfer with write-back: STMDB SP! and LDMIA SP! move the
  // stack; every other form is ignored.
  void multipleTransfer(bool p, bool u, bool w, bool l, uint32_t rn, uint32_t registerList);
};

#endif
