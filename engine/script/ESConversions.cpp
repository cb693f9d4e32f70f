#include "ESConversions.h"

#include "ESContext.h"
#include "ESNativeBoolean.h"
#include "ESNativeNumber.h"
#include "ESNativeString.h"
#include "ESNativeDate.h"

#include <cmath>
#include <limits>

bool toBoolean(const ESValue &value)
{
  switch (value.tag) {
  case ES_UNDEFINED:
  case ES_NULL:
    return false;
  case ES_BOOLEAN:
  case ES_NUMBER:
    return !(value.number == 0 || std::isnan(value.number));
  case ES_STRING:
  case ES_ATOM:
    return !value.text().isEmpty();
  case ES_OBJECT:
    return true;
  default:
    throw ESFatalError(QStringLiteral("bad type in toBoolean"));
  }
}

double stringToNumber(const QString &input)
{
  QString text = input.trimmed();
  if (text.isEmpty())
    return std::numeric_limits<double>::quiet_NaN();
  if (text.size() >= 2 && text[0] == QLatin1Char('0') && (text[1] == QLatin1Char('x') || text[1] == QLatin1Char('X'))) {
    bool ok = false;
    uint value = QStringView(text).mid(2).toUInt(&ok, 16);
    // toUInt accepts a sign and blanks; the hexadecimal form has neither.
    for (int i = 2; i < text.size(); i++)
      if (!isxdigit(text[i].unicode() < 128 ? text[i].unicode() : 'g'))
        ok = false;
    return ok ? double(value) : std::numeric_limits<double>::quiet_NaN();
  }
  // The engine's own texts for the infinities convert back to them.
  if (text == QLatin1String("Infinity") || text == QLatin1String("+Infinity"))
    return std::numeric_limits<double>::infinity();
  if (text == QLatin1String("-Infinity"))
    return -std::numeric_limits<double>::infinity();
  bool ok = false;
  double d = text.toDouble(&ok);
  if (!ok && std::isinf(d))
    return d;  // a decimal number too large for a double
  return ok ? d : std::numeric_limits<double>::quiet_NaN();
}

void toNumber(ESContext *context, ESValue &value)
{
  switch (value.tag) {
  case ES_UNDEFINED:
    value = esNaN;
    return;
  case ES_NULL:
    value = ESValue::fromNumber(0);
    return;
  case ES_BOOLEAN:
    value.tag = ES_NUMBER;
    return;
  case ES_NUMBER:
    return;
  case ES_STRING:
  case ES_ATOM:
    value = ESValue::fromNumber(stringToNumber(value.text()));
    return;
  case ES_OBJECT:
    toPrimitive(context, value, ES_NUMBER);
    if (value.tag != ES_NUMBER)
      toNumber(context, value);
    return;
  default:
    throw ESFatalError(QStringLiteral("bad type in toNumber"));
  }
}

double numberValue(ESContext *context, const ESValue &value)
{
  if (value.tag == ES_NUMBER || value.tag == ES_BOOLEAN)
    return value.number;
  ESValue v = value;
  toNumber(context, v);
  return v.number;
}

double toInteger(ESContext *context, const ESValue &value)
{
  double n = numberValue(context, value);
  if (std::isnan(n))
    return 0;
  if (n == 0 || std::isinf(n))
    return n;
  return n < 0 ? -std::floor(-n) : std::floor(n);
}

uint32_t doubleToUint32(double n)
{
  if (std::isnan(n) || n == 0 || std::isinf(n))
    return 0;
  if (n >= 0 && n < 4294967296.0)
    return uint32_t(n);
  double m = n < 0 ? -std::floor(-n) : std::floor(n);
  double r = std::fmod(m, 4294967296.0);
  if (r < 0)
    r += 4294967296.0;
  return uint32_t(r);
}

int32_t doubleToInt32(double n)
{
  if (n >= -2147483648.0 && n < 2147483648.0 && !std::isnan(n))
    return int32_t(n);
  return int32_t(doubleToUint32(n));
}

int32_t toInt32(ESContext *context, const ESValue &value)
{
  return doubleToInt32(numberValue(context, value));
}

uint32_t toUint32(ESContext *context, const ESValue &value)
{
  return doubleToUint32(numberValue(context, value));
}

uint16_t toUint16(ESContext *context, const ESValue &value)
{
  return uint16_t(toInt32(context, value) & 0xffff);
}

uint8_t toUint8(ESContext *context, const ESValue &value)
{
  return uint8_t(toInt32(context, value) & 0xff);
}

QString numberToString(double n, int radix)
{
  if (std::isnan(n))
    return QStringLiteral("NaN");
  if (n == 0)
    return QStringLiteral("0");
  if (std::isinf(n))
    return n > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  if (n != std::floor(n) || std::fabs(n) >= 9223372036854775808.0)
    return QString::number(n, 'g', 6);
  if (radix < 2 || radix > 36)
    radix = 10;
  int64_t v = int64_t(n);
  if (radix == 10)
    return QString::number(v);
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  uint64_t magnitude = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
  char buffer[80];
  int pos = sizeof(buffer);
  buffer[--pos] = 0;
  do {
    buffer[--pos] = digits[magnitude % uint64_t(radix)];
    magnitude /= uint64_t(radix);
  } while (magnitude);
  if (v < 0)
    buffer[--pos] = '-';
  return QString::fromLatin1(buffer + pos);
}

QString toString(ESContext *context, const ESValue &value, int radix)
{
  switch (value.tag) {
  case ES_UNDEFINED:
    return QStringLiteral("undefined");
  case ES_NULL:
    return QStringLiteral("null");
  case ES_BOOLEAN:
    return value.number == 0 ? QStringLiteral("false") : QStringLiteral("true");
  case ES_NUMBER:
    return numberToString(value.number, radix);
  case ES_STRING:
  case ES_ATOM:
    return value.text();
  case ES_OBJECT: {
    ESValue v = value;
    toPrimitive(context, v, ES_STRING);
    return toString(context, v, 10);
  }
  default:
    throw ESFatalError(QStringLiteral("unknown type in toString"));
  }
}

void toPrimitive(ESContext *context, ESValue &value, int hint)
{
  if (value.tag != ES_OBJECT)
    return;
  ESObject *object = value.object;
  if (object == context->globalObject) {
    static const ESValue globalText = ESValue::fromPermanentString(QStringLiteral("[object global]"));
    value = globalText;
    return;
  }
  const ESAtoms &atoms = esAtoms();
  bool stringFirst = hint == ES_STRING || (hint == ES_NOHINT && object->esClass == (ESClass *)context->dateClass);
  ESAtom *order[2] = {stringFirst ? atoms.toString : atoms.valueOf, stringFirst ? atoms.valueOf : atoms.toString};
  for (ESAtom *name : order) {
    ESValue method = object->esClass->get(context, object, name);
    if (method.tag == ES_OBJECT && method.object->callRecord) {
      ESValue result = context->callValue(method.object, object, 0, nullptr);
      if (result.tag != ES_OBJECT && result.tag != ES_UNDEFINED) {
        value = result;
        return;
      }
    }
  }
  context->throwTypeError(QStringLiteral("type error: no default value"));
}

void toObject(ESContext *context, ESValue &value)
{
  switch (value.tag) {
  case ES_UNDEFINED:
    context->throwTypeError(QStringLiteral("can't convert undefined to an object"));
  case ES_NULL:
    context->throwTypeError(QStringLiteral("can't convert null to an object"));
  case ES_BOOLEAN:
    value = ESValue::fromObject(context->newObject(context->booleanPrototype, (ESClass *)context->booleanClass,
                                                   ESValue::fromBool(value.number != 0)));
    return;
  case ES_NUMBER:
    value = ESValue::fromObject(context->newObject(context->numberPrototype, (ESClass *)context->numberClass, value));
    return;
  case ES_STRING:
  case ES_ATOM:
    // A long string stays a (shared) string: interning it would hash its
    // whole text for every method call on it.
    value = ESValue::fromObject(context->newObject(context->stringPrototype, (ESClass *)context->stringClass, value));
    return;
  case ES_OBJECT:
    return;
  default:
    throw ESFatalError(QStringLiteral("unknown type in toObject"));
  }
}

ESAtom *toAtom(ESContext *context, const ESValue &value)
{
  switch (value.tag) {
  case ES_ATOM:
    return value.atom;
  case ES_STRING:
    return internAtom(value.string->text);
  case ES_NUMBER: {
    double n = value.number;
    if (n >= 0 && n <= 2147483647.0 && n == std::floor(n))
      return indexAtom(uint32_t(n));
    return internAtom(numberToString(n, 10));
  }
  default:
    return internAtom(toString(context, value, 10));
  }
}

bool strictEquals(ESContext *context, const ESValue &a, const ESValue &b)
{
  int ta = a.tag == ES_ATOM ? ES_STRING : a.tag;
  int tb = b.tag == ES_ATOM ? ES_STRING : b.tag;
  if (ta != tb)
    return false;
  if (ta < ES_UNDEFINED || ta > ES_OBJECT)
    context->throwTypeError(QStringLiteral("??"));
  return sameTypeEquals(a, b);
}
