// Thumb text of ARMInstructionSetDisassembler: the 16-bit and 32-bit Thumb
// hooks.
#include "ARMInstructionSetDisassembler.h"

#include "ARMBitFields.h"

using armbits::rotateRight;
using armbits::signExtend;

namespace {

// The value of a 32-bit Thumb modified immediate.
uint32_t thumbExpandImmediate(uint32_t imm12)
{
  const uint32_t imm8 = imm12 & 0xFF;
  if ((imm12 >> 10) == 0) {
    switch ((imm12 >> 8) & 3) {
    case 0: return imm8;
    case 1: return (imm8 << 16) | imm8;
    case 2: return (imm8 << 24) | (imm8 << 8);
    default: return (imm8 << 24) | (imm8 << 16) | (imm8 << 8) | imm8;
    }
  }
  return rotateRight(0x80 | (imm12 & 0x7F), imm12 >> 7);
}
} // namespace

// ---------------------------------------------------------------------------
// 16-bit Thumb

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumbShiftImmediate(U op, U imm5, U rm, U rd)
{
  const char *flags = (unifiedSyntax && !inITBlock) ? "s" : "";
  if (op == 0 && imm5 == 0) {
    putMnemonic("mov", flags);
    putOperands(rd, rm);
    return 1;
  }
  putMnemonic(shiftName(op), flags);
  putOperands(rd, rm);
  putSeparator();
  putImmediate(imm5 == 0 ? 32 : imm5);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumbAddSubtractRegister(U add, U rm, U rn, U rd)
{
  putMnemonic(add ? "add" : "sub", (unifiedSyntax && !inITBlock) ? "s" : "");
  putOperands(rd, rn, rm);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumbAddSubtractImmediate(U add, U imm3, U rn, U rd)
{
  putMnemonic(add ? "add" : "sub", (unifiedSyntax && !inITBlock) ? "s" : "");
  putOperands(rd, rn);
  putSeparator();
  putImmediate(imm3);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumbImmediateOperation(U op, U rdn, U imm8)
{
  static const char *const kNames[4] = {"mov", "cmp", "add", "sub"};
  putMnemonic(kNames[op & 3], (unifiedSyntax && !inITBlock && op != 1) ? "s" : "");
  putChar(' ');
  putRegister(rdn);
  putSeparator();
  putImmediate(imm8);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumbDataProcessing(U op, U rm, U rdn)
{
  static const char *const kNames[16] = {"and", "eor", "lsl", "lsr", "asr", "adc", "sbc", "ror",
                                         "tst", "neg", "cmp", "cmn", "orr", "mul", "bic", "mvn"};
  const bool test = op == 8 || op == 10 || op == 11;
  const char *flags = (unifiedSyntax && !inITBlock && !test) ? "s" : "";
  if (op == 9 && unifiedSyntax) {
    putMnemonic("rsb", flags);
    putOperands(rdn, rm);
    put(", #0");
    return 1;
  }
  putMnemonic(kNames[op & 15], flags);
  putOperands(rdn, rm);
  if (op == 13 && unifiedSyntax) {
    putSeparator();
    putRegister(rdn);
  }
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumbHighRegisterOperation(U op, U rm, U rdn)
{
  static const char *const kNames[3] = {"add", "cmp", "mov"};
  putMnemonic(kNames[op < 3 ? op : 2]);
  putOperands(rdn, rm);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumbBranchExchange(U link, U rm, U bits2_0)
{
  // Bit 2 makes the non-secure forms of v8-M.
  if ((bits2_0 & 4) && (architecture == v8M_Baseline || architecture == v8M_Mainline)) {
    putMnemonic(link ? "blxns" : "bxns");
    putChar(' ');
    putRegister(rm);
    return 1;
  }
  return armBranchExchange(link ? 3 : 1, rm);
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumbLoadLiteral(U rt, U imm8)
{
  putMnemonic("ldr");
  putChar(' ');
  putRegister(rt);
  putSeparator();
  putLiteral((pc() & ~3u) + imm8 * 4, imm8 * 4, false);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumbLoadStoreRegister(U op, U rm, U rn, U rt)
{
  static const char *const kNames[8] = {"str", "strh", "strb", "ldrsb", "ldr", "ldrh", "ldrb", "ldrsh"};
  putMnemonic(kNames[op & 7]);
  putTransferStart(rt, rn);
  putSeparator();
  putRegister(rm);
  putChar(']');
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumbLoadStoreWordByteImmediate(U byte, U load, U imm5,
                                                                                                 U rn, U rt)
{
  putMnemonic(load ? "ldr" : "str", byte ? "b" : "");
  putTransferStart(rt, rn);
  putSeparator();
  putImmediate(byte ? imm5 : imm5 * 4);
  putChar(']');
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumbLoadStoreHalfwordImmediate(U load, U imm5, U rn, U rt)
{
  putMnemonic(load ? "ldrh" : "strh");
  putTransferStart(rt, rn);
  putSeparator();
  putImmediate(imm5 * 2);
  putChar(']');
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumbLoadStoreStackRelative(U load, U rt, U imm8)
{
  putMnemonic(load ? "ldr" : "str");
  putChar(' ');
  putRegister(rt);
  put(", [sp, ");
  putImmediate(imm8 * 4);
  putChar(']');
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumbAddressGenerate(U fromPC, U rd, U imm8)
{
  if (fromPC) {
    putAdr(rd, (pc() & ~3u) + imm8 * 4, false);
    return 1;
  }
  putMnemonic("add");
  putChar(' ');
  putRegister(rd);
  put(", sp, ");
  putImmediate(imm8 * 4);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumbAdjustStack(U add, U imm7)
{
  putMnemonic(add ? "add" : "sub");
  put(unifiedSyntax ? " sp, sp, " : " sp, ");
  putImmediate(imm7 * 4);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumbExtend(U op, U rm, U rd)
{
  static const char *const kNames[4] = {"sxth", "sxtb", "uxth", "uxtb"};
  putMnemonic(kNames[op & 3]);
  putOperands(rd, rm);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::byteReverse(U op, U rm, U rd)
{
  if ((op & 3) == 2) {
    // HLT (v8-A) where every architecture is decoded; undefined before it.
    if (architecture != unknownArchitecture || isARM) {
      putUndefined();
      return 1;
    }
    put("hlt #");
    putDecimal((rm << 3) | rd);
    return 1;
  }
  static const char *const kNames[4] = {"rev", "rev16", "", "revsh"};
  putMnemonic(kNames[op & 3]);
  putOperands(rd, rm);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumbPushPop(U pop, U lrOrPc, U registerList)
{
  putStackList(pop, registerList | (lrOrPc ? (pop ? 0x8000u : 0x4000u) : 0u), false);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumbBreakpoint(U imm8)
{
  put("bkpt ");
  putImmediate(imm8);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumbSetEndianness(U e)
{
  return armSetEndianness(e);
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumbChangeProcessorState(U disable, U a, U i, U f)
{
  return armChangeProcessorState(disable ? 3 : 2, 0, a, i, f, 0);
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::compareBranchZero(U nonZero, U offset, U rn)
{
  put(nonZero ? "cbnz " : "cbz ");
  putRegister(rn);
  putSeparator();
  putAddressOperand(pc() + offset);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::ifThen(U firstCondition, U mask)
{
  put("it");
  int lowest = 0;
  while (lowest < 4 && !(mask & (1u << lowest)))
    ++lowest;
  for (int b = 3; b > lowest; --b)
    putChar(((mask >> b) & 1) == (firstCondition & 1) ? 't' : 'e');
  putChar(' ');
  putConditionName(firstCondition);
  itState = ((firstCondition & 15) << 4) | (mask & 15);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumbNop() { putMnemonic("nop"); return 1; }
ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumbSendEvent() { putMnemonic("sev"); return 1; }
ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumbWaitForEvent() { putMnemonic("wfe"); return 1; }
ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumbWaitForInterrupt() { putMnemonic("wfi"); return 1; }
ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumbYield() { putMnemonic("yield"); return 1; }

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumbLoadStoreMultiple(U load, U rn, U registerList)
{
  if (unifiedSyntax)
    putMnemonic(load ? "ldm" : "stm");
  else
    putMnemonic(load ? "ldmia" : "stmia");
  putMultipleOperands(rn, !load || !(registerList & (1u << rn)), registerList);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumbConditionalBranch(U cond, U imm8)
{
  putChar('b');
  putConditionName(cond);
  putChar(' ');
  putAddressOperand(pc() + (signExtend(imm8, 8) << 1));
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumbSupervisorCall(U imm8)
{
  return armSupervisorCall(imm8);
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumbBranch(U imm11)
{
  putBranch("b", pc() + (signExtend(imm11, 11) << 1));
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumbBranchLinkPrefix(U imm11)
{
  blPrefixAddress = instructionAddress;
  blPrefixOffset = signExtend(imm11, 11) << 12;
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumbBranchLinkSuffix(U imm11)
{
  // The prefix left PC + high offset in LR; the suffix adds the low offset.
  putBranch("bl", instructionAddress + 2 + blPrefixOffset + (imm11 << 1));
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumbBranchLinkExchangeSuffix(U imm11)
{
  putBranch("blx", (instructionAddress + 2 + blPrefixOffset + (imm11 << 1)) & ~3u);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumbUndefined()
{
  putUndefined();
  return 1;
}

// ---------------------------------------------------------------------------
// 32-bit Thumb data processing

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2DataProcessingModifiedImmediate(U op, U s, U rn, U rd,
                                                                                                       U imm12)
{
  static const char *const kNames[16] = {"and", "bic", "orr", "orn", "eor", "", "", "",
                                         "add", "", "adc", "sbc", "", "sub", "rsb", ""};
  const uint32_t value = thumbExpandImmediate(imm12);
  const char *name = kNames[op & 15];
  bool test = false, move = false, wide = false;
  if (rd == 15 && s) {
    if (op == 0) { name = "tst"; test = true; }
    else if (op == 4) { name = "teq"; test = true; }
    else if (op == 8) { name = "cmn"; test = true; }
    else if (op == 13) { name = "cmp"; test = true; wide = true; }
  }
  if (!test && rn == 15) {
    if (op == 2) { name = "mov"; move = true; wide = true; }
    else if (op == 3) { name = "mvn"; move = true; }
  }
  if (!test && (op == 8 || op == 13 || op == 14))
    wide = true;
  putMnemonic(name, (s && !test) ? "s" : "", wide);
  putChar(' ');
  if (!test) {
    putRegister(rd);
    putSeparator();
  }
  if (!move) {
    putRegister(rn);
    putSeparator();
  }
  putImmediate(value);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2AddSubtractWide(U subtract, U, U rn, U rd, U imm12)
{
  if (rn == 15) {
    putAdr(rd, subtract ? (pc() & ~3u) - imm12 : (pc() & ~3u) + imm12, true);
    return 1;
  }
  putMnemonic(subtract ? "subw" : "addw");
  putOperands(rd, rn);
  putSeparator();
  putImmediate(imm12);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2MoveWide(U top, U, U rd, U imm16)
{
  return armMoveWide(top, rd, imm16);
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2SaturateBitField(U op, U rn, U rd, U imm5, U bits4_0)
{
  switch (op & 7) {
  case 0:
  case 4:
    return saturate(op == 4, bits4_0, rd, imm5, 0, rn);
  case 1:
  case 5:
    if (imm5 == 0)
      return saturate16(op == 5, bits4_0 & 15, rd, rn);
    return saturate(op == 5, bits4_0, rd, imm5, 1, rn);
  case 2:
  case 6:
    return bitFieldExtract(op == 6, bits4_0, rd, imm5, rn);
  case 3:
    return bitFieldInsert(bits4_0, rd, imm5, rn);
  default:
    return thumb2Undefined();
  }
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2DataProcessingShiftedRegister(U op, U s, U rn, U rd,
                                                                                                     U imm5, U shiftType,
                                                                                                     U rm)
{
  static const char *const kNames[16] = {"and", "bic", "orr", "orn", "eor", "????", "pkh", "????",
                                         "add", "????", "adc", "sbc", "????", "sub", "rsb", "????"};
  const char *name = kNames[op & 15];
  bool test = false, wide = true;
  if (op == 6) {
    if (s) {
      put("????");
      putOperands(rd, rn, rm);
      return 1;
    }
    return packHalfword(rn, rd, imm5, (shiftType & 2) ? 1 : 0, rm);
  }
  if (rd == 15 && s) {
    if (op == 0) { name = "tst"; test = true; }
    else if (op == 4) { name = "teq"; test = true; wide = false; }
    else if (op == 8) { name = "cmn"; test = true; }
    else if (op == 13) { name = "cmp"; test = true; }
  }
  if (!test && rn == 15 && (op == 2 || op == 3)) {
    if (op == 2 && !(shiftType == 0 && imm5 == 0)) {
      const bool rrx = shiftType == 3 && imm5 == 0;
      putMnemonic(rrx ? "rrx" : shiftName(shiftType), s ? "s" : "", shiftType != 3);
      putOperands(rd, rm);
      if (!rrx) {
        putSeparator();
        putImmediate(imm5 == 0 ? 32 : imm5);
      }
      return 1;
    }
    putMnemonic(op == 2 ? "mov" : "mvn", s ? "s" : "", true);
    putOperands(rd, rm);
    putShift(shiftType, imm5);
    return 1;
  }
  if (op == 3 || op == 14 || ((op == 13) && rn == 13 && !test))
    wide = false;
  if (op == 5 || op == 7 || op == 9 || op == 12 || op == 15)
    wide = true;
  putMnemonic(name, (s && !test) ? "s" : "", wide);
  if (test)
    putOperands(rn, rm);
  else
    putOperands(rd, rn, rm);
  putShift(shiftType, imm5);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2ShiftRegister(U type, U s, U rn, U rd, U, U rm)
{
  putMnemonic(shiftName(type), s ? "s" : "", true);
  putOperands(rd, rn, rm);
  return 1;
}

// ---------------------------------------------------------------------------
// 32-bit Thumb loads and stores

namespace {
// size: 0 byte, 1 halfword, 2 word
const char *loadStoreSuffix(uint32_t isSigned, uint32_t size)
{
  if (size == 0)
    return isSigned ? "sb" : "b";
  if (size == 1)
    return isSigned ? "sh" : "h";
  return "";
}
} // namespace

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2LoadStoreLiteral(U isSigned, U u, U size, U l, U rt,
                                                                                        U imm12)
{
  putMnemonic(l ? "ldr" : "str", loadStoreSuffix(isSigned, size), true);
  putChar(' ');
  putRegister(rt);
  putSeparator();
  const uint32_t base = pc() & ~3u;
  if (l) {
    putLiteral(u ? base + imm12 : base - imm12, imm12, !u);
    return 1;
  }
  put("[pc, ");
  putSignedImmediate(!u, imm12);
  putChar(']');
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2LoadStoreImmediate12(U isSigned, U size, U l, U rn,
                                                                                            U rt, U imm12)
{
  putMnemonic(l ? "ldr" : "str", loadStoreSuffix(isSigned, size), true);
  putTransferStart(rt, rn);
  putSeparator();
  putImmediate(imm12);
  putChar(']');
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2LoadStoreNegativeImmediate8(U isSigned, U size, U l,
                                                                                                   U rn, U rt, U imm8)
{
  putMnemonic(l ? "ldr" : "str", loadStoreSuffix(isSigned, size));
  putTransferStart(rt, rn);
  putSeparator();
  putSignedImmediate(true, imm8);
  putChar(']');
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2LoadStoreUnprivileged(U isSigned, U size, U l, U rn,
                                                                                             U rt, U imm8)
{
  put(l ? "ldr" : "str");
  put(loadStoreSuffix(isSigned, size));
  putMnemonic("t");
  putTransferStart(rt, rn);
  if (imm8) {
    putSeparator();
    putImmediate(imm8);
  }
  putChar(']');
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2LoadStorePostIndexed(U isSigned, U size, U l, U rn,
                                                                                            U rt, U u, U imm8)
{
  if (rn == 13 && l && size == 2 && !isSigned && u && imm8 == 4) {
    putStackList(true, 1u << rt, true);
    return 1;
  }
  putMnemonic(l ? "ldr" : "str", loadStoreSuffix(isSigned, size));
  putTransferStart(rt, rn);
  put("], ");
  putSignedImmediate(!u, imm8);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2LoadStorePreIndexed(U isSigned, U size, U l, U rn,
                                                                                           U rt, U u, U imm8)
{
  if (rn == 13 && !l && size == 2 && !u && imm8 == 4) {
    putStackList(false, 1u << rt, true);
    return 1;
  }
  putMnemonic(l ? "ldr" : "str", loadStoreSuffix(isSigned, size));
  putTransferStart(rt, rn);
  put(u ? ", #+" : ", #-");
  putNumber(imm8);
  put("]!");
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2LoadStoreRegister(U isSigned, U size, U l, U rn,
                                                                                         U rt, U shift, U rm)
{
  putMnemonic(l ? "ldr" : "str", loadStoreSuffix(isSigned, size), true);
  putTransferStart(rt, rn);
  putSeparator();
  putRegister(rm);
  putLeftShift(shift);
  putChar(']');
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2PreloadLiteral(U instruction, U u, U imm12)
{
  putPreloadStart(instruction, 15);
  put(u ? ", #+" : ", #-");
  putNumber(imm12);
  putChar(']');
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2PreloadImmediate12(U instruction, U rn, U imm12)
{
  putPreloadStart(instruction, rn);
  put(", #+");
  putNumber(imm12);
  putChar(']');
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2PreloadNegativeImmediate8(U instruction, U rn, U imm8)
{
  putPreloadStart(instruction, rn);
  put(", #-");
  putNumber(imm8);
  putChar(']');
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2PreloadRegister(U instruction, U rn, U shift, U rm)
{
  putPreloadStart(instruction, rn);
  putSeparator();
  putRegister(rm);
  putLeftShift(shift);
  putChar(']');
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2LoadStoreDual(U p, U u, U w, U l, U rn, U rt, U rt2,
                                                                                     U imm8)
{
  putMnemonic(l ? "ldrd" : "strd");
  putOperands(rt, rt2);
  putSeparator();
  const uint32_t offset = imm8 * 4;
  if (rn == 15 && p) {
    const uint32_t base = pc() & ~3u;
    putAddressOperand(u ? base + offset : base - offset);
    return 1;
  }
  putImmediateOffset(rn, p, u, w, offset, true);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2LoadStoreExclusive(U l, U rn, U rt, U rd, U imm8)
{
  putMnemonic(l ? "ldrex" : "strex");
  putChar(' ');
  if (!l) {
    putRegister(rd);
    putSeparator();
  }
  putRegister(rt);
  put(", [");
  putRegister(rn);
  if (imm8) {
    putSeparator();
    putImmediate(imm8 * 4);
  }
  putChar(']');
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2LoadStoreExclusiveOther(U l, U rn, U rt, U bits11_8,
                                                                                               U op, U bits3_0)
{
  switch (op) {
  case 0:
  case 1:
    putMnemonic(op ? "tbh" : "tbb");
    put(" [");
    putRegister(rn);
    putSeparator();
    putRegister(bits3_0);
    if (op)
      put(", lsl #1");
    putChar(']');
    return 1;
  case 4:
  case 5:
  case 7:
    putMnemonic(l ? "ldrex" : "strex", op == 4 ? "b" : op == 5 ? "h" : "d");
    putChar(' ');
    if (!l) {
      putRegister(bits3_0);
      putSeparator();
    }
    putRegister(rt);
    if (op == 7) {
      putSeparator();
      putRegister(bits11_8);
    }
    putBareBase(rn);
    return 1;
  default:
    return 1; // unallocated: an empty line
  }
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2LoadStoreMultiple(U decrementBefore, U, U w, U l,
                                                                                         U rn, U p, U m,
                                                                                         U registerList)
{
  const uint32_t list = registerList | (p << 15) | (m << 14);
  if (rn == 13 && w && ((l && !decrementBefore) || (!l && decrementBefore))) {
    putStackList(l, list, true);
    return 1;
  }
  putMnemonic(l ? "ldm" : "stm", decrementBefore ? "db" : "");
  putMultipleOperands(rn, w, list);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2ReturnFromException(U bit8, U w, U rn)
{
  // bit 8 set: increment after, clear: decrement before.
  return armReturnFromException(bit8 ? 0 : 1, bit8 ? 1 : 0, w, rn);
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2StoreReturnState(U bit8, U w, U, U mode)
{
  put(bit8 ? "srsia " : "srsdb ");
  putImmediate(mode);
  if (w)
    putChar('!');
  return 1;
}

// ---------------------------------------------------------------------------
// 32-bit Thumb branches and control

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2Branch(U offset)
{
  putBranch("b", pc() + offset, true);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2BranchLink(U offset)
{
  putBranch("bl", pc() + offset);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2BranchLinkExchange(U offset)
{
  putBranch("blx", (pc() & ~3u) + offset);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2ConditionalBranch(U cond, U offset)
{
  putChar('b');
  putConditionName(cond);
  put(".w ");
  putAddressOperand(pc() + offset);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2SecureMonitorCall(U imm)
{
  return armSecureMonitorCall(imm);
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2MoveToStatus(U r, U rn, U mask, U specialRegister)
{
  if (!mProfile())
    return armMoveToStatusRegister(r, mask, rn);
  putMnemonic("msr");
  putChar(' ');
  putSpecialRegister(specialRegister, mask, true);
  putSeparator();
  putRegister(rn);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2ChangeProcessorState(U imod, U m, U a, U i, U f,
                                                                                            U mode)
{
  return armChangeProcessorState(imod, m, a, i, f, mode);
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2BranchExchangeJazelle(U rm)
{
  return armBranchExchange(2, rm);
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2ExceptionReturn(U rn, U imm8)
{
  putMnemonic("subs");
  put(" pc, ");
  putRegister(rn);
  putSeparator();
  putImmediate(imm8);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2MoveFromStatus(U r, U rd, U specialRegister)
{
  if (!mProfile())
    return armMoveFromStatus(r, rd);
  putMnemonic("mrs");
  putChar(' ');
  putRegister(rd);
  putSeparator();
  putSpecialRegister(specialRegister, 0, false);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2Undefined()
{
  putUndefined();
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::secureGateway()
{
  put("sg");
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::testTarget(U rn, U rd, U a, U t)
{
  put("tt");
  if (a) putChar('a');
  if (t) putChar('t');
  putConditionSuffix();
  putOperands(rd, rn);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::loadAcquireStoreRelease(U l, U op, U bits3_0, U rt, U rn)
{
  const char *suffix = "";
  bool exclusive = false;
  switch (op) {
  case 8: suffix = "b"; break;
  case 9: suffix = "h"; break;
  case 10: break;
  case 12: suffix = "exb"; exclusive = true; break;
  case 13: suffix = "exh"; exclusive = true; break;
  case 14: suffix = "ex"; exclusive = true; break;
  default: return 1;
  }
  putMnemonic(l ? "lda" : "stl", suffix);
  putChar(' ');
  if (exclusive && !l) {
    putRegister(bits3_0);
    putSeparator();
  }
  putRegister(rt);
  putBareBase(rn);
  return 1;
}
