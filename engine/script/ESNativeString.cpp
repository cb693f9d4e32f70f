#include "ESNativeString.h"

#include "ESContext.h"
#include "ESConversions.h"

#include <cstring>
#include <climits>
#include <cmath>

namespace {
enum { Constructor = 0, FromCharCode = 1, ToString = 2, ValueOf = 3, CharAt = 4, CharCodeAt = 5, Concat = 6,
       IndexOf = 7, LastIndexOf = 8, LocaleCompare = 9, Match = 10, Replace = 11, Search = 12, Slice = 13,
       Split = 14, Substring = 15, ToLowerCase = 16, ToLocaleLowerCase = 17, ToUpperCase = 18,
       ToLocaleUpperCase = 19, Trim = 20 };

// ToInteger, then into the 32-bit range (infinities to its ends).
int32_t integerArgument(ESContext *c, const ESValue &v)
{
  double d = toInteger(c, v);
  if (d >= 2147483647.0)
    return INT32_MAX;
  if (d <= -2147483648.0)
    return INT32_MIN;
  return int32_t(d);
}

int32_t fromEnd(int32_t value, int32_t length)
{
  if (value < 0) {
    int64_t v = int64_t(length) + value;
    return v < 0 ? 0 : int32_t(v);
  }
  return value > length ? length : value;
}
} // namespace

ESValue ESNativeString::get(ESContext *c, ESObject *o, ESAtom *name)
{
  // The String functions themselves have this class too: their "length" is
  // their argument count, not the length of their names.
  if (name == esAtoms().length && !o->callRecord)
    return ESValue::fromNumber(o->value.isString() ? double(o->value.text().size()) : 0.0);
  return ESClass::get(c, o, name);
}

void ESNativeString::put(ESContext *c, ESObject *o, ESAtom *name, const ESValue &value)
{
  if (name == esAtoms().length && !o->callRecord)
    return;
  ESClass::put(c, o, name, value);
}

ESObject *ESNativeString::initialise(ESContext *c)
{
  ESObject *p = c->stringPrototype;
  p->defineOwn(esAtoms().length, ESValue::fromNumber(1), ES_READONLY | ES_DONTENUM | ES_DONTDELETE);
  ESObject *ctor = c->defineBuiltinConstructor(ESMethodInfo("String", "String", 1, 1, Constructor), p, this);
  c->addBuiltinMethod(ctor, ESMethodInfo("fromCharCode", "String.fromCharCode", 0, 0, FromCharCode), this);
  static const struct
  {
    const char *name;
    int length;
    int index;
  } methods[] = {
    {"toString", 0, ToString}, {"valueOf", 0, ValueOf}, {"charAt", 1, CharAt}, {"charCodeAt", 1, CharCodeAt},
    {"concat", 0, Concat}, {"indexOf", 2, IndexOf}, {"lastIndexOf", 2, LastIndexOf},
    {"localeCompare", 1, LocaleCompare}, {"match", 1, Match}, {"replace", 2, Replace}, {"search", 1, Search},
    {"slice", 2, Slice}, {"split", 2, Split}, {"substring", 2, Substring}, {"toLowerCase", 0, ToLowerCase},
    {"toLocaleLowerCase", 0, ToLocaleLowerCase}, {"toUpperCase", 0, ToUpperCase},
    {"toLocaleUpperCase", 0, ToLocaleUpperCase}, {"trim", 0, Trim},
  };
  for (const auto &m : methods) {
    QByteArray full = QByteArray("String.prototype.") + m.name;
    c->addBuiltinMethod(p, ESMethodInfo(m.name, full.constData(), m.length, 0, m.index), this);
  }
  return ctor;
}

ESObject *ESNativeString::construct(ESContext *c, ESObject *function, int argc, ESValue *args)
{
  if (function->methodIndex != Constructor)
    c->throwPlainError(QStringLiteral("bad signature in builtin construct"));
  QString text = toString(c, argument(0, argc, args));
  return c->newObject(c->stringPrototype, this, ESValue::fromAtom(internAtom(text)));
}

void ESNativeString::call(ESContext *c, ESObject *function, ESObject *self, int argc, ESValue *args)
{
  const int index = function->methodIndex;
  switch (index) {
  case Constructor:
    args[0] = ESValue::fromText(toString(c, argument(0, argc, args)));
    return;
  case FromCharCode: {
    QString text;
    text.reserve(argc);
    for (int i = 0; i < argc; i++)
      text.append(QChar(char16_t(toUint16(c, args[i]))));
    args[0] = ESValue::fromText(text);
    return;
  }
  case ToString:
  case ValueOf:
    if (!c->isStringObject(self))
      c->throwTypeError(index == ToString ? QStringLiteral("String.prototype.toString called on non-String object")
                                          : QStringLiteral("String.prototype.valueOf called on non-String object"));
    args[0] = self->value;
    return;
  default:
    break;
  }
  if (index < CharAt || index > Trim)
    c->throwPlainError(QStringLiteral("bad signature in builtin call"));
  const QString s = c->isStringObject(self) && self->value.isString() ? self->value.text()
                                                                       : toString(c, ESValue::fromObject(self));
  const int32_t length = int32_t(s.size());
  switch (index) {
  case CharAt: {
    double pos = toInteger(c, argument(0, argc, args));
    args[0] = pos < 0 || pos >= length ? ESValue::fromAtom(internAtom(QString()))
                                       : ESValue::fromAtom(characterAtom(s[int(pos)].unicode()));
    return;
  }
  case CharCodeAt: {
    double pos = toInteger(c, argument(0, argc, args));
    args[0] = pos < 0 || pos >= length ? esNaN : ESValue::fromNumber(s[int(pos)].unicode());
    return;
  }
  case Concat: {
    QString text = s;
    for (int i = 0; i < argc; i++)
      text += toString(c, args[i]);
    args[0] = ESValue::fromText(text);
    return;
  }
  case IndexOf: {
    QString search = toString(c, argument(0, argc, args));
    const ESValue &from = argument(1, argc, args);
    int32_t start = from.isUndefined() ? 0 : integerArgument(c, from);
    if (start < 0)
      start = 0;
    args[0] = ESValue::fromNumber(start > length ? (search.isEmpty() ? length : -1) : s.indexOf(search, start));
    return;
  }
  case LastIndexOf: {
    QString search = toString(c, argument(0, argc, args));
    const ESValue &from = argument(1, argc, args);
    int32_t start = from.isUndefined() ? INT32_MAX : integerArgument(c, from);
    if (start < 0)
      start = 0;
    if (start > length)
      start = length;
    args[0] = ESValue::fromNumber(s.lastIndexOf(search, start));
    return;
  }
  case LocaleCompare: {
    QString other = toString(c, argument(0, argc, args));
    // The platform's collation of the local 8-bit texts.
    int r = (s.isEmpty() || other.isEmpty()) ? QString::compare(s, other)
                                             : std::strcoll(s.toLocal8Bit().constData(), other.toLocal8Bit().constData());
    args[0] = ESValue::fromNumber(r);
    return;
  }
  case Match:
  case Replace:
  case Search:
    args[0] = ESValue();
    return;
  case Slice:
  case Substring: {
    int32_t start = integerArgument(c, argument(0, argc, args));
    const ESValue &e = argument(1, argc, args);
    int32_t end = e.isUndefined() ? length : integerArgument(c, e);
    if (index == Slice) {
      start = fromEnd(start, length);
      end = fromEnd(end, length);
      args[0] = ESValue::fromText(end <= start ? QString() : s.mid(start, end - start));
    } else {
      start = std::max(0, std::min(start, length));
      end = std::max(0, std::min(end, length));
      if (start > end)
        std::swap(start, end);
      args[0] = ESValue::fromText(s.mid(start, end - start));
    }
    return;
  }
  case Split: {
    QString separator = toString(c, argument(0, argc, args));
    if (separator.isEmpty()) {
      // One element per character, each the character's atom.
      ESObject *array = c->newArray(0, nullptr);
      c->reserveMemory(size_t(s.size()) * sizeof(ESValue));
      array->elements.reserve(size_t(s.size()));
      for (QChar ch : s)
        array->elements.push_back(ESValue::fromAtom(characterAtom(ch.unicode())));
      c->putProperty(array, esAtoms().length, ESValue::fromNumber(double(s.size())));
      args[0] = ESValue::fromObject(array);
      return;
    }
    args[0] = c->stringArrayValue(s.split(separator, Qt::SkipEmptyParts));
    return;
  }
  case ToLowerCase:
  case ToLocaleLowerCase:
    args[0] = ESValue::fromText(s.toLower());
    return;
  case ToUpperCase:
  case ToLocaleUpperCase:
    args[0] = ESValue::fromText(s.toUpper());
    return;
  case Trim:
    args[0] = ESValue::fromText(s.simplified());
    return;
  default:
    c->throwPlainError(QStringLiteral("bad signature in builtin call"));
  }
}
