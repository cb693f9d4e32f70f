// Hot predecoded blocks compiled into host code must leave the Cortex-M
// machine exactly as the block handlers leave it.  Each test drives two
// machines on two memory plug-ins with the same contents, [0] with the block
// compiler and [1] without, through run() and compares everything a run can
// change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ARMArchitecture.h"
#include "ARMSimulatorMemoryRegions.h"
#include "CM3BaseSimulator.h"
#include "CM3BlockCompiler.h"
#include "SimulatorMachineDifferences.h"
#include "HException.h"
#include "SimulatorTestMemory.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr uint32_t kSeed = 0xC0DE5EEDu;
constexpr uint32_t kDataBase = 0x20000000u;
constexpr uint32_t kDataSize = 0x2000u;
constexpr uint32_t kHandler = 0x200u; // every vector: "bx lr" here
constexpr uint32_t kStart = 0x400u;   // the generated loops
constexpr uint32_t kFunction = 0xC00u; // "adds r0, #1; bx lr", called by BL
constexpr uint32_t kStackTop = kDataBase + 0x1800u;
constexpr uint32_t kBase = kDataBase + 0x400u; // r7: the base of the loads and stores

struct MachineKind
{
  const char *name;
  int architecture;
  int coreType;
  bool fpu;
};

const MachineKind kMachines[] = {
  {"v6M_M0", v6M, 13, false},
  {"v7M_M3", v7M, 16, false},
  {"v7EM_M4F", v7EM, 17, true},
  {"v8M_Mainline", v8M_Mainline, 27, false},
};

std::string hex(uint32_t value)
{
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", value);
  return text;
}

// A 16-bit branch to kStart (op: B or B<cond>, bits: its offset's field)
// at the end of code that starts there.
void branchToStart(std::vector<uint16_t> &code, uint32_t op, uint32_t bits)
{
  const int32_t offset = -int32_t(2 * code.size() + 4) / 2;
  code.push_back(uint16_t(op | (uint32_t(offset) & bits)));
}

class Machines
{
public:
  // withSteps: a third machine runs the processor's own steps (no decoded
  // instructions, no blocks), the operations as the decoder carries them out.
  // regions: the memory layout (kind, base, size, ...; by default RAM at 0
  // and at kDataBase).
  explicit Machines(const MachineKind &kind_, bool withSteps = false, std::vector<const char *> regions = {})
    : kind(kind_), count(withSteps ? 3 : 2)
  {
    if (regions.empty())
      regions = {"RAM", "0x0", "0x1000", "RAM", "0x20000000", "0x2000"};
    for (int i = 0; i < count; ++i) {
      if (!memory[i].initialise(1, int(regions.size()), regions.data()))
        throw HException("memory layout refused");
      machine[i].reset(new CM3BaseSimulator(&memory[i], kind.architecture, kind.coreType, kind.fpu));
    }
    machine[1]->setBlockCompiler(false);
    if (withSteps) {
      machine[2]->setBlockCompiler(false);
      machine[2]->setDecodedInstructionCache(false);
    }
    writeWord(0, kStackTop);
    for (uint32_t i = 1; i < 64; ++i)
      writeWord(4 * i, kHandler | 1);
    code(kHandler, {0x4770});            // bx lr
    code(kFunction, {0x3001, 0x4770}); // adds r0, #1; bx lr
    reset();
  }

  void writeHalfword(uint32_t address, uint32_t value)
  {
    const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    for (int i = 0; i < count; ++i)
      memory[i].flatMemory()->load(address, bytes, 2);
  }
  void writeWord(uint32_t address, uint32_t value)
  {
    writeHalfword(address, value & 0xFFFF);
    writeHalfword(address + 2, value >> 16);
  }
  void code(uint32_t address, const std::vector<uint16_t> &halfwords)
  {
    for (uint16_t h : halfwords) {
      writeHalfword(address, h);
      address += 2;
    }
  }
  void each(const std::function<void(CM3BaseSimulator &)> &f)
  {
    for (int i = 0; i < count; ++i)
      f(*machine[i]);
  }
  void reset()
  {
    each([](CM3BaseSimulator &m) {
      m.reset();
      m.running = 1;
    });
  }

  // Runs both at most n steps; the text of every difference, empty when
  // they agree.
  std::string run(uint32_t n)
  {
    const uint32_t a = machine[0]->run(n);
    const uint32_t b = machine[1]->run(n);
    std::string d = differences();
    if (a != b)
      d += "steps " + std::to_string(a) + " / " + std::to_string(b) + "\n";
    if (count == 3) {
      const uint32_t c = machine[2]->run(n);
      const std::string steps =
        simtest::machineDifferences(*machine[1], memory[1], *machine[2], memory[2], kind.fpu);
      if (!steps.empty())
        d += "handlers / processor's steps:\n" + steps;
      if (b != c)
        d += "steps " + std::to_string(b) + " / " + std::to_string(c) + " (processor's steps)\n";
    }
    return d;
  }

  std::string differences() { return simtest::machineDifferences(*machine[0], memory[0], *machine[1], memory[1], kind.fpu); }

  const MachineKind &kind;
  const int count;
  ARMSimulatorMemoryRegions memory[3];
  std::unique_ptr<CM3BaseSimulator> machine[3];
};

// ---------------------------------------------------------------------------
// Generated instruction sequences

// The loops' registers: r7 the base of the loads and stores (never
// written), r6 a small offset (never written), r5 a scratch base set from
// r7 before each write-back form; the rest take random values.
struct Generator
{
  std::mt19937 &rng;
  bool thumb2;
  bool dsp; // the extensions with an add
  std::vector<uint16_t> out;
  uint32_t at = kStart; // address of the next halfword
  // Registers pushed and not popped yet (the pops balance the pushes).
  uint32_t pushed = 0;
  // The machine has the single-precision unit (its moves, loads and stores
  // join the 32-bit forms).
  bool fpu = false;

  uint32_t pick(uint32_t n) { return uint32_t(rng() % n); }
  // A low register the body may write: r0-r4.
  uint32_t low() { return pick(5); }
  // A register the 32-bit forms may write: r0-r4, r8-r12.
  uint32_t any() { const uint32_t r = pick(10); return r < 5 ? r : r + 3; }
  // Shift amounts: the edges and one at random.
  uint32_t shiftAmount()
  {
    static const uint32_t kEdges[] = {0, 1, 31, 0};
    const uint32_t k = pick(6);
    return k < 4 ? (k == 3 ? 0 : kEdges[k]) : pick(32);
  }
  void h(uint32_t halfword)
  {
    out.push_back(uint16_t(halfword));
    at += 2;
  }
  void w(uint32_t first, uint32_t second)
  {
    h(first);
    h(second);
  }
  uint32_t lowList(uint32_t count)
  {
    // count distinct registers of r0-r4.
    uint32_t list = 0;
    while (uint32_t(__builtin_popcount(list)) < count)
      list |= 1u << pick(5);
    return list;
  }

  // A PUSH of low registers (wide: PUSH.W with r9 and r11 too), or once
  // something is pushed a POP of as many low registers.
  void pushOrPop(bool wide)
  {
    if (pushed) {
      h(0xBC00 | lowList(pushed));
      pushed = 0;
      return;
    }
    const uint32_t list = wide ? lowList(1 + pick(3)) | (pick(2) << 9) | (pick(2) << 11) : lowList(1 + pick(4));
    if (wide)
      w(0xE92D, list);
    else
      h(0xB400 | list);
    pushed = uint32_t(__builtin_popcount(list));
  }

  // One of the forms below (which: the case; -1 any).
  void sixteenBit(int which = -1)
  {
    switch (which < 0 ? pick(21) : uint32_t(which)) {
    case 0: h((pick(3) << 11) | (shiftAmount() << 6) | (low() << 3) | low()); break; // LSL/LSR/ASR imm
    case 1: h(0x1800 | (pick(2) << 9) | (low() << 6) | (low() << 3) | low()); break; // ADDS/SUBS reg
    case 2: h(0x1C00 | (pick(2) << 9) | (pick(8) << 6) | (low() << 3) | low()); break; // ADDS/SUBS imm3
    case 3: h(0x2000 | (pick(4) << 11) | (low() << 8) | pick(256)); break; // MOVS/CMP/ADDS/SUBS imm8
    case 4: {
      // Data processing, the shifts by a register with amounts about 0 and
      // 32 and any low byte.
      const uint32_t op = pick(16);
      if ((op == 2 || op == 3 || op == 4 || op == 7) && pick(2)) {
        // (movs r4, #amount first)
        static const uint32_t kAmounts[] = {0, 1, 31, 32, 33, 64, 255};
        const uint32_t amount = pick(3) ? kAmounts[pick(7)] : pick(256);
        h(0x2400 | amount);
        h(0x4000 | (op << 6) | (4 << 3) | low());
        break;
      }
      h(0x4000 | (op << 6) | (low() << 3) | low());
      break;
    }
    case 5: {
      // ADD, CMP, MOV with high registers (rd r0-r4 or r8-r12, rm any of
      // r0-r14).
      const uint32_t op = pick(3), rd = any(), rm = pick(15);
      h(0x4400 | (op << 8) | ((rd & 8) << 4) | (rm << 3) | (rd & 7));
      break;
    }
    case 6: h(0xB200 | (pick(4) << 6) | (low() << 3) | low()); break; // SXTH, SXTB, UXTH, UXTB
    case 7: {
      // LDR/STR, LDRB/STRB, LDRH/STRH [r7, #imm]
      static const uint32_t kBases[3] = {0x6000, 0x7000, 0x8000};
      h(kBases[pick(3)] | (pick(2) << 11) | (pick(32) << 6) | (7 << 3) | low());
      break;
    }
    case 8: h(0x5000 | (pick(8) << 9) | (6 << 6) | (7 << 3) | low()); break; // [r7, r6] every size and sign
    case 9: h(0x9000 | (pick(2) << 11) | (low() << 8) | pick(16)); break;    // LDR/STR [sp, #imm]
    case 10: h(0xA000 | (pick(2) << 11) | (low() << 8) | pick(256)); break;  // ADR, ADD rd, sp, #imm
    case 11: h(0x4800 | (low() << 8) | pick(64)); break;                     // LDR literal
    case 12:
      // A conditional branch (or CBZ/CBNZ) over the next instruction.
      if (thumb2 && pick(3) == 0)
        h(0xB100 | (pick(2) << 11) | low());
      else
        h(0xD000 | (pick(14) << 8));
      h(0x3001 | (low() << 8)); // adds rN, #1
      break;
    case 13: pushOrPop(false); break;
    case 14: {
      // STMIA r5!, then LDMIA r5! (r5 reset from r7 first).
      h(0x1C3D); // adds r5, r7, #0
      h(0xC000 | (5 << 8) | lowList(1 + pick(4)));
      h(0x1C3D);
      h(0xC800 | (5 << 8) | lowList(1 + pick(4)));
      break;
    }
    case 15: {
      // BL to the function (it adds one to r0 and returns with BX LR).
      const uint32_t offset = kFunction - (at + 4);
      const uint32_t s = (offset >> 24) & 1, i1 = (offset >> 23) & 1, i2 = (offset >> 22) & 1;
      const uint32_t j1 = (~i1 ^ s) & 1, j2 = (~i2 ^ s) & 1;
      w(0xF000 | (s << 10) | ((offset >> 12) & 0x3FF), 0xD000 | (j1 << 13) | (j2 << 11) | ((offset >> 1) & 0x7FF));
      break;
    }
    case 16: {
      // ADD/SUB sp, #imm, then the opposite one.
      const uint32_t adjust = (pick(2) << 7) | pick(4);
      h(0xB000 | adjust);
      h(0xB000 | (adjust ^ 0x80));
      break;
    }
    case 17: h(0xBF00); break;                        // NOP
    case 19: {
      // REV, REV16, REVSH
      static const uint32_t kOps[3] = {0, 1, 3};
      h(0xBA00 | (kOps[pick(3)] << 6) | (low() << 3) | low());
      break;
    }
    default: h(0x4140 | (low() << 3) | low()); break; // ADCS
    }
  }

  // A data-processing instruction of the floating-point unit with
  // opcode (15: extension operation ext, -1 any), single or double
  // precision, random registers and VMOV immediates; the few encodings the
  // unit refuses come up too.
  void floatData(uint32_t opcode, int ext = -1)
  {
    const bool dp = pick(4) == 0;
    uint32_t d = pick(dp ? 16 : 32), n = pick(dp ? 16 : 32), m = pick(dp ? 16 : 32);
    if (opcode == 9)
      opcode = 4;
    if (opcode == 15) {
      // 0 VMOV, 1 VABS, 2 VNEG, 3 VSQRT, 4-7 VCVTB/VCVTT, 8-11 VCMP(E), 15
      // VCVT between the precisions, 16/17 from integers, 20-23 and 28-31
      // fixed point, 24-27 to integers (12-14: VRINT, which this unit
      // refuses).
      static const uint32_t kExtensions[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 16, 17, 20, 21, 22,
                                             23, 24, 25, 26, 27, 28, 29, 30, 31, 0, 1, 2, 3, 8, 15, 16,
                                             17, 24, 25, 26, 27, 12};
      const uint32_t op = ext >= 0 ? uint32_t(ext) : kExtensions[pick(sizeof kExtensions / 4)];
      // (The extension operation in Vn:N for both precisions.)
      n = dp ? ((op & 1) << 4) | (op >> 1) : op;
      if (op >= 20 && op != 24 && op != 25 && op != 26 && op != 27 && pick(4)) {
        // Fixed point: the fraction bits' immediate within range (mostly).
        const uint32_t imm = pick((op & 1) ? 32 : 17);
        m = dp ? ((imm & 1) << 4) | (imm >> 1) : imm;
      }
    }
    uint32_t first, second;
    const uint32_t opc1Low = (opcode >> 1) & 3, opc2Middle = (opcode & 1) << 1;
    if (dp) {
      first = 0xEE00 | (((opcode >> 3) & 1) << 7) | ((d >> 4) << 6) | (opc1Low << 4) | (n & 15);
      second = ((d & 15) << 12) | 0x0B00 | (((n >> 4) << 2 | opc2Middle | (m >> 4)) << 5) | (m & 15);
    } else {
      first = 0xEE00 | (((opcode >> 3) & 1) << 7) | ((d & 1) << 6) | (opc1Low << 4) | (n >> 1);
      second = ((d >> 1) << 12) | 0x0A00 | (((n & 1) << 2 | opc2Middle | (m & 1)) << 5) | (m >> 1);
    }
    w(first, second);
  }
  // VMSR FPSCR from a register set to random condition flags, rounding
  // mode, flush to zero and default NaN (cumulative flags set or clear).
  void floatStatus()
  {
    const uint32_t rt = any();
    const uint32_t bits = (pick(16) << 28) | (pick(8) << 22) | (pick(2) ? 0x9Fu : 0u);
    w(0xF240 | (((bits >> 11) & 1) << 10) | ((bits >> 12) & 15), (((bits >> 8) & 7) << 12) | (rt << 8) | (bits & 0xFF));
    w(0xF2C0 | (((bits >> 27) & 1) << 10) | ((bits >> 28) & 15),
      (((bits >> 24) & 7) << 12) | (rt << 8) | ((bits >> 16) & 0xFF));
    w(0xEEE1, (rt << 12) | 0x0A10); // vmsr fpscr, rt
  }
  // VSTM/VLDM on r5 (from r7) increment after with and without
  // write-back, decrement before; VPUSH then VPOP of as many registers;
  // a double's VLDR/VSTR on r7; singles and doubles (FSTMX/FLDMX's odd
  // counts too).
  void floatMultiple()
  {
    const bool dp = pick(3) == 0;
    const uint32_t form = pick(5);
    const uint32_t limit = dp ? 16 : 32;
    const uint32_t start = pick(limit), count = 1 + pick(std::min<uint32_t>(limit - start, dp ? 6 : 8));
    const uint32_t dBit = dp ? start >> 4 : start & 1, vd = dp ? start & 15 : start >> 1;
    const uint32_t imm8 = dp ? 2 * count + (pick(6) == 0 ? 1 : 0) : count;
    const uint32_t tail = (vd << 12) | (dp ? 0x0B00 : 0x0A00);
    if (form == 4) {
      // vldr/vstr dN, [r7, #+-imm], vldr dN, [pc, #+-imm]
      const bool literal = dp && pick(3) == 0;
      w(0xED00 | (pick(2) << 7) | (dBit << 6) | ((literal ? 1 : pick(2)) << 4) | (literal ? 15 : 7),
        tail | pick(128));
      return;
    }
    if (form == 3) {
      // vpush, an instruction, vpop (as many registers, maybe others)
      w(0xED2D | (dBit << 6), tail | imm8);
      h(0x3001 | (low() << 8));
      const uint32_t other = pick(limit - count + 1);
      const uint32_t od = dp ? other >> 4 : other & 1, ov = dp ? other & 15 : other >> 1;
      w(0xECBD | (od << 6), (ov << 12) | (dp ? 0x0B00 : 0x0A00) | imm8);
      return;
    }
    h(0x1C3D); // adds r5, r7, #0
    const uint32_t l = pick(2);
    // IA (form 0 without, 1 with write-back) or DB with write-back
    const uint32_t p = form == 2, u = form != 2, wb = form != 0;
    w(0xEC00 | (p << 8) | (u << 7) | (dBit << 6) | (wb << 5) | (l << 4) | 5, tail | imm8);
  }

  // The DSP extension's multiplies (dual, most significant word, word by
  // halfword, long), SIMD adds and subtracts of every prefix, saturating
  // arithmetic, SSAT/USAT and their 16-bit forms.
  void media()
  {
    switch (pick(6)) {
    case 5: {
      // SEL (after the SIMD adds set GE), PKHBT/PKHTB, USAD8/USADA8,
      // SXTB16/UXTB16 and their adds
      const uint32_t rd = any(), rn = any(), rm = any();
      switch (pick(4)) {
      case 0: w(0xFAA0 | rn, 0xF080 | (rd << 8) | rm); break;
      case 1: {
        const uint32_t imm5 = pick(32);
        w(0xEAC0 | rn, ((imm5 >> 2) << 12) | (rd << 8) | ((imm5 & 3) << 6) | (pick(2) << 5) | rm);
        break;
      }
      case 2: w(0xFB70 | rn, ((pick(2) ? 15 : any()) << 12) | (rd << 8) | rm); break;
      default: w(0xFA20 | (pick(2) << 4) | (pick(2) ? 15 : rn), 0xF080 | (rd << 8) | (pick(4) << 4) | rm); break;
      }
      break;
    }
    case 0: {
      // SMLAD/SMUAD, SMLAW/SMULW, SMLSD/SMUSD, SMMLA/SMMUL, SMMLS (X, top
      // halfword or rounding)
      const uint32_t op1 = 2 + pick(5), ra = op1 != 6 && pick(3) == 0 ? 15 : any();
      w(0xFB00 | (op1 << 4) | any(), (ra << 12) | (any() << 8) | (pick(2) << 4) | any());
      break;
    }
    case 1: {
      // SMLALxy, SMLALD(X), SMLSLD(X), RdLo and RdHi apart
      const uint32_t lo = any(), k = pick(3);
      uint32_t hi = any();
      while (hi == lo)
        hi = any();
      if (k == 0)
        w(0xFBC0 | any(), (lo << 12) | (hi << 8) | 0x80 | (pick(4) << 4) | any());
      else
        w((k == 1 ? 0xFBC0 : 0xFBD0) | any(), (lo << 12) | (hi << 8) | 0xC0 | (pick(2) << 4) | any());
      break;
    }
    case 2: {
      // S, Q, SH, U, UQ, UH of ADD8, ADD16, ASX, SUB8, SUB16, SAX
      static const uint32_t kOps[6] = {0, 1, 2, 4, 5, 6};
      w(0xFA80 | (kOps[pick(6)] << 4) | any(), 0xF000 | (any() << 8) | (kOps[pick(6)] << 4) | any());
      break;
    }
    case 3: w(0xFA80 | any(), 0xF080 | (any() << 8) | (pick(4) << 4) | any()); break; // QADD, QDADD, QSUB, QDSUB
    default: {
      // SSAT, USAT (LSL or ASR), SSAT16, USAT16 (ASR form of shift 0)
      const uint32_t sh = pick(2), imm5 = sh && pick(3) == 0 ? 0 : pick(32);
      w(0xF300 | (((pick(2) << 2) | sh) << 5) | any(), ((imm5 >> 2) << 12) | (any() << 8) | ((imm5 & 3) << 6) | pick(16));
      break;
    }
    }
  }

  void thirtyTwoBit(int which = -1)
  {
    switch (which < 0 ? pick(fpu ? (dsp ? 31 : 29) : 21) : uint32_t(which)) {
    case 29:
    case 30:
      media();
      break;
    case 24:
    case 25:
      floatData(pick(4) != 0 ? pick(16) : 15);
      break;
    case 26: {
      // VCMP/VCMPE (with zero too), VMRS APSR_nzcv, a branch on the flags
      // over an instruction; or VMRS rt / VMSR of FPSCR.
      const uint32_t k = pick(4);
      if (k < 2) {
        floatData(15, 8 + pick(4));
        w(0xEEF1, 0xFA10); // vmrs APSR_nzcv, fpscr
        h(0xD000 | (pick(14) << 8));
        h(0x3001 | (low() << 8));
      } else if (k == 2) {
        w(0xEEF1, (any() << 12) | 0x0A10); // vmrs rt, fpscr
      } else {
        floatStatus();
      }
      break;
    }
    case 27:
    case 28:
      floatMultiple();
      break;
    case 21:
    case 22: {
      if (pick(3) == 0) {
        // VMOV between two core registers and two S registers or a D
        // register, both ways.
        const uint32_t l = pick(2), dp = pick(2), rt = any();
        uint32_t rt2 = any();
        while (l && rt2 == rt)
          rt2 = any();
        const uint32_t m = dp ? pick(16) : pick(31);
        const uint32_t vm = dp ? m : m >> 1, mBit = dp ? 0 : m & 1;
        w(0xEC40 | (l << 4) | rt2, (rt << 12) | (dp ? 0x0B10 : 0x0A10) | (mBit << 5) | vm);
        break;
      }
      // VMOV between a core register and an S register, both ways.
      const uint32_t sn = pick(32), rt = any();
      w(0xEE00 | (pick(2) << 4) | (sn >> 1), (rt << 12) | 0x0A10 | ((sn & 1) << 7));
      break;
    }
    case 23: {
      // VLDR/VSTR [r7, #+-imm], [sp, #+imm], VLDR [pc, #+-imm]
      const uint32_t sd = pick(32), form = pick(4), l = form == 3 ? 1 : pick(2);
      const uint32_t rn = form == 3 ? 15 : form == 2 ? 13 : 7, u = form == 2 ? 1 : pick(2);
      w(0xED00 | (u << 7) | ((sd & 1) << 6) | (l << 4) | rn, ((sd >> 1) << 12) | 0x0A00 | pick(256));
      break;
    }
    case 0:
    case 1: {
      // Modified immediate: every operation, with and without S, compares
      // (rd 15) and moves (rn 15) too.
      static const uint32_t kOps[] = {0, 1, 2, 3, 4, 8, 10, 11, 13, 14};
      const uint32_t op = kOps[pick(10)], s = pick(2), imm12 = pick(4096);
      uint32_t rd = any(), rn = any();
      if (s && (op == 0 || op == 4 || op == 8 || op == 13) && pick(3) == 0)
        rd = 15;
      if ((op == 2 || op == 3) && pick(2))
        rn = 15;
      w(0xF000 | ((imm12 >> 11) << 10) | (op << 5) | (s << 4) | rn, ((imm12 >> 8 & 7) << 12) | (rd << 8) | (imm12 & 0xFF));
      break;
    }
    case 2:
    case 3: {
      // Shifted register: every operation and shift.
      static const uint32_t kOps[] = {0, 1, 2, 3, 4, 8, 10, 11, 13, 14};
      const uint32_t op = kOps[pick(10)], s = pick(2), amount = shiftAmount(), type = pick(4);
      uint32_t rd = any(), rn = any();
      if (s && (op == 0 || op == 4 || op == 8 || op == 13) && pick(3) == 0)
        rd = 15;
      if ((op == 2 || op == 3) && pick(2))
        rn = 15;
      w(0xEA00 | (op << 5) | (s << 4) | rn,
        ((amount >> 2) << 12) | (rd << 8) | ((amount & 3) << 6) | (type << 4) | any());
      break;
    }
    case 4: {
      // MOVW, MOVT, ADDW, SUBW
      static const uint32_t kOps[4] = {0xF240, 0xF2C0, 0xF200, 0xF2A0};
      const uint32_t k = pick(4), imm = pick(65536);
      const uint32_t field = k < 2 ? ((imm >> 12) & 15) : any();
      w(kOps[k] | (((imm >> 11) & 1) << 10) | field, ((imm >> 8 & 7) << 12) | (any() << 8) | (imm & 0xFF));
      break;
    }
    case 5: {
      // MUL, MLA, MLS
      const uint32_t k = pick(3);
      const uint32_t ra = k == 0 ? 15 : any();
      w(0xFB00 | any(), (ra << 12) | (any() << 8) | (k == 2 ? 0x10 : 0) | any());
      break;
    }
    case 6: w(pick(2) ? 0xFB90 | any() : 0xFBB0 | any(), 0xF0F0 | (any() << 8) | any()); break; // SDIV, UDIV
    case 7: {
      // CLZ, or an extension with rotation (with and without the add)
      if (pick(3) == 0) {
        const uint32_t rm = any();
        w(0xFAB0 | rm, 0xF080 | (any() << 8) | rm);
      } else {
        static const uint32_t kOps[4] = {0xFA00, 0xFA10, 0xFA40, 0xFA50};
        w(kOps[pick(4)] | (dsp && pick(2) ? any() : 15), 0xF080 | (any() << 8) | (pick(4) << 4) | any());
      }
      break;
    }
    case 8: {
      // UBFX, SBFX, BFI, BFC
      const uint32_t lsb = pick(32), width = 1 + pick(32 - lsb);
      const uint32_t k = pick(4);
      const uint32_t first = k == 0 ? 0xF3C0 : k == 1 ? 0xF340 : 0xF360;
      const uint32_t last = k < 2 ? width - 1 : lsb + width - 1;
      w(first | (k == 3 ? 15 : any()), ((lsb >> 2) << 12) | (any() << 8) | ((lsb & 3) << 6) | last);
      break;
    }
    case 9: {
      // LDR/STR.W [r7, #imm12] of every size and sign
      static const uint32_t kOps[] = {0xF8C0, 0xF8D0, 0xF880, 0xF890, 0xF8A0, 0xF8B0, 0xF990, 0xF9B0};
      w(kOps[pick(8)] | 7, (any() << 12) | pick(0x200));
      break;
    }
    case 10: {
      // LDR/STR.W [r7, r6, lsl #n]
      static const uint32_t kOps[] = {0xF840, 0xF850, 0xF800, 0xF810, 0xF820, 0xF830, 0xF910, 0xF930};
      w(kOps[pick(8)] | 7, (any() << 12) | (pick(4) << 4) | 6);
      break;
    }
    case 11: {
      // Pre- and post-indexed with write-back on r5 (from r7).
      static const uint32_t kOps[] = {0xF840, 0xF850, 0xF800, 0xF810, 0xF820, 0xF830, 0xF910, 0xF930};
      h(0x1C3D);
      const uint32_t p = pick(2);
      w(kOps[pick(8)] | 5, (any() << 12) | 0x0800 | (p << 10) | (pick(2) << 9) | 0x100 | pick(256));
      break;
    }
    case 12: {
      // STM.W/LDM.W r7 without write-back, STMDB r5!
      const uint32_t list = (lowList(1 + pick(4)) | (pick(2) << 8) | (pick(2) << 12)) & 0x1F1F;
      const uint32_t k = pick(3);
      if (k == 2) {
        h(0x1C3D);
        w(0xE925, list);
      } else {
        w(k ? 0xE897 : 0xE887, list);
      }
      break;
    }
    case 13: pushOrPop(true); break;
    case 16: {
      // REV.W, REV16.W, RBIT, REVSH.W
      const uint32_t rm = any();
      w(0xFA90 | rm, 0xF080 | (any() << 8) | (pick(4) << 4) | rm);
      break;
    }
    case 17: {
      // SMULL, UMULL, SMLAL, UMLAL (UMAAL with the DSP extension) with
      // RdLo and RdHi apart
      static const uint32_t kOps[5] = {0xFB80, 0xFBA0, 0xFBC0, 0xFBE0, 0xFBE0};
      const uint32_t k = pick(dsp ? 5 : 4), lo = any();
      uint32_t hi = any();
      while (hi == lo)
        hi = any();
      w(kOps[k] | any(), (lo << 12) | (hi << 8) | (k == 4 ? 0x60 : 0) | any());
      break;
    }
    case 18: {
      // LSL.W, LSR.W, ASR.W, ROR.W by a register, with and without S
      // (the amount register sometimes set to an edge first)
      const uint32_t rm = any();
      if (pick(2)) {
        static const uint32_t kAmounts[] = {0, 1, 31, 32, 33, 0x100, 0xFFFFFF20u};
        const uint32_t amount = kAmounts[pick(7)];
        w(0xF240 | (((amount >> 11) & 1) << 10) | ((amount >> 12) & 15),
          ((amount >> 8 & 7) << 12) | (rm << 8) | (amount & 0xFF)); // movw
        if (amount >> 16)
          w(0xF2C0 | (((amount >> 27) & 1) << 10) | ((amount >> 28) & 15),
            ((amount >> 24 & 7) << 12) | (rm << 8) | ((amount >> 16) & 0xFF)); // movt
      }
      w(0xFA00 | (pick(4) << 5) | (pick(2) << 4) | any(), 0xF000 | (any() << 8) | rm);
      break;
    }
    case 20:
      // SMULxy, SMLAxy (the DSP extension), else MUL
      if (dsp) {
        const bool accumulate = pick(2);
        const uint32_t ra = any();
        if (accumulate && pick(2)) {
          // Q and the flags cleared (Q is sticky), ra := 0x7FFFFFFF, so that
          // the sum overflows into Q again.
          w(0xF386, 0x8800);                                          // msr APSR_nzcvq, r6
          w(0xF240 | (1 << 10) | 15, (7 << 12) | (ra << 8) | 0xFF); // movw ra, #0xffff
          w(0xF2C0 | (1 << 10) | 7, (7 << 12) | (ra << 8) | 0xFF);  // movt ra, #0x7fff
        }
        w(0xFB10 | any(), (accumulate ? (ra << 12) : 0xF000) | (any() << 8) | (pick(4) << 4) | any());
      } else
        w(0xFB00 | any(), 0xF000 | (any() << 8) | any());
      break;
    case 19: {
      // LDRD/STRD [r7, #imm], [sp, #imm], or pre- and post-indexed on r5
      // (from r7)
      const uint32_t rt = any();
      uint32_t rt2 = any();
      while (rt2 == rt)
        rt2 = any();
      const uint32_t form = pick(4), l = pick(2), u = pick(2);
      if (form == 0 || form == 3) {
        // (form 3: SP-relative)
        w(0xE840 | (1 << 8) | (1 << 7) | (l << 4) | (form == 3 ? 13 : 7), (rt << 12) | (rt2 << 8) | pick(64));
      } else {
        h(0x1C3D);
        w(0xE840 | ((form == 1 ? 1 : 0) << 8) | (u << 7) | (1 << 5) | (l << 4) | 5,
          (rt << 12) | (rt2 << 8) | pick(16));
      }
      break;
    }
    default: {
      // A conditional branch over a 32-bit instruction.
      h(0xD001 | (pick(14) << 8));
      w(0xF100 | low(), (low() << 8) | pick(256)); // add.w
      break;
    }
    }
  }

  // An IT block of one to four instructions (then and else) of the forms
  // that are single instructions.
  void itBlock()
  {
    // (AL sometimes, with then only.)
    const uint32_t cond = pick(15), count = cond == 14 ? 1 + pick(2) : 1 + pick(4);
    uint32_t mask = 0;
    for (uint32_t k = 1; k < count; ++k)
      mask |= (pick(2) || cond == 14 ? (cond & 1) : (~cond & 1)) << (4 - k);
    mask |= 1u << (4 - count);
    h(0xBF00 | (cond << 4) | mask);
    static const int kSixteen[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 17, 18};
    for (uint32_t k = 0; k < count; ++k) {
      static const int kThirtyTwo[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 29};
      if (pick(3) == 0)
        thirtyTwoBit(kThirtyTwo[pick(fpu ? (dsp ? 22 : 21) : 16)]);
      else if (fpu && pick(8) == 0)
        w(pick(2) ? 0xEEF1 : 0xEEE1, (any() << 12) | 0x0A10); // vmrs/vmsr rt, fpscr
      else if (fpu && pick(8) == 0)
        w(0xEEF1, 0xFA10); // vmrs APSR_nzcv, fpscr
      else
        sixteenBit(kSixteen[pick(14)]);
    }
  }

  // TBB or TBH on PC and an index of 0-3, the table after it, then four
  // adds that its entries lead into; sometimes a 32-bit literal load of a
  // word of the loop (at any alignment) or PLD instead.
  void tableBranch()
  {
    const uint32_t k = pick(4);
    if (k == 3) {
      // ldr.w rt, [pc, #+-imm] (any alignment), or pld [r7, #imm]
      if (pick(2))
        w(0xF85F | (pick(2) << 7), (any() << 12) | pick(24));
      else
        w(0xF897, 0xF000 | pick(4096));
      return;
    }
    const uint32_t index = low(), halfwords = k == 0 ? 2 : 4;
    h(0x2000 | (index << 8) | pick(4)); // movs index, #0-3
    w(0xE8DF, 0xF000 | (halfwords == 4 ? 0x10 : 0) | index); // tbb [pc, index] / tbh [pc, index, lsl #1]
    for (uint32_t e = 0; e < 4; e += halfwords == 2 ? 2 : 1) {
      if (halfwords == 2)
        h((halfwords + e) | ((halfwords + e + 1) << 8));
      else
        h(halfwords + e);
    }
    for (int e = 0; e < 4; ++e)
      h(0x3001 | (low() << 8)); // adds rX, #1
  }

  // A loop body at kStart of about length halfwords, ending in a branch
  // back to its start (sometimes a conditional one first).
  void loop(uint32_t length)
  {
    while (out.size() < length) {
      if (thumb2 && pick(16) == 0)
        tableBranch();
      else if (thumb2 && pick(8) == 0)
        itBlock();
      else
        thumb2 && pick(3) == 0 ? thirtyTwoBit() : sixteenBit();
    }
    if (pushed)
      h(0xBC00 | lowList(pushed));
    pushed = 0;
    if (pick(2))
      h(0xD000 | (pick(14) << 8) | (((kStart - (at + 4)) >> 1) & 0xFF));
    h(0xE000 | (((kStart - (at + 4)) >> 1) & 0x7FF));
  }
};

// A random register state: values near the edges or at random, r5-r7 as
// the loops need them, flags random.
void drawState(CM3BaseSimulator &m, uint32_t seed)
{
  std::mt19937 values(seed);
  static const uint32_t kEdges[] = {0, 1, 2, 31, 32, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFFEu};
  uint32_t *r = m.registerFile.values;
  for (uint32_t i = 0; i <= 12; ++i)
    r[i] = values() % 3 ? kEdges[values() % 9] : uint32_t(values());
  r[5] = r[7] = kBase;
  r[6] = (values() % 4 == 0) ? values() % 64 : (values() % 16) * 4;
  r[16] = (uint32_t(values()) & 0xF0000000u) | 0x01000000u;
}

class SimulatorBlockCompiler : public ::testing::TestWithParam<MachineKind>
{
};

std::string kindName(const ::testing::TestParamInfo<MachineKind> &info) { return info.param.name; }

// SysTick counting down from reload with its interrupt, on the processor
// clock.
void startSysTick(CM3BaseSimulator &m, uint32_t reload)
{
  m.setSCS(CM3Simulator::SYST_RVR, reload);
  m.setSCS(CM3Simulator::SYST_CVR, reload);
  m.setSCS(CM3Simulator::SYST_CSR, 7);
}

// What the tests do to both machines between two runs (n: the run's
// number): PendSV made pending every period-th run; PC moved to another of
// the loop's entries (of entries at kStart) every fifth.
void pendSVEvery(Machines &pair, uint32_t n, uint32_t period)
{
  if (n % period == period - 1)
    pair.each([](CM3BaseSimulator &m) { m.requestInterrupt(14); });
}
void movePCEveryFifth(Machines &pair, uint32_t n, uint32_t entries)
{
  if (n % 5 == 4)
    pair.each([&](CM3BaseSimulator &m) { m.registerFile.values[15] = kStart + 2 * ((n * 3) % entries); });
}
// What the handlers record of an IT block's instruction (inITBlock and the
// condition) where the first two machines differ ("": nowhere; the
// processor's own steps record every instruction, the handlers only those
// of IT blocks).
std::string itRecordDifference(const Machines &pair)
{
  const CM3BaseSimulator &a = *pair.machine[0], &b = *pair.machine[1];
  if (a.inITBlock == b.inITBlock && a.getCondition() == b.getCondition())
    return "";
  return "inITBlock " + std::to_string(a.inITBlock) + " / " + std::to_string(b.inITBlock) + ", condition " +
         std::to_string(a.getCondition()) + " / " + std::to_string(b.getCondition()) + "\n";
}
// After the runs of an IT block test: enough of them stopped inside IT
// blocks, the loop went round (r0 counts its rounds) and, on hosts with the
// compiler, blocks were compiled.
void expectITLoopRan(const Machines &pair, uint32_t insideIT, uint32_t minimumInside, uint32_t minimumRounds)
{
  EXPECT_GT(insideIT, minimumInside);
  EXPECT_GT(pair.machine[0]->registerFile.values[0], minimumRounds);
#if defined(__x86_64__) && defined(__linux__)
  EXPECT_GT(pair.machine[0]->compiledBlocks(), 0u);
#endif
}
// HardFault and UsageFault taken by the handler at address.
void routeFaultsTo(Machines &pair, uint32_t address)
{
  pair.writeWord(4 * 3, address | 1);
  pair.writeWord(4 * 6, address | 1);
}
// Divisions by zero trap (CCR.DIV_0_TRP), and UsageFault is enabled.
void trapDivisionsByZero(CM3BaseSimulator &m)
{
  m.setSCS(CM3Simulator::CCR, m.scsWord(CM3Simulator::CCR) | 0x10u);
  m.setSCS(CM3Simulator::SHCSR, m.scsWord(CM3Simulator::SHCSR) | 0x40000u);
}
// The debugger reading xPSR from every machine (all must agree after run
// n) and writing back what change makes of it.
void debuggerRewritesXPSR(Machines &pair, uint32_t n, const std::function<uint32_t(uint32_t)> &change)
{
  uint32_t psr[3] = {};
  for (int k = 0; k < pair.count; ++k)
    psr[k] = pair.machine[k]->readRegister(16, 0);
  for (int k = 1; k < pair.count; ++k)
    EXPECT_EQ(hex(psr[0]), hex(psr[k])) << "run " << n;
  for (int k = 0; k < pair.count; ++k)
    pair.machine[k]->writeRegister(16, change(psr[k]), 0);
}

} // namespace

// Generated loops of the forms the compiler translates (and a few it
// leaves to the handlers), with random operands, every condition and
// shifts by the edge amounts, run compiled, by the blocks' handlers and by
// the processor's own steps from the same state in runs of random length (which cut through blocks), some with
// SysTick interrupting them, compared after every run.  The compiled
// machine compiles its blocks at once, or apart (its compiles finished now
// and then between runs, so that the code is taken up at every kind of
// moment).
static void generatedLoopsMatch(const MachineKind &kind, bool apart)
{
  const bool thumb2 = kind.architecture != v6M;
  std::mt19937 rng(kSeed ^ uint32_t(kind.coreType) ^ (apart ? 0xA9A9u : 0u));
  const int programs = kSanitized ? 60 : 240;
  uint64_t failures = 0, steps = 0;
  uint32_t compiled = 0;
  for (int program = 0; program < programs && failures < 8; ++program) {
    Machines pair(kind, true);
    pair.machine[0]->setCompilingApart(apart);
    Generator g{rng, thumb2, kind.architecture == v7EM, {}};
    g.fpu = kind.fpu;
    g.loop(8 + g.pick(40));
    pair.code(kStart, g.out);
    pair.reset();
    const uint32_t seed = rng();
    // The unit mostly enabled (else each floating-point instruction faults),
    // sometimes with lazy state preservation pending or a context to begin.
    const uint32_t fpState = rng() % 8;
    const bool sysTick = rng() % 3 == 0;
    const uint32_t reload = 20 + rng() % 300;
    pair.each([&](CM3BaseSimulator &m) {
      drawState(m, seed);
      m.registerFile.values[15] = kStart;
      if (kind.fpu) {
        m.setSCS(CM3Simulator::CPACR, fpState == 0 ? 0 : 0x00F00000u);
        if (fpState == 1) {
          m.setSCS(CM3Simulator::FPCAR, kDataBase + 0x1000u);
          m.setSCS(CM3Simulator::FPCCR, m.scsWord(CM3Simulator::FPCCR) | 1);
        }
        if (fpState >= 4)
          m.registerFile.values[19] |= 0x04000000u; // CONTROL.FPCA
        // Random words, or the edges of the formats: zeros, denormals,
        // infinities, quiet and signalling NaNs, ones, the largest values
        // (doubles' high words among them); FPSCR's rounding mode, flush to
        // zero and default NaN at random.
        std::mt19937 values(seed ^ 0x5F5F5F5Fu);
        static const uint32_t kFloats[] = {0, 0x80000000u, 0x00000001u, 0x807FFFFFu, 0x00400000u,
                                           0x7F800000u, 0xFF800000u, 0x7FC00000u, 0xFFC00001u,
                                           0x7FA00000u, 0xFF800001u, 0x3F800000u, 0xBF800000u,
                                           0x7F7FFFFFu, 0x4B000000u, 0x4F000000u, 0xCF000000u,
                                           0x7FF00000u, 0x7FF80000u, 0x7FF40000u, 0x000FFFFFu,
                                           0x3FF00000u, 0x41E00000u, 0xC1E00000u, 0x34000000u};
        for (uint32_t i = 0; i < 64; ++i)
          m.s[i] = values() % 3 ? uint32_t(values()) : kFloats[values() % (sizeof kFloats / 4)];
        m.fpscr = (values() % 8) << 22 | ((values() % 4 == 0) ? 0x1Fu : 0u);
      }
      if (sysTick) {
        startSysTick(m, reload);
      }
    });
    for (int runs = 0; runs < 200; ++runs) {
      const uint32_t n = rng() % 5 == 0 ? 1 + rng() % 8 : 1 + rng() % (3 * uint32_t(g.out.size()));
      if (apart && rng() % 4 == 0)
        pair.machine[0]->finishCompiles();
      const std::string d = pair.run(n);
      steps += n;
      if (!d.empty()) {
        if (++failures <= 8) {
          std::ostringstream code;
          for (uint16_t halfword : g.out)
            code << std::hex << halfword << " ";
          ADD_FAILURE() << kind.name << ", program " << program << ", run " << runs << " of " << n
                        << " steps; code " << code.str() << "\ncompiled / handlers:\n"
                        << d;
        }
        break;
      }
      if (!pair.machine[0]->running)
        break;
    }
    compiled += pair.machine[0]->compiledBlocks();
    EXPECT_EQ(pair.machine[1]->compiledBlocks(), 0u);
  }
  EXPECT_EQ(failures, 0u);
  EXPECT_GT(steps, uint64_t(programs) * 1000);
#if defined(__x86_64__) && defined(__linux__)
  EXPECT_GT(compiled, uint32_t(programs)) << "hardly any block was compiled";
#endif
}

TEST_P(SimulatorBlockCompiler, GeneratedLoopsMatchTheHandlers) { generatedLoopsMatch(GetParam(), false); }

TEST_P(SimulatorBlockCompiler, GeneratedLoopsCompiledApartMatchTheHandlers) { generatedLoopsMatch(GetParam(), true); }

// A loop whose load (or store) finds a window at first and, once the block
// is compiled, memory the windows do not show: a region no plug-in
// serves (a fault, stopping the run), the system control space, a bit-band
// alias, an unaligned address, code (a store there is a code write).  The
// block leaves its code at that instruction with the same state.
TEST_P(SimulatorBlockCompiler, AccessesOutsideTheWindowsStopAtTheirInstruction)
{
  const MachineKind &kind = GetParam();
  static const uint32_t kAddresses[] = {0x30000000u, 0xE000E018u, 0x22000010u, kBase + 2, kBase + 1, kStart + 0x20};
  for (uint32_t target : kAddresses) {
    for (int store = 0; store < 2; ++store) {
      for (uint32_t stop : {0u, 7u}) {
        SCOPED_TRACE(hex(target) + (store ? " store" : " load") + " stop " + std::to_string(stop));
        Machines pair(kind);
        // adds r0, #1; str r0, [r7]; ldr r1, [r4] (or str r0, [r4]);
        // adds r2, r1, r0; str r2, [r7, #4]; b .-10
        pair.code(kStart, {0x3001, 0x6038, uint16_t(store ? 0x6020 : 0x6821), 0x180A, 0x607A, 0xE7F9});
        pair.reset();
        pair.each([&](CM3BaseSimulator &m) {
          m.registerFile.values[15] = kStart;
          m.registerFile.values[7] = kBase;
          m.registerFile.values[4] = kBase + 0x100;
          m.stopOnMemoryError = stop;
        });
        for (int i = 0; i < 120; ++i)
          ASSERT_EQ(pair.run(6), "");
        EXPECT_GT(pair.machine[0]->compiledBlocks(), 0u);
        pair.each([&](CM3BaseSimulator &m) { m.registerFile.values[4] = target; });
        for (int i = 0; i < 20; ++i)
          ASSERT_EQ(pair.run(i % 2 ? 7 : 100), "") << "run " << i;
      }
    }
  }
}

// The floating-point unit enabled, a new context's FPSCR the default, and
// the place of lazily preserved state in the data.
namespace {
void enableTheUnit(CM3BaseSimulator &m)
{
  m.setSCS(CM3Simulator::CPACR, 0x00F00000u);
  m.setSCS(CM3Simulator::FPDSCR, 0x03C00000u);
  m.setSCS(CM3Simulator::FPCAR, kDataBase + 0x1000u);
}
// What the debugger changes of the unit's access between runs: 0 the unit
// disabled (NOCP), 1 a new context due (CONTROL.FPCA cleared), 2 lazy
// state preservation pending (FPCCR.LSPACT).
void changeTheUnitsAccess(CM3BaseSimulator &m, int change)
{
  if (change == 0)
    m.setSCS(CM3Simulator::CPACR, 0);
  else if (change == 1)
    m.registerFile.values[19] &= ~0x04000000u;
  else
    m.setSCS(CM3Simulator::FPCCR, m.scsWord(CM3Simulator::FPCCR) | 1);
}
} // namespace

// A loop of floating-point moves, loads and stores compiled while the unit
// is enabled with a context active; then the unit disabled (NOCP), a new
// context due (CONTROL.FPCA cleared: FPSCR from FPDSCR), lazy state
// preservation pending: the compiled block leaves each to the handlers at
// its first floating-point instruction (also where the run before was cut
// short past it), with the same state.
TEST_P(SimulatorBlockCompiler, FloatingPointAccessChecksLeaveTheCompiledBlock)
{
  const MachineKind &kind = GetParam();
  if (!kind.fpu)
    GTEST_SKIP() << "no floating-point unit";
  for (int change = 0; change < 3; ++change) {
    SCOPED_TRACE("change " + std::to_string(change));
    Machines pair(kind, true);
    // adds r0, #1; vmov s3, r0; vstr s3, [r7, #8]; vldr s4, [r7, #8];
    // vmov r1, s4; b (the start)
    pair.code(kStart, {0x3001, 0xEE01, 0x0A90, 0xEDC7, 0x1A02, 0xED97, 0x2A02, 0xEE12, 0x1A10, 0xE7F5});
    pair.reset();
    pair.each([&](CM3BaseSimulator &m) {
      m.registerFile.values[15] = kStart;
      m.registerFile.values[7] = kBase;
      enableTheUnit(m);
    });
    for (int i = 0; i < 120; ++i)
      ASSERT_EQ(pair.run(6), "");
    EXPECT_GT(pair.machine[0]->compiledBlocks(), 0u);
    // (Cut short past the first of the unit's instructions, so that the
    // next run may go on in the block after the change.)
    ASSERT_EQ(pair.run(3), "");
    pair.each([&](CM3BaseSimulator &m) {
      changeTheUnitsAccess(m, change);
      m.fpscr = 0x00400000u;
    });
    for (int i = 0; i < 20; ++i)
      ASSERT_EQ(pair.run(i % 2 ? 7 : 100), "") << "run " << i;
  }
}

// A loop whose first instruction is the unit's, whose rounds after the
// first go round past the access check within a run: with the unit's own
// arithmetic (round to nearest) and with its operation called out on every
// round (round towards zero), in runs of many rounds; then the unit
// disabled, a new context due, lazy state preservation pending between two
// runs: the next run leaves each to the handlers at the loop's first
// instruction, as they do.
TEST_P(SimulatorBlockCompiler, FloatingPointLoopRoundsGoOnPastTheAccessCheck)
{
  const MachineKind &kind = GetParam();
  if (!kind.fpu)
    GTEST_SKIP() << "no floating-point unit";
  for (uint32_t fpscr : {0u, 0x00C00000u})
    for (int change = 0; change < 3; ++change) {
      SCOPED_TRACE("FPSCR " + hex(fpscr) + ", change " + std::to_string(change));
      Machines pair(kind, true);
      // vadd.f32 s0, s0, s1; adds r0, #1; vmov r1, s0; cmp r0, r2; bne (the
      // start); movs r0, #0; b (the start)
      pair.code(kStart, {0xEE30, 0x0A20, 0x3001, 0xEE10, 0x1A10, 0x4290, 0xD1F8, 0x2000, 0xE7F6});
      pair.reset();
      pair.each([&](CM3BaseSimulator &m) {
        m.registerFile.values[15] = kStart;
        m.registerFile.values[0] = 0;
        m.registerFile.values[2] = 50;
        enableTheUnit(m);
        m.registerFile.values[19] |= 0x04000000u; // CONTROL.FPCA
        m.fpscr = fpscr;
        m.s[0] = 0x3F800000u; // 1.0
        m.s[1] = 0x3DCCCCCDu; // 0.1
      });
      for (int i = 0; i < 60; ++i)
        ASSERT_EQ(pair.run(40 + 37 * (i % 5)), "") << "run " << i;
      EXPECT_GT(pair.machine[0]->compiledBlocks(), 0u);
      pair.each([&](CM3BaseSimulator &m) { changeTheUnitsAccess(m, change); });
      for (int i = 0; i < 20; ++i)
        ASSERT_EQ(pair.run(i % 2 ? 7 : 100), "") << "run " << i;
    }
}

// The unit's access check of a floating-point instruction in an IT block
// whose condition fails is skipped with it: the next one makes its own.
// Compiled while the condition held and the unit was enabled; then the
// condition fails and the unit is disabled (NOCP at the second VMOV).
TEST_P(SimulatorBlockCompiler, AnAccessCheckSkippedInAnITBlockIsMadeByTheNextInstruction)
{
  const MachineKind &kind = GetParam();
  if (!kind.fpu)
    GTEST_SKIP() << "no floating-point unit";
  Machines pair(kind, true);
  // cmp r0, #0; it ne; vmovne s3, r0; vmov s4, r1; adds r2, #1; b (the start)
  pair.code(kStart, {0x2800, 0xBF18, 0xEE01, 0x0A90, 0xEE02, 0x1A10, 0x3201, 0xE7F7});
  pair.reset();
  pair.each([&](CM3BaseSimulator &m) {
    m.registerFile.values[15] = kStart;
    m.registerFile.values[0] = 1;
    enableTheUnit(m);
  });
  for (int i = 0; i < 120; ++i)
    ASSERT_EQ(pair.run(6), "");
  EXPECT_GT(pair.machine[0]->compiledBlocks(), 0u);
  pair.each([&](CM3BaseSimulator &m) {
    m.registerFile.values[0] = 0;
    m.setSCS(CM3Simulator::CPACR, 0);
  });
  for (int i = 0; i < 20; ++i)
    ASSERT_EQ(pair.run(i % 2 ? 7 : 100), "") << "run " << i;
}

// A loop of floating-point arithmetic, a compare, VMRS to the flags, VPUSH
// and VPOP and a branch on the compare is one compiled block: 500 rounds
// of s0 += 1.0 give 500.0, as the handlers and the processor's steps give.
TEST_P(SimulatorBlockCompiler, FloatingPointLoopIsOneCompiledBlock)
{
  const MachineKind &kind = GetParam();
  if (!kind.fpu)
    GTEST_SKIP() << "no floating-point unit";
  Machines pair(kind, true);
  // vadd.f32 s0, s0, s1; vcmpe.f32 s0, s2; vmrs APSR_nzcv, fpscr;
  // vpush {s0-s1}; vpop {s4-s5}; blt (the start); b .
  pair.code(kStart, {0xEE30, 0x0A20, 0xEEB4, 0x0AC1, 0xEEF1, 0xFA10, 0xED2D, 0x0A02, 0xECBD, 0x2A02, 0xDBF4, 0xE7FE});
  pair.reset();
  pair.each([&](CM3BaseSimulator &m) {
    m.registerFile.values[15] = kStart;
    m.setSCS(CM3Simulator::CPACR, 0x00F00000u);
    m.registerFile.values[19] |= 0x04000000u; // CONTROL.FPCA
    m.s[0] = 0;
    m.s[1] = 0x3F800000u; // 1.0
    m.s[2] = 0x447A0000u; // 1000.0
  });
  // (Runs of one round, 6 steps: a block that loops back to its start
  // within a run is entered, and grows hot, once a run.)
  for (int i = 0; i < 500; ++i)
    ASSERT_EQ(pair.run(6), "") << "run " << i;
#if defined(__x86_64__) && defined(__linux__)
  EXPECT_EQ(pair.machine[0]->compiledBlocks(), 1u);
#endif
  pair.each([&](CM3BaseSimulator &m) {
    EXPECT_EQ(m.s[0], 0x43FA0000u); // 500.0
    EXPECT_EQ(m.s[4], 0x43FA0000u);
    EXPECT_EQ(m.s[5], 0x3F800000u);
    EXPECT_EQ(m.registerFile.values[13], kStackTop);
    EXPECT_EQ(m.registerFile.values[15], kStart);
  });
}

// A loop entered once, in a run long enough for all its rounds, is
// compiled within that run once the handlers have gone round it as often
// as a block runs before it is compiled: the rest of its rounds run in its
// code (a run of zephload's slices is millions of steps).
TEST_P(SimulatorBlockCompiler, ALoopEnteredOnceIsCompiledWithinItsRun)
{
  const MachineKind &kind = GetParam();
  Machines pair(kind, false);
  // adds r0, #1; cmp r0, r1; bne (the start); b .
  pair.code(kStart, {0x3001, 0x4288, 0xD1FC, 0xE7FE});
  pair.reset();
  pair.each([&](CM3BaseSimulator &m) {
    m.registerFile.values[15] = kStart;
    m.registerFile.values[0] = 0;
    m.registerFile.values[1] = 100000;
  });
  // (The loop's 300,000 steps and ten rounds of the B to itself, too few
  // for it to be compiled.)
  ASSERT_EQ(pair.run(300000 + 10), "");
  pair.each([&](CM3BaseSimulator &m) {
    EXPECT_EQ(m.registerFile.values[0], 100000u);
    EXPECT_EQ(m.registerFile.values[15], kStart + 6);
  });
#if defined(__x86_64__) && defined(__linux__)
  EXPECT_EQ(pair.machine[0]->compiledBlocks(), 1u);
#endif
}

// A data breakpoint armed once the block is compiled stops both machines at
// the same store; an execute breakpoint in the middle of the block stops
// them before it.
TEST_P(SimulatorBlockCompiler, BreakpointsStopWhereTheHandlersStop)
{
  const MachineKind &kind = GetParam();
  for (int variant = 0; variant < 2; ++variant) {
    Machines pair(kind);
    pair.code(kStart, {0x3001, 0x6038, 0x6821, 0x180A, 0x607A, 0xE7F9});
    pair.reset();
    pair.each([&](CM3BaseSimulator &m) {
      m.registerFile.values[15] = kStart;
      m.registerFile.values[7] = kBase;
      m.registerFile.values[4] = kBase + 0x100;
    });
    for (int i = 0; i < 120; ++i)
      ASSERT_EQ(pair.run(6), "");
    simtest::StoreWatch watch(kBase + 4);
    if (variant == 0)
      pair.each([&](CM3BaseSimulator &m) { m.addDataBreakpoint(&watch); });
    else
      pair.each([&](CM3BaseSimulator &m) { m.addExecuteBreakpoint(kStart + 6); });
    ASSERT_EQ(pair.run(100), "");
    EXPECT_EQ(pair.machine[0]->registerFile.values[15], variant == 0 ? kStart + 10 : kStart + 6);
    if (variant == 0) {
      EXPECT_EQ(pair.machine[0]->hitBreakpoints.size(), 1u);
    }
  }
}

// Runs of every length from one step up past a block's length, compared
// after each: through a compiled loop; through a loop whose load leaves the
// windows for 4 rounds in every 8 (the code goes round the block and on into
// the code for a budget that ends in it, and leaves the rest to the
// handlers there, which stop where the budget ends); and the same where
// what leaves the code is a store between two blocks, which the handlers
// carry out in line as a write to code (block 0x400 goes on into the code of
// block 0x40c, whose store every other four rounds goes to 0x404); and a
// block that loops back to its start by a conditional branch whose load
// leaves the windows every other round (for the system control space, or
// for no memory, where it faults and the exception stacks the flags the
// round before left).
TEST_P(SimulatorBlockCompiler, BudgetsCuttingThroughBlocksMatch)
{
  const MachineKind &kind = GetParam();
  struct Case
  {
    const char *name;
    std::vector<uint16_t> code;
    uint32_t r7, runs, longest;
    std::vector<std::pair<uint32_t, uint32_t>> registers = {}; // (others set first: number, value)
    uint32_t faultHandler = 0; // (0: none)
  };
  const Case cases[] = {
    // adds r0, #1; lsls r1, r0, #2; str r1, [r7]; cmp r0, #200; bne 0x400; movs r0, #0; b 0x400
    {"loop", {0x3001, 0x0081, 0x6039, 0x28C8, 0xD1FA, 0x2000, 0xE7F8}, kBase, 400, 41},
    // adds r0, #1; movs r5, #4; ands r5, r0; lsls r5, r5, #20; ldr r1, [r7, r5];
    // adds r3, r3, r1; str r3, [r7, #4]; b 0x400
    {"load leaving the windows", {0x3001, 0x2504, 0x4005, 0x052D, 0x5979, 0x185B, 0x607B, 0xE7F7}, kBase, 1500, 61},
    // 0x400: adds r0, #1; b 0x40c; (8 bytes of data)
    // 0x40c: movs r5, #4; ands r5, r0; lsls r5, r5, #27; str r0, [r7, r5];
    //        adds r1, #1; adds r2, #1; adds r3, #1; b 0x400
    {"store between blocks",
     {0x3001, 0xE003, 0, 0, 0, 0, 0x2504, 0x4005, 0x06ED, 0x5178, 0x3101, 0x3201, 0x3301, 0xE7F1},
     kStart + 4, 3000, 41},
    // A block that loops back to its start, whose load leaves the windows
    // every other round before the round sets the flags anew:
    // 0x400: ldr r1, [r7, r5]; mov r9, r5; mov r5, r6; mov r6, r9;
    //        adds r3, r3, r2; cmp r3, r0; bhi 0x400; adds r0, r0, r1; b 0x400
    // (r5 and r6 swapped every round; r3 going round in steps of r2, N
    // changes every few rounds.)
    // (r6 the offset of CPUID, in the system control space, from r7.)
    {"loop whose load leaves the windows",
     {0x5979, 0x46A9, 0x4635, 0x464E, 0x189B, 0x4283, 0xD8F8, 0x1840, 0xE7F6},
     kBase,
     3000,
     61,
     {{0, 0}, {2, 0x30000001u}, {3, 0}, {5, 0}, {6, 0xE000ED00u - kBase}}},
    // The same whose load faults every other round, the fault handler
    // keeping the xPSR the exception stacked and going on past the load:
    // 0x412: ldr r4, [sp, #28]; str r4, [r7, #8]; ldr r4, [sp, #24];
    //        adds r4, #2; str r4, [sp, #24]; bx lr
    {"loop whose load faults",
     {0x5979, 0x46A9, 0x4635, 0x464E, 0x189B, 0x4283, 0xD8F8, 0x1840, 0xE7F6, 0x9C07, 0x60BC, 0x9C06, 0x3402, 0x9406,
      0x4770},
     kBase,
     3000,
     61,
     {{0, 0}, {2, 0x30000001u}, {3, 0}, {5, 0}, {6, 0x1EFF0000u - kBase}},
     kStart + 0x12},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Machines pair(kind);
    pair.code(kStart, c.code);
    if (c.faultHandler)
      routeFaultsTo(pair, c.faultHandler);
    pair.reset();
    pair.each([&](CM3BaseSimulator &m) {
      m.registerFile.values[15] = kStart;
      m.registerFile.values[7] = c.r7;
      for (const auto &[n, value] : c.registers)
        m.registerFile.values[n] = value;
      m.stopOnMemoryError = 0;
    });
    for (uint32_t n = 0; n < c.runs; ++n)
      ASSERT_EQ(pair.run(1 + (n * 7) % c.longest), "") << "run " << n;
    EXPECT_GT(pair.machine[0]->compiledBlocks(), 0u);
  }
}

// Runs whose budgets end inside a long block go on in that block's code
// from where the last run stopped; between the runs the machine may have
// changed: an interrupt made pending, the block's code written by the
// debugger or by the program itself, PC moved, SysTick counting.  The
// compiled machine, the handlers and the processor's own steps agree.
TEST_P(SimulatorBlockCompiler, RunsGoingOnInsideACutBlockMatch)
{
  const MachineKind &kind = GetParam();
  // Seven rounds of adds r0, #1; adds r1, r1, r0; eors r2, r1; lsls r3, r2, #3;
  // strh r5, [r7]; ldrh r4, [r7]; adds r4, r4, r3; then b 0x400: one block
  // of 50 instructions.
  std::vector<uint16_t> loop;
  for (int i = 0; i < 7; ++i)
    for (uint16_t h : {0x3001, 0x1809, 0x404A, 0x00D3, 0x803D, 0x883C, 0x18E4})
      loop.push_back(h);
  branchToStart(loop, 0xE000, 0x7FF);
  const uint32_t entries = uint32_t(loop.size());
  enum Between { nothing, pendSV, debuggerWrite, itWrite, movePC, sysTick };
  struct Case
  {
    const char *name;
    Between between;
    uint32_t r7; // where the strh and ldrh go: data, or the block's own code
  };
  const Case cases[] = {
    {"nothing between runs", nothing, kDataBase + 0x100},
    {"PendSV made pending between runs", pendSV, kDataBase + 0x100},
    {"the debugger writes the block between runs", debuggerWrite, kDataBase + 0x100},
    // (The instruction after the IT was where some runs stopped: it is
    // not to go on there as an instruction of the new IT block.)
    {"the debugger writes IT instructions into the block between runs", itWrite, kDataBase + 0x100},
    {"PC moved to another entry between runs", movePC, kDataBase + 0x100},
    {"SysTick counting", sysTick, kDataBase + 0x100},
    // strh writes adds r0, #2 over the third round's adds r0, #1.
    {"the program writes its own block", nothing, kStart + 2 * 14},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Machines pair(kind, true);
    pair.code(kStart, loop);
    pair.reset();
    pair.each([&](CM3BaseSimulator &m) {
      uint32_t *r = m.registerFile.values;
      r[15] = kStart;
      r[0] = r[1] = r[2] = 0;
      r[5] = 0x3002; // adds r0, #2
      r[7] = c.r7;
      if (c.between == sysTick) {
        startSysTick(m, 37);
      }
    });
    for (uint32_t n = 0; n < 1200; ++n) {
      ASSERT_EQ(pair.run(1 + (n * 7) % 61), "") << "run " << n;
      switch (c.between) {
      case pendSV:
        pendSVEvery(pair, n, 5);
        break;
      case debuggerWrite:
        if (n % 150 == 149) {
          // adds r0, #1 or #3 at one round's start, before or after where
          // the run stopped.
          const uint8_t adds[2] = {uint8_t((n / 150) % 2 ? 0x03 : 0x01), 0x30};
          pair.each([&](CM3BaseSimulator &m) { m.debugWriteMemory(kStart + 14 * ((n / 150) % 7), 2, adds); });
        }
        break;
      case itWrite:
        if (n % 120 == 119) {
          // it eq over every round's eors r2, r1, and back.
          const uint8_t it[2] = {0x08, 0xBF}, eors[2] = {0x4A, 0x40};
          pair.each([&](CM3BaseSimulator &m) {
            for (uint32_t round = 0; round < 7; ++round)
              m.debugWriteMemory(kStart + 14 * round + 4, 2, (n / 120) % 2 ? eors : it);
          });
        }
        break;
      case movePC:
        if (n % 6 == 5)
          pair.each([&](CM3BaseSimulator &m) { m.registerFile.values[15] = kStart + 2 * ((n * 5) % entries); });
        break;
      default:
        break;
      }
    }
    const uint32_t *r = pair.machine[0]->registerFile.values;
    EXPECT_GT(r[0], 1000u);
#if defined(__x86_64__) && defined(__linux__)
    EXPECT_GT(pair.machine[0]->compiledBlocks(), 0u);
#endif
  }
}

// A loop whose registers r0-r3 are read and written on every line (the
// code keeps copies of such registers in host registers), run in cuts of
// every length: what the handlers read of them after the code leaves it at
// a load the windows do not show (CPUID, which the handlers load into r3),
// an exception entry stacking them, the debugger changing them between
// runs, a run going on from another entry, must be what the handlers and
// the processor's own steps have.
TEST_P(SimulatorBlockCompiler, RegisterCopiesMatchWhereverTheHandlersReadThem)
{
  const MachineKind &kind = GetParam();
  // adds r1, r1, r0; eors r2, r1; adds r0, #1; lsls r3, r2, #3; adds r3, r3, r0;
  // ldr r3, [r6]; adds r2, r2, r3; eors r1, r3; str r2, [r7]; ldr r4, [r7];
  // adds r0, r0, r4; b 0x400
  std::vector<uint16_t> loop = {0x1809, 0x404A, 0x3001, 0x00D3, 0x181B, 0x6833,
                                0x18D2, 0x4059, 0x603A, 0x683C, 0x1900};
  branchToStart(loop, 0xE000, 0x7FF);
  const uint32_t entries = uint32_t(loop.size());
  enum Between { nothing, registersWritten, pendSV, sysTick, movePC };
  struct Case
  {
    const char *name;
    Between between;
    uint32_t r6; // what ldr r3, [r6] reads: data, or CPUID (the handlers')
  };
  const Case cases[] = {
    {"nothing between runs", nothing, kDataBase + 0x200},
    {"the load left to the handlers", nothing, 0xE000ED00u},
    {"the debugger writes r0-r4 between runs", registersWritten, kDataBase + 0x200},
    {"the debugger writes r0-r4, the load left to the handlers", registersWritten, 0xE000ED00u},
    {"PendSV made pending between runs", pendSV, 0xE000ED00u},
    {"SysTick counting", sysTick, kDataBase + 0x200},
    {"SysTick counting, the load left to the handlers", sysTick, 0xE000ED00u},
    {"PC moved to another entry between runs", movePC, 0xE000ED00u},
  };
  std::mt19937 rng(kSeed + 7);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Machines pair(kind, true);
    pair.code(kStart, loop);
    pair.writeWord(kDataBase + 0x200, 0x9E3779B9u);
    pair.reset();
    pair.each([&](CM3BaseSimulator &m) {
      uint32_t *r = m.registerFile.values;
      r[15] = kStart;
      r[0] = 1;
      r[1] = r[2] = r[3] = r[4] = 0;
      r[6] = c.r6;
      r[7] = kDataBase + 0x100;
      if (c.between == sysTick) {
        startSysTick(m, 29);
      }
    });
    for (uint32_t n = 0; n < 1500; ++n) {
      ASSERT_EQ(pair.run(1 + (n * 7) % 41), "") << "run " << n;
      switch (c.between) {
      case registersWritten:
        if (n % 3 == 2) {
          uint32_t values[5];
          for (uint32_t &v : values)
            v = rng();
          pair.each([&](CM3BaseSimulator &m) { std::copy(values, values + 5, m.registerFile.values); });
        }
        break;
      case pendSV:
        pendSVEvery(pair, n, 4);
        break;
      case movePC:
        movePCEveryFifth(pair, n, entries);
        break;
      default:
        break;
      }
    }
#if defined(__x86_64__) && defined(__linux__)
    EXPECT_GT(pair.machine[0]->compiledBlocks(), 0u);
#endif
  }
}

// The DSP operations the code calls out for read and write the register
// file itself: a register written just before one (and again after it)
// must be in the file when it runs, and what it writes must be what the
// code goes on with.
TEST_P(SimulatorBlockCompiler, CalledOperationsSeeTheRegistersWrittenBeforeThem)
{
  const MachineKind &kind = GetParam();
  if (kind.architecture != v7EM)
    GTEST_SKIP() << "no DSP extension";
  // adds r1, #1; qadd r1, r1, r2; adds r1, #1; sadd16 r3, r1, r0;
  // adds r1, r1, r3; adds r2, r2, r1; b 0x400
  const std::vector<uint16_t> loop = {0x3101, 0xFA82, 0xF181, 0x3101, 0xFA91, 0xF300, 0x18C9, 0x1852, 0xE7F6};
  for (uint32_t start : {0u, 0x7FFFFF00u, 0x80000000u}) {
    SCOPED_TRACE(hex(start));
    Machines pair(kind, true);
    pair.code(kStart, loop);
    pair.reset();
    pair.each([&](CM3BaseSimulator &m) {
      uint32_t *r = m.registerFile.values;
      r[15] = kStart;
      r[0] = 0x7FFF8001u;
      r[3] = 0;
      r[1] = start;
      r[2] = 0x12345;
    });
    for (uint32_t n = 0; n < 400; ++n)
      ASSERT_EQ(pair.run(1 + (n * 11) % 97), "") << "run " << n;
#if defined(__x86_64__) && defined(__linux__)
    EXPECT_GT(pair.machine[0]->compiledBlocks(), 0u);
#endif
  }
}

// A compiled loop that stores a new instruction into itself runs the new
// one from the next time round; so does code the debugger writes between
// runs.
TEST_P(SimulatorBlockCompiler, CodeWrittenIntoACompiledBlockRunsAsWritten)
{
  const MachineKind &kind = GetParam();
  Machines pair(kind);
  // 0x400: adds r0, #1; movs r2, #1; adds r3, r3, r2; str r0, [r6]; cmp r0, #151;
  //        bne 0x400; strh r4, [r5]; b 0x400
  // (the store to 0x100 keeps the store window on the code's region).
  pair.code(kStart, {0x3001, 0x2201, 0x189B, 0x6030, 0x2897, 0xD1F9, 0x802C, 0xE7F7});
  pair.reset();
  pair.each([&](CM3BaseSimulator &m) {
    uint32_t *r = m.registerFile.values;
    r[15] = kStart;
    r[0] = r[3] = 0;
    r[4] = 0x2202; // movs r2, #2
    r[5] = kStart + 2;
    r[6] = 0x100;
  });
  // Runs of two rounds (12 steps), the first of each compiled once the
  // block is hot (the second does not fit the rest of the run), so that
  // round 151 stores compiled; then runs that cut rounds.
  for (int i = 0; i < 175; ++i)
    ASSERT_EQ(pair.run(i < 75 ? 12 : 1 + i % 13), "") << "run " << i;
  const uint32_t *r = pair.machine[0]->registerFile.values;
  ASSERT_GT(r[0], 152u);
  // Round 151 stored the new instruction after its own add of 1.
  EXPECT_GE(r[3], 151u + 2 * (r[0] - 152));
  EXPECT_GT(pair.machine[0]->compiledBlocks(), 0u);
  const uint8_t movs3[2] = {0x03, 0x22}; // movs r2, #3
  pair.each([&](CM3BaseSimulator &m) { m.debugWriteMemory(kStart + 2, 2, movs3); });
  pair.each([&](CM3BaseSimulator &m) { m.registerFile.values[15] = kStart; });
  const uint32_t from = r[3];
  ASSERT_EQ(pair.run(600), "");
  EXPECT_EQ((r[3] - from) % 3, 0u) << "the old instruction ran after the debugger's write";
}

// A loop whose compile is asked for apart, and whose code the debugger
// rewrites before that compile is made: the code made of the old
// instructions is never taken, and the block made again is compiled anew.
TEST_P(SimulatorBlockCompiler, CodeRewrittenWhileItsCompileIsMadeApartRunsAsWritten)
{
  const MachineKind &kind = GetParam();
  // (Where a thread made the compile and the run after took it before the
  // write, as a loaded host may let it, the case is tried again.)
  std::unique_ptr<Machines> machines;
  for (int attempt = 0; attempt < 20 && !machines; ++attempt) {
    machines.reset(new Machines(kind));
    Machines &pair = *machines;
    pair.machine[0]->setCompilingApart(true);
    // 0x400: adds r0, #1; movs r2, #1; adds r3, r3, r2; b 0x400
    pair.code(kStart, {0x3001, 0x2201, 0x189B, 0xE7FB});
    pair.reset();
    pair.each([&](CM3BaseSimulator &m) {
      m.registerFile.values[15] = kStart;
      m.registerFile.values[0] = m.registerFile.values[3] = 0;
    });
    // A round a run, until the block is hot enough to be asked for.
    for (uint32_t i = 0; i < CM3BlockCompiler::compileThresholdApart + 2; ++i)
      ASSERT_EQ(pair.run(4), "") << "run " << i;
    if (pair.machine[0]->compiledBlocks() != 0)
      machines.reset();
  }
  ASSERT_TRUE(machines) << "taken before it was made, every time";
  Machines &pair = *machines;
  const uint8_t movs3[2] = {0x03, 0x22}; // movs r2, #3
  pair.each([&](CM3BaseSimulator &m) { m.debugWriteMemory(kStart + 2, 2, movs3); });
  pair.machine[0]->finishCompiles();
  const uint32_t *r = pair.machine[0]->registerFile.values;
  const uint32_t from = r[3];
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(pair.run(i % 7 == 0 ? 3 : 4 * (1 + i % 5)), "") << "run " << i;
    if (i % 10 == 9)
      pair.machine[0]->finishCompiles();
  }
  EXPECT_EQ((r[3] - from) % 3, 0u) << "the old instruction ran after the debugger's write";
  EXPECT_GT(r[3] - from, 3u * 100);
  EXPECT_GT(pair.machine[0]->compiledBlocks(), 0u);
}

// A switch through TBB (and TBH) in a loop: r1 := r0 & 3 picks one of four
// cases, each adding its number plus one to r2 and branching back.  The
// head and the cases are compiled; after n rounds r2 is the sum of
// (i & 3) + 1 for i from 1 to n, on the compiled machine, the handlers and
// the processor's own steps alike, through runs that end anywhere.
TEST_P(SimulatorBlockCompiler, TableBranchesAreCompiled)
{
  const MachineKind &kind = GetParam();
  if (kind.architecture == v6M)
    GTEST_SKIP() << "no TBB on v6-M";
  for (int halfwords = 0; halfwords < 2; ++halfwords) {
    SCOPED_TRACE(halfwords ? "tbh" : "tbb");
    Machines pair(kind, true);
    // adds r0, #1; movs r1, #3; ands r1, r0; tbb [pc, r1] (tbh [pc, r1, lsl #1])
    std::vector<uint16_t> code = {0x3001, 0x2103, 0x4001, 0xE8DF, uint16_t(halfwords ? 0xF011 : 0xF001)};
    const uint32_t table = kStart + 10, cases = table + (halfwords ? 8 : 4);
    for (uint32_t k = 0; k < 4; k += halfwords ? 1 : 2) {
      const uint32_t first = (cases + 4 * k - table) / 2, second = (cases + 4 * (k + 1) - table) / 2;
      code.push_back(uint16_t(halfwords ? first : first | (second << 8)));
    }
    for (uint32_t k = 0; k < 4; ++k) {
      const uint32_t branchAt = cases + 4 * k + 2;
      code.push_back(uint16_t(0x3201 + k)); // adds r2, #k + 1
      code.push_back(uint16_t(0xE000 | (((kStart - (branchAt + 4)) >> 1) & 0x7FF))); // b (the start)
    }
    pair.code(kStart, code);
    pair.reset();
    pair.each([&](CM3BaseSimulator &m) {
      uint32_t *r = m.registerFile.values;
      r[15] = kStart;
      r[0] = r[1] = r[2] = 0;
    });
    uint64_t steps = 0;
    for (uint32_t n = 0; n < 700; ++n) {
      const uint32_t length = n < 300 ? 6 : 1 + (n * 7) % 40;
      ASSERT_EQ(pair.run(length), "") << "run " << n;
      steps += length;
    }
    // (Six steps a round: the add of r0 is its first, the add of r2 its
    // fifth.)
    const uint32_t *r = pair.machine[0]->registerFile.values;
    const uint32_t rounds = uint32_t(steps / 6), rest = uint32_t(steps % 6);
    uint32_t sum = 0;
    for (uint32_t i = 1; i <= rounds + (rest >= 5 ? 1 : 0); ++i)
      sum += (i & 3) + 1;
    EXPECT_EQ(r[0], rounds + (rest >= 1 ? 1 : 0));
    EXPECT_EQ(r[2], sum);
#if defined(__x86_64__) && defined(__linux__)
    EXPECT_GE(pair.machine[0]->compiledBlocks(), 5u);
#endif
  }
}

// Two IT blocks in a loop (arm-none-eabi-as's encodings), the first with
// a division that traps on a zero divisor and an LDRD from an unaligned
// base, whose fault handler mends the divisor and the base so that the
// instruction runs again: run in cuts of every length, so that runs stop,
// fault and take exceptions at every instruction of the IT blocks, with
// PendSV, SysTick or the debugger reading and writing back xPSR between
// runs.  The compiled code, the blocks' handlers and the processor's own
// steps are to agree on the registers (ITSTATE in xPSR among them) and
// memory, the compiled code and the handlers also on what the handlers
// record of the last instruction of an IT block.
TEST_P(SimulatorBlockCompiler, ITBlocksCutFaultedAndInterruptedMatch)
{
  const MachineKind &kind = GetParam();
  if (kind.architecture == v6M)
    GTEST_SKIP() << "no IT on v6-M";
  // loop: adds r0, #1; movs r4, #0; add.w r9, r7, #1; lsls r1, r0, #31;
  //   ittet eq; udiveq r2, r0, r4; addeq r3, r3, r0; ldrdne r5, r6, [r9];
  //   addeq r2, #1; cmp r3, r2; itte hi; addhi r1, r1, r3; lslhi r2, r2, #1;
  //   subls r3, #5; b loop
  // handler: adds r4, #1; bic.w r9, r9, #3; bx lr
  // Or the second IT block ending in a branch: itet hi; addhi r1, r1, r3;
  // subls r3, #5; bhi loop; lsls r2, r2, #1; b loop.
  const std::vector<uint16_t> programs[2] = {
    {0x3001, 0x2400, 0xF107, 0x0901, 0x07C1, 0xBF05, 0xFBB0, 0xF2F4, 0x181B, 0xE9D9, 0x5600, 0x3201, 0x4293,
     0xBF86, 0x18C9, 0x0052, 0x3B05, 0xE7ED, 0x3401, 0xF029, 0x0903, 0x4770},
    {0x3001, 0x2400, 0xF107, 0x0901, 0x07C1, 0xBF05, 0xFBB0, 0xF2F4, 0x181B, 0xE9D9, 0x5600, 0x3201, 0x4293,
     0xBF8A, 0x18C9, 0x3B05, 0xE7EE, 0x0052, 0xE7EC, 0x3401, 0xF029, 0x0903, 0x4770},
  };
  enum Between { nothing, pendSV, sysTick, debuggerReadsPSR };
  struct Case
  {
    const char *name;
    Between between;
    bool trapDivide; // CCR.DIV_0_TRP
    bool unaligned;  // the LDRD's base one byte off (else aligned: no fault)
    int program;     // 1: the IT block ending in a branch
  };
  const Case cases[] = {
    {"cut at every instruction", nothing, false, false, 0},
    {"a division by zero that traps", nothing, true, false, 0},
    {"an unaligned LDRD", nothing, false, true, 0},
    {"both faults, PendSV made pending between runs", pendSV, true, true, 0},
    {"both faults, SysTick counting", sysTick, true, true, 0},
    {"both faults, the debugger reading and writing back xPSR between runs", debuggerReadsPSR, true, true, 0},
    {"a branch ending an IT block, cut at every instruction", nothing, false, false, 1},
    {"a branch ending an IT block, both faults, PendSV made pending", pendSV, true, true, 1},
    {"a branch ending an IT block, both faults, SysTick counting", sysTick, true, true, 1},
    {"a branch ending an IT block, the debugger reading and writing back xPSR", debuggerReadsPSR, true, true, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Machines pair(kind, true);
    pair.code(kStart, programs[c.program]);
    const uint32_t handler = kStart + 2 * uint32_t(programs[c.program].size() - 4);
    if (!c.unaligned)
      pair.code(kStart + 4, {0xF107, 0x0900}); // add.w r9, r7, #0
    routeFaultsTo(pair, handler);
    pair.reset();
    pair.each([&](CM3BaseSimulator &m) {
      uint32_t *r = m.registerFile.values;
      r[15] = kStart;
      r[0] = r[1] = r[2] = r[3] = 0;
      r[7] = kBase;
      if (c.trapDivide)
        trapDivisionsByZero(m);
      else
        m.setSCS(CM3Simulator::SHCSR, m.scsWord(CM3Simulator::SHCSR) | 0x40000u); // UsageFault enabled
      if (c.between == sysTick) {
        startSysTick(m, 29);
      }
    });
    pair.writeWord(kBase, 0x11223344u);
    pair.writeWord(kBase + 4, 0x55667788u);
    uint32_t insideIT = 0;
    for (uint32_t n = 0; n < 1500; ++n) {
      // (37 lengths: with the loop's 18 to 22 steps, every cut position.)
      ASSERT_EQ(pair.run(1 + n % 37), "") << "run " << n;
      // (What the handlers record: the processor's own steps record every
      // instruction, the handlers only those of IT blocks.)
      ASSERT_EQ(itRecordDifference(pair), "") << "run " << n;
      if (pair.machine[0]->registerFile.values[16] & 0x0600FC00u)
        ++insideIT;
      switch (c.between) {
      case pendSV:
        pendSVEvery(pair, n, 5);
        break;
      case debuggerReadsPSR:
        debuggerRewritesXPSR(pair, n, [](uint32_t psr) { return psr; });
        break;
      default:
        break;
      }
    }
    expectITLoopRan(pair, insideIT, 100, 300);
  }
}

// The compiled code keeps copies of the registers it uses most in host
// registers and leaves out the stores to the file that a later write
// replaces before anything else can look at it.  A loop that writes r0-r3 again and again before and
// after a load that may go to the handlers, fault or fail: wherever a run
// ends (cut anywhere, the load left to the handlers and the code entered
// again after it, an exception taken in the middle of the block, the run
// stopped by a failed access) the file, the stacked frames and what the
// debugger reads must be what the handlers leave.
TEST_P(SimulatorBlockCompiler, RegisterWritesAreInTheFileWhereverItIsSeen)
{
  const MachineKind &kind = GetParam();
  // loop: adds r0, #1; adds r1, r1, r0; eors r2, r1; adds r3, r2, r0;
  //   adds r1, r1, r3; ldr r4, [r6]; adds r2, r2, r4; adds r0, r0, r2;
  //   str r1, [r7]; adds r3, #5; b loop
  // HardFault: mov r6, r5; bx lr
  const std::vector<uint16_t> loop = {0x3001, 0x1809, 0x404A, 0x1813, 0x18C9, 0x6834,
                                      0x1912, 0x1880, 0x6039, 0x3305, 0xE7F4};
  const uint32_t faultHandler = kStart + 0x100;
  const uint32_t entries = uint32_t(loop.size());
  enum Load { data, handlers, failsAndStops, failsAndFaults };
  enum Between { nothing, debuggerReads, pendSV, sysTick, movePC };
  struct Case
  {
    const char *name;
    Load load;
    Between between;
  };
  const Case cases[] = {
    {"the load in the window, cut anywhere", data, nothing},
    {"the load in the window, the debugger reading every register", data, debuggerReads},
    {"the load the handlers', the code entered again after it", handlers, nothing},
    {"the load the handlers', PendSV made pending between runs", handlers, pendSV},
    {"the load the handlers', SysTick counting", handlers, sysTick},
    {"the load the handlers', PC moved to another entry between runs", handlers, movePC},
    {"the load failing and stopping the run, the debugger reading", failsAndStops, debuggerReads},
    {"the load failing and stopping the run, SysTick counting", failsAndStops, sysTick},
    {"the load faulting in the middle of the block", failsAndFaults, nothing},
    {"the load faulting, the debugger reading every register", failsAndFaults, debuggerReads},
    {"the load faulting, PendSV made pending between runs", failsAndFaults, pendSV},
    {"the load faulting, SysTick counting", failsAndFaults, sysTick},
  };
  const uint32_t unmapped = 0x30000000u, good = kDataBase + 0x200;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Machines pair(kind, true);
    pair.code(kStart, loop);
    pair.code(faultHandler, {0x462E, 0x4770});
    pair.writeWord(4 * 3, faultHandler | 1); // HardFault
    pair.writeWord(good, 0x9E3779B9u);
    pair.reset();
    const uint32_t target = c.load == data ? good : c.load == handlers ? 0xE000ED00u : unmapped;
    pair.each([&](CM3BaseSimulator &m) {
      uint32_t *r = m.registerFile.values;
      r[15] = kStart;
      r[0] = 1;
      r[1] = r[2] = r[3] = r[4] = 0;
      r[5] = good;
      r[6] = target;
      r[7] = kDataBase + 0x100;
      m.stopOnMemoryError = c.load == failsAndFaults ? 0 : 7;
      if (c.between == sysTick)
        startSysTick(m, 23);
    });
    uint32_t stopped = 0, faults = 0;
    for (uint32_t n = 0; n < 1200; ++n) {
      // (The loop is 11 entries long: 1 to 41 steps end runs everywhere.)
      ASSERT_EQ(pair.run(1 + (n * 7) % 41), "") << "run " << n;
      if (pair.machine[0]->registerFile.values[6] != target)
        ++faults; // (the HardFault handler set r6)
      if (c.load == failsAndStops && !pair.machine[0]->running) {
        ++stopped;
        pair.each([](CM3BaseSimulator &m) { m.running = 1; });
      }
      switch (c.between) {
      case debuggerReads: {
        for (int k = 0; k < 17; ++k) {
          const uint32_t a = pair.machine[0]->readRegister(k, 0), b = pair.machine[1]->readRegister(k, 0),
                         s = pair.machine[2]->readRegister(k, 0);
          ASSERT_EQ(hex(a), hex(b)) << "r" << k << " run " << n;
          ASSERT_EQ(hex(b), hex(s)) << "r" << k << " run " << n;
        }
        break;
      }
      case pendSV:
        pendSVEvery(pair, n, 4);
        break;
      case movePC:
        movePCEveryFifth(pair, n, entries);
        break;
      default:
        break;
      }
      // The failing load fails again now and then, and a stopped run goes
      // on once the debugger points r6 at data.
      if (c.load == failsAndStops || c.load == failsAndFaults) {
        const uint32_t r6 = n % 6 < 3 ? unmapped : good;
        if (c.load == failsAndStops || n % 6 == 0)
          pair.each([&](CM3BaseSimulator &m) { m.registerFile.values[6] = r6; });
      }
    }
    EXPECT_GT(pair.machine[0]->registerFile.values[0], 200u);
    if (c.load == failsAndFaults)
      EXPECT_GT(faults, 20u);
    if (c.load == failsAndStops)
      EXPECT_GT(stopped, 20u);
#if defined(__x86_64__) && defined(__linux__)
    EXPECT_GT(pair.machine[0]->compiledBlocks(), 0u);
#endif
  }
}

INSTANTIATE_TEST_SUITE_P(Machines, SimulatorBlockCompiler, ::testing::ValuesIn(kMachines), kindName);

namespace {

// The lines of /proc/self/maps whose pages are writable and executable at
// once (none where there is no such file).
std::string writableAndExecutablePages()
{
  std::ifstream maps("/proc/self/maps");
  std::string line, found;
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    std::string range, permissions;
    fields >> range >> permissions;
    if (permissions.size() >= 3 && permissions[1] == 'w' && permissions[2] == 'x')
      found += line + "\n";
  }
  return found;
}

} // namespace

// Thousands of versions of a long block, each compiled once it is hot, fill
// the buffer the code lives in: it starts again empty, and the code of the
// versions before is never run again.  All the while no page of the process
// is writable and executable at once (the code's pages are written through
// another view).
TEST(SimulatorBlockCompilerBuffer, CodeThatFillsTheBufferStartsItAgain)
{
  Machines pair(kMachines[1]);
  // 0x400: 30 times adds r3, #k (the first one's k the version), b 0x400.
  std::vector<uint16_t> code(30, 0x3301);
  code.push_back(0xE7E0); // b 0x400
  pair.code(kStart, code);
  pair.reset();
  pair.each([&](CM3BaseSimulator &m) { m.registerFile.values[15] = kStart; });
  // (About 3.7 KB of code each: 2500 fill the 8 MB buffer.)
  const int versions = 2500;
  for (int version = 0; version < versions; ++version) {
    const uint8_t adds[2] = {uint8_t(version), 0x33};
    pair.each([&](CM3BaseSimulator &m) { m.debugWriteMemory(kStart, 2, adds); });
    for (int i = 0; i < 70; ++i)
      ASSERT_EQ(pair.run(31), "") << "version " << version << ", run " << i;
    if (version % 250 == 0) {
      ASSERT_EQ(writableAndExecutablePages(), "") << "version " << version;
    }
  }
  EXPECT_GE(pair.machine[0]->compiledBlocks(), uint32_t(versions));
}

// Off, nothing is compiled and the run is the same.
TEST(SimulatorBlockCompilerSwitch, OffCompilesNothing)
{
  Machines pair(kMachines[1]);
  pair.code(kStart, {0x3001, 0x6038, 0xE7FC});
  pair.reset();
  pair.machine[0]->setBlockCompiler(false);
  EXPECT_FALSE(pair.machine[0]->blockCompilerOn());
  pair.each([&](CM3BaseSimulator &m) {
    m.registerFile.values[15] = kStart;
    m.registerFile.values[7] = kBase;
  });
  ASSERT_EQ(pair.run(5000), "");
  EXPECT_EQ(pair.machine[0]->compiledBlocks(), 0u);
  pair.machine[0]->setBlockCompiler(true);
  ASSERT_EQ(pair.run(5000), "");
#if defined(__x86_64__) && defined(__linux__)
  EXPECT_GT(pair.machine[0]->compiledBlocks(), 0u);
#endif
}

namespace {

// A data-processing instruction of the floating-point unit (opcode 15:
// extension operation ext) on the unit's register indices d, n, m.
std::vector<uint16_t> floatInstruction(uint32_t opcode, bool dp, uint32_t d, uint32_t n, uint32_t m, uint32_t ext = 0)
{
  if (opcode == 15)
    n = dp ? ((ext & 1) << 4) | (ext >> 1) : ext;
  const uint32_t opc1Low = (opcode >> 1) & 3, opc2Middle = (opcode & 1) << 1, high = (opcode >> 3) & 1;
  uint32_t first, second;
  if (dp) {
    first = 0xEE00 | (high << 7) | ((d >> 4) << 6) | (opc1Low << 4) | (n & 15);
    second = ((d & 15) << 12) | 0x0B00 | (((n >> 4) << 2 | opc2Middle | (m >> 4)) << 5) | (m & 15);
  } else {
    first = 0xEE00 | (high << 7) | ((d & 1) << 6) | (opc1Low << 4) | (n >> 1);
    second = ((d >> 1) << 12) | 0x0A00 | (((n & 1) << 2 | opc2Middle | (m & 1)) << 5) | (m >> 1);
  }
  return {uint16_t(first), uint16_t(second)};
}

template <typename T, typename B> T valueOf(B bits)
{
  T v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}
template <typename B, typename T> B bitsOfValue(T value)
{
  B b;
  std::memcpy(&b, &value, sizeof b);
  return b;
}

// The host's IEEE answer (bits and the FPSCR cumulative bits but UFC, whose
// tininess the host detects after rounding) for an operation on numbers in
// rounding mode (an FPSCR mode), or false where the architecture's answer
// is not the host's (a NaN operand).
struct HostAnswer
{
  uint64_t bits = 0;
  uint32_t flags = 0;
  bool nan = false;
};

uint32_t hostFlags()
{
  const int f = std::fetestexcept(FE_ALL_EXCEPT);
  return ((f & FE_INEXACT) ? 0x10u : 0u) | ((f & FE_OVERFLOW) ? 0x04u : 0u) | ((f & FE_DIVBYZERO) ? 0x02u : 0u) |
         ((f & FE_INVALID) ? 0x01u : 0u);
}

} // namespace

// The common floating-point operations in a compiled block, each the one
// instruction of a loop that is compiled once hot, on the edges of both
// formats (zeros of both signs, denormals, the smallest normals and twice
// them, the largest, infinities, quiet and signalling NaNs with payloads and
// both signs, halves and ties, the integer limits, products and sums that
// overflow, underflow or cancel) in FPSCR modes with and without flush to
// zero, default NaN, a directed rounding mode and the cumulative flags set
// or clear, and once with the host itself rounding upward.  The compiled
// machine ends each case with the registers and FPSCR of the unit's own
// operation (the handlers' machine); where the architecture's answer is the
// IEEE one (no NaN operand, no flush) the result and the flags but UFC are
// the host's; and in the common case (round to nearest, no flush, numbers
// in range) the compiled code does not call the unit at all.
TEST(SimulatorBlockCompilerFloat, OperationsAtTheEdgesMatchTheUnitAndTheHost)
{
  // (A Cortex-M7: the double-precision operations are the M7 unit's.)
  const MachineKind kind = {"v7EM_M7F", v7EM, 18, true};
  static const uint32_t kSingles[] = {
    0x00000000u, 0x80000000u, 0x00000001u, 0x807FFFFFu, 0x00400000u, 0x00800000u, 0x80800001u, 0x00FFFFFFu,
    0x01000000u, 0x3F800000u, 0xBF800000u, 0x3F000000u, 0x3FC00000u, 0x40200000u, 0xBF000000u, 0xC0200000u,
    0x3EAAAAABu, 0x7F7FFFFFu, 0xFF7FFFFFu, 0x7F800000u, 0xFF800000u, 0x7FC00000u, 0xFFC00001u, 0x7FA00000u,
    0xFF800001u, 0x4F000000u, 0xCF000000u, 0x4F7FFFFFu, 0x4EFFFFFFu, 0x1F800000u, 0x5F800000u, 0x34000001u};
  static const uint64_t kDoubles[] = {
    0x0000000000000000ull, 0x8000000000000000ull, 0x0000000000000001ull, 0x800FFFFFFFFFFFFFull,
    0x0010000000000000ull, 0x001FFFFFFFFFFFFFull, 0x0020000000000000ull, 0x3FF0000000000000ull,
    0xBFF0000000000000ull, 0x3FE0000000000000ull, 0x3FF8000000000000ull, 0x4004000000000000ull,
    0xBFE0000000000000ull, 0x3FD5555555555555ull, 0x7FEFFFFFFFFFFFFFull, 0x7FF0000000000000ull,
    0xFFF0000000000000ull, 0x7FF8000000000000ull, 0xFFF8000000000001ull, 0x7FF4000000000000ull,
    0xFFF0000000000001ull, 0x41E0000000000000ull, 0xC1E0000000000000ull, 0x41DFFFFFFFE00000ull,
    0x41EFFFFFFFF00000ull, 0x1A70000000000000ull, 0x6570000000000000ull, 0x47EFFFFFF0000000ull,
    0x36A0000000000000ull, 0x3810000000000000ull, 0x380FFFFFF0000000ull, 0xC1E0000000100000ull};
  // FPSCR modes: cumulative flags clear or set, flush to zero, default NaN,
  // directed rounding; the last with the host rounding upward.
  struct Mode
  {
    uint32_t fpscr;
    bool hostUpward;
  };
  static const Mode kModes[] = {{0, false},           {0x10u, false},       {0x01000000u, false},
                                {0x01000010u, false}, {0x02000000u, false}, {0x0300009Fu, false},
                                {0x00800000u, false}, {0x00C00010u, false}, {0x00400000u, false},
                                {0x10u, true}};
  enum Shape { binary, accumulate, unary, compare, compareZero, toDouble, toSingle, fromInteger, toInteger };
  struct Instruction
  {
    const char *name;
    uint32_t opcode, ext;
    Shape shape;
  };
  static const Instruction kInstructions[] = {
    {"vadd", 6, 0, binary},        {"vsub", 7, 0, binary},       {"vmul", 4, 0, binary},
    {"vnmul", 5, 0, binary},       {"vdiv", 8, 0, binary},       {"vmla", 0, 0, accumulate},
    {"vmls", 1, 0, accumulate},    {"vnmls", 2, 0, accumulate},  {"vnmla", 3, 0, accumulate},
    {"vfma", 12, 0, accumulate},   {"vfms", 13, 0, accumulate},  {"vfnms", 10, 0, accumulate},
    {"vfnma", 11, 0, accumulate},  {"vmov", 15, 0, unary},       {"vabs", 15, 1, unary},
    {"vneg", 15, 2, unary},        {"vsqrt", 15, 3, unary},      {"vcmp", 15, 8, compare},
    {"vcmpe", 15, 9, compare},     {"vcmp #0", 15, 10, compareZero}, {"vcmpe #0", 15, 11, compareZero},
    {"vcvt between precisions", 15, 15, toDouble}, {"vcvt from u32", 15, 16, fromInteger},
    {"vcvt from s32", 15, 17, fromInteger}, {"vcvtr to u32", 15, 24, toInteger}, {"vcvt to u32", 15, 25, toInteger},
    {"vcvtr to s32", 15, 26, toInteger}, {"vcvt to s32", 15, 27, toInteger},
  };
  static const int kHostModes[4] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
  uint64_t cases = 0, inlineCases = 0;
  for (const Instruction &ins : kInstructions)
    for (int dp = 0; dp < 2; ++dp) {
      SCOPED_TRACE(std::string(ins.name) + (dp ? ".f64" : ".f32"));
      const Shape shape = ins.shape == toDouble && dp ? toSingle : ins.shape;
      // d 0, n 2, m 4 (S0, S2, S4; D0, D2 = S4-S5, D4 = S8-S9); a single
      // operand or result of a double-precision encoding is S<index> of the
      // double's index (S0 for 0, S8 for 4).
      Machines pair(kind, false);
      std::vector<uint16_t> code = floatInstruction(ins.opcode, dp, 0, 2, 4, ins.ext);
      code.push_back(0xE7FC); // b (the start)
      pair.code(kStart, code);
      pair.reset();
      pair.each([&](CM3BaseSimulator &m) {
        m.setSCS(CM3Simulator::CPACR, 0x00F00000u);
        m.registerFile.values[19] |= 0x04000000u; // CONTROL.FPCA
      });
      const int32_t single[3] = {0, 2, 4}, wordOf[3] = {0, 4, 8};
      // Where operand k (0 d, 1 n, 2 m) lies, and how wide it is.
      const auto sourceIsDouble = [&](int k) {
        if (shape == toDouble || shape == fromInteger)
          return false;
        if (shape == toSingle)
          return true;
        (void)k;
        return bool(dp);
      };
      const auto put = [&](CM3BaseSimulator &m, int k, uint64_t bits) {
        if (sourceIsDouble(k)) {
          m.s[wordOf[k]] = uint32_t(bits);
          m.s[wordOf[k] + 1] = uint32_t(bits >> 32);
        } else {
          m.s[dp ? wordOf[k] : single[k]] = uint32_t(bits);
        }
      };
      const size_t count = dp ? sizeof kDoubles / 8 : sizeof kSingles / 4;
      const auto edge = [&](size_t i) -> uint64_t {
        if (shape == fromInteger) {
          static const uint32_t kIntegers[] = {0, 1, 0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 0x01000001u, 0xFF000001u,
                                               0x00FFFFFFu, 0x7FFFFFC0u, 0x7FFFFFBFu, 0x12345678u, 0xFFFFFF81u};
          return kIntegers[i % (sizeof kIntegers / 4)];
        }
        return (shape == toSingle || (dp && shape != toDouble)) ? kDoubles[i % count] : kSingles[i % count];
      };
      const size_t edges = shape == fromInteger ? 12 : (shape == toSingle ? sizeof kDoubles / 8 : count);
      // Warm: normal operands until the block is compiled.
      for (int i = 0; i < 100; ++i) {
        pair.each([&](CM3BaseSimulator &m) {
          for (int k = 0; k < 3; ++k)
            put(m, k, shape == fromInteger ? 3 : sourceIsDouble(k) ? 0x3FF8000000000000ull : 0x3FC00000u);
          m.fpscr = 0;
          m.registerFile.values[15] = kStart;
        });
        ASSERT_EQ(pair.run(2), "");
      }
      ASSERT_EQ(pair.machine[0]->compiledBlocks(), 1u);
      const bool twoOperands = shape == binary || shape == accumulate || shape == compare;
      // The accumulators: one, minus zero, the smallest normal, a signalling
      // NaN; the products' second operands a part of the edges.
      static const uint64_t kAccumulators[2][4] = {{0x3F800000u, 0x80000000u, 0x00800000u, 0x7FA00000u},
                                                   {0x3FF0000000000000ull, 0x8000000000000000ull,
                                                    0x0010000000000000ull, 0x7FF4000000000000ull}};
      const size_t accumulators = shape == accumulate ? 4 : 1;
      const size_t step = shape == accumulate ? 3 : 1;
      for (const Mode &mode : kModes)
        for (size_t a = 0; a < accumulators; ++a)
          for (size_t i = 0; i < edges; ++i)
            for (size_t j = 0; j < (twoOperands ? edges : 1); j += step) {
              const uint64_t dv = shape == accumulate ? kAccumulators[dp][a] : edge(7);
              const uint64_t nv = edge(i), mv = twoOperands ? edge(j) : edge(i);
              pair.each([&](CM3BaseSimulator &m) {
                std::memset(m.s, 0x5A, sizeof m.s);
                put(m, 0, dv);
                put(m, 1, nv);
                // (A one-operand instruction reads m; a comparison d and m.)
                if (shape == compare || shape == compareZero)
                  put(m, 0, nv);
                put(m, 2, mv);
                m.fpscr = mode.fpscr;
                m.registerFile.values[15] = kStart;
              });
              const uint64_t calls = pair.machine[0]->compiledFloatCalls;
              std::fenv_t saved;
              std::fegetenv(&saved);
              std::fesetround(mode.hostUpward ? FE_UPWARD : FE_TONEAREST);
              std::feclearexcept(FE_ALL_EXCEPT);
              pair.machine[0]->run(2);
              pair.machine[1]->run(2);
              std::fesetenv(&saved);
              ++cases;
              const CM3BaseSimulator &c = *pair.machine[0], &h = *pair.machine[1];
              std::ostringstream what;
              what << std::hex << "FPSCR " << mode.fpscr << (mode.hostUpward ? " (host upward)" : "") << " d " << dv
                   << " n " << nv << " m " << mv;
              ASSERT_EQ(c.registerFile.values[15], kStart) << what.str();
              ASSERT_EQ(h.registerFile.values[15], kStart) << what.str();
              ASSERT_EQ(c.fpscr, h.fpscr) << what.str();
              for (int k = 0; k < 64; ++k)
                ASSERT_EQ(c.s[k], h.s[k]) << what.str() << " s" << std::dec << k;
              if (cases % 4096 == 0) {
                ASSERT_EQ(pair.differences(), "") << what.str();
              }

              // The host's answer where it is the architecture's.
              const uint32_t rmode = (mode.fpscr >> 22) & 3;
              const bool flush = mode.fpscr & 0x01000000u;
              const uint64_t resultBits =
                (shape == toDouble || (dp && shape != toSingle && shape != toInteger && shape != compare &&
                                       shape != compareZero))
                  ? (uint64_t(c.s[1]) << 32 | c.s[0])
                  : c.s[0];
              HostAnswer host;
              bool known = !flush;
              bool inlined = false;
              const uint32_t fpscrBefore = mode.fpscr;
              std::fegetenv(&saved);
              std::fesetround(kHostModes[rmode]);
              std::feclearexcept(FE_ALL_EXCEPT);
              // (Number classes of the operand bits.)
              const auto isNaN = [&](uint64_t bits, bool wide) {
                return wide ? std::isnan(valueOf<double>(bits)) : std::isnan(valueOf<float>(uint32_t(bits)));
              };
              const auto wellInRange = [](uint64_t bits, bool wide) {
                const uint32_t e = wide ? uint32_t(bits >> 52) & 0x7FF : (uint32_t(bits) >> 23) & 0xFF;
                return e >= 2 && e < (wide ? 0x7FFu : 0xFFu);
              };
              const auto isZero = [](uint64_t bits, bool wide) {
                return !(bits & (wide ? 0x7FFFFFFFFFFFFFFFull : 0x7FFFFFFFu));
              };
              const bool wide = dp;
              const auto computeBinary = [&](auto x, auto y, auto z, uint32_t opcode, auto &product) {
                typedef decltype(x) T;
                volatile T vx = x, vy = y, vz = z, r = 0, p = 0;
                // (The product alone only for the forms that round it.)
                if (opcode <= 5)
                  p = vx * vy;
                product = p;
                switch (opcode) {
                case 0: r = vz + p; break;
                case 1: r = vz - p; break;
                case 2: r = p - vz; break;
                case 3: r = -vz - p; break;
                case 4: r = p; break;
                case 5: r = -p; break;
                case 6: r = vx + vy; break;
                case 7: r = vx - vy; break;
                case 8: r = vx / vy; break;
                case 10: r = std::fma(T(vx), T(vy), -T(vz)); break;
                case 11: r = std::fma(-T(vx), T(vy), -T(vz)); break;
                case 12: r = std::fma(T(vx), T(vy), T(vz)); break;
                default: r = std::fma(-T(vx), T(vy), T(vz)); break;
                }
                return T(r);
              };
              switch (shape) {
              case binary:
              case accumulate: {
                const bool anyNaN = isNaN(nv, wide) || isNaN(mv, wide) || (shape == accumulate && isNaN(dv, wide));
                known = known && !anyNaN;
                bool productInRange = true, productZero = false;
                if (wide) {
                  double product = 0;
                  const double r = computeBinary(valueOf<double>(nv), valueOf<double>(mv), valueOf<double>(dv),
                                                 ins.opcode, product);
                  host.bits = bitsOfValue<uint64_t>(r);
                  productInRange = ins.opcode > 3 || wellInRange(bitsOfValue<uint64_t>(product), true);
                  productZero = isZero(bitsOfValue<uint64_t>(product), true);
                } else {
                  float product = 0;
                  const float r = computeBinary(valueOf<float>(uint32_t(nv)), valueOf<float>(uint32_t(mv)),
                                                valueOf<float>(uint32_t(dv)), ins.opcode, product);
                  host.bits = bitsOfValue<uint32_t>(r);
                  productInRange = ins.opcode > 3 || wellInRange(bitsOfValue<uint32_t>(product), false);
                  productZero = isZero(bitsOfValue<uint32_t>(product), false);
                }
                host.flags = hostFlags();
                host.nan = isNaN(host.bits, wide);
                // (A zero is the host's where it is exact: a sum's always, a
                // product's or a quotient's where an operand (the dividend)
                // is a zero; else it may be a tiny result rounded.  VNMLA's
                // is the unit's.)
                const bool zeroOperand = isZero(nv, wide) || (ins.opcode != 8 && isZero(mv, wide));
                const bool zeroExact = ins.opcode == 3 ? false
                                       : ins.opcode < 4 || ins.opcode == 6 || ins.opcode == 7 || zeroOperand;
                inlined = (productInRange || (productZero && zeroOperand)) &&
                          (wellInRange(host.bits, wide) || (isZero(host.bits, wide) && zeroExact));
                break;
              }
              case unary:
                known = known || ins.ext <= 2;
                if (ins.ext <= 2) {
                  // Bit operations: no NaN processing, no flags.
                  const uint64_t sign = wide ? 0x8000000000000000ull : 0x80000000u;
                  host.bits = ins.ext == 0 ? mv : ins.ext == 1 ? mv & ~sign : mv ^ sign;
                  inlined = true;
                  break;
                }
                known = known && !isNaN(mv, wide);
                if (wide) {
                  volatile double x = valueOf<double>(mv), r = std::sqrt(double(x));
                  host.bits = bitsOfValue<uint64_t>(double(r));
                } else {
                  volatile float x = valueOf<float>(uint32_t(mv)), r = std::sqrt(float(x));
                  host.bits = bitsOfValue<uint32_t>(float(r));
                }
                host.flags = hostFlags();
                host.nan = isNaN(host.bits, wide);
                // (A root is a zero only where the operand is.)
                inlined = wellInRange(host.bits, wide) || isZero(host.bits, wide);
                break;
              case compare:
              case compareZero: {
                const uint64_t other = shape == compareZero ? 0 : mv;
                known = known && !isNaN(nv, wide) && !isNaN(other, wide);
                int order;
                if (wide)
                  order = valueOf<double>(nv) < valueOf<double>(other) ? 0 : valueOf<double>(nv) == valueOf<double>(other) ? 1 : 2;
                else
                  order = valueOf<float>(uint32_t(nv)) < valueOf<float>(uint32_t(other))
                            ? 0
                            : valueOf<float>(uint32_t(nv)) == valueOf<float>(uint32_t(other)) ? 1 : 2;
                static const uint32_t kNZCV[3] = {0x80000000u, 0x60000000u, 0x20000000u};
                host.flags = kNZCV[order];
                inlined = !isNaN(nv, wide) && !isNaN(other, wide);
                break;
              }
              case toDouble: {
                known = known && !isNaN(mv, false);
                volatile float x = valueOf<float>(uint32_t(mv));
                volatile double r = double(x);
                host.bits = bitsOfValue<uint64_t>(double(r));
                host.flags = hostFlags();
                inlined = (uint32_t(mv) & 0x7F800000u) != 0x7F800000u;
                break;
              }
              case toSingle: {
                known = known && !isNaN(mv, true);
                volatile double x = valueOf<double>(mv);
                volatile float r = float(x);
                host.bits = bitsOfValue<uint32_t>(float(r));
                host.flags = hostFlags();
                host.nan = isNaN(host.bits, false);
                inlined = wellInRange(host.bits, false);
                break;
              }
              case fromInteger: {
                known = true;
                const double exact = ins.ext == 17 ? double(int32_t(mv)) : double(uint32_t(mv));
                if (wide) {
                  host.bits = bitsOfValue<uint64_t>(exact);
                } else {
                  volatile double x = exact;
                  volatile float r = float(x);
                  host.bits = bitsOfValue<uint32_t>(float(r));
                  host.flags = hostFlags();
                }
                inlined = true;
                break;
              }
              case toInteger: {
                // The architecture's conversion: rounded (toward zero, or in
                // FPSCR's mode), saturated with IOC, IXC when inexact; a NaN
                // gives 0 with IOC.
                const bool isSigned = ins.ext >= 26, towardZero = ins.ext & 1;
                const double x = wide ? valueOf<double>(mv) : double(valueOf<float>(uint32_t(mv)));
                known = known && !std::isnan(x);
                const double rounded = towardZero ? std::trunc(x) : std::nearbyint(x);
                const double low = isSigned ? -2147483648.0 : 0.0, high = isSigned ? 2147483647.0 : 4294967295.0;
                if (std::isnan(x)) {
                  host.bits = 0;
                  host.flags = 0x01;
                } else if (rounded < low) {
                  host.bits = isSigned ? 0x80000000u : 0;
                  host.flags = 0x01;
                } else if (rounded > high) {
                  host.bits = isSigned ? 0x7FFFFFFFu : 0xFFFFFFFFu;
                  host.flags = 0x01;
                } else {
                  host.bits = isSigned ? uint32_t(int32_t(rounded)) : uint32_t(rounded);
                  host.flags = rounded != x ? 0x10u : 0u;
                }
                inlined = host.flags != 0x01 && !(isSigned && host.bits == 0x80000000u);
                break;
              }
              }
              std::fesetenv(&saved);
              if (known) {
                if (shape == compare || shape == compareZero) {
                  EXPECT_EQ(c.fpscr & 0xF0000000u, host.flags) << what.str();
                  EXPECT_EQ(c.fpscr & 0x0FFFFFFFu, fpscrBefore & 0x0FFFFFFFu) << what.str();
                } else {
                  if (host.nan)
                    EXPECT_EQ(resultBits & (wide && shape != toSingle ? 0x7FFFFFFFFFFFFFFFull : 0x7FFFFFFFu),
                              wide && shape != toSingle ? 0x7FF8000000000000ull : 0x7FC00000u)
                      << what.str() << ": the default NaN of an invalid operation";
                  else
                    EXPECT_EQ(resultBits, host.bits) << what.str();
                  EXPECT_EQ(c.fpscr & 0x17u, (fpscrBefore | host.flags) & 0x17u) << what.str();
                }
              }
              // The common case is the host's own code.
              const bool common = inlined && !mode.hostUpward &&
                                  (shape == unary && ins.ext <= 2 ? true
                                   : shape == compare || shape == compareZero || shape == toDouble ||
                                       (shape == toInteger && (ins.ext & 1))
                                     ? !flush
                                   : shape == fromInteger && wide ? true
                                   : shape == fromInteger ? rmode == 0
                                                          : rmode == 0 && !flush);
              if (common) {
                const bool hasFMA = __builtin_cpu_supports("fma") && __builtin_cpu_supports("avx");
                if (ins.opcode < 10 || hasFMA) {
                  EXPECT_EQ(pair.machine[0]->compiledFloatCalls, calls) << what.str() << ": the unit was called";
                  ++inlineCases;
                }
              }
            }
      EXPECT_EQ(pair.machine[0]->compiledBlocks(), 1u);
    }
  EXPECT_GT(inlineCases, cases / 8);
}

// FPv5's VMAXNM and VMINNM, VRINTA/N/P/M and VCVTA/N/P/M (to signed and
// unsigned) in a compiled block, on the edges of both formats: zeros of
// both signs, denormals, halves and other ties, the values next to them,
// integers that need no rounding, the ends of the integer ranges, the
// largest numbers, infinities and NaNs; with and without flush to zero and
// default NaN, the cumulative flags clear or set.  The compiled machine
// ends each case as the unit's own operation does (the handlers' machine);
// on numbers without flushing the results are the C library's (round,
// nearbyint, ceil, floor, fmax, fmin), and, a conversion in range, the
// unit is not called.
TEST(SimulatorBlockCompilerFloat, RoundingExtensionsAtTheEdgesMatchTheUnitAndTheLibrary)
{
  const MachineKind kind = {"v7EM_M7F", v7EM, 18, true};
  static const uint32_t kSingles[] = {
    0x00000000u, 0x80000000u, 0x3F000000u, 0xBF000000u, 0x3FC00000u, 0xBFC00000u, 0x40200000u, 0xC0200000u,
    0x3EFFFFFFu, 0x3F000001u, 0x3F800000u, 0xBF800000u, 0x00000001u, 0x807FFFFFu, 0x4AFFFFFFu, 0x4B000000u,
    0x4EFFFFFFu, 0x4F000000u, 0xCF000000u, 0xCF000001u, 0x4F7FFFFFu, 0x4F800000u, 0x406CCCCDu, 0xC06CCCCDu,
    0x7F7FFFFFu, 0xFF7FFFFFu, 0x7F800000u, 0xFF800000u, 0x7FC00000u, 0xFFA00001u, 0x3F7FFFFFu, 0xBEFFFFFFu};
  static const uint64_t kDoubles[] = {
    0x0000000000000000ull, 0x8000000000000000ull, 0x3FE0000000000000ull, 0xBFE0000000000000ull,
    0x3FF8000000000000ull, 0xBFF8000000000000ull, 0x4004000000000000ull, 0xC004000000000000ull,
    0x3FDFFFFFFFFFFFFFull, 0x3FE0000000000001ull, 0x3FF0000000000000ull, 0xBFF0000000000000ull,
    0x0000000000000001ull, 0x800FFFFFFFFFFFFFull, 0x432FFFFFFFFFFFFFull, 0x4330000000000000ull,
    0x41DFFFFFFFE00000ull, 0x41DFFFFFFFF00000ull, 0xC1E0000000000000ull, 0xC1E0000000100000ull,
    0x41EFFFFFFFF00000ull, 0x41EFFFFFFFF80000ull, 0x400D99999999999Aull, 0xC00D99999999999Aull,
    0x7FEFFFFFFFFFFFFFull, 0xFFEFFFFFFFFFFFFFull, 0x7FF0000000000000ull, 0xFFF0000000000000ull,
    0x7FF8000000000000ull, 0xFFF4000000000001ull, 0x41F0000000000000ull, 0xBFDFFFFFFFFFFFFFull};
  // FPSCR: nothing, IXC, flush to zero, default NaN, and flush to zero with
  // IXC and a directed rounding (which these operations do not read).
  static const uint32_t kModes[] = {0, 0x10u, 0x01000000u, 0x02000000u, 0x01C00010u};
  enum Shape { maxMin, rounding, toInteger };
  struct Instruction
  {
    const char *name;
    Shape shape;
    uint32_t which; // minimum; the rounding (A, N, P, M); and signed
  };
  std::vector<Instruction> instructions = {{"vmaxnm", maxMin, 0}, {"vminnm", maxMin, 1}};
  static const char *const kRoundings[4] = {"a", "n", "p", "m"};
  for (uint32_t r = 0; r < 4; ++r) {
    instructions.push_back({"vrint", rounding, r});
    instructions.push_back({"vcvt.u32", toInteger, r});
    instructions.push_back({"vcvt.s32", toInteger, r | 4});
  }
  uint64_t inlineCases = 0, cases = 0;
  for (const Instruction &ins : instructions)
    for (int dp = 0; dp < 2; ++dp) {
      const std::string name = std::string(ins.name) + (ins.shape == maxMin ? "" : kRoundings[ins.which & 3]);
      SCOPED_TRACE(name + (dp ? ".f64" : ".f32"));
      // d 0, n 2, m 4 as the unit's indices: S0, S2, S4; D0, D2, D4 (a
      // conversion's result S0).
      const uint32_t sz = uint32_t(dp) << 8, rm = ins.which & 3;
      uint16_t first, second;
      if (ins.shape == maxMin) {
        first = uint16_t(0xFE80 | (dp ? 2 : 1));
        second = uint16_t(0x0A00 | sz | (ins.which << 6) | (dp ? 4 : 2));
      } else if (ins.shape == rounding) {
        first = uint16_t(0xFEB8 | rm);
        second = uint16_t(0x0A40 | sz | (dp ? 4 : 2));
      } else {
        first = uint16_t(0xFEBC | rm);
        second = uint16_t(0x0A40 | sz | ((ins.which >> 2) << 7) | (dp ? 4 : 2));
      }
      Machines pair(kind, false);
      pair.code(kStart, {first, second, 0xE7FC}); // (the instruction, b to it)
      pair.reset();
      pair.each([&](CM3BaseSimulator &m) {
        m.setSCS(CM3Simulator::CPACR, 0x00F00000u);
        m.registerFile.values[19] |= 0x04000000u; // CONTROL.FPCA
      });
      const auto put = [&](CM3BaseSimulator &m, uint32_t word, uint64_t bits) {
        m.s[word] = uint32_t(bits);
        if (dp)
          m.s[word + 1] = uint32_t(bits >> 32);
      };
      const uint32_t nWord = dp ? 4 : 2, mWord = dp ? 8 : 4;
      for (int i = 0; i < 100; ++i) {
        pair.each([&](CM3BaseSimulator &m) {
          put(m, nWord, dp ? 0x3FF8000000000000ull : 0x3FC00000u);
          put(m, mWord, dp ? 0x4004000000000000ull : 0x40200000u);
          m.fpscr = 0;
          m.registerFile.values[15] = kStart;
        });
        ASSERT_EQ(pair.run(2), "");
      }
      ASSERT_EQ(pair.machine[0]->compiledBlocks(), 1u);
      const size_t count = dp ? sizeof kDoubles / 8 : sizeof kSingles / 4;
      const auto edge = [&](size_t i) -> uint64_t { return dp ? kDoubles[i] : kSingles[i]; };
      const auto value = [&](uint64_t bits) {
        return dp ? valueOf<double>(bits) : double(valueOf<float>(uint32_t(bits)));
      };
      for (uint32_t mode : kModes)
        for (size_t i = 0; i < count; ++i)
          for (size_t j = 0; j < (ins.shape == maxMin ? count : 1); ++j) {
            const uint64_t nv = edge(j), mv = edge(i);
            pair.each([&](CM3BaseSimulator &m) {
              std::memset(m.s, 0x5A, sizeof m.s);
              put(m, nWord, nv);
              put(m, mWord, mv);
              m.fpscr = mode;
              m.registerFile.values[15] = kStart;
            });
            const uint64_t calls = pair.machine[0]->compiledFloatCalls;
            pair.machine[0]->run(2);
            pair.machine[1]->run(2);
            ++cases;
            const CM3BaseSimulator &c = *pair.machine[0], &h = *pair.machine[1];
            std::ostringstream what;
            what << std::hex << "FPSCR " << mode << " n " << nv << " m " << mv;
            ASSERT_EQ(c.registerFile.values[15], kStart) << what.str();
            ASSERT_EQ(c.fpscr, h.fpscr) << what.str();
            for (int k = 0; k < 64; ++k)
              ASSERT_EQ(c.s[k], h.s[k]) << what.str() << " s" << std::dec << k;
            // The C library's answer on numbers without flushing.
            const double x = value(mv), y = value(nv);
            const bool numbers = std::isfinite(x) && (ins.shape != maxMin || std::isfinite(y));
            if (!numbers || (mode & 0x01000000u))
              continue;
            const uint64_t result = dp && ins.shape != toInteger ? (uint64_t(c.s[1]) << 32 | c.s[0]) : c.s[0];
            bool common = true;
            if (ins.shape == maxMin) {
              const double expected = ins.which ? std::fmin(y, x) : std::fmax(y, x);
              EXPECT_EQ(value(result), expected) << what.str();
              if (x == 0 && y == 0 && std::signbit(x) != std::signbit(y))
                EXPECT_EQ(std::signbit(value(result)), ins.which == 1) << what.str() << ": the zeros' order";
            } else {
              std::fenv_t saved;
              std::fegetenv(&saved);
              std::fesetround(FE_TONEAREST);
              const double r = rm == 0 ? std::round(x) : rm == 1 ? std::nearbyint(x) : rm == 2 ? std::ceil(x)
                                                                                            : std::floor(x);
              std::fesetenv(&saved);
              if (ins.shape == rounding) {
                EXPECT_EQ(value(result), r) << what.str();
                EXPECT_EQ(std::signbit(value(result)), std::signbit(r)) << what.str();
                EXPECT_EQ(c.fpscr, mode) << what.str() << ": no flag";
              } else {
                const bool isSigned = ins.which & 4;
                common = isSigned ? r >= -2147483648.0 && r <= 2147483647.0 : r > -1.0 && r <= 4294967295.0;
                if (common) {
                  EXPECT_EQ(isSigned ? double(int32_t(result)) : double(uint32_t(result)), r) << what.str();
                  EXPECT_EQ(c.fpscr, mode | (r != x ? 0x10u : 0u)) << what.str();
                }
              }
            }
            if (common) {
              EXPECT_EQ(c.compiledFloatCalls, calls) << what.str() << ": the unit was called";
              ++inlineCases;
            }
          }
      EXPECT_EQ(pair.machine[0]->compiledBlocks(), 1u);
    }
  EXPECT_GT(inlineCases, cases / 8);
}

// A loop of two loads and a store (r4 and r5 the loads' addresses, r7 the
// store's), compiled where it first runs, then run with the addresses moved
// phase by phase among three regions: between the two load windows and
// the store window (a load whose window alternates, both loads swapping
// theirs), with the store window moved onto a region the loads used (the
// handlers reopen the windows between two runs of the same code), and to
// the windows' last bytes and the first byte past the first region.  Each
// region holds different words at the same offsets; the compiled machine
// must agree with the handlers after every run.
TEST_P(SimulatorBlockCompiler, LoadsFindTheirWindowWhereverItIs)
{
  const MachineKind &kind = GetParam();
  // ROM (code and a table) at 0, RAM right after it, the data RAM.
  const std::vector<const char *> layout = {"ROM", "0x0", "0x1000", "RAM", "0x1000", "0x1000",
                                            "RAM", "0x20000000", "0x2000"};
  struct Phase
  {
    uint32_t r4, r5, r7, runs;
  };
  struct Case
  {
    const char *name;
    uint16_t first, second; // the loads: ldr r1, [r4] and ldr r2, [r5], or a narrower form
    std::vector<Phase> phases;
    // first and second are ldrd r1, r2, [r4]: both words through one
    // window test.
    bool dual = false;
  };
  const uint16_t ldr1 = 0x6821, ldr2 = 0x682A, ldrh1 = 0x8821, ldrh2 = 0x882A, ldrb1 = 0x7821, ldrb2 = 0x782A;
  const uint32_t data = kBase + 0x40, ram = 0x1100, table = 0x800;
  const Case cases[] = {
    {"alternating", ldr1, ldr2,
     {{table, ram, data, 40}, {ram, table, data, 20}, {table, ram, data, 20}, {kBase + 0x100, ram + 4, data, 20},
      {table + 4, kBase + 0x104, data, 20}, {ram + 8, kBase + 0x108, data, 20}, {kBase, table + 8, data, 20}}},
    {"reopened", ldr1, ldr2,
     {{table, ram, data, 40}, {table, kBase + 0x100, ram + 0x200, 20}, {kBase + 0x100, ram, ram + 0x204, 20},
      {table, ram, data, 20}, {ram + 0x10, kBase + 0x10, table, 20}, {table + 0x10, ram + 0x10, data, 20}}},
    {"last words", ldr1, ldr2,
     {{table, ram, data, 40}, {0xFFC, 0x1FFC, data, 20}, {0x1000, kDataBase + kDataSize - 4, data, 20},
      {0xFF8, 0x1000, kDataBase + kDataSize - 4, 20}, {kDataBase + kDataSize - 4, 0xFFC, 0x1FFC, 20}}},
    {"last halfwords", ldrh1, ldrh2,
     {{table, ram, data, 40}, {0xFFE, 0x1FFE, data, 20}, {0x1000, kDataBase + kDataSize - 2, data, 20},
      {0xFFC, 0x1000, kDataBase + kDataSize - 4, 20}, {kDataBase + kDataSize - 2, 0xFFE, 0x1FFC, 20}}},
    {"last bytes", ldrb1, ldrb2,
     {{table, ram, data, 40}, {0xFFF, 0x1FFF, data, 20}, {0x1000, kDataBase + kDataSize - 1, data, 20},
      {0xFFD, 0x1000, kDataBase + kDataSize - 4, 20}, {kDataBase + kDataSize - 1, 0xFFF, 0x1FFC, 20}}},
    // (r5 unused; 0xFFC: one word in each region, which no window holds.)
    {"double words", 0xE9D4, 0x1200,
     {{table, 0, data, 40}, {ram, 0, data, 20}, {kBase + 0x100, 0, data, 20}, {table + 8, 0, ram + 0x200, 20},
      {0xFF8, 0, data, 20}, {0xFFC, 0, data, 20}, {0x1FF8, 0, data, 20}, {kDataBase + kDataSize - 8, 0, data, 20},
      {table, 0, data, 20}},
     true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    if (c.dual && kind.architecture == v6M)
      continue; // (no ldrd)
    Machines pair(kind, false, layout);
    // ldr r1, [r4]; ldr r2, [r5] (or ldrd r1, r2, [r4]); adds r0, r0, r1; adds r0, r0, r2;
    // str r0, [r7]; b .-10
    pair.code(kStart, {c.first, c.second, 0x1840, 0x1880, 0x6038, 0xE7F9});
    for (uint32_t a = 0x800; a < 0x1000; a += 4)
      pair.writeWord(a, a * 2654435761u);
    for (uint32_t a = 0x1000; a < 0x2000; a += 4)
      pair.writeWord(a, (a - 0x1000 + 0x800) * 2246822519u + 1);
    for (uint32_t a = kDataBase; a < kDataBase + kDataSize; a += 4)
      pair.writeWord(a, (a - kDataBase) * 3266489917u + 7);
    pair.reset();
    uint32_t run = 0;
    for (const Phase &phase : c.phases) {
      pair.each([&](CM3BaseSimulator &m) {
        uint32_t *r = m.registerFile.values;
        r[15] = kStart;
        r[4] = phase.r4;
        r[5] = phase.r5;
        r[7] = phase.r7;
      });
      for (uint32_t i = 0; i < phase.runs; ++i, ++run)
        ASSERT_EQ(pair.run(i % 3 ? 25 : 7), "") << "run " << run << " r4 " << hex(phase.r4) << " r5 " << hex(phase.r5);
    }
    EXPECT_GT(pair.machine[0]->compiledBlocks(), 0u);
  }
}

// Loads and stores with a register offset (r4 + (r2 << shift)); a load's
// index the compiled code adds apart from the base: a loop compiled with
// the access in data RAM, then taken to a table in ROM, to an index whose
// shift reaches past 2^32 (the address wraps back into the window), to a
// base below every region that the index brings into one, across the last
// bytes of a region and past them, unaligned, across the border of two
// regions, and back.  The compiled machine must agree with the handlers
// after every run.
TEST_P(SimulatorBlockCompiler, RegisterOffsetAccessesMatchWhereverTheIndexTakesThem)
{
  const MachineKind &kind = GetParam();
  const std::vector<const char *> layout = {"ROM", "0x0", "0x1000", "RAM", "0x1000", "0x1000",
                                            "RAM", "0x20000000", "0x2000"};
  struct Case
  {
    const char *name;
    std::vector<uint16_t> access; // Thumb-2 (with the shift), or the 16-bit form (no shift) on v6-M
    uint32_t shift, size;
    bool store;
  };
  const bool thumb2 = kind.architecture != v6M;
  const Case cases[] = {
    {"ldr", thumb2 ? std::vector<uint16_t>{0xF854, 0x1022} : std::vector<uint16_t>{0x58A1}, thumb2 ? 2u : 0u, 4, false},
    {"ldr lsl 3", {0xF854, 0x1032}, 3, 4, false},
    {"ldrb", thumb2 ? std::vector<uint16_t>{0xF814, 0x1002} : std::vector<uint16_t>{0x5CA1}, 0, 1, false},
    {"ldrh", thumb2 ? std::vector<uint16_t>{0xF834, 0x1012} : std::vector<uint16_t>{0x5AA1}, thumb2 ? 1u : 0u, 2, false},
    {"ldrsh", thumb2 ? std::vector<uint16_t>{0xF934, 0x1012} : std::vector<uint16_t>{0x5EA1}, thumb2 ? 1u : 0u, 2, false},
    {"ldrsb lsl 3", thumb2 ? std::vector<uint16_t>{0xF914, 0x1032} : std::vector<uint16_t>{0x56A1}, thumb2 ? 3u : 0u, 1,
     false},
    {"str", thumb2 ? std::vector<uint16_t>{0xF844, 0x0022} : std::vector<uint16_t>{0x50A0}, thumb2 ? 2u : 0u, 4, true},
    {"strb lsl 1", thumb2 ? std::vector<uint16_t>{0xF804, 0x0012} : std::vector<uint16_t>{0x54A0}, thumb2 ? 1u : 0u, 1,
     true},
    {"strh", thumb2 ? std::vector<uint16_t>{0xF824, 0x0012} : std::vector<uint16_t>{0x52A0}, thumb2 ? 1u : 0u, 2, true},
  };
  struct Phase
  {
    uint32_t r4, r2, r6, runs;
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    if (!thumb2 && c.access.size() == 2)
      continue;
    const uint32_t s = c.shift, end = kDataBase + kDataSize;
    const Phase phases[] = {
      {kDataBase + 0x100, 0, 1, 40},
      {0x800, 3, 1, 20},
      // (r2 << s is 2^32 + (4 << s), or for no shift r2 is -0x100.)
      {kDataBase + 0x200, s ? (1u << (32 - s)) + 4 : 0xFFFFFF00u, 1, 20},
      {kDataBase - 0x100, 0x180u >> s, 1, 20},
      {end - 0x40, (0x40u >> s) - 3, 1, 20},
      {end - 0x40, (0x40u - c.size) >> s, 0, 10},
      {kDataBase + 0x101, 0, 1, 20},
      {0xFF0, 0, 1, 20},
      {0xFE0, 0x7FFFFFFFu >> s, 1, 10},
      {kDataBase + 0x100, 5, 1, 20},
    };
    Machines pair(kind, false, layout);
    // access; adds r0, r0, r1; adds r2, r2, r6; str r0, [r7]; b loop
    std::vector<uint16_t> loop = c.access;
    for (uint16_t h : {0x1840, 0x1992, 0x6038})
      loop.push_back(uint16_t(h));
    branchToStart(loop, 0xE000, 0x7FF);
    pair.code(kStart, loop);
    for (uint32_t a = 0x800; a < 0x1000; a += 4)
      pair.writeWord(a, a * 2654435761u);
    for (uint32_t a = 0x1000; a < 0x2000; a += 4)
      pair.writeWord(a, (a - 0x1000 + 0x800) * 2246822519u + 1);
    for (uint32_t a = kDataBase; a < end; a += 4)
      pair.writeWord(a, (a - kDataBase) * 3266489917u + 7);
    pair.reset();
    uint32_t run = 0;
    for (const Phase &phase : phases) {
      pair.each([&](CM3BaseSimulator &m) {
        uint32_t *r = m.registerFile.values;
        r[15] = kStart;
        r[0] = 0x01020304u + run;
        r[4] = phase.r4;
        r[2] = phase.r2;
        r[6] = phase.r6;
        r[7] = kBase;
      });
      for (uint32_t i = 0; i < phase.runs; ++i, ++run)
        ASSERT_EQ(pair.run(i % 3 ? 25 : 7), "") << "run " << run << " r4 " << hex(phase.r4) << " r2 " << hex(phase.r2);
    }
    EXPECT_GT(pair.machine[0]->compiledBlocks(), 0u);
  }
}

// Literal loads, whose words the compiled code takes as constants: a loop
// loads the same literal before and after a store of r5 at r4, with r4 on
// data, then on the literal itself (each round rewrites it between the two
// loads), then on data again, after which the literal is rewritten from
// outside (as a debugger or a loader would) between two runs.  The literal
// lies after the loop (16-bit loads) or, on Thumb-2, before it (LDR.W with
// a negative offset).  The compiled machine must agree with the handlers
// after every run.
TEST_P(SimulatorBlockCompiler, LiteralLoadsSeeTheirWordRewritten)
{
  const MachineKind &kind = GetParam();
  struct Case
  {
    const char *name;
    std::vector<uint16_t> first, second; // ldr r1, [pc, ...] and ldr r2, [pc, ...]
    uint32_t literal;
  };
  const Case cases[] = {
    {"after", {0x4907}, {0x4A06}, 0x420},
    {"before", {0xF85F, 0x1014}, {0xF85F, 0x2018}, 0x3F0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    if (c.first.size() == 2 && kind.architecture == v6M)
      continue;
    Machines pair(kind);
    // first; str r5, [r4]; second; adds r0, r0, r1; adds r0, r0, r2; adds r5, #1; str r0, [r7]; b loop
    std::vector<uint16_t> loop = c.first;
    loop.push_back(0x6025);
    loop.insert(loop.end(), c.second.begin(), c.second.end());
    for (uint16_t h : {0x1840, 0x1880, 0x3501, 0x6038})
      loop.push_back(uint16_t(h));
    branchToStart(loop, 0xE000, 0x7FF);
    pair.code(kStart, loop);
    pair.writeWord(c.literal, 0xA5A50001u);
    pair.reset();
    struct Phase
    {
      uint32_t r4, runs, rewritten;
    };
    const Phase phases[] = {{kDataBase + 0x100, 40, 0},
                            {c.literal, 20, 0},
                            {kDataBase + 0x100, 20, 0},
                            {kDataBase + 0x100, 20, 0x12345678u},
                            {kDataBase + 0x104, 20, 0x9ABCDEF0u}};
    uint32_t run = 0;
    for (const Phase &phase : phases) {
      if (phase.rewritten)
        pair.writeWord(c.literal, phase.rewritten);
      pair.each([&](CM3BaseSimulator &m) {
        uint32_t *r = m.registerFile.values;
        r[15] = kStart;
        r[4] = phase.r4;
        r[5] = 0x100 * run;
        r[7] = kBase;
      });
      for (uint32_t i = 0; i < phase.runs; ++i, ++run)
        ASSERT_EQ(pair.run(i % 3 ? 25 : 7), "") << "run " << run << " r4 " << hex(phase.r4);
      // (The last run's second load read the literal as the handlers' memory
      // holds it, and rewritten from outside, as it was written.)
      uint8_t word[4] = {};
      ASSERT_TRUE(pair.memory[1].flatMemory()->readBytes(c.literal, 4, word));
      const uint32_t literal = word[0] | (word[1] << 8) | (word[2] << 16) | (uint32_t(word[3]) << 24);
      if (phase.r4 != c.literal)
        EXPECT_EQ(pair.machine[0]->registerFile.values[2], literal);
      if (phase.rewritten)
        EXPECT_EQ(literal, phase.rewritten);
    }
    EXPECT_GT(pair.machine[0]->compiledBlocks(), 0u);
  }
}

// Stores through the store window beside code and into it, and into ROM: a
// loop that stores r5 at r4 (a word, halfword or byte) is compiled with r4
// on data, then on the code's region, then r4 moves to just below the
// code, just past it, onto its
// first instruction (r5 then rewriting "adds r0, #1" to "adds r0, #2", or
// leaving it as it is, or r0 giving it a new immediate every round) and into ROM (a store the memory refuses, each time
// a fault).  The compiled machine must agree with the handlers after every
// run, and run the rewritten instruction once it is written.
TEST_P(SimulatorBlockCompiler, StoresBesideCodeAndIntoROMMatch)
{
  const MachineKind &kind = GetParam();
  const std::vector<const char *> ram = {"RAM", "0x0", "0x1000", "RAM", "0x20000000", "0x2000"};
  const std::vector<const char *> rom = {"ROM", "0x0", "0x1000", "RAM", "0x20000000", "0x2000"};
  struct Case
  {
    const char *name;
    bool inROM;
    uint16_t store; // str, strh or strb r5 (or r0), [r4]
    uint32_t r4, r5;
    bool rewrites; // (adds r0, #2 from then on)
  };
  const uint16_t str = 0x6025, strh = 0x8025, strb = 0x7025; // (r5 at r4)
  const Case cases[] = {
    {"word below the code", false, str, kStart - 4, 0x12345678u, false},
    {"halfword below the code", false, strh, kStart - 2, 0x1234u, false},
    {"byte below the code", false, strb, kStart - 1, 0x12u, false},
    {"word past the code", false, str, kStart + 8, 0x12345678u, false},
    {"byte past the code", false, strb, kStart + 8, 0x12u, false},
    {"halfword onto the code", false, strh, kStart, 0x3002u, true},
    {"byte onto the code", false, strb, kStart, 0x02u, true},
    {"word onto the code", false, str, kStart, 0x60253002u, true},
    {"same halfword onto the code", false, strh, kStart, 0x3001u, false},
    {"byte onto the code's last byte", false, strb, kStart + 7, 0xE7u, false},
    // strb r0, [r4]: "adds r0, #imm" rewritten with r0's low byte each round.
    {"r0 onto the immediate of adds", false, 0x7020, kStart, 0, false},
    {"word into ROM", true, str, 0x800, 0x12345678u, false},
    {"halfword into ROM", true, strh, 0x802, 0x1234u, false},
    {"byte into ROM", true, strb, 0x803, 0x12u, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Machines pair(kind, false, c.inROM ? rom : ram);
    // adds r0, #1; str/strh/strb r5, [r4]; str r0, [r7]; b .-6
    pair.code(kStart, {0x3001, c.store, 0x6038, 0xE7FB});
    pair.reset();
    pair.each([&](CM3BaseSimulator &m) {
      uint32_t *r = m.registerFile.values;
      r[15] = kStart;
      r[0] = 0;
      r[4] = kBase + 0x100;
      r[5] = c.store == str ? 0x60253001u : c.store == strh ? 0x3001u : 0x01u;
      // (On the code's region too, so that the store window stays there.)
      r[7] = c.inROM ? kBase + 0x40 : 0x900;
      m.stopOnMemoryError = 0;
    });
    for (uint32_t i = 0; i < 100; ++i)
      ASSERT_EQ(pair.run(i % 3 ? 24 : 9), "") << "run " << i;
    ASSERT_GT(pair.machine[0]->compiledBlocks(), 0u);
    // (The store window moved onto the region first, by the handlers'
    // store there, so that the compiled code's own store meets the code.)
    pair.each([&](CM3BaseSimulator &m) { m.registerFile.values[4] = c.inROM ? kBase + 0x104 : 0x800; });
    for (uint32_t i = 0; i < 10; ++i)
      ASSERT_EQ(pair.run(i % 3 ? 24 : 9), "") << "run " << i << " at 0x800";
    pair.each([&](CM3BaseSimulator &m) {
      m.registerFile.values[4] = c.r4;
      m.registerFile.values[5] = c.r5;
    });
    const uint32_t before = pair.machine[0]->registerFile.values[0];
    for (uint32_t i = 0; i < 60; ++i)
      ASSERT_EQ(pair.run(i % 3 ? 24 : 9), "") << "run " << i;
    const uint32_t after = pair.machine[0]->registerFile.values[0];
    if (c.rewrites)
      EXPECT_GT(after - before, 2u * 60u * 24u / 4u / 2u) << "adds r0, #2 did not run";
  }
}

namespace {

// op s rd, rn, rm, <type> #amount (Thumb-2 data processing with a shifted
// register; rn 15: MOV, MVN; rd 15 with s: TST, TEQ, CMN, CMP).
std::vector<uint16_t> shifted(uint32_t op, uint32_t s, uint32_t rd, uint32_t rn, uint32_t rm, uint32_t type,
                              uint32_t amount)
{
  return {uint16_t(0xEA00 | (op << 5) | (s << 4) | rn),
          uint16_t(((amount >> 2) << 12) | (rd << 8) | ((amount & 3) << 6) | (type << 4) | rm)};
}
enum : uint32_t { opAND = 0, opBIC = 1, opORR = 2, opORN = 3, opEOR = 4, opADD = 8, opADC = 10, opSBC = 11,
                  opSUB = 13, opRSB = 14 };
enum : uint32_t { LSL = 0, LSR = 1, ASR = 2, ROR = 3 };

enum LoopInterrupts { noInterrupts, pendSVBetweenRuns, sysTickCounting };
struct LoopCase
{
  const char *name;
  std::vector<std::vector<uint16_t>> tail; // after the loop's body
  uint32_t ccr = 0; // (written first where not 0)
  LoopInterrupts interrupts = noInterrupts;
  // Registers whose values (the first ones and the debugger's) are kept
  // from 1 to 16: a loop's counters; and those the debugger leaves alone
  // (addresses the loop works out).
  uint32_t small = 0, kept = 0;
  // Bytes of the data's RAM from kDataBase written first (a table the loop
  // reads).
  uint32_t table = 0;
  // Whether the compiled machine is to have code for a block by the end (not
  // for a loop that stores into its own block, made again each time).
  bool compiles = true;
  // Whether the compiled machine's loops with more registers than copies
  // keep their flags in the machine whatever their flag writes cost.
  bool flagsInMachine = false;
  // The runs' lengths go from 1 to this (a prime, so that every length
  // comes).
  uint32_t longestRun = 41;
};

// Each case: the body, then its tail, looping at kStart, from random r0-r12
// in runs of every length (cutting the block at each entry), the debugger
// writing r0-r12 between runs, on the compiled machine, the handlers and the
// processor's own steps, compared after every run.
void runLoopCases(const MachineKind &kind, const std::vector<std::vector<uint16_t>> &body,
                  const std::vector<LoopCase> &cases, uint32_t seed)
{
  for (const LoopCase &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint16_t> loop;
    for (const auto &i : body)
      loop.insert(loop.end(), i.begin(), i.end());
    for (const auto &i : c.tail)
      loop.insert(loop.end(), i.begin(), i.end());
    branchToStart(loop, 0xE000, 0x7FF); // b kStart
    std::mt19937 rng(seed);
    Machines pair(kind, true);
    pair.machine[0]->compiledFlagsInMachine = c.flagsInMachine;
    pair.code(kStart, loop);
    // (Words the loops read at 0x600-0x7FF, past a loop that reaches there.)
    const uint32_t loopEnd = (kStart + 2 * uint32_t(loop.size()) + 3) & ~3u;
    for (uint32_t a = std::max(0x600u, loopEnd); a < 0x800; a += 4)
      pair.writeWord(a, a * 0x9E3779B9u);
    for (uint32_t a = kDataBase; a < kDataBase + c.table; a += 4)
      pair.writeWord(a, a * 0x85EBCA6Bu);
    pair.reset();
    uint32_t values[13];
    const auto randomValues = [&]() {
      for (uint32_t k = 0; k < 13; ++k)
        values[k] = (c.small >> k) & 1 ? (rng() & 15) + 1 : rng();
    };
    randomValues();
    pair.each([&](CM3BaseSimulator &m) {
      std::copy(values, values + 13, m.registerFile.values);
      m.registerFile.values[15] = kStart;
      if (c.ccr)
        m.debugWriteWord(0xE000ED14u, c.ccr);
      if (c.interrupts == sysTickCounting)
        startSysTick(m, 23);
    });
    for (uint32_t n = 0; n < 1200; ++n) {
      ASSERT_EQ(pair.run(1 + (n * 7) % c.longestRun), "") << "run " << n;
      if (c.interrupts == pendSVBetweenRuns)
        pendSVEvery(pair, n, 3);
      if (n % 5 == 4) {
        // The debugger writes r0-r12 between runs.
        randomValues();
        pair.each([&](CM3BaseSimulator &m) {
          for (uint32_t k = 0; k < 13; ++k)
            if (!((c.kept >> k) & 1))
              m.registerFile.values[k] = values[k];
        });
      }
    }
#if defined(__x86_64__) && defined(__linux__)
    if (c.compiles) {
      EXPECT_GT(pair.machine[0]->compiledBlocks(), 0u);
    }
#endif
  }
}

} // namespace

namespace {

// A loop's round with its branch back last (b<condition> to its first
// instruction; roundBack: bne).
std::vector<uint16_t> roundBackIf(uint32_t condition, std::vector<uint16_t> round)
{
  round.push_back(uint16_t(0xD000 | (condition << 8) | ((uint32_t(-int32_t(round.size()) - 2)) & 0xFF)));
  return round;
}
std::vector<uint16_t> roundBack(std::vector<uint16_t> round) { return roundBackIf(1, std::move(round)); }
// The cases of such a loop (the tail adds r4, r4, r2; eors r4, r1): no
// interrupts, SysTick counting, PendSV between runs.
std::vector<LoopCase> roundCases(uint32_t small, uint32_t kept)
{
  return {
    {"no interrupts", {{0x18A4, 0x404C}}, 0, noInterrupts, small, kept},
    {"SysTick counting", {{0x18A4, 0x404C}}, 0, sysTickCounting, small, kept},
    {"PendSV between runs", {{0x18A4, 0x404C}}, 0, pendSVBetweenRuns, small, kept},
  };
}
// Loops' rounds (their branch back last), each run as the block's start,
// movs r1, #7 after it, and where inside is set also inside a block,
// movs r1, #7 before it (runLoopCases, with the seed seed + its index).
// Those of Thumb-2 only are not run on v6-M.
struct LoopRound
{
  const char *name;
  std::vector<uint16_t> round;
  bool thumb2 = false;
  bool inside = true;   // (not where a literal's place would move)
  bool compiles = true; // (see LoopCase)
};
void runRounds(const MachineKind &kind, const std::vector<LoopRound> &rounds, std::vector<LoopCase> cases,
               uint32_t seed)
{
  for (size_t b = 0; b < rounds.size(); ++b) {
    const LoopRound &r = rounds[b];
    if (r.thumb2 && kind.architecture == v6M)
      continue;
    for (LoopCase &c : cases)
      c.compiles = r.compiles;
    for (const bool in : {false, true}) {
      if (in && !r.inside)
        continue;
      SCOPED_TRACE(std::string(r.name) + (in ? ", inside a block" : ", as the block's start"));
      std::vector<std::vector<uint16_t>> body;
      if (in)
        body.push_back({0x2107});
      body.push_back(r.round);
      if (!in)
        body.push_back({0x2107});
      runLoopCases(kind, body, cases, seed + uint32_t(b));
    }
  }
}
// Loops counted by subs r1, #1:
// lsls r3, r2, #31; asrs r3, r3, #31; ands r3, r0; lsrs r2, r2, #1;
// eors r2, r3 (CRC's bit by bit);
const std::vector<uint16_t> kCRCRound = roundBack({0x07D3, 0x17DB, 0x4003, 0x0852, 0x405A, 0x3901});
// movs r7, #1; lsls r7, r7, #29 (the data's RAM); lsls r6, r1, #2;
// strb r2, [r7, r6]; ldr r5, [r7, r6]; adds r2, r2, r5;
const std::vector<uint16_t> kStoresRound = roundBack({0x2701, 0x077F, 0x008E, 0x55BA, 0x59BD, 0x1952, 0x3901});
// adcs r2, r3; lsrs r3, r3, #1.
const std::vector<uint16_t> kCarriesRound = roundBack({0x415A, 0x085B, 0x3901});

} // namespace

// Loops inside a block: a conditional branch back to an entry past the
// block's start goes round in the block's code while the budget holds the
// rest of the block from there, and leaves the block when it does not.
// Each loop follows an ADDS whose flags it never reads (they are put where
// the loop starts), and each runs in a block that loops back to its start
// and in one that does not (a branch to the next instruction before it).
// The loops: CRC's bit by bit (its round needs no flags the round before
// left: the branch back goes round owing those of SUBS), one that stores
// and loads through the windows (ways out before the round's SUBS), one
// whose round starts with ADCS (the carry of the round before), one
// counted by a shift, one with an IT block (Thumb-2), one that leaves to
// the handlers at a division by zero before it writes a register again
// (Thumb-2), one whose first operand is the word eax holds as it starts
// (the register has no copy), and two loops in one block (neither goes
// round inside it).  runLoopCases: runs of every length, the debugger
// writing r0-r12 between them (the counter r1 kept small), compared with
// the handlers and the processor's steps.
TEST_P(SimulatorBlockCompiler, LoopsInsideABlockMatch)
{
  const MachineKind &kind = GetParam();
  const auto loop = roundBack;
  const uint16_t movsR1 = 0x2107, addsFlags = 0x18D2; // movs r1, #7; adds r2, r2, r3
  const uint16_t subsR1 = 0x3901;                     // subs r1, #1
  const auto &crc = kCRCRound, &stores = kStoresRound, &carries = kCarriesRound;
  // adds r3, r3, r2; lsrs r1, r1, #1
  const auto shifts = loop({0x189B, 0x0849});
  // cmp r2, r3; it hi; subhi r2, r2, r3; adds r3, #1; subs r1, #1
  const auto conditional = loop({0x429A, 0xBF88, 0x1AD2, 0x3301, subsR1});
  // lsls r3, r2, #31; udiv r5, r2, r3 (by zero every other round: a way
  // out to the handlers); adds r2, r2, r5; eors r2, r1; adds r2, #3;
  // eors r2, r3; lsls r6, r2, #1 (r6 written again only some steps after
  // the way out, where a run may end); eors r2, r6; subs r1, #1
  const auto divides =
    loop({0x07D3, 0xFBB2, 0xF5F3, 0x1952, 0x404A, 0x3203, 0x405A, 0x0056, 0x4072, subsR1});
  // (adds r0, r0, r3 before it) eors r3, r0 (r0 has no copy: eax holds it
  // where the loop starts, from the ADDS before, but r1 at the branch
  // back); adds r4, r4, r3; adds r5, r5, r4; adds r6, r6, r5;
  // adds r7, r7, r6; add r8, r3 (twice); adds r2, r2, r7; subs r1, #1
  const auto eightRegisters =
    loop({0x4043, 0x18E4, 0x192D, 0x1976, 0x19BF, 0x4498, 0x4498, 0x19D2, subsR1});
  struct Loop
  {
    const char *name;
    bool thumb2;
    std::vector<std::vector<uint16_t>> parts;
  };
  const std::vector<Loop> loops = {
    {"CRC bit by bit", false, {crc}},
    {"stores and loads", false, {stores}},
    {"ADCS first", false, {carries}},
    {"counted by a shift", false, {shifts}},
    {"an IT block", true, {conditional}},
    {"a division by zero every other round", true, {divides}},
    {"more registers than copies", false, {{0x18C0}, eightRegisters}},
    {"two loops", false, {crc, {movsR1}, carries}},
  };
  for (const Loop &l : loops) {
    if (l.thumb2 && kind.architecture == v6M)
      continue;
    for (const bool startsAfterBranch : {false, true}) {
      SCOPED_TRACE(std::string(l.name) + (startsAfterBranch ? ", after a branch" : ", looping back"));
      std::vector<std::vector<uint16_t>> body;
      if (startsAfterBranch)
        body.push_back({0xE7FF}); // b.n to the next instruction
      body.push_back({movsR1, addsFlags});
      for (const auto &part : l.parts)
        body.push_back(part);
      // adds r4, r4, r2; eors r4, r1
      // (r1 the counter; r6, r7 the address of the loop that stores.)
      const uint32_t small = 1u << 1, kept = 1u << 6 | 1u << 7;
      const std::vector<LoopCase> cases = {
        {"no interrupts", {{0x18A4, 0x404C}}, 0, noInterrupts, small, kept},
        {"SysTick counting", {{0x18A4, 0x404C}}, 0, sysTickCounting, small, kept},
      };
      runLoopCases(kind, body, cases, kSeed + 46);
    }
  }
}

// A straight run longer than a block, in which r0-r12 and LR are all in use
// (a hash round's rotations, EORs, ANDs and ADDs, flag-setting forms among
// them): the blocks it makes do not go round, and where their
// extra registers' uses outnumber the flag writes those cost, the code
// keeps the flags in the machine for three more copies; with its own flag
// writes and with the flags in the machine in every such block, it runs as
// the handlers and the processor's steps do, in runs of every length.
TEST_P(SimulatorBlockCompiler, AStraightRunLongerThanABlockWithEveryRegisterInUseMatches)
{
  const MachineKind &kind = GetParam();
  if (kind.architecture == v6M)
    return;
  std::mt19937 rng(kSeed + 58);
  const auto pick = [&](uint32_t n) { return uint32_t(rng() % n); };
  const auto anyRegister = [&]() {
    const uint32_t r = pick(14);
    return r == 13 ? 14u : r;
  };
  // Data processing with a shifted register: EOR, AND, ADD, ORR (the first
  // halfword's operation bits) with S one time in sixteen.  (No ADC: a read
  // of C keeps the flags in their registers.)
  const uint16_t operations[] = {0xEA80, 0xEA00, 0xEB00, 0xEA40};
  std::vector<uint16_t> run;
  for (int i = 0; i < 320; ++i) {
    const uint32_t s = pick(16) == 0 ? 0x10 : 0;
    const uint32_t rd = anyRegister(), rn = anyRegister(), rm = anyRegister();
    const uint32_t type = pick(4), amount = 1 + pick(31);
    run.push_back(uint16_t(operations[pick(4)] | s | rn));
    run.push_back(uint16_t(((amount >> 2) << 12) | (rd << 8) | ((amount & 3) << 6) | (type << 4) | rm));
  }
  const uint32_t small = 1u << 1, kept = 0;
  std::vector<LoopCase> cases = {
    {"no interrupts", {{0x18A4, 0x404C}}, 0, noInterrupts, small, kept},
    {"PendSV between runs", {{0x18A4, 0x404C}}, 0, pendSVBetweenRuns, small, kept},
  };
  cases.push_back(cases[0]);
  cases.back().name = "the flags in the machine";
  cases.back().flagsInMachine = true;
  // (Runs of up to twice the straight run, so that its blocks are compiled.)
  for (LoopCase &c : cases)
    c.longestRun = 1409;
  runLoopCases(kind, {{0x2107, 0x18D2}, run}, cases, kSeed + 59);
}

// A straight run of 200 instructions and its branch back to the start make
// one block, compiled once; the same run after a conditional branch stops at
// the length of a block that branches, the rest a block of its own.  Both
// run as the handlers do.
TEST_P(SimulatorBlockCompiler, AStraightRunIsOneBlockWhereOneThatBranchesStopsShort)
{
  const MachineKind &kind = GetParam();
  if (kind.architecture == v6M)
    GTEST_SKIP() << "no EOR.W";
  for (const bool branching : {false, true}) {
    SCOPED_TRACE(branching ? "after a conditional branch" : "straight");
    Machines pair(kind, false);
    std::vector<uint16_t> loop;
    if (branching)
      loop = {0x1C09, 0xD600}; // adds r1, r1, #0 (V clear); bvs (never taken)
    for (int k = 0; k < 200; ++k)
      loop.insert(loop.end(), {0xEA82, 0x12F1}); // eor.w r2, r2, r1, ror #7
    branchToStart(loop, 0xE000, 0x7FF);          // b kStart
    pair.code(kStart, loop);
    pair.reset();
    pair.each([&](CM3BaseSimulator &m) {
      m.registerFile.values[15] = kStart;
      m.registerFile.values[1] = 0x9E3779B9u;
      m.registerFile.values[2] = 1;
    });
    ASSERT_EQ(pair.run(200000), "");
#if defined(__x86_64__) && defined(__linux__)
    EXPECT_EQ(pair.machine[0]->compiledBlocks(), branching ? 2u : 1u);
#endif
  }
}

// A block whose tests branch forward past more than testedGap bytes, two
// before branchingBlockShort instructions and one after, stops there, as a
// chain of tests passing over what they guard does, unless a branch further
// on goes back before that point: a loop up to branchingBlockLength
// instructions is then the block's own, and so is a run of steps over an
// instruction or two.  Each runs as the handlers and the processor's own
// steps do.
TEST_P(SimulatorBlockCompiler, ABranchingBlockStopsShortUnlessALoopGoesBackAcrossThere)
{
  const MachineKind &kind = GetParam();
  // A test: cmp r1, #k; bne past 18 x adds r2, #1 (36 bytes).
  const auto tests = [](std::vector<uint16_t> &code, int n) {
    for (int k = 0; k < n; ++k) {
      code.insert(code.end(), {uint16_t(0x2900 | (k & 0xFF)), 0xD111});
      code.insert(code.end(), 18, 0x3201);
    }
  };
  struct Case
  {
    const char *name;
    std::function<void(std::vector<uint16_t> &)> make;
    uint32_t length;
  };
  // (The machine's branchingBlockShort and branchingBlockLength.)
  const uint32_t shortLength = 32, longest = 64;
  const std::vector<Case> cases = {
    {"a chain of tests longer than a block, then the branch back", [&](std::vector<uint16_t> &c) {
       tests(c, 30);
       branchToStart(c, 0xE000, 0x7FF); // b kStart
     }, shortLength},
    {"a loop of tests, its branch back past the short length", [&](std::vector<uint16_t> &c) {
       tests(c, 2);
       branchToStart(c, 0xE000, 0x7FF); // b kStart
     }, 41},
    {"the same loop counted down, a conditional branch back", [&](std::vector<uint16_t> &c) {
       tests(c, 2);
       c.push_back(0x3B01);             // subs r3, #1
       branchToStart(c, 0xD100, 0xFF);  // bne kStart
       branchToStart(c, 0xE000, 0x7FF); // b kStart
     }, 43},
    {"an inner loop that starts past the short length", [&](std::vector<uint16_t> &c) {
       c.push_back(0x2303); // movs r3, #3
       tests(c, 2);
       const size_t loop = c.size();
       tests(c, 1);
       c.push_back(0x3B01); // subs r3, #1
       // bne back to the inner loop's start (from this branch's address + 4).
       const int32_t offset = int32_t(loop) - int32_t(c.size()) - 2;
       c.push_back(uint16_t(0xD100 | (uint32_t(offset) & 0xFF)));
       tests(c, 1);
       branchToStart(c, 0xE000, 0x7FF); // b kStart, past the longest block
     }, shortLength},
    {"one test before the short length", [&](std::vector<uint16_t> &c) {
       tests(c, 1);
       c.insert(c.end(), 20, 0x3301); // adds r3, #1
       tests(c, 2);
       branchToStart(c, 0xE000, 0x7FF); // b kStart
     }, longest},
    {"unrolled steps each over two instructions", [&](std::vector<uint16_t> &c) {
       for (int k = 0; k < 20; ++k) // cmp r1, #k; bcc past two; lsls r3, r1, #1; subs r0, r0, r3
         c.insert(c.end(), {uint16_t(0x2900 | k), 0xD301, 0x004B, 0x1AC0});
       branchToStart(c, 0xE000, 0x7FF); // b kStart
     }, longest},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Machines machines(kind, true);
    std::vector<uint16_t> code;
    c.make(code);
    machines.code(kStart, code);
    machines.reset();
    machines.each([&](CM3BaseSimulator &m) {
      m.registerFile.values[15] = kStart;
      m.registerFile.values[1] = 5;
      m.registerFile.values[3] = 3;
    });
    ASSERT_EQ(machines.run(20000), "");
    EXPECT_EQ(machines.machine[0]->blockInstructionsAt(kStart), c.length);
    EXPECT_EQ(machines.machine[1]->blockInstructionsAt(kStart), c.length);
  }
}

// A block takes room for its own instructions only: a hundred blocks of
// four take a few hundred bytes each.  A block made again keeps its room
// while it holds as many instructions and gets more where it holds more:
// the instructions rewritten each time run as written, as the handlers and
// the processor's own steps run them.
TEST_P(SimulatorBlockCompiler, BlocksTakeRoomForTheirInstructionsAndGrowWhenMadeAgainLonger)
{
  const MachineKind &kind = GetParam();
  {
    Machines machines(kind, true, {"RAM", "0x0", "0x10000", "RAM", "0x20000000", "0x2000"});
    // At 0x1000 + 128 * i: adds r0, #1; adds r1, #2; adds r2, #3; b to the
    // next one (past the 118 bytes between, too far to go on with), the last
    // one back to the first with a BL.
    const uint32_t first = 0x1000, stride = 128, blocks = 100;
    for (uint32_t i = 0; i < blocks; ++i) {
      const uint32_t at = first + stride * i;
      if (i + 1 < blocks) {
        machines.code(at, {0x3001, 0x3102, 0x3203, uint16_t(0xE000 | ((stride - 6 - 4) / 2))});
        continue;
      }
      const uint32_t offset = first - (at + 6 + 4), s = offset >> 31;
      const uint32_t j1 = (~(offset >> 23) ^ s) & 1, j2 = (~(offset >> 22) ^ s) & 1;
      machines.code(at, {0x3001, 0x3102, 0x3203, uint16_t(0xF000 | (s << 10) | ((offset >> 12) & 0x3FF)),
                         uint16_t(0xD000 | (j1 << 13) | (j2 << 11) | ((offset >> 1) & 0x7FF))});
    }
    machines.reset();
    machines.each([&](CM3BaseSimulator &m) { m.registerFile.values[15] = first; });
    ASSERT_EQ(machines.run(3 * 4 * blocks), "");
    for (uint32_t i = 0; i < blocks; ++i)
      ASSERT_EQ(machines.machine[1]->blockInstructionsAt(first + stride * i), 4u) << "block " << i;
    for (int k = 0; k < 2; ++k) {
      EXPECT_GT(machines.machine[k]->blockBytes(), 0u);
      EXPECT_LE(machines.machine[k]->blockBytes(), blocks * 1024) << "machine " << k;
    }
  }
  // At kStart: adds r0, #1; then the instruction rewritten; 60 x adds r2,
  // #1; b kStart.
  std::vector<uint16_t> code = {0x3001, 0x3301};
  code.insert(code.end(), 60, 0x3201);
  branchToStart(code, 0xE000, 0x7FF);
  Machines machines(kind, true);
  machines.code(kStart, code);
  machines.reset();
  machines.each([&](CM3BaseSimulator &m) { m.registerFile.values[15] = kStart; });
  const uint16_t backToStart = uint16_t(0xE000 | (uint32_t(-6 / 2) & 0x7FF)); // b kStart, from kStart + 2
  struct Phase
  {
    uint32_t at;
    uint16_t instruction;
    uint32_t length;
  };
  const Phase phases[] = {
    {kStart + 2, backToStart, 2},     // a loop of two
    {kStart + 2, 0x3301, 63},         // all of it: more room
    {kStart + 2, backToStart, 2},     // two again, in the same room
    {kStart + 2, 0x3301, 63},         // and all of it again
    {kStart + 2 + 2 * 20, backToStart, 22},
  };
  for (const Phase &p : phases) {
    SCOPED_TRACE(p.length);
    const uint8_t bytes[2] = {uint8_t(p.instruction), uint8_t(p.instruction >> 8)};
    machines.each([&](CM3BaseSimulator &m) {
      m.debugWriteMemory(p.at, 2, bytes);
      m.registerFile.values[15] = kStart;
    });
    ASSERT_EQ(machines.run(40 * 64), "");
    EXPECT_EQ(machines.machine[0]->blockInstructionsAt(kStart), p.length);
    EXPECT_EQ(machines.machine[1]->blockInstructionsAt(kStart), p.length);
  }
  const uint32_t *r = machines.machine[0]->registerFile.values;
  EXPECT_GT(r[3], 0u);
  EXPECT_GT(r[2], r[3]);
}

// The code for a budget that ends inside a block is made the first time
// one does, once: a loop run in budgets of whole rounds has none, and one
// that ends two entries into a round, and the run after it, which takes
// the round up from there, match the handlers.
TEST_P(SimulatorBlockCompiler, TheCutCodeIsMadeOnceABudgetFirstEndsInTheBlock)
{
  const MachineKind &kind = GetParam();
  // adds r0, #1; eors r2, r1; lsls r3, r2, #3; adds r4, r3, r2; b kStart
  std::vector<uint16_t> loop = {0x3001, 0x404A, 0x00D3, 0x189C};
  branchToStart(loop, 0xE000, 0x7FF);
  const uint32_t round = uint32_t(loop.size());
  Machines pair(kind, true);
  pair.code(kStart, loop);
  pair.reset();
  pair.each([&](CM3BaseSimulator &m) {
    m.registerFile.values[15] = kStart;
    m.registerFile.values[0] = 0;
    m.registerFile.values[1] = 0x9E3779B9u;
    m.registerFile.values[2] = 1;
  });
  uint32_t total = 200 * round;
  ASSERT_EQ(pair.run(total), "");
#if defined(__x86_64__) && defined(__linux__)
  ASSERT_EQ(pair.machine[0]->compiledBlocks(), 1u);
  EXPECT_EQ(pair.machine[0]->compiledCuts(), 0u);
#endif
  for (const uint32_t steps : {20 * round + 2, 20 * round + 1, 3u, 1u, 30 * round}) {
    SCOPED_TRACE(steps);
    ASSERT_EQ(pair.run(steps), "");
    total += steps;
#if defined(__x86_64__) && defined(__linux__)
    EXPECT_EQ(pair.machine[0]->compiledCuts(), 1u);
#endif
  }
  // (The ADDS that starts each round, once for every round begun.)
  EXPECT_EQ(pair.machine[0]->registerFile.values[0], (total + round - 1) / round);
}

// A loop back to the block's start before the block's end: the block goes
// on past its branch back, so the code after the loop (which sets the
// loop's count again) runs in the same block.  The loops: CRC's bit by bit
// followed by a loop inside the block whose round starts with ADCS, and
// one that stores and loads through the windows (ways out before the
// round's SUBS, whose flags the branch back owes) followed by a store.
// Runs of every length, with SysTick counting and with PendSV between
// runs, compared with the handlers and the processor's steps.
TEST_P(SimulatorBlockCompiler, LoopsBackToTheStartBeforeTheBlocksEndMatch)
{
  const MachineKind &kind = GetParam();
  // (The rounds' first instructions are the block's start.)
  const auto &crc = kCRCRound, &stores = kStoresRound, &carries = kCarriesRound;
  const std::vector<std::vector<std::vector<uint16_t>>> bodies = {
    // (movs r1, #7; adds r2, r2, r3 between them, movs r1, #5 after them.)
    {crc, {0x2107, 0x18D2}, carries, {0x2105}},
    // (asrs r4, r2, #3; str r4, [r7, #4]; movs r1, #6 after it.)
    {stores, {0x10D4, 0x607C, 0x2106}},
  };
  const uint32_t small = 1u << 1, kept = 1u << 6 | 1u << 7;
  const std::vector<LoopCase> cases = {
    {"no interrupts", {{0x18A4, 0x404C}}, 0, noInterrupts, small, kept},
    {"SysTick counting", {{0x18A4, 0x404C}}, 0, sysTickCounting, small, kept},
    {"PendSV between runs", {{0x18A4, 0x404C}}, 0, pendSVBetweenRuns, small, kept},
  };
  for (size_t b = 0; b < bodies.size(); ++b) {
    SCOPED_TRACE(b == 0 ? "CRC, then a loop inside the block" : "stores and loads, then a store");
    runLoopCases(kind, bodies[b], cases, kSeed + 50 + uint32_t(b));
  }
}

// Blocks go on past an unconditional branch forward, at its target (the
// branch an entry that only moves on): over instructions that never run,
// over a literal word a load reads, over instructions a branch later in the
// block goes back to, and over a literal word the loop stores to (which
// ends the block, made again with the new word each time: never compiled),
// and over 60 bytes followed by more bytes than a block holds.  Each loop
// as the block's start (and those with no literal inside a block as well),
// runs of every length, with SysTick counting and PendSV between runs,
// compared with the handlers and the processor's steps.
TEST_P(SimulatorBlockCompiler, BlocksGoingOnPastABranchForwardMatch)
{
  const MachineKind &kind = GetParam();
  std::vector<LoopRound> rounds = {
    // adds r2, r2, r3; b.n (past two); eors r2, r4; adds r5, #9;
    // eors r4, r2; subs r1, #1
    {"over instructions that never run", roundBack({0x18D2, 0xE001, 0x4062, 0x3509, 0x4054, 0x3901})},
    // ldr r6, [pc, #4]; adds r2, r2, r6; b.n (past the word); nop; .word
    // 0x9E3779B9; eors r4, r2; subs r1, #1
    {"over a literal word a load reads",
     roundBack({0x4E01, 0x1992, 0xE002, 0xBF00, 0x79B9, 0x9E37, 0x4054, 0x3901}), false, false},
    // adds r2, r2, r3; b.n 1f; 2: eors r2, r4; b.n 3f; 1: lsls r6, r2,
    // #31; bne 2b (back into the bytes passed over); 3: subs r1, #1
    {"over instructions a branch goes back to",
     roundBack({0x18D2, 0xE001, 0x4062, 0xE001, 0x07D6, 0xD1FB, 0x3901})},
    // A loop whose test is after its body (the block goes on with the
    // body, the branch a jump to the test):
    // movs r6, #3; b.n 2f; 1: adds r2, r2, r3; eors r4, r2; 2: subs r6, #1;
    // bne 1b; subs r1, #1
    {"to the test of a loop after its body",
     roundBack({0x2603, 0xE001, 0x18D2, 0x4054, 0x3E01, 0xD1FB, 0x3901})},
    // A loop inside the block closed by a branch back that is always
    // taken, left by a conditional branch forward out of the block (the
    // flags of the CMP are seen where a run stops at the loop's head):
    // movs r6, #3; 1: adds r2, r2, r3; subs r6, #1; beq 2f; eors r4, r2;
    // cmp r4, r2; b.n 1b; 2: subs r1, #1
    {"to a loop inside the block closed by a branch always taken",
     roundBack({0x2603, 0x18D2, 0x3E01, 0xD002, 0x4054, 0x4294, 0xE7F9, 0x3901})},
    // The same loop left from its body past the test now and then:
    // movs r6, #3; b.n 2f; 1: adds r2, r2, r3; lsls r5, r2, #30; beq 3f;
    // eors r4, r2; 2: subs r6, #1; bne 1b; 3: subs r1, #1
    {"to the test of a loop after its body, left from the body",
     roundBack({0x2603, 0xE003, 0x18D2, 0x0795, 0xD002, 0x4054, 0x3E01, 0xD1F9, 0x3901})},
    // ldr r6, [pc, #8]; adr r7, (the word); adds r2, r2, r6;
    // str r2, [r7]; b.n (past the word); nop; .word 0x9E3779B9;
    // eors r4, r2; subs r1, #1
    {"over a literal word the loop stores to",
     roundBack({0x4E02, 0xA702, 0x1992, 0x603A, 0xE002, 0xBF00, 0x79B9, 0x9E37, 0x4054, 0x3901}), false, false,
     false},
    // b.n (past 60 bytes of NOPs), then 52 of eor.w r2, r2, r1, ror #7
    // and eors r4, r2: more bytes than a block holds (it ends where they
    // run out), the loop closed by the tail's branch.
    {"over 60 bytes, then more than a block's bytes", {}, true},
  };
  {
    std::vector<uint16_t> &round = rounds.back().round;
    round.push_back(0xE01D);
    round.insert(round.end(), 30, 0xBF00);
    for (int k = 0; k < 52; ++k)
      round.insert(round.end(), {0xEA82, 0x12F1});
    round.push_back(0x4054);
  }
  // (r1 and r6 the counters; r7 the address the loop that stores stores
  // to.)
  runRounds(kind, rounds, roundCases((1u << 1) | (1u << 6), 1u << 7), kSeed + 64);
}

// Words of tables reached by an index register shifted left by 2 whose
// value the code knows to lie in a range (a byte or bit field extracted, a
// shift right by 24, an AND with a constant, then a constant added): they
// join a run off the table's base, tested once for every word the ranges
// reach.  Loads and a store, and an index loaded over by its own load; an
// index another way reaches too (a CBZ landing between the entry that
// bounds it and its use), bounded again past it; a loop inside the block,
// whose head none of the ranges before it reach, with a run in its round.
// Runs of every length, the debugger writing r0-r12 between them (the
// indices small), with and without SysTick, compared with the handlers
// and the processor's steps.
TEST_P(SimulatorBlockCompiler, TableWordsOfBoundedIndicesMatch)
{
  const MachineKind &kind = GetParam();
  if (kind.architecture == v6M)
    GTEST_SKIP() << "no register-offset loads with a shift";
  const auto ldrIndexed = [](uint32_t rt, uint32_t rn, uint32_t rm) {
    return std::vector<uint16_t>{uint16_t(0xF850 | rn), uint16_t((rt << 12) | 0x20 | rm)};
  };
  const auto strIndexed = [](uint32_t rt, uint32_t rn, uint32_t rm) {
    return std::vector<uint16_t>{uint16_t(0xF840 | rn), uint16_t((rt << 12) | 0x20 | rm)};
  };
  // movs r7, #1; lsls r7, r7, #29 (the data's RAM, the tables' base)
  const std::vector<uint16_t> tableBase = {0x2701, 0x077F};
  const std::vector<std::vector<std::vector<uint16_t>>> bodies = {
    {tableBase,
     {0xB2D1, 0x3140},         // uxtb r1, r2; adds r1, #64
     ldrIndexed(3, 7, 1),      // ldr.w r3, [r7, r1, lsl #2]
     {0x0E14},                 // lsrs r4, r2, #24
     ldrIndexed(5, 7, 4),      // ldr.w r5, [r7, r4, lsl #2]
     {0xF3C2, 0x2607},         // ubfx r6, r2, #8, #8
     {0xF506, 0x76A0},         // add.w r6, r6, #320
     strIndexed(3, 7, 6),      // str.w r3, [r7, r6, lsl #2]
     {0xF002, 0x00FF},         // and.w r0, r2, #255
     ldrIndexed(0, 7, 0),      // ldr.w r0, [r7, r0, lsl #2]
     ldrIndexed(4, 7, 4),      // ldr.w r4, [r7, r4, lsl #2]
     {0x405A, 0x406A, 0x4042}}, // eors r2, r3; eors r2, r5; eors r2, r0
    {tableBase,
     {0x0E14, 0x1921},    // lsrs r4, r2, #24; adds r1, r4, r4
     ldrIndexed(5, 7, 4), // ldr.w r5, [r7, r4, lsl #2]
     {0xB103, 0xB2E9},    // cbz r3, (past the next); uxtb r1, r5
     ldrIndexed(0, 7, 1), // ldr.w r0, [r7, r1, lsl #2]
     {0x0E14},            // lsrs r4, r2, #24
     ldrIndexed(6, 7, 4), // ldr.w r6, [r7, r4, lsl #2]
     ldrIndexed(5, 7, 4), // ldr.w r5, [r7, r4, lsl #2]
     ldrIndexed(3, 7, 4), // ldr.w r3, [r7, r4, lsl #2]
     {0x405A, 0x4072, 0x406A, 0x4042}}, // eors r2, r3; eors r2, r6; eors r2, r5; eors r2, r0
    {tableBase,
     {0xB2D4},               // uxtb r4, r2
     ldrIndexed(5, 7, 4),    // 1: ldr.w r5, [r7, r4, lsl #2]
     {0xB2EE},               // uxtb r6, r5
     ldrIndexed(0, 7, 6),    // ldr.w r0, [r7, r6, lsl #2]
     ldrIndexed(3, 7, 6),    // ldr.w r3, [r7, r6, lsl #2]
     strIndexed(0, 7, 6),    // str.w r0, [r7, r6, lsl #2]
     {0x4058, 0x1C64, 0x3901, 0xD1F2}, // eors r0, r3; adds r4, r4, #1; subs r1, #1; bne 1b
     ldrIndexed(0, 7, 4),    // ldr.w r0, [r7, r4, lsl #2]
     {0x406A, 0x4042, 0x2104}}, // eors r2, r5; eors r2, r0; movs r1, #4
  };
  const char *const names[] = {"loads and a store", "an index reached past a CBZ", "a loop inside the block"};
  // (The debugger writes the indices small, where any run taken up finds
  // its words in the table, and leaves the base alone.)
  const uint32_t small = 1u << 0 | 1u << 1 | 1u << 4 | 1u << 6, kept = 1u << 7;
  // (The tables' words, every one the indices reach.)
  const uint32_t table = 0x1000;
  const std::vector<LoopCase> cases = {
    {"no interrupts", {}, 0, noInterrupts, small, kept, table},
    {"SysTick counting", {}, 0, sysTickCounting, small, kept, table},
  };
  for (size_t b = 0; b < bodies.size(); ++b) {
    SCOPED_TRACE(names[b]);
    runLoopCases(kind, bodies[b], cases, kSeed + 52 + uint32_t(b));
  }
}

// Instructions of IT blocks that write one register from others or
// constants, on C, N and V (selects, with no branch): 16- and 32-bit
// forms, shifted operands, the last of an IT block (which records its
// condition) and ITE; in a loop with few registers (the flags in their
// registers) and in one with more registers than copies (the flags kept in
// the machine), as soft float's division has them.  Runs of every length,
// with SysTick counting and PendSV between runs, compared with the
// handlers and the processor's steps.
TEST_P(SimulatorBlockCompiler, ITBlocksWritingOneRegisterMatch)
{
  const MachineKind &kind = GetParam();
  if (kind.architecture == v6M)
    GTEST_SKIP() << "no IT blocks";
  const std::vector<std::vector<std::vector<uint16_t>>> bodies = {
    {{0x4291},         // cmp r1, r2
     {0xBF22},         // ittt cs
     {0x1A89, 0x460B}, // subcs r1, r1, r2; movcs r3, r1
     {0xEA40, 0x0083}, // orrcs.w r0, r0, r3, lsl #2
     {0x3201},         // adds r2, #1
     {0xBF48, 0x2203}}, // it mi; movmi r2, #3
    {{0xEBB6, 0x0E02}, // subs.w lr, r6, r2
     {0xEB75, 0x0E03}, // sbcs.w lr, r5, r3
     {0xBF22},         // ittt cs
     {0x1AB6, 0x4675}, // subcs r6, r6, r2; movcs r5, lr
     {0xEA40, 0x005C}, // orrcs.w r0, r0, ip, lsr #1
     {0x085B},         // lsrs r3, r3, #1
     {0xEA4F, 0x0232}, // mov.w r2, r2, rrx
     {0x42A1},         // cmp r1, r4
     {0xBF4C},         // ite mi
     {0x1CFF, 0x404F}, // addmi r7, r7, #3; eorpl r7, r1
     {0xBF68, 0x2405}, // it vs; movvs r4, #5
     {0xBF38},         // it cc
     {0xF10C, 0x0C01}}, // addcc.w ip, ip, #1
  };
  const std::vector<LoopCase> cases = {
    {"no interrupts", {}},
    {"SysTick counting", {}, 0, sysTickCounting},
    {"PendSV between runs", {}, 0, pendSVBetweenRuns},
  };
  for (size_t b = 0; b < bodies.size(); ++b) {
    SCOPED_TRACE(b == 0 ? "few registers" : "more registers than copies");
    runLoopCases(kind, bodies[b], cases, kSeed + 55 + uint32_t(b));
  }
}

// Loops whose round branches forward over some of its instructions, as a
// long shift with a conditional subtract has it: the stores of the
// registers written before the branch are left out only where both ways
// write them again before anything reads the file.  Past the branch: a
// plain round; a division by zero every other round (a way out to the
// handlers where the word skipped over was stored or not); stores and
// loads through the windows on the way skipped over; a register written
// before the branch and read (from the file, by the handlers) only on the
// way that jumps; a word the way skipped over stores again, left unstored
// on the way that jumps, and one left so into the next round; flags that
// the branch does not read but the entry it goes to does (the flags kept
// in their registers, and in the machine).  Each as the block's start and
// inside a block, runs of every length, with SysTick counting, PendSV
// between runs and a division by zero that faults, compared with the
// handlers and the processor's steps.
TEST_P(SimulatorBlockCompiler, BranchesForwardInsideALoopMatch)
{
  const MachineKind &kind = GetParam();
  const std::vector<LoopRound> rounds = {
    // adds r2, r2, r2; adcs r3, r3; cmp r3, r4; bcc (past two);
    // subs r3, r3, r4; adds r5, #1; adds r6, r6, r3; subs r1, #1
    {"a plain round past it", roundBack({0x1892, 0x415B, 0x42A3, 0xD301, 0x1B1B, 0x3501, 0x18F6, 0x3901}), false},
    // (The same to adds r5, #1) lsls r0, r3, #31; udiv r7, r3, r0;
    // adds r6, r6, r7; subs r1, #1
    {"a division by zero past it",
     roundBack({0x1892, 0x415B, 0x42A3, 0xD301, 0x1B1B, 0x3501, 0x07D8, 0xFBB3, 0xF7F0, 0x19F6, 0x3901}), true},
    // movs r7, #1; lsls r7, r7, #29 (the data's RAM); cmp r2, r3;
    // bcc (past two); str r2, [r7, #4]; adds r2, #3; ldr r5, [r7, #4];
    // eors r2, r5; adds r3, r3, r2; subs r1, #1
    {"stores and loads skipped over",
     roundBack({0x2701, 0x077F, 0x429A, 0xD301, 0x607A, 0x3203, 0x687D, 0x406A, 0x189B, 0x3901}), false},
    // adds r0, r0, r2; cmp r2, r3; bcs (past two); adds r0, #1;
    // subs r3, r3, r2; lsls r6, r0, #31; udiv r7, r3, r6 (by zero every
    // other round, where the way that jumped left r0's first write);
    // adds r2, r2, r7; subs r1, #1
    {"a register read only on the way that jumps",
     roundBack({0x1880, 0x429A, 0xD201, 0x3001, 0x1A9B, 0x07C6, 0xFBB3, 0xF7F6, 0x19D2, 0x3901}), true},
    // adds r0, r0, r2; cmp r2, r3; bcs (past two); adds r0, #1;
    // ssat r4, #8, r4 (the way skipped over stores r0 again); lsls r6,
    // r2, #31; udiv r7, r3, r6 (a way out where only the way that jumped
    // left r0 unstored); lsls r0, r3, #2; adds r5, r5, r0; subs r1, #1
    {"a word unstored on the way that jumps only",
     roundBack({0x1880, 0x429A, 0xD202, 0x3001, 0xF304, 0x0407, 0x07D6, 0xFBB3, 0xF7F6, 0x0098, 0x182D,
                 0x3901}), true},
    // lsls r6, r2, #31; udiv r7, r3, r6 (a way out before r0 is written
    // again: the round before may have left it unstored); adds r0, r3,
    // r7; cmp r2, r3; bcs (past two); adds r0, #1; ssat r4, #8, r4 (the
    // way skipped over stores r0 again); adds r2, r2, r0; adds r3, #5;
    // subs r1, #1
    {"a word the rounds carry from the way that jumps",
     roundBack({0x07D6, 0xFBB3, 0xF7F6, 0x19D8, 0x429A, 0xD202, 0x3001, 0xF304, 0x0407, 0x1812, 0x3305,
                 0x3901}), true},
    // adds r0, r0, r2; bcc (past one); adds r3, #1; it mi; addmi r4, #1
    // (N where the branch goes, from either way); eors r5, r0; subs r1, #1
    {"a flag read where the branch goes", roundBack({0x1880, 0xD300, 0x3301, 0xBF48, 0x3401, 0x4045, 0x3901}), true},
    // eor.w r8, r8, r9; eor.w r10, r10, r11; eor.w r12, r12, r0 (more
    // registers than copies); subs r2, r2, r3; sbcs r4, r5; bcs (past one);
    // adds r6, #3; add r7, r6; it vs; addvs r0, #1 (V from either way);
    // subs r1, #1
    {"a flag read where the branch goes, more registers than copies",
     roundBack({0xEA88, 0x0809, 0xEA8A, 0x0A0B, 0xEA8C, 0x0C00, 0x1AD2, 0x41AC, 0xD200, 0x3603, 0x4437, 0xBF68,
                 0x3001, 0x3901}), true},
  };
  const uint32_t small = 1u << 1, kept = 1u << 7;
  // (Dividing by zero faults where CCR's DIV_0_TRP is set: the registers
  // stacked are those of the way out.)
  std::vector<LoopCase> cases = roundCases(small, kept);
  cases.push_back({"dividing by zero faults", {{0x18A4, 0x404C}}, 0x210, noInterrupts, small, kept});
  // (And each with the flags in the machine in every loop that has more
  // registers than copies.)
  for (size_t k = 0, n = cases.size(); k < n; ++k) {
    LoopCase c = cases[k];
    c.flagsInMachine = true;
    c.name = k == n - 1 ? "dividing by zero faults, the flags in the machine" : "the flags in the machine";
    cases.push_back(c);
  }
  runRounds(kind, rounds, cases, kSeed + 57);
}

// A loop whose step lies past a branch away, as gcc lays out code for size:
// the conditional branch forward to the step, mostly taken, and the step's
// branch back both stay in one block (the branch away, back to the start
// here, ends the way past it), whose code makes the rounds, and the machine
// runs as the handlers and the processor's own steps do, in long runs and in
// runs of every length.
TEST_P(SimulatorBlockCompiler, ALoopsStepPastABranchAwayStaysInItsBlock)
{
  const MachineKind &kind = GetParam();
  for (const bool cutShort : {false, true}) {
    SCOPED_TRACE(cutShort ? "runs of every length" : "long runs");
    Machines pair(kind, true);
    // 0x400: adds r0, r0, r2; cmp r2, r3; bcc 0x40C; adds r3, r3, r0;
    //        lsrs r3, r3, #1; b 0x400
    // 0x40C: adds r2, #1; b 0x400
    pair.code(kStart, {0x1880, 0x429A, 0xD302, 0x181B, 0x085B, 0xE7F9, 0x3201, 0xE7F7});
    pair.reset();
    // (First the way past the branch forward only, r0 and r3 zero: the
    // block is compiled before its branch is ever taken; then r3 large,
    // the step's rounds.)
    pair.each([&](CM3BaseSimulator &m) {
      m.registerFile.values[15] = kStart;
      std::fill(m.registerFile.values, m.registerFile.values + 4, 0u);
    });
    const uint32_t runs = cutShort ? 300 : 25;
    for (uint32_t n = 0; n < runs; ++n) {
      if (n == 20)
        pair.each([&](CM3BaseSimulator &m) { m.registerFile.values[3] = 50000; });
      ASSERT_EQ(pair.run(cutShort ? 1 + (n * 7) % 41 : n < 20 ? 2000 : 100000), "") << "run " << n;
    }
    EXPECT_GT(pair.machine[0]->registerFile.values[2], cutShort ? 500u : 5000u);
#if defined(__x86_64__) && defined(__linux__)
    // (The block of the step alone is made only where a run ends, too
    // seldom to be compiled.)
    if (!cutShort) {
      EXPECT_EQ(pair.machine[0]->compiledBlocks(), 1u);
    }
#endif
  }
}

// Shifts by a register the block itself set (MOVS, or MOVS and LSLS for
// 256 and more), as Thumb-1 code rotates: LSLS, LSRS, ASRS and RORS of r0
// and r2 by r6 for amounts at the edges (0 keeps C, 32 and more, a low byte
// of 0), the carry read by ADCS, and where a branch of the block comes to
// the shift with r6 set otherwise on the way past it; in runs of every
// length with the debugger writing r0-r12 between them (a run taken up
// past the MOVS finds r6 as the debugger left it), beside the handlers and
// the processor's own steps.
TEST_P(SimulatorBlockCompiler, ShiftsByARegisterTheBlockSetMatch)
{
  const MachineKind &kind = GetParam();
  const uint16_t kShifts[] = {0x40B0, 0x40F0, 0x4130, 0x41F0}; // LSLS, LSRS, ASRS, RORS r0, r6
  const uint32_t kAmounts[] = {0, 1, 7, 31, 32, 33, 255, 256, 0x1F00 >> 4};
  std::vector<LoopCase> cases = {{"no interrupts", {{0x18A4, 0x404C}}, 0, noInterrupts, 0, 0}};
  uint32_t index = 0;
  for (const uint16_t shift : kShifts) {
    for (const uint32_t amount : kAmounts) {
      SCOPED_TRACE("shift " + hex(shift) + " by " + std::to_string(amount));
      std::vector<uint16_t> body;
      if (amount < 256) {
        body.push_back(uint16_t(0x2600 | amount)); // movs r6, #amount
      } else {
        body.push_back(uint16_t(0x2600 | (amount >> 8))); // movs r6, #amount >> 8
        body.push_back(0x0236);                           // lsls r6, r6, #8
      }
      // shift r0, r6; adcs r1, r1; shift r2, r6; adcs r3, r3
      for (const uint16_t h : {shift, uint16_t(0x4149), uint16_t(shift + 2), uint16_t(0x415B)})
        body.push_back(h);
      runLoopCases(kind, {body}, cases, kSeed + 90 + index++);
    }
    // movs r6, #3; cmp r4, r5; bcc (past one); movs r6, #9; shift r0, r6;
    // adcs r1, r1
    SCOPED_TRACE("shift " + hex(shift) + " where a branch comes to it");
    runLoopCases(kind, {{0x2603, 0x42AC, 0xD300, 0x2609, shift, 0x4149}}, cases, kSeed + 90 + index++);
  }
}

// Blocks that lie a multiple of 4 KB apart, each run in turn (a loop calling
// functions 4, 8, 12, 16, 64 and 124 KB past it): each keeps its place in
// the machine's table of blocks and its code, compiled once, and the machine
// runs as the one with the handlers alone does.
TEST_P(SimulatorBlockCompiler, BlocksPagesApartAreCompiledOnce)
{
  const MachineKind &kind = GetParam();
  // bl from at to target.
  const auto branchLink = [](uint32_t at, uint32_t target) -> std::vector<uint16_t> {
    const uint32_t offset = target - (at + 4);
    const uint32_t s = (offset >> 24) & 1, j1 = (~(offset >> 23) ^ s) & 1, j2 = (~(offset >> 22) ^ s) & 1;
    return {uint16_t(0xF000 | (s << 10) | ((offset >> 12) & 0x3FF)),
            uint16_t(0xD000 | (j1 << 13) | (j2 << 11) | ((offset >> 1) & 0x7FF))};
  };
  Machines pair(kind, false, {"RAM", "0x0", "0x20000", "RAM", "0x20000000", "0x2000"});
  std::vector<uint16_t> loop;
  const uint32_t distances[] = {0x1000, 0x2000, 0x3000, 0x4000, 0x10000, 0x1F000};
  for (uint32_t k = 1; k <= std::size(distances); ++k) {
    const uint32_t function = kStart + distances[k - 1];
    const std::vector<uint16_t> call = branchLink(kStart + 4 * (k - 1), function);
    loop.insert(loop.end(), call.begin(), call.end());
    // adds r0, #k; bx lr
    pair.code(function, {uint16_t(0x3000 | k), 0x4770});
  }
  branchToStart(loop, 0xE000, 0x7FF); // b kStart
  pair.code(kStart, loop);
  pair.reset();
  pair.each([](CM3BaseSimulator &m) { m.registerFile.values[15] = kStart; });
  for (uint32_t n = 0; n < 400; ++n)
    ASSERT_EQ(pair.run(1 + (n * 7) % 41), "") << "run " << n;
  EXPECT_EQ(pair.machine[0]->registerFile.values[0], pair.machine[1]->registerFile.values[0]);
#if defined(__x86_64__) && defined(__linux__)
  // Each of the loop's seven blocks and the six functions, once (blocks
  // that took one another's place would be made again before they were hot,
  // and never compiled).
  EXPECT_EQ(pair.machine[0]->compiledBlocks(), 13u);
#endif
}

// A loop loading from a table in the code's read-only region at addresses
// its block works out (from a literal, from a register's top byte shifted,
// through a copy in a high register, from a pointer it loads from RAM), as
// Thumb-1 code makes them, and storing into RAM: the code tests the table's
// window first and finds each load there, and the machine runs as the one
// with the handlers alone does.
TEST_P(SimulatorBlockCompiler, TableLoadsAtWorkedOutAddressesTestTheirWindowFirst)
{
  const MachineKind &kind = GetParam();
  constexpr uint32_t table = 0x8000;
  Machines pair(kind, false, {"ROM", "0x0", "0x10000", "RAM", "0x20000000", "0x2000"});
  for (uint32_t n = 0; n < 256 + 4; ++n)
    pair.writeWord(table + 4 * n, (n * 0x01010101u) ^ 0x5A3C96E1u);
  // ldr r2, =table; lsrs r1, r3, #24; lsls r1, r1, #2; ldr r1, [r1, r2];
  // adds r0, r0, r1; mov r4, r8; ldr r5, [r4, #4]; eors r0, r5;
  // ldr r5, [r2, #8]; adds r0, r0, r5; ldr r4, [r6, #8]; ldr r5, [r4, #12];
  // adds r0, r0, r5; str r0, [r6]; adds r3, r3, r7; b (the start);
  // .word table
  pair.code(kStart, {0x4A07, 0x0E19, 0x0089, 0x5889, 0x1840, 0x4644, 0x6865, 0x4068, 0x6895, 0x1940, 0x68B4,
                     0x68E5, 0x1940, 0x6030, 0x19DB, 0xE7EF, uint16_t(table), uint16_t(table >> 16)});
  pair.writeWord(0x20000108u, table);
  pair.reset();
  pair.each([&](CM3BaseSimulator &m) {
    m.registerFile.values[3] = 0x12345678u;
    m.registerFile.values[6] = 0x20000100u;
    m.registerFile.values[7] = 0x01000193u;
    m.registerFile.values[8] = table + 16;
    m.registerFile.values[15] = kStart;
  });
  for (uint32_t n = 0; n < 300; ++n)
    ASSERT_EQ(pair.run(1 + (n * 13) % 97), "") << "run " << n;
  EXPECT_EQ(pair.machine[0]->registerFile.values[0], pair.machine[1]->registerFile.values[0]);
#if defined(__x86_64__) && defined(__linux__)
  EXPECT_GT(pair.machine[0]->compiledBlocks(), 0u);
  EXPECT_EQ(pair.machine[0]->windowMisses, 0u);
#endif
}

// Functions that save only LR in a frame of their own size (STR LR,
// [SP, #-n]!) and return with LDR PC, [SP], #n: 4, 8 (gcc's frame kept
// 8-byte aligned), 12, 16 and 252.  A loop calls each; in runs of every
// length the machine matches the handlers and the processor's own steps,
// SP back at its top after every round.
TEST_P(SimulatorBlockCompiler, ReturnsLoadingPCPastTheirFrameMatch)
{
  const MachineKind &kind = GetParam();
  if (kind.architecture == v6M)
    GTEST_SKIP() << "no 32-bit loads and stores";
  static const uint32_t kFrames[] = {4, 8, 12, 16, 252};
  Machines pair(kind, true);
  std::vector<uint16_t> loop;
  uint32_t function = kFunction;
  for (uint32_t frame : kFrames) {
    const uint32_t at = kStart + 2 * uint32_t(loop.size());
    const uint32_t offset = function - (at + 4);
    loop.push_back(uint16_t(0xF000 | ((offset >> 12) & 0x3FF)));
    loop.push_back(uint16_t(0xF800 | ((offset >> 1) & 0x7FF)));
    // str.w lr, [sp, #-frame]!; adds r0, #frame; ldr.w pc, [sp], #frame
    pair.code(function, {0xF84D, uint16_t(0xED00 | frame), uint16_t(0x3000 | frame), 0xF85D,
                         uint16_t(0xFB00 | frame)});
    function += 0x20;
  }
  const uint32_t end = uint32_t(loop.size());
  branchToStart(loop, 0xE000, 0x7FF); // b kStart
  pair.code(kStart, loop);
  pair.reset();
  pair.each([](CM3BaseSimulator &m) {
    m.registerFile.values[0] = 0;
    m.registerFile.values[13] = kStackTop;
    m.registerFile.values[15] = kStart;
  });
  uint32_t rounds = 0;
  for (uint32_t n = 0; n < 600; ++n) {
    ASSERT_EQ(pair.run(1 + (n * 5) % 37), "") << "run " << n;
    const CM3BaseSimulator &m = *pair.machine[0];
    if ((m.registerFile.values[15] & ~1u) == kStart + 2 * end) {
      ++rounds;
      EXPECT_EQ(m.registerFile.values[13], kStackTop) << "run " << n;
    }
  }
  // Each round adds the frames up: 292.
  const uint32_t r0 = pair.machine[0]->registerFile.values[0];
  EXPECT_GT(r0, 292u * 100) << "the loop hardly ran";
  EXPECT_GT(rounds, 0u);
}

// Loops that use more registers than the host has for copies of them (ten
// here, seven in the registers that hold no flags): their code keeps the
// flags in the machine and three more copies in the flags' registers.  Each
// loop has a block of its own, where nothing reads the flags; the block
// before it sets them in its host registers (the machine's flags older) and
// goes on into it, and the block after it reads Z, C and V.  The loops: one
// whose TST leaves the carry and overflow of the block before, one with a
// comparison and one with a TST whose flags a branch out of the loop takes
// (else an ADDS sets them again), one whose comparison a branch back out
// of the loop's block takes past an ADD (else a SUBS sets them again), and
// one with a load that leaves to the handlers at every round's start (the
// rest of the round taken up in the code again).
// runLoopCases: runs of every length, the debugger writing r0-r12 between
// them (the counter r1 kept small, its step r9 and the load's address r0
// left alone).
TEST_P(SimulatorBlockCompiler, LoopsWithMoreRegistersThanCopiesMatch)
{
  const MachineKind &kind = GetParam();
  // movs r0, #0; mvns r0, r0; mov r9, r0 (the counter's step, -1)
  const std::vector<uint16_t> step = {0x2000, 0x43C0, 0x4681};
  // movs r0, #0xE0; lsls r0, r0, #24; movs r6, #0xED; lsls r6, r6, #8;
  // adds r0, r0, r6 (CPUID's address, which no window holds)
  const std::vector<uint16_t> cpuid = {0x20E0, 0x0600, 0x26ED, 0x0236, 0x1980};
  // adds r2, r2, r3 (every flag); b.n to the next instruction (the loop's
  // block)
  const std::vector<uint16_t> flags = {0x18D2, 0xE7FF};
  // The block after the loop's: beq.n past the next; adds r6, #1 (Z);
  // adcs r4, r4 (C); bvs.n past the next; adds r5, #1 (V)
  const std::vector<uint16_t> after = {0xD000, 0x3601, 0x4164, 0xD600, 0x3501};
  // eors r2, r3; ands r3, r4; orrs r4, r5; mvns r5, r6; eors r6, r7;
  // add r7, r8; mov r8, r12; add r12, r2 (none sets C or V)
  const std::vector<uint16_t> work = {0x405A, 0x4023, 0x432C, 0x43F5, 0x407E, 0x4447, 0x46E0, 0x4494};
  // add r1, r9; tst r1, r1 (N and Z)
  const std::vector<uint16_t> count = {0x4449, 0x4209};
  // The round, its branch back (bne) and b.n to the block after it; a
  // conditional branch in the round (offset 0) goes to that block too.
  const auto loop = [](std::vector<uint16_t> round) {
    const size_t size = round.size() + 2;
    for (size_t k = 0; k < round.size(); ++k)
      if ((round[k] & 0xF0FF) == 0xD000)
        round[k] = uint16_t(round[k] | ((size - k - 2) & 0xFF));
    round.push_back(uint16_t(0xD100 | ((uint32_t(-int32_t(round.size()) - 2)) & 0xFF)));
    round.push_back(0xE7FF);
    return round;
  };
  const auto concat = [](std::initializer_list<std::vector<uint16_t>> parts) {
    std::vector<uint16_t> all;
    for (const auto &p : parts)
      all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  // cmp r2, r3; bhi (out); adds r4, r4, r5
  const std::vector<uint16_t> compared = {0x429A, 0xD800, 0x1964};
  // tst r2, r3; bmi (out); adds r4, r4, r5
  const std::vector<uint16_t> tested = {0x421A, 0xD400, 0x1964};
  // ldr r5, [r0]
  const std::vector<uint16_t> load = {0x6805};
  // cmp r2, r3; add r7, r8; bhi (back to the b.n before the round's
  // block); subs r1, #1 (the comparison's flags owed past the ADD to the
  // branch back out of the block, which puts them where it is taken)
  const std::vector<uint16_t> comparedBack = {0x429A, 0x4447, 0xD8F3, 0x3901};
  struct Loop
  {
    const char *name;
    std::vector<uint16_t> before, round;
    uint32_t kept;
    bool interrupted = true; // (also with SysTick counting)
  };
  const uint32_t r0 = 1u << 0, r9 = 1u << 9;
  const std::vector<Loop> loops = {
    {"the flags of the block before", concat({step, flags}), concat({work, count}), r9},
    {"a comparison a branch out takes", concat({step, flags}),
     concat({{work.begin(), work.begin() + 2}, compared, {work.begin() + 2, work.end()}, count}), r9},
    {"a TST a branch out takes", concat({step, flags}),
     concat({{work.begin(), work.begin() + 2}, tested, {work.begin() + 2, work.end()}, count}), r9},
    {"a comparison a branch back inside the round takes", concat({step, flags}), concat({work, comparedBack}), r9},
    // (With SysTick counting nothing of it is compiled: each round leaves
    // to the handlers at its first instruction.)
    {"a load left to the handlers", concat({step, cpuid, flags}), concat({load, work, count}), r0 | r9, false},
  };
  for (const Loop &l : loops) {
    SCOPED_TRACE(l.name);
    const std::vector<std::vector<uint16_t>> body = {l.before, loop(l.round), after};
    const uint32_t small = 1u << 1;
    std::vector<LoopCase> cases = {{"no interrupts", {}, 0, noInterrupts, small, l.kept}};
    if (l.interrupted)
      cases.push_back({"SysTick counting", {}, 0, sysTickCounting, small, l.kept});
    runLoopCases(kind, body, cases, kSeed + 47);
  }
}

// Data processing with a register rotated by an immediate (the rounds of
// SHA-256): every operation's form (the result of a move, beside the
// register eax holds, beside another, rm the same as rn, the negating
// ones), from registers with copies and without, and flag-setting ones
// whose carry the next instruction reads (ADC, a conditional branch, an IT
// block), whose carry a later ADDS replaces, and one whose flags only the
// run's end (a cut run, the debugger) sees.
TEST_P(SimulatorBlockCompiler, RotatedOperandsMatchWhereverTheirFlagsAreSeen)
{
  const MachineKind &kind = GetParam();
  if (kind.architecture == v6M)
    GTEST_SKIP() << "no 32-bit data processing";
  const std::vector<std::vector<uint16_t>> body = {
    shifted(opORR, 0, 1, 15, 0, ROR, 11),  // mov.w r1, r0, ror #11
    shifted(opEOR, 0, 1, 1, 0, ROR, 6),    // eor.w r1, r1, r0, ror #6 (r1 just written)
    shifted(opEOR, 0, 2, 3, 0, ROR, 25),   // eor.w r2, r3, r0, ror #25
    shifted(opADD, 0, 3, 3, 3, ROR, 7),    // add.w r3, r3, r3, ror #7
    shifted(opBIC, 0, 4, 2, 1, ROR, 13),   // bic.w r4, r2, r1, ror #13
    shifted(opRSB, 0, 8, 4, 2, ROR, 5),    // rsb.w r8, r4, r2, ror #5
    shifted(opSUB, 0, 9, 8, 1, ROR, 30),   // sub.w r9, r8, r1, ror #30
    shifted(opORN, 0, 10, 15, 9, ROR, 1),  // mvn.w r10, r9, ror #1
    shifted(opORN, 0, 11, 10, 8, ROR, 17), // orn.w r11, r10, r8, ror #17
    shifted(opAND, 0, 12, 11, 9, ROR, 3),  // and.w r12, r11, r9, ror #3
    shifted(opADC, 0, 2, 2, 12, ROR, 19),  // adc.w r2, r2, r12, ror #19
    shifted(opSBC, 0, 3, 3, 11, ROR, 23),  // sbc.w r3, r3, r11, ror #23
    shifted(opADD, 0, 0, 0, 1, ROR, 31),   // add.w r0, r0, r1, ror #31
  };
  const std::vector<LoopCase> cases = {
    {"no flags", {}},
    {"EORS, ADC reads its carry", {shifted(opEOR, 1, 1, 1, 0, ROR, 3), {0xF142, 0x0200}}}, // adc.w r2, r2, #0
    {"ANDS, BCS reads its carry", {shifted(opAND, 1, 4, 4, 3, ROR, 9), {0xD200}, {0x3201}}}, // bcs; adds r2, #1
    {"ORRS, an IT block reads its carry", {shifted(opORR, 1, 1, 2, 1, ROR, 2), {0xBF28}, {0x3201}}}, // it cs; addcs
    {"MOVS, its carry replaced by ADDS", {shifted(opORR, 1, 4, 15, 3, ROR, 27), {0x1889}}}, // adds r1, r1, r2
    {"BICS, its carry seen at the block's end only", {shifted(opBIC, 1, 4, 1, 2, ROR, 8)}},
    {"EORS beside the register eax holds, TEQ after",
     {shifted(opEOR, 1, 1, 1, 3, ROR, 16), shifted(opEOR, 1, 15, 1, 0, ROR, 5)}},
  };
  runLoopCases(kind, body, cases, kSeed + 41);
}

// ADC and SBC after the instruction that set C: where the code since moved
// words only, they take the carry the host's flags still hold (complemented where
// the setter leaves it the other way: a subtraction's for ADC, an
// addition's for SBC, which subtracts the complement), and a run taken up between the two enters
// by a way that sets it from C first.  Where something changed the host's
// flags, or C, or a jump lands between (a CBZ over the setter, a loop
// inside the block going round to the ADC), they take C itself.  Where C
// is dead after the one that took it, or written there, the code keeps no
// C of its own for it (not for an RRX operand, which takes C again).  In
// runs of every length, from random registers, they match the handlers.
TEST_P(SimulatorBlockCompiler, CarriesTakenFromTheHostsFlagsMatch)
{
  const MachineKind &kind = GetParam();
  if (kind.architecture == v6M)
    GTEST_SKIP() << "no 32-bit data processing";
  const std::vector<std::vector<uint16_t>> body = {
    {0xEA82, 0x12F1}, // eor.w r2, r2, r1, ror #7
  };
  const std::vector<LoopCase> cases = {
    {"ADDS, ADC.W past a move", {{0x1889}, {0x4635}, {0xEB43, 0x0304}}}, // adds r1, r1, r2; mov r5, r6; adc.w r3, r3, r4
    {"SUBS, SBC.W at once", {{0x1A89}, {0xEB63, 0x0304}}},                // subs r1, r1, r2; sbc.w r3, r3, r4
    {"CMP, SBCS, ADCS", {{0x4291}, {0x41A3}, {0x4175}}},                  // cmp r1, r2; sbcs r3, r4; adcs r5, r6
    {"ADDS, ADC.W past ORR.W", {{0x1889}, {0xEA45, 0x0506}, {0xEB43, 0x0304}}},     // orr.w r5, r5, r6
    {"ADDS, SBCS at once", {{0x1889}, {0x41A3}}},                                   // sbcs r3, r4
    {"ADDS, SBC.W past ORR.W", {{0x1889}, {0xEA45, 0x0506}, {0xEB63, 0x0304}}},
    {"CMP, SBCS.W of an immediate", {{0x4291}, {0xF173, 0x03A5}}}, // sbcs.w r3, r3, #0xA5
    {"ADDS, ADC.W past MOVS of a rotated constant",                                // movs.w r7, #0x80000000
     {{0x1889}, {0xF05F, 0x4700}, {0xEB43, 0x0304}}},
    {"SUBS, SBC.W past LSLS", {{0x1A89}, {0x006D}, {0xEB63, 0x0304}}},             // lsls r5, r5, #1
    {"SUBS, SBCS.W past an IT block", {{0x1A89}, {0xBF38}, {0x3501}, {0xEB73, 0x0304}}}, // it cc; addcc r5, #1
    {"ADDS jumped over by CBZ, ADC.W", // and.w r6, r1, #1; cbz r6, (the ADC)
     {{0xF001, 0x0601}, {0xB106}, {0x1889}, {0xEB43, 0x0304}}},
    // (eor.w r8, r8, r9; eor.w r10, r10, r11; eor.w r12, r12, r0: more
    // registers than copies, so that r5 has none and its sum is held in
    // eax where the loop starts, which then starts at once.)
    {"ADDS, ADC.W heading a loop inside the block", // adds.w r5, r1, r2; 1: adc.w; subs r7, #1; bne 1b
     {{0xEA88, 0x0809}, {0xEA8A, 0x0A0B}, {0xEA8C, 0x0C00}, {0xEB11, 0x0502}, {0xEB43, 0x0304}, {0x3F01}, {0xD1FB}},
     0,
     noInterrupts,
     1u << 7},
    // (C taken from the host's flags and then dead, or written at once:
    // the code keeps no C of its own for it; an RRX operand takes C
    // twice, the second time from where the code keeps it.)
    {"ADDS, ADC.W, then ASRS writing C", {{0x1889}, {0xEB43, 0x0304}, {0x10F5}}}, // asrs r5, r6, #3
    {"ADDS, SBCS.W of an RRX operand", {{0x1889}, {0xEB73, 0x0334}}},            // sbcs.w r3, r3, r4, rrx
    {"ADDS, ADC.W, then MOV.W of an RRX operand",                                // mov.w r5, r6, rrx
     {{0x1889}, {0xEB43, 0x0304}, {0xEA4F, 0x0536}}},
    {"ADDS, ADCS", {{0x1889}, {0x4163}}}, // adcs r3, r4
  };
  runLoopCases(kind, body, cases, kSeed + 48);
}

// An IT block's condition is the only reader of the flags an ADDS sets
// before a CMP sets them all again: the flags the condition tests must be
// put, those it does not need not be.  Each of the fourteen conditions, on
// sums that go through eight NZCV values by turns (r0 += 0x60000000: Z
// and C, C, N and V, N, none), in runs of every length beside the handlers
// and the processor's steps.
TEST_P(SimulatorBlockCompiler, ITConditionsSeeTheFlagsTheyTest)
{
  const MachineKind &kind = GetParam();
  if (kind.architecture == v6M)
    GTEST_SKIP() << "no IT on v6-M";
  for (uint32_t cond = 0; cond < 14; ++cond) {
    SCOPED_TRACE("condition " + std::to_string(cond));
    Machines pair(kind, true);
    // loop: adds r0, r0, r7; it <cond>; add<cond> r4, #1; cmp r0, r0;
    //   add r8, r9; b loop
    pair.code(kStart, {0x19C0, uint16_t(0xBF08 | (cond << 4)), 0x3401, 0x4280, 0x44C8, 0xE7F9});
    pair.reset();
    pair.each([&](CM3BaseSimulator &m) {
      uint32_t *r = m.registerFile.values;
      r[15] = kStart;
      r[0] = r[4] = r[8] = 0;
      r[7] = 0x60000000u;
      r[9] = 1;
    });
    for (uint32_t n = 0; n < 400; ++n)
      ASSERT_EQ(pair.run(1 + n % 37), "") << "run " << n;
    // (Rounds where the condition held and rounds where it failed: it
    // holds in 1 to 7 of every 8.)
    const uint32_t held = pair.machine[0]->registerFile.values[4], rounds = pair.machine[0]->registerFile.values[8];
    EXPECT_GT(held, rounds / 8 - 1);
    EXPECT_LT(held, rounds - rounds / 8 + 1);
#if defined(__x86_64__) && defined(__linux__)
    EXPECT_GT(pair.machine[0]->compiledBlocks(), 0u);
#endif
  }
}

// A loop with more registers than the host has copies for keeps the flags
// in the machine and a copy in r8d, the word of N and Z otherwise: a MOVS
// into the register copied there sets N and Z from it as from any other.
// The uses: r9 5, r2 4, r0, r1, r8, r10 and r11 3, r7 2 (the eighth: its
// copy in r8d).  In runs of every length the flags match the handlers'.
TEST_P(SimulatorBlockCompiler, FlagsOfAResultInTheCopyInR8dMatch)
{
  const MachineKind &kind = GetParam();
  if (kind.architecture == v6M)
    GTEST_SKIP() << "no 32-bit data processing";
  const std::vector<std::vector<uint16_t>> body = {
    shifted(opEOR, 0, 8, 8, 9, LSL, 0),   // eor.w r8, r8, r9
    shifted(opEOR, 0, 9, 9, 10, LSL, 0),  // eor.w r9, r9, r10
    shifted(opEOR, 0, 10, 10, 11, LSL, 0), // eor.w r10, r10, r11
    shifted(opEOR, 0, 11, 11, 0, LSL, 0), // eor.w r11, r11, r0
    shifted(opEOR, 0, 0, 0, 1, LSL, 0),   // eor.w r0, r0, r1
    shifted(opEOR, 0, 1, 1, 2, LSL, 0),   // eor.w r1, r1, r2
    shifted(opEOR, 0, 2, 2, 8, LSL, 0),   // eor.w r2, r2, r8
    {0x0017},                             // movs r7, r2
    shifted(opADD, 0, 9, 9, 7, LSL, 0),   // add.w r9, r9, r7
  };
  runLoopCases(kind, body, {{"no interrupts", {}}}, kSeed + 49);
}

namespace {

// The code at kStart, and a handler of HardFault and UsageFault that steps
// the stacked PC past the faulting 16-bit load (a word at kBase), the
// machines reset.
void withSkippingFaults(Machines &pair, const std::vector<uint16_t> &code)
{
  constexpr uint32_t kSkip = 0xE00u;
  pair.code(kStart, code);
  // ldr r1, [sp, #24]; adds r1, #2; str r1, [sp, #24]; bx lr
  pair.code(kSkip, {0x9906, 0x3102, 0x9106, 0x4770});
  pair.writeWord(3 * 4, kSkip | 1); // HardFault
  pair.writeWord(6 * 4, kSkip | 1); // UsageFault
  pair.writeWord(kBase, 0x12345678u);
  pair.reset();
  pair.each([&](CM3BaseSimulator &m) { m.debugWriteWord(0xE000ED14u, 0x208u); }); // CCR: STKALIGN, UNALIGN_TRP
}

// Runs of 150 steps and short ones, compared after each.
void runSkippingFaults(Machines &pair)
{
  for (uint32_t n = 0; n < 800; ++n)
    ASSERT_EQ(pair.run(n % 3 ? 150 : 1 + n % 29), "") << "run " << n;
#if defined(__x86_64__) && defined(__linux__)
  EXPECT_GT(pair.machine[0]->compiledBlocks(), 0u);
#endif
}

} // namespace

// A function whose block does not loop, with branches forward inside it
// (over one entry and over several, conditional and not, CBZ), called in a
// loop:
// its code jumps to the entries they go to, the steps passed by given back.
// In runs of every length (some taken up inside the function's block) it
// matches the handlers and the processor's own steps.
TEST_P(SimulatorBlockCompiler, BranchesForwardInsideABlockMatch)
{
  const MachineKind &kind = GetParam();
  // bl kFunction; b (the start)
  std::vector<uint16_t> loop = {0xF000 | ((kFunction - kStart - 4) >> 12), 0xF800 | (((kFunction - kStart - 4) >> 1) & 0x7FF)};
  branchToStart(loop, 0xE000, 0x7FF);
  // cmp r0, #3; bhi (past two); adds r1, #1; adds r2, r2, r1;
  // adds r0, #1; ands r0, r3; cmp r2, #100; blo (past four);
  // movs r2, #0; adds r5, #1; adds r6, r5, r6; b (past one); adds r6, #9;
  // adds r4, r4, r0; cbz r0, (past one) (ARMv6-M: cmp r0, #0; beq);
  // adds r6, #5; bx lr
  std::vector<uint16_t> function = {0x2803, 0xD801, 0x3101, 0x1852, 0x3001, 0x4018, 0x2A64, 0xD303, 0x2200,
                                    0x3501, 0x19AE, 0xE000, 0x3609, 0x1824};
  if (kind.architecture == v6M)
    function.insert(function.end(), {0x2800, 0xD000});
  else
    function.push_back(0xB100);
  function.insert(function.end(), {0x3605, 0x4770});
  Machines pair(kind, true);
  pair.code(kStart, loop);
  pair.code(kFunction, function);
  pair.reset();
  pair.each([&](CM3BaseSimulator &m) {
    for (uint32_t k = 0; k < 7; ++k)
      m.registerFile.values[k] = 0;
    m.registerFile.values[3] = 7;
    m.registerFile.values[15] = kStart;
  });
  for (uint32_t n = 0; n < 900; ++n)
    ASSERT_EQ(pair.run(1 + (n * 7) % 43), "") << "run " << n;
  // (Each path was taken: r5 counts the rounds past the second branch.)
  EXPECT_GT(pair.machine[0]->registerFile.values[5], 10u);
  EXPECT_GT(pair.machine[0]->registerFile.values[4], 100u);
#if defined(__x86_64__) && defined(__linux__)
  EXPECT_GT(pair.machine[0]->compiledBlocks(), 0u);
#endif
}

// A loop whose branch skips the first of a run of loads off one base
// (tested together, once, at the first): the run's base is made unaligned
// in the rounds that skip it (UNALIGN_TRP set), so that each load faults
// and the handler steps past it.  The branch goes on at the loads only
// through code that tests each one itself, as the handlers do.
TEST_P(SimulatorBlockCompiler, BranchesPastTheFirstOfARunOfLoadsMatch)
{
  const MachineKind &kind = GetParam();
  // eors r3, r5; eors r7, r4; cmp r3, #0; beq (past the next);
  // ldr r0, [r7]; ldr r1, [r7, #4]; ldr r2, [r7, #8]; ldr r6, [r7, #12];
  // adds r0, r0, r1; b (the start)
  std::vector<uint16_t> loop = {0x406B, 0x4067, 0x2B00, 0xD000, 0x6838, 0x6879, 0x68BA, 0x68FE, 0x1840};
  branchToStart(loop, 0xE000, 0x7FF);
  Machines pair(kind, true);
  withSkippingFaults(pair, loop);
  pair.each([&](CM3BaseSimulator &m) {
    m.registerFile.values[15] = kStart;
    m.registerFile.values[3] = 0;
    m.registerFile.values[4] = 2;
    m.registerFile.values[5] = 1;
    m.registerFile.values[7] = kBase + 2;
  });
  runSkippingFaults(pair);
}

// A loop whose branch skips the first of two moves to the floating-point
// unit, which is off (CPACR clear): each move faults, and the handler
// steps past it.  The access of the move past the branch is tested there
// on every way to it.
TEST_P(SimulatorBlockCompiler, BranchesPastTheFirstFloatingPointAccessMatch)
{
  const MachineKind &kind = GetParam();
  if (!kind.fpu)
    GTEST_SKIP() << "no floating-point unit";
  // eors r3, r5; cmp r3, #0; beq (past the next); vmov s0, r1;
  // vmov s1, r2; adds r0, #1; b (the start)
  std::vector<uint16_t> loop = {0x406B, 0x2B00, 0xD001, 0xEE00, 0x1A10, 0xEE00, 0x2A90, 0x3001};
  branchToStart(loop, 0xE000, 0x7FF);
  Machines pair(kind, true);
  constexpr uint32_t kSkip = 0xE00u;
  pair.code(kStart, loop);
  // ldr r1, [sp, #24]; adds r1, #4; str r1, [sp, #24]; bx lr
  pair.code(kSkip, {0x9906, 0x3104, 0x9106, 0x4770});
  pair.writeWord(3 * 4, kSkip | 1); // HardFault
  pair.writeWord(6 * 4, kSkip | 1); // UsageFault
  pair.reset();
  pair.each([&](CM3BaseSimulator &m) {
    m.setSCS(CM3Simulator::CPACR, 0);
    m.registerFile.values[15] = kStart;
    m.registerFile.values[1] = 0x3F800000u;
    m.registerFile.values[2] = 0x40000000u;
    m.registerFile.values[3] = 0;
    m.registerFile.values[5] = 1;
  });
  runSkippingFaults(pair);
}

// A loop whose round leaves to the handlers before its flag setter and
// goes round on a conditional branch back: the flags the round before set
// are put at the way out only from the second round on, the first finding
// them as the block started.  The way out is a load from an address that
// EORS (which sets N and Z) makes unaligned every other round, before the
// load or after it; the fault stacks the flags, and its handler steps past
// the load.  In some rounds an operand of the setter moves by a constant
// step before the way out (a base written back, ADD.W of an immediate).
// In others the way out comes after the comparison, before its branch: the
// comparison has no code of its own, and its flags are owed from its
// registers.  Where the entries before the way out write the comparison's
// second register, the round saves its value at the comparison; where the
// round has two setters, the first one's flags are not those it leaves (the
// ways out before it have those of the last one again, unless the entries
// before them write its registers).
TEST_P(SimulatorBlockCompiler, RoundsLeavingBeforeOrAfterTheirFlagSetterMatch)
{
  const MachineKind &kind = GetParam();
  struct Round
  {
    const char *name;
    bool thumb2;
    std::vector<uint16_t> body; // (up to the branch back)
    uint32_t cond;
    uint16_t again; // (the setter's register set again past the loop)
    uint32_t r1 = 0, r7 = 40; // (r6: r1)
  };
  // ldr r2, [r4] (the way out); eors r4, r5; and each other way round.
  const uint16_t load = 0x6822, eors = 0x406C;
  const std::vector<uint16_t> stepR1 = {0xF851, 0x0F04}; // ldr.w r0, [r1, #4]!
  const std::vector<uint16_t> addR1 = {0xF101, 0x4180};  // add.w r1, r1, #0x40000000
  const auto join = [](std::initializer_list<std::vector<uint16_t>> parts) {
    std::vector<uint16_t> all;
    for (const auto &p : parts)
      all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const std::vector<Round> rounds = {
    // add r3, r6; cmp r3, r7; movs r3, #0
    {"load, EORS, ADD then CMP, BNE", false, {load, eors, 0x4433, 0x42BB}, 1, 0x2300},
    {"EORS, load, ADD then CMP, BCC", false, {eors, load, 0x4433, 0x42BB}, 3, 0x2300},
    // (The way out after the comparison, before its branch.)
    {"EORS, ADD, CMP, load, BNE", false, {eors, 0x4433, 0x42BB, load}, 1, 0x2300},
    {"EORS, ADD, CMP, load, BCC", false, {eors, 0x4433, 0x42BB, load}, 3, 0x2300},
    {"EORS, ADD, CMP, load, BGT", false, {eors, 0x4433, 0x42BB, load}, 12, 0x2300},
    // adds r2, r1, r6 (a first setter, whose flags differ from those of
    // the CMP, which the round leaves)
    {"load, EORS, ADDS, ADD then CMP, BNE", false, {load, eors, 0x198A, 0x4433, 0x42BB}, 1, 0x2300, 0xFFFFFFFFu},
    {"EORS, load, ADDS, ADD then CMP, BCC", false, {eors, load, 0x198A, 0x4433, 0x42BB}, 3, 0x2300, 0xFFFFFFFFu},
    // (The CMP's registers written before the way out: r7 by a MOV, r3 by
    // an ADD of a register.)
    {"MOV to r7, load, EORS, ADDS, MOV to r7, ADD then CMP, BNE", false,
     {0x4637, load, eors, 0x198A, 0x4647, 0x4433, 0x42BB}, 1, 0x2300, 0xFFFFFFFFu},
    {"ADD, load, EORS, ADDS, CMP, BNE", false, {0x4433, load, eors, 0x198A, 0x42BB}, 1, 0x2300, 0xFFFFFFFFu},
    // (A loop inside, whose round loads before its ADDS and CMP: movs r0,
    // #0; ldr r2, [r4]; adds r0, #4; cmp r0, #16; blo (the ldr).  It goes
    // round in the block at its start.)
    {"EORS, load, a loop of a load, ADDS and CMP, ADD then CMP, BNE", false,
     {eors, load, 0x2000, load, 0x3004, 0x2810, 0xD3FB, 0x4433, 0x42BB}, 1, 0x2300},
    // mov r7, r6 (before the way out); mov r7, r8 (40; after it): the
    // CMP's r7 is not the register's value at the way out
    {"EORS, MOV to r7, load, MOV to r7, ADD then CMP, BCC", false,
     {eors, 0x4637, load, 0x4647, 0x4433, 0x42BB}, 3, 0x2300},
    {"MOV to r7, load, EORS, MOV to r7, ADD then CMP, BNE", false,
     {0x4637, load, eors, 0x4647, 0x4433, 0x42BB}, 1, 0x2300},
    // cmp r3, #40
    {"EORS, ADD, CMP of an immediate, load, BNE", false, {eors, 0x4433, 0x2B28, load}, 1, 0x2300},
    {"EORS, ADD, CMP of an immediate, load, BCC", false, {eors, 0x4433, 0x2B28, load}, 3, 0x2300},
    // The same where r3 has no copy: r0, r1 and r9-r12 are used more
    // (add r9, r10; add r10, r9; add r11, r12; add r12, r11; add r0, r1;
    // add r1, r0, each twice), and add r0, r1 between CMP and BNE.
    {"EORS, load, ADDs of six other registers, ADD, CMP of an immediate, ADD, BNE", false,
     {eors, load, 0x44D1, 0x44CA, 0x44D1, 0x44CA, 0x44E3, 0x44DC, 0x44E3, 0x44DC, 0x4408, 0x4401, 0x4408, 0x4401,
      0x4433, 0x2B28, 0x4408},
     1, 0x2300},
    // subs r3, #3; movs r3, #200
    {"load, EORS, SUBS by 3, BNE (its result tested)", false, {load, eors, 0x3B03}, 1, 0x23C8},
    {"EORS, load, SUBS by 3, BHI", false, {eors, load, 0x3B03}, 8, 0x23C8},
    {"load, EORS, SUBS by 3, BPL", false, {load, eors, 0x3B03}, 5, 0x23C8},
    {"EORS, load, SUBS by 3, BGE", false, {eors, load, 0x3B03}, 10, 0x23C8},
    // cmp r1, r7 (or r7, r1); mov r1, r6; r1 a base in the data, or a
    // value that ADD.W steps by a quarter of the range, so that the flags
    // of each round differ from the next's
    {"base written back, EORS, load, CMP of it, BNE", true, join({stepR1, {eors, load, 0x42B9}}), 1, 0x4631,
     kBase + 0x100, kBase + 0x100 + 4 * 40},
    {"base written back, EORS, load, CMP with it, BHI", true, join({stepR1, {eors, load, 0x428F}}), 8, 0x4631,
     kBase + 0x100, kBase + 0x100 + 4 * 40},
    {"ADD.W, load, EORS, CMP of it, BNE", true, join({addR1, {load, eors, 0x42B9}}), 1, 0x4631, 0x10000000u,
     0x10000000u},
    {"ADD.W, EORS, load, CMP with it, BNE", true, join({addR1, {eors, load, 0x428F}}), 1, 0x4631, 0x10000000u,
     0x10000000u},
    {"ADD.W, EORS, load, CMP of it, BNE", true, join({addR1, {eors, load, 0x42B9}}), 1, 0x4631, 0x10000000u,
     0x10000000u},
  };
  for (const Round &r : rounds) {
    if (r.thumb2 && kind.architecture == v6M)
      continue;
    SCOPED_TRACE(r.name);
    std::vector<uint16_t> loop = r.body;
    branchToStart(loop, 0xD000 | (r.cond << 8), 0xFF); // b<cond> (the start)
    loop.push_back(r.again);
    branchToStart(loop, 0xE000, 0x7FF); // b (the start)
    Machines pair(kind, true);
    withSkippingFaults(pair, loop);
    pair.each([&](CM3BaseSimulator &m) {
      m.registerFile.values[15] = kStart;
      m.registerFile.values[1] = r.r1;
      m.registerFile.values[3] = 0;
      m.registerFile.values[4] = kBase;
      m.registerFile.values[5] = 2;
      m.registerFile.values[6] = r.thumb2 ? r.r1 : 1;
      m.registerFile.values[7] = r.r7;
      m.registerFile.values[8] = 40;
    });
    runSkippingFaults(pair);
  }
}

// A loop inside a block that leaves to the handlers at a load made
// unaligned every other round (EORS of its base with 2, UNALIGN_TRP set),
// before the round writes r3 again: r3's last write of the round before
// may have left its store out, and the way out stores it, as the fault
// that follows stacks it (and its handler steps past the load).  In a
// block that loops back to its start and in one that does not.
TEST_P(SimulatorBlockCompiler, LoopsInsideABlockLeavingAtAFaultMatch)
{
  const MachineKind &kind = GetParam();
  for (const bool startsAfterBranch : {false, true}) {
    SCOPED_TRACE(startsAfterBranch ? "after a branch" : "looping back");
    std::vector<uint16_t> code;
    if (startsAfterBranch)
      code.push_back(0xE7FF); // b.n to the next instruction
    // movs r1, #7; then eors r4, r5; ldr r2, [r4]; lsls r3, r2, #1;
    // adds r0, r0, r3; subs r1, #1; bne (the eors)
    code.insert(code.end(), {0x2107, 0x406C, 0x6822, 0x0053, 0x18C0, 0x3901, 0xD1F9});
    code.push_back(0x1836); // adds r6, r6, r0
    branchToStart(code, 0xE000, 0x7FF); // b (the start)
    Machines pair(kind, true);
    withSkippingFaults(pair, code);
    pair.each([&](CM3BaseSimulator &m) {
      m.registerFile.values[15] = kStart;
      m.registerFile.values[4] = kBase;
      m.registerFile.values[5] = 2;
    });
    runSkippingFaults(pair);
  }
}

// Runs of word loads and stores off one base register, whose first access
// tests every word of the run at once: r4 placed inside the data's RAM, with
// the run's last word on the RAM's last word, one word past it, and only its
// first word inside (and the run off SP past it alone); the same at the end
// of the RAM that holds the code (a window other than the one the code was
// compiled for); unaligned (which UNALIGN_TRP clear allows but on v6-M);
// and, last, with the run's last store on the loop's first instruction
// (rewriting "adds r0, #1" to "adds r0, #2").  Faulting loads and stores are
// stepped past by the fault's handler.  Between runs of every length the
// debugger moves r4 between two places, so that a run taken up inside an
// access run starts from another base.  Beside it a run off SP, and on
// Thumb-2 cores a run off r5 through its write-backs (pre- and
// post-indexed, a negative offset).
TEST_P(SimulatorBlockCompiler, RunsOfWordAccessesMatchWhereverTheirWordsLie)
{
  const MachineKind &kind = GetParam();
  constexpr uint32_t kSkip = 0xE00u, kCodeEnd = 0x1000u, kDataEnd = kDataBase + kDataSize;
  constexpr uint32_t kRewrite = 0x46C03002u; // adds r0, #2; mov r8, r8
  struct Body
  {
    const char *name;
    bool thumb2;
    std::vector<uint16_t> code;
    uint32_t span; // bytes from r4 the run touches
    bool rewrites; // its last store at r4 + 12 (r5)
  };
  const std::vector<Body> bodies = {
    // adds r0, #1; mov r8, r8; ldr r1, [r4]; ldr r2, [r4, #8];
    // adds r1, r1, r2; str r1, [r4, #4]; str r5, [r4, #12];
    // ldr r3, [r4, #12]; adds r6, r6, r3; str r6, [sp, #4];
    // ldr r7, [sp, #12]; adds r7, #1
    {"16-bit forms", false,
     {0x3001, 0x46C0, 0x6821, 0x68A2, 0x1889, 0x6061, 0x60E5, 0x68E3, 0x18F6, 0x9601, 0x9F03, 0x3701}, 16, true},
    // Two runs open at once, off r4 and SP by turns:
    // adds r0, #1; mov r8, r8; ldr r1, [r4]; ldr r2, [sp, #4];
    // ldr r3, [r4, #8]; str r1, [sp, #12]; adds r1, r1, r2;
    // str r1, [r4, #4]; ldr r7, [sp, #8]; str r5, [r4, #12];
    // adds r6, r6, r3; str r6, [sp]; adds r7, #1; str r7, [sp, #8]
    {"two bases by turns", false,
     {0x3001, 0x46C0, 0x6821, 0x9A01, 0x68A3, 0x9103, 0x1889, 0x6061, 0x9F02, 0x60E5, 0x18F6, 0x9600, 0x3701,
      0x9702},
     16, true},
    // The run off SP loading r4, which ends the run off r4 (the accesses
    // after it another run, 4 bytes on):
    // adds r0, #1; mov r8, r8; str r4, [sp, #12]; ldr r1, [r4];
    // ldr r2, [sp, #4]; ldr r3, [r4, #4]; adds r7, r4, #4;
    // str r7, [sp, #12]; ldr r4, [sp, #12]; ldr r6, [r4, #4];
    // str r6, [r4, #8]; ldr r5, [r4]; subs r4, #4
    {"one run loading the other's base", false,
     {0x3001, 0x46C0, 0x9403, 0x6821, 0x9A01, 0x6863, 0x1D27, 0x9703, 0x9C03, 0x6866, 0x60A6, 0x6825, 0x3C04}, 16,
     false},
    // adds r0, #1; mov r8, r8; mov r5, r4; ldr.w r1, [r5, #4]!;
    // ldr r2, [r5], #4; adds r1, r1, r2; str.w r1, [r5, #-8];
    // ldr.w r3, [r5, #8]; adds r6, r6, r3; str.w r6, [r5, #4]
    {"write-backs", true,
     {0x3001, 0x46C0, 0x4625, 0xF855, 0x1F04, 0xF855, 0x2B04, 0x1889, 0xF845, 0x1C08, 0xF8D5, 0x3008, 0x18F6, 0xF8C5,
      0x6004},
     20, false},
  };
  for (const Body &b : bodies) {
    if (b.thumb2 && kind.architecture == v6M)
      continue;
    SCOPED_TRACE(b.name);
    std::vector<uint16_t> loop = b.code;
    branchToStart(loop, 0xE000, 0x7FF); // b (the start)
    Machines pair(kind, true);
    pair.code(kStart, loop);
    // The fault's handler: the stacked PC past the faulting instruction
    // (16 or 32 bits).  ldr r1, [sp, #24]; ldrh r2, [r1]; lsrs r2, r2, #11;
    // cmp r2, #0x1D; bcc (one on); adds r1, #2; adds r1, #2;
    // str r1, [sp, #24]; bx lr
    pair.code(kSkip, {0x9906, 0x880A, 0x0AD2, 0x2A1D, 0xD300, 0x3102, 0x3102, 0x9106, 0x4770});
    pair.writeWord(3 * 4, kSkip | 1); // HardFault
    // (Words that differ from place to place.)
    for (uint32_t a = kBase; a < kBase + 0x300; a += 4)
      pair.writeWord(a, a * 0x9E3779B9u);
    for (uint32_t a = kDataEnd - 0x40; a < kDataEnd; a += 4)
      pair.writeWord(a, a * 0x9E3779B9u);
    for (uint32_t a = kCodeEnd - 0x40; a < kCodeEnd; a += 4)
      pair.writeWord(a, a * 0x7F4A7C15u);
    pair.reset();
    pair.each([&](CM3BaseSimulator &m) {
      uint32_t *r = m.registerFile.values;
      r[15] = kStart;
      r[4] = kBase + 0x100;
      r[5] = kRewrite;
      m.stopOnMemoryError = 0;
    });
    for (uint32_t n = 0; n < 200; ++n)
      ASSERT_EQ(pair.run(1 + (n * 7) % 41), "") << "run " << n;
#if defined(__x86_64__) && defined(__linux__)
    ASSERT_GT(pair.machine[0]->compiledBlocks(), 0u);
#endif
    // (sp: where the run off SP lies, its last word at sp + 12.)
    struct Place
    {
      const char *name;
      uint32_t r4, other;
      uint32_t sp = kStackTop;
    };
    const Place places[] = {
      {"inside the data's RAM", kBase + 0x200, kBase + 0x100},
      {"the last word on the RAM's last", kDataEnd - b.span, kBase + 0x100, kDataEnd - 16},
      {"the last word past the RAM", kDataEnd - b.span + 4, kDataEnd - b.span, kDataEnd - 12},
      {"the run off SP past the RAM", kBase + 0x200, kBase + 0x100, kDataEnd - 12},
      {"only the first word in the RAM", kDataEnd - 4, kBase + 0x100},
      {"the last word on the code's RAM's last", kCodeEnd - b.span, kCodeEnd - b.span - 0x20},
      {"the last word past the code's RAM", kCodeEnd - b.span + 4, kCodeEnd - b.span},
      {"the first words below the data's RAM", kDataBase - 8, kBase + 0x100},
      // (Allowed on the cores with UNALIGN_TRP, clear here; a fault on v6-M.)
      {"unaligned inside the data's RAM", kBase + 0x202, kBase + 0x101},
      {"unaligned, the last word past the RAM", kDataEnd - b.span + 2, kBase + 0x103},
      {"unaligned, the last word past the code's RAM", kCodeEnd - b.span + 1, kCodeEnd - b.span - 0x1E},
    };
    for (const Place &p : places) {
      SCOPED_TRACE(p.name);
      pair.each([&](CM3BaseSimulator &m) { m.registerFile.values[13] = p.sp; });
      for (uint32_t n = 0; n < 300; ++n) {
        if (n % 3 == 0) {
          const uint32_t r4 = n % 2 ? p.other : p.r4;
          pair.each([&](CM3BaseSimulator &m) { m.registerFile.values[4] = r4; });
        }
        ASSERT_EQ(pair.run(n % 5 ? 1 + (n * 7) % 41 : 150), "") << "run " << n;
      }
    }
    if (!b.rewrites)
      continue;
    // The last store on the loop's first instruction, the others below it
    // (where the handlers run the rest of the block, which a run may stop
    // in and the next one take up in the code, r4 moved between).
    SCOPED_TRACE("the last store on the code");
    pair.each([&](CM3BaseSimulator &m) { m.registerFile.values[13] = kStackTop; });
    const uint32_t before = pair.machine[0]->registerFile.values[0];
    for (uint32_t n = 0; n < 600; ++n) {
      if (n % 3 == 0) {
        const uint32_t r4 = n % 2 ? kBase + 0x100 : kStart - 12;
        pair.each([&](CM3BaseSimulator &m) { m.registerFile.values[4] = r4; });
      }
      ASSERT_EQ(pair.run(n % 5 ? 1 + (n * 7) % 41 : 150), "") << "run " << n;
    }
    const uint32_t after = pair.machine[0]->registerFile.values[0];
    // (Some 2 * 12000 / 13 once "adds r0, #2" runs.)
    EXPECT_GT(after - before, 12000u / 13u * 3u / 2u) << "adds r0, #2 did not run";
  }
}

// The compiled code keeps N and Z in one word, which cannot hold both set.
// A loop sets all sixteen NZCV values by turns from a register (MSR APSR,
// and on a machine with the unit VMSR FPSCR and VMRS APSR_nzcv as well),
// reads them with MRS and branches on every condition: the rounds with N
// and Z both set leave the compiled code at their MSR (or VMRS), and the
// blocks after them start in the handlers until the flags are set again.
TEST_P(SimulatorBlockCompiler, StatusWordsWithNAndZBothSetMatch)
{
  const MachineKind &kind = GetParam();
  for (bool throughTheUnit : {false, true}) {
    if (throughTheUnit && !kind.fpu)
      continue;
    SCOPED_TRACE(throughTheUnit ? "VMRS APSR_nzcv" : "MSR APSR");
    std::vector<uint16_t> loop = {0xF381, 0x8800}; // msr APSR_nzcvq, r1
    if (throughTheUnit) {
      // vmsr fpscr, r1; vmrs APSR_nzcv, fpscr (after an MSR of other flags)
      loop = {0xF384, 0x8800, 0xEEE1, 0x1A10, 0xEEF1, 0xFA10}; // (msr APSR_nzcvq, r4)
    }
    loop.insert(loop.end(), {0xF3EF, 0x8200, 0x4416}); // mrs r2, APSR; add r6, r2
    // Each condition but AL over one add (add r5, r7 or add r5, r5, which
    // leave the flags).
    for (uint32_t cond = 0; cond < 14; ++cond)
      loop.insert(loop.end(), {uint16_t(0xD000 | (cond << 8)), uint16_t(cond & 1 ? 0x442D : 0x443D)});
    // adds r1, r1, r3 (the next NZCV); subs r0, #1; bne (the start);
    // movs r0, #200; b (the start)
    loop.insert(loop.end(), {0x18C9, 0x3801});
    branchToStart(loop, 0xD100, 0xFF);
    loop.push_back(0x20C8);
    branchToStart(loop, 0xE000, 0x7FF);
    Machines pair(kind, true);
    pair.code(kStart, loop);
    pair.reset();
    pair.each([&](CM3BaseSimulator &m) {
      m.registerFile.values[15] = kStart;
      m.registerFile.values[0] = 200;
      m.registerFile.values[1] = 0;
      m.registerFile.values[3] = 0x50000000u; // (5 steps the top nibble through all 16)
      m.registerFile.values[4] = 0x30000000u;
      m.registerFile.values[7] = 1;
      if (throughTheUnit) {
        enableTheUnit(m);
        m.registerFile.values[19] |= 0x04000000u; // CONTROL.FPCA
      }
    });
    for (int i = 0; i < 120; ++i)
      ASSERT_EQ(pair.run(11 + 29 * (i % 7)), "") << "run " << i;
    EXPECT_GT(pair.machine[0]->compiledBlocks(), 0u);
  }
}

// Conditional branches one after another on the flags of one comparison
// (or addition): the later ones test the host's flags where the earlier
// ones' ways past lead to them, the deferred flags where a run is taken up
// at an earlier one (after the debugger wrote the registers, too);
// conditions the host's flags of an addition cannot give (HI after CMN)
// test the deferred flags throughout.  The flags are owed to a later
// setter in the first three groups and put at once in the last.
TEST_P(SimulatorBlockCompiler, ConditionalBranchesOneAfterAnotherMatch)
{
  const MachineKind &kind = GetParam();
  // adds r0, r0, r1; eors r2, r1; subs r3, r3, r0; lsls r1, r1, #3;
  // adds r1, r1, r2; then
  //   cmp r0, r3; beq 1f; bge 2f; 1: adds r2, #1
  //   2: bhi 3f; bcc 3f; bvs 3f; adds r4, #1
  //   3: cmn r0, r1; bcs 4f; bhi 4f; beq 4f; adds r4, #2
  //   4: cmp r2, r7; bcs 5f; blt 5f; add r4, r7; 5:
  const std::vector<std::vector<uint16_t>> body = {
    {0x1840}, {0x404A}, {0x1A1B}, {0x00C9}, {0x1889}, {0x4298}, {0xD000}, {0xDA00}, {0x3201}, {0xD802}, {0xD301},
    {0xD600}, {0x3401}, {0x42C8}, {0xD202}, {0xD801}, {0xD000}, {0x3402}, {0x42BA}, {0xD201}, {0xDB00}, {0x443C},
  };
  const std::vector<LoopCase> cases = {
    {"alone", {}},
    {"PendSV between runs", {}, 0, pendSVBetweenRuns},
  };
  runLoopCases(kind, body, cases, kSeed + 45);
}

// The 16-bit logical operations with rm from its copy, from the file and
// the same as rd; shifts by an immediate beside the register eax holds
// (the message schedule of SHA-256) and beside another register, and
// operands with no shift, with their carry read after and not;
// loads of literals at aligned addresses and at unaligned ones (which
// fault with UNALIGN_TRP set).
TEST_P(SimulatorBlockCompiler, LogicalOperandsShiftsAndLiteralsMatch)
{
  const MachineKind &kind = GetParam();
  if (kind.architecture == v6M)
    GTEST_SKIP() << "no 32-bit data processing";
  const std::vector<std::vector<uint16_t>> body = {
    {0x4048}, // eors r0, r1
    {0x4008}, // ands r0, r1
    {0x4310}, // orrs r0, r2
    {0x4059}, // eors r1, r3
    {0x4012}, // ands r2, r2
    {0x4224}, // tst r4, r4
    {0x401C}, // ands r4, r3
    {0x4060}, // eors r0, r4
    {0x4300}, // orrs r0, r0
    {0x4219}, // tst r1, r3
    shifted(opORR, 0, 3, 15, 0, ROR, 17), // mov.w r3, r0, ror #17
    shifted(opEOR, 0, 3, 3, 1, LSR, 10),  // eor.w r3, r3, r1, lsr #10 (r3 just written)
    shifted(opADD, 0, 3, 3, 2, LSL, 3),   // add.w r3, r3, r2, lsl #3
    shifted(opAND, 0, 3, 3, 4, ASR, 31),  // and.w r3, r3, r4, asr #31
    shifted(opORR, 0, 3, 3, 3, LSR, 1),   // orr.w r3, r3, r3, lsr #1
    shifted(opEOR, 0, 3, 3, 0, LSR, 0),   // eor.w r3, r3, r0, lsr #32
    shifted(opEOR, 0, 3, 3, 0, ASR, 0),   // eor.w r3, r3, r0, asr #32
    shifted(opBIC, 0, 4, 2, 1, LSL, 0),   // bic.w r4, r2, r1
    shifted(opSUB, 0, 9, 8, 1, LSR, 3),   // sub.w r9, r8, r1, lsr #3
    shifted(opRSB, 0, 8, 4, 2, ASR, 7),   // rsb.w r8, r4, r2, asr #7
    shifted(opORN, 0, 11, 10, 8, LSL, 4), // orn.w r11, r10, r8, lsl #4
    shifted(opSBC, 0, 3, 3, 11, LSR, 9),  // sbc.w r3, r3, r11, lsr #9
    shifted(opORN, 0, 10, 15, 9, LSL, 2), // mvn.w r10, r9, lsl #2
    shifted(opADC, 0, 2, 2, 12, ASR, 1),  // adc.w r2, r2, r12, asr #1
    shifted(opSUB, 1, 12, 12, 4, LSL, 0), // subs.w r12, r12, r4
    {0x4804},                             // ldr r0, [pc, #16]
    {0xF8DF, 0x4100},                     // ldr.w r4, [pc, #256]
    {0x4418},                             // add r0, r3
  };
  const std::vector<LoopCase> cases = {
    {"no flags", {}},
    // (r3 written just before each: eax holds it.)
    {"EORS with LSR, ADC reads its carry",
     {shifted(opORR, 0, 3, 15, 0, ROR, 9), shifted(opEOR, 1, 3, 3, 1, LSR, 3), {0xF142, 0x0200}}},
    {"ANDS with LSL, BCS reads its carry",
     {shifted(opORR, 0, 3, 15, 0, ROR, 9), shifted(opAND, 1, 3, 3, 2, LSL, 9), {0xD200}, {0x3201}}},
    {"ORRS with ASR, its carry seen at the block's end only",
     {shifted(opORR, 0, 3, 15, 0, ROR, 9), shifted(opORR, 1, 3, 3, 4, ASR, 5)}},
    {"EORS with LSR, its carry replaced by ADDS",
     {shifted(opORR, 0, 3, 15, 0, ROR, 9), shifted(opEOR, 1, 3, 3, 1, LSR, 7), {0x1889}}},
    {"BICS with LSR, ADC reads its carry", {shifted(opBIC, 1, 4, 2, 1, LSR, 3), {0xF142, 0x0200}}},
    {"ORNS with LSL, its carry seen at the block's end only", {shifted(opORN, 1, 11, 10, 8, LSL, 5)}},
    {"MVNS with ASR, BCS reads its carry", {shifted(opORN, 1, 10, 15, 9, ASR, 2), {0xD200}, {0x3201}}},
    {"a literal at an unaligned address", {{0xF8DF, 0x1102}}},                            // ldr.w r1, [pc, #258]
    {"a literal at an unaligned address, UNALIGN_TRP set", {{0xF8DF, 0x1102}}, true},
    {"a literal at an aligned address, UNALIGN_TRP set", {{0xF8DF, 0x1104}}, true},
  };
  runLoopCases(kind, body, cases, kSeed + 42);
}

// Runs whose budgets end inside an IT block go on in the block's code from
// the instruction they stopped before, in the IT state and with the record
// (inITBlock, condition) the stopped run left: IT blocks of four
// instructions that set the flags only outside one, a compare inside the
// block that the conditions after it read, loads and stores inside one
// (one load leaving the windows every other round), the floating-point
// unit's operations inside one, cut before every instruction, with an
// interrupt, SysTick or the debugger between runs.  The compiled machine,
// the handlers and the processor's own steps agree.
TEST_P(SimulatorBlockCompiler, RunsGoingOnInsideITBlocksMatch)
{
  const MachineKind &kind = GetParam();
  if (kind.architecture == v6M)
    GTEST_SKIP() << "no IT on v6-M";
  struct Program
  {
    const char *name;
    std::vector<uint16_t> code;
    bool fpu; // only on a machine with the unit
    uint32_t longest = 37; // the runs' longest budget
  };
  // A block as long as blocks get, ending inside an IT block, whose next
  // instruction is also reached from outside the IT block (a block of its
  // own, compiled):
  // loop: adds r0, #1; lsls r5, r0, #31; 58 times add r1, r0; itttt ne;
  //   addne r2, r2, r0; lslne r3, r2, #1; movne r4, #7 (the block's end);
  // mid: subne r2, #3; cmp r3, r2; lsls r6, r0, #30; bpl loop; adds r0, #1;
  //   b mid
  std::vector<uint16_t> longBlock = {0x3001, 0x07C5};
  longBlock.insert(longBlock.end(), 58, 0x4401);
  for (uint16_t h : {0xBF1F, 0x1812, 0x0053, 0x2407, 0x3A03, 0x4293, 0x0786, 0xD5BB, 0x3001, 0xE7F9})
    longBlock.push_back(h);
  const Program programs[] = {
    // loop: adds r0, #1; lsls r1, r0, #30; itttt ne; addne r2, r2, r0;
    //   lslne r3, r2, #1; movne r4, #7; subne r2, #3; cmp r3, r2;
    //   itete hi; addhi r1, r1, r3; cmpls r1, r3; eorhi r3, r2; subls r3, #5;
    //   str r3, [r7]; ldr r4, [r7]; adds r2, r2, r4; b loop
    {"flags kept and a compare inside IT blocks",
     {0x3001, 0x0781, 0xBF1F, 0x1812, 0x0053, 0x2407, 0x3A03, 0x4293, 0xBF8B, 0x18C9, 0x4299, 0x4053, 0x3B05,
      0x603B, 0x683C, 0x1912, 0xE7EE},
     false},
    // loop: adds r0, #1; and.w r5, r0, #4; lsls r5, r5, #27; tst.w r0, #3;
    //   ittee eq; ldreq r1, [r6]; addeq r1, r1, r0; strne r0, [r7, #8];
    //   ldrne r1, [r7, #8]; adds r3, r3, r1; cmp r0, r3; ite cc; addcc r2, #1;
    //   bcs loop; b loop
    // (r6 is CPUID, which no window shows: the load leaves the code.)
    {"loads and stores inside IT blocks, one ending in a branch",
     {0x3001, 0xF000, 0x0504, 0x06ED, 0xF010, 0x0F03, 0xBF07, 0x6831, 0x1809, 0x60B8, 0x68B9, 0x185B, 0x4298,
      0xBF34, 0x3201, 0xE7EF, 0xE7EE},
     false},
    // loop: adds r0, #1; vmov s0, r0; vcvt.f32.s32 s0, s0; vcmp.f32 s0, s1;
    //   vmrs APSR_nzcv, fpscr; itte gt; vaddgt.f32 s1, s1, s0; vmovgt r1, s1;
    //   vsuble.f32 s1, s1, s2; vstr s1, [r7]; ldr r2, [r7]; eors r3, r2; b loop
    {"floating-point operations inside an IT block",
     {0x3001, 0xEE00, 0x0A10, 0xEEB8, 0x0AC0, 0xEEB4, 0x0A60, 0xEEF1, 0xFA10, 0xBFC6, 0xEE70, 0x0A80, 0xEE10,
      0x1A90, 0xEE70, 0x0AC1, 0xEDC7, 0x0A00, 0x683A, 0x4053, 0xE7EA},
     true},
    // (Budgets up to twice the loop: the whole block runs, and the code
    // must not go on into the block made at the IT block's next
    // instruction.)
    {"a block ending inside an IT block", longBlock, false, 151},
  };
  enum Between { nothing, pendSV, sysTick, debuggerReadsPSR, debuggerClearsIT };
  const struct
  {
    const char *name;
    Between between;
  } betweens[] = {
    {"nothing between runs", nothing},
    {"PendSV made pending between runs", pendSV},
    {"SysTick counting", sysTick},
    {"the debugger reading and writing back xPSR between runs", debuggerReadsPSR},
    // (The rest of the IT block then runs as instructions outside one.)
    {"the debugger clearing ITSTATE between runs", debuggerClearsIT},
  };
  for (const Program &p : programs) {
    if (p.fpu && !kind.fpu)
      continue;
    for (const auto &b : betweens) {
      SCOPED_TRACE(std::string(p.name) + ", " + b.name);
      Machines pair(kind, true);
      pair.code(kStart, p.code);
      pair.reset();
      pair.each([&](CM3BaseSimulator &m) {
        uint32_t *r = m.registerFile.values;
        r[15] = kStart;
        r[0] = r[1] = r[2] = r[3] = 0;
        r[6] = 0xE000ED00u; // CPUID
        r[7] = kBase;
        m.stopOnMemoryError = 0;
        if (p.fpu) {
          m.setSCS(CM3Simulator::CPACR, 0x00F00000u);
          m.setSingleRegister(1, 10.0f);
          m.setSingleRegister(2, 1.5f);
        }
        if (b.between == sysTick)
          startSysTick(m, 23);
      });
      uint32_t insideIT = 0;
      for (uint32_t n = 0; n < 1500; ++n) {
        // (37 lengths: with the loops' 13 to 17 steps, every cut position.)
        ASSERT_EQ(pair.run(1 + n % p.longest), "") << "run " << n;
        ASSERT_EQ(itRecordDifference(pair), "") << "run " << n;
        if (pair.machine[0]->registerFile.values[16] & 0x0600FC00u)
          ++insideIT;
        switch (b.between) {
        case pendSV:
          pendSVEvery(pair, n, 5);
          break;
        case debuggerReadsPSR:
        case debuggerClearsIT: {
          const bool clear = b.between == debuggerClearsIT && n % 3 == 2;
          debuggerRewritesXPSR(pair, n, [clear](uint32_t psr) { return clear ? psr & ~0x0600FC00u : psr; });
          break;
        }
        default:
          break;
        }
      }
      expectITLoopRan(pair, insideIT, 50, 300);
    }
  }
}

// Code going on from block to block after the buffer was filled and
// started again: two blocks compiled before everything else (their code at
// the buffer's start), then a block written anew again and again by the
// debugger (each version compiled) until the buffer is full; once it starts
// again, the first of the two is compiled anew before the second, and its
// code must not go on into the second one's code of the time before (by
// then other code).
TEST(SimulatorBlockCompilerBuffer, CodeGoingOnIntoABlockAfterTheBufferStartedAgain)
{
  Machines pair(kMachines[1]);
  // 0x400: 30 times adds r3, #1 (the first one's immediate the version); b 0x440
  // 0x440: adds r0, #1; b 0x444
  // 0x444: add r1, r0; b 0x400
  std::vector<uint16_t> code(30, 0x3301);
  for (uint16_t h : {0xE000, 0x3001, 0xE7FF, 0x4401, 0xE7DB})
    code.push_back(h);
  pair.code(kStart, code);
  pair.reset();
  pair.each([&](CM3BaseSimulator &m) { m.registerFile.values[15] = kStart + 0x40; });
  // (About 3.7 KB of code each version: 2500 fill the 8 MB buffer.)
  const int versions = 2700;
  for (int version = 0; version < versions; ++version) {
    const uint8_t adds[2] = {uint8_t(version), 0x33};
    pair.each([&](CM3BaseSimulator &m) { m.debugWriteMemory(kStart, 2, adds); });
    for (int i = 0; i < 40; ++i)
      ASSERT_EQ(pair.run(97), "") << "version " << version << ", run " << i;
  }
#if defined(__x86_64__) && defined(__linux__)
  EXPECT_GE(pair.machine[0]->compiledBlocks(), uint32_t(versions));
#endif
}

// Runs the pair (whose compiler logs at most limit links to be cleared at
// once) 30 times a version for 39 versions, each run of the given steps,
// the ADDS (immediate) halfword at address given the version times scale
// as its immediate between versions; the compiler must be at work.
void runRewritingAdds(Machines &pair, uint32_t limit, uint32_t steps, uint32_t address, uint8_t opcode,
                      int scale)
{
  for (int version = 1; version < 40; ++version) {
    for (int i = 0; i < 30; ++i)
      ASSERT_EQ(pair.run(steps), "") << "log of " << limit << ", version " << version << ", run " << i;
    const uint8_t adds[2] = {uint8_t(version * scale), opcode};
    pair.each([&](CM3BaseSimulator &m) { m.debugWriteMemory(address, 2, adds); });
  }
#if defined(__x86_64__) && defined(__linux__)
  EXPECT_GE(pair.machine[0]->compiledBlocks(), 40u) << "log of " << limit;
#endif
}

// Blocks going on into a function through their links, the function's
// code rewritten between runs: every run must go on into the function as
// it now stands, however many links the compiler logs to be cleared (with
// one or two, the log fills at once and every link is cleared).
TEST(SimulatorBlockCompilerBuffer, LinksIntoCodeRewrittenSinceAreNeverTaken)
{
  for (const uint32_t limit : {0u, 1u, 2u}) {
    Machines pair(kMachines[1]);
    pair.each([&](CM3BaseSimulator &m) { m.compiledLinkLogLimit = limit; });
    // 0x400: bl 0x440; bl 0x440; adds r0, #1; b 0x400
    // 0x440: adds r1, #version; bx lr
    pair.code(kStart, {0xF000, 0xF81E, 0xF000, 0xF81C, 0x3001, 0xE7F9});
    pair.code(kStart + 0x40, {0x3100, 0x4770});
    pair.reset();
    pair.each([&](CM3BaseSimulator &m) { m.registerFile.values[15] = kStart; });
    runRewritingAdds(pair, limit, 89, kStart + 0x40, 0x31, 3);
  }
}

// Two functions returning by turns to one caller, whose code is rewritten
// between runs: the second return there finds its way through the target
// link the first one left, and the link it takes from it must be cleared
// with the rest once the caller's code changes.
TEST(SimulatorBlockCompilerBuffer, ReturnsIntoCodeRewrittenSinceNeverTakeAStaleLink)
{
  for (const uint32_t limit : {0u, 1u}) {
    Machines pair(kMachines[1]);
    pair.each([&](CM3BaseSimulator &m) { m.compiledLinkLogLimit = limit; });
    // 0x400: eors r4, r6; beq 0x408; mov lr, r5; b 0x460
    // 0x408: bl 0x440
    // 0x40C: adds r0, #version; b 0x400 (where both functions return)
    // 0x440: adds r1, #1; bx lr
    // 0x460: adds r2, #1; bx lr
    pair.code(kStart, {0x4074, 0xD001, 0x46AE, 0xE02B, 0xF000, 0xF81A, 0x3000, 0xE7F7});
    pair.code(kStart + 0x40, {0x3101, 0x4770});
    pair.code(kStart + 0x60, {0x3201, 0x4770});
    pair.reset();
    pair.each([&](CM3BaseSimulator &m) {
      m.registerFile.values[15] = kStart;
      m.registerFile.values[4] = 0;
      m.registerFile.values[5] = kStart + 0xD;
      m.registerFile.values[6] = 1;
    });
    runRewritingAdds(pair, limit, 83, kStart + 0xC, 0x30, 5);
  }
}

// Exits to address 0, whose place in the runner's table is the first, from
// code rewritten between runs: the target links that nothing made yet (the
// host's zero pages, once all of them are cleared as well) must not be taken
// for a link made to address 0.
TEST(SimulatorBlockCompilerBuffer, ExitsToAddressZeroTakeNoLinkNeverMade)
{
  for (const uint32_t limit : {100u, 1u}) {
    Machines pair(kMachines[1]);
    pair.each([&](CM3BaseSimulator &m) { m.compiledLinkLogLimit = limit; });
    // 0x000: adds r1, #version; bx r5 (0x400)
    // 0x400: adds r0, #1; bx r4 (0x000)
    pair.code(0, {0x3100, 0x4728});
    pair.code(kStart, {0x3001, 0x4720});
    pair.reset();
    pair.each([&](CM3BaseSimulator &m) {
      m.registerFile.values[15] = kStart;
      m.registerFile.values[4] = 1;
      m.registerFile.values[5] = kStart | 1;
    });
    runRewritingAdds(pair, limit, 89, 0, 0x31, 3);
    EXPECT_GT(pair.machine[0]->registerFile.values[0], 30u * 39u * 89u / 4u) << "log of " << limit;
  }
}

// Two blocks whose addresses share a place in the runner's table: the hot
// one is compiled and stands there when the code goes on from a block to
// the other one now and then (at a branch's known target, or a return to
// the address in LR); the code must leave it to the runner then (which
// makes the other block there), not go on into the hot one.
TEST_P(SimulatorBlockCompiler, BlocksSharingAPlaceInTheTableMatch)
{
  const MachineKind &kind = GetParam();
  if (kind.architecture == v6M)
    GTEST_SKIP() << "no BNE.W, BEQ.W on v6-M";
  struct Piece
  {
    uint32_t address;
    std::vector<uint16_t> code;
  };
  struct Case
  {
    const char *name;
    std::vector<Piece> pieces;
    int rare; // the register the rare path adds 1 to
  };
  const Case cases[] = {
    // 0x400: adds r0, #1; lsls r4, r0, #25; beq.w 0x1600; b 0x600
    // 0x600: adds r1, r1, r0; b 0x400
    // 0x1600: adds r2, #1; b.w 0x400
    {"a branch to 0x1600 beside the hot block at 0x600",
     {{kStart, {0x3001, 0x0644, 0xF001, 0x80FC, 0xE0FA}}, {0x600, {0x1809, 0xE6FD}}, {0x1600, {0x3201, 0xF7FE, 0xBEFD}}},
     2},
    // 0x400: adds r0, #1; lsls r4, r0, #25; bne.w 0x500; bl 0x140c;
    //   adds r3, #1; b 0x400
    // 0x500: bl 0x140c; adds r1, r1, r0; b 0x400
    // 0x140c: adds r2, #1; bx lr (its return to 0x40c now and then)
    {"a return to 0x40c from the hot block at 0x140c",
     {{kStart, {0x3001, 0x0644, 0xF040, 0x807C, 0xF001, 0xF800, 0x3301, 0xE7F7}},
      {0x500, {0xF000, 0xFF84, 0x1809, 0xE77B}},
      {0x140C, {0x3201, 0x4770}}},
     3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Machines pair(kind, true, {"RAM", "0x0", "0x4000", "RAM", "0x20000000", "0x2000"});
    for (const Piece &piece : c.pieces)
      pair.code(piece.address, piece.code);
    pair.reset();
    pair.each([&](CM3BaseSimulator &m) {
      uint32_t *r = m.registerFile.values;
      r[15] = kStart;
      r[0] = r[1] = r[2] = r[3] = 0;
    });
    for (uint32_t n = 0; n < 600; ++n)
      ASSERT_EQ(pair.run(n % 3 ? 300 : 1 + (n * 7) % 97), "") << "run " << n;
    // (The rare path ran again and again.)
    EXPECT_GT(pair.machine[0]->registerFile.values[c.rare], 50u);
#if defined(__x86_64__) && defined(__linux__)
    EXPECT_GT(pair.machine[0]->compiledBlocks(), 0u);
#endif
  }
}

// A return whose link the budget misses (it holds too few steps for the
// block returned to) looks its way on up by PC.  The steps that block
// needs (its 6 entries and the 2 before the return) are the address of
// another block, which a jump to the address in r5 goes on into: the
// return must not go on there.
TEST_P(SimulatorBlockCompiler, AReturnShortOfStepsFindsItsWayOnByPC)
{
  const MachineKind &kind = GetParam();
  Machines pair(kind, true, {"RAM", "0x0", "0x4000", "RAM", "0x20000000", "0x2000"});
  // 0x400: bl 0x500
  // 0x404: adds r0, #1; adds r3, #1; adds r4, #1; adds r6, #1; adds r7, #1;
  //   bx r5 (0x8)
  // 0x008: adds r1, #1; b 0x400
  // 0x500: adds r2, #1; bx lr
  pair.code(kStart, {0xF000, 0xF87E, 0x3001, 0x3301, 0x3401, 0x3601, 0x3701, 0x4728});
  pair.code(0x8, {0x3101, 0xE1F9});
  pair.code(0x500, {0x3201, 0x4770});
  pair.reset();
  pair.each([&](CM3BaseSimulator &m) {
    uint32_t *r = m.registerFile.values;
    r[15] = kStart;
    r[0] = r[1] = r[2] = r[3] = r[4] = r[6] = r[7] = 0;
    r[5] = 0x8 | 1;
  });
  for (uint32_t n = 0; n < 600; ++n)
    ASSERT_EQ(pair.run(n % 2 ? 400 : 1 + (n * 7) % 23), "") << "run " << n;
  EXPECT_GT(pair.machine[0]->registerFile.values[1], 500u);
#if defined(__x86_64__) && defined(__linux__)
  EXPECT_GT(pair.machine[0]->compiledBlocks(), 2u);
#endif
}

// A function called by turns from three places in a loop: its return, by
// BX LR and by POP {PC}, goes on into each caller in turn, by the link the
// exit made last or by PC's place in the table, with budgets that end in
// the callers too.
TEST_P(SimulatorBlockCompiler, AReturnToOneOfThreeCallersGoesOnIntoEach)
{
  const MachineKind &kind = GetParam();
  // 0x400: bl 0x500; adds r0, #1; bl 0x500; adds r3, #1; bl 0x500;
  //   adds r4, #1; b 0x400
  const std::vector<uint16_t> caller = {0xF000, 0xF87E, 0x3001, 0xF000, 0xF87B, 0x3301,
                                        0xF000, 0xF878, 0x3401, 0xE7F5};
  const struct
  {
    const char *name;
    std::vector<uint16_t> function;
  } cases[] = {
    {"adds r2, #1; bx lr", {0x3201, 0x4770}},
    {"push {lr}; adds r2, #1; pop {pc}", {0xB500, 0x3201, 0xBD00}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Machines pair(kind, true, {"RAM", "0x0", "0x4000", "RAM", "0x20000000", "0x2000"});
    pair.code(kStart, caller);
    pair.code(0x500, c.function);
    pair.reset();
    pair.each([&](CM3BaseSimulator &m) {
      uint32_t *r = m.registerFile.values;
      r[15] = kStart;
      r[0] = r[2] = r[3] = r[4] = 0;
      r[13] = 0x20001000;
    });
    for (uint32_t n = 0; n < 900; ++n)
      ASSERT_EQ(pair.run(n % 3 ? 300 : 1 + (n * 7) % 29), "") << "run " << n;
    const uint32_t *r = pair.machine[0]->registerFile.values;
    EXPECT_GT(r[4], 500u);
    // (Each caller's count at most one behind the one before it, and every
    // call counted in r2, the last perhaps before its caller's count.)
    EXPECT_LE(r[0] - r[3], 1u);
    EXPECT_LE(r[3] - r[4], 1u);
    EXPECT_LE(r[2] - (r[0] + r[3] + r[4]), 1u);
#if defined(__x86_64__) && defined(__linux__)
    EXPECT_GT(pair.machine[0]->compiledBlocks(), 2u);
#endif
  }
}

namespace {

// op s rd, rn, #<modified immediate imm12> (Thumb-2 data processing with an
// immediate; rn 15: MOV, MVN).
std::vector<uint16_t> immediate(uint32_t op, uint32_t s, uint32_t rd, uint32_t rn, uint32_t imm12)
{
  return {uint16_t(0xF000 | ((imm12 >> 11) << 10) | (op << 5) | (s << 4) | rn),
          uint16_t((((imm12 >> 8) & 7) << 12) | (rd << 8) | (imm12 & 0xFF))};
}
// sbfx / ubfx rd, rn, #lsb, #width
std::vector<uint16_t> extract(bool isSigned, uint32_t rd, uint32_t rn, uint32_t lsb, uint32_t width)
{
  return {uint16_t((isSigned ? 0xF340 : 0xF3C0) | rn),
          uint16_t(((lsb >> 2) << 12) | (rd << 8) | ((lsb & 3) << 6) | (width - 1))};
}

} // namespace

// Results made straight in the host copies of r1-r5 (the loop's most used
// registers, so they have copies; r6-r9 have none), and in eax beside
// them for rd without a copy and the compares: each operation with rd
// the same as rn, as rm, as both and as neither, its other operands from
// copies and from the file, by a 16-bit and a 32-bit encoding, of an
// immediate, a register and a shifted register, moves and bit fields of
// every edge width; then flags read by ADC, conditional branches and an IT
// block, an IT block of such operations, a fault after them, PendSV and
// SysTick between and inside runs.
TEST_P(SimulatorBlockCompiler, ResultsInRegisterCopiesMatch)
{
  const MachineKind &kind = GetParam();
  if (kind.architecture == v6M)
    GTEST_SKIP() << "no 32-bit data processing";
  const std::vector<std::vector<uint16_t>> sixteen = {
    {0x1889}, // adds r1, r1, r2
    {0x189A}, // adds r2, r3, r2
    {0x1AE3}, // subs r3, r4, r3
    {0x1B4C}, // subs r4, r1, r5
    {0x1CD5}, // adds r5, r2, #3
    {0x39C8}, // subs r1, #200
    {0x3201}, // adds r2, #1
    {0x400B}, // ands r3, r1
    {0x4064}, // eors r4, r4
    {0x4335}, // orrs r5, r6
    {0x4351}, // muls r1, r2
    {0x4372}, // muls r2, r6
    {0x4393}, // bics r3, r2
    {0x43A4}, // bics r4, r4
    {0x43BD}, // bics r5, r7
    {0x43D9}, // mvns r1, r3
    {0x4054}, // eors r4, r2
    {0x014A}, // lsls r2, r1, #5
    {0x081B}, // lsrs r3, r3, #32
    {0x1025}, // asrs r5, r4, #32
    {0x09D4}, // lsrs r4, r2, #7
    {0x17C9}, // asrs r1, r1, #31
    {0x002D}, // movs r5, r5
    {0x440A}, // add r2, r1
    {0x441B}, // add r3, r3
    {0x4488}, // add r8, r1
    {0x4444}, // add r4, r8
    {0x464D}, // mov r5, r9
    {0x4691}, // mov r9, r2
    {0x4609}, // mov r1, r1
    {0x4329}, // orrs r1, r5
    {0x4013}, // ands r3, r2
    {0x404E}, // eors r6, r1
    {0x4037}, // ands r7, r6
    {0x423F}, // tst r7, r7
    {0x42D6}, // cmn r6, r2
    {0x214D}, // movs r1, #77
    {0xB2E1}, // uxtb r1, r4
    {0xB2CA}, // uxtb r2, r1
    {0xB25B}, // sxtb r3, r3
    {0xB2EC}, // uxtb r4, r5
    {0xB255}, // sxtb r5, r2
    {0xB294}, // uxth r4, r2
    {0xB225}, // sxth r5, r4
    {0xAA04}, // add r2, sp, #16
    {0x42B1}, // cmp r1, r6 (its flags read by the cases' tails)
  };
  const std::vector<std::vector<uint16_t>> wide = {
    shifted(opAND, 0, 2, 2, 3, LSL, 0),    // and.w r2, r2, r3
    shifted(opADD, 0, 3, 1, 3, LSL, 0),    // add.w r3, r1, r3
    shifted(opSUB, 0, 4, 1, 4, LSL, 0),    // sub.w r4, r1, r4
    shifted(opEOR, 0, 5, 6, 7, LSL, 0),    // eor.w r5, r6, r7
    shifted(opORR, 0, 1, 1, 1, LSR, 3),    // orr.w r1, r1, r1, lsr #3
    shifted(opADD, 0, 2, 6, 2, ASR, 9),    // add.w r2, r6, r2, asr #9
    shifted(opSUB, 0, 3, 3, 5, ROR, 12),   // sub.w r3, r3, r5, ror #12
    shifted(opBIC, 0, 4, 4, 2, LSL, 0),    // bic.w r4, r4, r2
    shifted(opBIC, 0, 5, 3, 5, LSL, 0),    // bic.w r5, r3, r5
    shifted(opBIC, 0, 1, 6, 7, ROR, 7),    // bic.w r1, r6, r7, ror #7
    shifted(opBIC, 0, 2, 2, 2, LSR, 1),    // bic.w r2, r2, r2, lsr #1
    shifted(opBIC, 0, 3, 8, 3, LSL, 5),    // bic.w r3, r8, r3, lsl #5
    shifted(opORR, 0, 3, 15, 5, LSL, 0),   // mov.w r3, r5
    shifted(opORR, 0, 4, 15, 6, LSL, 4),   // mov.w r4, r6, lsl #4
    shifted(opORN, 0, 5, 15, 1, LSL, 0),   // mvn.w r5, r1
    shifted(opORN, 0, 1, 15, 2, ASR, 3),   // mvn.w r1, r2, asr #3
    shifted(opORN, 0, 2, 15, 2, ROR, 19),  // mvn.w r2, r2, ror #19
    shifted(opADD, 1, 3, 3, 4, LSL, 2),    // adds.w r3, r3, r4, lsl #2
    shifted(opSUB, 1, 4, 5, 1, LSL, 0),    // subs.w r4, r5, r1
    shifted(opEOR, 1, 5, 5, 3, LSL, 0),    // eors.w r5, r5, r3
    shifted(opSUB, 0, 1, 1, 1, LSL, 0),    // sub.w r1, r1, r1
    {0xFAB1, 0xF481},                      // clz r4, r1 (of 0)
    shifted(opADD, 0, 1, 2, 2, LSR, 31),   // add.w r1, r2, r2, lsr #31
    immediate(opAND, 0, 1, 1, 0x0FF),      // and.w r1, r1, #0xFF
    immediate(opBIC, 0, 2, 3, 0x47F),      // bic.w r2, r3, #0xFF000000
    immediate(opORR, 1, 3, 4, 0x47F),      // orrs.w r3, r4, #0xFF000000 (C := 1)
    immediate(opEOR, 1, 4, 4, 0x0AB),      // eors.w r4, r4, #0xAB (C kept)
    immediate(opADD, 1, 5, 6, 0x47F),      // adds.w r5, r6, #0xFF000000
    immediate(opSUB, 1, 1, 1, 0x001),      // subs.w r1, r1, #1
    immediate(opORR, 0, 2, 15, 0x155),     // mov.w r2, #0x00550055
    immediate(opORN, 1, 3, 15, 0x47F),     // mvns.w r3, #0xFF000000 (C := 1)
    immediate(opORN, 1, 4, 15, 0x0FF),     // mvns.w r4, #0xFF (C kept)
    extract(true, 4, 1, 0, 1),             // sbfx r4, r1, #0, #1
    extract(true, 5, 2, 3, 29),            // sbfx r5, r2, #3, #29
    extract(true, 1, 3, 31, 1),            // sbfx r1, r3, #31, #1
    extract(false, 2, 4, 4, 8),            // ubfx r2, r4, #4, #8
    extract(false, 3, 5, 0, 32),           // ubfx r3, r5, #0, #32
    extract(false, 4, 4, 20, 12),          // ubfx r4, r4, #20, #12
    extract(true, 8, 1, 5, 7),             // sbfx r8, r1, #5, #7
    extract(true, 5, 5, 0, 32),            // sbfx r5, r5, #0, #32
    extract(false, 1, 2, 31, 1),           // ubfx r1, r2, #31, #1
    extract(false, 5, 3, 1, 30),           // ubfx r5, r3, #1, #30
    extract(true, 2, 4, 30, 1),            // sbfx r2, r4, #30, #1
    shifted(opEOR, 0, 2, 2, 1, LSL, 0),    // eor.w r2, r2, r1
    shifted(opEOR, 0, 2, 3, 2, LSR, 1),    // eor.w r2, r3, r2, lsr #1
    shifted(opEOR, 1, 4, 1, 4, ROR, 9),    // eors.w r4, r1, r4, ror #9
    shifted(opORR, 0, 5, 1, 5, LSL, 7),    // orr.w r5, r1, r5, lsl #7
    {0xFA5F, 0xF192},                      // uxtb.w r1, r2, ror #8
    {0xFA53, 0xF282},                      // uxtab r2, r3, r2
    {0xFA13, 0xF3A4},                      // uxtah r3, r3, r4, ror #16
    {0xFA4F, 0xF485},                      // sxtb.w r4, r5
    {0xFA0F, 0xF5B1},                      // sxth.w r5, r1, ror #24
    {0xFA4F, 0xF383},                      // sxtb.w r3, r3
    {0xFA5F, 0xF282},                      // uxtb.w r2, r2
    {0xF241, 0x2134},                      // movw r1, #0x1234
    {0xF6CB, 0x61EF},                      // movt r1, #0xBEEF
    {0xF2C1, 0x2230},                      // movt r2, #0x1230
    {0xF203, 0x1323},                      // addw r3, r3, #0x123
    {0xF201, 0x04FF},                      // addw r4, r1, #0xFF
    {0xFB02, 0xF103},                      // mul r1, r2, r3
    {0xFB01, 0xF202},                      // mul r2, r1, r2
    {0xFB03, 0xF306},                      // mul r3, r3, r6
    {0xFB06, 0x5407},                      // mla r4, r6, r7, r5
    {0xFB04, 0x4505},                      // mla r5, r4, r5, r4
    {0xFB05, 0x5506},                      // mla r5, r5, r6, r5
    {0xFAB2, 0xF182},                      // clz r1, r2
    {0xFAB6, 0xF286},                      // clz r2, r6
    {0xFAB3, 0xF383},                      // clz r3, r3
    {0xFAB1, 0xF881},                      // clz r8, r1
  };
  const std::vector<LoopCase> cases = {
    {"no flags", {}},
    {"ADC reads the carry", {{0xF142, 0x0200}}},                           // adc.w r2, r2, #0
    {"BCS and BVS read C and V", {{0xD200}, {0x3201}, {0xD600}, {0x3301}}}, // bcs; adds; bvs; adds
    {"an IT block reads Z", {{0xBF0C}, {0x3201}, {0x3301}}},                // ite eq; addeq; addne
    {"operations of an IT block, ADC after",
     {{0xBF1A}, {0x4011}, {0x405B}, {0x1964}, {0xF142, 0x0200}}}, // itte ne; andne; eorne; addeq; adc.w
    {"a fault after them (UNALIGN_TRP set)", {{0xF8DF, 0x1102}}, true}, // ldr.w r1, [pc, #258]
    {"PendSV between runs", {}, 0, pendSVBetweenRuns},
    {"SysTick counting", {}, 0, sysTickCounting},
  };
  runLoopCases(kind, sixteen, cases, kSeed + 43);
  runLoopCases(kind, wide, cases, kSeed + 44);
}

// SBFX of one bit, then an AND of its result and another register (a CRC's
// step taken bit by bit: `-(crc & 1) & polynomial`): the AND's result in the
// field's register, in the other's, in the bit's source and in a fourth; the
// field as the AND's first operand and as its second; 16-bit ANDS whose N
// and Z a branch, an IT block and the block's end see; and the forms that are
// no such select (ANDS.W, the field ANDed with itself, an SBFX two bits
// wide, the source overwritten).  Runs of every length cut the block between
// each SBFX and its AND, and the debugger writes the registers between runs,
// so that runs go on at the AND with a field that is no longer the SBFX's.
TEST_P(SimulatorBlockCompiler, BitSelectsMatchWhereverTheirFieldIsSeen)
{
  const MachineKind &kind = GetParam();
  if (kind.architecture == v6M)
    GTEST_SKIP() << "no SBFX";
  const std::vector<std::vector<uint16_t>> body = {
    extract(true, 3, 2, 0, 1), {0x400B},              // sbfx r3, r2, #0, #1; ands r3, r1
    shifted(opEOR, 0, 2, 3, 2, LSR, 1),               // eor.w r2, r3, r2, lsr #1
    extract(true, 4, 1, 31, 1), {0x4022},             // sbfx r4, r1, #31, #1; ands r2, r4
    extract(true, 5, 3, 7, 1), shifted(opAND, 0, 5, 5, 8, LSL, 0),   // sbfx r5, r3, #7, #1; and.w r5, r5, r8
    extract(true, 1, 4, 15, 1), shifted(opAND, 0, 4, 1, 2, LSL, 0),  // sbfx r1, r4, #15, #1; and.w r4, r1, r2
    extract(true, 2, 5, 1, 1), shifted(opAND, 0, 6, 3, 2, LSL, 0),   // sbfx r2, r5, #1, #1; and.w r6, r3, r2
    extract(true, 9, 12, 30, 1), shifted(opAND, 0, 10, 9, 11, LSL, 0), // sbfx r9, r12, #30, #1; and.w r10, r9, r11
    extract(true, 3, 1, 0, 1), shifted(opAND, 0, 3, 2, 3, LSL, 0),   // sbfx r3, r1, #0, #1; and.w r3, r2, r3
    extract(true, 4, 2, 0, 1), shifted(opAND, 1, 4, 4, 1, LSL, 0),   // sbfx r4, r2, #0, #1; ands.w r4, r4, r1
    extract(true, 5, 1, 2, 1), shifted(opAND, 0, 5, 5, 5, LSL, 0),   // sbfx r5, r1, #2, #1; and.w r5, r5, r5
    extract(true, 1, 3, 4, 2), shifted(opAND, 0, 1, 1, 2, LSL, 0),   // sbfx r1, r3, #4, #2; and.w r1, r1, r2
    extract(true, 2, 2, 0, 1), {0x400A},              // sbfx r2, r2, #0, #1; ands r2, r1
    shifted(opEOR, 0, 1, 1, 5, ROR, 7),               // eor.w r1, r1, r5, ror #7
    shifted(opADD, 0, 8, 8, 6, LSL, 0),               // add.w r8, r8, r6
    extract(true, 3, 4, 3, 1), {0x4013},              // sbfx r3, r4, #3, #1; ands r3, r2
  };
  const std::vector<LoopCase> cases = {
    {"no flags", {}},
    {"BEQ reads the last ANDS's Z", {{0xD000}, {0x3201}, {0x3301}}}, // beq; adds r2, #1; adds r3, #1
    {"an IT block reads its N", {{0xBF4C}, {0x3201}, {0x3301}}},     // ite mi; addmi; addpl
    {"SysTick counting", {}, 0, sysTickCounting},
  };
  runLoopCases(kind, body, cases, kSeed + 47);
}

// A loop in the data RAM whose stores (a word at r4, a byte at r5, a push
// of two words) go below and above its own code in the same region, change
// sides, move to the other region and back, land on the last bytes beside
// the code and on the code itself (rewriting an instruction next to each
// of its ends), while a function made into a block below the loop grows
// the code range under the compiled stores (and is then rewritten by them).
// Runs of every length up to past the loop's end cut it at every entry;
// the compiled machine must agree with the handlers after every run and
// run each rewritten instruction as written.
TEST_P(SimulatorBlockCompiler, StoresOnBothSidesOfCodeInOneRegionMatch)
{
  const MachineKind &kind = GetParam();
  const bool thumb2 = kind.architecture != v6M;
  const uint32_t loop = kDataBase + 0x800, function = kDataBase + 0x400;
  // adds r0, #1; str r1, [r4]; strb r1, [r5]; push {r0, r1}; pop {r2, r3};
  // adds r2, r2, r3; bx r6 (to the loop); then b .-18 (not run until the
  // bx's high byte is rewritten to make it "mov r0, r6").
  const std::vector<uint16_t> body = {0x3001, 0x6021, 0x7029, 0xB403, 0xBC0C, 0x18D2, 0x4730, 0xE7F7};
  const uint32_t codeEnd = loop + 14;
  struct Phase
  {
    const char *name;
    uint32_t r4, r5, sp, r1;
    bool call = false; // the function at function runs first, back to the loop
  };
  const uint32_t lower = kDataBase + 0x100, upper = kDataBase + 0x1100, top = kStackTop;
  const uint32_t word = 0x11223344u;
  std::vector<Phase> phases = {
    {"below and above", lower, upper, top, word},
    {"sides changed", upper + 0x100, lower + 0x100, loop, word},
    // (The bytes stored at the b after the code are its own, 0xE7F7.)
    {"beside both ends", loop - 4, codeEnd, loop + 24, 0x112233F7u},
    {"other region and back", 0x900, lower + 0x200, top, word},
    {"data region again", lower, 0x904, upper + 0x40, word},
    {"the last byte below, the first above", lower + 8, loop - 1, top, word},
    // (A word over the last bytes below the code and the first
    // instruction: adds r0, #2.)
    {"onto the loop's first instruction", thumb2 ? loop - 2 : loop, lower, top, thumb2 ? 0x30025566u : 0x60213002u},
    {"the function made below the loop", lower, upper, top, word, true},
    // (adds r0, #2; bx lr)
    {"stores into the function", function, upper, top, 0x47703002u},
    {"the function run again", lower, upper + 4, top, word, true},
    {"beside the loop again", loop - 4, codeEnd + 1, loop, 0x112233E7u},
    // (Now the code's first instruction is the function's: adds r0, #3.)
    {"onto the function's first instruction", thumb2 ? function - 2 : function, lower, top,
     thumb2 ? 0x30037788u : 0x47703003u},
    {"the function run after it", lower, upper, top, word, true},
    // (The bx's high byte: "mov r0, r6", the loop going on through b.)
    {"onto the loop's last byte", lower + 12, codeEnd - 1, top, 0x46u},
    {"after the rewrites", upper, lower, top + 8, word},
  };
  Machines pair(kind);
  pair.code(loop, body);
  pair.code(function, {0x3001, 0x4770}); // adds r0, #1; bx lr
  pair.reset();
  pair.each([&](CM3BaseSimulator &m) {
    uint32_t *r = m.registerFile.values;
    r[15] = loop;
    r[6] = loop | 1;
    r[0] = 0;
  });
  uint32_t run = 0;
  for (const Phase &phase : phases) {
    SCOPED_TRACE(phase.name);
    pair.each([&](CM3BaseSimulator &m) {
      uint32_t *r = m.registerFile.values;
      r[1] = phase.r1;
      r[4] = phase.r4;
      r[5] = phase.r5;
      m.writeRegister(13, phase.sp, 1);
      if (phase.call) {
        r[14] = r[15] | 1;
        r[15] = function;
      }
    });
    for (uint32_t i = 0; i < 60; ++i, ++run)
      ASSERT_EQ(pair.run(i < 20 ? 1 + i % 10 : i % 4 ? 25 : 3 + i % 7), "") << "run " << run;
    if (run == 60)
      ASSERT_GT(pair.machine[0]->compiledBlocks(), 0u);
  }
  // (Both rewrites ran: r0 holds the loop's address plus the adds.)
  EXPECT_EQ(pair.machine[1]->registerFile.values[0] & ~0xFFu, loop & ~0xFFu);
}

// A loop whose stores (below and above its code in the code's region) are
// compiled, then the memory set up again with the same layout and the same
// program (as a program is loaded anew): the machines must store into the
// new memory only, agreeing after every run.
TEST_P(SimulatorBlockCompiler, StoresAfterTheMemoryIsSetUpAgainMatch)
{
  const MachineKind &kind = GetParam();
  // adds r0, #1; str r0, [r4]; strb r0, [r5]; b .-6
  const std::vector<uint16_t> loop = {0x3001, 0x6020, 0x7028, 0xE7FB};
  const std::vector<const char *> layout = {"RAM", "0x0", "0x1000", "RAM", "0x20000000", "0x2000"};
  Machines pair(kind, false, layout);
  pair.code(kStart, loop);
  pair.reset();
  const auto start = [&](CM3BaseSimulator &m) {
    uint32_t *r = m.registerFile.values;
    r[15] = kStart;
    r[4] = 0x900;
    r[5] = 0x100;
  };
  pair.each(start);
  for (uint32_t i = 0; i < 100; ++i)
    ASSERT_EQ(pair.run(1 + i % 6), "") << "run " << i;
  ASSERT_GT(pair.machine[0]->compiledBlocks(), 0u);
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < pair.count; ++i)
      ASSERT_TRUE(pair.memory[i].initialise(1, int(layout.size()), layout.data()));
    pair.writeWord(0, kStackTop);
    for (uint32_t i = 1; i < 64; ++i)
      pair.writeWord(4 * i, kHandler | 1);
    pair.code(kHandler, {0x4770});
    pair.code(kStart, loop);
    pair.each(start);
    for (uint32_t i = 0; i < 100; ++i)
      ASSERT_EQ(pair.run(1 + i % 6), "") << "round " << round << " run " << i;
    EXPECT_NE(pair.machine[0]->registerFile.values[0], 0u);
  }
}

// The compiled code leaves ITSTATE's bits in the status word alone where
// it knows them clear: wherever an IT block begun in the block ends (just
// before a branch, a call or a return, at a branch or return out of its
// last instruction, at the block's last entry, just before a load that
// leaves the code), unless a run resumed inside it or a call out (the DSP
// operations) put its state there on the way.  Runs cut before every
// instruction, with an interrupt, SysTick or the debugger between runs (the
// debugger reading xPSR, clearing ITSTATE or setting it where PC is at an
// instruction outside an IT block): the compiled machine, the handlers and
// the processor's own steps agree on xPSR, the record and everything else.
TEST_P(SimulatorBlockCompiler, ITStateWordMatchesWhereverITBlocksEnd)
{
  const MachineKind &kind = GetParam();
  if (kind.architecture == v6M)
    GTEST_SKIP() << "no IT on v6-M";
  struct Program
  {
    const char *name;
    std::vector<uint16_t> code;
    bool dsp; // only on a machine with the DSP extension
    uint32_t longest = 37; // the runs' longest budget
    // The fault handler (halfword index; 0: none), with divisions by zero
    // trapping.
    uint32_t handler = 0;
    // Whether the runs with nothing between them leave no step to the
    // processor's own once the blocks are made.
    bool blocksOnly = false;
  };
  // A block as long as blocks get whose IT block ends at its last entry,
  // or that the IT block would go past the end of (its IT instruction the
  // last entry but one, or the last):
  // loop: adds r0, #1; lsls r5, r0, #31; 59 (60, 61) times add r1, r0;
  //   itt ne; addne r2, r2, r0; lslne r3, r2, #1; subs r2, #3; b loop
  const auto longBlock = [](uint32_t adds) {
    std::vector<uint16_t> code = {0x3001, 0x07C5};
    code.insert(code.end(), adds, 0x4401);
    for (uint16_t h : {0xBF1C, 0x1812, 0x0053, 0x3A03})
      code.push_back(h);
    branchToStart(code, 0xE000, 0x7FF);
    return code;
  };
  const Program programs[] = {
    // loop: adds r0, #1; lsls r1, r0, #31; ite ne; addne r2, r2, r0;
    //   subeq r3, #1; bl fn1; bl fn2; cmp r0, r3; it hi; addhi r4, #1; b loop
    // fn1: tst.w r0, #2; it ne; bxne lr; adds r3, #2; bx lr
    // fn2: push {r4, lr}; lsls r4, r0, #30; itt mi; addmi r2, #5;
    //   popmi {r4, pc}; adds r2, #1; ite eq; moveq r4, #1; movne r4, #2;
    //   pop {r4, pc}
    {"IT blocks ending before a call, a branch and a return, and at a return",
     {0x3001, 0x07C1, 0xBF14, 0x1812, 0x3B01, 0xF000, 0xF806, 0xF000, 0xF80A, 0x4298, 0xBF88, 0x3401, 0xE7F2,
      0xF010, 0x0F02, 0xBF18, 0x4770, 0x3302, 0x4770, 0xB510, 0x0784, 0xBF44, 0x3205, 0xBD10, 0x3201, 0xBF0C,
      0x2401, 0x2402, 0xBD10},
     false},
    // loop: adds r0, #1; lsls r1, r0, #30; itt ne; ldrne r2, [r7];
    //   addne r2, #1; ldr r3, [r6]; str r2, [r7]; lsls r1, r0, #29; it eq;
    //   ldreq r5, [r6]; b loop
    // (r6 is CPUID, which no window shows: the loads leave the code just
    // after one IT block and at the last instruction of another.)
    {"loads leaving the code after an IT block and at its last instruction",
     {0x3001, 0x0781, 0xBF1C, 0x683A, 0x3201, 0x6833, 0x603A, 0x0741, 0xBF08, 0x6835, 0xE7F4},
     false},
    // loop: adds r0, #1; and.w r4, r0, #14; lsls r1, r0, #31; ittt ne;
    //   qaddne r1, r1, r0; sadd16ne r2, r2, r0; udivne r5, r0, r4;
    //   lsls r6, r0, #30; itt ne; qsubne r3, r3, r0; bne mid; adds r3, #1;
    //   mid: b loop
    // handler: adds r4, #1; bx lr
    // (The division by zero, which traps, leaves the code and faults, and
    // the branch out of the IT block leaves the block, after calls out
    // inside the IT block.)
    {"DSP operations called inside IT blocks",
     {0x3001, 0xF000, 0x040E, 0x07C1, 0xBF1E, 0xFA80, 0xF181, 0xFA92, 0xF200, 0xFBB0, 0xF5F4, 0x0786, 0xBF1C,
      0xFA80, 0xF3A3, 0xE000, 0x3301, 0xE7ED, 0x3401, 0x4770},
     true, 37, 18},
    {"an IT block ending at a block's last entry", longBlock(59), false, 151, 0, true},
    {"an IT block going past a block's last entry", longBlock(60), false, 151, 0, true},
    {"an IT instruction at a block's last entry", longBlock(61), false, 151, 0, true},
  };
  enum Between { nothing, pendSV, sysTick, debuggerReadsPSR, debuggerClearsIT, debuggerSetsIT };
  const struct
  {
    const char *name;
    Between between;
  } betweens[] = {
    {"nothing between runs", nothing},
    {"PendSV made pending between runs", pendSV},
    {"SysTick counting", sysTick},
    {"the debugger reading and writing back xPSR between runs", debuggerReadsPSR},
    {"the debugger clearing ITSTATE between runs", debuggerClearsIT},
    // (The instruction at PC then runs as the only one of an IT block.)
    {"the debugger setting ITSTATE between runs", debuggerSetsIT},
  };
  for (const Program &p : programs) {
    if (p.dsp && kind.architecture != v7EM)
      continue;
    for (const auto &b : betweens) {
      SCOPED_TRACE(std::string(p.name) + ", " + b.name);
      Machines pair(kind, true);
      pair.code(kStart, p.code);
      if (p.handler)
        routeFaultsTo(pair, kStart + 2 * p.handler);
      pair.reset();
      pair.each([&](CM3BaseSimulator &m) {
        uint32_t *r = m.registerFile.values;
        r[15] = kStart;
        r[0] = r[1] = r[2] = r[3] = r[4] = 0;
        r[6] = 0xE000ED00u; // CPUID
        r[7] = kBase;
        m.stopOnMemoryError = 0;
        if (p.handler)
          trapDivisionsByZero(m);
        if (b.between == sysTick)
          startSysTick(m, 23);
      });
      uint32_t insideIT = 0, set = 0;
      for (uint32_t n = 0; n < 1500; ++n) {
        // (37 lengths: with the loops' 11 to 25 steps, every cut position.)
        ASSERT_EQ(pair.run(1 + n % p.longest), "") << "run " << n;
        std::string record;
        for (int k = 1; k < pair.count; ++k) {
          const CM3BaseSimulator &a = *pair.machine[0], &m = *pair.machine[k];
          if (a.registerFile.values[16] != m.registerFile.values[16])
            record += "xPSR " + hex(a.registerFile.values[16]) + " / " + hex(m.registerFile.values[16]) + "\n";
        }
        record += itRecordDifference(pair);
        ASSERT_EQ(record, "") << "run " << n;
        const uint32_t psrNow = pair.machine[0]->registerFile.values[16];
        if (psrNow & 0x0600FC00u)
          ++insideIT;
        switch (b.between) {
        case pendSV:
          pendSVEvery(pair, n, 5);
          break;
        case debuggerReadsPSR:
        case debuggerClearsIT:
        case debuggerSetsIT: {
          // (Set: an IT EQ or IT NE state where PC is at an instruction of
          // the loop that is no IT instruction itself, nor one the loop
          // must not pass: b, bx lr, a pop of PC.)
          const uint32_t offset = pair.machine[0]->registerFile.values[15] - kStart;
          const uint16_t at = offset / 2 < p.code.size() ? p.code[offset / 2] : 0xBF00u;
          const bool settable = (at & 0xFF00u) != 0xBF00u && (at & 0xF800u) != 0xE000u && at != 0x4770u &&
                                (at & 0xFF00u) != 0xBD00u;
          const uint32_t state = (n & 4) ? 0x08u : 0x18u;
          bool setNow = false;
          debuggerRewritesXPSR(pair, n, [&](uint32_t psr) {
            if (b.between == debuggerClearsIT && n % 3 == 2)
              return psr & ~0x0600FC00u;
            if (b.between == debuggerSetsIT && n % 3 == 2 && !(psr & 0x0600FC00u) && settable) {
              setNow = true;
              return psr | ((state & 0xFCu) << 8) | ((state & 3u) << 25);
            }
            return psr;
          });
          set += setNow;
          break;
        }
        default:
          break;
        }
      }
      // (The debugger set ITSTATE often enough.)
      if (b.between == debuggerSetsIT) {
        EXPECT_GT(set, 50u);
      }
      expectITLoopRan(pair, insideIT, 20, 200);
      // (A block starts at the IT instruction where the one before stops
      // short of the IT block's end; no block starts inside one.)
      if (p.blocksOnly && b.between == nothing) {
        for (int k = 0; k < 2; ++k)
          pair.machine[k]->processorSteps = 0;
        for (uint32_t n = 0; n < 200; ++n)
          ASSERT_EQ(pair.run(1 + n % p.longest), "") << "run " << n;
        for (int k = 0; k < 2; ++k)
          EXPECT_EQ(pair.machine[k]->processorSteps, 0u) << "machine " << k;
      }
    }
  }
}

// A block that ends at the last instruction of an IT block (a call or a
// return taken only where the condition holds) keeps the whole IT block:
// the loop is one block up to the call and one at the branch back, the
// function one up to the return and one past it, with the same results as
// the handlers and the steps.
TEST_P(SimulatorBlockCompiler, BlocksEndingAtTheLastInstructionOfAnITBlockKeepIt)
{
  const MachineKind &kind = GetParam();
  if (kind.architecture == v6M)
    GTEST_SKIP() << "no IT on v6-M";
  Machines pair(kind, true);
  // loop: adds r0, #1; lsls r1, r0, #31; itt ne; addne r2, #1;
  //   blne fn; b loop
  // fn: adds r3, #1; lsls r1, r0, #30; it mi; bxmi lr; adds r3, #1; bx lr
  const uint32_t fn = kStart + 0x40;
  const int32_t call = int32_t(fn) - int32_t(kStart + 8 + 4);
  pair.code(kStart, {0x3001, 0x07C1, 0xBF1C, 0x3201, uint16_t(0xF000 | ((uint32_t(call) >> 12) & 0x3FF)),
                     uint16_t(0xF800 | ((uint32_t(call) >> 1) & 0x7FF)), 0xE7F8});
  pair.code(fn, {0x3301, 0x0781, 0xBF48, 0x4770, 0x3301, 0x4770});
  pair.reset();
  pair.each([&](CM3BaseSimulator &m) {
    uint32_t *r = m.registerFile.values;
    r[15] = kStart;
    r[0] = r[2] = r[3] = 0;
  });
  for (uint32_t n = 0; n < 600; ++n)
    ASSERT_EQ(pair.run(1 + n % 23), "") << "run " << n;
  EXPECT_GT(pair.machine[0]->registerFile.values[3], 200u);
#if defined(__x86_64__) && defined(__linux__)
  EXPECT_EQ(pair.machine[0]->compiledBlocks(), 4u);
#endif
}

// A BL that ends an IT block leaves its block only when it is taken: the
// block goes on past it.  Calls ending IT blocks of one, two and three
// instructions, taken by turns or never, in runs of every length, with
// SysTick counting and without, compared with the handlers and the
// processor's steps (registers, flags and the IT record after every run).
TEST_P(SimulatorBlockCompiler, ConditionalCallsGoOnInTheirBlock)
{
  const MachineKind &kind = GetParam();
  if (kind.architecture == v6M)
    GTEST_SKIP() << "no IT on v6-M";
  // BL from the halfword index at (in code at kStart) to the address to.
  const auto call = [](std::vector<uint16_t> &code, uint32_t to) {
    const int32_t offset = int32_t(to) - int32_t(kStart + 2 * code.size() + 4);
    code.push_back(uint16_t(0xF000 | ((uint32_t(offset) >> 12) & 0x3FF)));
    code.push_back(uint16_t(0xF800 | ((uint32_t(offset) >> 1) & 0x7FF)));
  };
  const uint32_t fn = kStart + 0x40, fn2 = kStart + 0x60;
  struct Program
  {
    const char *name;
    std::vector<uint16_t> code;
    uint32_t blocks; // compiled by the end (0: not counted)
  };
  // loop: adds r0, #1; lsls r1, r0, #31; itt ne; addne r2, #1; blne fn;
  //   adds r4, r3, r2; lsls r5, r0, #30; ite pl; addpl r6, #3; blmi fn2;
  //   it cs; blcs fn; eors r7, r4; b loop
  // fn: adds r3, #1; lsls r1, r0, #29; it mi; bxmi lr; adds r3, #2; bx lr
  // fn2: eors r6, r0; bx lr
  std::vector<uint16_t> byTurns = {0x3001, 0x07C1, 0xBF1C, 0x3201};
  call(byTurns, fn);
  for (uint16_t h : {0x189C, 0x0785, 0xBF54, 0x3603})
    byTurns.push_back(h);
  call(byTurns, fn2);
  byTurns.push_back(0xBF28);
  call(byTurns, fn);
  byTurns.push_back(0x4067);
  branchToStart(byTurns, 0xE000, 0x7FF);
  // loop: adds r0, #1; cmp r0, r0; it ne; blne fn; adds r2, #1; b loop
  // (never taken: the loop is one block)
  std::vector<uint16_t> never = {0x3001, 0x4280, 0xBF18};
  call(never, fn);
  never.push_back(0x3201);
  branchToStart(never, 0xE000, 0x7FF);
  const Program programs[] = {{"calls taken by turns", byTurns, 0}, {"a call never taken", never, 1}};
  for (const Program &p : programs) {
    for (const bool sysTick : {false, true}) {
      SCOPED_TRACE(std::string(p.name) + (sysTick ? ", SysTick counting" : ""));
      Machines pair(kind, true);
      pair.code(kStart, p.code);
      pair.code(fn, {0x3301, 0x0741, 0xBF48, 0x4770, 0x3302, 0x4770});
      pair.code(fn2, {0x4046, 0x4770});
      pair.reset();
      pair.each([&](CM3BaseSimulator &m) {
        uint32_t *r = m.registerFile.values;
        r[15] = kStart;
        for (uint32_t k = 0; k < 8; ++k)
          r[k] = 0x1000u * k;
        if (sysTick)
          startSysTick(m, 29);
      });
      for (uint32_t n = 0; n < 900; ++n) {
        ASSERT_EQ(pair.run(1 + n % 37), "") << "run " << n;
        ASSERT_EQ(itRecordDifference(pair), "") << "run " << n;
      }
      const uint32_t *r = pair.machine[0]->registerFile.values;
      if (p.blocks) {
        EXPECT_GT(r[2], 1000u);
      } else {
        EXPECT_GT(r[3], 500u);  // fn ran
        EXPECT_NE(r[6], 0x6000u); // fn2 or the ADD ran
      }
#if defined(__x86_64__) && defined(__linux__)
      if (p.blocks && !sysTick) {
        EXPECT_EQ(pair.machine[0]->compiledBlocks(), p.blocks);
      }
#endif
    }
  }
}

// Runs that stop inside a block whose code for a whole budget can be taken
// up nowhere inside (word loads from one base, which share one test of
// their window, and more registers than the code keeps in host registers)
// go on in the code that stops where the budget ends, not in the handlers:
// runs of every length, with SysTick counting and without, compared with
// the handlers and the processor's steps.
TEST_P(SimulatorBlockCompiler, RunsGoingOnInsideABlockOfManyRegistersStayInItsCode)
{
  const MachineKind &kind = GetParam();
  // Three times ldr r2, [r7]; ldr r3, [r7, #4]; ldr r4, [r7, #8];
  // eors r2, r3; ands r3, r4; orrs r4, r5; mvns r5, r6; add r6, r8;
  // mov r8, r12; add r12, r2; adds r0, #1; add r9, r1; add r11, r0;
  // eors r1, r0; str r1, [r7, #12]; then b 0x400.
  std::vector<uint16_t> loop;
  for (int i = 0; i < 3; ++i)
    for (uint16_t h : {0x683A, 0x687B, 0x68BC, 0x405A, 0x4023, 0x432C, 0x43F5, 0x4446, 0x46E0, 0x4494, 0x3001,
                       0x4489, 0x4483, 0x4041, 0x60F9})
      loop.push_back(h);
  branchToStart(loop, 0xE000, 0x7FF);
  for (const bool sysTick : {false, true}) {
    SCOPED_TRACE(sysTick ? "SysTick counting" : "no interrupts");
    Machines pair(kind, true);
    pair.code(kStart, loop);
    for (uint32_t a = kDataBase; a < kDataBase + 16; a += 4)
      pair.writeWord(a, a * 0x9E3779B9u);
    pair.reset();
    pair.each([&](CM3BaseSimulator &m) {
      uint32_t *r = m.registerFile.values;
      r[15] = kStart;
      for (uint32_t k = 0; k <= 12; ++k)
        r[k] = 0x01010101u * (k + 1);
      r[7] = kDataBase;
      if (sysTick)
        startSysTick(m, 41);
    });
    for (uint32_t n = 0; n < 1200; ++n) {
      if (n == 100)
        pair.machine[0]->handlerResumes = 0;
      ASSERT_EQ(pair.run(1 + (n * 7) % 61), "") << "run " << n;
    }
    EXPECT_GT(pair.machine[0]->registerFile.values[0], 10000u);
#if defined(__x86_64__) && defined(__linux__)
    // (With SysTick counting its handler is compiled too.)
    EXPECT_EQ(pair.machine[0]->compiledBlocks(), sysTick ? 2u : 1u);
    EXPECT_EQ(pair.machine[0]->handlerResumes, 0u);
#endif
  }
}

// A loop whose round writes a register before a branch out of the block
// and again at the next round's start (the scan of a sieve): the code
// leaves that write's store to the way out, which stores it before it
// leaves.  Taken out at every round and past it, in runs of every length,
// with SysTick counting and without, compared with the handlers and the
// processor's steps.
TEST_P(SimulatorBlockCompiler, LoopsLeavingBlocksBetweenTheirWritesMatch)
{
  const MachineKind &kind = GetParam();
  if (kind.architecture == v6M)
    GTEST_SKIP() << "no LDRB.W or IT on v6-M";
  // loop: adds r4, #1; cmp r4, r6; beq done; ldrb.w r3, [r5, #1]!;
  //   cmp r3, #0; bne loop; b done
  // done (kStart + 0x100): eors r0, r3; adds r0, r0, r4; and.w r1, r4, #31;
  //   adds r5, r7, r1; cmp r4, r6; it hs; movhs r4, #0; b loop
  const uint32_t done = kStart + 0x100;
  const std::vector<uint16_t> loop = {0x3401, 0x42B4, 0xD07C, 0xF815, 0x3F01, 0x2B00, 0xD1F8, 0xE077};
  std::vector<uint16_t> tail = {0x4058, 0x1900, 0xF004, 0x011F, 0x187D, 0x42B4, 0xBF28, 0x2400};
  const uint32_t at = done + 2 * uint32_t(tail.size());
  tail.push_back(uint16_t(0xE000 | (((kStart - (at + 4)) >> 1) & 0x7FF)));
  for (const bool sysTick : {false, true}) {
    SCOPED_TRACE(sysTick ? "SysTick counting" : "no interrupts");
    Machines pair(kind, true);
    pair.code(kStart, loop);
    pair.code(done, tail);
    // Bytes of the scanned data, a zero every few.
    for (uint32_t a = kDataBase; a < kDataBase + 64; a += 4)
      pair.writeWord(a, ((a * 0x9E3779B9u) | 0x01010101u) & ~(0xFFu << (8 * ((a >> 2) % 4))));
    pair.reset();
    pair.each([&](CM3BaseSimulator &m) {
      uint32_t *r = m.registerFile.values;
      r[15] = kStart;
      r[0] = r[3] = r[4] = 0;
      r[5] = r[7] = kDataBase;
      r[6] = 45;
      if (sysTick)
        startSysTick(m, 31);
    });
    for (uint32_t n = 0; n < 1500; ++n)
      ASSERT_EQ(pair.run(1 + (n * 7) % 53), "") << "run " << n;
    EXPECT_NE(pair.machine[0]->registerFile.values[0], 0u);
#if defined(__x86_64__) && defined(__linux__)
    EXPECT_GE(pair.machine[0]->compiledBlocks(), 2u);
#endif
  }
}

// Loops whose branch back tests a comparison just before it: the code for a
// whole budget compares without working out the difference, and the ways
// out of the rounds put the flags from the comparison's operands.  Each form
// of CMP (an immediate, zero, two low registers, a high register, CMP.W of
// an immediate and of a register), with conditions reading C and Z, N, Z
// and V, and Z alone; the counter r1 and the bounds r5 and r8 kept small, so
// that the loops end and start again (runLoopCases: runs of every length
// and the debugger's writes, against the handlers and the processor's own
// steps).
TEST_P(SimulatorBlockCompiler, LoopsEndingInAComparisonMatch)
{
  const MachineKind &kind = GetParam();
  // adds r2, r2, r3; subs r1, #1; then the comparison and the branch back.
  const auto counted = [](uint32_t condition, std::vector<uint16_t> comparison) {
    std::vector<uint16_t> round = {0x18D2, 0x3901};
    round.insert(round.end(), comparison.begin(), comparison.end());
    return roundBackIf(condition, round);
  };
  const uint32_t hi = 8, ne = 1, gt = 12, ge = 10;
  const std::vector<LoopRound> rounds = {
    {"cmp r1, #2; bhi", counted(hi, {0x2902})},
    {"cmp r1, #0; bne", counted(ne, {0x2900})},
    {"cmp r1, r5; bgt", counted(gt, {0x42A9})},
    {"cmp r1, r8; bhi", counted(hi, {0x4541})},
    {"cmp.w r1, #3; bge", counted(ge, {0xF1B1, 0x0F03}), true},
    {"cmp.w r1, r5; bhi", counted(hi, {0xEBB1, 0x0F05}), true},
  };
  runRounds(kind, rounds, roundCases(1u << 1 | 1u << 5 | 1u << 8, 0), 0xC0A9);
}

// A fault on the last instruction of an IT block stacks that instruction's
// own IT state; once the debugger has cleared ITSTATE before it, the same
// instruction runs outside any IT block and its fault stacks none (the
// record of its earlier runs inside the block is no longer its state).
// The debugger writes xPSR through the machine's register write and, as the
// target interface does, into the register file followed by pcWritten().
TEST_P(SimulatorBlockCompiler, AFaultAfterTheDebuggerClearedITStateStacksNoITState)
{
  const MachineKind &kind = GetParam();
  if (kind.architecture == v6M)
    GTEST_SKIP() << "no IT on v6-M";
  // loop: adds r0, #1; movs r4, #1; ands r4, r0; cmp r0, r0; it eq;
  //   udiveq r5, r0, r4 (every other round r4 = 0: it traps); b loop
  // handler: ldr r1, [sp, #24]; adds r1, #4; str r1, [sp, #24] (past the
  //   division); ldr r2, [sp, #28]; str.w r2, [r7, r6, lsl #2] (the
  //   stacked xPSR); adds r6, #1; bx lr
  // (A round whose division does not trap leaves its record of the IT block
  // for the next round's, whose fault is taken without an exception return
  // between.)
  const std::vector<uint16_t> code = {0x3001, 0x2401, 0x4004, 0x4280, 0xBF08, 0xFBB0, 0xF5F4, 0xE7F7,
                                      0x9906, 0x3104, 0x9106, 0x9A07, 0xF847, 0x2026, 0x3601, 0x4770};
  const uint32_t division = kStart + 10, handler = kStart + 16;
  Machines pair(kind, true);
  pair.code(kStart, code);
  routeFaultsTo(pair, handler);
  pair.reset();
  pair.each([&](CM3BaseSimulator &m) {
    uint32_t *r = m.registerFile.values;
    r[15] = kStart;
    r[0] = r[4] = r[6] = 0;
    r[7] = kBase;
    trapDivisionsByZero(m);
  });
  // The IT state each fault must stack: IT EQ with one instruction is
  // ITSTATE 0x08 (bits 15:10 of xPSR 000010), none where it was cleared.
  std::vector<uint32_t> expected;
  uint32_t cleared = 0;
  for (uint32_t n = 0; n < 1500; ++n) {
    ASSERT_EQ(pair.run(1 + n % 11), "") << "run " << n;
    CM3BaseSimulator &first = *pair.machine[0];
    const uint32_t faults = first.registerFile.values[6];
    // (The stacked words stay below the stack.)
    ASSERT_LT(faults, 700u);
    if (expected.size() < faults)
      expected.resize(faults, 0x0800u);
    const uint32_t psr = first.registerFile.values[16];
    // (Cleared only before a division that traps.)
    if (first.registerFile.values[15] == division && (psr & 0x0600FC00u) && !first.registerFile.values[4] &&
        n % 3 == 1) {
      pair.each([&](CM3BaseSimulator &m) {
        if (n % 2) {
          m.writeRegister(16, psr & ~0x0600FC00u, 0);
        } else {
          m.registerFile.values[16] = psr & ~0x0600FC00u;
          m.pcWritten();
        }
      });
      expected.push_back(0);
      ++cleared;
    }
  }
  EXPECT_GT(cleared, 30u);
  EXPECT_GT(expected.size(), 100u);
#if defined(__x86_64__) && defined(__linux__)
  EXPECT_GT(pair.machine[0]->compiledBlocks(), 0u);
#endif
  for (int k = 0; k < pair.count; ++k) {
    SCOPED_TRACE("machine " + std::to_string(k));
    const uint32_t faults = pair.machine[k]->registerFile.values[6];
    // (The last run may have stopped between a clear and its fault.)
    ASSERT_GE(expected.size(), faults);
    ASSERT_LE(expected.size(), faults + 1u);
    for (uint32_t i = 0; i < faults; ++i) {
      uint32_t stacked = 0;
      ASSERT_TRUE(pair.memory[k].flatMemory()->readWord(kBase + 4 * i, stacked));
      EXPECT_EQ(hex(stacked & 0x0600FC00u), hex(expected[i])) << "fault " << i;
    }
  }
}
