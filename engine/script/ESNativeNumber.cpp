#include "ESNativeNumber.h"

#include "ESContext.h"
#include "ESConversions.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {
enum { Constructor = 0, ToString = 2, ToFixed = 3, ValueOf = 4 };

ESValue bits(uint64_t pattern)
{
  double d;
  std::memcpy(&d, &pattern, sizeof d);
  return ESValue::fromNumber(d);
}
} // namespace

ESObject *ESNativeNumber::initialise(ESContext *c)
{
  ESObject *p = c->numberPrototype;
  ESObject *ctor = c->defineBuiltinConstructor(ESMethodInfo("Number", "Number", 1, 1, Constructor), p, this);
  const uint32_t constant = ES_READONLY | ES_DONTENUM | ES_DONTDELETE;
  ctor->defineOwn(internAtom(QStringLiteral("MAX_VALUE")), bits(0x7FEFFFFFFFFFFFFFull), constant);
  ctor->defineOwn(internAtom(QStringLiteral("MIN_VALUE")), bits(1), constant);
  ctor->defineOwn(internAtom(QStringLiteral("NaN")), esNaN, constant);
  ctor->defineOwn(internAtom(QStringLiteral("NEGATIVE_INFINITY")),
                  ESValue::fromNumber(-std::numeric_limits<double>::infinity()), constant);
  ctor->defineOwn(internAtom(QStringLiteral("POSITIVE_INFINITY")), esInfinity, constant);
  c->addBuiltinMethod(p, ESMethodInfo("toString", "Number.prototype.toString", 1, 0, ToString), this);
  c->addBuiltinMethod(p, ESMethodInfo("toFixed", "Number.prototype.toFixed", 1, 0, ToFixed), this);
  c->addBuiltinMethod(p, ESMethodInfo("valueOf", "Number.prototype.valueOf", 0, 0, ValueOf), this);
  return ctor;
}

ESObject *ESNativeNumber::construct(ESContext *c, ESObject *function, int argc, ESValue *args)
{
  if (function->methodIndex != Constructor)
    c->throwPlainError(QStringLiteral("bad signature in builtin construct"));
  return c->newObject(c->numberPrototype, this, ESValue::fromNumber(numberValue(c, argument(0, argc, args))));
}

void ESNativeNumber::call(ESContext *c, ESObject *function, ESObject *self, int argc, ESValue *args)
{
  switch (function->methodIndex) {
  case Constructor:
    args[0] = ESValue::fromNumber(numberValue(c, argument(0, argc, args)));
    return;
  case ToString: {
    if (!c->isNumberObject(self))
      c->throwTypeError(QStringLiteral("Number.prototype.toString called on non-Number object"));
    int radix = toInt32(c, argument(0, argc, args));
    if (radix == 0)
      radix = 10;
    if (radix < 2 || radix > 36)
      c->throwRangeError(QStringLiteral("radix must be between 2 and 36"));
    args[0] = ESValue::fromText(numberToString(numberValue(c, self->value), radix));
    return;
  }
  case ToFixed: {
    double value = numberValue(c, self->value);
    const ESValue &d = argument(0, argc, args);
    int digits = 0;
    if (!d.isUndefined()) {
      double n = toInteger(c, d);
      if (!(n >= 0 && n <= 20))
        c->throwRangeError(QStringLiteral("fraction digits should 0 through 20"));
      digits = int(n);
    }
    args[0] = ESValue::fromText(QString::asprintf("%40.*f", digits, value).trimmed());
    return;
  }
  case ValueOf:
    if (!c->isNumberObject(self))
      c->throwTypeError(QStringLiteral("Number.prototype.valueOf called on non-Number object"));
    args[0] = self->value;
    return;
  default:
    c->throwPlainError(QStringLiteral("bad signature in builtin call"));
  }
}
