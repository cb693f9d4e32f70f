// Floating-point (VFP) and Advanced SIMD text of
// ARMInstructionSetDisassembler.
#include "ARMInstructionSetDisassembler.h"

#include <cstdio>

#include "ARMBitFields.h"

using armbits::bit;
using armbits::field;

namespace {
const char *const kSystemRegisters[16] = {"fpsid", "fpscr", "?????", "?????", "?????", "?????", "?????", "?????",
                                          "fpexc", "?????", "?????", "?????", "?????", "?????", "?????", "?????"};
} // namespace

// unified + condition + type (".f32"/".f64" unless unifiedType), or in the
// older style older + "s"/"d" + condition.
void ARMInstructionSetDisassembler::putVfpMnemonic(const char *unified, const char *older, bool dp,
                                                   const char *unifiedType)
{
  if (unifiedSyntax) {
    put(unified);
    putConditionSuffix();
    put(unifiedType ? unifiedType : (dp ? ".f64" : ".f32"));
  } else {
    put(older ? older : unified);
    putChar(dp ? 'd' : 's');
    putConditionSuffix();
  }
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::vfpDataOperation(U unconditional, U opc1, U crn, U crd,
                                                                                  U coprocessor, U opc2, U crm)
{
  const bool dp = coprocessor == 11;
  const U dBit = bit(opc1, 2), nBit = bit(opc2, 2), op = bit(opc2, 1), mBit = bit(opc2, 0);
  const U d = dp ? (dBit << 4) | crd : (crd << 1) | dBit;
  const U n = dp ? (nBit << 4) | crn : (crn << 1) | nBit;
  const U m = dp ? (mBit << 4) | crm : (crm << 1) | mBit;
  const U opc = opc1 & 0xB;
  auto reg = [&](U r) { putVfpRegister(dp, r); };
  auto three = [&]() {
    putChar(' ');
    reg(d);
    putSeparator();
    reg(n);
    putSeparator();
    reg(m);
  };
  auto two = [&]() {
    putChar(' ');
    reg(d);
    putSeparator();
    reg(m);
  };
  // Conversions with a single-precision result or source beside the
  // operation's own precision.
  auto toSingle = [&]() {
    putSingle((crd << 1) | dBit);
    putSeparator();
    reg(m);
  };
  auto fromSingle = [&]() {
    reg(d);
    putSeparator();
    putSingle((crm << 1) | mBit);
  };

  if (unconditional) {
    if (!(opc1 & 8)) {
      static const char *const kSel[4] = {"vseleq", "vselvs", "vselge", "vselgt"};
      put(kSel[opc1 & 3]);
      put(dp ? ".f64" : ".f32");
      three();
      return 1;
    }
    if (opc == 8) {
      put(op ? "vminnm" : "vmaxnm");
      put(dp ? ".f64" : ".f32");
      three();
      return 1;
    }
    // Directed rounding and conversion: bit 6 set (opc2 bit 1); bit 5
    // (opc2 bit 0) is the M bit of the source register.
    if (opc == 0xB && (opc2 & 2) == 2) {
      static const char *const kRound[4] = {"a", "n", "p", "m"};
      if ((crn & 0xC) == 8 && !nBit) {
        put("vrint");
        put(kRound[crn & 3]);
        put(dp ? ".f64" : ".f32");
        two();
        return 1;
      }
      if ((crn & 0xC) == 0xC) {
        put("vcvt");
        put(kRound[crn & 3]);
        put(nBit ? ".s32" : ".u32");
        put(dp ? ".f64 " : ".f32 ");
        putSingle((crd << 1) | dBit);
        putSeparator();
        reg(m);
        return 1;
      }
    }
    putUndefined();
    return 1;
  }

  // Three-register arithmetic: opc 0-3, 8 (divide), 9 and 10 (fused, with
  // no older name), each by op.
  struct Arithmetic
  {
    const char *unified[2];
    const char *older[2];
  };
  static const Arithmetic kArithmetic[7] = {
    {{"vmla", "vmls"}, {"fmac", "fnmac"}},  {{"vnmls", "vnmla"}, {"fmsc", "fnmsc"}},
    {{"vmul", "vnmul"}, {"fmul", "fnmul"}}, {{"vadd", "vsub"}, {"fadd", "fsub"}},
    {{"vdiv", 0}, {"fdiv", 0}},             {{"vfnms", "vfnma"}, {0, 0}},
    {{"vfma", "vfms"}, {0, 0}}};
  if (opc != 11) {
    const Arithmetic &a = kArithmetic[opc <= 3 ? opc : opc - 4];
    if (!a.unified[op]) {
      putUndefined();
      return 1;
    }
    putVfpMnemonic(a.unified[op], a.older[op], dp);
    three();
    return 1;
  }
  // Other operations (opc1 1x11).
  if (!op) {
    putVfpMnemonic("vmov", "fconst", dp);
    putChar(' ');
    reg(d);
    put(", #");
    putDecimal((crn << 4) | crm);
    return 1;
  }
  switch (crn) {
  case 0:
  case 1: {
    // Two-register operations by crn:nBit.
    static const char *const kUnified[4] = {"vmov", "vabs", "vneg", "vsqrt"};
    static const char *const kOlder[4] = {"fcpy", "fabs", "fneg", "fsqrt"};
    const U index = (crn << 1) | nBit;
    putVfpMnemonic(kUnified[index], kOlder[index], dp);
    two();
    return 1;
  }
  case 2:
  case 3: {
    const bool toHalf = crn & 1;
    put(nBit ? "vcvtt" : "vcvtb");
    putConditionSuffix();
    if (toHalf) {
      put(dp ? ".f16.f64 " : ".f16.f32 ");
      toSingle();
    } else {
      put(dp ? ".f64.f16 " : ".f32.f16 ");
      fromSingle();
    }
    return 1;
  }
  case 4:
  case 5: {
    const bool zero = crn == 5;
    if (unifiedSyntax) {
      putVfpMnemonic(nBit ? "vcmpe" : "vcmp", 0, dp);
      putChar(' ');
      reg(d);
      putSeparator();
      if (zero)
        put("#0");
      else
        reg(m);
    } else {
      putVfpMnemonic(zero ? (nBit ? "fcmpez" : "fcmpz") : (nBit ? "fcmpe" : "fcmp"), 0, dp);
      putChar(' ');
      reg(d);
      if (!zero) {
        putSeparator();
        reg(m);
      }
    }
    return 1;
  }
  case 6:
  case 7:
    if (crn == 6 || !nBit) {
      putMnemonic(crn == 7 ? "vrintx" : nBit ? "vrintz" : "vrintr");
      put(dp ? ".f64" : ".f32");
      two();
      return 1;
    }
    if (unifiedSyntax) {
      putMnemonic("vcvt");
      put(dp ? ".f32.f64 " : ".f64.f32 ");
    } else {
      put(dp ? "fcvtsd" : "fcvtds");
      putConditionSuffix();
      putChar(' ');
    }
    if (dp) {
      toSingle();
    } else {
      putDouble((dBit << 4) | crd);
      putSeparator();
      putSingle(m);
    }
    return 1;
  case 8: {
    // From a 32-bit integer, indexed by signed:dp.
    static const char *const kTypes[4] = {".f32.u32", ".f64.u32", ".f32.s32", ".f64.s32"};
    putVfpMnemonic("vcvt", nBit ? "fsito" : "fuito", dp, kTypes[(nBit << 1) | dp]);
    putChar(' ');
    fromSingle();
    return 1;
  }
  case 12:
  case 13: {
    // To a 32-bit integer, indexed by signed:dp; nBit rounds towards zero.
    const U index = ((crn & 1) << 1) | dp;
    static const char *const kTypes[4] = {".u32.f32", ".u32.f64", ".s32.f32", ".s32.f64"};
    static const char *const kOlder[4] = {"ftoui", "ftosi", "ftouiz", "ftosiz"};
    putVfpMnemonic(nBit ? "vcvt" : "vcvtr", kOlder[(nBit << 1) | (crn & 1)], dp, kTypes[index]);
    putChar(' ');
    toSingle();
    return 1;
  }
  case 10:
  case 11:
  case 14:
  case 15: {
    const bool toFixed = crn & 4;
    const bool isUnsigned = crn & 1;
    const U size = nBit ? 32 : 16;
    const U imm = (crm << 1) | mBit;
    putMnemonic("vcvt");
    const char *fixedType = isUnsigned ? (size == 32 ? ".u32" : ".u16") : (size == 32 ? ".s32" : ".s16");
    if (toFixed) {
      put(fixedType);
      put(dp ? ".f64 " : ".f32 ");
    } else {
      put(dp ? ".f64" : ".f32");
      put(fixedType);
      putChar(' ');
    }
    reg(d);
    putSeparator();
    reg(d);
    putSeparator();
    putChar('#');
    putDecimal(size >= imm ? size - imm : 0u - (imm - size));
    return 1;
  }
  default:
    putUndefined();
    return 1;
  }
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::vfpLoadStore(U p, U u, U dBit, U w, U l, U rn, U vd,
                                                                              U coprocessor, U imm8)
{
  const bool dp = coprocessor == 11;
  const U first = dp ? (dBit << 4) | vd : (vd << 1) | dBit;
  if (p && !w) {
    // VLDR / VSTR
    putVfpMnemonic(l ? "vldr" : "vstr", l ? "fld" : "fst", dp, "");
    putChar(' ');
    putVfpRegister(dp, first);
    putSeparator();
    const U offset = imm8 * 4;
    if (rn == 15) {
      const uint32_t base = isARM ? pc() : (pc() & ~3u);
      putAddressOperand(u ? base + offset : base - offset);
      return 1;
    }
    putChar('[');
    putRegister(rn);
    if (offset) {
      putSeparator();
      putSignedImmediate(!u, offset);
    }
    putChar(']');
    return 1;
  }
  // The lazy state load and store of v8-M Mainline take the encoding of a
  // decrementing transfer after the base, with no registers.
  if (!p && !u && w && !dBit && vd == 0 && imm8 == 0 && coprocessor == 10 && !isARM &&
      architecture == v8M_Mainline) {
    putMnemonic(l ? "vlldm" : "vlstm");
    putChar(' ');
    putRegister(rn);
    return 1;
  }
  if ((p && u) || (!p && !u)) {
    putUndefined();
    return 1;
  }
  const bool decrementBefore = p;
  const bool xForm = dp && (imm8 & 1);
  const U count = dp ? imm8 / 2 : imm8;
  const bool stack = rn == 13 && w;
  if (unifiedSyntax && !xForm && stack && ((decrementBefore && !l) || (!decrementBefore && l))) {
    putMnemonic(l ? "vpop" : "vpush");
  } else {
    if (unifiedSyntax && !xForm) {
      put(l ? "vldm" : "vstm");
      put(decrementBefore ? "db" : "ia");
    } else {
      put(l ? "fldm" : "fstm");
      if (stack) {
        if (l)
          put(decrementBefore ? "ea" : "fd");
        else
          put(decrementBefore ? "fd" : "ea");
      } else {
        put(decrementBefore ? "db" : "ia");
      }
      putChar(xForm ? 'x' : (dp ? 'd' : 's'));
    }
    putConditionSuffix();
    putChar(' ');
    putRegister(rn);
    if (w)
      putChar('!');
    putChar(',');
  }
  putChar(' ');
  const U limit = 32;
  if (count == 0 || first + count > limit) {
    put("{invalid register list}");
    return 1;
  }
  // One register stands alone ("{d8}"), as the assembler writes it.
  putChar('{');
  putChar(dp ? 'd' : 's');
  putDecimal(first);
  if (count > 1) {
    putChar('-');
    putChar(dp ? 'd' : 's');
    putDecimal(first + count - 1);
  }
  putChar('}');
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::vfpTransfer(U opc1, U l, U crn, U rt, U coprocessor, U opc2,
                                                                             U crm)
{
  (void)crm;
  const U nBit = bit(opc2, 2);
  // " rt, other" for a move to the core register (l), else " other, rt".
  auto operands = [&](auto putOther) {
    putChar(' ');
    if (l) {
      putRegister(rt);
      putSeparator();
      putOther();
    } else {
      putOther();
      putSeparator();
      putRegister(rt);
    }
  };
  if (coprocessor == 10) {
    if (opc1 == 0) {
      const U s = (crn << 1) | nBit;
      putMnemonic(unifiedSyntax ? "vmov" : (l ? "fmrs" : "fmsr"));
      operands([&] { putSingle(s); });
      return 1;
    }
    if (opc1 == 7) {
      if (l && rt == 15 && crn == 1) {
        putMnemonic("fmstat");
        return 1;
      }
      putMnemonic(unifiedSyntax ? (l ? "vmrs" : "vmsr") : (l ? "fmrx" : "fmxr"));
      operands([&] { put(kSystemRegisters[crn & 15]); });
      return 1;
    }
    putUndefined();
    return 1;
  }
  // Coprocessor 11: scalar transfers and VDUP.
  const U dreg = (nBit << 4) | crn;
  const U o1 = opc1, o2 = opc2 & 3; // opc1 = U:opc1[1:0], o2 = opc2 bits 6:5
  if (!l && (o1 & 4)) {
    // VDUP from a core register: b = opc1 bit 1, e = opc2 bit 0, Q = opc1 bit 0.
    const U b = bit(o1, 1), e = bit(o2, 0);
    putMnemonic("vdup");
    put(b ? ".8 " : (e ? ".16 " : ".32 "));
    if (o1 & 1)
      putQuad(dreg >> 1);
    else
      putDouble(dreg);
    putSeparator();
    putRegister(rt);
    return 1;
  }
  U size, lane;
  if (o1 & 2) {
    size = 8;
    lane = ((o1 & 1) << 2) | o2;
  } else if (o2 & 1) {
    size = 16;
    lane = ((o1 & 1) << 1) | (o2 >> 1);
  } else if (o2 == 0 && !(l && (o1 & 4))) {
    size = 32;
    lane = o1 & 1;
  } else {
    putUndefined();
    return 1;
  }
  if (size == 32 && !unifiedSyntax) {
    putMnemonic(l ? (lane ? "fmrdh" : "fmrdl") : (lane ? "fmdhr" : "fmdlr"));
    operands([&] { putDouble(dreg); });
    return 1;
  }
  putMnemonic("vmov");
  if (l && size != 32)
    put((o1 & 4) ? ".u" : ".s");
  else
    putChar('.');
  putDecimal(size);
  putChar(' ');
  if (l) {
    putRegister(rt);
    putSeparator();
  }
  putDouble(dreg);
  putChar('[');
  putDecimal(lane);
  putChar(']');
  if (!l) {
    putSeparator();
    putRegister(rt);
  }
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::vfpTransferTwo(U l, U rt2, U rt, U coprocessor, U opc1,
                                                                                U crm)
{
  if ((opc1 & 0xD) != 1) {
    putUndefined();
    return 1;
  }
  const U mBit = bit(opc1, 1);
  // " rt, rt2, other" for a move to the core registers (l), else
  // " other, rt, rt2".
  auto operands = [&](auto putOther) {
    putChar(' ');
    if (l) {
      putRegister(rt);
      putSeparator();
      putRegister(rt2);
      putSeparator();
      putOther();
    } else {
      putOther();
      putSeparator();
      putRegister(rt);
      putSeparator();
      putRegister(rt2);
    }
  };
  if (coprocessor == 10) {
    const U s = (crm << 1) | mBit;
    // The older syntax braces the pair of single registers.
    const bool braces = !unifiedSyntax;
    putMnemonic(unifiedSyntax ? "vmov" : (l ? "fmrrs" : "fmsrr"));
    operands([&] {
      if (braces)
        putChar('{');
      putSingle(s);
      putSeparator();
      putSingle(s + 1);
      if (braces)
        putChar('}');
    });
    return 1;
  }
  const U dreg = (mBit << 4) | crm;
  putMnemonic(unifiedSyntax ? "vmov" : (l ? "fmrrd" : "fmdrr"));
  operands([&] { putDouble(dreg); });
  return 1;
}

// ---------------------------------------------------------------------------
// Advanced SIMD data processing

void ARMInstructionSetDisassembler::putSimdRegister(bool quad, uint32_t n)
{
  if (quad)
    putQuad(n >> 1);
  else
    putDouble(n);
}

void ARMInstructionSetDisassembler::putSimdOperands(bool quad, uint32_t a, uint32_t b)
{
  putChar(' ');
  putSimdRegister(quad, a);
  putSeparator();
  putSimdRegister(quad, b);
}

// name + condition + type + size ("vaddeq.i8"); size 0 prints no number.
void ARMInstructionSetDisassembler::putSimdMnemonic(const char *name, const char *type, uint32_t size)
{
  put(name);
  putConditionSuffix();
  if (*type || size) {
    putChar('.');
    put(type);
    if (size)
      putDecimal(size);
  }
}

namespace {
struct SimdFields
{
  uint32_t d, n, m, q, size, esize;
};
SimdFields simdFields(uint32_t w)
{
  SimdFields f;
  f.d = (bit(w, 22) << 4) | field(w, 15, 12);
  f.n = (bit(w, 7) << 4) | field(w, 19, 16);
  f.m = (bit(w, 5) << 4) | field(w, 3, 0);
  f.q = bit(w, 6);
  f.size = field(w, 21, 20);
  f.esize = 8u << f.size;
  return f;
}
} // namespace

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::advancedSimdDataProcessing(U u, U w)
{
  const U a = field(w, 23, 19), b = field(w, 11, 8), c = field(w, 7, 4);
  if (!(a & 0x10))
    return simdThreeSame(u, w);
  if ((a & 0x17) == 0x10 && (c & 9) == 1)
    return simdModifiedImmediate(u, w);
  if ((c & 1) == 1)
    return simdShift(u, w);
  if ((a & 0x16) != 0x16) {
    if ((c & 5) == 0)
      return simdThreeDifferent(u, w);
    if ((c & 5) == 4)
      return simdScalar(u, w);
  }
  if ((a & 0x16) == 0x16) {
    const SimdFields f = simdFields(w);
    if (!u) {
      putSimdMnemonic("vext", "", 8);
      putSimdOperands(f.q, f.d, f.n);
      putSeparator();
      putSimdRegister(f.q, f.m);
      putSeparator();
      putImmediate(b);
      return 1;
    }
    if (!(b & 8))
      return simdTwoMisc(w);
    if ((b & 0xC) == 8) {
      put("vtbl/vtbx");
      return 1;
    }
    if (b == 12 && !(c & 8)) {
      const U imm4 = field(w, 19, 16);
      U size, lane;
      if (imm4 & 1) { size = 8; lane = imm4 >> 1; }
      else if (imm4 & 2) { size = 16; lane = imm4 >> 2; }
      else if (imm4 & 4) { size = 32; lane = imm4 >> 3; }
      else { putUndefined(); return 1; }
      putSimdMnemonic("vdup", "", size);
      putChar(' ');
      putSimdRegister(f.q, f.d);
      putSeparator();
      putDouble(f.m);
      putChar('[');
      putDecimal(lane);
      putChar(']');
      return 1;
    }
  }
  putUndefined();
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::simdThreeSame(U u, U w)
{
  const SimdFields f = simdFields(w);
  const U opc = field(w, 11, 8), b4 = bit(w, 4), sz = bit(w, 20), hi = bit(w, 21);
  const char *name = 0;
  const char *type = u ? "u" : "s";
  U size = f.esize;
  bool swapShift = false;
  switch (opc) {
  case 0: name = b4 ? "vqadd" : "vhadd"; break;
  case 1:
    if (!b4) { name = "vrhadd"; break; }
    {
      static const char *const kLogic[8] = {"vand", "vbic", "vorr", "vorn", "veor", "vbsl", "vbit", "vbif"};
      name = kLogic[(u << 2) | f.size];
      type = "";
      size = 0;
      if (!u && f.size == 2 && f.n == f.m) {
        putMnemonic("vmov");
        putSimdOperands(f.q, f.d, f.n);
        return 1;
      }
    }
    break;
  case 2: name = b4 ? "vqsub" : "vhsub"; break;
  case 3: name = b4 ? "vcge" : "vcgt"; break;
  case 4: name = b4 ? "vqshl" : "vshl"; swapShift = true; break;
  case 5: name = b4 ? "vqrshl" : "vrshl"; swapShift = true; break;
  case 6: name = b4 ? "vmin" : "vmax"; break;
  case 7: name = b4 ? "vaba" : "vabd"; break;
  case 8:
    if (!b4) { name = u ? "vsub" : "vadd"; type = "i"; }
    else if (u) { name = "vceq"; type = "i"; }
    else { name = "vtst"; type = ""; }
    break;
  case 9:
    if (!b4) { name = u ? "vmls" : "vmla"; type = "i"; }
    else { name = "vmul"; type = u ? "p" : "i"; }
    break;
  case 10: name = b4 ? "vpmin" : "vpmax"; break;
  case 11:
    if (!b4) { name = u ? "vqrdmulh" : "vqdmulh"; type = "s"; }
    else { name = "vpadd"; type = "i"; }
    break;
  case 12:
    name = b4 ? (hi ? "vfms" : "vfma") : "";
    type = "f";
    size = 32;
    break;
  case 13:
    type = "f";
    size = 32;
    if (!b4) name = u ? (hi ? "vabd" : "vpadd") : (hi ? "vsub" : "vadd");
    else name = u ? (hi ? "" : "vmul") : (hi ? "vmls" : "vmla");
    break;
  case 14:
    type = "f";
    size = 32;
    if (!b4) name = u ? (hi ? "vcgt" : "vcge") : (hi ? "" : "vceq");
    else name = u ? (hi ? "vacgt" : "vacge") : "";
    break;
  default:
    type = "f";
    size = 32;
    if (!b4) name = u ? (hi ? "vpmin" : "vpmax") : (hi ? "vmin" : "vmax");
    else name = u ? "" : (hi ? "vrsqrts" : "vrecps");
    break;
  }
  (void)sz;
  putSimdMnemonic(name, type, size);
  putSimdOperands(f.q, f.d, swapShift ? f.m : f.n);
  putSeparator();
  putSimdRegister(f.q, swapShift ? f.n : f.m);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::simdThreeDifferent(U u, U w)
{
  const SimdFields f = simdFields(w);
  const U opc = field(w, 11, 8);
  static const char *const kNames[16] = {"vaddl", "vaddw", "vsubl", "vsubw", "vaddhn", "vabal", "vsubhn", "vabdl",
                                         "vmlal", "vqdmlal", "vmlsl", "vqdmlsl", "vmull", "vqdmull", "vmull", ""};
  const char *name = kNames[opc];
  const char *type = u ? "u" : "s";
  U size = f.esize;
  // Register shapes: 0 q,d,d; 1 q,q,d; 2 d,q,q
  int shape = 0;
  switch (opc) {
  case 1:
  case 3: shape = 1; break;
  case 4:
  case 6:
    shape = 2;
    if (u) name = opc == 4 ? "vraddhn" : "vrsubhn";
    type = "i";
    size = f.esize * 2;
    break;
  case 9:
  case 11:
  case 13: type = "s"; break;
  case 14: type = "p"; size = f.size == 2 ? 64 : f.esize; break;
  default: break;
  }
  putSimdMnemonic(name, type, size);
  putChar(' ');
  if (shape == 2) putDouble(f.d); else putQuad(f.d >> 1);
  putSeparator();
  if (shape == 0) putDouble(f.n); else putQuad(f.n >> 1);
  putSeparator();
  if (shape == 2) putQuad(f.m >> 1); else putDouble(f.m);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::simdScalar(U u, U w)
{
  const SimdFields f = simdFields(w);
  const U opc = field(w, 11, 8);
  const char *name = "";
  const char *type = "i";
  U size = f.esize;
  bool longForm = false;
  switch (opc) {
  case 0: name = "vmla"; break;
  case 1: name = "vmla"; type = "f"; size = 32; break;
  case 2: name = "vmlal"; type = u ? "u" : "s"; longForm = true; break;
  case 3: name = "vqdmlal"; type = "s"; longForm = true; break;
  case 4: name = "vmls"; break;
  case 5: name = "vmls"; type = "f"; size = 32; break;
  case 6: name = "vmlsl"; type = u ? "u" : "s"; longForm = true; break;
  case 7: name = "vqdmlsl"; type = "s"; longForm = true; break;
  case 8: name = "vmul"; break;
  case 9: name = "vmul"; type = "f"; size = 32; break;
  case 10: name = "vmull"; type = u ? "u" : "s"; longForm = true; break;
  case 11: name = "vqdmull"; type = "s"; longForm = true; break;
  case 12: name = "vqdmulh"; type = "s"; break;
  case 13: name = "vqrdmulh"; type = "s"; break;
  default: break;
  }
  const bool quad = !longForm && u;
  putSimdMnemonic(name, type, size);
  putChar(' ');
  if (longForm) putQuad(f.d >> 1); else putSimdRegister(quad, f.d);
  putSeparator();
  if (longForm) putDouble(f.n); else putSimdRegister(quad, f.n);
  putSeparator();
  const U vm = field(w, 3, 0), mBit = bit(w, 5);
  if (f.size == 1) {
    putDouble(vm & 7);
    putChar('[');
    putDecimal((mBit << 1) | (vm >> 3));
  } else {
    putDouble(vm);
    putChar('[');
    putDecimal(mBit);
  }
  putChar(']');
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::simdShift(U u, U w)
{
  const SimdFields f = simdFields(w);
  const U opc = field(w, 11, 8), l = bit(w, 7), imm6 = field(w, 21, 16);
  U esize;
  if (l) esize = 64;
  else if (imm6 & 0x20) esize = 32;
  else if (imm6 & 0x10) esize = 16;
  else if (imm6 & 0x08) esize = 8;
  else { putUndefined(); return 1; }
  const U right = l ? 64 - imm6 : esize * 2 - imm6;
  const U left = l ? imm6 : imm6 - esize;
  const char *sign = u ? "u" : "s";
  auto sameShape = [&](const char *name, const char *type, U amount) {
    putSimdMnemonic(name, type, esize);
    putSimdOperands(f.q, f.d, f.m);
    putSeparator();
    putImmediate(amount);
    return 1u;
  };
  switch (opc) {
  case 0: return sameShape("vshr", sign, right);
  case 1: return sameShape("vsra", sign, right);
  case 2: return sameShape("vrshr", sign, right);
  case 3: return sameShape("vrsra", sign, right);
  case 4:
    if (u) return sameShape("vsri", "", right);
    break;
  case 5: return u ? sameShape("vsli", "", left) : sameShape("vshl", "i", left);
  case 6:
    if (u) return sameShape("vqshlu", "s", left);
    break;
  case 7: return sameShape("vqshl", sign, left);
  case 8:
  case 9: {
    if (l) break;
    const char *name;
    const char *type;
    if (opc == 8) {
      if (!u) { name = f.q ? "vrshrn" : "vshrn"; type = "i"; }
      else { name = f.q ? "vqrshrun" : "vqshrun"; type = "s"; }
    } else {
      name = f.q ? "vqrshrn" : "vqshrn";
      type = sign;
    }
    putSimdMnemonic(name, type, esize * 2);
    putChar(' ');
    putDouble(f.d);
    putSeparator();
    putQuad(f.m >> 1);
    putSeparator();
    putImmediate(esize - (imm6 - esize));
    return 1;
  }
  case 10: {
    if (l || f.q) break;
    const U amount = imm6 - esize;
    putSimdMnemonic(amount ? "vshll" : "vmovl", sign, esize);
    putChar(' ');
    putQuad(f.d >> 1);
    putSeparator();
    putDouble(f.m);
    if (amount) {
      putSeparator();
      putImmediate(amount);
    }
    return 1;
  }
  case 14:
  case 15: {
    if (l) break;
    if (opc == 14)
      putSimdMnemonic("vcvt", u ? "f32.u32" : "f32.s32");
    else
      putSimdMnemonic("vcvt", u ? "u32.f32" : "s32.f32");
    putSimdOperands(f.q, f.d, f.m);
    putSeparator();
    putImmediate(64 - imm6);
    return 1;
  }
  default:
    break;
  }
  putUndefined();
  return 1;
}

namespace {
// "0x" + upper-case hexadecimal of a 64-bit value.
int formatHex64(char *out, uint64_t value)
{
  return std::snprintf(out, 24, "0x%llX", (unsigned long long)value);
}
} // namespace

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::simdModifiedImmediate(U u, U w)
{
  const SimdFields f = simdFields(w);
  const U cmode = field(w, 11, 8), op = bit(w, 5);
  const U imm8 = (u << 7) | (field(w, 18, 16) << 4) | field(w, 3, 0);
  const char *name;
  U size;
  uint32_t value;
  if (!(cmode & 8)) {
    name = (cmode & 1) ? (op ? "vbic" : "vorr") : (op ? "vmvn" : "vmov");
    size = 32;
    value = imm8 << (8 * ((cmode >> 1) & 3));
  } else if ((cmode & 0xC) == 8) {
    name = (cmode & 1) ? (op ? "vbic" : "vorr") : (op ? "vmvn" : "vmov");
    size = 16;
    value = imm8 << (8 * ((cmode >> 1) & 1));
  } else if ((cmode & 0xE) == 0xC) {
    name = op ? "vmvn" : "vmov";
    size = 32;
    value = (cmode & 1) ? (imm8 << 16) | 0xFFFF : (imm8 << 8) | 0xFF;
  } else if (cmode == 14) {
    if (op) {
      uint64_t mask = 0;
      for (int i = 0; i < 8; ++i)
        if (imm8 & (1u << i))
          mask |= (uint64_t)0xFF << (8 * i);
      putSimdMnemonic("vmov", "i", 64);
      putChar(' ');
      putSimdRegister(f.q, f.d);
      put(", #");
      char text[24];
      const int n = formatHex64(text, mask);
      for (int i = 0; i < n; ++i)
        putChar(text[i]);
      return 1;
    }
    name = "vmov";
    size = 8;
    value = imm8;
  } else {
    if (op) {
      putUndefined();
      return 1;
    }
    putSimdMnemonic("vmov", "f", 32);
    putChar(' ');
    putSimdRegister(f.q, f.d);
    putSeparator();
    putImmediate(imm8);
    return 1;
  }
  putSimdMnemonic(name, "i", size);
  putChar(' ');
  putSimdRegister(f.q, f.d);
  putSeparator();
  putImmediate(value);
  return 1;
}

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::simdTwoMisc(U w)
{
  const SimdFields f = simdFields(w);
  const U sizeField = field(w, 19, 18), esize = 8u << sizeField, group = field(w, 17, 16);
  const U op = field(w, 10, 7), op5 = field(w, 10, 6);
  auto same = [&](const char *name, const char *type, U size) {
    putSimdMnemonic(name, type, size);
    putSimdOperands(f.q, f.d, f.m);
    return 1u;
  };
  const char *sign = bit(w, 7) ? "u" : "s";
  switch (group) {
  case 0:
    switch (op) {
    case 0: return same("vrev64", "", esize);
    case 1: return same("vrev32", "", esize);
    case 2: return same("vrev16", "", esize);
    case 4:
    case 5: return same("vpaddl", sign, esize);
    case 8: return same("vcls", "s", esize);
    case 9: return same("vclz", "s", esize);
    case 10: return same("vcnt", "", 8);
    case 11: return same("vmvn", "", 0);
    case 12:
    case 13: return same("vpadal", sign, esize);
    case 14: return same("vqabs", "s", esize);
    case 15: return same("vqneg", "s", esize);
    default: break;
    }
    break;
  case 1: {
    static const char *const kNames[8] = {"vcgt", "vcge", "vceq", "vcle", "vclt", "", "vabs", "vneg"};
    const bool fp = bit(w, 10);
    const U o = op & 7;
    if (o == 5)
      break;
    const char *type = fp ? "f" : (o == 2 ? "i" : "s");
    same(kNames[o], type, fp ? 32 : esize);
    if (o < 5)
      put(", #0");
    return 1;
  }
  case 2:
    switch (op5 >> 1) {
    case 0: return same("vswp", "", 0);
    case 1: return same("vtrn", "", esize);
    case 2: return same("vuzp", "", esize);
    case 3: return same("vzip", "", esize);
    default: break;
    }
    if (op5 == 8 || op5 == 9 || op5 == 10 || op5 == 11) {
      const char *name = op5 == 8 ? "vmovn" : op5 == 9 ? "vqmovun" : "vqmovn";
      const char *type = op5 == 8 ? "i" : op5 == 9 ? "s" : (op5 == 10 ? "s" : "u");
      putSimdMnemonic(name, type, esize * 2);
      putChar(' ');
      putDouble(f.d);
      putSeparator();
      putQuad(f.m >> 1);
      return 1;
    }
    if (op5 == 12) {
      putSimdMnemonic("vshll", "i", esize);
      putChar(' ');
      putQuad(f.d >> 1);
      putSeparator();
      putDouble(f.m);
      putSeparator();
      putImmediate(esize);
      return 1;
    }
    if (op5 == 24) {
      putMnemonic("vcvt");
      put(".f16.f32 ");
      putDouble(f.d);
      putSeparator();
      putQuad(f.m >> 1);
      return 1;
    }
    if (op5 == 28) {
      putMnemonic("vcvt");
      put(".f32.f16 ");
      putQuad(f.d >> 1);
      putSeparator();
      putDouble(f.m);
      return 1;
    }
    break;
  default:
    if ((op & 0xC) == 8) {
      const bool fp = bit(w, 8);
      return same((op & 1) ? "vrsqrte" : "vrecpe", fp ? "f" : "u", 32);
    }
    if ((op & 8) == 8 || (op & 0xC) == 0xC) {
      static const char *const kTypes[4] = {"f32.s32", "f32.u32", "s32.f32", "u32.f32"};
      if ((op & 0xC) == 0xC)
        return same("vcvt", kTypes[field(w, 8, 7)], 0);
    }
    break;
  }
  putUndefined();
  return 1;
}

// ---------------------------------------------------------------------------
// Advanced SIMD element and structure loads and stores

ARMInstructionSetDisassembler::U ARMInstructionSetDisassembler::advancedSimdLoadStore(U w)
{
  const U load = bit(w, 21), rn = field(w, 19, 16), rm = field(w, 3, 0);
  const U d = (bit(w, 22) << 4) | field(w, 15, 12);
  U n = 1, count = 1, spacing = 1, esize, alignment = 0;
  int laneMode = 0; // 0 whole registers, 1 one lane, 2 all lanes
  U lane = 0;
  if (!bit(w, 23)) {
    const U type = field(w, 11, 8);
    esize = 8u << field(w, 7, 6);
    switch (type) {
    case 0: n = 4; count = 4; break;
    case 1: n = 4; count = 4; spacing = 2; break;
    case 2: n = 1; count = 4; break;
    case 3: n = 2; count = 4; break;
    case 4: n = 3; count = 3; break;
    case 5: n = 3; count = 3; spacing = 2; break;
    case 6: n = 1; count = 3; break;
    case 7: n = 1; count = 1; break;
    case 8: n = 2; count = 2; break;
    case 9: n = 2; count = 2; spacing = 2; break;
    case 10: n = 1; count = 2; break;
    default: putUndefined(); return 1;
    }
    const U align = field(w, 5, 4);
    if (align)
      alignment = 32u << align;
  } else {
    const U size = field(w, 11, 10);
    n = field(w, 9, 8) + 1;
    if (size == 3) {
      laneMode = 2;
      const U s = field(w, 7, 6), t = bit(w, 5), a = bit(w, 4);
      esize = 8u << (s == 3 ? 2 : s);
      if (n == 1) {
        count = t ? 2 : 1;
        if (a) alignment = esize;
      } else {
        count = n;
        spacing = t ? 2 : 1;
        if (a) {
          if (n == 2) alignment = esize * 2;
          else if (n == 4) alignment = s == 0 ? 32 : (s == 3 ? 128 : 64);
        }
      }
    } else {
      laneMode = 1;
      const U ia = field(w, 7, 4);
      esize = 8u << size;
      count = n;
      if (size == 0) {
        lane = ia >> 1;
        if (ia & 1) alignment = n == 2 ? 16 : n == 4 ? 32 : 0;
      } else if (size == 1) {
        lane = ia >> 2;
        spacing = (ia & 2) ? 2 : 1;
        if (ia & 1) alignment = n == 1 ? 16 : n == 2 ? 32 : n == 4 ? 64 : 0;
      } else {
        lane = ia >> 3;
        spacing = (ia & 4) ? 2 : 1;
        if (n == 1 && (ia & 3) == 3) alignment = 32;
        else if (n == 2 && (ia & 1)) alignment = 64;
        else if (n == 4 && (ia & 3)) alignment = (ia & 3) == 1 ? 64 : 128;
      }
    }
  }
  put(load ? "vld" : "vst");
  putDecimal(n);
  putConditionSuffix();
  putChar('.');
  putDecimal(esize);
  put(" {");
  for (U i = 0; i < count; ++i) {
    put(i ? ", " : " ");
    putDouble((d + i * spacing) & 31);
    if (laneMode == 1) {
      putChar('[');
      putDecimal(lane);
      putChar(']');
    } else if (laneMode == 2) {
      put("[]");
    }
  }
  put(" }, [");
  putRegister(rn);
  if (alignment) {
    put(",:");
    putDecimal(alignment);
  }
  putChar(']');
  if (rm == 13)
    putChar('!');
  else if (rm != 15) {
    putSeparator();
    putRegister(rm);
  }
  return 1;
}
