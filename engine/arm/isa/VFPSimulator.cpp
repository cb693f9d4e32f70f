#include "VFPSimulator.h"

#include <cfenv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <optional>


namespace {

const uint32_t defaultNaN32 = 0x7FC00000u;
const uint64_t defaultNaN64 = 0x7FF8000000000000ull;

inline float asFloat(uint32_t bits)
{
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

inline uint32_t floatBits(float f)
{
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return bits;
}

inline double asDouble(uint64_t bits)
{
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

inline uint64_t doubleBitsOf(double d)
{
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  return bits;
}

inline bool isDenormal32(uint32_t b) { return (b & 0x7F800000u) == 0 && (b & 0x007FFFFFu) != 0; }
inline bool isDenormal64(uint64_t b) { return (b & 0x7FF0000000000000ull) == 0 && (b & 0x000FFFFFFFFFFFFFull) != 0; }
inline bool isNaN32(uint32_t b) { return (b & 0x7F800000u) == 0x7F800000u && (b & 0x007FFFFFu) != 0; }
inline bool isNaN64(uint64_t b)
{
  return (b & 0x7FF0000000000000ull) == 0x7FF0000000000000ull && (b & 0x000FFFFFFFFFFFFFull) != 0;
}
inline bool isSignallingNaN32(uint32_t b) { return isNaN32(b) && !(b & 0x00400000u); }
inline bool isSignallingNaN64(uint64_t b) { return isNaN64(b) && !(b & 0x0008000000000000ull); }

// Double index X:Vx from single index Vx:X and back.
inline uint32_t singleToDoubleIndex(uint32_t i) { return ((i & 1) << 4) | ((i >> 1) & 0xF); }
inline uint32_t doubleToSingleIndex(uint32_t i) { return ((i & 0xF) << 1) | ((i >> 4) & 1); }

// The host's floating-point environment for one simulated operation: the
// rounding mode from FPSCR, the exception flags cleared; everything is
// restored when the operation ends.
class HostOperation
{
public:
  explicit HostOperation(uint32_t fpscr)
  {
#if MORVALEN_VFP_MXCSR
    // (The host's float and double arithmetic is SSE's: its control and
    // status register is the whole environment, cheaper than fenv's.)
    saved = _mm_getcsr();
    _mm_setcsr((saved & ~0x603Fu) | roundingBits((fpscr >> VFPSimulator::fpscrRoundingShift) & 3));
#else
    std::fegetenv(&saved);
    setRounding((fpscr >> VFPSimulator::fpscrRoundingShift) & 3);
    std::feclearexcept(FE_ALL_EXCEPT);
#endif
  }
#if MORVALEN_VFP_MXCSR
  ~HostOperation() { _mm_setcsr(saved); }
#else
  ~HostOperation() { std::fesetenv(&saved); }
#endif
  HostOperation(const HostOperation &) = delete;
  HostOperation &operator=(const HostOperation &) = delete;

  // The rounding mode of FPSCR.RMode (0 nearest, 1 up, 2 down, 3 zero).
  static void setRounding(uint32_t mode)
  {
#if MORVALEN_VFP_MXCSR
    _mm_setcsr((_mm_getcsr() & ~0x6000u) | roundingBits(mode));
#else
    static const int modes[4] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
    std::fesetround(modes[mode & 3]);
#endif
  }
  static void clear()
  {
#if MORVALEN_VFP_MXCSR
    _mm_setcsr(_mm_getcsr() & ~0x3Fu);
#else
    std::feclearexcept(FE_ALL_EXCEPT);
#endif
  }
  // The raised host flags as FPSCR cumulative bits.
  static uint32_t raised()
  {
#if MORVALEN_VFP_MXCSR
    // MXCSR: IE bit 0, ZE 2, OE 3, UE 4, PE 5 (DE, bit 1, has no FPSCR bit
    // here: IDC comes from the flushed inputs).
    const uint32_t flags = _mm_getcsr();
    uint32_t bits = 0;
    if (flags & 0x20u)
      bits |= VFPSimulator::fpscrIXC;
    if (flags & 0x10u)
      bits |= VFPSimulator::fpscrUFC;
    if (flags & 0x08u)
      bits |= VFPSimulator::fpscrOFC;
    if (flags & 0x04u)
      bits |= VFPSimulator::fpscrDZC;
    if (flags & 0x01u)
      bits |= VFPSimulator::fpscrIOC;
    return bits;
#else
    const int flags = std::fetestexcept(FE_ALL_EXCEPT);
    uint32_t bits = 0;
    if (flags & FE_INEXACT)
      bits |= VFPSimulator::fpscrIXC;
    if (flags & FE_UNDERFLOW)
      bits |= VFPSimulator::fpscrUFC;
    if (flags & FE_OVERFLOW)
      bits |= VFPSimulator::fpscrOFC;
    if (flags & FE_DIVBYZERO)
      bits |= VFPSimulator::fpscrDZC;
    if (flags & FE_INVALID)
      bits |= VFPSimulator::fpscrIOC;
    return bits;
#endif
  }

#if MORVALEN_VFP_MXCSR
  static uint32_t roundingBits(uint32_t mode)
  {
    static const uint32_t bits[4] = {0x0000u, 0x4000u, 0x2000u, 0x6000u};
    return bits[mode & 3];
  }

private:
  uint32_t saved;
#else
  std::fenv_t saved;
#endif
};

// The arithmetic runs through volatile values so that the compiler neither
// folds it nor moves it out of the rounding mode set for it.
enum Arith { Add, Sub, Mul, Div, Sqrt, Fma };

template <typename F> F hostValue(Arith op, F a, F b, F c)
{
  volatile F va = a, vb = b, vc = c;
  volatile F r;
  switch (op) {
  case Add: r = va + vb; break;
  case Sub: r = va - vb; break;
  case Mul: r = va * vb; break;
  case Div: r = va / vb; break;
  case Sqrt: r = std::sqrt(F(va)); break;
  case Fma: r = std::fma(F(va), F(vb), F(vc)); break;
  }
  return r;
}

// value rounded to an integral value: rounding 0-3 as the FPSCR modes, 4
// nearest with ties away from zero.  No flags.
double roundedValue(double value, int rounding)
{
  switch (rounding) {
  case 1: return std::ceil(value);
  case 2: return std::floor(value);
  case 3: return std::trunc(value);
  case 4: return std::round(value);
  default: {
    // Nearest, ties to even, whatever the host's mode.
    const double r = std::round(value);
    if (std::fabs(r - value) == 0.5)
      return 2.0 * std::round(value / 2.0);
    return r;
  }
  }
}

float narrow(double value)
{
  volatile double v = value;
  volatile float r = float(v);
  return r;
}

// Rounds the integer magnitude q with the bits shifted out below it
// (guard = first bit shifted out, sticky = any later one) by rounding mode.
uint64_t roundMagnitude(uint64_t q, bool guard, bool sticky, bool negative, uint32_t mode)
{
  const bool inexact = guard || sticky;
  switch (mode) {
  case 0: return q + ((guard && (sticky || (q & 1))) ? 1 : 0);
  case 1: return q + ((inexact && !negative) ? 1 : 0);
  case 2: return q + ((inexact && negative) ? 1 : 0);
  default: return q;
  }
}


// The two formats, by their bit patterns.
struct SingleFormat
{
  typedef float F;
  typedef uint32_t B;
  static constexpr B sign = 0x80000000u, quiet = 0x00400000u, defaultNaN = defaultNaN32;
  static constexpr B minNormal = 0x00800000u, infinity = 0x7F800000u;
  static bool denormal(B b) { return isDenormal32(b); }
  static bool nan(B b) { return isNaN32(b); }
  static F value(B b) { return asFloat(b); }
  static B bits(F f) { return floatBits(f); }
};
struct DoubleFormat
{
  typedef double F;
  typedef uint64_t B;
  static constexpr B sign = 0x8000000000000000ull, quiet = 0x0008000000000000ull, defaultNaN = defaultNaN64;
  static constexpr B minNormal = 0x0010000000000000ull, infinity = 0x7FF0000000000000ull;
  static bool denormal(B b) { return isDenormal64(b); }
  static bool nan(B b) { return isNaN64(b); }
  static F value(B b) { return asDouble(b); }
  static B bits(F f) { return doubleBitsOf(f); }
};

// The rounded result r (a number) of an operation with the host's raised
// bits but its underflow: tininess is decided on the result rounded toward
// zero (again), which lies below the smallest normal exactly when the
// exact result does.  With fz a tiny result is zero with UFC and no IXC.
template <typename Format, typename Again>
typename Format::B finishedResult(typename Format::B r, uint32_t raised, bool fz, int mode, uint32_t &flags,
                                  Again again)
{
  typedef typename Format::B B;
  if ((r & ~Format::sign) <= Format::minNormal && (raised & VFPSimulator::fpscrIXC) != 0) {
    HostOperation::setRounding(3);
    const B truncated = again();
    HostOperation::setRounding(mode);
    if ((truncated & ~Format::sign) < Format::minNormal) {
      if (fz) {
        flags |= (raised & ~VFPSimulator::fpscrIXC) | VFPSimulator::fpscrUFC;
        return r & Format::sign;
      }
      raised |= VFPSimulator::fpscrUFC;
    }
  } else if (fz && Format::denormal(r)) {
    // An exact denormal result is tiny too.
    flags |= raised | VFPSimulator::fpscrUFC;
    return r & Format::sign;
  }
  flags |= raised;
  return r;
}

// The unit's operations on the bits of their operands, as the FPU does
// them: denormal operands flushed to zero with FZ (IDC); a NaN operand
// chosen signalling before quiet, then by operand order, quieted, or the
// default NaN with DN (IOC for a signalling one); the default NaN for an
// invalid operation; tininess detected before rounding, so a result that
// rounds up to the smallest normal still underflows; with FZ a tiny result
// is zero with UFC and no IXC.  The host computes the rounded values; the
// cumulative bits of every operation done are gathered in flags.
template <typename Format> class FPUnit
{
public:
  typedef typename Format::F F;
  typedef typename Format::B B;

  explicit FPUnit(uint32_t fpscr_, uint32_t *hostControl_ = nullptr)
      : fpscr(fpscr_), hostControl(hostControl_), fz((fpscr_ & VFPSimulator::fpscrFZ) != 0), dn((fpscr_ & fpscrDN) != 0),
        mode((fpscr_ >> VFPSimulator::fpscrRoundingShift) & 3)
  {
  }

  static B neg(B b) { return b ^ Format::sign; }
  B add(B a, B b) { return binary(Add, a, b); }
  B sub(B a, B b) { return binary(Sub, a, b); }
  B mul(B a, B b) { return binary(Mul, a, b); }
  B div(B a, B b) { return binary(Div, a, b); }
  B sqrt(B a)
  {
    a = flushed(a);
    if (Format::nan(a))
      return processedNaN(a, signallingNaN(a));
    return computed(Sqrt, a, 0, 0);
  }
  // addend + a * b rounded once.
  B mulAdd(B addend, B a, B b)
  {
    addend = flushed(addend);
    a = flushed(a);
    b = flushed(b);
    if (Format::nan(addend) || Format::nan(a) || Format::nan(b)) {
      const bool signalling = signallingNaN(addend) || signallingNaN(a) || signallingNaN(b);
      // A quiet NaN addend beside infinity times zero is an invalid
      // operation of its own.
      if (!signalling && Format::nan(addend) && infinityTimesZero(a, b)) {
        flags |= VFPSimulator::fpscrIOC;
        return Format::defaultNaN;
      }
      const B chosen = signallingNaN(addend) ? addend
                       : signallingNaN(a)    ? a
                       : signallingNaN(b)    ? b
                       : Format::nan(addend) ? addend
                       : Format::nan(a)      ? a
                                             : b;
      return processedNaN(chosen, signalling);
    }
    return computed(Fma, a, b, addend);
  }
  // Narrowing and widening: the NaN rules, then the host's conversion.
  template <typename To> typename To::B convertedTo(B a)
  {
    a = flushed(a);
    if (Format::nan(a)) {
      if (!(a & Format::quiet))
        flags |= VFPSimulator::fpscrIOC;
      if (dn)
        return To::defaultNaN;
      // The sign and the top of the fraction, quieted, as the host
      // converts a quiet NaN.
      volatile F v = Format::value(a | Format::quiet);
      volatile typename To::F converted = typename To::F(v);
      return To::bits(converted);
    }
    return convertedValue<To>(a);
  }

  uint32_t flags = 0;

private:
  enum : uint32_t { fpscrDN = 1u << 25 };

  static bool signallingNaN(B b) { return Format::nan(b) && !(b & Format::quiet); }
  static bool infinityTimesZero(B a, B b)
  {
    const B x = a & ~Format::sign, y = b & ~Format::sign;
    return (x == Format::infinity && y == 0) || (x == 0 && y == Format::infinity);
  }
  B flushed(B b)
  {
    if (fz && Format::denormal(b)) {
      flags |= VFPSimulator::fpscrIDC;
      return b & Format::sign;
    }
    return b;
  }
  B processedNaN(B chosen, bool signalling)
  {
    if (signalling)
      flags |= VFPSimulator::fpscrIOC;
    return dn ? Format::defaultNaN : (chosen | Format::quiet);
  }
  B binary(Arith op, B a, B b)
  {
    a = flushed(a);
    b = flushed(b);
    if (Format::nan(a) || Format::nan(b)) {
      const bool signalling = signallingNaN(a) || signallingNaN(b);
      const B chosen = signallingNaN(a) ? a : signallingNaN(b) ? b : Format::nan(a) ? a : b;
      return processedNaN(chosen, signalling);
    }
    return computed(op, a, b, 0);
  }
  // The host's environment for the operations (set up at the first that
  // needs it, restored when the unit goes); the flags cleared.
  void engage()
  {
    if (!host)
      host.emplace(fpscr);
    else
      HostOperation::clear();
  }
  static bool finite(B x) { return (x & Format::infinity) != Format::infinity; }
  static bool numberOrZero(B x) { return finite(x) && ((x & Format::infinity) || !(x & ~Format::sign)); }
#if MORVALEN_VFP_MXCSR
  // The common case without touching the host's rounding mode: the host
  // already rounds as FPSCR says (no flush, no denormals-are-zero), the
  // operands are zeros or normal numbers, and the result is a normal number
  // at least twice the smallest and below the largest (so that nothing but
  // inexact can be raised and nothing is tiny: the result is the one
  // computed() gives; a directed mode rounds an overflow to the largest
  // value, not to infinity).  Unless
  // FPSCR has IXC already, inexact is read from the host, whose flag must be
  // clear before and is cleared again after (within a HostFlagsScope it may
  // stay once FPSCR has IXC).
  bool quick(Arith op, B a, B b, B c, B &r)
  {
    // FPSCR.IXC set: inexact changes nothing, and (within a scope) the
    // host's rounding mode is the one recorded; clear: the host's flag is
    // read before and after.
    const bool known = (fpscr & VFPSimulator::fpscrIXC) != 0;
    const uint32_t csr = known && hostControl && *hostControl ? *hostControl : _mm_getcsr();
    if ((csr & 0xE040u) != HostOperation::roundingBits(mode))
      return false;
    if (hostControl)
      *hostControl = (csr & ~0x3Fu) | 0x80000000u;
    if (!known && (csr & 0x20u))
      return false;
    if (!numberOrZero(a) || (op != Sqrt && !numberOrZero(b)) || (op == Fma && !numberOrZero(c)))
      return false;
    r = Format::bits(hostValue<F>(op, Format::value(a), Format::value(b), Format::value(c)));
    const B exponent = r & Format::infinity;
    const bool ok = exponent != Format::infinity && exponent > Format::minNormal &&
                    (r & ~Format::sign) != Format::infinity - 1;
    if (!known) {
      const uint32_t after = _mm_getcsr();
      const bool inexact = ok && (after & 0x20u);
      if (inexact)
        flags |= VFPSimulator::fpscrIXC;
      // (Within a HostFlagsScope the host's flag may stay once FPSCR.IXC
      // records it: the next operations no longer read it.)
      if (after != csr && !(hostControl && inexact))
        _mm_setcsr(csr);
    }
    return ok;
  }
#endif
  // The host's rounded result of op on operands that are numbers.
  B computed(Arith op, B a, B b, B c)
  {
#if MORVALEN_VFP_MXCSR
    B quickResult;
    if (!host && quick(op, a, b, c, quickResult))
      return quickResult;
#endif
    engage();
    const F x = Format::value(a), y = Format::value(b), z = Format::value(c);
    const B r = Format::bits(hostValue<F>(op, x, y, z));
    uint32_t raised = HostOperation::raised() & ~VFPSimulator::fpscrUFC;
    if (Format::nan(r)) {
      // Only an invalid operation makes a NaN of numbers.
      flags |= raised;
      return Format::defaultNaN;
    }
    return finishedResult<Format>(r, raised, fz, mode, flags, [&] { return Format::bits(hostValue<F>(op, x, y, z)); });
  }
  template <typename To> typename To::B convertedValue(B a)
  {
    engage();
    typedef typename To::F G;
    const F x = Format::value(a);
    const auto convert = [x] {
      volatile F v = x;
      volatile G r = G(v);
      return To::bits(r);
    };
    const typename To::B r = convert();
    const uint32_t raised = HostOperation::raised() & ~VFPSimulator::fpscrUFC;
    return finishedResult<To>(r, raised, fz, mode, flags, convert);
  }

private:
  uint32_t fpscr;
  // Within a HostFlagsScope: the unit's record of the host's control and
  // status register (see VFPSimulator::hostControl).
  uint32_t *hostControl;
  std::optional<HostOperation> host;
  bool fz, dn;
  int mode;
};


// The arithmetic operations by opcode (multiply-accumulate forms, multiply,
// add, subtract, divide, fused forms) on the bits of Fn, Fm and Fd, as the
// architecture composes them (the accumulating forms add a product rounded
// on its own, negating a NaN's sign with it); false for any other opcode.
template <typename Format>
bool arithmeticBits(uint32_t opcode, typename Format::B n, typename Format::B m, typename Format::B d, uint32_t fpscr,
                    typename Format::B &r, uint32_t &flags, uint32_t *hostControl)
{
  typedef FPUnit<Format> U;
  U u(fpscr, hostControl);
  switch (opcode) {
  case 0: r = u.add(d, u.mul(n, m)); break;                 // VMLA
  case 1: r = u.add(d, U::neg(u.mul(n, m))); break;         // VMLS
  case 2: r = u.add(U::neg(d), u.mul(n, m)); break;         // VNMLS
  case 3: r = u.add(U::neg(d), U::neg(u.mul(n, m))); break; // VNMLA
  case 4: r = u.mul(n, m); break;
  case 5: r = U::neg(u.mul(n, m)); break; // VNMUL
  case 6: r = u.add(n, m); break;
  case 7: r = u.sub(n, m); break;
  case 8: r = u.div(n, m); break;
  case 10: r = u.mulAdd(U::neg(d), n, m); break;         // VFNMS
  case 11: r = u.mulAdd(U::neg(d), U::neg(n), m); break; // VFNMA
  case 12: r = u.mulAdd(d, n, m); break;                 // VFMA
  case 13: r = u.mulAdd(d, U::neg(n), m); break;         // VFMS
  default: return false;
  }
  flags |= u.flags;
  return true;
}
#if MORVALEN_VFP_MXCSR
// A single-precision arithmetic opcode on the common case of FPUnit's
// quick(), for each operation it composes: the host (control and status
// csr) rounds as FPSCR says, FPSCR has IXC already, every operand is a zero
// or a normal number and every rounded result a normal number at least
// twice the smallest and below the largest (the result of an overflow in a
// directed mode); then nothing but inexact is raised and the result is the
// host's.  False (nothing done) otherwise.
bool quickSingle(uint32_t opcode, uint32_t d, uint32_t n, uint32_t m, uint32_t fpscr, uint32_t csr, uint32_t &r)
{
  if (!(fpscr & VFPSimulator::fpscrIXC) ||
      (csr & 0xE040u) != HostOperation::roundingBits((fpscr >> VFPSimulator::fpscrRoundingShift) & 3))
    return false;
  const auto number = [](uint32_t b) {
    const uint32_t e = b & 0x7F800000u;
    return e != 0x7F800000u && (e || !(b & 0x7FFFFFFFu));
  };
  const auto good = [](float f) {
    const uint32_t bits = floatBits(f), e = bits & 0x7F800000u;
    return e != 0x7F800000u && e > 0x00800000u && (bits & 0x7FFFFFFFu) != 0x7F7FFFFFu;
  };
  if (!number(n) || !number(m) || (opcode <= 3 || opcode >= 10 ? !number(d) : false))
    return false;
  const float x = asFloat(n), y = asFloat(m), a = asFloat(d);
  // (Through volatile values: each operation rounded on its own, never
  // contracted into a fused one.)
  volatile float product = 0.0f, result = 0.0f;
  switch (opcode) {
  case 0: case 1: case 2: case 3: {
    product = x * y;
    const float p = product;
    if (!good(p))
      return false;
    result = ((opcode & 2) ? -a : a) + ((opcode & 1) ? -p : p);
    break;
  }
  case 4: case 5: result = x * y; break;
  case 6: result = x + y; break;
  case 7: result = x - y; break;
  case 8: result = x / y; break;
  case 10: result = std::fma(x, y, -a); break;  // VFNMS
  case 11: result = std::fma(-x, y, -a); break; // VFNMA
  case 12: result = std::fma(x, y, a); break;   // VFMA
  case 13: result = std::fma(-x, y, a); break;  // VFMS
  default: return false;
  }
  const float value = result;
  if (!good(value))
    return false;
  r = floatBits(opcode == 5 ? -value : value);
  return true;
}
#endif
} // namespace

VFPSimulator::VFPSimulator()
    : fpsid(resetFPSID), fpscr(0), fpexc(0), transferHalf(0), transferLoad(0), bigEndian(0), transferCoproc(10),
      transferIndex(0), transferRemaining(0), transferFirstWord(0)
{
  std::memset(s, 0, sizeof s);
}

void VFPSimulator::reset()
{
  std::memset(s, 0, sizeof s);
  fpsid = resetFPSID;
  fpscr = 0;
  fpexc = 0;
  transferHalf = 0;
  transferIndex = 0;
  transferRemaining = 0;
}

float VFPSimulator::singleRegister(uint32_t index) const
{
  return asFloat(s[index & 31]);
}

void VFPSimulator::setSingleRegister(uint32_t index, float value)
{
  s[index & 31] = floatBits(value);
}

uint64_t VFPSimulator::doubleBits(uint32_t index) const
{
  index &= 31;
  return uint64_t(s[2 * index]) | (uint64_t(s[2 * index + 1]) << 32);
}

void VFPSimulator::setDoubleBits(uint32_t index, uint64_t bits)
{
  index &= 31;
  s[2 * index] = uint32_t(bits);
  s[2 * index + 1] = uint32_t(bits >> 32);
}

double VFPSimulator::doubleRegister(uint32_t index) const
{
  return asDouble(doubleBits(index));
}

void VFPSimulator::setDoubleRegister(uint32_t index, double value)
{
  setDoubleBits(index, doubleBitsOf(value));
}

int VFPSimulator::moveToRegister(uint32_t opc1, uint32_t index, uint32_t value, uint32_t coproc)
{
  if (coproc == 10) {
    if (opc1 == 0) {
      s[index & 31] = value;
      return 1;
    }
    if (opc1 == 7) {
      switch (index) {
      case 0: case 1: fpsid = value; return 1;
      case 2: case 3: fpscr = value; return 1;
      case 16: case 17: fpexc = value; return 1;
      default: return 0;
      }
    }
    return 0;
  }
  if (coproc == 11 && opc1 <= 1) {
    s[2 * (index & 31) + opc1] = value;
    return 1;
  }
  return 0;
}

int VFPSimulator::moveFromRegister(uint32_t opc1, uint32_t index, uint32_t &value, uint32_t coproc)
{
  if (coproc == 10) {
    if (opc1 == 0) {
      value = s[index & 31];
      return 1;
    }
    if (opc1 == 7) {
      switch (index) {
      case 0: case 1: value = fpsid; return 1;
      case 2: case 3: value = fpscr; return 1;
      case 16: case 17: value = fpexc; return 1;
      default: return 0;
      }
    }
    return 0;
  }
  if (coproc == 11 && opc1 <= 1) {
    value = s[2 * (index & 31) + opc1];
    return 1;
  }
  return 0;
}

int VFPSimulator::moveDualToRegisters(uint32_t index, uint32_t valueRt, uint32_t valueRt2, uint32_t coproc)
{
  if (coproc == 10) {
    if (index >= 31)
      return 0;
    s[index] = valueRt;
    s[index + 1] = valueRt2;
    return 1;
  }
  if (coproc == 11) {
    index &= 31;
    s[2 * index] = valueRt;
    s[2 * index + 1] = valueRt2;
    return 1;
  }
  return 0;
}

int VFPSimulator::moveDualFromRegisters(uint32_t index, uint32_t &valueRt, uint32_t &valueRt2, uint32_t coproc)
{
  if (coproc == 10) {
    if (index >= 31)
      return 0;
    valueRt = s[index];
    valueRt2 = s[index + 1];
    return 1;
  }
  if (coproc == 11) {
    index &= 31;
    valueRt = s[2 * index];
    valueRt2 = s[2 * index + 1];
    return 1;
  }
  return 0;
}

int VFPSimulator::beginTransfer(uint32_t p, uint32_t u, uint32_t d, uint32_t w, uint32_t l, uint32_t crd,
                                uint32_t coproc, uint32_t imm8)
{
  if (coproc != 10 && coproc != 11)
    return 0;
  const bool multiple = (p == 0 && u == 1) || (p == 1 && u == 0 && w == 1);
  imm8 &= 0xFF;
  const uint32_t count = multiple ? (coproc == 10 ? imm8 : imm8 / 2) : 1;
  const uint32_t start = coproc == 10 ? ((crd & 0xF) << 1) | (d & 1) : ((d & 1) << 4) | (crd & 0xF);
  // A transfer that moves nothing or runs past the register file is
  // unpredictable on the hardware; it is refused rather than carried out.
  if (count == 0 || start + count > 32)
    return 0;
  transferCoproc = coproc;
  transferIndex = start;
  transferRemaining = count - 1;
  transferHalf = 0;
  transferLoad = l ? 1 : 0;
  return 1;
}

int VFPSimulator::transferWord(uint32_t &word)
{
  if (transferIndex >= 32)
    return 0;
  if (transferCoproc == 10) {
    if (transferLoad)
      s[transferIndex] = word;
    else
      word = s[transferIndex];
  } else {
    const uint32_t low = 2 * transferIndex, high = low + 1;
    const uint32_t first = bigEndian ? high : low, second = bigEndian ? low : high;
    if (!transferHalf) {
      if (transferLoad)
        transferFirstWord = word;
      else
        word = s[first];
      transferHalf = 1;
      return 1;
    }
    if (transferLoad) {
      s[first] = transferFirstWord;
      s[second] = word;
    } else {
      word = s[second];
    }
    transferHalf = 0;
  }
  ++transferIndex;
  if (transferRemaining == 0)
    return 0;
  --transferRemaining;
  return 1;
}

int VFPSimulator::dataProcessing(uint32_t opcode, uint32_t coproc, uint32_t fd, uint32_t fn, uint32_t fm)
{
  if (coproc != 10 && coproc != 11)
    return 0;
  const bool dp = coproc == 11;
  if (dp && !doublePrecision)
    return 0;
  fd &= 31;
  fn &= 31;
  fm &= 31;
  switch (opcode & 15) {
  case 14: {
    // VMOV immediate: imm4H in the Fn field, imm4L in the Fm field.
    const uint32_t high = dp ? (fn & 0xF) : (fn >> 1);
    const uint32_t low = dp ? (fm & 0xF) : (fm >> 1);
    const uint32_t imm8 = (high << 4) | low;
    const uint32_t sign = imm8 >> 7, b6 = (imm8 >> 6) & 1, frac = imm8 & 0x3F;
    if (dp) {
      const uint64_t exponent = ((uint64_t(b6 ^ 1)) << 10) | (b6 ? 0x3FCull : 0);
      setDoubleBits(fd, (uint64_t(sign) << 63) | (exponent << 52) | (uint64_t(frac) << 48));
    } else {
      const uint32_t exponent = ((b6 ^ 1) << 7) | (b6 ? 0x7Cu : 0);
      s[fd] = (sign << 31) | (exponent << 23) | (frac << 19);
    }
    return 1;
  }
  case 15: {
    const uint32_t op = dp ? doubleToSingleIndex(fn) : fn;
    return extension(op, dp, fd, fm);
  }
  case 9:
    return 0;
  default:
    return arithmetic(opcode & 15, dp, fd, fn, fm);
  }
}

int VFPSimulator::arithmetic(uint32_t opcode, bool dp, uint32_t fd, uint32_t fn, uint32_t fm)
{
#if MORVALEN_VFP_MXCSR
  // (Within a HostFlagsScope once the host's control and status is known.)
  uint32_t quick;
  if (!dp && hostControl && quickSingle(opcode, s[fd], s[fn], s[fm], fpscr, hostControl, quick)) {
    s[fd] = quick;
    return 1;
  }
#endif
  uint32_t flags = 0;
  if (dp) {
    uint64_t r;
    if (!arithmeticBits<DoubleFormat>(opcode, doubleBits(fn), doubleBits(fm), doubleBits(fd), fpscr, r, flags, hostFlagsFree ? &hostControl : nullptr))
      return 0;
    setDoubleBits(fd, r);
  } else {
    uint32_t r;
    if (!arithmeticBits<SingleFormat>(opcode, s[fn], s[fm], s[fd], fpscr, r, flags, hostFlagsFree ? &hostControl : nullptr))
      return 0;
    s[fd] = r;
  }
  fpscr |= flags;
  return 1;
}

void VFPSimulator::compare(bool dp, uint32_t fd, uint32_t fm, bool withZero, bool signalling)
{
  const bool fz = (fpscr & fpscrFZ) != 0;
  uint32_t flags = 0;
  bool unordered, less, equal;
  if (dp) {
    uint64_t a = doubleBits(fd), b = withZero ? 0 : doubleBits(fm);
    if (fz) {
      for (uint64_t *v : {&a, &b})
        if (isDenormal64(*v)) {
          *v &= 0x8000000000000000ull;
          flags |= fpscrIDC;
        }
    }
    unordered = isNaN64(a) || isNaN64(b);
    if (unordered && (signalling || isSignallingNaN64(a) || isSignallingNaN64(b)))
      flags |= fpscrIOC;
    const double x = asDouble(a), y = asDouble(b);
    less = !unordered && x < y;
    equal = !unordered && x == y;
  } else {
    uint32_t a = s[fd], b = withZero ? 0 : s[fm];
    if (fz) {
      for (uint32_t *v : {&a, &b})
        if (isDenormal32(*v)) {
          *v &= 0x80000000u;
          flags |= fpscrIDC;
        }
    }
    unordered = isNaN32(a) || isNaN32(b);
    if (unordered && (signalling || isSignallingNaN32(a) || isSignallingNaN32(b)))
      flags |= fpscrIOC;
    const float x = asFloat(a), y = asFloat(b);
    less = !unordered && x < y;
    equal = !unordered && x == y;
  }
  uint32_t nzcv;
  if (unordered)
    nzcv = fpscrC | fpscrV;
  else if (equal)
    nzcv = fpscrZ | fpscrC;
  else if (less)
    nzcv = fpscrN;
  else
    nzcv = fpscrC;
  fpscr = (fpscr & 0x0FFFFFFFu) | nzcv | flags;
}

namespace {

// Half precision to a wider format (single: 23 fraction and 8 exponent
// bits, double: 52 and 11): exact, a signalling NaN is quieted.  The
// alternative format (FPSCR.AHP) has no infinities or NaNs: its top
// exponent holds normal numbers up to 131008.
uint64_t halfToWider(uint32_t h, bool alternative, bool &invalid, int fractionBits, int exponentBits)
{
  const uint64_t sign = uint64_t(h >> 15) << (fractionBits + exponentBits);
  const int maxExponent = (1 << exponentBits) - 1, bias = maxExponent / 2, shift = fractionBits - 10;
  const int exponent = int((h >> 10) & 0x1F);
  uint64_t mantissa = h & 0x3FF;
  if (exponent == 0x1F && !alternative) {
    const uint64_t top = uint64_t(maxExponent) << fractionBits;
    if (mantissa == 0)
      return sign | top;
    if (!(mantissa & 0x200))
      invalid = true;
    return sign | top | (uint64_t(1) << (fractionBits - 1)) | (mantissa << shift);
  }
  if (exponent == 0) {
    if (mantissa == 0)
      return sign;
    int e = -14;
    while (!(mantissa & 0x400)) {
      mantissa <<= 1;
      --e;
    }
    return sign | (uint64_t(e + bias) << fractionBits) | ((mantissa & 0x3FF) << shift);
  }
  return sign | (uint64_t(exponent - 15 + bias) << fractionBits) | (mantissa << shift);
}

uint32_t halfToSingle(uint32_t h, bool alternative, bool &invalid)
{
  return uint32_t(halfToWider(h, alternative, invalid, 23, 8));
}

uint64_t halfToDouble(uint32_t h, bool alternative, bool &invalid)
{
  return halfToWider(h, alternative, invalid, 52, 11);
}

// A single or double precision value (its sign, biased exponent and
// fraction of fractionBits bits) to half precision in the given rounding
// mode; the FPSCR cumulative bits raised are added to flags.  In the
// alternative format a NaN becomes a zero of its sign, and an infinity or a
// value too large the largest number of its sign, each an invalid operation
// (not an overflow).
uint32_t toHalf(uint32_t sign, int exponent, uint64_t fraction, int fractionBits, int maxExponent, uint32_t mode,
                bool defaultNaN, bool alternative, uint32_t &flags)
{
  const int bias = maxExponent / 2;
  if (exponent == maxExponent && alternative) {
    flags |= VFPSimulator::fpscrIOC;
    return fraction ? sign : (sign | 0x7FFFu);
  }
  if (exponent == maxExponent) {
    if (fraction == 0)
      return sign | 0x7C00;
    if (!(fraction >> (fractionBits - 1)))
      flags |= VFPSimulator::fpscrIOC;
    return defaultNaN ? 0x7E00u : (sign | 0x7E00u | uint32_t(fraction >> (fractionBits - 10)));
  }
  if (exponent == 0 && fraction == 0)
    return sign;
  // value = m * 2^(e - fractionBits) with m holding the hidden bit.
  uint64_t m = exponent ? (fraction | (uint64_t(1) << fractionBits)) : fraction;
  int e = exponent ? exponent - bias : 1 - bias;
  const int target = e < -14 ? -14 : e;
  const int shift = target - e + fractionBits - 10;
  uint64_t q;
  bool guard, sticky;
  if (shift >= 64) {
    q = 0;
    guard = false;
    sticky = m != 0;
  } else {
    q = m >> shift;
    guard = (m >> (shift - 1)) & 1;
    sticky = (m & ((uint64_t(1) << (shift - 1)) - 1)) != 0;
  }
  const bool inexact = guard || sticky;
  q = roundMagnitude(q, guard, sticky, sign != 0, mode);
  int finalExponent = target;
  if (q >= 0x800) {
    q >>= 1;
    ++finalExponent;
  }
  if (alternative && finalExponent > 16) {
    flags |= VFPSimulator::fpscrIOC;
    return sign | 0x7FFFu;
  }
  if (!alternative && finalExponent > 15) {
    flags |= VFPSimulator::fpscrOFC | VFPSimulator::fpscrIXC;
    const bool toInfinity = mode == 0 || (mode == 1 && !sign) || (mode == 2 && sign);
    return sign | (toInfinity ? 0x7C00u : 0x7BFFu);
  }
  if (inexact) {
    flags |= VFPSimulator::fpscrIXC;
    // Tiny when the value before rounding lies below the smallest normal.
    if (e < -14)
      flags |= VFPSimulator::fpscrUFC;
  }
  if (q < 0x400)
    return sign | uint32_t(q);
  return sign | (uint32_t(finalExponent + 15) << 10) | uint32_t(q & 0x3FF);
}

uint32_t singleToHalf(uint32_t f, uint32_t mode, bool defaultNaN, bool alternative, uint32_t &flags)
{
  return toHalf((f >> 16) & 0x8000u, int((f >> 23) & 0xFF), f & 0x7FFFFF, 23, 0xFF, mode, defaultNaN, alternative,
                flags);
}

uint32_t doubleToHalf(uint64_t f, uint32_t mode, bool defaultNaN, bool alternative, uint32_t &flags)
{
  return toHalf(uint32_t(f >> 48) & 0x8000u, int((f >> 52) & 0x7FF), f & 0x000FFFFFFFFFFFFFull, 52, 0x7FF, mode,
                defaultNaN, alternative, flags);
}

} // namespace

int VFPSimulator::extension(uint32_t op, bool dp, uint32_t fd, uint32_t fm)
{
  const bool fz = (fpscr & fpscrFZ) != 0;
  switch (op) {
  case 0: // VMOV register
    if (dp)
      setDoubleBits(fd, doubleBits(fm));
    else
      s[fd] = s[fm];
    return 1;
  case 1: // VABS
    if (dp)
      setDoubleBits(fd, doubleBits(fm) & ~0x8000000000000000ull);
    else
      s[fd] = s[fm] & 0x7FFFFFFFu;
    return 1;
  case 2: // VNEG
    if (dp)
      setDoubleBits(fd, doubleBits(fm) ^ 0x8000000000000000ull);
    else
      s[fd] = s[fm] ^ 0x80000000u;
    return 1;
  case 3: { // VSQRT
    uint32_t flags = 0;
    if (dp) {
      FPUnit<DoubleFormat> u(fpscr, hostFlagsFree ? &hostControl : nullptr);
      setDoubleBits(fd, u.sqrt(doubleBits(fm)));
      flags = u.flags;
    } else {
      FPUnit<SingleFormat> u(fpscr, hostFlagsFree ? &hostControl : nullptr);
      s[fd] = u.sqrt(s[fm]);
      flags = u.flags;
    }
    fpscr |= flags;
    return 1;
  }
  case 4:
  case 5: { // VCVTB, VCVTT half to single or double (from an S register)
    bool invalid = false;
    // (The double forms came with FPv5's additions; before them the
    // encodings are unallocated.)
    if (dp && !roundingExtensions)
      return 0;
    if (dp) {
      const uint32_t h = s[doubleToSingleIndex(fm)];
      uint64_t r = halfToDouble(op == 4 ? (h & 0xFFFF) : (h >> 16), (fpscr & fpscrAHP) != 0, invalid);
      if ((fpscr & (1u << 25)) && isNaN64(r))
        r = defaultNaN64;
      setDoubleBits(fd, r);
      if (invalid)
        fpscr |= fpscrIOC;
      return 1;
    }
    uint32_t r = halfToSingle(op == 4 ? (s[fm] & 0xFFFF) : (s[fm] >> 16), (fpscr & fpscrAHP) != 0, invalid);
    if ((fpscr & (1u << 25)) && isNaN32(r))
      r = defaultNaN32;
    s[fd] = r;
    if (invalid)
      fpscr |= fpscrIOC;
    return 1;
  }
  case 6:
  case 7: { // VCVTB, VCVTT single or double to half (into an S register)
    uint32_t flags = 0;
    if (dp && !roundingExtensions)
      return 0;
    if (dp) {
      uint64_t b = doubleBits(fm);
      if (fz && isDenormal64(b)) {
        b &= 0x8000000000000000ull;
        flags |= fpscrIDC;
      }
      const uint32_t h = doubleToHalf(b, (fpscr >> fpscrRoundingShift) & 3, (fpscr & (1u << 25)) != 0,
                                      (fpscr & fpscrAHP) != 0, flags);
      uint32_t &to = s[doubleToSingleIndex(fd)];
      to = op == 6 ? ((to & 0xFFFF0000u) | h) : ((to & 0x0000FFFFu) | (h << 16));
      fpscr |= flags;
      return 1;
    }
    uint32_t b = s[fm];
    if (fz && isDenormal32(b)) {
      b &= 0x80000000u;
      flags |= fpscrIDC;
    }
    const uint32_t h =
      singleToHalf(b, (fpscr >> fpscrRoundingShift) & 3, (fpscr & (1u << 25)) != 0, (fpscr & fpscrAHP) != 0, flags);
    s[fd] = op == 6 ? ((s[fd] & 0xFFFF0000u) | h) : ((s[fd] & 0x0000FFFFu) | (h << 16));
    fpscr |= flags;
    return 1;
  }
  case 8:
  case 9:
    compare(dp, fd, fm, false, op == 9);
    return 1;
  case 10:
  case 11:
    compare(dp, fd, fm, true, op == 11);
    return 1;
  case 15: { // VCVT between single and double precision
    if (!doublePrecision)
      return 0;
    uint32_t flags = 0;
    if (dp) {
      FPUnit<DoubleFormat> u(fpscr, hostFlagsFree ? &hostControl : nullptr);
      s[doubleToSingleIndex(fd)] = u.convertedTo<SingleFormat>(doubleBits(fm));
      flags = u.flags;
    } else {
      FPUnit<SingleFormat> u(fpscr, hostFlagsFree ? &hostControl : nullptr);
      setDoubleBits(singleToDoubleIndex(fd), u.convertedTo<DoubleFormat>(s[fm]));
      flags = u.flags;
    }
    fpscr |= flags;
    return 1;
  }
  case 16:
  case 17: { // VCVT from an unsigned (16) or signed (17) 32-bit integer
    const uint32_t source = s[dp ? doubleToSingleIndex(fm) : fm];
    const double exact = op == 17 ? double(int32_t(source)) : double(source);
    uint32_t flags = 0;
    if (dp) {
      setDoubleRegister(fd, exact);
    } else {
      float r;
      {
        HostOperation host(fpscr);
        r = narrow(exact);
        flags |= HostOperation::raised();
      }
      s[fd] = floatBits(r);
    }
    fpscr |= flags;
    return 1;
  }
  case 20: case 21: case 22: case 23:
  case 28: case 29: case 30: case 31:
    return convertFixed(op, dp, fd, fm);
  case 12:
  case 13: // VRINTR, VRINTZ
    return roundingExtensions ? roundToIntegral(op == 13 ? 3 : int((fpscr >> fpscrRoundingShift) & 3), false, dp, fd, fm) : 0;
  case 14: // VRINTX
    return roundingExtensions ? roundToIntegral(int((fpscr >> fpscrRoundingShift) & 3), true, dp, fd, fm) : 0;
  case 24: case 25: case 26: case 27:
    // Bit 7 of the instruction set: round toward zero (the usual C cast);
    // clear: the FPSCR rounding mode (VCVTR).
    return convertToInteger(op >= 26, (op & 1) ? 3 : int((fpscr >> fpscrRoundingShift) & 3), dp, fd, fm);
  default:
    return 0;
  }
}

int VFPSimulator::convertToInteger(bool isSigned, int rounding, bool dp, uint32_t fd, uint32_t fm)
{
  const bool fz = (fpscr & fpscrFZ) != 0;
  uint32_t flags = 0;
  double value;
  bool nan;
  if (dp) {
    uint64_t b = doubleBits(fm);
    if (fz && isDenormal64(b)) {
      b &= 0x8000000000000000ull;
      flags |= fpscrIDC;
    }
    nan = isNaN64(b);
    value = asDouble(b);
  } else {
    uint32_t b = s[fm];
    if (fz && isDenormal32(b)) {
      b &= 0x80000000u;
      flags |= fpscrIDC;
    }
    nan = isNaN32(b);
    value = double(asFloat(b));
  }
  uint32_t result;
  if (nan) {
    result = 0;
    flags |= fpscrIOC;
  } else {
    const double rounded = roundedValue(value, rounding);
    const double low = isSigned ? -2147483648.0 : 0.0;
    const double high = isSigned ? 2147483647.0 : 4294967295.0;
    if (rounded < low) {
      result = isSigned ? 0x80000000u : 0;
      flags |= fpscrIOC;
    } else if (rounded > high) {
      result = isSigned ? 0x7FFFFFFFu : 0xFFFFFFFFu;
      flags |= fpscrIOC;
    } else {
      result = isSigned ? uint32_t(int32_t(rounded)) : uint32_t(rounded);
      if (rounded != value)
        flags |= fpscrIXC;
    }
  }
  s[dp ? doubleToSingleIndex(fd) : fd] = result;
  fpscr |= flags;
  return 1;
}

int VFPSimulator::convertFixed(uint32_t op, bool dp, uint32_t fd, uint32_t fm)
{
  const bool toFixed = op >= 28;
  const bool isUnsigned = (op & 2) != 0;
  const int size = (op & 1) ? 32 : 16;
  const int immediate = int(dp ? doubleToSingleIndex(fm) : fm);
  const int fractionBits = size - immediate;
  if (fractionBits < 0)
    return 0;
  const bool fz = (fpscr & fpscrFZ) != 0;
  uint32_t flags = 0;
  if (!toFixed) {
    uint32_t raw = dp ? uint32_t(doubleBits(fd)) : s[fd];
    double integer;
    if (size == 16)
      integer = isUnsigned ? double(raw & 0xFFFF) : double(int16_t(raw & 0xFFFF));
    else
      integer = isUnsigned ? double(raw) : double(int32_t(raw));
    const double exact = std::ldexp(integer, -fractionBits);
    if (dp) {
      setDoubleRegister(fd, exact);
    } else {
      float r;
      {
        // Fixed to floating point rounds to nearest whatever FPSCR.RMode says.
        HostOperation host(fpscr & ~(3u << fpscrRoundingShift));
        r = narrow(exact);
        flags |= HostOperation::raised();
      }
      s[fd] = floatBits(r);
    }
    fpscr |= flags;
    return 1;
  }
  double value;
  bool nan;
  if (dp) {
    uint64_t b = doubleBits(fd);
    if (fz && isDenormal64(b)) {
      b &= 0x8000000000000000ull;
      flags |= fpscrIDC;
    }
    nan = isNaN64(b);
    value = asDouble(b);
  } else {
    uint32_t b = s[fd];
    if (fz && isDenormal32(b)) {
      b &= 0x80000000u;
      flags |= fpscrIDC;
    }
    nan = isNaN32(b);
    value = double(asFloat(b));
  }
  int64_t result;
  const int64_t low = isUnsigned ? 0 : -(int64_t(1) << (size - 1));
  const int64_t high = isUnsigned ? (int64_t(1) << size) - 1 : (int64_t(1) << (size - 1)) - 1;
  if (nan) {
    result = 0;
    flags |= fpscrIOC;
  } else {
    const double scaled = std::ldexp(value, fractionBits);
    const double rounded = std::trunc(scaled);
    if (rounded < double(low)) {
      result = low;
      flags |= fpscrIOC;
    } else if (rounded > double(high)) {
      result = high;
      flags |= fpscrIOC;
    } else {
      result = int64_t(rounded);
      if (rounded != scaled)
        flags |= fpscrIXC;
    }
  }
  if (dp)
    setDoubleBits(fd, isUnsigned ? uint64_t(result) : uint64_t(result));
  else
    s[fd] = uint32_t(result);
  fpscr |= flags;
  return 1;
}

// ---------------------------------------------------------------------------
// Rounding extensions

namespace {

// VRINT on the bits of one value: NaNs quieted (or the default NaN), a
// denormal flushed with FZ, inexact raised only by VRINTX (exact).
template <typename Format>
typename Format::B roundedBits(typename Format::B b, int rounding, bool exact, bool fz, bool dn, uint32_t &flags)
{
  typedef typename Format::F F;
  if (fz && Format::denormal(b)) {
    b &= Format::sign;
    flags |= VFPSimulator::fpscrIDC;
  }
  if (Format::nan(b)) {
    if (!(b & Format::quiet))
      flags |= VFPSimulator::fpscrIOC;
    return dn ? Format::defaultNaN : b | Format::quiet;
  }
  const F v = Format::value(b);
  const F r = F(roundedValue(double(v), rounding));
  if (exact && r != v)
    flags |= VFPSimulator::fpscrIXC;
  // An integral result keeps the operand's sign (-0.4 rounds to -0).
  return Format::bits(std::copysign(r, v));
}

} // namespace

int VFPSimulator::roundToIntegral(int rounding, bool exact, bool dp, uint32_t fd, uint32_t fm)
{
  const bool fz = (fpscr & fpscrFZ) != 0, dn = (fpscr & (1u << 25)) != 0;
  uint32_t flags = 0;
  if (dp)
    setDoubleBits(fd, roundedBits<DoubleFormat>(doubleBits(fm), rounding, exact, fz, dn, flags));
  else
    s[fd] = roundedBits<SingleFormat>(s[fm], rounding, exact, fz, dn, flags);
  fpscr |= flags;
  return 1;
}

int VFPSimulator::maximumMinimumNumber(bool minimum, bool dp, uint32_t fd, uint32_t fn, uint32_t fm)
{
  const bool fz = (fpscr & fpscrFZ) != 0, dn = (fpscr & (1u << 25)) != 0;
  uint32_t flags = 0;
  // Both precisions as bit patterns widened to 64 bits with their class.
  uint64_t a = dp ? doubleBits(fn) : s[fn], b = dp ? doubleBits(fm) : s[fm];
  const uint64_t signBit = dp ? 0x8000000000000000ull : 0x80000000u;
  const uint64_t quietBit = dp ? 0x0008000000000000ull : 0x00400000u;
  const auto denormal = [dp](uint64_t v) { return dp ? isDenormal64(v) : isDenormal32(uint32_t(v)); };
  const auto nan = [dp](uint64_t v) { return dp ? isNaN64(v) : isNaN32(uint32_t(v)); };
  const auto value = [dp](uint64_t v) { return dp ? asDouble(v) : double(asFloat(uint32_t(v))); };
  if (fz) {
    for (uint64_t *v : {&a, &b})
      if (denormal(*v)) {
        *v &= signBit;
        flags |= fpscrIDC;
      }
  }
  const bool aQuiet = nan(a) && (a & quietBit), bQuiet = nan(b) && (b & quietBit);
  // A quiet NaN beside a number gives the number.
  uint64_t result;
  if (aQuiet && !nan(b)) {
    result = b;
  } else if (bQuiet && !nan(a)) {
    result = a;
  } else if (nan(a) || nan(b)) {
    // Signalling NaNs first, then the first operand.
    const bool aSignalling = nan(a) && !(a & quietBit), bSignalling = nan(b) && !(b & quietBit);
    if (aSignalling || bSignalling)
      flags |= fpscrIOC;
    result = (aSignalling || (!bSignalling && nan(a)) ? a : b) | quietBit;
    if (dn)
      result = dp ? defaultNaN64 : defaultNaN32;
  } else {
    const double x = value(a), y = value(b);
    if (x == y)
      // Equal values: only the zeros differ, by sign.
      result = minimum ? (a | b) : (a & b);
    else
      result = (minimum ? x < y : x > y) ? a : b;
  }
  if (dp)
    setDoubleBits(fd, result);
  else
    s[fd] = uint32_t(result);
  fpscr |= flags;
  return 1;
}

int VFPSimulator::unconditionalProcessing(uint32_t opcode, uint32_t coproc, uint32_t fd, uint32_t fn, uint32_t fm,
                                          uint32_t nzcv)
{
  if (!roundingExtensions || (coproc != 10 && coproc != 11))
    return 0;
  const bool dp = coproc == 11;
  if (dp && !doublePrecision)
    return 0;
  fd &= 31;
  fn &= 31;
  fm &= 31;
  opcode &= 15;
  if (opcode < 8 && !(opcode & 1)) {
    // VSEL: EQ, VS, GE, GT by opcode bits 2:1.
    const bool n = nzcv >> 31, z = (nzcv >> 30) & 1, v = (nzcv >> 28) & 1;
    bool take;
    switch (opcode >> 1) {
    case 0: take = z; break;
    case 1: take = v; break;
    case 2: take = n == v; break;
    default: take = !z && n == v; break;
    }
    const uint32_t from = take ? fn : fm;
    if (dp)
      setDoubleBits(fd, doubleBits(from));
    else
      s[fd] = s[from];
    return 1;
  }
  if (opcode == 8 || opcode == 9)
    return maximumMinimumNumber(opcode == 9, dp, fd, fn, fm);
  if (opcode != 15)
    return 0;
  // VRINTA/N/P/M (Fn field 16-22 even) and VCVTA/N/P/M (24-31): the
  // rounding from bits 17:16, A = ties away.
  static const int kRounding[4] = {4, 0, 1, 2};
  const uint32_t op = dp ? doubleToSingleIndex(fn) : fn;
  if (op >= 16 && op <= 22 && !(op & 1))
    return roundToIntegral(kRounding[(op >> 1) & 3], false, dp, fd, fm);
  if (op >= 24)
    return convertToInteger((op & 1) != 0, kRounding[(op >> 1) & 3], dp, fd, fm);
  return 0;
}
