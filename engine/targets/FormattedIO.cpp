#include "FormattedIO.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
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

void emit(FormatOutput &out, const std::string &text)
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
    emit(out, prefix);
    emit(out, body);
    pad(out, fill, ' ');
  } else if (zeroPad) {
    emit(out, prefix);
    pad(out, fill, '0');
    emit(out, body);
  } else {
    pad(out, fill, ' ');
    emit(out, prefix);
    emit(out, body);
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

// A decimal value as at most 16 significant digits: value = 0.d0d1... times
// 10 to the power exponent + 1, so exponent is the power of the first digit.
struct Decimal
{
  std::vector<int> digits;
  int exponent = 0;

  int at(int power) const
  {
    int i = exponent - power;
    return (i >= 0 && i < int(digits.size())) ? digits[size_t(i)] : 0;
  }

  // Keeps the digits down to the given power, rounding half up at it.
  void roundAt(int power)
  {
    int keep = exponent - power + 1;
    if (keep >= int(digits.size()))
      return;
    if (keep < 0) {
      digits.clear();
      return;
    }
    bool up = digits[size_t(keep)] >= 5;
    digits.resize(size_t(keep));
    if (!up)
      return;
    int i = keep - 1;
    while (i >= 0) {
      if (++digits[size_t(i)] < 10)
        return;
      digits[size_t(i)] = 0;
      --i;
    }
    digits.insert(digits.begin(), 1);
    ++exponent;
  }
};

Decimal decimalOf(double value)
{
  Decimal d;
  if (value == 0) {
    d.digits = {0};
    return d;
  }
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 15);
  *result.ptr = '\0';
  for (const char *p = text; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9')
      d.digits.push_back(*p - '0');
  const char *e = std::strchr(text, 'e');
  d.exponent = e ? std::atoi(e + 1) : 0;
  return d;
}

std::string fixedText(const Decimal &d, int fraction, bool point)
{
  std::string s;
  for (int p = std::max(d.exponent, 0); p >= 0; --p)
    s += char('0' + d.at(p));
  if (fraction > 0 || point)
    s += '.';
  for (int p = -1; p >= -fraction; --p)
    s += char('0' + d.at(p));
  return s;
}

std::string exponentText(const Decimal &d, int fraction, bool point, bool engineering, char letter)
{
  int e = d.exponent;
  int lead = 1;
  if (engineering) {
    int lowered = (e >= 0) ? (e / 3) * 3 : -((-e + 2) / 3) * 3;
    lead = e - lowered + 1;
    e = lowered;
  }
  std::string s;
  int top = d.exponent;
  for (int i = 0; i < lead; ++i)
    s += char('0' + d.at(top - i));
  if (fraction > 0 || point)
    s += '.';
  for (int i = 0; i < fraction; ++i)
    s += char('0' + d.at(top - lead - i));
  s += letter;
  s += e < 0 ? '-' : '+';
  int magnitude = e < 0 ? -e : e;
  std::string digits = std::to_string(magnitude);
  if (digits.size() < 2)
    digits.insert(0, "0");
  s += digits;
  return s;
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

void formatFloat(FormatOutput &out, const Spec &spec, char conv, double value)
{
  bool upper = conv == 'E' || conv == 'F' || conv == 'G';
  int precision = spec.precision < 0 ? 6 : spec.precision;
  if (precision == 0 && (conv == 'g' || conv == 'G'))
    precision = 1;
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
    if (prefix == " ")
      prefix.clear();
    field(out, spec, prefix, upper ? "INF" : "inf", false);
    return;
  }
  value = std::fabs(value);
  Decimal d = decimalOf(value);
  int n = d.exponent;
  std::string body;
  char letter = (conv == 'E' || conv == 'G') ? 'E' : 'e';
  bool fixed = conv == 'f' || conv == 'F';
  bool general = conv == 'g' || conv == 'G';
  if (general)
    fixed = n >= -4 && n < precision;
  if (fixed) {
    int fraction = precision;
    if (general) {
      fraction = precision - n - 1;
      if (fraction > 16)
        fraction = 16;
      if (n > 14)
        fraction = 0;
    }
    d.roundAt(-fraction);
    if (d.digits.empty()) {
      d.digits = {0};
      d.exponent = 0;
    }
    body = fixedText(d, fraction, spec.alternate);
  } else {
    int fraction = general ? precision - 1 : precision;
    int lead = 1;
    if (spec.engineering) {
      int lowered = (n >= 0) ? (n / 3) * 3 : -((-n + 2) / 3) * 3;
      lead = n - lowered + 1;
    }
    d.roundAt(n - lead - fraction + 1);
    body = exponentText(d, fraction, spec.alternate, spec.engineering, letter);
  }
  if (general && !spec.alternate)
    stripZeros(body);
  field(out, spec, prefix, body, spec.zero);
}

int64_t reduceSigned(int64_t value, Length length)
{
  if (length == Short)
    return int16_t(value);
  if (length == Char)
    return uint8_t(value);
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
  bool truncated = false;
  while (*f) {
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
    bool stop = false;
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
        spec.length = LongLong;
        ++f;
        break;
      case 't':
      case 'z':
        ++f;
        break;
      case 'L':
        ++f;
        stop = true;
        more = false;
        break;
      default:
        more = false;
      }
    }
    if (stop)
      continue;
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
      std::string one(1, char(values.nextInt() & 0xff));
      field(out, spec, "", one, false);
      break;
    }
    case 's': {
      std::optional<std::string> text = values.nextText();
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
    case 'n':
      if (spec.length == Long || spec.length == LongLong)
        values.storeCountLong(out.length);
      else if (spec.length != Char)
        values.storeCountInt(out.length);
      break;
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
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
  return truncated ? -1 : int(out.length);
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
        longDouble = true;
        ++f;
        break;
      default:
        more = false;
      }
    }
    if (!*f)
      return count;
    char conv = *f++;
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
      if (!seen)
        return c < 0 ? ended() : count;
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
    case 'e':
    case 'f':
    case 'g':
    case 'E':
    case 'G': {
      int c = skipSpace(in);
      if (c < 0)
        return ended();
      long taken = 0;
      auto room = [&]() { return width < 0 || taken < width; };
      std::string text;
      if (c == '+' || c == '-') {
        text += char(c);
        ++taken;
        c = room() ? in.next() : -1;
      }
      bool digits = false, point = false;
      std::string mantissa;
      int fractionDigits = 0;
      while (c >= 0 && room()) {
        if (c >= '0' && c <= '9') {
          digits = true;
          mantissa += char(c);
          if (point)
            ++fractionDigits;
        } else if (c == '.' && !point) {
          point = true;
        } else {
          break;
        }
        ++taken;
        c = room() ? in.next() : -1;
      }
      long exponent = 0;
      if (digits && (c == 'e' || c == 'E') && room()) {
        ++taken;
        c = room() ? in.next() : -1;
        bool negativeExponent = false;
        if ((c == '+' || c == '-') && room()) {
          negativeExponent = c == '-';
          ++taken;
          c = room() ? in.next() : -1;
        }
        while (c >= '0' && c <= '9' && room()) {
          exponent = std::min<long>(exponent * 10 + (c - '0'), 10000);
          ++taken;
          c = room() ? in.next() : -1;
        }
        if (negativeExponent)
          exponent = -exponent;
      }
      in.back(c);
      if (!digits)
        return c < 0 ? ended() : count;
      // The decimal text is converted exactly, then scaled.
      text += mantissa.empty() ? "0" : mantissa;
      text += 'e';
      text += std::to_string(exponent - fractionDigits);
      errno = 0;
      double value = std::strtod(text.c_str(), nullptr);
      if (std::isinf(value))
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
        if (!suppress)
          values.storeSignedChar(address + uint64_t(taken), int8_t(c));
        ++taken;
        c = (width < 0 || taken < width) ? in.next() : -1;
      }
      in.back(c);
      if (!suppress) {
        values.storeSignedChar(address + uint64_t(taken), 0);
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
        if (!suppress)
          values.storeSignedChar(address + uint64_t(i), int8_t(c));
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
