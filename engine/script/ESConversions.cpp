#include "ESConversions.h"

#include "ESContext.h"
#include "ESNativeBoolean.h"
#include "ESNativeNumber.h"
#include "ESNativeString.h"
#include "ESNativeDate.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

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

namespace {

// The shortest decimal digits that read back as n (n > 0, finite), and the
// decimal exponent: n is 0.d1d2...dk times 10 to the power of exponent.
void shortestDigits(double n, std::string &digits, int &exponent)
{
  char buffer[64];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, n, std::chars_format::scientific);
  const char *end = r.ptr;
  const char *e = std::find(static_cast<const char *>(buffer), end, 'e');
  digits.clear();
  for (const char *q = buffer; q < e; ++q)
    if (*q != '.')
      digits += *q;
  while (digits.size() > 1 && digits.back() == '0')
    digits.pop_back();
  exponent = std::atoi(std::string(e + 1, end).c_str()) + 1;
}

// ECMAScript's Number::toString for radix 10 (n > 0, finite).
QString decimalText(double n)
{
  std::string digits;
  int point = 0;
  shortestDigits(n, digits, point);
  const int k = int(digits.size());
  std::string out;
  if (k <= point && point <= 21) {
    out = digits + std::string(size_t(point - k), '0');
  } else if (0 < point && point <= 21) {
    out = digits.substr(0, size_t(point)) + "." + digits.substr(size_t(point));
  } else if (-6 < point && point <= 0) {
    out = "0." + std::string(size_t(-point), '0') + digits;
  } else {
    const int e = point - 1;
    out = digits.substr(0, 1);
    if (k > 1)
      out += "." + digits.substr(1);
    out += e < 0 ? "e-" : "e+";
    out += std::to_string(e < 0 ? -e : e);
  }
  return QString::fromLatin1(out.c_str());
}

// The digits of n (n > 0, finite) in another radix: every integer digit
// that the double holds, zeros for those below its precision, and the
// fraction's digits as far as they tell n apart from its neighbours.
QString radixText(double n, int radix)
{
  static const char chars[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string fraction;
  double integer = std::floor(n);
  double rest = n - integer;
  double delta = 0.5 * (std::nextafter(n, std::numeric_limits<double>::infinity()) - n);
  delta = std::max(std::nextafter(0.0, 1.0), delta);
  if (rest >= delta) {
    fraction = ".";
    do {
      rest *= radix;
      delta *= radix;
      const int digit = int(rest);
      fraction += chars[digit];
      rest -= digit;
      // Rounded to even: a carry runs back through the written digits.
      if (rest > 0.5 || (rest == 0.5 && (digit & 1))) {
        if (rest + delta > 1) {
          for (;;) {
            const char c = fraction.back();
            if (c == '.') {
              fraction.clear();
              integer += 1;
              break;
            }
            const int last = c > '9' ? c - 'a' + 10 : c - '0';
            if (last + 1 < radix) {
              fraction.back() = chars[last + 1];
              break;
            }
            fraction.pop_back();
          }
          break;
        }
      }
    } while (rest >= delta);
  }
  std::string whole;
  // Digits below the double's precision are zeros.
  while (std::ilogb(integer / radix) > 52) {
    integer /= radix;
    whole += '0';
  }
  do {
    const double remainder = std::fmod(integer, double(radix));
    whole += chars[int(remainder)];
    integer = (integer - remainder) / radix;
  } while (integer > 0);
  std::reverse(whole.begin(), whole.end());
  return QString::fromLatin1((whole + fraction).c_str());
}

} // namespace

QString numberToString(double n, int radix)
{
  if (std::isnan(n))
    return QStringLiteral("NaN");
  if (n == 0)
    return QStringLiteral("0");
  if (std::isinf(n))
    return n > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  if (radix < 2 || radix > 36)
    radix = 10;
  const QString sign = n < 0 ? QStringLiteral("-") : QString();
  const double magnitude = std::fabs(n);
  return sign + (radix == 10 ? decimalText(magnitude) : radixText(magnitude, radix));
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
