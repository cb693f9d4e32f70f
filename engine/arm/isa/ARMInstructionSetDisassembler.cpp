#include "ARMInstructionSetDisassembler.h"

#include "ARMBitFields.h"

#include <algorithm>
#include <cstring>

using armbits::rotateRight;
using armbits::signExtend;

const char kHexDigits[] = "0123456789ABCDEF";

namespace {

const char *const kRegisterNames[16] = {"r0", "r1", "r2",  "r3",  "r4",  "r5", "r6", "r7",
                                        "r8", "r9", "r10", "r11", "r12", "sp", "lr", "pc"};
const char *const kConditionNames[16] = {"eq", "ne", "cs", "cc", "mi", "pl", "vs", "vc",
                                         "hi", "ls", "ge", "lt", "gt", "le", "",   "nv"};
const char *const kDataProcessingNames[16] = {"and", "eor", "sub", "rsb", "add", "adc", "sbc", "rsc",
                                              "tst", "teq", "cmp", "cmn", "orr", "mov", "bic", "mvn"};
const char *const kShiftNames[4] = {"lsl", "lsr", "asr", "ror"};


} // namespace

ARMInstructionSetDisassembler::ARMInstructionSetDisassembler(int architecture_, int coreType_)
  : ARMInstructionSetDecoder(architecture_, coreType_), unifiedSyntax(1), targetAddress(0), isARM(0),
    cursor(0), instructionAddress(0), itState(0), pcValue(0), line(2 * maximumLineLength), lineEnd(line.data()),
    blPrefixAddress(0), blPrefixOffset(0), inITBlock(0)
{
  line[0] = 0;
}

ARMInstructionSetDisassembler::~ARMInstructionSetDisassembler() {}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::disassemble(bool arm, uint32_t address, uint32_t word,
                                                                             char *buffer, int &pendingOut)
{
  const U result = disassemble(arm, address, word, pendingOut);
  const size_t length = std::min(textLength(), size_t(maximumLineLength - 1));
  std::memcpy(buffer, line.data(), length);
  buffer[length] = 0;
  return result;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::disassemble(bool arm, uint32_t address, uint32_t word,
                                                                             int &pendingOut)
{
  instructionAddress = address;
  isARM = arm ? 1 : 0;
  cursor = line.data();
  U result;
  if (arm) {
    pcValue = address + 8;
    if ((word >> 28) == 15 && architecture == v4T) {
      // v4T has no unconditional space and its NV condition is never to be
      // used (a core skips such a word): no instruction to show.
      putUndefined();
      result = 1;
    } else {
      result = decodeARM(word);
    }
    pendingOut = 0;
  } else {
    // The second half of a 32-bit instruction sits 2 bytes after its first
    // half, whose address + 4 is the PC.
    pcValue = pendingHalf && !(architecture == v4T || architecture == v5TE || architecture == v6) ? address + 2
                                                                                                   : address + 4;
    result = decodeThumb(word & 0xFFFF);
    pendingOut = pendingHalf ? 1 : 0;
  }
  *cursor = 0;
  lineEnd = cursor;
  return result;
}

bool ARMInstructionSetDisassembler::isLiteralAddress(uint32_t address) const
{
  if (sortedLiterals != literalAddresses.size()) {
    std::sort(literalAddresses.begin(), literalAddresses.end());
    literalAddresses.erase(std::unique(literalAddresses.begin(), literalAddresses.end()), literalAddresses.end());
    sortedLiterals = literalAddresses.size();
  }
  return std::binary_search(literalAddresses.begin(), literalAddresses.end(), address);
}

void ARMInstructionSetDisassembler::resetState()
{
  itState = 0;
  pendingHalf = 0;
}

// ---------------------------------------------------------------------------
// Text helpers

void ARMInstructionSetDisassembler::putText(const char *text, size_t length)
{
  // Room for the text and for whatever bounded text may still follow it.
  const size_t used = size_t(cursor - line.data());
  if (line.size() - used < length + maximumLineLength) {
    line.resize(std::max(2 * line.size(), used + length + maximumLineLength));
    cursor = line.data() + used;
  }
  std::memcpy(cursor, text, length);
  cursor += length;
}

void ARMInstructionSetDisassembler::putDecimal(uint32_t value)
{
  char digits[12];
  int n = 0;
  do {
    digits[n++] = (char)('0' + value % 10);
    value /= 10;
  } while (value);
  while (n)
    *cursor++ = digits[--n];
}

void ARMInstructionSetDisassembler::putHex(uint32_t value)
{
  *cursor++ = '0';
  *cursor++ = 'x';
  int shift = 28;
  while (shift > 0 && ((value >> shift) & 15) == 0)
    shift -= 4;
  for (; shift >= 0; shift -= 4)
    *cursor++ = kHexDigits[(value >> shift) & 15];
}

void ARMInstructionSetDisassembler::putHex8(uint32_t value)
{
  *cursor++ = '0';
  *cursor++ = 'x';
  for (int shift = 28; shift >= 0; shift -= 4)
    *cursor++ = kHexDigits[(value >> shift) & 15];
}

void ARMInstructionSetDisassembler::putNumber(uint32_t value)
{
  if (value <= 32)
    putDecimal(value);
  else
    putHex(value);
}

void ARMInstructionSetDisassembler::putImmediate(uint32_t value)
{
  *cursor++ = '#';
  putNumber(value);
}

void ARMInstructionSetDisassembler::putSignedImmediate(bool negative, uint32_t magnitude)
{
  *cursor++ = '#';
  if (negative)
    *cursor++ = '-';
  putNumber(magnitude);
}

void ARMInstructionSetDisassembler::putRegister(uint32_t r) { put(kRegisterNames[r & 15]); }

void ARMInstructionSetDisassembler::putOperands(uint32_t a, uint32_t b)
{
  putChar(' ');
  putRegister(a);
  putSeparator();
  putRegister(b);
}

void ARMInstructionSetDisassembler::putOperands(uint32_t a, uint32_t b, uint32_t c)
{
  putOperands(a, b);
  putSeparator();
  putRegister(c);
}

void ARMInstructionSetDisassembler::putOperands(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
  putOperands(a, b, c);
  putSeparator();
  putRegister(d);
}

void ARMInstructionSetDisassembler::putRegisterList(uint32_t list)
{
  *cursor++ = '{';
  bool first = true;
  for (int r = 0; r < 16;) {
    if (!(list & (1u << r))) {
      ++r;
      continue;
    }
    int last = r;
    while (last + 1 < 16 && (list & (1u << (last + 1))))
      ++last;
    if (!first)
      putSeparator();
    first = false;
    putRegister((uint32_t)r);
    if (last > r) {
      *cursor++ = '-';
      putRegister((uint32_t)last);
    }
    r = last + 1;
  }
  *cursor++ = '}';
}

void ARMInstructionSetDisassembler::putTransferStart(uint32_t rt, uint32_t rn)
{
  putChar(' ');
  putRegister(rt);
  put(", [");
  putRegister(rn);
}

void ARMInstructionSetDisassembler::putBareBase(uint32_t rn)
{
  put(", [");
  putRegister(rn);
  putChar(']');
}

void ARMInstructionSetDisassembler::putImmediateOffset(uint32_t rn, bool p, bool u, bool w, uint32_t offset,
                                                       bool showZero)
{
  putChar('[');
  putRegister(rn);
  if (p) {
    if (showZero || offset != 0 || !u) {
      putSeparator();
      putSignedImmediate(!u, offset);
    }
    putChar(']');
    if (w)
      putChar('!');
  } else {
    put("], ");
    putSignedImmediate(!u, offset);
  }
}

void ARMInstructionSetDisassembler::putRegisterOffset(uint32_t rn, bool p, bool u, bool w, uint32_t rm,
                                                      uint32_t shiftType, uint32_t shiftAmount)
{
  putChar('[');
  putRegister(rn);
  if (!p)
    putChar(']');
  putSeparator();
  putChar(u ? '+' : '-');
  putRegister(rm);
  putShift(shiftType, shiftAmount);
  if (p) {
    putChar(']');
    if (w)
      putChar('!');
  }
}

void ARMInstructionSetDisassembler::putLeftShift(uint32_t shift)
{
  if (shift) {
    put(", lsl #");
    putDecimal(shift);
  }
}

void ARMInstructionSetDisassembler::putHalfwordShift(bool asr, uint32_t amount)
{
  if (asr) {
    put(", asr ");
    putImmediate(amount ? amount : 32);
  } else if (amount) {
    put(", lsl ");
    putImmediate(amount);
  }
}

void ARMInstructionSetDisassembler::putPreloadStart(bool instruction, uint32_t rn)
{
  put(instruction ? "pli [" : "pld [");
  putRegister(rn);
}

void ARMInstructionSetDisassembler::putBranch(const char *name, uint32_t target, bool wide)
{
  putMnemonic(name, "", wide);
  putChar(' ');
  putAddressOperand(target);
}

void ARMInstructionSetDisassembler::putAdr(uint32_t rd, uint32_t target, bool wide)
{
  putMnemonic("adr", "", wide);
  putChar(' ');
  putRegister(rd);
  putSeparator();
  putAddressOperand(target);
}

void ARMInstructionSetDisassembler::putStackList(bool pop, uint32_t list, bool wide)
{
  putMnemonic(pop ? "pop" : "push", "", wide);
  putChar(' ');
  putRegisterList(list);
}

void ARMInstructionSetDisassembler::putMultipleOperands(uint32_t rn, bool writeback, uint32_t list)
{
  putChar(' ');
  putRegister(rn);
  if (writeback)
    putChar('!');
  putSeparator();
  putRegisterList(list);
}

void ARMInstructionSetDisassembler::putDataProcessingStart(uint32_t opcode, uint32_t s, uint32_t rn, uint32_t rd)
{
  const bool test = opcode >= 8 && opcode <= 11;
  putMnemonic(kDataProcessingNames[opcode & 15], (s && !test) ? "s" : "");
  putChar(' ');
  if (!test) {
    putRegister(rd);
    putSeparator();
  }
  if (opcode != 13 && opcode != 15) {
    putRegister(rn);
    putSeparator();
  }
}

const char *ARMInstructionSetDisassembler::shiftName(uint32_t type) { return kShiftNames[type & 3]; }

void ARMInstructionSetDisassembler::putConditionName(uint32_t cond) { put(kConditionNames[cond & 15]); }

void ARMInstructionSetDisassembler::putConditionSuffix()
{
  if (condition < 14)
    put(kConditionNames[condition]);
}

void ARMInstructionSetDisassembler::putMnemonic(const char *base, const char *suffix, bool wide)
{
  put(base);
  if (oldARM()) {
    putConditionSuffix();
    put(suffix);
  } else {
    put(suffix);
    putConditionSuffix();
  }
  if (wide)
    put(".w");
}

void ARMInstructionSetDisassembler::putShift(uint32_t type, uint32_t amount)
{
  type &= 3;
  if (type == 0 && amount == 0)
    return;
  putSeparator();
  if (type == 3 && amount == 0) {
    put("rrx");
    return;
  }
  put(kShiftNames[type]);
  putChar(' ');
  putImmediate(amount == 0 ? 32 : amount);
}

void ARMInstructionSetDisassembler::putAddressOperand(uint32_t address)
{
  targetAddress = address;
  printAddress();
}

void ARMInstructionSetDisassembler::printAddress() { putHex8(targetAddress); }

// The operand of a PC-relative load: "=" and the word at the literal address,
// or the bracketed PC form when the word cannot be read.
void ARMInstructionSetDisassembler::putLiteral(uint32_t literalAddress, uint32_t offset, bool negative, bool showZero)
{
  literalAddresses.push_back(literalAddress);
  uint32_t value = 0;
  if (readWord(literalAddress, value)) {
    targetAddress = value;
    putChar('=');
    printAddress();
    return;
  }
  // A zero offset prints as it does from any other base register.
  if (!showZero && offset == 0) {
    put(negative ? "[pc, #-0]" : "[pc]");
    return;
  }
  put("[pc, #");
  putNumber(negative ? 0u - offset : offset);
  putChar(']');
}

void ARMInstructionSetDisassembler::putUndefined() { put("undefined opcode"); }

void ARMInstructionSetDisassembler::putPsr(uint32_t r, uint32_t mask, bool withMask)
{
  put(r ? "spsr" : "cpsr");
  if (withMask) {
    putChar('_');
    if (mask & 1) putChar('c');
    if (mask & 2) putChar('x');
    if (mask & 4) putChar('s');
    if (mask & 8) putChar('f');
  }
}

void ARMInstructionSetDisassembler::putSpecialRegister(uint32_t sysm, uint32_t mask, bool withMask)
{
  switch (sysm) {
  case 0: put("apsr"); break;
  case 1: put("iapsr"); break;
  case 2: put("eapsr"); break;
  case 3: put("xpsr"); break;
  case 5: put("ipsr"); break;
  case 6: put("epsr"); break;
  case 7: put("iepsr"); break;
  case 8: put("msp"); break;
  case 9: put("psp"); break;
  case 16: put("primask"); break;
  case 17: put("basepri"); break;
  case 18: put("basepri_max"); break;
  case 19: put("faultmask"); break;
  case 20: put("control"); break;
  case 0x88: put("msp_ns"); break;
  case 0x89: put("psp_ns"); break;
  default: putDecimal(sysm); return;
  }
  if (withMask && sysm <= 3) {
    if ((mask & 12) == 8) put("_nzcvq");
    else if ((mask & 12) == 4) put("_g");
    else if ((mask & 12) == 12) put("_nzcvqg");
  }
}

// ---------------------------------------------------------------------------
// Condition handling

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::conditionPassed(U) { return 1; }

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::currentCondition()
{
  if (itState == 0) {
    inITBlock = 0;
    return 14;
  }
  inITBlock = 1;
  const U cond = itState >> 4;
  if ((itState & 15) == 8)
    itState = 0;
  else
    itState = (itState & 0xE0) | ((itState << 1) & 0x1F);
  return cond;
}

// ---------------------------------------------------------------------------
// ARM data transfer

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::armLoadStoreImmediate(U p, U u, U b, U w, U l, U rn, U rt,
                                                                                       U imm12)
{
  const char *suffix = b ? (!p && w ? "bt" : "b") : (!p && w ? "t" : "");
  putMnemonic(l ? "ldr" : "str", suffix);
  putChar(' ');
  putRegister(rt);
  putSeparator();
  if (rn == 15 && p && !w) {
    const uint32_t address = u ? pc() + imm12 : pc() - imm12;
    if (l) {
      putLiteral(address, imm12, !u, false);
      return 1;
    }
    put("[pc, #");
    putNumber(u ? imm12 : 0u - imm12);
    putChar(']');
    return 1;
  }
  putImmediateOffset(rn, p, u, w, imm12, false);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::armLoadStoreRegister(U p, U u, U b, U w, U l, U rn, U rt,
                                                                                      U shiftAmount, U shiftType, U rm)
{
  const char *suffix = b ? (!p && w ? "bt" : "b") : (!p && w ? "t" : "");
  putMnemonic(l ? "ldr" : "str", suffix);
  putChar(' ');
  putRegister(rt);
  putSeparator();
  putRegisterOffset(rn, p, u, w, rm, shiftType, shiftAmount);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::armBranch(U link, U imm24)
{
  putBranch(link ? "bl" : "b", pc() + (signExtend(imm24, 24) << 2));
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::armLoadStoreMultiple(U p, U u, U s, U w, U l, U rn,
                                                                                      U registerList)
{
  static const char *const kModes[4] = {"da", "ia", "db", "ib"};
  const U mode = (p << 1) | u;
  if (unifiedSyntax) {
    if (rn == 13 && w && !s && ((l && mode == 1) || (!l && mode == 2))) {
      putStackList(l, registerList, false);
      return 1;
    }
    putMnemonic(l ? "ldm" : "stm", (mode == 1 && !s) ? "" : kModes[mode]);
  } else {
    if (rn == 13) {
      static const char *const kLoadStack[4] = {"fa", "fd", "ea", "ed"};
      static const char *const kStoreStack[4] = {"ed", "ea", "fd", "fa"};
      putMnemonic(l ? "ldm" : "stm", l ? kLoadStack[mode] : kStoreStack[mode]);
    } else {
      putMnemonic(l ? "ldm" : "stm", kModes[mode]);
    }
  }
  putMultipleOperands(rn, w, registerList);
  if (s)
    putChar('^');
  return 1;
}

// ---------------------------------------------------------------------------
// ARM data processing

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::armDataProcessingImmediate(U opcode, U s, U rn, U rd,
                                                                                            U rotate, U imm8)
{
  const uint32_t value = rotateRight(imm8, rotate * 2);
  if ((opcode == 2 || opcode == 4) && rn == 15 && !s) {
    putAdr(rd, opcode == 4 ? pc() + value : pc() - value, false);
    return 1;
  }
  putDataProcessingStart(opcode, s, rn, rd);
  putImmediate(value);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::armDataProcessingShiftImmediate(U opcode, U s, U rn, U rd,
                                                                                                 U shiftAmount,
                                                                                                 U shiftType, U rm)
{
  if (opcode == 13 && unifiedSyntax && !(shiftType == 0 && shiftAmount == 0)) {
    const bool rrx = shiftType == 3 && shiftAmount == 0;
    putMnemonic(rrx ? "rrx" : kShiftNames[shiftType], s ? "s" : "");
    putOperands(rd, rm);
    if (!rrx) {
      putSeparator();
      putImmediate(shiftAmount == 0 ? 32 : shiftAmount);
    }
    return 1;
  }
  putDataProcessingStart(opcode, s, rn, rd);
  putRegister(rm);
  putShift(shiftType, shiftAmount);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::armDataProcessingShiftRegister(U opcode, U s, U rn, U rd,
                                                                                                U rs, U shiftType, U rm)
{
  if (opcode == 13 && unifiedSyntax) {
    putMnemonic(kShiftNames[shiftType], s ? "s" : "");
    putOperands(rd, rm, rs);
    return 1;
  }
  putDataProcessingStart(opcode, s, rn, rd);
  putRegister(rm);
  putSeparator();
  put(kShiftNames[shiftType]);
  putChar(' ');
  putRegister(rs);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::armSwap(U byte, U rn, U rt, U rt2)
{
  putMnemonic("swp", byte ? "b" : "");
  putOperands(rt, rt2);
  putBareBase(rn);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::armExclusive(U op, U rn, U bits15_12, U bits3_0)
{
  static const char *const kSuffix[4] = {"", "d", "b", "h"};
  const bool load = op & 1;
  putMnemonic(load ? "ldrex" : "strex", kSuffix[(op >> 1) & 3]);
  putChar(' ');
  if (!load) {
    putRegister(bits15_12);
    putSeparator();
    putRegister(bits3_0);
  } else {
    putRegister(bits15_12);
  }
  if (op == 2) {
    putSeparator();
    putRegister(bits3_0 + 1);
  } else if (op == 3) {
    putSeparator();
    putRegister(bits15_12 + 1);
  }
  putBareBase(rn);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::armExtraLoadStore(U p, U u, U immediate, U w, U l, U rn,
                                                                                   U rt, U bits11_8, U op2, U bits3_0)
{
  const bool doubleword = !l && op2 >= 2;
  const char *suffix;
  if (l)
    suffix = op2 == 1 ? "h" : op2 == 2 ? "sb" : "sh";
  else
    suffix = op2 == 1 ? "h" : "d";
  const bool unprivileged = !p && w;
  char buffer[4] = {0, 0, 0, 0};
  {
    int i = 0;
    for (const char *c = suffix; *c; ++c)
      buffer[i++] = *c;
    if (unprivileged && !doubleword)
      buffer[i++] = 't';
  }
  putMnemonic(l ? "ldr" : (op2 == 1 ? "str" : (op2 == 2 ? "ldr" : "str")), buffer);
  putChar(' ');
  putRegister(rt);
  if (doubleword && unifiedSyntax) {
    putSeparator();
    putRegister(rt + 1);
  }
  putSeparator();
  const uint32_t offset = (bits11_8 << 4) | bits3_0;
  if (immediate && rn == 15 && p && !w) {
    putAddressOperand(u ? pc() + offset : pc() - offset);
    return 1;
  }
  if (immediate)
    putImmediateOffset(rn, p, u, w, offset, false);
  else
    putRegisterOffset(rn, p, u, w, bits3_0, 0, 0);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::armMoveFromStatus(U r, U rd)
{
  putMnemonic("mrs");
  putChar(' ');
  putRegister(rd);
  putSeparator();
  putPsr(r, 0, false);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::armMoveToStatusImmediate(U r, U mask, U rotate, U imm8)
{
  putMnemonic("msr");
  putChar(' ');
  putPsr(r, mask, true);
  putSeparator();
  putImmediate(rotateRight(imm8, rotate * 2));
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::armMoveToStatusRegister(U r, U mask, U rm)
{
  putMnemonic("msr");
  putChar(' ');
  putPsr(r, mask, true);
  putSeparator();
  putRegister(rm);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::armBranchExchange(U kind, U rm)
{
  putMnemonic(kind == 1 ? "bx" : kind == 2 ? "bxj" : "blx");
  putChar(' ');
  putRegister(rm);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::armBranchLinkExchangeImmediate(U h, U imm24)
{
  put("blx ");
  putAddressOperand(pc() + (signExtend(imm24, 24) << 2) + (h << 1));
  return 1;
}

// ---------------------------------------------------------------------------
// Coprocessor space

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::coprocessorLoadStore(U unconditional, U p, U u, U n, U w,
                                                                                      U l, U rn, U crd, U coprocessor,
                                                                                      U imm8)
{
  if (coprocessor == 10 || coprocessor == 11)
    return vfpLoadStore(p, u, n, w, l, rn, crd, coprocessor, imm8);
  putMnemonic(unconditional ? (l ? "ldc2" : "stc2") : (l ? "ldc" : "stc"), n ? "l" : "");
  put(" p");
  putDecimal(coprocessor);
  put(", c");
  putDecimal(crd);
  putSeparator();
  const uint32_t offset = imm8 * 4;
  if (rn == 15 && p && l) {
    const uint32_t base = isARM ? pc() : (pc() & ~3u);
    putAddressOperand(u ? base + offset : base - offset);
    return 1;
  }
  if (p || w) {
    putImmediateOffset(rn, p, u, w, offset, true);
  } else {
    putChar('[');
    putRegister(rn);
    put("], {0x");
    putChar(kHexDigits[(imm8 >> 4) & 15]);
    putChar(kHexDigits[imm8 & 15]);
    putChar('}');
  }
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::coprocessorTransferTwo(U unconditional, U l, U rt2, U rt,
                                                                                        U coprocessor, U opc1, U crm)
{
  if ((coprocessor == 10 || coprocessor == 11) && !unconditional)
    return vfpTransferTwo(l, rt2, rt, coprocessor, opc1, crm);
  if (coprocessor == 0 && !unconditional) {
    putMnemonic(l ? "mra" : "mar");
    putChar(' ');
    if (l) {
      putRegister(rt);
      putSeparator();
      putRegister(rt2);
      put(", acc");
      putDecimal(crm);
    } else {
      put("acc");
      putDecimal(crm);
      putSeparator();
      putRegister(rt);
      putSeparator();
      putRegister(rt2);
    }
    return 1;
  }
  putMnemonic(unconditional ? (l ? "mrrc2" : "mcrr2") : (l ? "mrrc" : "mcrr"));
  put(" p");
  putDecimal(coprocessor);
  putSeparator();
  putDecimal(opc1);
  putSeparator();
  putRegister(rt);
  putSeparator();
  putRegister(rt2);
  put(", c");
  putDecimal(crm);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::coprocessorDataOperation(U unconditional, U opc1, U crn,
                                                                                          U crd, U coprocessor, U opc2,
                                                                                          U crm)
{
  if (coprocessor == 10 || coprocessor == 11)
    return vfpDataOperation(unconditional, opc1, crn, crd, coprocessor, opc2, crm);
  putMnemonic(unconditional ? "cdp2" : "cdp");
  put(" p");
  putDecimal(coprocessor);
  putSeparator();
  putDecimal(opc1);
  put(", c");
  putDecimal(crd);
  put(", c");
  putDecimal(crn);
  put(", c");
  putDecimal(crm);
  putSeparator();
  putDecimal(opc2);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::coprocessorTransfer(U unconditional, U opc1, U l, U crn,
                                                                                     U rt, U coprocessor, U opc2, U crm)
{
  if ((coprocessor == 10 || coprocessor == 11) && !unconditional)
    return vfpTransfer(opc1, l, crn, rt, coprocessor, opc2, crm);
  if (coprocessor == 0 && coreType == ARMCoreTypeXScale && !l && !unconditional) {
    const char *name = 0;
    switch (crn) {
    case 0: name = "mia"; break;
    case 8: name = "miaph"; break;
    case 12: name = "miabb"; break;
    case 13: name = "miabt"; break;
    case 14: name = "miatb"; break;
    case 15: name = "miatt"; break;
    default: break;
    }
    if (name) {
      putMnemonic(name);
      put(" acc");
      putDecimal(opc2);
      putSeparator();
      putRegister(crm);
      putSeparator();
      putRegister(rt);
      return 1;
    }
  }
  putMnemonic(unconditional ? (l ? "mrc2" : "mcr2") : (l ? "mrc" : "mcr"));
  put(" p");
  putDecimal(coprocessor);
  putSeparator();
  putDecimal(opc1);
  putSeparator();
  putRegister(rt);
  put(", c");
  putDecimal(crn);
  put(", c");
  putDecimal(crm);
  if (opc2) {
    putSeparator();
    putDecimal(opc2);
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Miscellaneous

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::countLeadingZeros(U rd, U rm)
{
  putMnemonic("clz");
  putOperands(rd, rm);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::armBreakpoint(U bits19_8, U bits3_0)
{
  put("bkpt ");
  putImmediate((bits19_8 << 4) | bits3_0);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::armSecureMonitorCall(U imm4)
{
  putMnemonic("smc");
  putChar(' ');
  putImmediate(imm4);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::armUndefined()
{
  putUndefined();
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::armSupervisorCall(U imm24)
{
  putMnemonic(unifiedSyntax ? "svc" : "swi");
  putChar(' ');
  putImmediate(imm24);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::armChangeProcessorState(U imod, U m, U a, U i, U f, U mode)
{
  put(imod == 2 ? "cpsie" : imod == 3 ? "cpsid" : "cps");
  bool any = false;
  if (imod >= 2) {
    putChar(' ');
    if (a) putChar('a');
    if (i) putChar('i');
    if (f) putChar('f');
    any = true;
  }
  if (m) {
    if (any)
      putSeparator();
    else
      putChar(' ');
    putImmediate(mode);
  }
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::armSetEndianness(U e)
{
  put(e ? "setend be" : "setend le");
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::armPreload(U instruction, U registerForm, U u, U rn,
                                                                            U bits11_0)
{
  putPreloadStart(instruction, rn);
  if (registerForm) {
    putSeparator();
    putChar(u ? '+' : '-');
    putRegister(bits11_0 & 15);
    putShift((bits11_0 >> 5) & 3, (bits11_0 >> 7) & 31);
  } else if (bits11_0 != 0 || !u) {
    putSeparator();
    putSignedImmediate(!u, bits11_0);
  }
  putChar(']');
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::armStoreReturnState(U p, U u, U w, U mode)
{
  static const char *const kModes[4] = {"srsda", "srsia", "srsdb", "srsib"};
  put(kModes[(p << 1) | u]);
  put(" sp");
  if (w)
    putChar('!');
  putSeparator();
  putImmediate(mode);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::armReturnFromException(U p, U u, U w, U rn)
{
  static const char *const kModes[4] = {"rfeda", "rfeia", "rfedb", "rfeib"};
  put(kModes[(p << 1) | u]);
  putChar(' ');
  putRegister(rn);
  if (w)
    putChar('!');
  return 1;
}

// ---------------------------------------------------------------------------
// Multiplies

namespace {
inline const char *half(uint32_t top) { return top ? "t" : "b"; }
} // namespace


ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::multiplyAccumulate(U s, U rd, U ra, U rm, U rn)
{
  putMnemonic("mla", s ? "s" : "");
  putOperands(rd, rn, rm, ra);
  return 1;
}
ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::multiplySubtract(U rd, U ra, U rm, U rn)
{
  putMnemonic("mls");
  putOperands(rd, rn, rm, ra);
  return 1;
}
ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::multiply(U s, U rd, U rm, U rn)
{
  putMnemonic("mul", s ? "s" : "");
  putOperands(rd, rn, rm);
  return 1;
}
ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::signedMultiplyLong(U s, U rdHi, U rdLo, U rm, U rn)
{
  putMnemonic("smull", s ? "s" : "");
  putOperands(rdLo, rdHi, rn, rm);
  return 1;
}
ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::signedMultiplyAccumulateLong(U s, U rdHi, U rdLo, U rm, U rn)
{
  putMnemonic("smlal", s ? "s" : "");
  putOperands(rdLo, rdHi, rn, rm);
  return 1;
}
ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::unsignedMultiplyAccumulateAccumulateLong(U rdHi, U rdLo,
                                                                                                          U rm, U rn)
{
  putMnemonic("umaal");
  putOperands(rdLo, rdHi, rn, rm);
  return 1;
}
ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::unsignedMultiplyLong(U s, U rdHi, U rdLo, U rm, U rn)
{
  putMnemonic("umull", s ? "s" : "");
  putOperands(rdLo, rdHi, rn, rm);
  return 1;
}
ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::unsignedMultiplyAccumulateLong(U s, U rdHi, U rdLo, U rm,
                                                                                                U rn)
{
  putMnemonic("umlal", s ? "s" : "");
  putOperands(rdLo, rdHi, rn, rm);
  return 1;
}
ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::signedMultiplyAccumulateHalfwords(U rd, U ra, U rm, U mTop,
                                                                                                   U nTop, U rn)
{
  put("smla");
  put(half(nTop));
  put(half(mTop));
  putConditionSuffix();
  putOperands(rd, rn, rm, ra);
  return 1;
}
ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::signedMultiplyAccumulateWordHalfword(U rd, U ra, U rm,
                                                                                                      U mTop, U rn)
{
  put("smlaw");
  put(half(mTop));
  putConditionSuffix();
  putOperands(rd, rn, rm, ra);
  return 1;
}
ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::signedMultiplyWordHalfword(U rd, U rm, U mTop, U rn)
{
  put("smulw");
  put(half(mTop));
  putConditionSuffix();
  putOperands(rd, rn, rm);
  return 1;
}
ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::signedMultiplyAccumulateLongHalfwords(U rdHi, U rdLo, U rm,
                                                                                                       U mTop, U nTop, U rn)
{
  put("smlal");
  put(half(nTop));
  put(half(mTop));
  putConditionSuffix();
  putOperands(rdLo, rdHi, rn, rm);
  return 1;
}
ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::signedMultiplyHalfwords(U rd, U rm, U mTop, U nTop, U rn)
{
  put("smul");
  put(half(nTop));
  put(half(mTop));
  putConditionSuffix();
  putOperands(rd, rn, rm);
  return 1;
}
ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::signedMultiplyAccumulateDual(U rd, U ra, U rm, U exchange,
                                                                                              U rn)
{
  putMnemonic("smlad", exchange ? "x" : "");
  putOperands(rd, rn, rm, ra);
  return 1;
}
ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::signedMultiplyAccumulateLongDual(U rdHi, U rdLo, U rm,
                                                                                                  U exchange, U rn)
{
  putMnemonic("smlald", exchange ? "x" : "");
  putOperands(rdLo, rdHi, rn, rm);
  return 1;
}
ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::signedMultiplyAddDual(U rd, U rm, U exchange, U rn)
{
  putMnemonic("smuad", exchange ? "x" : "");
  putOperands(rd, rn, rm);
  return 1;
}
ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::signedMultiplySubtractAccumulateDual(U rd, U ra, U rm,
                                                                                                      U exchange, U rn)
{
  putMnemonic("smlsd", exchange ? "x" : "");
  putOperands(rd, rn, rm, ra);
  return 1;
}
ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::signedMultiplySubtractAccumulateLongDual(U rdHi, U rdLo,
                                                                                                          U rm, U exchange,
                                                                                                          U rn)
{
  putMnemonic("smlsld", exchange ? "x" : "");
  putOperands(rdLo, rdHi, rn, rm);
  return 1;
}
ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::signedMultiplySubtractDual(U rd, U rm, U exchange, U rn)
{
  putMnemonic("smusd", exchange ? "x" : "");
  putOperands(rd, rn, rm);
  return 1;
}
ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::signedMostSignificantMultiply(U rd, U rm, U round, U rn)
{
  putMnemonic("smmul", round ? "r" : "");
  putOperands(rd, rn, rm);
  return 1;
}
ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::signedMostSignificantMultiplyAccumulate(U rd, U ra, U rm,
                                                                                                         U round, U rn)
{
  putMnemonic("smmla", round ? "r" : "");
  putOperands(rd, rn, rm, ra);
  return 1;
}
ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::signedMostSignificantMultiplySubtract(U rd, U ra, U rm,
                                                                                                       U round, U rn)
{
  putMnemonic("smmls", round ? "r" : "");
  putOperands(rd, rn, rm, ra);
  return 1;
}
ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::unsignedSumAbsoluteDifferences(U rd, U rm, U rn)
{
  putMnemonic("usad8");
  putOperands(rd, rn, rm);
  return 1;
}
ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::unsignedSumAbsoluteDifferencesAccumulate(U rd, U ra, U rm,
                                                                                                          U rn)
{
  putMnemonic("usada8");
  putOperands(rd, rn, rm, ra);
  return 1;
}
ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::armDivide(U isSigned, U rd, U rm, U rn)
{
  putMnemonic(isSigned ? "sdiv" : "udiv");
  putOperands(rd, rn, rm);
  return 1;
}
ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::thumb2Divide(U isUnsigned, U rn, U rd, U rm)
{
  return armDivide(!isUnsigned, rd, rm, rn);
}

// ---------------------------------------------------------------------------
// Media instructions

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::packHalfword(U rn, U rd, U shiftAmount, U tb, U rm)
{
  putMnemonic(tb ? "pkhtb" : "pkhbt");
  putOperands(rd, rn, rm);
  putHalfwordShift(tb, shiftAmount);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::saturate(U isUnsigned, U saturateTo, U rd, U shiftAmount,
                                                                          U shiftType, U rn)
{
  putMnemonic(isUnsigned ? "usat" : "ssat");
  putChar(' ');
  putRegister(rd);
  putSeparator();
  putImmediate(isUnsigned ? saturateTo : saturateTo + 1);
  putSeparator();
  putRegister(rn);
  putHalfwordShift(shiftType, shiftAmount);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::saturate16(U isUnsigned, U saturateTo, U rd, U rn)
{
  putMnemonic(isUnsigned ? "usat16" : "ssat16");
  putChar(' ');
  putRegister(rd);
  putSeparator();
  putImmediate(isUnsigned ? saturateTo : saturateTo + 1);
  putSeparator();
  putRegister(rn);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::selectBytes(U rn, U rd, U rm)
{
  putMnemonic("sel");
  putOperands(rd, rn, rm);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::armByteReverse(U bit22, U rd, U bit7, U rm)
{
  putMnemonic(bit22 ? (bit7 ? "revsh" : "rbit") : (bit7 ? "rev16" : "rev"));
  putOperands(rd, rm);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::bitFieldInsert(U msb, U rd, U lsb, U rn)
{
  putMnemonic(rn == 15 ? "bfc" : "bfi");
  putChar(' ');
  putRegister(rd);
  putSeparator();
  if (rn != 15) {
    putRegister(rn);
    putSeparator();
  }
  putImmediate(lsb);
  putSeparator();
  const int width = (int)msb - (int)lsb + 1;
  putSignedImmediate(width < 0, (uint32_t)(width < 0 ? -width : width));
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::bitFieldExtract(U isUnsigned, U widthMinus1, U rd, U lsb,
                                                                                 U rn)
{
  putMnemonic(isUnsigned ? "ubfx" : "sbfx");
  putOperands(rd, rn);
  putSeparator();
  putImmediate(lsb);
  putSeparator();
  putImmediate(widthMinus1 + 1);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::armMoveWide(U top, U rd, U imm16)
{
  putMnemonic(top ? "movt" : "movw");
  putChar(' ');
  putRegister(rd);
  putSeparator();
  putImmediate(imm16);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::reverseBits(U rd, U rm)
{
  putMnemonic("rbit");
  putOperands(rd, rm);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::saturatingArithmetic(U op, U rn, U rd, U rm)
{
  static const char *const kNames[4] = {"qadd", "qdadd", "qsub", "qdsub"};
  putMnemonic(kNames[op & 3]);
  putOperands(rd, rm, rn);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::parallelAddSubtract(U prefix, U op, U rd, U rm, U rn)
{
  static const char *const kPrefix[6] = {"s", "q", "sh", "u", "uq", "uh"};
  static const char *const kUnified[6] = {"add8", "add16", "asx", "sub8", "sub16", "sax"};
  static const char *const kOlder[6] = {"add8", "add16", "addsubx", "sub8", "sub16", "subaddx"};
  put(kPrefix[prefix % 6]);
  putMnemonic(unifiedSyntax ? kUnified[op % 6] : kOlder[op % 6]);
  putOperands(rd, rn, rm);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::extend(U op, U rn, U rd, U rotation, U rm)
{
  static const char *const kSign[6] = {"s", "u", "s", "u", "s", "u"};
  static const char *const kSize[6] = {"h", "h", "b16", "b16", "b", "b"};
  const uint32_t o = op % 6;
  put(kSign[o]);
  put("xt");
  if (rn != 15)
    putChar('a');
  putMnemonic(kSize[o]);
  putChar(' ');
  putRegister(rd);
  putSeparator();
  if (rn != 15) {
    putRegister(rn);
    putSeparator();
  }
  putRegister(rm);
  if (rotation) {
    put(", ror #");
    putDecimal(rotation * 8);
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Hints and barriers

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::nopWide() { putMnemonic("nop", "", !isARM); return 1; }
ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::sendEventWide() { putMnemonic("sev", "", !isARM); return 1; }
ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::waitForEventWide() { putMnemonic("wfe", "", !isARM); return 1; }
ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::waitForInterruptWide() { putMnemonic("wfi", "", !isARM); return 1; }
ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::yieldWide() { putMnemonic("yield", "", !isARM); return 1; }

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::debugHint(U option)
{
  putMnemonic("dbg");
  putChar(' ');
  putImmediate(option);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::clearExclusive()
{
  putMnemonic("clrex");
  return 1;
}

namespace {
const char *barrierOption(uint32_t option)
{
  switch (option & 15) {
  case 15: return "sy";
  case 14: return "st";
  case 11: return "ish";
  case 10: return "ishst";
  case 7: return "nsh";
  case 6: return "nshst";
  case 3: return "osh";
  case 2: return "oshst";
  default: return "?";
  }
}
} // namespace

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::dataSynchronizationBarrier(U option)
{
  putMnemonic("dsb");
  putChar(' ');
  put(barrierOption(option));
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::dataMemoryBarrier(U option)
{
  putMnemonic("dmb");
  putChar(' ');
  put(barrierOption(option));
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::instructionSynchronizationBarrier(U)
{
  putMnemonic("isb");
  return 1;
}
