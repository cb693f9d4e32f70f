// Stack, arithmetic, comparison and memory words.
#include "ForthWordSupport.h"

#include <utility>

namespace {
ForthCell flag(bool value)
{
  // One true flag for every comparison.
  return ForthCell::fromInteger(value ? 1 : 0);
}

ForthCell zero()
{
  return ForthCell::fromInteger(0);
}

ForthCell one()
{
  return ForthCell::fromInteger(1);
}

ForthException unimplemented()
{
  return ForthException(-267);
}
} // namespace

FORTH_OP_WORD(PDup, PcodeOp::Dup)
{
  // The stack never moves: the top can be pushed as it stands.
  if (f.dataStack.depth() >= 1) {
    f.dataStack.push(f.dataStack.top(0));
    return;
  }
  ForthCell x = f.dataStack.pop();
  f.push(x);
  f.push(x);
}
FORTH_OP_WORD(PDrop, PcodeOp::Drop)
{
  f.dataStack.pop();
}
FORTH_OP_WORD(PSwap, PcodeOp::Swap)
{
  if (f.dataStack.depth() >= 2) {
    std::swap(f.dataStack.top(0), f.dataStack.top(1));
    return;
  }
  ForthCell b = f.dataStack.pop();
  ForthCell a = f.dataStack.pop();
  f.push(b);
  f.push(a);
}
FORTH_OP_WORD(POver, PcodeOp::Over)
{
  f.push(f.dataStack.pick(1));
}
FORTH_WORD(PRot)
{
  ForthCell c = f.dataStack.pop();
  ForthCell b = f.dataStack.pop();
  ForthCell a = f.dataStack.pop();
  f.push(b);
  f.push(c);
  f.push(a);
}
FORTH_WORD(PMinusRot)
{
  ForthCell c = f.dataStack.pop();
  ForthCell b = f.dataStack.pop();
  ForthCell a = f.dataStack.pop();
  f.push(c);
  f.push(a);
  f.push(b);
}
FORTH_WORD(PNip)
{
  ForthCell b = f.dataStack.pop();
  f.dataStack.pop();
  f.push(b);
}
FORTH_WORD(PTuck)
{
  ForthCell b = f.dataStack.pop();
  ForthCell a = f.dataStack.pop();
  f.push(b);
  f.push(a);
  f.push(b);
}
FORTH_WORD(PPick)
{
  qint64 u = f.popInteger();
  ForthCell x = f.dataStack.pick(u);
  f.push(x);
}
FORTH_WORD(PTwoDup)
{
  ForthCell a = f.dataStack.pick(1);
  ForthCell b = f.dataStack.pick(0);
  f.push(a);
  f.push(b);
}
FORTH_WORD(PTwoDrop)
{
  f.dataStack.pop();
  f.dataStack.pop();
}
FORTH_WORD(PTwoSwap)
{
  ForthCell d = f.dataStack.pop();
  ForthCell c = f.dataStack.pop();
  ForthCell b = f.dataStack.pop();
  ForthCell a = f.dataStack.pop();
  f.push(c);
  f.push(d);
  f.push(a);
  f.push(b);
}
FORTH_WORD(PTwoOver)
{
  ForthCell a = f.dataStack.pick(3);
  ForthCell b = f.dataStack.pick(2);
  f.push(a);
  f.push(b);
}
FORTH_WORD(PQuestionDup)
{
  ForthCell x = f.dataStack.pop();
  f.push(x);
  if (!ForthCell::equals(x, zero()))
    f.push(x);
}
FORTH_WORD(PDepth)
{
  f.pushInteger(f.dataStack.depth());
}
FORTH_WORD(PToR)
{
  f.returnStack.push(f.dataStack.pop());
}
FORTH_WORD(PRFrom)
{
  f.push(f.returnStack.pop());
}
FORTH_WORD(PRFetch)
{
  f.push(f.returnStack.pick(0));
}
FORTH_WORD(PTwoToR)
{
  ForthCell b = f.dataStack.pop();
  ForthCell a = f.dataStack.pop();
  f.returnStack.push(a);
  f.returnStack.push(b);
}
FORTH_WORD(PTwoRFrom)
{
  ForthCell b = f.returnStack.pop();
  ForthCell a = f.returnStack.pop();
  f.push(a);
  f.push(b);
}
FORTH_WORD(PTwoRFetch)
{
  ForthCell a = f.returnStack.pick(1);
  ForthCell b = f.returnStack.pick(0);
  f.push(a);
  f.push(b);
}
FORTH_WORD(PRoll)
{
  throw unimplemented();
}

#define BINARY_WORD(Class, expression)                                                                                 \
  FORTH_WORD(Class)                                                                                                    \
  {                                                                                                                    \
    ForthCell b = f.dataStack.pop();                                                                                   \
    ForthCell a = f.dataStack.pop();                                                                                   \
    f.push(expression);                                                                                                \
  }

// The same for two integers on the stack, worked in place; any other pair
// goes the general way.
#define INTEGER_BINARY_WORD(Class, opcode, integerExpression, expression)                                                      \
  FORTH_OP_WORD(Class, opcode)                                                                                         \
  {                                                                                                                    \
    if (f.dataStack.depth() >= 2) {                                                                                    \
      ForthCell &y = f.dataStack.top(0);                                                                               \
      ForthCell &x = f.dataStack.top(1);                                                                               \
      if (x.kind == ForthCell::Integer && y.kind == ForthCell::Integer) {                                              \
        const qint64 a = x.integer, b = y.integer;                                                                     \
        x.integer = (integerExpression);                                                                               \
        f.dataStack.drop();                                                                                            \
        return;                                                                                                        \
      }                                                                                                                \
    }                                                                                                                  \
    ForthCell b = f.dataStack.pop();                                                                                   \
    ForthCell a = f.dataStack.pop();                                                                                   \
    f.push(expression);                                                                                                \
  }

INTEGER_BINARY_WORD(PPlus, PcodeOp::Plus, qint64(quint64(a) + quint64(b)), ForthCell::add(a, b))
INTEGER_BINARY_WORD(PMinus, PcodeOp::Minus, qint64(quint64(a) - quint64(b)), ForthCell::subtract(a, b))
INTEGER_BINARY_WORD(PStar, PcodeOp::Star, qint64(quint64(a) * quint64(b)), ForthCell::multiply(a, b))
BINARY_WORD(PSlash, ForthCell::divide(a, b))
BINARY_WORD(PMod, ForthCell::remainder(a, b))
INTEGER_BINARY_WORD(PAnd, PcodeOp::And, a & b, ForthCell::bitAnd(a, b))
INTEGER_BINARY_WORD(POr, PcodeOp::Or, a | b, ForthCell::bitOr(a, b))
INTEGER_BINARY_WORD(PXor, PcodeOp::Xor, a ^ b, ForthCell::bitXor(a, b))
BINARY_WORD(PMin, ForthCell::greaterThan(a, b) ? b : a)
BINARY_WORD(PMax, ForthCell::lessThan(a, b) ? b : a)
INTEGER_BINARY_WORD(PEquals, PcodeOp::Equals, (a == b) ? 1 : 0, flag(ForthCell::equals(a, b)))
BINARY_WORD(PNotEquals, flag(ForthCell::notEquals(a, b)))
INTEGER_BINARY_WORD(PLessThan, PcodeOp::Less, (a < b) ? 1 : 0, flag(ForthCell::lessThan(a, b)))
INTEGER_BINARY_WORD(PGreaterThan, PcodeOp::Greater, (a > b) ? 1 : 0, flag(ForthCell::greaterThan(a, b)))
BINARY_WORD(PGreaterEqual, flag(ForthCell::greaterOrEqual(a, b)))
BINARY_WORD(PUGreaterThan, flag(quint64(a.asInteger()) > quint64(b.asInteger())))

FORTH_WORD(PSlashMod)
{
  ForthCell b = f.dataStack.pop();
  ForthCell a = f.dataStack.pop();
  ForthCell r = ForthCell::remainder(a, b);
  ForthCell q = ForthCell::divide(a, b);
  f.push(r);
  f.push(q);
}
FORTH_WORD(PStarSlash)
{
  ForthCell c = f.dataStack.pop();
  ForthCell b = f.dataStack.pop();
  ForthCell a = f.dataStack.pop();
  f.push(ForthCell::divide(ForthCell::multiply(a, b), c));
}
FORTH_WORD(PStarSlashMod)
{
  ForthCell c = f.dataStack.pop();
  ForthCell b = f.dataStack.pop();
  ForthCell a = f.dataStack.pop();
  ForthCell p = ForthCell::multiply(a, b);
  ForthCell r = ForthCell::remainder(p, c);
  ForthCell q = ForthCell::divide(p, c);
  f.push(r);
  f.push(q);
}
FORTH_OP_WORD(POnePlus, PcodeOp::OnePlus)
{
  if (f.dataStack.depth() >= 1 && f.dataStack.top(0).kind == ForthCell::Integer) {
    f.dataStack.top(0).integer = qint64(quint64(f.dataStack.top(0).integer) + 1);
    return;
  }
  f.push(ForthCell::add(f.dataStack.pop(), one()));
}
FORTH_OP_WORD(POneMinus, PcodeOp::OneMinus)
{
  if (f.dataStack.depth() >= 1 && f.dataStack.top(0).kind == ForthCell::Integer) {
    f.dataStack.top(0).integer = qint64(quint64(f.dataStack.top(0).integer) - 1);
    return;
  }
  f.push(ForthCell::subtract(f.dataStack.pop(), one()));
}
FORTH_OP_WORD(PTwoStar, PcodeOp::TwoStar)
{
  f.push(ForthCell::multiply(f.dataStack.pop(), ForthCell::fromInteger(2)));
}
FORTH_OP_WORD(PTwoSlash, PcodeOp::TwoSlash)
{
  f.pushInteger(f.popInteger() >> 1);
}
FORTH_WORD(PNegate)
{
  f.pushInteger(qint64(0 - quint64(f.popInteger())));
}
FORTH_WORD(PAbs)
{
  ForthCell n = f.dataStack.pop();
  if (ForthCell::lessThan(n, zero()))
    n = ForthCell::subtract(zero(), n);
  f.push(n);
}
FORTH_OP_WORD(PInvert, PcodeOp::Invert)
{
  f.push(ForthCell::bitXor(f.dataStack.pop(), ForthCell::fromInteger(-1)));
}
FORTH_OP_WORD(PLShift, PcodeOp::LShift)
{
  qint64 u = f.popInteger();
  qint64 n = f.popInteger();
  f.pushInteger(u < 0 || u > 63 ? 0 : qint64(quint64(n) << u));
}
FORTH_OP_WORD(PRShift, PcodeOp::RShift)
{
  qint64 u = f.popInteger();
  qint64 n = f.popInteger();
  f.pushInteger(u < 0 || u > 63 ? (n < 0 ? -1 : 0) : n >> u);
}
FORTH_OP_WORD(PZeroEquals, PcodeOp::ZeroEquals)
{
  f.push(flag(ForthCell::equals(f.dataStack.pop(), zero())));
}
FORTH_WORD(PZeroNotEquals)
{
  f.push(flag(ForthCell::notEquals(f.dataStack.pop(), zero())));
}
FORTH_WORD(PZeroLess)
{
  f.push(flag(ForthCell::lessThan(f.dataStack.pop(), zero())));
}
FORTH_WORD(PZeroGreater)
{
  f.push(flag(ForthCell::greaterThan(f.dataStack.pop(), zero())));
}
FORTH_WORD(PZeroGreaterEqual)
{
  f.push(flag(ForthCell::greaterOrEqual(f.dataStack.pop(), zero())));
}
FORTH_WORD(PWithin)
{
  qint64 n3 = f.popInteger();
  qint64 n2 = f.popInteger();
  qint64 n1 = f.popInteger();
  f.push(flag(quint64(n1) - quint64(n2) < quint64(n3) - quint64(n2)));
}
FORTH_WORD(PULessThan)
{
  throw unimplemented();
}
FORTH_OP_WORD(PFetch, PcodeOp::Fetch)
{
  if (f.dataStack.depth() >= 1) {
    const ForthCell &address = f.dataStack.top(0);
    if (address.kind == ForthCell::DataAddress && address.space) {
      // Taken off first, as pop would, so that a failed fetch consumes it.
      PMemory *space = address.space;
      const qint32 index = address.index();
      f.dataStack.drop();
      f.dataStack.push(space->fetchCell(index));
      return;
    }
  }
  f.push(ForthCell::fetch(f.dataStack.pop()));
}
FORTH_OP_WORD(PStore, PcodeOp::Store)
{
  if (f.dataStack.depth() >= 2) {
    const ForthCell &address = f.dataStack.top(0);
    if (address.kind == ForthCell::DataAddress && address.space) {
      // Both are taken off first (the cells stay where they are until the
      // next push), so that a failed store consumes them as pop would.
      const ForthCell &value = f.dataStack.top(1);
      f.dataStack.drop();
      f.dataStack.drop();
      address.space->storeCell(address.index(), value);
      return;
    }
  }
  ForthCell a = f.dataStack.pop();
  ForthCell x = f.dataStack.pop();
  ForthCell::store(a, x);
}
FORTH_WORD(PPlusStore)
{
  ForthCell a = f.dataStack.pop();
  ForthCell x = f.dataStack.pop();
  ForthCell::store(a, ForthCell::add(ForthCell::fetch(a), x));
}
FORTH_WORD(PTwoFetch)
{
  ForthCell a = f.dataStack.pop();
  ForthCell a1 = ForthCell::add(a, one());
  f.push(ForthCell::fetch(a1));
  f.push(ForthCell::fetch(ForthCell::subtract(a1, one())));
}
FORTH_WORD(PTwoStore)
{
  ForthCell a = f.dataStack.pop();
  ForthCell x2 = f.dataStack.pop();
  ForthCell x1 = f.dataStack.pop();
  ForthCell::store(a, x2);
  ForthCell::store(ForthCell::add(a, one()), x1);
}
FORTH_WORD(PChars)
{
  f.push(f.dataStack.pop());
}
FORTH_WORD(PCharPlus)
{
  f.push(ForthCell::add(f.dataStack.pop(), one()));
}
FORTH_WORD(PHere)
{
  f.ensureDataSpace();
  f.push(f.currentDataSpace->here());
}
FORTH_WORD(PAllot)
{
  qint64 n = f.popInteger();
  f.allot(n);
}
FORTH_WORD(PComma)
{
  ForthCell x = f.dataStack.pop();
  f.ensureDataSpace();
  ForthCell at = f.currentDataSpace->here();
  f.allot(1);
  ForthCell::store(at, x);
}
FORTH_WORD(PMove)
{
  throw unimplemented();
}
FORTH_WORD(PUnused)
{
  throw unimplemented();
}

pcode *newDropElement()
{
  return new PDrop;
}

pcode *newStoreElement()
{
  return new PStore;
}

const ForthWordFactory forthCoreFactories[] = {
  FORTH_FACTORY("DUP", PDup),
  FORTH_FACTORY("DROP", PDrop),
  FORTH_FACTORY("SWAP", PSwap),
  FORTH_FACTORY("OVER", POver),
  FORTH_FACTORY("ROT", PRot),
  FORTH_FACTORY("-ROT", PMinusRot),
  FORTH_FACTORY("NIP", PNip),
  FORTH_FACTORY("TUCK", PTuck),
  FORTH_FACTORY("PICK", PPick),
  FORTH_FACTORY("2DUP", PTwoDup),
  FORTH_FACTORY("2DROP", PTwoDrop),
  FORTH_FACTORY("2SWAP", PTwoSwap),
  FORTH_FACTORY("2OVER", PTwoOver),
  FORTH_FACTORY("?DUP", PQuestionDup),
  FORTH_FACTORY("DEPTH", PDepth),
  FORTH_FACTORY(">R", PToR),
  FORTH_FACTORY("R>", PRFrom),
  FORTH_FACTORY("R@", PRFetch),
  FORTH_FACTORY("2>R", PTwoToR),
  FORTH_FACTORY("2R>", PTwoRFrom),
  FORTH_FACTORY("2R@", PTwoRFetch),
  FORTH_FACTORY("ROLL", PRoll),
  FORTH_FACTORY("+", PPlus),
  FORTH_FACTORY("-", PMinus),
  FORTH_FACTORY("*", PStar),
  FORTH_FACTORY("/", PSlash),
  FORTH_FACTORY("MOD", PMod),
  FORTH_FACTORY("/MOD", PSlashMod),
  FORTH_FACTORY("*/", PStarSlash),
  FORTH_FACTORY("*/MOD", PStarSlashMod),
  FORTH_FACTORY("1+", POnePlus),
  FORTH_FACTORY("1-", POneMinus),
  FORTH_FACTORY("2*", PTwoStar),
  FORTH_FACTORY("2/", PTwoSlash),
  FORTH_FACTORY("NEGATE", PNegate),
  FORTH_FACTORY("ABS", PAbs),
  FORTH_FACTORY("MIN", PMin),
  FORTH_FACTORY("MAX", PMax),
  FORTH_FACTORY("AND", PAnd),
  FORTH_FACTORY("OR", POr),
  FORTH_FACTORY("XOR", PXor),
  FORTH_FACTORY("INVERT", PInvert),
  FORTH_FACTORY("LSHIFT", PLShift),
  FORTH_FACTORY("RSHIFT", PRShift),
  FORTH_FACTORY("=", PEquals),
  FORTH_FACTORY("<>", PNotEquals),
  FORTH_FACTORY("<", PLessThan),
  FORTH_FACTORY(">", PGreaterThan),
  FORTH_FACTORY(">=", PGreaterEqual),
  FORTH_FACTORY("0=", PZeroEquals),
  FORTH_FACTORY("0<>", PZeroNotEquals),
  FORTH_FACTORY("0<", PZeroLess),
  FORTH_FACTORY("0>", PZeroGreater),
  FORTH_FACTORY("0>=", PZeroGreaterEqual),
  FORTH_FACTORY("U>", PUGreaterThan),
  FORTH_FACTORY("WITHIN", PWithin),
  FORTH_FACTORY("U<", PULessThan),
  FORTH_FACTORY("@", PFetch),
  FORTH_FACTORY("!", PStore),
  FORTH_FACTORY("+!", PPlusStore),
  FORTH_FACTORY("2@", PTwoFetch),
  FORTH_FACTORY("2!", PTwoStore),
  FORTH_FACTORY("CHARS", PChars),
  FORTH_FACTORY("CHAR+", PCharPlus),
  FORTH_FACTORY("HERE", PHere),
  FORTH_FACTORY("ALLOT", PAllot),
  FORTH_FACTORY(",", PComma),
  FORTH_FACTORY("MOVE", PMove),
  FORTH_FACTORY("UNUSED", PUnused),
  {nullptr, nullptr},
};
