// The 16-bit and 32-bit Thumb hooks of the simulator core.
#include "ARMInstructionSetSimulator.h"

#include "SimulatorArithmetic.h"

using namespace simarith;

// Turns decoded Thumb operands into register, flag, memory and exception effects, one instruction
// per hook call. Register traffic goes through R and W, single loads and stores mostly through
// singleTransfer, and flags through setFlags or setNZC, while multiple transfers, saturation, bit
// fields and division are handed to hooks shared with ARM state. The 32-bit data-processing forms
// meet in thumb2Operation, which rewrites them as ARM opcodes for dataOperation. The state carried
// between instructions is inITBlock, the exclusive monitor, and R14 between the two halves of a
// 16-bit branch with link. Hooks return 1 or the result of the hook they delegate to, even after
// raising an undefined instruction.
typedef ARMInstructionSetSimulator::U U;

// 16-bit data processing sets flags only outside an IT block.
#define THUMB_FLAGS (!inITBlock)

// ---------------------------------------------------------------------------
// 16-bit Thumb

U ARMInstructionSetSimulator::thumbShiftImmediate(U op, U imm5, U rm, U rd)
{
  // The present C goes in and is passed by reference, so a shift that produces no carry out leaves
  // C as it was.
  uint32_t carry = carryFlag();
  const uint32_t r = shiftImmediate(R(rm), op, imm5, carry);
  W(rd, r);
  if (THUMB_FLAGS)
    setNZC(r, carry);
  return 1;
}

U ARMInstructionSetSimulator::thumbAddSubtractRegister(U add, U rm, U rn, U rd)
{
  uint32_t c, v;
  // Subtraction is a + ~b + 1, so C set means no borrow: 5 - 3 gives 2 with C set, while 3 - 5
  // gives 0xFFFFFFFE with C clear.
  const uint32_t r = add ? addWithCarry(R(rn), R(rm), 0, c, v) : addWithCarry(R(rn), ~R(rm), 1, c, v);
  W(rd, r);
  if (THUMB_FLAGS)
    setFlags(r >> 31, r == 0, c, v);
  return 1;
}

U ARMInstructionSetSimulator::thumbAddSubtractImmediate(U add, U imm3, U rn, U rd)
{
  uint32_t c, v;
  const uint32_t r = add ? addWithCarry(R(rn), imm3, 0, c, v) : addWithCarry(R(rn), ~imm3, 1, c, v);
  W(rd, r);
  if (THUMB_FLAGS)
    setFlags(r >> 31, r == 0, c, v);
  return 1;
}

// The destination is also the first operand. Op 1 compares: it writes no register and returns
// early, because it must set the flags even inside an IT block, unlike the move, add and subtract.
U ARMInstructionSetSimulator::thumbImmediateOperation(U op, U rdn, U imm8)
{
  uint32_t c, v, r;
  switch (op) {
  case 0:
    W(rdn, imm8);
    // A move has no carry out, so the current C is fed back in; setNZC leaves V alone.
    if (THUMB_FLAGS)
      setNZC(imm8, carryFlag());
    return 1;
  case 1:
    r = addWithCarry(R(rdn), ~imm8, 1, c, v);
    setFlags(r >> 31, r == 0, c, v);
    return 1;
  case 2: r = addWithCarry(R(rdn), imm8, 0, c, v); break;
  default: r = addWithCarry(R(rdn), ~imm8, 1, c, v); break;
  }
  W(rdn, r);
  if (THUMB_FLAGS)
    setFlags(r >> 31, r == 0, c, v);
  return 1;
}

// Computes first and decides afterwards: write is off for the test and compare forms (8, 10, 11),
// and always makes those set flags inside an IT block too.
U ARMInstructionSetSimulator::thumbDataProcessing(U op, U rm, U rdn)
{
  const uint32_t a = R(rdn), b = R(rm);
  // Both flags start at their present values, so logical operations, which never touch c, put the
  // old C back. The shifts and additions overwrite it by reference.
  uint32_t c = carryFlag(), v = overflowFlag(), r = 0;
  bool arithmetic = false, write = true, always = false;
  switch (op) {
  case 0: r = a & b; break;
  case 1: r = a ^ b; break;
  case 2: r = shiftRegister(a, 0, b, c); break;
  case 3: r = shiftRegister(a, 1, b, c); break;
  case 4: r = shiftRegister(a, 2, b, c); break;
  case 5: r = addWithCarry(a, b, carryFlag(), c, v); arithmetic = true; break;
  // Subtract with carry uses C as an inverted borrow: 10 - 3 is 7 with C set and 6 with C clear.
  case 6: r = addWithCarry(a, ~b, carryFlag(), c, v); arithmetic = true; break;
  case 7: r = shiftRegister(a, 3, b, c); break;
  case 8: r = a & b; write = false; always = true; break;
  // Negation is 0 + ~b + 1, so C comes out set only when b is 0.
  case 9: r = addWithCarry(0, ~b, 1, c, v); arithmetic = true; break;
  case 10: r = addWithCarry(a, ~b, 1, c, v); arithmetic = true; write = false; always = true; break;
  case 11: r = addWithCarry(a, b, 0, c, v); arithmetic = true; write = false; always = true; break;
  case 12: r = a | b; break;
  case 13: r = a * b; break;
  case 14: r = a & ~b; break;
  default: r = ~b; break;
  }
  if (write)
    W(rdn, r);
  if (always || THUMB_FLAGS) {
    // Only additions and subtractions define V; the other results go through setNZC, which
    // preserves it.
    if (arithmetic)
      setFlags(r >> 31, r == 0, c, v);
    else
      setNZC(r, c);
  }
  return 1;
}

// The add and the move leave the flags alone in and out of an IT block; only the compare, op 1,
// sets them.
U ARMInstructionSetSimulator::thumbHighRegisterOperation(U op, U rm, U rdn)
{
  uint32_t c, v;
  switch (op) {
  // (A write of PC branches to the halfword: bit 0 of the value is not
  // kept.)
  case 0: W(rdn, rdn == 15 ? (R(rdn) + R(rm)) & ~1u : R(rdn) + R(rm)); break;
  case 1: {
    const uint32_t r = addWithCarry(R(rdn), ~R(rm), 1, c, v);
    setFlags(r >> 31, r == 0, c, v);
    break;
  }
  default: W(rdn, rdn == 15 ? R(rm) & ~1u : R(rm)); break;
  }
  return 1;
}

U ARMInstructionSetSimulator::thumbBranchExchange(U link, U rm, U)
{
  // The target is read before R14 is written, because Rm may be R14 itself; otherwise a call
  // through LR would jump to its own return address.
  const uint32_t target = R(rm);
  // Bit 0 of the return address marks Thumb state, so a later interworking branch to it comes back
  // in Thumb. On v4T the link bit is ignored and the instruction is a plain exchange.
  if (link && architecture != v4T)
    W(14, nextInstructionAddress() | 1);
  branchExchange(target);
  return 1;
}

U ARMInstructionSetSimulator::thumbLoadLiteral(U rt, U imm8)
{
  // The base is PC rounded down to a word: with PC reading 0x1006 and imm8 3, the load is from
  // 0x1004 + 12 = 0x1010.
  W(rt, readWord(pcAligned() + imm8 * 4));
  return 1;
}

U ARMInstructionSetSimulator::thumbLoadStoreRegister(U op, U rm, U rn, U rt)
{
  const uint32_t address = R(rn) + R(rm);
  // The three tables are indexed by op, which must be 0 to 7. Size is the log2 of the byte count,
  // so op 3 (load, 0, signed) is a sign-extending byte load and op 7 (load, 1, signed) a
  // sign-extending halfword load.
  static const uint8_t kLoad[8] = {0, 0, 0, 1, 1, 1, 1, 1};
  static const uint8_t kSize[8] = {2, 1, 0, 0, 2, 1, 0, 1};
  static const uint8_t kSigned[8] = {0, 0, 0, 1, 0, 0, 0, 1};
  singleTransfer(kLoad[op], kSize[op], kSigned[op], address, rt);
  return 1;
}

U ARMInstructionSetSimulator::thumbLoadStoreWordByteImmediate(U byte, U load, U imm5, U rn, U rt)
{
  // Word offsets are stored divided by 4, so imm5 31 reaches 124 bytes for a word but 31 for a
  // byte.
  const uint32_t address = R(rn) + (byte ? imm5 : imm5 * 4);
  singleTransfer(load, byte ? 0 : 2, 0, address, rt);
  return 1;
}

U ARMInstructionSetSimulator::thumbLoadStoreHalfwordImmediate(U load, U imm5, U rn, U rt)
{
  singleTransfer(load, 1, 0, R(rn) + imm5 * 2, rt);
  return 1;
}

U ARMInstructionSetSimulator::thumbLoadStoreStackRelative(U load, U rt, U imm8)
{
  singleTransfer(load, 2, 0, R(13) + imm8 * 4, rt);
  return 1;
}

U ARMInstructionSetSimulator::thumbAddressGenerate(U fromPC, U rd, U imm8)
{
  W(rd, (fromPC ? pcAligned() : R(13)) + imm8 * 4);
  return 1;
}

U ARMInstructionSetSimulator::thumbAdjustStack(U add, U imm7)
{
  const uint32_t sp = R(13);
  W(13, add ? sp + imm7 * 4 : sp - imm7 * 4);
  return 1;
}

U ARMInstructionSetSimulator::thumbExtend(U op, U rm, U rd)
{
  const uint32_t v = R(rm);
  switch (op) {
  case 0: W(rd, signExtend32(v, 16)); break;
  case 1: W(rd, signExtend32(v, 8)); break;
  case 2: W(rd, v & 0xFFFF); break;
  default: W(rd, v & 0xFF); break;
  }
  return 1;
}

// For 0x11223344, op 0 gives 0x44332211 and op 1, swapping within each halfword, 0x22114433. Op 3
// swaps the low halfword and sign-extends it: 0x1280 becomes 0xFFFF8012. Op 2 raises an undefined
// instruction.
U ARMInstructionSetSimulator::byteReverse(U op, U rm, U rd)
{
  const uint32_t v = R(rm);
  switch (op) {
  case 0: W(rd, __builtin_bswap32(v)); break;
  case 1: W(rd, ((v & 0x00FF00FFu) << 8) | ((v >> 8) & 0x00FF00FFu)); break;
  case 3: W(rd, signExtend32(((v & 0xFF) << 8) | ((v >> 8) & 0xFF), 16)); break;
  default: thumbUndefined(); break;
  }
  return 1;
}

// Both are multiple transfers on R13 with writeback. Pop increments after and may add PC as bit
// 15; push decrements before and may add LR as bit 14.
U ARMInstructionSetSimulator::thumbPushPop(U pop, U lrOrPc, U registerList)
{
  if (pop)
    return armLoadStoreMultiple(0, 1, 0, 1, 1, 13, registerList | (lrOrPc << 15));
  return armLoadStoreMultiple(1, 0, 0, 1, 0, 13, registerList | (lrOrPc << 14));
}

U ARMInstructionSetSimulator::thumbBreakpoint(U)
{
  // PC is set back to the breakpoint instruction itself before breakpoint() runs, so whoever
  // handles it sees that address and not one further on.
  W(15, currentInstructionAddress());
  breakpoint();
  return 1;
}

U ARMInstructionSetSimulator::thumbSetEndianness(U e)
{
  setBigEndianData(e);
  return 1;
}

U ARMInstructionSetSimulator::compareBranchZero(U nonZero, U offset, U rn)
{
  const bool zero = R(rn) == 0;
  // Branches when the zero test agrees with the form: nonZero 0 wants a zero register, nonZero 1 a
  // nonzero one. Flags are neither read nor changed.
  if (zero != (nonZero != 0))
    W(15, R(15) + offset);
  return 1;
}

// The IT state is split in the status word: the condition in bits 15:12, mask bits 3:2 in bits
// 11:10 and mask bits 1:0 in bits 26:25. Condition 1 with mask 0xC sets 0x1C00. The bits are ORed
// in, which relies on the old IT bits being zero, as they are outside an IT block.
U ARMInstructionSetSimulator::ifThen(U firstCondition, U mask)
{
  const uint32_t cpsr = readCPSR();
  writeCPSR(cpsr | (firstCondition << 12) | ((mask & 0xC) << 8) | ((mask & 3) << 25));
  return 1;
}

// The hints change nothing; even the two waits return at once, so execution goes on to the next
// instruction.
U ARMInstructionSetSimulator::thumbNop() { return 1; }
U ARMInstructionSetSimulator::thumbSendEvent() { return 1; }
U ARMInstructionSetSimulator::thumbWaitForEvent() { return 1; }
U ARMInstructionSetSimulator::thumbWaitForInterrupt() { return 1; }
U ARMInstructionSetSimulator::thumbYield() { return 1; }

U ARMInstructionSetSimulator::thumbLoadStoreMultiple(U load, U rn, U registerList)
{
  // If a load lists its own base register, writeback is dropped so that the loaded value stays:
  // loading {r0, r1} from r0 leaves r0 holding the word from memory.
  const U w = (load && ((registerList >> rn) & 1)) ? 0 : 1;
  return armLoadStoreMultiple(0, 1, 0, w, load, rn, registerList);
}

U ARMInstructionSetSimulator::thumbConditionalBranch(U cond, U imm8)
{
  // The offset counts halfwords from PC, which reads 4 ahead in Thumb: imm8 0xFE is -2, so -4
  // bytes, a branch to itself.
  if (conditionPassed(cond))
    W(15, R(15) + (signExtend32(imm8, 8) << 1));
  return 1;
}

U ARMInstructionSetSimulator::thumbSupervisorCall(U)
{
  supervisorCall();
  return 1;
}

U ARMInstructionSetSimulator::thumbBranch(U imm11)
{
  W(15, R(15) + (signExtend32(imm11, 11) << 1));
  return 1;
}

U ARMInstructionSetSimulator::thumbBranchLinkExchangeSuffix(U imm11)
{
  // R14 holds the partial address left by thumbBranchLinkPrefix, so it must be used before the
  // return address replaces it. ARM code is word-aligned, hence the cleared low bits.
  const uint32_t target = (R(14) + imm11 * 2) & ~3u;
  W(14, nextInstructionAddress() | 1);
  setThumb(0);
  W(15, target);
  return 1;
}

// First half of a two-instruction call: R14 temporarily holds PC plus the upper part of the
// offset. For a prefix at 0x8000 with imm11 0, R14 becomes 0x8004; a suffix at 0x8002 with imm11
// 0x10 then jumps to 0x8024 and leaves the return address 0x8005 in R14.
U ARMInstructionSetSimulator::thumbBranchLinkPrefix(U imm11)
{
  W(14, R(15) + (signExtend32(imm11, 11) << 12));
  return 1;
}

U ARMInstructionSetSimulator::thumbBranchLinkSuffix(U imm11)
{
  const uint32_t target = R(14) + imm11 * 2;
  W(14, nextInstructionAddress() | 1);
  W(15, target);
  return 1;
}

U ARMInstructionSetSimulator::thumbUndefined()
{
  undefinedInstruction();
  return 1;
}

// ---------------------------------------------------------------------------
// 32-bit Thumb

// Maps the 32-bit Thumb data-processing opcodes onto the ARM ones.
static const int8_t kThumbToARMOpcode[16] = {
  0,  // AND / TST
  14, // BIC
  12, // ORR / MOV
  -1, // ORN / MVN
  1,  // EOR / TEQ
  -1, -1, -1,
  4,  // ADD / CMN
  -1,
  5,  // ADC
  6,  // SBC
  -1,
  2,  // SUB / CMP
  3,  // RSB
  -1};

U ARMInstructionSetSimulator::thumb2DataProcessingModifiedImmediate(U op, U s, U rn, U rd, U imm12)
{
  int carry;
  const uint32_t value = thumbExpandImmediate(imm12, carry);
  // A negative carry means the expansion produced none, so the current C is passed on and survives
  // a flag-setting logical operation.
  thumb2Operation(op, s, rn, rd, value, carry < 0 ? carryFlag() : (uint32_t)carry);
  return 1;
}

U ARMInstructionSetSimulator::thumb2AddSubtractWide(U subtract, U bits5_4, U rn, U rd, U imm12)
{
  // With Rn 15 this forms a PC-relative address, which is based on the word-aligned PC. No flags
  // are set.
  const uint32_t base = rn == 15 ? pcAligned() : R(rn);
  if (subtract && bits5_4 == 2)
    W(rd, base - imm12);
  else
    W(rd, base + imm12);
  return 1;
}

U ARMInstructionSetSimulator::thumb2MoveWide(U top, U, U rd, U imm16)
{
  return armMoveWide(top, rd, imm16);
}

// The meaning of bits4_0 changes with op: the saturation limit for 0, 1, 4 and 5, the width minus
// 1 for the extracts 2 and 6, and the top bit for the insert 3. Op 6 with imm5 8 and bits4_0 7
// extracts bits 15:8, zero-extended.
U ARMInstructionSetSimulator::thumb2SaturateBitField(U op, U rn, U rd, U imm5, U bits4_0)
{
  switch (op) {
  case 0: return saturate(0, bits4_0, rd, imm5, 0, rn);
  case 1:
    // A right shift by 0 has no use in the saturate form, so that encoding selects the saturation
    // of two halfwords instead.
    if (imm5 == 0)
      return saturate16(0, bits4_0 & 15, rd, rn);
    return saturate(0, bits4_0, rd, imm5, 1, rn);
  case 2: return bitFieldExtract(0, bits4_0, rd, imm5, rn);
  case 3: return bitFieldInsert(bits4_0, rd, imm5, rn);
  case 4: return saturate(1, bits4_0, rd, imm5, 0, rn);
  case 5:
    if (imm5 == 0)
      return saturate16(1, bits4_0 & 15, rd, rn);
    return saturate(1, bits4_0, rd, imm5, 1, rn);
  case 6: return bitFieldExtract(1, bits4_0, rd, imm5, rn);
  default: return thumb2Undefined();
  }
}

U ARMInstructionSetSimulator::thumb2DataProcessingShiftedRegister(U op, U s, U rn, U rd, U imm5, U shiftType,
                                                                  U rm)
{
  // Op 6 without S is the halfword pack, where the upper shift-type bit selects the top-bottom
  // form. With S it falls through to thumb2Operation, whose table has no entry for 6, and becomes
  // undefined.
  if (op == 6 && !s)
    return packHalfword(rn, rd, imm5, (shiftType >> 1) & 1, rm);
  uint32_t carry = carryFlag();
  const uint32_t value = shiftImmediate(R(rm), shiftType, imm5, carry);
  thumb2Operation(op, s, rn, rd, value, carry);
  return 1;
}

// The operations of the modified-immediate and shifted-register forms.
void ARMInstructionSetSimulator::thumb2Operation(uint32_t op, uint32_t s, uint32_t rn, uint32_t rd, uint32_t operand,
                                                 uint32_t carry)
{
  // ARM has no OR-NOT opcode, so this one is computed here and never reaches dataOperation. An Rn
  // of 15 stands for a zero first operand, leaving plain ~operand.
  if (op == 3) {
    // ORN, MVN when Rn is 15.
    const uint32_t r = (rn == 15 ? 0 : R(rn)) | ~operand;
    W(rd, r);
    if (s)
      setNZC(r, carry);
    return;
  }
  const int arm = kThumbToARMOpcode[op & 15];
  if (arm < 0) {
    thumb2Undefined();
    return;
  }
  uint32_t opcode = (uint32_t)arm;
  // Rd 15 with S encodes the forms that keep only the flags: AND becomes TST (8), EOR TEQ (9), ADD
  // CMN (11) and SUB CMP (10). Without the change the result would be aimed at PC.
  if (rd == 15 && s) {
    if (op == 0)
      opcode = 8;
    else if (op == 4)
      opcode = 9;
    else if (op == 8)
      opcode = 11;
    else if (op == 13)
      opcode = 10;
  }
  // ORR with Rn 15 has no first operand and is a move; left as ORR it would mix PC into the
  // result.
  if (op == 2 && rn == 15)
    opcode = 13;
  dataOperation(opcode, s, rn, rd, operand, carry, false);
}

U ARMInstructionSetSimulator::thumb2ShiftRegister(U type, U s, U rn, U rd, U, U rm)
{
  uint32_t carry = carryFlag();
  // Only the low byte of Rm counts, so 0x104 shifts by 4. The carry starts as the present C, which
  // a shift by 0 keeps.
  const uint32_t r = shiftRegister(R(rn), type, R(rm) & 0xFF, carry);
  W(rd, r);
  if (s)
    setNZC(r, carry);
  return 1;
}

U ARMInstructionSetSimulator::thumb2Divide(U isUnsigned, U rn, U rd, U rm)
{
  // The shared hook takes a signed flag, the reverse of this one, and wants the divisor before the
  // dividend.
  return armDivide(isUnsigned ? 0 : 1, rd, rm, rn);
}

U ARMInstructionSetSimulator::thumb2LoadStoreLiteral(U isSigned, U u, U size, U l, U rt, U imm12)
{
  const uint32_t base = pcAligned();
  singleTransfer(l, size, isSigned, u ? base + imm12 : base - imm12, rt);
  return 1;
}

U ARMInstructionSetSimulator::thumb2LoadStoreImmediate12(U isSigned, U size, U l, U rn, U rt, U imm12)
{
  singleTransfer(l, size, isSigned, R(rn) + imm12, rt);
  return 1;
}

U ARMInstructionSetSimulator::thumb2LoadStoreNegativeImmediate8(U isSigned, U size, U l, U rn, U rt, U imm8)
{
  singleTransfer(l, size, isSigned, R(rn) - imm8, rt);
  return 1;
}

U ARMInstructionSetSimulator::thumb2LoadStoreUnprivileged(U isSigned, U size, U l, U rn, U rt, U imm8)
{
  singleTransfer(l, size, isSigned, R(rn) + imm8, rt);
  return 1;
}

U ARMInstructionSetSimulator::thumb2LoadStorePostIndexed(U isSigned, U size, U l, U rn, U rt, U u, U imm8)
{
  // The old base is saved first: it is the address of the access, and the writeback is computed
  // from it whatever the transfer does to the registers.
  const uint32_t base = R(rn);
  singleTransfer(l, size, isSigned, base, rt);
  W(rn, u ? base + imm8 : base - imm8);
  return 1;
}

// The updated address serves both the access and the writeback. A single-register push is this
// form: with R13 at 0x1000, u 0 and imm8 4, the word goes to 0xFFC and R13 becomes 0xFFC.
U ARMInstructionSetSimulator::thumb2LoadStorePreIndexed(U isSigned, U size, U l, U rn, U rt, U u, U imm8)
{
  const uint32_t address = u ? R(rn) + imm8 : R(rn) - imm8;
  singleTransfer(l, size, isSigned, address, rt);
  W(rn, address);
  return 1;
}

U ARMInstructionSetSimulator::thumb2LoadStoreRegister(U isSigned, U size, U l, U rn, U rt, U shift, U rm)
{
  singleTransfer(l, size, isSigned, R(rn) + (R(rm) << shift), rt);
  return 1;
}

// Preloads are only hints to the memory system, so they do not even compute an address.
U ARMInstructionSetSimulator::thumb2PreloadLiteral(U, U, U) { return 1; }
U ARMInstructionSetSimulator::thumb2PreloadImmediate12(U, U, U) { return 1; }
U ARMInstructionSetSimulator::thumb2PreloadNegativeImmediate8(U, U, U) { return 1; }
U ARMInstructionSetSimulator::thumb2PreloadRegister(U, U, U, U) { return 1; }

U ARMInstructionSetSimulator::thumb2LoadStoreDual(U p, U u, U w, U l, U rn, U rt, U rt2, U imm8)
{
  const uint32_t base = rn == 15 ? pcAligned() : R(rn);
  const uint32_t offsetAddress = u ? base + imm8 * 4 : base - imm8 * 4;
  // Without p the access uses the unmodified base while writeback still gets the offset address.
  // With base 0x2000, imm8 2 and u 0, p set uses 0x1FF8 and 0x1FFC; p clear uses 0x2000 and
  // 0x2004, and w then leaves 0x1FF8 in Rn.
  const uint32_t address = p ? offsetAddress : base;
  if (w)
    W(rn, offsetAddress);
  if (l) {
    const uint32_t v1 = readWord(address);
    const uint32_t v2 = readWord(address + 4);
    W(rt, v1);
    W(rt2, v2);
  } else {
    writeWord(address, R(rt));
    writeWord(address + 4, R(rt2));
  }
  return 1;
}

U ARMInstructionSetSimulator::thumb2LoadStoreExclusive(U l, U rn, U rt, U rd, U imm8)
{
  const uint32_t address = R(rn) + imm8 * 4;
  if (l) {
    W(rt, readWord(address));
    exclusiveLoaded(address);
  } else {
    // The test is made before exclusiveStored closes the monitor. After a load-exclusive at 0x100,
    // a store-exclusive to 0x104 writes nothing, puts 1 in Rd and closes the monitor, so a retry
    // has to start again from the load.
    const bool passes = exclusivePasses(address);
    if (passes)
      writeWord(address, R(rt));
    exclusiveStored(rd, passes);
  }
  return 1;
}

U ARMInstructionSetSimulator::thumb2LoadStoreExclusiveOther(U l, U rn, U rt, U bits11_8, U op, U bits3_0)
{
  const uint32_t base = rn == 15 ? R(15) : R(rn);
  switch (op) {
  // Table branches: the entry is a forward distance in halfwords from PC, so a byte entry of 6
  // moves PC on by 12. Entries are unsigned, so these branches never go backwards.
  case 0: W(15, R(15) + 2 * readByte(base + R(bits3_0))); break;
  case 1: W(15, R(15) + 2 * readHalfword(base + 2 * R(bits3_0))); break;
  case 4:
  case 5:
  case 7:
    if (l) {
      // Op picks the width: 4 a byte, 5 a halfword, 7 a pair of words with bits11_8 as the second
      // register. For a pair the monitor records just the first address.
      if (op == 4) {
        W(rt, readByte(base));
      } else if (op == 5) {
        W(rt, readHalfword(base));
      } else {
        W(rt, readWord(base));
        W(bits11_8, readWord(base + 4));
      }
      exclusiveLoaded(base);
    } else {
      const bool passes = exclusivePasses(base);
      if (passes) {
        if (op == 4) {
          writeByte(base, R(rt) & 0xFF);
        } else if (op == 5) {
          writeHalfword(base, R(rt) & 0xFFFF);
        } else {
          writeWord(base, R(rt));
          writeWord(base + 4, R(bits11_8));
        }
      }
      exclusiveStored(bits3_0, passes);
    }
    break;
  default: break;
  }
  return 1;
}

U ARMInstructionSetSimulator::thumb2LoadStoreMultiple(U decrementBefore, U, U w, U l, U rn, U p, U m,
                                                      U registerList)
{
  // Rebuilds a 16-bit register list: bits 0 to 12 are kept, p becomes PC (bit 15) and m LR (bit
  // 14), and R13 is masked out. A list of 0x10 with p 1 and m 0 gives 0x8010, which is r4 and PC.
  const uint32_t list = (registerList & 0x1FFF) | (p << 15) | (m << 14);
  if (decrementBefore)
    return armLoadStoreMultiple(1, 0, 0, w, l, rn, list);
  return armLoadStoreMultiple(0, 1, 0, w, l, rn, list);
}

U ARMInstructionSetSimulator::thumb2ReturnFromException(U bit8, U w, U rn)
{
  // bit 8 set: increment after (RFEIA); clear: decrement before (RFEDB).
  return bit8 ? armReturnFromException(0, 1, w, rn) : armReturnFromException(1, 0, w, rn);
}

U ARMInstructionSetSimulator::thumb2StoreReturnState(U bit8, U w, U, U mode)
{
  // Bit 8 selects the direction as in thumb2ReturnFromException, so a frame stored with it clear
  // (decrement before) is taken back by a return with it set (increment after).
  return bit8 ? armStoreReturnState(0, 1, w, mode) : armStoreReturnState(1, 0, w, mode);
}

U ARMInstructionSetSimulator::thumb2Branch(U offset)
{
  W(15, R(15) + offset);
  return 1;
}

U ARMInstructionSetSimulator::thumb2BranchLink(U offset)
{
  const uint32_t target = R(15) + offset;
  W(14, nextInstructionAddress() | 1);
  W(15, target);
  return 1;
}

U ARMInstructionSetSimulator::thumb2BranchLinkExchange(U offset)
{
  // The destination is ARM code, so the offset is applied to the aligned PC: 0x8006 with offset
  // 0x100 gives 0x8104. It is computed before setThumb(0), while PC still reads as it does in
  // Thumb state.
  const uint32_t target = pcAligned() + offset;
  W(14, nextInstructionAddress() | 1);
  setThumb(0);
  W(15, target);
  return 1;
}

U ARMInstructionSetSimulator::thumb2ConditionalBranch(U cond, U offset)
{
  if (conditionPassed(cond))
    W(15, R(15) + offset);
  return 1;
}

U ARMInstructionSetSimulator::thumb2SecureMonitorCall(U)
{
  secureMonitorCall();
  return 1;
}

U ARMInstructionSetSimulator::thumb2ChangeProcessorState(U imod, U m, U a, U i, U f, U mode)
{
  return armChangeProcessorState(imod, m, a, i, f, mode);
}

// There is no Jazelle state to enter here; the instruction acts as an ordinary branch and
// exchange.
U ARMInstructionSetSimulator::thumb2BranchExchangeJazelle(U rm)
{
  branchExchange(R(rm));
  return 1;
}

U ARMInstructionSetSimulator::thumb2ExceptionReturn(U rn, U imm8)
{
  // The order matters: Rn is usually the banked LR of the exception mode, so it must be read
  // before restoreCPSR changes mode. alignPC comes last, because the restored status decides
  // between ARM and Thumb, whose alignments differ.
  W(15, R(rn) - imm8);
  restoreCPSR();
  alignPC();
  return 1;
}

U ARMInstructionSetSimulator::thumb2Undefined()
{
  undefinedInstruction();
  return 1;
}

// This core treats the instruction as undefined, and testTarget likewise; both are virtual, so a
// derived machine can give them a meaning.
U ARMInstructionSetSimulator::secureGateway()
{
  undefinedInstruction();
  return 1;
}

U ARMInstructionSetSimulator::testTarget(U, U, U, U)
{
  undefinedInstruction();
  return 1;
}

U ARMInstructionSetSimulator::loadAcquireStoreRelease(U l, U op, U bits3_0, U rt, U rn)
{
  const uint32_t address = R(rn);
  const uint32_t size = (op & 3) == 0 ? 0 : ((op & 3) == 1 ? 1 : 2);
  // Op 12 and above are the exclusive forms, the low two bits of op giving the size: 9 is a plain
  // halfword and 13 an exclusive one. A failed exclusive store skips the transfer but still
  // reports status 1 in the register named by bits3_0.
  if (op >= 12 && !l) {
    const bool passes = exclusivePasses(address);
    if (passes)
      singleTransfer(l, size, 0, address, rt);
    exclusiveStored(bits3_0, passes);
    return 1;
  }
  singleTransfer(l, size, 0, address, rt);
  if (op >= 12)
    exclusiveLoaded(address);
  return 1;
}
