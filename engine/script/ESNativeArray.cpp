#include "ESNativeArray.h"

#include "ESContext.h"
#include "ESConversions.h"

#include <vector>

namespace {
enum { Constructor = 0, ToString = 2, ToLocaleString = 3, Concat = 4, Join = 5, Pop = 6, Push = 7, Reverse = 8,
       Shift = 9, Slice = 10, Sort = 11 };

// Methods that visit every index refuse lengths above this, rather than
// spending hours on a sparse array.
const uint32_t visitLimit = 1u << 24;

uint32_t lengthOf(ESContext *c, ESObject *o)
{
  return toUint32(c, c->getProperty(o, esAtoms().length));
}

uint32_t visitableLength(ESContext *c, ESObject *o)
{
  uint32_t n = lengthOf(c, o);
  if (n > visitLimit)
    c->throwRangeError(QStringLiteral("array too large"));
  return n;
}

ESValue element(ESContext *c, ESObject *o, uint32_t i)
{
  return c->getProperty(o, indexAtom(i));
}

// Stores an element; a value that reads as undefined deletes it instead.
void storeOrDelete(ESContext *c, ESObject *o, uint32_t i, const ESValue &v)
{
  if (v.isUndefined())
    o->deleteProperty(indexAtom(i));
  else
    c->putProperty(o, indexAtom(i), v);
}

void setLength(ESContext *c, ESObject *o, double n)
{
  c->putProperty(o, esAtoms().length, ESValue::fromNumber(n));
}

int32_t clampIndex(int32_t value, uint32_t n)
{
  int64_t v = value;
  if (v < 0) {
    v += int64_t(n);
    if (v < 0)
      v = 0;
  }
  if (v > int64_t(n))
    v = int64_t(n);
  return int32_t(v);
}

// Whether t stays before u in the sort order.
bool staysBefore(ESContext *c, ESObject *array, const ESValue &t, const ESValue &u, ESObject *compare)
{
  if (t.isUndefined())
    return u.isUndefined();
  if (u.isUndefined())
    return true;
  if (compare) {
    ESValue pair[2] = {t, u};
    ESValue r = c->callValue(compare, array, 2, pair);
    double d = numberValue(c, r);
    return d <= 0;
  }
  return QString::compare(toString(c, t), toString(c, u)) <= 0;
}
} // namespace

bool ESNativeArray::isArrayIndex(const ESAtom *name, uint32_t &index)
{
  if (name->arrayIndex < 0)
    return false;
  index = uint32_t(name->arrayIndex);
  return true;
}

void ESNativeArray::put(ESContext *c, ESObject *o, ESAtom *name, const ESValue &value)
{
  const ESAtom *lengthAtom = esAtoms().length;
  if (name == lengthAtom) {
    const ESValue *stored = o->findValue(lengthAtom);
    uint32_t old = stored ? toUint32(c, *stored) : 0;
    // An array's own "length" is neither enumerated nor deletable.
    if (!o->hasOwnProperty(lengthAtom))
      o->append(const_cast<ESAtom *>(lengthAtom), ES_DONTENUM | ES_DONTDELETE, ESValue::fromNumber(0));
    ESClass::put(c, o, name, value);
    uint32_t now = toUint32(c, value);
    if (now < old) {
      if (old - now > o->properties.size()) {
        for (size_t i = 0; i < o->properties.size(); i++) {
          ESAtom *n = o->properties[i].name;
          uint32_t index;
          if (n && isArrayIndex(n, index) && index >= now)
            o->deleteProperty(n);
        }
      } else {
        for (uint32_t i = now; i < old; i++)
          o->deleteProperty(indexAtom(i));
      }
    }
    ESClass::put(c, o, name, ESValue::fromNumber(now));
    return;
  }
  ESClass::put(c, o, name, value);
  uint32_t index;
  if (isArrayIndex(name, index)) {
    int at = o->findOwn(lengthAtom);
    double current = 0;
    if (at >= 0) {
      const ESValue &l = o->properties[size_t(at)].value;
      current = l.isNumber() ? l.number : double(toUint32(c, l));
    }
    if (double(index) >= current) {
      if (at < 0)
        o->append(const_cast<ESAtom *>(lengthAtom), ES_DONTENUM | ES_DONTDELETE, ESValue::fromNumber(double(index) + 1));
      else
        ESClass::put(c, o, const_cast<ESAtom *>(lengthAtom), ESValue::fromNumber(double(index) + 1));
    }
  }
}

ESObject *ESNativeArray::initialise(ESContext *c)
{
  ESObject *p = c->arrayPrototype;
  p->defineOwn(esAtoms().length, ESValue::fromNumber(0), ES_DONTENUM | ES_DONTDELETE);
  ESObject *ctor = c->defineBuiltinConstructor(ESMethodInfo("Array", "Array", 0, 1, Constructor), p, this);
  static const struct
  {
    const char *name;
    const char *full;
    int length;
    int index;
  } methods[] = {
    {"toString", "Array.prototype.toString", 0, ToString},
    {"toLocaleString", "Array.prototype.toLocaleString", 0, ToLocaleString},
    {"concat", "Array.prototype.concat", 0, Concat},
    {"join", "Array.prototype.join", 1, Join},
    {"pop", "Array.prototype.pop", 0, Pop},
    {"push", "Array.prototype.push", 0, Push},
    {"reverse", "Array.prototype.reverse", 0, Reverse},
    {"shift", "Array.prototype.shift", 0, Shift},
    {"slice", "Array.prototype.slice", 2, Slice},
    {"sort", "Array.prototype.sort", 1, Sort},
  };
  for (const auto &m : methods)
    c->addBuiltinMethod(p, ESMethodInfo(m.name, m.full, m.length, 0, m.index), this);
  return ctor;
}

ESObject *ESNativeArray::construct(ESContext *c, ESObject *function, int argc, ESValue *args)
{
  if (function->methodIndex != Constructor)
    c->throwPlainError(QStringLiteral("bad signature in builtin construct"));
  if (argc == 1 && args[0].isNumber()) {
    double d = args[0].number;
    uint32_t n = doubleToUint32(d);
    if (double(n) != d)
      c->throwRangeError(QStringLiteral("bad length in array constructor"));
    ESObject *a = c->newObject(c->arrayPrototype, this);
    put(c, a, esAtoms().length, ESValue::fromNumber(n));
    return a;
  }
  return c->newArray(argc, args);
}

void ESNativeArray::call(ESContext *c, ESObject *function, ESObject *self, int argc, ESValue *args)
{
  switch (function->methodIndex) {
  case Constructor:
    args[0] = ESValue::fromObject(construct(c, function, argc, args));
    return;
  case ToString:
  case ToLocaleString: {
    if (!c->isArrayObject(self))
      c->throwTypeError(QStringLiteral("Array.prototype.toString requires an array"));
    uint32_t n = visitableLength(c, self);
    QString text;
    for (uint32_t i = 0; i < n; i++) {
      if (i > 0)
        text += QLatin1Char(',');
      ESValue v = element(c, self, i);
      if (!v.isNull())
        text += toString(c, v);
    }
    args[0] = ESValue::fromText(text);
    return;
  }
  case Join: {
    uint32_t n = visitableLength(c, self);
    if (n == 0) {
      args[0] = ESValue::fromAtom(internAtom(QString()));
      return;
    }
    const ESValue &s = argument(0, argc, args);
    QString separator = s.isUndefined() ? QStringLiteral(",") : toString(c, s);
    QString text;
    for (uint32_t i = 0; i < n; i++) {
      ESValue v = element(c, self, i);
      if (v.isUndefined() || v.isNull())
        continue;
      if (i != 0)
        text += separator;
      text += toString(c, v);
    }
    args[0] = ESValue::fromText(text);
    return;
  }
  case Concat: {
    std::vector<ESValue> out;
    auto addOperand = [&](const ESValue &operand) {
      if (operand.isObject() && c->isArrayObject(operand.object)) {
        uint32_t n = visitableLength(c, operand.object);
        for (uint32_t i = 0; i < n; i++) {
          ESValue v = element(c, operand.object, i);
          if (!v.isUndefined())
            out.push_back(v);
        }
      } else {
        out.push_back(operand);
      }
    };
    addOperand(ESValue::fromObject(self));
    for (int i = 0; i < argc; i++)
      addOperand(args[i]);
    args[0] = ESValue::fromObject(c->newArray(int(out.size()), out.data()));
    return;
  }
  case Pop: {
    uint32_t n = lengthOf(c, self);
    if (n == 0) {
      setLength(c, self, 0);
      args[0] = ESValue();
      return;
    }
    ESValue v = element(c, self, n - 1);
    self->deleteProperty(indexAtom(n - 1));
    setLength(c, self, n - 1);
    args[0] = v;
    return;
  }
  case Push: {
    uint32_t n = lengthOf(c, self);
    for (int k = 0; k < argc; k++)
      c->putProperty(self, indexAtom(n + uint32_t(k)), args[k]);
    args[0] = ESValue::fromNumber(double(n) + argc);
    return;
  }
  case Reverse: {
    uint32_t n = visitableLength(c, self);
    for (uint32_t i = 0; i < n / 2; i++) {
      uint32_t j = n - 1 - i;
      ESValue a = element(c, self, i);
      ESValue b = element(c, self, j);
      storeOrDelete(c, self, i, b);
      storeOrDelete(c, self, j, a);
    }
    args[0] = ESValue::fromObject(self);
    return;
  }
  case Shift: {
    uint32_t n = visitableLength(c, self);
    if (n == 0) {
      setLength(c, self, 0);
      args[0] = ESValue();
      return;
    }
    ESValue first = element(c, self, 0);
    for (uint32_t k = 1; k < n; k++)
      c->putProperty(self, indexAtom(k - 1), element(c, self, k));
    self->deleteProperty(indexAtom(n - 1));
    setLength(c, self, n - 1);
    args[0] = first;
    return;
  }
  case Slice: {
    uint32_t n = lengthOf(c, self);
    int32_t start = clampIndex(toInt32(c, argument(0, argc, args)), n);
    const ESValue &e = argument(1, argc, args);
    int32_t end = e.isUndefined() ? int32_t(std::min<uint32_t>(n, 2147483647u)) : clampIndex(toInt32(c, e), n);
    if (end - start > int32_t(visitLimit))
      c->throwRangeError(QStringLiteral("array too large"));
    ESObject *result = c->newObject(c->arrayPrototype, this);
    put(c, result, esAtoms().length, ESValue::fromNumber(0));
    for (int32_t k = start; k < end; k++) {
      ESAtom *name = indexAtom(uint32_t(k));
      if (self->hasProperty(name))
        put(c, result, indexAtom(uint32_t(k - start)), c->getProperty(self, name));
    }
    args[0] = ESValue::fromObject(result);
    return;
  }
  case Sort: {
    uint32_t n = visitableLength(c, self);
    const ESValue &f = argument(0, argc, args);
    ESObject *compare = nullptr;
    if (!f.isUndefined()) {
      if (!f.isObject() || !f.object->callRecord)
        c->throwPlainError(QStringLiteral("Array.prototype.sort argument is not a function"));
      compare = f.object;
    }
    for (uint32_t g = (n + 3) / 5; g > 0; g = (g + 1) / 3) {
      for (int64_t i = int64_t(n) - g - 1; i >= 0; i--) {
        ESValue t = element(c, self, uint32_t(i));
        uint32_t hole = uint32_t(i);
        bool moved = false;
        for (uint32_t p = uint32_t(i) + g; p < n; p += g) {
          ESValue u = element(c, self, p);
          if (staysBefore(c, self, t, u, compare))
            break;
          storeOrDelete(c, self, hole, u);
          hole = p;
          moved = true;
        }
        if (moved)
          storeOrDelete(c, self, hole, t);
      }
      if (g == 1)
        break;
    }
    args[0] = ESValue::fromObject(self);
    return;
  }
  default:
    c->throwPlainError(QStringLiteral("bad signature in builtin call"));
  }
}
