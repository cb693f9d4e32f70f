#include "ExpressionValue.h"

#include "Encodings.h"
#include "MarkerType.h"
#include "ParserException.h"

#include <QByteArray>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>

namespace {

double bitsToDouble(uint64_t bits)
{
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

uint64_t doubleToBits(double d)
{
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}

float bitsToFloat(uint32_t bits)
{
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

uint32_t floatToBits(float f)
{
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// Decimal conversion as the C library does it in the "C" locale, whatever
// locale the application runs in.
double cLocaleStrtod(const char *text, char **end = nullptr)
{
  static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
  if (!cLocale)
    return std::strtod(text, end);
  return strtod_l(text, end, cLocale);
}

// Whether the text is a whole integer constant of C: an optional sign,
// decimal, 0x hexadecimal, 0b binary or 0 octal digits (prefixes in either
// case), an optional u/l suffix, and a magnitude that fits 64 bits.  The
// value (negated after "-", modulo 2^64) goes to result.
bool readIntegerText(const char *p, uint64_t &result)
{
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-')
    ++p;
  int base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  } else if (p[0] == '0' && (p[1] == 'b' || p[1] == 'B')) {
    base = 2;
    p += 2;
  } else if (p[0] == '0') {
    base = 8;
  }
  uint64_t value = 0;
  int digits = 0;
  for (;; ++p, ++digits) {
    const unsigned char c = static_cast<unsigned char>(*p);
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      break;
    if (digit >= unsigned(base))
      return false;
    if (value > (std::numeric_limits<uint64_t>::max() - digit) / unsigned(base))
      return false;
    value = value * unsigned(base) + digit;
  }
  if (digits == 0)
    return false;
  // The suffixes of C: u, l, ll in either order and either case.
  bool unsignedSeen = false, longSeen = false;
  while (*p) {
    if ((*p == 'u' || *p == 'U') && !unsignedSeen) {
      unsignedSeen = true;
      ++p;
    } else if ((*p == 'l' || *p == 'L') && !longSeen) {
      longSeen = true;
      p += p[1] == p[0] ? 2 : 1;
    } else {
      return false;
    }
  }
  result = negative ? 0 - value : value;
  return true;
}

// An unsigned value's bits from its bit width, or else from its size.
uint64_t zeroExtended(const ExpressionValue &value)
{
  int width = value.bitWidth();
  if (width > 0 && width < 64)
    return value.payload() & ((uint64_t(1) << width) - 1);
  return value.toRawBits();
}

ExpressionValue promotedInteger(const ExpressionValue &value)
{
  return value.promotedToInt();
}

[[noreturn]] void unsupportedBinary()
{
  throw ParserException("unsupported binary numeric operation");
}

[[noreturn]] void divideByZero()
{
  throw ParserException("divide by zero");
}

[[noreturn]] void unsupportedUnary()
{
  throw ParserException("unsupported unary num operation");
}

// Passes a marker operand through its marker's value; other operands are
// used in place without a copy.  A variable's integer value is taken as the
// number it holds: the bytes read from the target are sign-extended (signed)
// or zero-extended (unsigned) from its size or bit width, so that an int
// holding -5 is below 0 and halves to -2.  Results of operations keep their
// wider payloads until they are read as operands again.
// With promote set, a boolean operand becomes the integer 0 or 1, as C
// promotes it in arithmetic, shifts and comparisons: an int, or as wide as
// the integer on the other side of the operator; and an integer narrower
// than an int becomes an int of its value, as C's integer promotions make
// it (an unsigned char 200 plus itself is 400, a short 0x7FFF plus 1 is
// 32768), while an int or unsigned int operand is taken at its 32 bits.
// This is done for the program's variables (marker operands), whose C
// types are known; other values keep the sizes they were made with.
class Resolved
{
public:
  explicit Resolved(const ExpressionValue &value, bool promote = false, const ExpressionValue *other = nullptr)
    : m_value(&value)
  {
    if (value.kind() == ExpressionValue::Marker) {
      m_copy = value;
      m_copy.resolveMarker();
      if (m_copy.kind() == ExpressionValue::Signed)
        m_copy = ExpressionValue::fromSigned(m_copy.toInt64(), m_copy.size(), 0);
      else if (m_copy.kind() == ExpressionValue::Unsigned)
        m_copy = ExpressionValue::fromUnsigned(zeroExtended(m_copy), m_copy.size(), 0);
      m_value = &m_copy;
    }
    if (promote && m_value->kind() == ExpressionValue::Boolean) {
      // Beside a variable or a variable's result the int is as wide as the
      // other operand where that is wider; beside a constant or another
      // comparison it is as wide as constants are (64 bits), so that it
      // takes the usual conversions later on as a constant would:
      // ((1<2) + (1<2)) + 4294967296 is 4294967298.
      int size = 4;
      if (!other || other->kind() == ExpressionValue::Boolean)
        size = 8;
      else if ((other->kind() == ExpressionValue::Signed || other->kind() == ExpressionValue::Unsigned ||
                other->kind() == ExpressionValue::Marker) && other->size() > size)
        size = other->size();
      m_copy = ExpressionValue::fromSigned(m_value->boolValue() ? 1 : 0, size, 0);
      m_value = &m_copy;
    }
    if (promote && value.kind() == ExpressionValue::Marker && m_value->isInteger() && m_value->size() > 0 &&
        m_value->size() <= 4) {
      const ExpressionValue promoted = promotedInteger(*m_value);
      m_copy = promoted;
      m_value = &m_copy;
    }
  }
  const ExpressionValue &operator*() const { return *m_value; }
  const ExpressionValue *operator->() const { return m_value; }

private:
  const ExpressionValue *m_value;
  ExpressionValue m_copy;
};

// The right operand of an operation whose left operand is signed.  An
// unsigned right operand keeps its value (zero-extended from its size): a
// sign-extended unsigned char 200 would make 2 * c give -112.
int64_t asSignedOperand(const ExpressionValue &right)
{
  return right.kind() == ExpressionValue::Unsigned ? int64_t(right.toRawBits()) : right.toInt64();
}

// The common type of two integer operands, after C's usual arithmetic
// conversions as far as values kept in 64 bits need them: the operation is
// unsigned when the left operand is, or when the right one is unsigned and
// at least as wide as the left and as an int (an unsigned char or short is
// promoted to int, and a wider signed type holds every value of a narrower
// unsigned one).  So -1 < 0ULL is false and 1 - 2ULL is 2^64 - 1, as in C.
// The result has the size of the operand whose type was taken.
struct IntegerDomain {
  int kind;
  int size;
  bool rightDecides;
};

IntegerDomain integerDomain(const ExpressionValue &left, const ExpressionValue &right, bool rightIsVariable = false)
{
  if (left.kind() == ExpressionValue::Signed && right.kind() == ExpressionValue::Unsigned && right.size() >= 4 &&
      right.size() >= left.size())
    return IntegerDomain{ExpressionValue::Unsigned, right.size(), true};
  // A variable on the right that is wider than the left operand, of the
  // same kind or signed beside an unsigned left, gives its type: a short
  // times a long long variable is a long long.  (Constants are 64 bits
  // wide and do not widen a variable: an unsigned int minus 1 stays an
  // unsigned int.)
  if (rightIsVariable && left.isInteger() && right.isInteger() && right.size() > left.size() &&
      (right.kind() == left.kind() || right.kind() == ExpressionValue::Signed))
    return IntegerDomain{right.kind(), right.size(), true};
  return IntegerDomain{left.kind(), left.size(), false};
}

// v reduced to a size of 1, 2 or 4 bytes (any other size keeps 64 bits), as a
// conversion to an unsigned type of that size reduces it.
uint64_t reducedToSize(uint64_t v, int size)
{
  if (size == 1 || size == 2 || size == 4)
    return v & ((uint64_t(1) << (8 * size)) - 1);
  return v;
}

// The left operand in the domain: its raw payload, reduced to the size of
// an unsigned domain whose type the right operand gave.
uint64_t leftInDomain(const ExpressionValue &left, const IntegerDomain &domain)
{
  return domain.rightDecides ? reducedToSize(left.payload(), domain.size) : left.payload();
}

// The right operand in an unsigned domain: an unsigned value as its bits, a
// signed one converted as C converts it (a negative value wraps modulo the
// domain's size; a signed char -1 is 2^64 - 1 beside an unsigned long long).
uint64_t rightInUnsignedDomain(const ExpressionValue &right, const IntegerDomain &domain)
{
  if (right.kind() != ExpressionValue::Signed)
    return right.toRawBits();
  const int64_t v = right.toInt64();
  return v < 0 ? reducedToSize(uint64_t(v), domain.size) : uint64_t(v);
}

ExpressionValue integerResult(int kind, uint64_t payload, int size)
{
  return kind == ExpressionValue::Signed ? ExpressionValue::fromSigned(int64_t(payload), size, 0)
                                         : ExpressionValue::fromUnsigned(payload, size, 0);
}

}  // namespace

ExpressionValue::ExpressionValue()
  : m_kind(Undefined), m_payload(0), m_holder(nullptr), m_size(2), m_bitWidth(0)
{
}

ExpressionValue::ExpressionValue(const ExpressionValue &other)
  : m_kind(other.m_kind), m_payload(other.m_payload), m_holder(other.m_holder),
    m_size(other.m_size), m_bitWidth(other.m_bitWidth), m_text(other.m_text)
{
  if (m_holder)
    ++m_holder->count;
}

ExpressionValue::ExpressionValue(ExpressionValue &&other) noexcept
  : m_kind(other.m_kind), m_payload(other.m_payload), m_holder(other.m_holder),
    m_size(other.m_size), m_bitWidth(other.m_bitWidth), m_text(std::move(other.m_text))
{
  other.m_holder = nullptr;
}

ExpressionValue &ExpressionValue::operator=(const ExpressionValue &other)
{
  if (this == &other)
    return *this;
  if (other.m_holder)
    ++other.m_holder->count;
  release();
  m_kind = other.m_kind;
  m_payload = other.m_payload;
  m_holder = other.m_holder;
  m_size = other.m_size;
  m_bitWidth = other.m_bitWidth;
  m_text = other.m_text;
  return *this;
}

ExpressionValue &ExpressionValue::operator=(ExpressionValue &&other) noexcept
{
  if (this == &other)
    return *this;
  release();
  m_kind = other.m_kind;
  m_payload = other.m_payload;
  m_holder = other.m_holder;
  other.m_holder = nullptr;
  m_size = other.m_size;
  m_bitWidth = other.m_bitWidth;
  m_text = std::move(other.m_text);
  return *this;
}

ExpressionValue::~ExpressionValue()
{
  release();
}

void ExpressionValue::release()
{
  if (m_holder && --m_holder->count == 0)
    delete m_holder;
  m_holder = nullptr;
}

ExpressionValue ExpressionValue::undefinedValue()
{
  return ExpressionValue();
}

ExpressionValue ExpressionValue::fromBool(bool b)
{
  ExpressionValue v;
  v.m_kind = Boolean;
  v.m_size = 0;
  v.m_payload = b ? 1 : 0;
  return v;
}

ExpressionValue ExpressionValue::fromSigned(int64_t value, int size, int bitWidth)
{
  ExpressionValue v;
  v.m_kind = Signed;
  v.m_payload = uint64_t(value);
  v.m_size = size;
  v.m_bitWidth = bitWidth;
  return v;
}

ExpressionValue ExpressionValue::fromUnsigned(uint64_t value, int size, int bitWidth)
{
  ExpressionValue v;
  v.m_kind = Unsigned;
  v.m_payload = value;
  v.m_size = size;
  v.m_bitWidth = bitWidth;
  return v;
}

ExpressionValue ExpressionValue::fromDouble(int size, double x)
{
  ExpressionValue v;
  v.m_kind = Floating;
  v.m_payload = doubleToBits(x);
  v.m_size = size;
  return v;
}

ExpressionValue ExpressionValue::fromString(const QString &text, int size)
{
  ExpressionValue v;
  v.m_kind = String;
  v.m_size = size;
  v.m_text = text;
  return v;
}

ExpressionValue ExpressionValue::fromCharacters(const char *chars, int n, bool escape, bool quote)
{
  static const char escapes[] = "abtnvfr";  // codes 7 to 13
  QString text;
  if (quote)
    text += QLatin1Char('"');
  for (int i = 0; chars && i < n && chars[i] != 0; ++i) {
    unsigned char c = static_cast<unsigned char>(chars[i]);
    bool printable = c >= 32 && c < 127;
    if (!escape || printable) {
      text += QChar(c);
    } else if (c >= 7 && c <= 13) {
      text += QLatin1Char('\\');
      text += QLatin1Char(escapes[c - 7]);
    } else {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", c);
      text += QLatin1String(octal);
    }
  }
  if (quote)
    text += QLatin1Char('"');
  return fromString(text, n);
}

ExpressionValue ExpressionValue::fromVarInfo(MarkerType *marker)
{
  ExpressionValue v;
  v.m_kind = Marker;
  v.m_size = 0;
  v.m_holder = new MarkerHolder{1, marker};
  return v;
}

ExpressionValue ExpressionValue::fromText(const ExpressionValue &t, const QString &text)
{
  QByteArray latin = text.toLatin1();
  // Text that is no number gives the undefined value, never 0.
  uint64_t number = 0;
  const bool integer = !text.isEmpty() && latin.size() == text.size() && readIntegerText(latin.constData(), number);
  ExpressionValue v;
  switch (t.m_kind) {
  case Boolean:
    if (text == QLatin1String("true"))
      v = fromBool(true);
    else if (text == QLatin1String("false"))
      v = fromBool(false);
    else if (integer)  // a number: non-zero is true
      v = fromBool(number != 0);
    break;
  case Signed:
    if (integer)
      v = fromSigned(int64_t(number), t.m_size, t.m_bitWidth);
    break;
  case Unsigned:
    if (integer)
      v = fromUnsigned(number, t.m_size, t.m_bitWidth);
    break;
  case String:
    v = fromString(text, t.m_size);
    break;
  case Floating: {
    char *end = nullptr;
    const double x = latin.isEmpty() ? 0 : cLocaleStrtod(latin.constData(), &end);
    if (integer && !latin.contains('.'))
      v = fromDouble(t.m_size, double(int64_t(number)));
    else if (!latin.isEmpty() && latin.size() == text.size() && end && *end == 0 &&
             !std::isspace(static_cast<unsigned char>(latin[0])))
      v = fromDouble(t.m_size, x);
    break;
  }
  case Marker:
    if (MarkerType *marker = t.varInfo()) {
      v = fromVarInfo(marker);
      marker->setRegister(text);
    }
    return v;
  default:
    return v;
  }
  return v;
}

MarkerType *ExpressionValue::varInfo() const
{
  return m_kind == Marker && m_holder ? m_holder->marker : nullptr;
}

void ExpressionValue::setKind(int kind)
{
  if (kind == Floating && (m_kind == Boolean || m_kind == Signed || m_kind == Unsigned) && m_size == 4)
    m_payload = doubleToBits(double(bitsToFloat(uint32_t(m_payload))));
  if (kind != Marker)
    release();
  m_kind = kind;
}

int64_t ExpressionValue::toInt64() const
{
  switch (m_kind) {
  case Boolean:
    return int64_t(m_payload & 0xFF);
  case Signed:
  case Unsigned:
    if (m_bitWidth > 0 && m_bitWidth < 64) {
      uint64_t sign = uint64_t(1) << (m_bitWidth - 1);
      uint64_t low = m_payload & ((sign << 1) - 1);
      return int64_t((low ^ sign) - sign);
    }
    if (m_bitWidth >= 64)
      return int64_t(m_payload);
    switch (m_size) {
    case 1:
      return int8_t(m_payload);
    case 2:
      return int16_t(m_payload);
    case 4:
      return int32_t(m_payload);
    default:
      return int64_t(m_payload);
    }
  case Floating: {
    double d = bitsToDouble(m_payload);
    // Out-of-range conversions are undefined in C++; saturate instead.
    if (std::isnan(d))
      return 0;
    if (d >= 9223372036854775808.0)
      return std::numeric_limits<int64_t>::max();
    if (d < -9223372036854775808.0)
      return std::numeric_limits<int64_t>::min();
    return int64_t(d);
  }
  default:
    return 0;
  }
}

uint64_t ExpressionValue::toRawBits() const
{
  switch (m_kind) {
  case Boolean:
    return m_payload & 0xFF;
  case Signed:
  case Unsigned:
    switch (m_size) {
    case 1:
      return m_payload & 0xFF;
    case 2:
      return m_payload & 0xFFFF;
    case 4:
      return m_payload & 0xFFFFFFFFu;
    default:
      return m_payload;
    }
  case Floating:
    if (m_size == 4)
      return floatToBits(float(bitsToDouble(m_payload)));
    if (m_size == 8)
      return m_payload;
    return 0;
  default:
    return 0;
  }
}

double ExpressionValue::toDouble() const
{
  switch (m_kind) {
  case Boolean:
    return double(m_payload & 0xFF);
  case Signed:
    return double(toInt64());
  case Unsigned:
    return double(toRawBits());
  case Floating:
    return bitsToDouble(m_payload);
  default:
    return 0.0;
  }
}

// The left operand of an arithmetic operation whose right operand is
// floating: the payload as it stands, without normalising to the size.
double ExpressionValue::payloadAsDouble() const
{
  switch (m_kind) {
  case Boolean:
    return double(m_payload & 0xFF);
  case Signed:
    return double(int64_t(m_payload));
  case Unsigned:
    return double(m_payload);
  case Floating:
    return bitsToDouble(m_payload);
  default:
    return 0.0;
  }
}

void ExpressionValue::resolveMarker()
{
  if (m_kind != Marker)
    return;
  MarkerType *marker = varInfo();
  if (!marker) {
    *this = ExpressionValue();
    return;
  }
  ExpressionValue v = marker->value();
  *this = std::move(v);
}

bool ExpressionValue::equals(const ExpressionValue &other) const
{
  if (m_kind != other.m_kind)
    return false;
  switch (m_kind) {
  case Boolean:
    return (m_payload & 0xFF) == (other.m_payload & 0xFF);
  case Signed:
  case Unsigned:
    return m_size == other.m_size && m_payload == other.m_payload;
  case String:
    return m_text == other.m_text;
  case Marker: {
    MarkerType *a = varInfo(), *b = other.varInfo();
    if (!a || !b)
      return a == b;
    return a->equals(b);
  }
  case Floating:
    return m_size == other.m_size && bitsToDouble(m_payload) == bitsToDouble(other.m_payload);
  default:
    return true;
  }
}

QString ExpressionValue::typeName(bool byteForChar) const
{
  switch (m_kind) {
  case Boolean:
    return QStringLiteral("boolean");
  case Signed:
    switch (m_size) {
    case 1:
      return byteForChar ? QStringLiteral("byte") : QStringLiteral("char");
    case 2:
      return QStringLiteral("short");
    case 4:
      return QStringLiteral("int");
    case 8:
      return QStringLiteral("long long");
    }
    break;
  case Unsigned:
    switch (m_size) {
    case 1:
      return QStringLiteral("unsigned char");
    case 2:
      return QStringLiteral("unsigned short");
    case 4:
      return QStringLiteral("unsigned int");
    case 8:
      return QStringLiteral("unsigned long long");
    }
    break;
  case String:
    return QStringLiteral("string");
  case Marker:
    return QStringLiteral("marker");
  case Floating:
    return m_size == 4 ? QStringLiteral("float") : QStringLiteral("double");
  }
  return QStringLiteral("unknown");
}

QString ExpressionValue::toText(int radix, bool unsignedDecimal, bool asCharacter,
                                const char *floatFormat) const
{
  switch (m_kind) {
  case Boolean:
    return boolValue() ? QStringLiteral("true") : QStringLiteral("false");
  case String:
    return m_text;
  case Marker: {
    MarkerType *marker = varInfo();
    return marker ? marker->text(0) : QString();
  }
  case Signed:
  case Unsigned:
  case Floating:
    break;
  default:
    return QString();
  }

  if (asCharacter) {
    unsigned c = unsigned(m_payload & 0xFFFF);
    if (c >= 32 && c <= 126)
      return QString(QChar(c));
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
    return QString::fromLatin1(buffer);
  }
  if (radix < 2 || radix > 36)
    radix = 10;
  if (m_kind == Signed && radix == 10 && !unsignedDecimal)
    return QString::fromLatin1(int64ToString(toInt64(), 10));
  if (m_kind == Floating && radix == 10) {
    double d = bitsToDouble(m_payload);
    if (std::isnan(d))
      return QStringLiteral("NaN");
    if (std::isinf(d))
      return QStringLiteral("Inf");
    return QString::fromLatin1(doubleToString(floatFormat ? floatFormat : "%g", d));
  }

  QString digits = QString::fromLatin1(uint64ToString(toRawBits(), radix));
  auto fit = [&digits](int n) {
    if (n <= 0)
      return;
    if (digits.size() > n)
      digits = digits.right(n);
    else
      digits = digits.rightJustified(n, QLatin1Char('0'));
  };
  auto bySize = [this](int one, int two, int four, int eight) {
    switch (m_size) {
    case 1:
      return one;
    case 2:
      return two;
    case 4:
      return four;
    case 8:
      return eight;
    default:
      return 0;
    }
  };
  switch (radix) {
  case 16:
    fit(m_bitWidth > 0 ? (m_bitWidth + 3) / 4 : 2 * m_size);
    return QStringLiteral("0x") + digits;
  case 8:
    fit(bySize(3, 6, 11, 22));
    return QLatin1Char('0') + digits;
  case 2:
    fit(m_bitWidth > 0 ? m_bitWidth : 8 * m_size);
    return QStringLiteral("0b") + digits;
  case 10: {
    int most = bySize(3, 5, 10, 20);
    if (most > 0 && digits.size() > most)
      digits = digits.right(most);
    return digits;
  }
  default:
    return digits;
  }
}

ExpressionValue ExpressionValue::arithmetic(const ExpressionValue &rightOperand, Arithmetic op) const
{
  Resolved l(*this, true, &rightOperand), r(rightOperand, true, this);
  auto floating = [op](double a, double b) {
    switch (op) {
    case Add: return a + b;
    case Subtract: return a - b;
    case Multiply: return a * b;
    case Divide: return a / b;
    }
    return 0.0;
  };

  if (op == Divide) {
    switch (r->kind()) {
    case Boolean:
      if (!r->boolValue())
        divideByZero();
      break;
    case Signed:
    case Unsigned:
      if (r->toRawBits() == 0)
        divideByZero();
      break;
    case Floating:
      if (r->toDouble() == 0.0)
        divideByZero();
      break;
    default:
      unsupportedBinary();
    }
  }

  if (r->kind() == Floating)
    return fromDouble(l->size(), floating(l->payloadAsDouble(), r->toDouble()));

  const IntegerDomain domain = integerDomain(*l, *r, rightOperand.kind() == Marker);
  switch (domain.kind) {
  case Signed: {
    uint64_t a = l->payload(), b = uint64_t(asSignedOperand(*r));
    switch (op) {
    case Add: return integerResult(Signed, a + b, domain.size);
    case Subtract: return integerResult(Signed, a - b, domain.size);
    case Multiply: return integerResult(Signed, a * b, domain.size);
    case Divide: {
      int64_t sa = int64_t(a), sb = int64_t(b);
      if (sb == 0)
        divideByZero();
      // The one quotient that does not fit wraps, as the other operations do.
      if (sb == -1)
        return integerResult(Signed, 0 - a, domain.size);
      return integerResult(Signed, uint64_t(sa / sb), domain.size);
    }
    }
    break;
  }
  case Unsigned: {
    uint64_t a = leftInDomain(*l, domain), b = rightInUnsignedDomain(*r, domain);
    switch (op) {
    case Add: return integerResult(Unsigned, a + b, domain.size);
    case Subtract: return integerResult(Unsigned, a - b, domain.size);
    case Multiply: return integerResult(Unsigned, a * b, domain.size);
    case Divide:
      if (b == 0)
        divideByZero();
      return integerResult(Unsigned, a / b, domain.size);
    }
    break;
  }
  case Floating:
    return fromDouble(l->size(), floating(l->toDouble(), r->toDouble()));
  default:
    break;
  }
  unsupportedBinary();
}

ExpressionValue ExpressionValue::add(const ExpressionValue &right) const
{
  return arithmetic(right, Add);
}

ExpressionValue ExpressionValue::subtract(const ExpressionValue &right) const
{
  return arithmetic(right, Subtract);
}

ExpressionValue ExpressionValue::multiply(const ExpressionValue &right) const
{
  return arithmetic(right, Multiply);
}

ExpressionValue ExpressionValue::divide(const ExpressionValue &right) const
{
  return arithmetic(right, Divide);
}

ExpressionValue ExpressionValue::modulo(const ExpressionValue &rightOperand) const
{
  Resolved l(*this, true, &rightOperand), r(rightOperand, true, this);
  if (!l->isInteger())
    unsupportedBinary();
  const IntegerDomain domain = integerDomain(*l, *r, rightOperand.kind() == Marker);
  switch (domain.kind) {
  case Signed: {
    int64_t a = int64_t(l->payload()), b = asSignedOperand(*r);
    if (b == 0)
      divideByZero();
    if (b == -1)
      return integerResult(Signed, 0, domain.size);
    return integerResult(Signed, uint64_t(a % b), domain.size);
  }
  default: {
    uint64_t a = leftInDomain(*l, domain), b = rightInUnsignedDomain(*r, domain);
    if (b == 0)
      divideByZero();
    return integerResult(Unsigned, a % b, domain.size);
  }
  }
}

ExpressionValue ExpressionValue::bitwise(const ExpressionValue &rightOperand, Bitwise op) const
{
  // Two booleans give a boolean (of the value C gives); a boolean beside an
  // integer is the int 0 or 1.
  const bool both = kind() == Boolean && rightOperand.kind() == Boolean;
  Resolved l(*this, !both, &rightOperand), r(rightOperand, !both, this);
  const IntegerDomain domain = integerDomain(*l, *r, rightOperand.kind() == Marker);
  uint64_t a = l->payload(), b;
  switch (domain.kind) {
  case Boolean:
    a = l->boolValue() ? 1 : 0;
    b = r->boolValue() ? 1 : 0;
    break;
  case Signed:
    b = uint64_t(asSignedOperand(*r));
    break;
  case Unsigned:
    a = leftInDomain(*l, domain);
    b = rightInUnsignedDomain(*r, domain);
    break;
  default:
    unsupportedBinary();
  }
  uint64_t x = op == And ? (a & b) : op == Or ? (a | b) : (a ^ b);
  if (l->kind() == Boolean)
    return fromBool(x != 0);
  return integerResult(domain.kind, x, domain.size);
}

ExpressionValue ExpressionValue::bitAnd(const ExpressionValue &right) const
{
  return bitwise(right, And);
}

ExpressionValue ExpressionValue::bitOr(const ExpressionValue &right) const
{
  return bitwise(right, Or);
}

ExpressionValue ExpressionValue::bitXor(const ExpressionValue &right) const
{
  return bitwise(right, Xor);
}

namespace {

// The truth of an operand of && and ||: its whole value against zero.
bool truthOf(const ExpressionValue &v)
{
  switch (v.kind()) {
  case ExpressionValue::Boolean:
    return v.boolValue();
  case ExpressionValue::Signed:
  case ExpressionValue::Unsigned:
    return v.toRawBits() != 0;
  case ExpressionValue::Floating:
    return v.toDouble() != 0.0;
  default:
    unsupportedBinary();
  }
}

// && and || on any operands: the result takes the left operand's kind
// (boolean, or an integer 0/1 of the left operand's size).
ExpressionValue logicalResult(const ExpressionValue &leftOperand,
                              const ExpressionValue &rightOperand, bool isOr)
{
  Resolved l(leftOperand), r(rightOperand);
  if (!l->isInteger() && l->kind() != ExpressionValue::Boolean)
    unsupportedBinary();
  const bool rightTrue = truthOf(*r);
  const bool leftTrue = truthOf(*l);
  bool x = isOr ? (leftTrue || rightTrue) : (leftTrue && rightTrue);
  if (l->kind() == ExpressionValue::Boolean)
    return ExpressionValue::fromBool(x);
  return integerResult(l->kind(), x ? 1 : 0, l->size());
}

}  // namespace

bool ExpressionValue::isTrue() const
{
  Resolved v(*this);
  return truthOf(*v);
}

ExpressionValue ExpressionValue::logicalAnd(const ExpressionValue &right) const
{
  return logicalResult(*this, right, false);
}

ExpressionValue ExpressionValue::logicalOr(const ExpressionValue &right) const
{
  return logicalResult(*this, right, true);
}

// A shift count is an integer of either kind, as in C: 1 << 2U shifts by 2.
bool isShiftCount(const ExpressionValue &count)
{
  return count.kind() == ExpressionValue::Signed || count.kind() == ExpressionValue::Unsigned;
}

ExpressionValue ExpressionValue::shiftLeft(const ExpressionValue &rightOperand) const
{
  Resolved l(*this, true, &rightOperand), r(rightOperand, true, this);
  if (!isShiftCount(*r))
    throw ParserException("integer shift value expected");
  if (!l->isInteger())
    throw ParserException("can only shift numeric values");
  uint32_t count = uint32_t(r->payload());
  uint64_t x = count >= 64 ? 0 : l->payload() << count;
  return integerResult(l->kind(), x, l->size());
}

ExpressionValue ExpressionValue::shiftRight(const ExpressionValue &rightOperand) const
{
  Resolved l(*this, true, &rightOperand), r(rightOperand, true, this);
  if (!isShiftCount(*r))
    throw ParserException("integer shift value expected");
  if (!l->isInteger())
    throw ParserException("can only shift numeric values");
  uint32_t count = uint32_t(r->payload());
  uint64_t a = l->payload(), x;
  if (l->kind() == Signed) {
    bool negative = (a >> 63) != 0;
    if (count >= 64)
      x = negative ? ~uint64_t(0) : 0;
    else
      x = negative ? ~(~a >> count) : a >> count;
  } else {
    x = count >= 64 ? 0 : a >> count;
  }
  return integerResult(l->kind(), x, l->size());
}

namespace {

template <typename T> bool compareWith(T a, T b, int op)
{
  switch (op) {
  case 0: return a == b;
  case 1: return a != b;
  case 2: return a < b;
  case 3: return a > b;
  case 4: return a <= b;
  default: return a >= b;
  }
}

}  // namespace

ExpressionValue ExpressionValue::compare(const ExpressionValue &rightOperand, Comparison op) const
{
  Resolved l(*this, true, &rightOperand), r(rightOperand, true, this);
  // An integer and a floating value compare as numbers: 1 < 1.5 is true.
  if (((l->isInteger() || l->kind() == Boolean) && r->kind() == Floating) ||
      (l->kind() == Floating && r->isInteger()))
    return fromBool(compareWith<double>(l->toDouble(), r->toDouble(), op));
  const IntegerDomain domain = integerDomain(*l, *r, rightOperand.kind() == Marker);
  switch (domain.kind) {
  case Signed:
    return fromBool(compareWith<int64_t>(int64_t(l->payload()), asSignedOperand(*r), op));
  case Unsigned:
    return fromBool(compareWith<uint64_t>(leftInDomain(*l, domain), rightInUnsignedDomain(*r, domain), op));
  case String:
    return fromBool(compareWith<int>(l->text().compare(r->text()), 0, op));
  default:
    throw ParserException("unsupported comparison operation");
  }
}

ExpressionValue ExpressionValue::equal(const ExpressionValue &right) const
{
  return compare(right, Eq);
}

ExpressionValue ExpressionValue::notEqual(const ExpressionValue &right) const
{
  return compare(right, Ne);
}

ExpressionValue ExpressionValue::less(const ExpressionValue &right) const
{
  return compare(right, Lt);
}

ExpressionValue ExpressionValue::greater(const ExpressionValue &right) const
{
  return compare(right, Gt);
}

ExpressionValue ExpressionValue::lessEqual(const ExpressionValue &right) const
{
  return compare(right, Le);
}

ExpressionValue ExpressionValue::greaterEqual(const ExpressionValue &right) const
{
  return compare(right, Ge);
}

ExpressionValue ExpressionValue::logicalNot() const
{
  Resolved v(*this);
  switch (v->kind()) {
  case Boolean:
    return fromBool(!v->boolValue());
  case Signed:
  case Unsigned:
    return fromBool(v->payload() == 0);
  case Floating:
    return fromBool(v->toDouble() == 0.0);
  default:
    unsupportedUnary();
  }
}

ExpressionValue ExpressionValue::bitNot() const
{
  Resolved v(*this, true);
  if (!v->isInteger())
    unsupportedUnary();
  return integerResult(v->kind(), ~v->payload(), v->size());
}

ExpressionValue ExpressionValue::negate() const
{
  Resolved v(*this);
  switch (v->kind()) {
  case Boolean:
    return fromSigned(-int64_t(v->payload() & 0xFF), 0, 0);
  case Signed:
  case Unsigned:
    if (kind() == Marker && v->size() > 0 && v->size() <= 4) {
      const ExpressionValue p = promotedInteger(*v);
      return integerResult(p.kind(), 0 - p.payload(), p.size());
    }
    return integerResult(v->kind(), 0 - v->payload(), v->size());
  case Floating:
    return fromDouble(v->size(), -v->toDouble());
  default:
    unsupportedUnary();
  }
}

ExpressionValue ExpressionValue::promotedToInt() const
{
  if (!isInteger() || m_size <= 0 || m_size > 4)
    return *this;
  if (m_kind == Signed)
    return fromSigned(toInt64(), 4, 0);
  const uint64_t bits = zeroExtended(*this);
  if (m_size < 4)
    return fromSigned(int64_t(bits), 4, 0);
  return fromUnsigned(bits & 0xFFFFFFFFu, 4, 0);
}
