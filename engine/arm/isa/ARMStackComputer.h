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
//
// Besides the multiple transfers and SP arithmetic, the one-register
// push and pop of ARM state (STR Rt, [SP, #-n]! and LDR Rt, [SP], #n) and
// an ARM frame pointer (ADD FP, SP, #n ... SUB SP, FP, #n) are followed.  A
// pop that loads the PC is a return and leaves the frame as it was: the
// instructions after it run only when it did not.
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
  U armLoadStoreImmediate(U p, U u, U b, U w, U l, U rn, U rt, U imm12) override;
  U armMoveToStatusImmediate(U r, U mask, U rotate, U imm8) override;
  U armMoveToStatusRegister(U r, U mask, U rm) override;

  // Where LR was stored, relative to the SP at function entry; 0 when not.
  int32_t linkRegisterOffset = 0;
  // Net SP change since function entry (negative after pushes).
  int32_t stackDelta = 0;
  // A write to the CPSR control field was met: the bookkeeping is void.
  uint8_t modeChanged = 0;
  // The frame pointer (r11) relative to the SP at function entry, once an
  // ADD or SUB from SP set it: an epilogue's SP := FP +/- n is then followed.
  int32_t framePointerOffset = 0;
  uint8_t framePointerKnown = 0;

private:
  // A multiple transfer with write-back: STMDB SP! and LDMIA SP! move the
  // stack; every other form is ignored.
  void multipleTransfer(bool p, bool u, bool w, bool l, uint32_t rn, uint32_t registerList);
};

#endif
