#include "ESNativeArray.h"

#include "ESContext.h"
#include "ESConversions.h"

#include <algorithm>
#include <optional>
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
  if (const ESValue *v = o->ownElement(i))
    return *v;
  return c->getIndex(o, i);
}

// Stores an element; a value that reads as undefined deletes it instead.
void storeOrDelete(ESContext *c, ESObject *o, uint32_t i, const ESValue &v)
{
  if (v.isUndefined())
    o->deleteIndex(i);
  else
    c->putIndex(o, i, v);
}

// An array whose elements 0 .. n-1 are all in its dense storage, none a
// hole: the methods then work on the storage directly.
bool denseWithoutHoles(ESContext *c, ESObject *o, uint32_t n)
{
  if (!c->isArrayObject(o) || o->elements.size() != n || o->namedIndices)
    return false;
  for (const ESValue &v : o->elements)
    if (v.tag == ES_HOLE)
      return false;
  return true;
}

// Appends to a text being built, within the memory budget.
void appendText(ESContext *c, QString &text, const QString &piece)
{
  c->checkMemory(size_t(text.size() + piece.size()) * sizeof(QChar));
  text += piece;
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
    // The sort keeps its values reachable (HeldValues): the comparator
    // may collect.
    ESValue pair[2] = {t, u};
    ESValue r = c->callValueCollecting(compare, array, 2, pair);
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

namespace {
// The number stored as "length" (0 when absent).
double storedLength(ESContext *c, ESObject *o, int &at)
{
  const ESAtom *lengthAtom = esAtoms().length;
  at = !o->properties.empty() && o->properties[0].name == lengthAtom ? 0 : o->findOwn(lengthAtom);
  if (at < 0)
    return 0;
  const ESValue &l = o->properties[size_t(at)].value;
  return l.isNumber() ? l.number : double(toUint32(c, l));
}

// "length" becomes index + 1 when the index is not below it.
void lengthAfterStore(ESContext *c, ESObject *o, uint32_t index)
{
  int at;
  double current = storedLength(c, o, at);
  if (double(index) < current)
    return;
  ESAtom *lengthAtom = esAtoms().length;
  if (at < 0)
    o->append(lengthAtom, ES_DONTENUM | ES_DONTDELETE, ESValue::fromNumber(double(index) + 1));
  else
    o->esClass->ESClass::put(c, o, lengthAtom, ESValue::fromNumber(double(index) + 1));
}

// Stores into a named entry of the index when the array has one.
bool storeNamed(ESContext *c, ESObject *o, uint32_t index, const ESValue &value)
{
  if (!o->namedIndices)
    return false;
  ESAtom *name = existingIndexAtom(index);
  if (!name || o->findOwn(name) < 0)
    return false;
  o->esClass->ESClass::put(c, o, name, value);
  return true;
}
} // namespace

void ESNativeArray::putIndex(ESContext *c, ESObject *o, uint32_t index, const ESValue &value)
{
  std::vector<ESValue> &e = o->elements;
  const size_t n = e.size();
  if (index < n) {
    // Below the end of the storage, which never passes "length".
    if (e[index].tag != ES_HOLE || !storeNamed(c, o, index, value))
      e[index] = value;
    return;
  }
  if (!storeNamed(c, o, index, value)) {
    int at;
    // Holes are kept in the storage up to a gap as large as the storage, or
    // below a "length" set to a moderate size; beyond that the element is a
    // named entry.
    const size_t gap = index - n;
    if (gap <= std::max<size_t>(64, n) || (double(index) < storedLength(c, o, at) && index < (1u << 16))) {
      if (size_t(index) + 1 > e.capacity()) {
        size_t next = std::max<size_t>(size_t(index) + 1, std::max<size_t>(8, e.capacity() + e.capacity() / 2));
        c->reserveMemory((next - e.capacity()) * sizeof(ESValue));
        e.reserve(next);
      }
      e.resize(index, ESValue::hole());
      e.push_back(value);
    } else {
      o->esClass->ESClass::put(c, o, indexAtom(index), value);
    }
  }
  lengthAfterStore(c, o, index);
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
      // Elements from the new length on are deleted (not-deletable named
      // ones stay).
      if (o->elements.size() > now) {
        o->elements.resize(now);
        while (!o->elements.empty() && o->elements.back().tag == ES_HOLE)
          o->elements.pop_back();
      }
      if (o->namedIndices)
        for (size_t i = 0; i < o->properties.size(); i++) {
          ESAtom *n = o->properties[i].name;
          uint32_t index;
          if (n && isArrayIndex(n, index) && index >= now)
            o->deleteProperty(n);
        }
    }
    ESClass::put(c, o, name, ESValue::fromNumber(now));
    return;
  }
  uint32_t index;
  if (isArrayIndex(name, index)) {
    putIndex(c, o, index, value);
    return;
  }
  ESClass::put(c, o, name, value);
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
        appendText(c, text, toString(c, v));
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
      appendText(c, text, toString(c, v));
    }
    args[0] = ESValue::fromText(text);
    return;
  }
  case Concat: {
    std::vector<ESValue> out;
    auto addOperand = [&](const ESValue &operand) {
      if (operand.isObject() && c->isArrayObject(operand.object)) {
        uint32_t n = visitableLength(c, operand.object);
        c->checkMemory((out.size() + std::min<size_t>(n, operand.object->elements.size())) * sizeof(ESValue));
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
    self->deleteIndex(n - 1);
    setLength(c, self, n - 1);
    args[0] = v;
    return;
  }
  case Push: {
    uint32_t n = lengthOf(c, self);
    for (int k = 0; k < argc; k++)
      c->putIndex(self, n + uint32_t(k), args[k]);
    args[0] = ESValue::fromNumber(double(n) + argc);
    return;
  }
  case Reverse: {
    uint32_t n = visitableLength(c, self);
    if (denseWithoutHoles(c, self, n)) {
      // Exchanged in the storage; an exchanged value that is undefined is
      // deleted, as a store of it would.
      std::vector<ESValue> &e = self->elements;
      std::reverse(e.begin(), e.end());
      for (uint32_t i = 0; i < n; i++)
        if (e[i].isUndefined() && !(n % 2 == 1 && i == n / 2))
          e[i] = ESValue::hole();
      while (!e.empty() && e.back().tag == ES_HOLE)
        e.pop_back();
      args[0] = ESValue::fromObject(self);
      return;
    }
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
    if (denseWithoutHoles(c, self, n)) {
      self->elements.erase(self->elements.begin());
    } else {
      for (uint32_t k = 1; k < n; k++)
        c->putIndex(self, k - 1, element(c, self, k));
      self->deleteIndex(n - 1);
    }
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
    if (start < end && denseWithoutHoles(c, self, n)) {
      c->reserveMemory(size_t(end - start) * sizeof(ESValue));
      result->elements.assign(self->elements.begin() + start, self->elements.begin() + end);
      put(c, result, esAtoms().length, ESValue::fromNumber(end - start));
      args[0] = ESValue::fromObject(result);
      return;
    }
    for (int32_t k = start; k < end; k++) {
      if (c->hasIndex(self, uint32_t(k)))
        putIndex(c, result, uint32_t(k - start), c->getIndex(self, uint32_t(k)));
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
    // The element being placed and the one it is compared with live only
    // here while the comparator runs: they, the array and the comparator
    // are held for the collector, which the comparator's code may run
    // (unless native code below the sort holds it off).
    ESValue held[2];
    ESValue &t = held[0];
    ESValue &u = held[1];
    ESContext::HeldValues keep(c, self, held, 2);
    ESFrameRoots &roots = keep.roots;
    roots.function = compare;
    std::optional<ESContext::ScriptCodeOnly> scriptCode;
    if (compare)
      scriptCode.emplace(c);
    for (uint32_t g = (n + 3) / 5; g > 0; g = (g + 1) / 3) {
      for (int64_t i = int64_t(n) - g - 1; i >= 0; i--) {
        t = element(c, self, uint32_t(i));
        uint32_t hole = uint32_t(i);
        bool moved = false;
        for (uint32_t p = uint32_t(i) + g; p < n; p += g) {
          u = element(c, self, p);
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
