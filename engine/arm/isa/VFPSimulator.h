// The floating-point register file and the VFP instructions of the
// simulated machines.  A non-polymorphic base of both machines: their
// coprocessor interfaces hand coprocessors 10 (single precision) and 11
// (double precision) to the operations below, which answer 0 when they do
// not handle an operation (the machine then raises its Undefined exception
// or UsageFault).
//
// Register indices: single precision Vx:X (the 4-bit field shifted left by
// one, the extra bit at bit 0); double precision X:Vx (the extra bit at bit
// 4).  D<n> is the pair S<2n> (low word) and S<2n+1> (high word).
//
// Arithmetic runs on the host's IEEE single and double precision with the
// rounding mode taken from FPSCR for the one operation; the host's
// floating-point environment is restored afterwards, so the rest of the
// process never sees the simulated program's rounding mode.
#ifndef MORVALEN_VFPSIMULATOR_H
#define MORVALEN_VFPSIMULATOR_H

#include <cstdint>

#if defined(__x86_64__) && defined(__SSE2__)
#include <xmmintrin.h>
#define MORVALEN_VFP_MXCSR 1
#else
#define MORVALEN_VFP_MXCSR 0
#endif

class VFPSimulator
{
public:
  // FPSCR bits.
  enum : uint32_t {
    fpscrN = 1u << 31,
    fpscrZ = 1u << 30,
    fpscrC = 1u << 29,
    fpscrV = 1u << 28,
    fpscrAHP = 1u << 26,
    fpscrFZ = 1u << 24,
    fpscrRoundingShift = 22,
    fpscrIDC = 1u << 7,
    fpscrIXC = 1u << 4,
    fpscrUFC = 1u << 3,
    fpscrOFC = 1u << 2,
    fpscrDZC = 1u << 1,
    fpscrIOC = 1u << 0
  };
  enum : uint32_t { resetFPSID = 0x54811000u };

  VFPSimulator();

  // S registers zeroed, FPSID 0x54811000, FPSCR and FPEXC 0.
  void reset();

  // VMOV core to S register (coprocessor 10, opc1 0), VMSR (coprocessor
  // 10, opc1 7: index 0/1 FPSID, 2/3 FPSCR, 16/17 FPEXC), VMOV core to
  // half of a D register (coprocessor 11, opc1 0 low word, 1 high word).
  int moveToRegister(uint32_t opc1, uint32_t index, uint32_t value, uint32_t coproc);
  int moveFromRegister(uint32_t opc1, uint32_t index, uint32_t &value, uint32_t coproc);
  // Coprocessor 10: S[index] := Rt, S[index + 1] := Rt2; 11: D[index] :=
  // Rt2:Rt.
  int moveDualToRegisters(uint32_t index, uint32_t valueRt, uint32_t valueRt2, uint32_t coproc);
  int moveDualFromRegisters(uint32_t index, uint32_t &valueRt, uint32_t &valueRt2, uint32_t coproc);

  // Starts an LDC/STC (VLDR, VSTR, VLDM, VSTM, VPUSH, VPOP) transfer.
  // Answers 0 for a transfer that would run past the register file or move
  // no register.
  int beginTransfer(uint32_t p, uint32_t u, uint32_t d, uint32_t w, uint32_t l, uint32_t crd, uint32_t coproc,
                    uint32_t imm8);
  // Moves one word (load: receives it; store: supplies it).  A double takes
  // two calls, low word first (high word first when bigEndian).  Answers 0
  // after the last word.
  int transferWord(uint32_t &word);

  // Data-processing opcode (opc1[3], opc1[1:0], opc2[1]) on Fd, Fn, Fm in
  // the index form of the coprocessor; 0 for an unallocated opcode.
  int dataProcessing(uint32_t opcode, uint32_t coproc, uint32_t fd, uint32_t fn, uint32_t fm);

  // The operations of the unconditional floating-point space (VSEL,
  // VMAXNM, VMINNM, VRINTA/N/P/M, VCVTA/N/P/M), opcode and indices as for
  // dataProcessing; nzcv is the core's condition flags in bits 31:28 (for
  // VSEL).  0 when the unit has no rounding extensions or the opcode is
  // unallocated.
  int unconditionalProcessing(uint32_t opcode, uint32_t coproc, uint32_t fd, uint32_t fn, uint32_t fm,
                              uint32_t nzcv);

  // Register access for the debugger and the tests.
  float singleRegister(uint32_t index) const;
  void setSingleRegister(uint32_t index, float value);
  double doubleRegister(uint32_t index) const;
  void setDoubleRegister(uint32_t index, double value);
  uint64_t doubleBits(uint32_t index) const;
  void setDoubleBits(uint32_t index, uint64_t bits);

  // While a scope is open, the unit's operations may leave the host's
  // exception flags raised (they never depend on them); the host's control
  // and status register is put back as it was when the scope closes.  Out
  // of a scope, every operation leaves the host's environment as it was.
  // (In line: a run of the machine opens one each time, so that a caller
  // between runs may change the host's modes and run floating-point code
  // of its own.  Opening reads the host's control and status register once
  // and forgets what the unit knew of it; closing reads it once more and
  // writes it only when something in the scope changed it.)
  class HostFlagsScope
  {
  public:
    explicit __attribute__((always_inline)) HostFlagsScope(VFPSimulator &unit_) : unit(unit_), wasOpen(unit_.hostFlagsFree), wasPlain(unit_.hostPlain)
    {
#if MORVALEN_VFP_MXCSR
      saved = _mm_getcsr();
      // (The host's exception flags cleared: a flag the caller's own code
      // left set, its inexact flag above all, would keep the compiled code
      // from telling whether an operation of the unit was inexact.)
      if (saved & 0x3Fu)
        _mm_setcsr(saved & ~0x3Fu);
      unit.hostFlagsFree = 1;
      unit.hostControl = 0;
      // (Rounding control bits 14:13, flush to zero bit 15, denormals are
      // zero bit 6.)
      unit.hostPlain = (saved & 0xE040u) == 0;
#endif
    }
    __attribute__((always_inline)) ~HostFlagsScope()
    {
#if MORVALEN_VFP_MXCSR
      if (__builtin_expect(_mm_getcsr() != saved, 0))
        _mm_setcsr(saved);
      unit.hostFlagsFree = wasOpen;
      unit.hostPlain = wasPlain;
      unit.hostControl = 0;
#endif
    }
    HostFlagsScope(const HostFlagsScope &) = delete;
    HostFlagsScope &operator=(const HostFlagsScope &) = delete;

  private:
    VFPSimulator &unit;
    uint32_t saved = 0;
    uint8_t wasOpen, wasPlain;
  };

  uint32_t s[64];
  uint32_t fpsid;
  uint32_t fpscr;
  uint32_t fpexc;
  uint8_t transferHalf;
  uint8_t transferLoad;
  uint8_t bigEndian;
  // The unit has FPv5's additions: the rounding extensions (VRINT, VSEL,
  // VMAXNM, VMINNM and VCVT with a directed rounding) and VCVTB/VCVTT
  // between half and double precision.
  uint8_t roundingExtensions = 0;
  // The unit has double precision (VFPv3, FPv5-D16); without it (FPv4-SP,
  // FPv5-SP) every double-precision data-processing operation and VCVT
  // from single to double precision are refused.  The moves of D
  // registers (VMOV, VLDR, VSTR, VLDM, VSTM) are there either way.
  uint8_t doublePrecision = 1;
  // A HostFlagsScope is open; within it, the host's rounding mode and
  // denormal controls as the unit last read them (bit 31 set; 0: not read
  // yet), which nothing in the scope changes.
  uint8_t hostFlagsFree = 0;
  uint32_t hostControl = 0;
  // Within a HostFlagsScope: 1 when the host rounds to nearest and neither
  // flushes denormal results nor reads denormal operands as zero (the
  // compiled code then does the common operations on the host itself); and
  // a word for the host's control and status register as that code reads
  // it.
  uint8_t hostPlain = 0;
  uint32_t hostStatus = 0;
  uint32_t transferCoproc;
  uint32_t transferIndex;
  uint32_t transferRemaining;
  uint32_t transferFirstWord;

private:
  int arithmetic(uint32_t opcode, bool dp, uint32_t fd, uint32_t fn, uint32_t fm);
  int extension(uint32_t op, bool dp, uint32_t fd, uint32_t fm);
  // rounding: an FPSCR rounding mode (0 nearest, 1 plus infinity, 2 minus
  // infinity, 3 zero) or 4, nearest with ties away from zero.
  int convertToInteger(bool isSigned, int rounding, bool dp, uint32_t fd, uint32_t fm);
  int roundToIntegral(int rounding, bool exact, bool dp, uint32_t fd, uint32_t fm);
  int maximumMinimumNumber(bool minimum, bool dp, uint32_t fd, uint32_t fn, uint32_t fm);
  int convertFixed(uint32_t op, bool dp, uint32_t fd, uint32_t fm);
  void compare(bool dp, uint32_t fd, uint32_t fm, bool withZero, bool signalling);
};

#endif
