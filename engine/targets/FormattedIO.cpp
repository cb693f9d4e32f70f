#include "FormattedIO.h"

#include <cerrno>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

void FormatOutput::push(int c)
{
  if (buffer && length < capacity)
    buffer[length] = (length + 1 == capacity) ? '\0' : char(c);
  if (callback && length < capacity)
    callback(c, *this, length);
  ++length;
}

int ScanInput::next()
{
  int c;
  if (kind == Text) {
    if (!text || *text == '\0')
      c = -1;
    else
      c = (unsigned char)*text++;
  } else {
    c = read ? read() : -1;
  }
  lastWasEnd = c < 0;
  if (c < 0)
    reachedEnd = true;
  if (c >= 0)
    ++consumed;
  return c;
}

void ScanInput::back(int c)
{
  if (c < 0 || lastWasEnd)
    return;
  if (kind == Text) {
    if (text)
      --text;
  } else if (unread) {
    unread(c);
  }
  if (consumed)
    --consumed;
}

int digitValue(int c, int base)
{
  int v;
  if (c >= '0' && c <= '9')
    v = c - '0';
  else if (c >= 'a' && c <= 'z')
    v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'Z')
    v = c - 'A' + 10;
  else
    return -1;
  return v < base ? v : -1;
}

namespace {

enum Length
{
  None,
  Char,     // hh
  Short,    // h
  Long,     // l
  LongLong  // ll, j
};

struct Spec
{
  bool left = false, plus = false, space = false, alternate = false, zero = false;
  bool grouping = false, engineering = false;
  int width = 0;
  int precision = -1;
  Length length = None;
};

void pad(FormatOutput &out, int count, char c)
{
  for (int i = 0; i < count; ++i)
    out.push(c);
}

void emitText(FormatOutput &out, const std::string &text)
{
  for (char c : text)
    out.push((unsigned char)c);
}

// Lays out sign + prefix + body in the width: zeros go between the prefix and
// the body, spaces before everything or after it.
void field(FormatOutput &out, const Spec &spec, const std::string &prefix, const std::string &body, bool zeroPad)
{
  int fill = spec.width - int(prefix.size() + body.size());
  if (fill < 0)
    fill = 0;
  if (spec.left) {
    emitText(out, prefix);
    emitText(out, body);
    pad(out, fill, ' ');
  } else if (zeroPad) {
    emitText(out, prefix);
    pad(out, fill, '0');
    emitText(out, body);
  } else {
    pad(out, fill, ' ');
    emitText(out, prefix);
    emitText(out, body);
  }
}

std::string digitsOf(uint64_t value, int base, bool upper)
{
  const char *set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string s;
  do {
    s.insert(s.begin(), set[value % base]);
    value /= base;
  } while (value);
  return s;
}

void formatInteger(FormatOutput &out, const Spec &spec, char conv, uint64_t magnitude, bool negative)
{
  int base = (conv == 'o') ? 8 : (conv == 'x' || conv == 'X' || conv == 'p') ? 16 : 10;
  std::string body;
  if (!(spec.precision == 0 && magnitude == 0))
    body = digitsOf(magnitude, base, conv == 'X');
  if (spec.grouping && (conv == 'd' || conv == 'i')) {
    std::string grouped;
    int n = int(body.size());
    for (int i = 0; i < n; ++i) {
      if (i && (n - i) % 3 == 0)
        grouped += ',';
      grouped += body[i];
    }
    body = grouped;
  }
  if (spec.precision > int(body.size()))
    body.insert(0, size_t(spec.precision) - body.size(), '0');
  std::string prefix;
  if (conv == 'd' || conv == 'i') {
    if (negative)
      prefix = "-";
    else if (spec.plus)
      prefix = "+";
    else if (spec.space)
      prefix = " ";
  } else if (spec.alternate) {
    if (conv == 'o')
      prefix = "0";
    else if (conv == 'x')
      prefix = "0x";
    else if (conv == 'X')
      prefix = "0X";
    else if (conv == 'p')
      prefix = "#";
  }
  field(out, spec, prefix, body, spec.zero && spec.precision < 0);
}

// The digits of a finite, non-negative value as C's printf gives them: the
// exactly rounded decimal (or hexadecimal) text of the binary value, ties to
// even, for any precision.
std::string convertedText(double value, std::chars_format style, int precision)
{
  std::vector<char> text(size_t(precision) + 400);
  const auto result = precision < 0 ? std::to_chars(text.data(), text.data() + text.size(), value, style)
                                    : std::to_chars(text.data(), text.data() + text.size(), value, style, precision);
  return std::string(text.data(), result.ptr);
}

// The power of ten of a text in scientific notation.
int exponentOf(const std::string &scientific)
{
  const size_t e = scientific.find('e');
  return e == std::string::npos ? 0 : std::atoi(scientific.c_str() + e + 1);
}

// The alternate form keeps a point even without fraction digits: it goes
// after the digits of the mantissa, before any exponent.
void keepPoint(std::string &body)
{
  if (body.find('.') != std::string::npos)
    return;
  const size_t at = body.find_first_of("ep");
  body.insert(at == std::string::npos ? body.size() : at, 1, '.');
}

void stripZeros(std::string &body)
{
  size_t point = body.find('.');
  if (point == std::string::npos)
    return;
  size_t stop = body.find_first_of("eE", point);
  std::string tail = stop == std::string::npos ? std::string() : body.substr(stop);
  std::string head = body.substr(0, stop);
  while (!head.empty() && head.back() == '0')
    head.pop_back();
  if (!head.empty() && head.back() == '.')
    head.pop_back();
  body = head + tail;
}

// Exponent notation with the exponent lowered to a multiple of three and one
// to three digits before the point; fraction digits as asked.
std::string engineeringText(double value, int fraction)
{
  const auto lowered = [](int e) { return e >= 0 ? (e / 3) * 3 : -((-e + 2) / 3) * 3; };
  int exponent = exponentOf(convertedText(value, std::chars_format::scientific, 24));
  std::string text;
  for (int tries = 0; tries < 2; ++tries) {
    const int lead = exponent - lowered(exponent) + 1;
    text = convertedText(value, std::chars_format::scientific, lead - 1 + fraction);
    const int rounded = exponentOf(text);
    if (rounded == exponent || value == 0)
      break;
    exponent = rounded; // a carry to the next power of ten
  }
  const int lead = exponent - lowered(exponent) + 1;
  std::string digits;
  for (char c : text.substr(0, text.find('e')))
    if (c >= '0' && c <= '9')
      digits += c;
  std::string s = digits.substr(0, size_t(lead));
  if (fraction > 0)
    s += '.' + digits.substr(size_t(lead));
  const int e = value == 0 ? 0 : lowered(exponent);
  const std::string magnitude = std::to_string(e < 0 ? -e : e);
  s += e < 0 ? "e-" : "e+";
  s += magnitude.size() < 2 ? "0" + magnitude : magnitude;
  return s;
}

void formatFloat(FormatOutput &out, const Spec &spec, char conv, double value)
{
  const bool upper = conv == 'E' || conv == 'F' || conv == 'G' || conv == 'A';
  const char lower = char(conv | 0x20);
  if (std::isnan(value)) {
    field(out, spec, "", upper ? "NAN" : "nan", false);
    return;
  }
  std::string prefix;
  if (std::signbit(value))
    prefix = "-";
  else if (spec.plus)
    prefix = "+";
  else if (spec.space)
    prefix = " ";
  if (std::isinf(value)) {
    field(out, spec, prefix, upper ? "INF" : "inf", false);
    return;
  }
  value = std::fabs(value);
  std::string body;
  if (lower == 'a') {
    prefix += "0x";
    body = convertedText(value, std::chars_format::hex, spec.precision);
    if (spec.alternate)
      keepPoint(body);
  } else {
    const int precision = spec.precision < 0 ? 6 : spec.precision;
    if (lower == 'f') {
      body = convertedText(value, std::chars_format::fixed, precision);
    } else if (lower == 'e') {
      body = spec.engineering ? engineeringText(value, precision)
                              : convertedText(value, std::chars_format::scientific, precision);
    } else {
      // %g: the style follows the exponent of the value rounded to the
      // precision's significant digits.
      const int significant = precision == 0 ? 1 : precision;
      body = convertedText(value, std::chars_format::scientific, significant - 1);
      const int exponent = exponentOf(body);
      if (exponent >= -4 && exponent < significant)
        body = convertedText(value, std::chars_format::fixed, significant - 1 - exponent);
      else if (spec.engineering)
        body = engineeringText(value, significant - 1);
      if (!spec.alternate)
        stripZeros(body);
    }
    if (spec.alternate)
      keepPoint(body);
  }
  if (upper) {
    for (char &c : prefix)
      c = char(std::toupper((unsigned char)c));
    for (char &c : body)
      c = char(std::toupper((unsigned char)c));
  }
  field(out, spec, prefix, body, spec.zero);
}

int64_t reduceSigned(int64_t value, Length length)
{
  if (length == Short)
    return int16_t(value);
  if (length == Char)
    return int8_t(value);
  return value;
}

uint64_t reduceUnsigned(uint64_t value, Length length)
{
  if (length == Short)
    return uint16_t(value);
  if (length == Char)
    return uint8_t(value);
  return value;
}

} // namespace

int printFormatted(FormatOutput &out, const char *format, FormatCallbacks &values)
{
  const char *f = format ? format : "";
  bool truncated = false, unencodable = false;
  while (*f && !unencodable) {
    char c = *f++;
    if (c != '%') {
      out.push((unsigned char)c);
      continue;
    }
    Spec spec;
    for (;; ++f) {
      if (*f == '-')
        spec.left = true;
      else if (*f == '+')
        spec.plus = true;
      else if (*f == ' ')
        spec.space = true;
      else if (*f == '#')
        spec.alternate = true;
      else if (*f == '0')
        spec.zero = true;
      else if (*f == '\'')
        spec.grouping = true;
      else if (*f == '^')
        spec.engineering = true;
      else
        break;
    }
    if (*f == '*') {
      ++f;
      int64_t w = values.nextInt();
      if (w < 0) {
        spec.left = true;
        w = -w;
      }
      spec.width = int(std::min<int64_t>(w, 1 << 20));
    } else {
      while (*f >= '0' && *f <= '9') {
        spec.width = std::min(spec.width * 10 + (*f - '0'), 1 << 20);
        ++f;
      }
    }
    if (*f == '.') {
      ++f;
      if (*f == '*') {
        ++f;
        int64_t p = values.nextInt();
        spec.precision = p < 0 ? -1 : int(std::min<int64_t>(p, 1 << 20));
      } else {
        spec.precision = 0;
        while (*f >= '0' && *f <= '9') {
          spec.precision = std::min(spec.precision * 10 + (*f - '0'), 1 << 20);
          ++f;
        }
      }
    }
    for (bool more = true; more && *f;) {
      switch (*f) {
      case 'h':
        spec.length = (spec.length == Short) ? Char : Short;
        ++f;
        break;
      case 'l':
        spec.length = (spec.length == Long) ? LongLong : Long;
        ++f;
        break;
      case 'j':
      case 'q':
        spec.length = LongLong;
        ++f;
        break;
      case 't':
      case 'z':
        ++f;
        break;
      case 'L':
        // long double is double on the target (ARM EABI): the float
        // conversions take a double; with an integer conversion it means
        // long long, as in the C library.
        spec.length = LongLong;
        ++f;
        break;
      default:
        more = false;
      }
    }
    if (!*f) {
      truncated = true;
      break;
    }
    char conv = *f++;
    switch (conv) {
    case '%':
      out.push('%');
      break;
    case 'c': {
      if (spec.length == Long) {
        // A wide character: its byte in the C locale, which ASCII alone has.
        const uint32_t wide = uint32_t(values.nextInt());
        if (wide >= 0x80) {
          unencodable = true;
          break;
        }
        field(out, spec, "", std::string(1, char(wide)), false);
        break;
      }
      std::string one(1, char(values.nextInt() & 0xff));
      field(out, spec, "", one, false);
      break;
    }
    case 's': {
      if (spec.length == Long) {
        // A wide text: each character one byte, as above.  A precision
        // counts bytes, so it bounds the characters read as well.
        std::optional<std::u32string> wide =
            values.nextWideTextUpTo(spec.precision >= 0 ? unsigned(spec.precision) : ~0u);
        std::string s;
        if (!wide)
          s = "(null)";
        for (size_t i = 0; wide && i < wide->size() && !unencodable; ++i) {
          if ((*wide)[i] >= 0x80)
            unencodable = true;
          else
            s += char((*wide)[i]);
        }
        if (unencodable)
          break;
        if (spec.precision >= 0 && size_t(spec.precision) < s.size())
          s.resize(size_t(spec.precision));
        field(out, spec, "", s, false);
        break;
      }
      std::optional<std::string> text =
          spec.precision >= 0 ? values.nextTextUpTo(unsigned(spec.precision)) : values.nextText();
      std::string s = text ? *text : std::string("(null)");
      if (spec.precision >= 0 && size_t(spec.precision) < s.size())
        s.resize(size_t(spec.precision));
      field(out, spec, "", s, false);
      break;
    }
    case 'd':
    case 'i': {
      int64_t v = spec.length == LongLong ? values.nextLongLong()
                  : spec.length == Long   ? int64_t(values.nextLong())
                                          : int64_t(values.nextInt());
      v = reduceSigned(v, spec.length);
      uint64_t magnitude = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
      formatInteger(out, spec, conv, magnitude, v < 0);
      break;
    }
    case 'u':
    case 'o':
    case 'x':
    case 'X': {
      uint64_t v = spec.length == LongLong ? uint64_t(values.nextLongLong())
                   : spec.length == Long   ? uint64_t(uint32_t(values.nextLong()))
                                           : uint64_t(uint32_t(values.nextInt()));
      formatInteger(out, spec, conv, reduceUnsigned(v, spec.length), false);
      break;
    }
    case 'p': {
      uint64_t v = values.nextPointer();
      Spec p = spec;
      p.precision = 8;
      formatInteger(out, p, 'p', v, false);
      break;
    }
    case 'n': {
      // The count so far goes where the argument points, in the size its
      // length modifier gives.
      const uint64_t address = values.nextPointer();
      const int64_t count = int64_t(out.length);
      if (spec.length == Char)
        values.storeSignedChar(address, count);
      else if (spec.length == Short)
        values.storeShort(address, count);
      else if (spec.length == Long)
        values.storeLong(address, count);
      else if (spec.length == LongLong)
        values.storeLongLong(address, count);
      else
        values.storeInt(address, count);
      break;
    }
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      formatFloat(out, spec, conv, values.nextDouble());
      break;
    default:
      // Unknown conversions print nothing and take no value.
      break;
    }
  }
  if (out.buffer && out.capacity) {
    if (out.length < out.capacity)
      out.buffer[out.length] = '\0';
    else
      out.buffer[out.capacity - 1] = '\0';
  }
  return truncated || unencodable ? -1 : int(out.length);
}

namespace {

bool isSpace(int c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Skips white space; the first other character (or -1) is returned unread.
int skipSpace(ScanInput &in)
{
  int c = in.next();
  while (c >= 0 && isSpace(c))
    c = in.next();
  return c;
}

int lowerCase(int c)
{
  return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

bool isHexDigit(int c)
{
  return (c >= '0' && c <= '9') || (lowerCase(c) >= 'a' && lowerCase(c) <= 'f');
}

// The value of a number's text as the C library's strtod reads its longest
// valid beginning: digits with one point and an exponent ("e" and decimal,
// or after "0x" hexadecimal digits and "p" with a power of two).  False
// when no digit begins it.
bool convertReal(const std::string &text, bool hex, double &value)
{
  size_t at = hex ? 2 : 0;
  std::string digits;
  long fraction = 0;
  bool point = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '.' && !point) {
      point = true;
    } else if (hex ? isHexDigit((unsigned char)c) : (c >= '0' && c <= '9')) {
      digits += c;
      if (point)
        ++fraction;
    } else {
      break;
    }
  }
  if (digits.empty()) {
    // "0x" without digits is read as its 0.
    if (!hex)
      return false;
    value = 0;
    return true;
  }
  long exponent = 0;
  if (at < text.size() && lowerCase((unsigned char)text[at]) == (hex ? 'p' : 'e')) {
    size_t e = at + 1;
    bool negative = false;
    if (e < text.size() && (text[e] == '+' || text[e] == '-'))
      negative = text[e++] == '-';
    if (e < text.size() && text[e] >= '0' && text[e] <= '9') {
      for (; e < text.size() && text[e] >= '0' && text[e] <= '9'; ++e)
        exponent = std::min<long>(exponent * 10 + (text[e] - '0'), 100000);
      if (negative)
        exponent = -exponent;
    }
  }
  // Written without a point, the text converts the same in every locale;
  // strtod rounds it exactly.
  const std::string exact = hex ? "0x" + digits + "p" + std::to_string(exponent - 4 * fraction)
                                : digits + "e" + std::to_string(exponent - fraction);
  value = std::strtod(exact.c_str(), nullptr);
  return true;
}

// Reads a floating-point number for scanf's a, e, f and g conversions from
// its first character c, already read, as the C library does: an optional
// sign, then "nan", "inf" or "infinity" in any case, or a decimal or "0x"
// hexadecimal number with its exponent, in at most width characters (-1:
// no limit).  False on a matching failure, which also ends at a sign
// alone.  fromDigits is set when the value was written in digits.
bool scanReal(ScanInput &in, long width, int c, double &value, bool &fromDigits)
{
  long left = width;
  auto take = [&left]() {
    if (left > 0)
      --left;
  };
  take();
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    if (left == 0 || (c = in.next()) < 0)
      return false;
    take();
  }
  // The rest of a word, letter by letter within the width.
  auto word = [&](const char *rest) {
    for (const char *r = rest; *r; ++r) {
      if (left == 0 || (c = in.next()) < 0 || lowerCase(c) != *r)
        return false;
      take();
    }
    return true;
  };
  if (lowerCase(c) == 'n') {
    if (!word("an"))
      return false;
    value = std::copysign(std::numeric_limits<double>::quiet_NaN(), negative ? -1.0 : 1.0);
    return true;
  }
  if (lowerCase(c) == 'i') {
    if (!word("nf"))
      return false;
    // "inf" is complete; "infinity" must then be whole.
    if (left != 0) {
      c = in.next();
      if (c >= 0 && lowerCase(c) == 'i') {
        take();
        if (!word("nity"))
          return false;
      } else {
        in.back(c);
      }
    }
    value = negative ? -HUGE_VAL : HUGE_VAL;
    return true;
  }
  std::string text;
  bool hex = false, digit = false, point = false, exponent = false;
  char exponentLetter = 'e';
  if (left != 0 && c == '0') {
    text += '0';
    c = in.next();
    take();
    if (left != 0 && lowerCase(c) == 'x') {
      text += 'x';
      hex = true;
      exponentLetter = 'p';
      c = in.next();
      take();
    } else {
      digit = true;
    }
  }
  for (;;) {
    if (c >= '0' && c <= '9') {
      text += char(c);
      digit = true;
    } else if (hex && !exponent && isHexDigit(c)) {
      text += char(c);
      digit = true;
    } else if (exponent && text.back() == exponentLetter && (c == '+' || c == '-')) {
      text += char(c);
    } else if (digit && !exponent && lowerCase(c) == exponentLetter) {
      text += exponentLetter;
      exponent = point = true;
    } else if (!point && c == '.') {
      text += '.';
      point = true;
    } else {
      in.back(c);
      break;
    }
    if (left == 0 || (c = in.next()) < 0)
      break;
    take();
  }
  // Nothing, or a "0x" alone, is no number.
  if (text.empty() || (hex && text.size() == 2))
    return false;
  if (!convertReal(text, hex, value))
    return false;
  if (negative)
    value = -value;
  fromDigits = true;
  return true;
}

} // namespace

int scanFormatted(ScanInput &in, const char *format, FormatCallbacks &values)
{
  int count = 0;
  const char *f = format ? format : "";
  auto ended = [&count]() { return count ? count : -1; };
  while (*f) {
    char fc = *f++;
    if (isSpace((unsigned char)fc)) {
      int c = skipSpace(in);
      in.back(c);
      continue;
    }
    if (fc != '%') {
      int c = in.next();
      if (c < 0)
        return ended();
      if (c != (unsigned char)fc) {
        in.back(c);
        return count;
      }
      continue;
    }
    bool suppress = false;
    if (*f == '*') {
      suppress = true;
      ++f;
    }
    long width = 0;
    while (*f >= '0' && *f <= '9') {
      width = std::min<long>(width * 10 + (*f - '0'), 1L << 30);
      ++f;
    }
    if (width == 0)
      width = -1;
    Length length = None;
    bool longDouble = false;
    for (bool more = true; more && *f;) {
      switch (*f) {
      case 'h':
        length = (length == Short) ? Char : Short;
        ++f;
        break;
      case 'l':
        length = (length == Long) ? LongLong : Long;
        ++f;
        break;
      case 'L':
      case 'q':
        // A long double (double on the target) for the float conversions,
        // a long long for the integer ones.
        longDouble = true;
        length = LongLong;
        ++f;
        break;
      case 'j':
        length = LongLong;
        ++f;
        break;
      case 'z':
      case 't':
        ++f;
        break;
      default:
        more = false;
      }
    }
    if (!*f)
      return count;
    char conv = *f++;
    // With l, s, c and [ store wide characters (the target's wchar_t, 16
    // or 32 bits); a byte past ASCII is no character in the target's C
    // locale: it is taken and the conversion fails there, as in the C
    // library.
    const bool wide = length == Long && (conv == 's' || conv == 'c' || conv == '[');
    const int wideSize = wide ? values.wideCharacterSize() : 0;
    auto storeCharacter = [&](uint64_t address, long index, int c) {
      if (wideSize == 2)
        values.storeUnsignedShort(address + 2 * uint64_t(index), uint64_t(c));
      else if (wide)
        values.storeUnsignedLong(address + 4 * uint64_t(index), uint64_t(c));
      else
        values.storeSignedChar(address + uint64_t(index), int8_t(c));
    };
    switch (conv) {
    case '%': {
      int c = skipSpace(in);
      if (c < 0)
        return ended();
      if (c != '%') {
        in.back(c);
        return count;
      }
      break;
    }
    case 'd':
    case 'u':
    case 'o':
    case 'x':
    case 'X':
    case 'i':
    case 'p': {
      int base = (conv == 'o') ? 8 : (conv == 'x' || conv == 'X' || conv == 'p') ? 16 : (conv == 'i') ? 0 : 10;
      int c = skipSpace(in);
      if (c < 0)
        return ended();
      long taken = 0;
      auto room = [&]() { return width < 0 || taken < width; };
      bool negative = false;
      if (conv != 'p' && (c == '+' || c == '-')) {
        negative = c == '-';
        ++taken;
        c = room() ? in.next() : -1;
      }
      bool seen = false;
      if (c == '0' && room() && (base == 16 || base == 0)) {
        seen = true;
        ++taken;
        c = room() ? in.next() : -1;
        if ((c == 'x' || c == 'X') && room()) {
          base = 16;
          ++taken;
          c = room() ? in.next() : -1;
        } else if (base == 0) {
          base = 8;
        }
      }
      if (base == 0)
        base = 10;
      uint64_t value = 0;
      while (c >= 0 && room() && digitValue(c, base) >= 0) {
        value = value * uint64_t(base) + uint64_t(digitValue(c, base));
        seen = true;
        ++taken;
        c = room() ? in.next() : -1;
      }
      in.back(c);
      // A sign alone (at the end of the input or of the width) is a
      // matching failure, as a non-digit is.
      if (!seen)
        return count;
      if (negative)
        value = uint64_t(0) - value;
      if (!suppress) {
        uint64_t address = values.nextPointer();
        if (conv == 'p')
          values.storeInt(address, int64_t(value));
        else if (length == Char)
          values.storeUnsignedChar(address, value);
        else if (length == Short)
          values.storeUnsignedShort(address, value);
        else if (length == Long)
          values.storeUnsignedLong(address, value);
        else if (length == LongLong)
          values.storeUnsignedLongLong(address, value);
        else
          values.storeUnsignedInt(address, value);
        ++count;
      }
      break;
    }
    case 'a':
    case 'A':
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G': {
      int c = skipSpace(in);
      if (c < 0)
        return ended();
      double value = 0;
      bool fromDigits = false;
      if (!scanReal(in, width, c, value, fromDigits))
        return count;
      errno = 0;
      if (fromDigits && std::isinf(value))
        errno = ERANGE;
      if (!suppress) {
        uint64_t address = values.nextPointer();
        if (longDouble) {
          values.storeLongDouble(address, value);
        } else if (length == Long || length == LongLong) {
          values.storeDouble(address, value);
        } else {
          if (std::isfinite(value) && std::fabs(value) > 3.4028234663852886e38)
            errno = ERANGE;
          values.storeFloat(address, float(value));
        }
        ++count;
      }
      break;
    }
    case 's': {
      int c = skipSpace(in);
      if (c < 0)
        return ended();
      uint64_t address = suppress ? 0 : values.nextPointer();
      long taken = 0;
      while (c >= 0 && !isSpace(c) && (width < 0 || taken < width)) {
        if (wide && c >= 0x80)
          return count;
        if (!suppress)
          storeCharacter(address, taken, c);
        ++taken;
        c = (width < 0 || taken < width) ? in.next() : -1;
      }
      in.back(c);
      if (!suppress) {
        storeCharacter(address, taken, 0);
        ++count;
      }
      break;
    }
    case '[': {
      // The scan set: an optional '^', a ']' or '-' first is a member; a
      // '-' between two characters in order is the range between them (the
      // end of one range may begin the next: a-c-e is a to e), else it is
      // a member itself, as in the C library.
      bool member[256] = {};
      bool negated = false;
      if (*f == '^') {
        negated = true;
        ++f;
      }
      const char *setStart = f;
      while (*f && (*f != ']' || f == setStart)) {
        const unsigned char c = (unsigned char)*f;
        if (c == '-' && f != setStart && f[1] && f[1] != ']' && (unsigned char)f[-1] <= (unsigned char)f[1]) {
          for (unsigned v = (unsigned char)f[-1]; v <= (unsigned char)f[1]; ++v)
            member[v] = true;
          f += 2;
        } else {
          member[c] = true;
          ++f;
        }
      }
      if (*f != ']')
        return count;
      ++f;
      int c = in.next();
      if (c < 0)
        return ended();
      uint64_t address = suppress ? 0 : values.nextPointer();
      long taken = 0;
      while (c >= 0 && member[c] != negated && (width < 0 || taken < width)) {
        if (wide && c >= 0x80)
          return count;
        if (!suppress)
          storeCharacter(address, taken, c);
        ++taken;
        c = (width < 0 || taken < width) ? in.next() : -1;
      }
      in.back(c);
      if (taken == 0)
        return count;
      if (!suppress) {
        storeCharacter(address, taken, 0);
        ++count;
      }
      break;
    }
    case 'c': {
      long n = width < 0 ? 1 : width;
      uint64_t address = suppress ? 0 : values.nextPointer();
      for (long i = 0; i < n; ++i) {
        int c = in.next();
        if (c < 0)
          return ended();
        if (wide && c >= 0x80)
          return count;
        if (!suppress)
          storeCharacter(address, i, c);
      }
      if (!suppress)
        ++count;
      break;
    }
    case 'n': {
      if (suppress)
        break;
      uint64_t address = values.nextPointer();
      int64_t consumed = in.consumed;
      if (length == Char)
        values.storeSignedChar(address, consumed);
      else if (length == Short)
        values.storeShort(address, consumed);
      else if (length == Long)
        values.storeLong(address, consumed);
      else if (length == LongLong)
        values.storeLongLong(address, consumed);
      else
        values.storeInt(address, consumed);
      break;
    }
    default:
      return count;
    }
  }
  return count;
}
