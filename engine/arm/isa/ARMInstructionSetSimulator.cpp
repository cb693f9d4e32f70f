/*
 * Carries out decoded ARM and 32-bit Thumb instructions against simulated registers, status flags,
 * memory and coprocessors. The handlers receive the already extracted bit fields, read their
 * operands, compute, and write back registers and flags; they return 1 even when an instruction
 * has no effect. Data processing funnels into dataOperation, most single transfers into
 * singleTransfer, and loads of the PC into loadPC, so flag and state-switch rules live in few
 * places. conditionPassed and currentCondition are the exceptions to the return rule: they yield a
 * condition result or code and maintain the IT-block state. Because operands may name the same
 * register, the order of reads and writes inside a handler matters.
 */
#include "ARMInstructionSetSimulator.h"

#include "ARMRegisters.h"
#include "SimulatorArithmetic.h"

using namespace simarith;

// Starts outside any IT block and with the last condition counted as passed; currentCondition and
// conditionPassed update these two fields afterwards.
ARMInstructionSetSimulator::ARMInstructionSetSimulator(int architecture_, int coreType_)
  : ARMInstructionSetDecoder(architecture_, coreType_), inITBlock(0), lastConditionPassed(1)
{
}

ARMInstructionSetSimulator::~ARMInstructionSetSimulator() = default;

typedef ARMInstructionSetSimulator::U U;

// ---------------------------------------------------------------------------
// Shared helpers

uint32_t ARMInstructionSetSimulator::thumbExpandImmediate(uint32_t imm12, int &carry)
{
  const uint32_t imm8 = imm12 & 0xFF;
  // When the top two bits are zero, the byte is replicated rather than rotated. A carry of -1
  // tells the caller that the expansion produces no carry, so it has to keep the current one.
  if ((imm12 >> 10) == 0) {
    carry = -1;
    switch ((imm12 >> 8) & 3) {
    case 0: return imm8;
    case 1: return imm8 | (imm8 << 16);
    case 2: return (imm8 << 8) | (imm8 << 24);
    default: return imm8 | (imm8 << 8) | (imm8 << 16) | (imm8 << 24);
    }
  }
  // The rotated form has an implied top bit, hence the 0x80, and its rotation is 8 to 31 for a
  // 12-bit input. For example, imm12 0x4FF gives 0xFF rotated right by 9, which is 0x7F800000 with
  // carry 0.
  const uint32_t value = rotateRight32(0x80 | (imm12 & 0x7F), imm12 >> 7);
  carry = (int)(value >> 31);
  return value;
}

// Value written to memory when the PC is the register being stored: 4 bytes past the instruction
// in Thumb state, 12 in ARM state. singleTransfer and armLoadStoreMultiple both rely on it.
uint32_t ARMInstructionSetSimulator::storedPC()
{
  return currentInstructionAddress() + (isThumb() ? 4 : 12);
}

// Replaces the top four status bits and keeps the other 28. Each argument must be exactly 0 or 1,
// since a larger value would spill into neighbouring bits.
void ARMInstructionSetSimulator::setFlagsThroughInterface(uint32_t n, uint32_t z, uint32_t c, uint32_t v)
{
  const uint32_t cpsr = readCPSR() & 0x0FFFFFFFu;
  writeCPSR(cpsr | (n << 31) | (z << 30) | (c << 29) | (v << 28));
}

void ARMInstructionSetSimulator::setNZCThroughInterface(uint32_t result, uint32_t c)
{
  // The mask keeps bit 28, so overflow survives a logical operation while N, Z and C are replaced.
  const uint32_t cpsr = readCPSR() & 0x1FFFFFFFu;
  writeCPSR(cpsr | (result & 0x80000000u) | ((result == 0) << 30) | (c << 29));
}

// Bit 0 of the target selects Thumb state and is then removed from the address. The state is
// switched before the PC is written.
void ARMInstructionSetSimulator::branchExchange(uint32_t value)
{
  setThumb(value & 1);
  W(15, value & ~1u);
}

void ARMInstructionSetSimulator::loadPC(uint32_t value)
{
  // On v4T a load into the PC does not change state, so the address is only aligned for the
  // current one. On the other architectures bit 0 of the loaded value chooses the state through
  // branchExchange.
  if (architecture == v4T) {
    W(15, value & (isThumb() ? ~1u : ~3u));
    return;
  }
  branchExchange(value);
}

uint32_t ARMInstructionSetSimulator::loadWordRotated(uint32_t address)
{
  // These two architectures read the aligned word and rotate the addressed byte to the bottom.
  // With 0x44332211 at 0x1000, a load from 0x1001 gives 0x11443322. Other architectures pass the
  // unaligned address on to readWord.
  if (architecture == v4T || architecture == v5TE) {
    const uint32_t word = readWord(address & ~3u);
    return rotateRight32(word, 8 * (address & 3));
  }
  return readWord(address);
}

// Common core of the data-processing handlers, which prepare the second operand b and its shifter
// carry beforehand. Subtractions are done as a + ~b + 1, so carry means "no borrow": 5 - 3 gives 2
// with carry 1, and 3 - 5 gives 0xFFFFFFFE with carry 0.
void ARMInstructionSetSimulator::dataOperation(uint32_t opcode, uint32_t s, uint32_t rn, uint32_t rd,
                                               uint32_t b, uint32_t shifterCarry, bool armState)
{
  // Opcodes 13 and 15 (move and move-not) have no first operand, so rn is not read for them.
  const uint32_t a = (opcode == 13 || opcode == 15) ? 0 : R(rn);
  // Logical operations keep the shifter carry in c; the arithmetic cases overwrite both c and v.
  uint32_t result = 0, c = shifterCarry, v = overflowFlag();
  bool logical = true, write = true;
  switch (opcode) {
  case 0: result = a & b; break;
  case 1: result = a ^ b; break;
  case 2: result = addWithCarry(a, ~b, 1, c, v); logical = false; break;
  case 3: result = addWithCarry(b, ~a, 1, c, v); logical = false; break;
  case 4: result = addWithCarry(a, b, 0, c, v); logical = false; break;
  case 5: result = addWithCarry(a, b, carryFlag(), c, v); logical = false; break;
  case 6: result = addWithCarry(a, ~b, carryFlag(), c, v); logical = false; break;
  case 7: result = addWithCarry(b, ~a, carryFlag(), c, v); logical = false; break;
  case 8: result = a & b; write = false; break;
  case 9: result = a ^ b; write = false; break;
  case 10: result = addWithCarry(a, ~b, 1, c, v); logical = false; write = false; break;
  case 11: result = addWithCarry(a, b, 0, c, v); logical = false; write = false; break;
  case 12: result = a | b; break;
  case 13: result = b; break;
  case 14: result = a & ~b; break;
  default: result = ~b; break;
  }
  // With the PC as destination the flags are never taken from the result. In ARM state the s bit
  // instead means an exception return, which restores the saved status. The PC is aligned after
  // that, because the restored status may have changed the instruction set state.
  if (write && rd == 15) {
    W(15, result);
    if (s && armState) {
      restoreCPSR();
      alignPC();
    }
    return;
  }
  if (write)
    W(rd, result);
  // Compare and test opcodes reach this point with write false, so setting flags is their sole
  // effect here.
  if (s) {
    if (logical)
      setNZC(result, c);
    else
      setFlags(result >> 31, result == 0, c, v);
  }
}

// Moves a byte (size 0), halfword (size 1) or word (any other size). Word loads are not rotated
// here, which is why the ARM word-load handlers call loadWordRotated themselves. The isSigned
// argument has no effect on words or stores.
void ARMInstructionSetSimulator::singleTransfer(uint32_t load, uint32_t size, uint32_t isSigned, uint32_t address,
                                                uint32_t rt)
{
  if (!load) {
    const uint32_t value = rt == 15 ? storedPC() : R(rt);
    if (size == 0)
      writeByte(address, value & 0xFF);
    else if (size == 1)
      writeHalfword(address, value & 0xFFFF);
    else
      writeWord(address, value);
    return;
  }
  uint32_t value;
  if (size == 0) {
    value = readByte(address);
    if (isSigned)
      value = signExtend32(value, 8);
  } else if (size == 1) {
    value = readHalfword(address);
    if (isSigned)
      value = signExtend32(value, 16);
  } else {
    value = readWord(address);
  }
  // A loaded PC must go through loadPC so that the architecture's alignment and state-switch rules
  // apply.
  if (rt == 15) {
    loadPC(value);
  } else {
    W(rt, value);
  }
}

// ---------------------------------------------------------------------------
// ARM data transfer and data processing

U ARMInstructionSetSimulator::armLoadStoreImmediate(U p, U u, U b, U w, U l, U rn, U rt, U imm12)
{
  const uint32_t base = R(rn);
  const uint32_t offsetAddress = u ? base + imm12 : base - imm12;
  const uint32_t address = p ? offsetAddress : base;
  // Post-indexed forms (p = 0) always update the base, whatever w says. The update comes before
  // the load result is written, so when rt and rn are the same register the loaded value is what
  // remains.
  if (!p || w)
    W(rn, offsetAddress);
  if (l && !b) {
    const uint32_t value = loadWordRotated(address);
    if (rt == 15)
      loadPC(value);
    else
      W(rt, value);
    return 1;
  }
  singleTransfer(l, b ? 0 : 2, 0, address, rt);
  return 1;
}

U ARMInstructionSetSimulator::armLoadStoreRegister(U p, U u, U b, U w, U l, U rn, U rt, U shiftAmount,
                                                   U shiftType, U rm)
{
  // The carry is needed as input for a rotate through carry. The carry that comes out is dropped,
  // since address calculation does not change the flags.
  uint32_t carry = carryFlag();
  const uint32_t offset = shiftImmediate(R(rm), shiftType, shiftAmount, carry);
  const uint32_t base = R(rn);
  const uint32_t offsetAddress = u ? base + offset : base - offset;
  const uint32_t address = p ? offsetAddress : base;
  if (!p || w)
    W(rn, offsetAddress);
  if (l && !b) {
    const uint32_t value = loadWordRotated(address);
    if (rt == 15)
      loadPC(value);
    else
      W(rt, value);
    return 1;
  }
  singleTransfer(l, b ? 0 : 2, 0, address, rt);
  return 1;
}

// The 24-bit offset counts words and is signed: 0xFFFFFE is -2, which moves the target 8 bytes
// below pc. The pc is read once, before the link register is written.
U ARMInstructionSetSimulator::armBranch(U link, U imm24)
{
  const uint32_t pc = R(15);
  if (link)
    W(14, pc - 4);
  W(15, pc + (signExtend32(imm24, 24) << 2));
  return 1;
}

// Registers go to ascending addresses in ascending number order, whichever direction the base
// moves. For the decrementing forms the lowest address is therefore worked out first: with base
// 0x1000 and three registers, decrement-before starts at 0xFF4 and decrement-after at 0xFF8, and
// both leave the base at 0xFF4.
U ARMInstructionSetSimulator::armLoadStoreMultiple(U p, U u, U s, U w, U l, U rn, U registerList)
{
  registerList &= 0xFFFF;
  const uint32_t n = (uint32_t)__builtin_popcount(registerList);
  const uint32_t base = R(rn);
  uint32_t address;
  if (u)
    address = p ? base + 4 : base;
  else
    address = p ? base - 4 * n : base - 4 * n + 4;
  const uint32_t newBase = u ? base + 4 * n : base - 4 * n;
  const bool baseInList = (registerList >> rn) & 1;
  // A base that is also in the list is not updated yet. For a load the loaded value stays in it;
  // for a store the update waits until the loop has read the old value.
  if (w && !baseInList)
    W(rn, newBase);
  // The s bit has two meanings. In a load that includes the PC it requests an exception return;
  // otherwise it makes the transfer bypass the current mode's banking, passed on as banked = 0.
  const bool userBank = s && !(l && (registerList & 0x8000));
  const uint32_t banked = userBank ? 0 : 1;
  for (uint32_t i = 0; i < 16; ++i) {
    if (!((registerList >> i) & 1))
      continue;
    if (l) {
      const uint32_t value = readWord(address);
      if (i == 15) {
        if (s) {
          // The status is restored first because the Thumb bit it brings back decides how the
          // loaded PC is aligned.
          restoreCPSR();
          W(15, value & (isThumb() ? ~1u : ~3u));
        } else {
          loadPC(value);
        }
      } else {
        writeRegister(i, value, banked);
      }
    } else {
      writeWord(address, i == 15 ? storedPC() : readRegister(i, banked));
    }
    address += 4;
  }
  // A store with the base in the list still moves the base: the stored
  // values were read before the write-back.
  if (w && baseInList && !l)
    W(rn, newBase);
  return 1;
}

U ARMInstructionSetSimulator::armDataProcessingImmediate(U opcode, U s, U rn, U rd, U rotate, U imm8)
{
  const uint32_t value = rotateRight32(imm8, 2 * rotate);
  // An unrotated immediate leaves the carry flag as it was. Otherwise carry is the top bit of the
  // value: imm8 0xFF with rotate 4 turns right by 8, giving 0xFF000000 and carry 1.
  const uint32_t carry = rotate ? value >> 31 : carryFlag();
  dataOperation(opcode, s, rn, rd, value, carry, true);
  return 1;
}

U ARMInstructionSetSimulator::armDataProcessingShiftImmediate(U opcode, U s, U rn, U rd, U shiftAmount,
                                                              U shiftType, U rm)
{
  uint32_t carry = carryFlag();
  const uint32_t value = shiftImmediate(R(rm), shiftType, shiftAmount, carry);
  dataOperation(opcode, s, rn, rd, value, carry, true);
  return 1;
}

U ARMInstructionSetSimulator::armDataProcessingShiftRegister(U opcode, U s, U rn, U rd, U rs, U shiftType, U rm)
{
  uint32_t carry = carryFlag();
  // Only the low byte of the shift register counts, so the amount can be 0 to 255 and
  // shiftRegister has to deal with amounts of 32 and more.
  const uint32_t value = shiftRegister(R(rm), shiftType, R(rs) & 0xFF, carry);
  dataOperation(opcode, s, rn, rd, value, carry, true);
  return 1;
}

U ARMInstructionSetSimulator::armSwap(U byte, U rn, U rt, U rt2)
{
  const uint32_t address = R(rn);
  const uint32_t temp = byte ? readByte(address) : loadWordRotated(address);
  if (byte)
    writeByte(address, R(rt2) & 0xFF);
  else
    writeWord(address, R(rt2));
  // Written last, so that the old memory value cannot overwrite the value to be stored when rt and
  // rt2 are the same register, or the address when rt is rn.
  W(rt, temp);
  return 1;
}

// An odd op is a load and an even op a store; the remaining bits pick word, doubleword, byte or
// halfword. The address is read up front, because a load may overwrite rn before exclusiveLoaded
// needs the address.
U ARMInstructionSetSimulator::armExclusive(U op, U rn, U bits15_12, U bits3_0)
{
  const uint32_t address = R(rn);
  if (op & 1) {
    switch (op) {
    case 1: W(bits15_12, readWord(address)); break;
    case 3:
      W(bits15_12, readWord(address));
      W((bits15_12 + 1) & 15, readWord(address + 4));
      break;
    case 5: W(bits15_12, readByte(address)); break;
    default: W(bits15_12, readHalfword(address)); break;
    }
    exclusiveLoaded(address);
    return 1;
  }
  // Memory is written only if the exclusive check passes, but exclusiveStored is told the outcome
  // either way, together with the number of the status register.
  const bool passes = exclusivePasses(address);
  if (passes) {
    switch (op) {
    case 0: writeWord(address, R(bits3_0)); break;
    case 2:
      writeWord(address, R(bits3_0));
      writeWord(address + 4, R((bits3_0 + 1) & 15));
      break;
    case 4: writeByte(address, R(bits3_0) & 0xFF); break;
    default: writeHalfword(address, R(bits3_0) & 0xFFFF); break;
    }
  }
  exclusiveStored(bits15_12, passes);
  return 1;
}

U ARMInstructionSetSimulator::armExtraLoadStore(U p, U u, U immediate, U w, U l, U rn, U rt, U bits11_8, U op2,
                                                U bits3_0)
{
  const uint32_t offset = immediate ? (bits11_8 << 4) | bits3_0 : R(bits3_0);
  const uint32_t base = R(rn);
  const uint32_t offsetAddress = u ? base + offset : base - offset;
  const uint32_t address = p ? offsetAddress : base;
  if (!p || w)
    W(rn, offsetAddress);
  // The l bit does not separate loads from stores for op2 values 2 and 3. With l clear, 2 loads a
  // register pair and 3 stores one; with l set they are the signed byte and signed halfword loads.
  switch (op2) {
  case 1: singleTransfer(l, 1, 0, address, rt); break;
  case 2:
    if (l) {
      singleTransfer(1, 0, 1, address, rt);
    } else {
      W(rt, readWord(address));
      W((rt + 1) & 15, readWord(address + 4));
    }
    break;
  default:
    if (l) {
      singleTransfer(1, 1, 1, address, rt);
    } else {
      writeWord(address, R(rt));
      writeWord(address + 4, R((rt + 1) & 15));
    }
    break;
  }
  return 1;
}

U ARMInstructionSetSimulator::armMoveFromStatus(U r, U rd)
{
  // The mask hides the execution state bits of the current status: Thumb (5), Jazelle (24) and the
  // IT bits (10 to 15, 25 and 26). A saved status is returned whole.
  W(rd, r ? readSPSR(currentMode()) : readCPSR() & 0xF8FF03DFu);
  return 1;
}

// Widens each of four mask bits to a full byte, so a mask of 9 becomes 0xFF0000FF.
static uint32_t byteMask(uint32_t mask)
{
  return ((mask & 1) ? 0xFFu : 0) | ((mask & 2) ? 0xFF00u : 0) | ((mask & 4) ? 0xFF0000u : 0) |
         ((mask & 8) ? 0xFF000000u : 0);
}

// Shared by both status-write handlers; only the bytes named in the mask change. Modes 16 (user)
// and 31 (system) have no saved status, so a write to it is ignored there.
static void moveToStatus(ARMInstructionSetSimulator &s, uint32_t r, uint32_t mask, uint32_t value)
{
  const int mode = s.currentMode();
  if (r) {
    if (mode == 16 || mode == 31)
      return;
    const uint32_t m = byteMask(mask);
    s.writeSPSR(mode, (s.readSPSR(mode) & ~m) | (value & m));
    return;
  }
  // User mode may change only the top byte, which holds the flags; the other mask bits are dropped
  // silently.
  uint32_t m = byteMask(mode == 16 ? (mask & 8) : mask);
  s.writeCPSR((s.readCPSR() & ~m) | (value & m));
}

U ARMInstructionSetSimulator::armMoveToStatusImmediate(U r, U mask, U rotate, U imm8)
{
  moveToStatus(*this, r, mask, rotateRight32(imm8, 2 * rotate));
  return 1;
}

U ARMInstructionSetSimulator::armMoveToStatusRegister(U r, U mask, U rm)
{
  moveToStatus(*this, r, mask, R(rm));
  return 1;
}

U ARMInstructionSetSimulator::armBranchExchange(U kind, U rm)
{
  // The target is read before the link register is written, since rm may itself be register 14.
  const uint32_t target = R(rm);
  if (kind == 3)
    W(14, nextInstructionAddress());
  branchExchange(target);
  return 1;
}

U ARMInstructionSetSimulator::armBranchLinkExchangeImmediate(U h, U imm24)
{
  // Both the pc and the return address are taken before the switch to Thumb, so they belong to the
  // calling ARM code. The h bit adds 2, allowing a target on a halfword boundary.
  const uint32_t pc = R(15);
  W(14, nextInstructionAddress());
  setThumb(1);
  W(15, pc + (signExtend32(imm24, 24) << 2) + h * 2);
  return 1;
}

// ---------------------------------------------------------------------------
// Coprocessors

U ARMInstructionSetSimulator::coprocessorLoadStore(U, U p, U u, U n, U w, U l, U rn, U crd, U coprocessor, U imm8)
{
  const uint32_t base = R(rn) & ~3u;
  const uint32_t offsetAddress = u ? base + imm8 * 4 : base - imm8 * 4;
  uint32_t address = p ? offsetAddress : base;
  // The coprocessor's checks (a refused transfer, a disabled unit) come
  // before any effect of the instruction, the write-back too.
  if (!beginTransfer(p, u, n, w, l, crd, coprocessor, imm8))
    return 1;
  // Write-back depends on w alone here, unlike the ordinary post-indexed loads and stores, which
  // update the base without it.
  if (w)
    W(rn, offsetAddress);
  // Bounded by the largest transfer a coprocessor can ask for.
  for (int guard = 0; guard < 256; ++guard) {
    // At least one word is always moved, and transferWord says after each whether another follows.
    // A load reads memory before handing the word over; a store asks the coprocessor for the word
    // first, then writes it.
    uint32_t word = 0;
    int more;
    if (l) {
      word = readWord(address);
      more = transferWord(word);
    } else {
      more = transferWord(word);
      writeWord(address, word);
    }
    address += 4;
    if (!more)
      break;
  }
  return 1;
}

U ARMInstructionSetSimulator::coprocessorTransferTwo(U, U l, U rt2, U rt, U coprocessor, U opc1, U crm)
{
  if (l) {
    uint32_t v2 = 0, v1 = 0;
    // If the coprocessor reports failure, neither destination register is touched.
    if (moveFromCoprocessorDual(v2, v1, coprocessor, opc1, crm)) {
      W(rt, v1);
      W(rt2, v2);
    }
  } else {
    moveToCoprocessorDual(R(rt2), R(rt), coprocessor, opc1, crm);
  }
  return 1;
}

U ARMInstructionSetSimulator::coprocessorDataOperation(U unconditional, U opc1, U crn, U crd, U coprocessor, U opc2,
                                                       U crm)
{
  if (unconditional)
    unconditionalDataProcessing(opc1, crn, crd, coprocessor, opc2, crm);
  else
    dataProcessing(opc1, crn, crd, coprocessor, opc2, crm);
  return 1;
}

// Coprocessors 10 and 11 have no unconditional form here and raise the undefined instruction; the
// others are treated like the conditional form.
void ARMInstructionSetSimulator::unconditionalDataProcessing(uint32_t opc1, uint32_t crn, uint32_t crd,
                                                             uint32_t coprocessor, uint32_t opc2, uint32_t crm)
{
  if (coprocessor == 10 || coprocessor == 11)
    undefinedInstruction();
  else
    dataProcessing(opc1, crn, crd, coprocessor, opc2, crm);
}

U ARMInstructionSetSimulator::coprocessorTransfer(U, U opc1, U l, U crn, U rt, U coprocessor, U opc2, U crm)
{
  if (!l) {
    moveToCoprocessor(opc1, crn, R(rt), coprocessor, opc2, crm);
    return 1;
  }
  uint32_t value = 0;
  if (!moveFromCoprocessor(opc1, crn, value, coprocessor, opc2, crm))
    return 1;
  // A transfer to register 15 does not branch: bits 31 to 28 of the value replace the condition
  // flags.
  if (rt == 15)
    writeCPSR((readCPSR() & 0x0FFFFFFFu) | (value & 0xF0000000u));
  else
    W(rt, value);
  return 1;
}

U ARMInstructionSetSimulator::countLeadingZeros(U rd, U rm)
{
  const uint32_t v = R(rm);
  // __builtin_clz is undefined for zero, so 32 is supplied explicitly.
  W(rd, v ? (uint32_t)__builtin_clz(v) : 32);
  return 1;
}

U ARMInstructionSetSimulator::armBreakpoint(U, U)
{
  // The PC is put back on the breakpoint instruction before breakpoint() runs, so it refers to
  // that instruction and not to a later one.
  W(15, currentInstructionAddress());
  breakpoint();
  return 1;
}

U ARMInstructionSetSimulator::armSecureMonitorCall(U)
{
  secureMonitorCall();
  return 1;
}

// ---------------------------------------------------------------------------
// Multiplies

U ARMInstructionSetSimulator::multiplyAccumulate(U s, U rd, U ra, U rm, U rn)
{
  const uint32_t r = R(rm) * R(rn) + R(ra);
  W(rd, r);
  // Multiplies change only N and Z; the current carry and overflow are passed back in to preserve
  // them.
  if (s)
    setFlags(r >> 31, r == 0, carryFlag(), overflowFlag());
  return 1;
}

U ARMInstructionSetSimulator::multiplySubtract(U rd, U ra, U rm, U rn)
{
  W(rd, R(ra) - R(rm) * R(rn));
  return 1;
}

U ARMInstructionSetSimulator::multiply(U s, U rd, U rm, U rn)
{
  const uint32_t r = R(rm) * R(rn);
  W(rd, r);
  if (s)
    setFlags(r >> 31, r == 0, carryFlag(), overflowFlag());
  return 1;
}

// Stores a 64-bit result as two registers and optionally sets N and Z from all 64 bits, leaving C
// and V alone. Callers compute r completely first, so an accumulator held in rdHi and rdLo is read
// before it is overwritten.
static void writeLong(ARMInstructionSetSimulator &sim, uint32_t s, uint32_t rdHi, uint32_t rdLo, uint64_t r)
{
  sim.writeRegister(rdLo, (uint32_t)r, 1);
  sim.writeRegister(rdHi, (uint32_t)(r >> 32), 1);
  if (s) {
    const uint32_t cpsr = sim.readCPSR() & 0x3FFFFFFFu;
    sim.writeCPSR(cpsr | ((uint32_t)(r >> 63) << 31) | ((r == 0) << 30));
  }
}

U ARMInstructionSetSimulator::signedMultiplyLong(U s, U rdHi, U rdLo, U rm, U rn)
{
  writeLong(*this, s, rdHi, rdLo, (uint64_t)((int64_t)(int32_t)R(rm) * (int64_t)(int32_t)R(rn)));
  return 1;
}

U ARMInstructionSetSimulator::signedMultiplyAccumulateLong(U s, U rdHi, U rdLo, U rm, U rn)
{
  const uint64_t acc = ((uint64_t)R(rdHi) << 32) | R(rdLo);
  writeLong(*this, s, rdHi, rdLo, acc + (uint64_t)((int64_t)(int32_t)R(rm) * (int64_t)(int32_t)R(rn)));
  return 1;
}

U ARMInstructionSetSimulator::unsignedMultiplyAccumulateAccumulateLong(U rdHi, U rdLo, U rm, U rn)
{
  // The sum cannot overflow: (2^32 - 1)^2 + 2 * (2^32 - 1) is exactly 2^64 - 1.
  const uint64_t r = (uint64_t)R(rm) * R(rn) + R(rdHi) + R(rdLo);
  writeLong(*this, 0, rdHi, rdLo, r);
  return 1;
}

U ARMInstructionSetSimulator::unsignedMultiplyLong(U s, U rdHi, U rdLo, U rm, U rn)
{
  writeLong(*this, s, rdHi, rdLo, (uint64_t)R(rm) * R(rn));
  return 1;
}

U ARMInstructionSetSimulator::unsignedMultiplyAccumulateLong(U s, U rdHi, U rdLo, U rm, U rn)
{
  const uint64_t acc = ((uint64_t)R(rdHi) << 32) | R(rdLo);
  writeLong(*this, s, rdHi, rdLo, acc + (uint64_t)R(rm) * R(rn));
  return 1;
}

// Picks the upper or lower 16 bits and sign-extends them, so 0x8000FFFF gives -32768 for the top
// half and -1 for the bottom.
static int32_t half(uint32_t v, uint32_t top)
{
  return top ? (int32_t)(int16_t)(v >> 16) : (int32_t)(int16_t)v;
}

U ARMInstructionSetSimulator::signedMultiplyAccumulateHalfwords(U rd, U ra, U rm, U mTop, U nTop, U rn)
{
  // The sum is formed in 64 bits so that leaving the 32-bit range can be detected. Overflow sets
  // the sticky Q flag, but the register gets the wrapped low word, not a saturated one.
  const int64_t r = (int64_t)half(R(rn), nTop) * half(R(rm), mTop) + (int64_t)(int32_t)R(ra);
  if (r != (int32_t)r)
    setQ(1);
  W(rd, (uint32_t)r);
  return 1;
}

U ARMInstructionSetSimulator::signedMultiplyAccumulateWordHalfword(U rd, U ra, U rm, U mTop, U rn)
{
  // The product has up to 48 significant bits; the shift keeps the upper 32. Only the later
  // addition can overflow and set Q.
  const int64_t product = ((int64_t)(int32_t)R(rn) * half(R(rm), mTop)) >> 16;
  const int64_t r = product + (int64_t)(int32_t)R(ra);
  if (r != (int32_t)r)
    setQ(1);
  W(rd, (uint32_t)r);
  return 1;
}

U ARMInstructionSetSimulator::signedMultiplyWordHalfword(U rd, U rm, U mTop, U rn)
{
  W(rd, (uint32_t)(((int64_t)(int32_t)R(rn) * half(R(rm), mTop)) >> 16));
  return 1;
}

U ARMInstructionSetSimulator::signedMultiplyAccumulateLongHalfwords(U rdHi, U rdLo, U rm, U mTop, U nTop, U rn)
{
  const uint64_t acc = ((uint64_t)R(rdHi) << 32) | R(rdLo);
  writeLong(*this, 0, rdHi, rdLo, acc + (uint64_t)(int64_t)(half(R(rn), nTop) * half(R(rm), mTop)));
  return 1;
}

U ARMInstructionSetSimulator::signedMultiplyHalfwords(U rd, U rm, U mTop, U nTop, U rn)
{
  W(rd, (uint32_t)(half(R(rn), nTop) * half(R(rm), mTop)));
  return 1;
}

// The two 16 x 16 products of the dual multiplies, Rm's halves swapped
// when exchange is set.
static void dualProducts(uint32_t n, uint32_t m, uint32_t exchange, int64_t &p1, int64_t &p2)
{
  if (exchange)
    m = rotateRight32(m, 16);
  p1 = (int64_t)half(n, 0) * half(m, 0);
  p2 = (int64_t)half(n, 1) * half(m, 1);
}

U ARMInstructionSetSimulator::signedMultiplyAccumulateDual(U rd, U ra, U rm, U exchange, U rn)
{
  int64_t p1, p2;
  dualProducts(R(rn), R(rm), exchange, p1, p2);
  const int64_t r = p1 + p2 + (int32_t)R(ra);
  if (r != (int32_t)r)
    setQ(1);
  W(rd, (uint32_t)r);
  return 1;
}

U ARMInstructionSetSimulator::signedMultiplyAccumulateLongDual(U rdHi, U rdLo, U rm, U exchange, U rn)
{
  int64_t p1, p2;
  dualProducts(R(rn), R(rm), exchange, p1, p2);
  const uint64_t acc = ((uint64_t)R(rdHi) << 32) | R(rdLo);
  writeLong(*this, 0, rdHi, rdLo, acc + (uint64_t)(p1 + p2));
  return 1;
}

U ARMInstructionSetSimulator::signedMultiplyAddDual(U rd, U rm, U exchange, U rn)
{
  int64_t p1, p2;
  dualProducts(R(rn), R(rm), exchange, p1, p2);
  const int64_t r = p1 + p2;
  // Only one input overflows: all four halves equal to -32768, where the products add up to
  // 0x80000000.
  if (r != (int32_t)r)
    setQ(1);
  W(rd, (uint32_t)r);
  return 1;
}

U ARMInstructionSetSimulator::signedMultiplySubtractAccumulateDual(U rd, U ra, U rm, U exchange, U rn)
{
  int64_t p1, p2;
  dualProducts(R(rn), R(rm), exchange, p1, p2);
  const int64_t r = p1 - p2 + (int32_t)R(ra);
  if (r != (int32_t)r)
    setQ(1);
  W(rd, (uint32_t)r);
  return 1;
}

U ARMInstructionSetSimulator::signedMultiplySubtractAccumulateLongDual(U rdHi, U rdLo, U rm, U exchange, U rn)
{
  int64_t p1, p2;
  dualProducts(R(rn), R(rm), exchange, p1, p2);
  const uint64_t acc = ((uint64_t)R(rdHi) << 32) | R(rdLo);
  writeLong(*this, 0, rdHi, rdLo, acc + (uint64_t)(p1 - p2));
  return 1;
}

U ARMInstructionSetSimulator::signedMultiplySubtractDual(U rd, U rm, U exchange, U rn)
{
  int64_t p1, p2;
  dualProducts(R(rn), R(rm), exchange, p1, p2);
  // No Q check is needed, because the largest difference, 0x40000000 + 0x3FFF8000 = 0x7FFF8000,
  // still fits in 32 signed bits.
  W(rd, (uint32_t)(p1 - p2));
  return 1;
}

U ARMInstructionSetSimulator::signedMostSignificantMultiply(U rd, U rm, U round, U rn)
{
  int64_t r = (int64_t)(int32_t)R(rn) * (int32_t)R(rm);
  // Adds half a unit of the upper word, so the result is rounded instead of truncated: a product
  // of 0x180000000 yields 2 with rounding and 1 without.
  if (round)
    r += 0x80000000LL;
  W(rd, (uint32_t)((uint64_t)r >> 32));
  return 1;
}

U ARMInstructionSetSimulator::signedMostSignificantMultiplyAccumulate(U rd, U ra, U rm, U round, U rn)
{
  // The accumulator is lined up with the upper word of the product. Unsigned arithmetic makes
  // wrap-around well defined.
  uint64_t r = ((uint64_t)R(ra) << 32) + (uint64_t)((int64_t)(int32_t)R(rn) * (int32_t)R(rm));
  if (round)
    r += 0x80000000ULL;
  W(rd, (uint32_t)(r >> 32));
  return 1;
}

U ARMInstructionSetSimulator::signedMostSignificantMultiplySubtract(U rd, U ra, U rm, U round, U rn)
{
  uint64_t r = ((uint64_t)R(ra) << 32) - (uint64_t)((int64_t)(int32_t)R(rn) * (int32_t)R(rm));
  if (round)
    r += 0x80000000ULL;
  W(rd, (uint32_t)(r >> 32));
  return 1;
}

// Adds the distances between the four unsigned byte pairs. The total is at most 4 * 255 = 1020, so
// the sum cannot overflow.
static uint32_t sumAbsoluteDifferences(uint32_t a, uint32_t b)
{
  uint32_t sum = 0;
  for (int i = 0; i < 32; i += 8) {
    const int d = (int)((a >> i) & 0xFF) - (int)((b >> i) & 0xFF);
    sum += (uint32_t)(d < 0 ? -d : d);
  }
  return sum;
}

U ARMInstructionSetSimulator::unsignedSumAbsoluteDifferences(U rd, U rm, U rn)
{
  W(rd, sumAbsoluteDifferences(R(rn), R(rm)));
  return 1;
}

U ARMInstructionSetSimulator::unsignedSumAbsoluteDifferencesAccumulate(U rd, U ra, U rm, U rn)
{
  W(rd, R(ra) + sumAbsoluteDifferences(R(rn), R(rm)));
  return 1;
}

U ARMInstructionSetSimulator::armDivide(U isSigned, U rd, U rm, U rn)
{
  const uint32_t divisor = R(rm), dividend = R(rn);
  if (divisor == 0) {
    // When divideByZero returns zero the quotient is 0; otherwise rd keeps its value.
    if (!divideByZero())
      W(rd, 0);
    return 1;
  }
  if (isSigned) {
    // The most negative number divided by -1 does not fit in 32 bits and is undefined in C++, so
    // the wrapped result is written directly.
    if (dividend == 0x80000000u && divisor == 0xFFFFFFFFu)
      W(rd, 0x80000000u);
    else
      W(rd, (uint32_t)((int32_t)dividend / (int32_t)divisor));
  } else {
    W(rd, dividend / divisor);
  }
  return 1;
}

U ARMInstructionSetSimulator::armUndefined()
{
  undefinedInstruction();
  return 1;
}

U ARMInstructionSetSimulator::armSupervisorCall(U)
{
  supervisorCall();
  return 1;
}

U ARMInstructionSetSimulator::armChangeProcessorState(U imod, U m, U a, U i, U f, U mode)
{
  if (currentMode() == 16)
    return 1;
  uint32_t cpsr = readCPSR();
  const uint32_t bitsSel = (a << 8) | (i << 7) | (f << 6);
  if (imod == 2)
    cpsr &= ~bitsSel;
  else if (imod == 3)
    cpsr |= bitsSel;
  if (m)
    cpsr = (cpsr & ~0x1Fu) | (mode & 0x1F);
  writeCPSR(cpsr);
  return 1;
}

U ARMInstructionSetSimulator::armSetEndianness(U e)
{
  setBigEndianData(e);
  return 1;
}

U ARMInstructionSetSimulator::armPreload(U, U, U, U, U) { return 1; }

// Gives the lower address of a two-word block for the four addressing modes. From base 0x100, the
// decrementing forms start at 0xF8 with p set and at 0xFC without it.
static uint32_t modeAddress(uint32_t p, uint32_t u, uint32_t base)
{
  if (u)
    return p ? base + 4 : base;
  return p ? base - 8 : base - 4;
}

U ARMInstructionSetSimulator::armStoreReturnState(U p, U u, U w, U mode)
{
  // The stack pointer of the named mode, read and written directly.
  const uint32_t spIndex = (uint32_t)ARMRegisters::bankedNumberInMode(13, (int)mode);
  const uint32_t sp = readRegister(spIndex, 0);
  const uint32_t address = modeAddress(p, u, sp);
  writeWord(address, R(14));
  const int current = currentMode();
  // User and system mode have no saved status, so the second word is left unwritten while the
  // stack pointer still moves by 8.
  if (current != 16 && current != 31)
    writeWord(address + 4, readSPSR(current));
  if (w)
    writeRegister(spIndex, u ? sp + 8 : sp - 8, 0);
  return 1;
}

U ARMInstructionSetSimulator::armReturnFromException(U p, U u, U w, U rn)
{
  const uint32_t base = R(rn);
  const uint32_t address = modeAddress(p, u, base);
  // Both words are read, and the base is updated, before the status changes: writing it may switch
  // mode, after which rn could mean a different banked register. The PC comes last, under the new
  // state.
  const uint32_t pc = readWord(address);
  const uint32_t cpsr = readWord(address + 4);
  if (w)
    W(rn, u ? base + 8 : base - 8);
  writeCPSR(cpsr);
  W(15, pc);
  return 1;
}

// ---------------------------------------------------------------------------
// Media

U ARMInstructionSetSimulator::packHalfword(U rn, U rd, U shiftAmount, U tb, U rm)
{
  const uint32_t n = R(rn), m = R(rm);
  if (tb) {
    // A shift amount of 0 encodes an arithmetic shift by 32. Shifting by 31 gives the same result,
    // all copies of the sign bit, without the undefined 32-bit shift.
    const uint32_t shifted = (uint32_t)((int32_t)m >> (shiftAmount ? shiftAmount : 31));
    W(rd, (n & 0xFFFF0000u) | (shifted & 0xFFFF));
  } else {
    W(rd, ((m << shiftAmount) & 0xFFFF0000u) | (n & 0xFFFF));
  }
  return 1;
}

U ARMInstructionSetSimulator::saturate(U isUnsigned, U saturateTo, U rd, U shiftAmount, U shiftType, U rn)
{
  const uint32_t v = R(rn);
  int64_t operand;
  if (shiftType)
    operand = (int32_t)v >> (shiftAmount ? shiftAmount : 31);
  else
    operand = (int32_t)(v << shiftAmount);
  bool clipped;
  uint32_t result;
  if (isUnsigned)
    result = unsignedSaturate(operand, saturateTo, clipped);
  else
    result = signedSaturate(operand, saturateTo + 1, clipped);
  if (clipped)
    setQ(1);
  W(rd, result);
  return 1;
}

U ARMInstructionSetSimulator::saturate16(U isUnsigned, U saturateTo, U rd, U rn)
{
  const uint32_t v = R(rn);
  bool c1, c2;
  uint32_t lo, hi;
  if (isUnsigned) {
    lo = unsignedSaturate((int16_t)v, saturateTo, c1);
    hi = unsignedSaturate((int16_t)(v >> 16), saturateTo, c2);
  } else {
    lo = signedSaturate((int16_t)v, saturateTo + 1, c1);
    hi = signedSaturate((int16_t)(v >> 16), saturateTo + 1, c2);
  }
  if (c1 || c2)
    setQ(1);
  // The low result is masked because a negative one is sign-extended and would otherwise overwrite
  // the upper half.
  W(rd, (lo & 0xFFFF) | (hi << 16));
  return 1;
}

U ARMInstructionSetSimulator::selectBytes(U rn, U rd, U rm)
{
  const uint32_t n = R(rn), m = R(rm), ge = flagsGE();
  uint32_t r = 0;
  for (int i = 0; i < 4; ++i) {
    const uint32_t mask = 0xFFu << (8 * i);
    // Takes each byte from n where its GE bit is set and from m otherwise. Those bits are the ones
    // parallelAddSubtract leaves behind through setGE.
    r |= ((ge >> i) & 1) ? (n & mask) : (m & mask);
  }
  W(rd, r);
  return 1;
}

U ARMInstructionSetSimulator::armByteReverse(U bit22, U rd, U bit7, U rm)
{
  // REV (22 = 0, 7 = 0), REV16 (0, 1), REVSH (1, 1).
  return byteReverse(bit22 ? 3 : (bit7 ? 1 : 0), rm, rd);
}

U ARMInstructionSetSimulator::bitFieldInsert(U msb, U rd, U lsb, U rn)
{
  if (msb < lsb)
    return 1;
  const uint32_t width = msb - lsb + 1;
  // A full-width field needs its own case because 1u << 32 is undefined. For msb 15 and lsb 8 the
  // width is 8 and the mask 0xFF00.
  const uint32_t mask = (width == 32 ? 0xFFFFFFFFu : ((1u << width) - 1)) << lsb;
  // Register 15 as source means "clear the field", so zero is inserted.
  const uint32_t source = rn == 15 ? 0 : R(rn) << lsb;
  W(rd, (R(rd) & ~mask) | (source & mask));
  return 1;
}

U ARMInstructionSetSimulator::bitFieldExtract(U isUnsigned, U widthMinus1, U rd, U lsb, U rn)
{
  // A field reaching past bit 31 leaves rd unchanged. A valid one is moved to the bottom and
  // extended: bits 4 to 7 of 0xF0 give 15 unsigned and -1 signed.
  if (lsb + widthMinus1 > 31)
    return 1;
  const uint32_t width = widthMinus1 + 1;
  uint32_t v = R(rn) >> lsb;
  if (width < 32) {
    v &= (1u << width) - 1;
    if (!isUnsigned)
      v = signExtend32(v, width);
  }
  W(rd, v);
  return 1;
}

U ARMInstructionSetSimulator::armMoveWide(U top, U rd, U imm16)
{
  // The top form keeps the low half of rd, while the other form clears the upper half; a full
  // constant therefore needs the low half loaded first.
  if (top)
    W(rd, (imm16 << 16) | (R(rd) & 0xFFFF));
  else
    W(rd, imm16);
  return 1;
}

U ARMInstructionSetSimulator::reverseBits(U rd, U rm)
{
  uint32_t v = R(rm), r = 0;
  for (int i = 0; i < 32; ++i)
    r |= ((v >> i) & 1) << (31 - i);
  W(rd, r);
  return 1;
}

// ---------------------------------------------------------------------------
// Shared by ARM and 32-bit Thumb

U ARMInstructionSetSimulator::saturatingArithmetic(U op, U rn, U rd, U rm)
{
  bool clipped = false, c2 = false;
  int64_t n = (int32_t)R(rn);
  // Bit 0 of op doubles n, saturating on its own before the sum is formed. With n = 0x40000000 and
  // m = -1, doubling clips to 0x7FFFFFFF and the sum is 0x7FFFFFFE, yet Q is set because either
  // step may raise it.
  if (op & 1)
    n = (int32_t)signedSaturate(2 * n, 32, clipped);
  const int64_t m = (int32_t)R(rm);
  const uint32_t r = signedSaturate((op & 2) ? m - n : m + n, 32, c2);
  if (clipped || c2)
    setQ(1);
  W(rd, r);
  return 1;
}

U ARMInstructionSetSimulator::parallelAddSubtract(U prefix, U op, U rd, U rm, U rn)
{
  uint32_t ge = 0;
  const uint32_t r = parallelOperation(prefix, op, R(rn), R(rm), ge);
  // Only prefixes 0 and 3 update the GE bits; the others leave the earlier ones in place for
  // selectBytes.
  if (prefix == 0 || prefix == 3)
    setGE(ge);
  W(rd, r);
  return 1;
}

U ARMInstructionSetSimulator::extend(U op, U rn, U rd, U rotation, U rm)
{
  const uint32_t v = rotateRight32(R(rm), 8 * rotation);
  // Register 15 stands for "no addend", which turns the extend-and-add forms into plain extends.
  const uint32_t add = rn == 15 ? 0 : R(rn);
  uint32_t r;
  switch (op) {
  case 0: r = add + signExtend32(v & 0xFFFF, 16); break;
  case 1: r = add + (v & 0xFFFF); break;
  case 2: {
    // The two 16-bit lanes are added apart, so no carry passes between them. In the unsigned case
    // below, 0x0001FFFF plus 0x00010001 gives 0x00020000.
    const uint32_t lo = (add + signExtend32(v & 0xFF, 8)) & 0xFFFF;
    const uint32_t hi = ((add >> 16) + signExtend32((v >> 16) & 0xFF, 8)) & 0xFFFF;
    r = lo | (hi << 16);
    break;
  }
  case 3: {
    const uint32_t lo = (add + (v & 0xFF)) & 0xFFFF;
    const uint32_t hi = ((add >> 16) + ((v >> 16) & 0xFF)) & 0xFFFF;
    r = lo | (hi << 16);
    break;
  }
  case 4: r = add + signExtend32(v & 0xFF, 8); break;
  default: r = add + (v & 0xFF); break;
  }
  W(rd, r);
  return 1;
}

// Hints have no effect in this simulation, so these handlers just report completion; the data
// barriers further down do the same.
U ARMInstructionSetSimulator::nopWide() { return 1; }
U ARMInstructionSetSimulator::sendEventWide() { return 1; }
U ARMInstructionSetSimulator::waitForEventWide() { return 1; }
U ARMInstructionSetSimulator::waitForInterruptWide() { return 1; }
U ARMInstructionSetSimulator::yieldWide() { return 1; }
U ARMInstructionSetSimulator::debugHint(U) { return 1; }
U ARMInstructionSetSimulator::clearExclusive()
{
  exclusiveOpen = 0;
  return 1;
}
U ARMInstructionSetSimulator::dataSynchronizationBarrier(U) { return 1; }
U ARMInstructionSetSimulator::dataMemoryBarrier(U) { return 1; }

U ARMInstructionSetSimulator::instructionSynchronizationBarrier(U)
{
  instructionBarrier();
  return 1;
}

U ARMInstructionSetSimulator::advancedSimdDataProcessing(U u, U bits)
{
  // Puts u back at bit 24 above the remaining bits, so the report shows both in one word.
  notImplemented("AdvancedSIMD Data Processing", (u << 24) | bits);
  return 1;
}

U ARMInstructionSetSimulator::advancedSimdLoadStore(U bits)
{
  notImplemented("AdvancedSIMD Element or Structure Load/Store", bits);
  return 1;
}

U ARMInstructionSetSimulator::conditionPassed(U cond)
{
  uint32_t passed;
  if (cond >= 14) {
    passed = cond == 14 || architecture == v5TE;
  } else {
    const uint32_t flags = statusFlags() >> 28;
    passed = conditionHolds(cond, flags);
  }
  // Remembered so that the outcome of the latest condition check stays available after this call.
  lastConditionPassed = (uint8_t)passed;
  return passed;
}

U ARMInstructionSetSimulator::currentCondition()
{
  const uint32_t cpsr = statusFlags();
  // The eight IT bits are split across the status word: bits 15 to 10 hold the upper six and bits
  // 26 to 25 the lower two. The upper four of the joined value are the condition for the current
  // instruction.
  const uint32_t it = ((cpsr >> 8) & 0xFC) | ((cpsr >> 25) & 3);
  if (it == 0) {
    inITBlock = 0;
    return 14;
  }
  inITBlock = 1;
  uint32_t next;
  // A low nibble of 8 marks the last instruction of the block, so the state becomes zero.
  // Otherwise the low five bits shift left: 0x0C yields condition 0 and advances to 0x18, which
  // yields condition 1 and then ends the block.
  if ((it & 0xF) == 8)
    next = 0;
  else
    next = (it & 0xE0) | ((it << 1) & 0x1F);
  const uint32_t advanced = (cpsr & ~0x0600FC00u) | ((next & 0xFC) << 8) | ((next & 3) << 25);
  // The state is advanced before the instruction executes, so its address and the IT bits before
  // and after the step are recorded.
  itInstructionAddress = currentInstructionAddress();
  itStateBefore = cpsr & 0x0600FC00u;
  itStateAfter = advanced & 0x0600FC00u;
  // When plainRegisters is set, the status word is stored straight into entry 16; otherwise the
  // update goes through writeCPSR.
  if (plainRegisters)
    plainRegisters[16] = advanced;
  else
    writeCPSR(advanced);
  return it >> 4;
}
