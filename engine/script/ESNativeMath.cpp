#include "ESNativeMath.h"

#include "ESContext.h"
#include "ESConversions.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {
enum { Abs = 1, Acos, Asin, Atan, Atan2, Ceil, Cos, Exp, Floor, Log, Max, Min, Pow, Random, Round, Sin, Sqrt, Tan };
}

ESObject *ESNativeMath::initialise(ESContext *c)
{
  ESObject *math = c->newPlainObject();
  c->globalObject->defineOwn(internAtom(QStringLiteral("Math")), ESValue::fromObject(math), ES_DONTENUM);
  const uint32_t constant = ES_READONLY | ES_DONTENUM | ES_DONTDELETE;
  static const struct
  {
    const char *name;
    double value;
  } constants[] = {
    {"E", 2.718281828459045}, {"LN10", 2.302585092994046}, {"LN2", 0.6931471805599453},
    {"LOG2E", 1.4426950408889634}, {"LOG10E", 0.4342944819032518}, {"PI", 3.141592653589793},
    {"SQRT1_2", 0.7071067811865476}, {"SQRT2", 1.4142135623730951},
  };
  for (const auto &k : constants)
    math->defineOwn(internAtom(QString::fromLatin1(k.name)), ESValue::fromNumber(k.value), constant);
  static const struct
  {
    const char *name;
    int length;
    int index;
  } functions[] = {
    {"abs", 1, Abs}, {"acos", 1, Acos}, {"asin", 1, Asin}, {"atan", 1, Atan}, {"atan2", 2, Atan2},
    {"ceil", 1, Ceil}, {"cos", 1, Cos}, {"exp", 1, Exp}, {"floor", 1, Floor}, {"log", 1, Log},
    {"max", 0, Max}, {"min", 0, Min}, {"pow", 2, Pow}, {"random", 0, Random}, {"round", 1, Round},
    {"sin", 1, Sin}, {"sqrt", 1, Sqrt}, {"tan", 1, Tan},
  };
  for (const auto &f : functions) {
    QByteArray full = QByteArray("Math.") + f.name;
    c->addBuiltinMethod(math, ESMethodInfo(f.name, full.constData(), f.length, 0, f.index), this);
  }
  return math;
}

ESObject *ESNativeMath::construct(ESContext *c, ESObject *, int, ESValue *)
{
  c->throwPlainError(QStringLiteral("bad signature in builtin construct"));
}

void ESNativeMath::call(ESContext *c, ESObject *function, ESObject *, int argc, ESValue *args)
{
  const int index = function->methodIndex;
  auto arg = [&](int n) { return numberValue(c, argument(n, argc, args)); };
  double r;
  switch (index) {
  case Abs: r = std::fabs(arg(0)); break;
  case Acos: r = std::acos(arg(0)); break;
  case Asin: r = std::asin(arg(0)); break;
  case Atan: r = std::atan(arg(0)); break;
  case Atan2: { double y = arg(0); r = std::atan2(y, arg(1)); break; }
  case Ceil: r = std::ceil(arg(0)); break;
  case Cos: r = std::cos(arg(0)); break;
  case Exp: r = std::exp(arg(0)); break;
  case Floor: r = std::floor(arg(0)); break;
  case Log: r = std::log(arg(0)); break;
  case Max:
  case Min: {
    r = index == Max ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    for (int i = 0; i < argc; i++) {
      double v = numberValue(c, args[i]);
      if (std::isnan(v)) {
        r = v;
        break;
      }
      if (index == Max ? (v > r || (v == 0 && r == 0 && !std::signbit(v))) : (v < r || (v == 0 && r == 0 && std::signbit(v))))
        r = v;
    }
    break;
  }
  case Pow: { double x = arg(0); r = std::pow(x, arg(1)); break; }
  case Random: r = double(std::rand()) * 4.656612873077393e-10; break;
  case Round: {
    double x = arg(0);
    if (std::isnan(x) || std::isinf(x) || (x == 0 && std::signbit(x)))
      r = x;
    else if (x >= -0.5 && x < 0)
      r = -0.0;
    else
      r = std::floor(x + 0.5);
    break;
  }
  case Sin: r = std::sin(arg(0)); break;
  case Sqrt: r = std::sqrt(arg(0)); break;
  case Tan: r = std::tan(arg(0)); break;
  default:
    c->throwPlainError(QStringLiteral("bad signature in builtin call"));
  }
  args[0] = ESValue::fromNumber(r);
}
