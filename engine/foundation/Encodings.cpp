#include "Encodings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

inline const unsigned char *bytesAt(const void *buffer, long offset)
{
  return static_cast<const unsigned char *>(buffer) + offset;
}

inline unsigned char *bytesAt(void *buffer, long offset)
{
  return static_cast<unsigned char *>(buffer) + offset;
}

uint64_t readBytes(const unsigned char *p, int width, bool bigEndian)
{
  uint64_t value = 0;
  if (bigEndian)
    for (int i = 0; i < width; ++i)
      value = (value << 8) | p[i];
  else
    for (int i = width - 1; i >= 0; --i)
      value = (value << 8) | p[i];
  return value;
}

void writeBytes(unsigned char *p, int width, uint64_t value, bool bigEndian)
{
  if (bigEndian)
    for (int i = width - 1; i >= 0; --i, value >>= 8)
      p[i] = static_cast<unsigned char>(value);
  else
    for (int i = 0; i < width; ++i, value >>= 8)
      p[i] = static_cast<unsigned char>(value);
}

inline bool isPrintableByte(unsigned char c)
{
  return c >= 0x20 && c < 0x7F;
}

const char base64Alphabet[] =
  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char c)
{
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 26;
  if (c >= '0' && c <= '9')
    return c - '0' + 52;
  if (c == '+')
    return 62;
  if (c == '/')
    return 63;
  return 0;
}

// Shared result buffers of the to-text functions.
char numberText[72];
char doubleText[512];
uint32_t bigEndianWord;

// Prints one line of a dump: 16 places of hex, two blanks, 16 characters.
void dumpLine(const unsigned char *p, int count)
{
  char line[16 * 3 + 2 + 16 + 1];
  char *out = line;
  for (int i = 0; i < 16; ++i)
  {
    if (i < count)
      std::snprintf(out, 4, " %02X", p[i]);
    else
      std::memcpy(out, "   ", 3);
    out += 3;
  }
  *out++ = ' ';
  *out++ = ' ';
  for (int i = 0; i < 16; ++i)
    *out++ = i < count ? (isPrintableByte(p[i]) ? static_cast<char>(p[i]) : '.') : ' ';
  *out = 0;
  std::puts(line);
}

} // namespace

// ---- Byte order -------------------------------------------------------------

uint32_t readUint32(const void *buffer, long offset, bool bigEndian)
{
  return static_cast<uint32_t>(readBytes(bytesAt(buffer, offset), 4, bigEndian));
}

void writeUint32(void *buffer, long offset, uint32_t value, bool bigEndian)
{
  writeBytes(bytesAt(buffer, offset), 4, value, bigEndian);
}

int32_t readInt32(const void *buffer, long offset, bool bigEndian)
{
  return static_cast<int32_t>(readUint32(buffer, offset, bigEndian));
}

void writeInt32(void *buffer, long offset, int32_t value, bool bigEndian)
{
  writeUint32(buffer, offset, static_cast<uint32_t>(value), bigEndian);
}

uint16_t readUint16(const void *buffer, long offset, bool bigEndian)
{
  return static_cast<uint16_t>(readBytes(bytesAt(buffer, offset), 2, bigEndian));
}

void writeUint16(void *buffer, long offset, uint16_t value, bool bigEndian)
{
  writeBytes(bytesAt(buffer, offset), 2, value, bigEndian);
}

int16_t readInt16(const void *buffer, long offset, bool bigEndian)
{
  return static_cast<int16_t>(readUint16(buffer, offset, bigEndian));
}

void writeInt16(void *buffer, long offset, int16_t value, bool bigEndian)
{
  writeUint16(buffer, offset, static_cast<uint16_t>(value), bigEndian);
}

uint64_t readUint64(const void *buffer, long offset, bool bigEndian)
{
  return readBytes(bytesAt(buffer, offset), 8, bigEndian);
}

void writeUint64(void *buffer, long offset, uint64_t value, bool bigEndian)
{
  writeBytes(bytesAt(buffer, offset), 8, value, bigEndian);
}

uint64_t readUintN(const void *buffer, long offset, int width, bool bigEndian)
{
  switch (width)
  {
  case 1:
    return *bytesAt(buffer, offset);
  case 2:
    return readUint16(buffer, offset, bigEndian);
  case 4:
    return readUint32(buffer, offset, bigEndian);
  case 8:
    return readUint64(buffer, offset, bigEndian);
  default:
    if (width <= 0)
      return 0;
    if (width > 8)
      width = 8;
    return readBytes(bytesAt(buffer, offset), width, bigEndian);
  }
}

void writeUintN(void *buffer, long offset, uint64_t value, int width, bool bigEndian)
{
  if (width <= 0)
    return;
  if (width > 8)
    width = 8;
  writeBytes(bytesAt(buffer, offset), width, value, bigEndian);
}

uint64_t bytesToUintBE(const unsigned char *bytes, int n)
{
  return n > 0 ? readBytes(bytes, n > 8 ? 8 : n, true) : 0;
}

void uintToBytesBE(unsigned char *bytes, int n, uint64_t value)
{
  if (n > 0)
    writeBytes(bytes, n, value, true);
}

uint32_t loadBigEndian32(const unsigned char *bytes)
{
  bigEndianWord = static_cast<uint32_t>(readBytes(bytes, 4, true));
  return bigEndianWord;
}

// ---- Hex text -----------------------------------------------------------------

bool hexDigitValue(int character, int &value)
{
  if (character >= '0' && character <= '9')
    value = character - '0';
  else if (character >= 'A' && character <= 'F')
    value = character - 'A' + 10;
  else if (character >= 'a' && character <= 'f')
    value = character - 'a' + 10;
  else
    return false;
  return true;
}

int hexTextToBytes(const char *text, unsigned char *out, int length, int maxBytes)
{
  if (!text)
    return 0;
  int count = 0;
  bool pending = false;
  int pendingValue = 0;
  for (int i = 0; length < 0 ? text[i] != 0 : i < length; ++i)
  {
    if (maxBytes >= 0 && count >= maxBytes)
      break;
    int digit;
    if (hexDigitValue(static_cast<unsigned char>(text[i]), digit))
    {
      if (!pending)
      {
        pendingValue = digit;
        if (out)
          out[count] = static_cast<unsigned char>(digit);
        pending = true;
      }
      else
      {
        if (out)
          out[count] = static_cast<unsigned char>(pendingValue * 16 + digit);
        ++count;
        pending = false;
      }
    }
    else if (pending)
    {
      ++count;
      pending = false;
    }
  }
  if (pending && (maxBytes < 0 || count < maxBytes))
    ++count;
  return count;
}

int hexStringToBytes(const char *text, unsigned char *out)
{
  if (!text)
    return 0;
  int count = 0;
  bool high = true;
  for (const char *p = text; *p; ++p)
  {
    int digit;
    if (!hexDigitValue(static_cast<unsigned char>(*p), digit))
      continue;
    if (high)
    {
      // A lone last digit stands for a byte of its own value.
      if (out)
        out[count] = static_cast<unsigned char>(digit);
      high = false;
    }
    else
    {
      if (out)
        out[count] = static_cast<unsigned char>(out[count] * 16 + digit);
      ++count;
      high = true;
    }
  }
  if (!high)
    ++count;
  return count;
}

int bytesToHexText(const unsigned char *data, char *out, int length, bool spaced)
{
  static const char digits[] = "0123456789ABCDEF";
  int n = 0;
  for (int i = 0; i < length; ++i)
  {
    if (spaced && i > 0)
      out[n++] = ' ';
    out[n++] = digits[data[i] >> 4];
    out[n++] = digits[data[i] & 15];
  }
  out[n] = 0;
  return n;
}

int parseByteList(const char *text, unsigned char *out, int maxBytes)
{
  if (!text)
    return 0;
  int count = 0;
  const char *p = text;
  while (*p && count < maxBytes)
  {
    int digit;
    if (hexDigitValue(static_cast<unsigned char>(*p), digit))
    {
      // A number: 0x hex, leading 0 octal, else decimal.  A token that starts
      // with a letter A-F can only be hex, so it is read as hex.
      char *end = nullptr;
      bool letter = !(*p >= '0' && *p <= '9');
      unsigned long long value = std::strtoull(p, &end, letter ? 16 : 0);
      if (!end || end == p)
        end = const_cast<char *>(p + 1);
      out[count++] = static_cast<unsigned char>(value & 0xFF);
      p = end;
    }
    else if (*p == '\'')
    {
      ++p;
      if (!*p)
        break;
      out[count++] = static_cast<unsigned char>(*p++);
      if (*p)
        ++p;
    }
    else if (*p == '"')
    {
      ++p;
      while (*p && *p != '"' && count < maxBytes)
        out[count++] = static_cast<unsigned char>(*p++);
      while (*p && *p != '"')
        ++p;
      if (*p)
        ++p;
    }
    else
      ++p;
  }
  return count;
}

// ---- Dumps ----------------------------------------------------------------------

void hexDump(int length, const void *data)
{
  const unsigned char *p = static_cast<const unsigned char *>(data);
  for (int at = 0; at < length; at += 16)
    dumpLine(p + at, length - at < 16 ? length - at : 16);
  std::fflush(stdout);
}

void dumpBytes(int length, const void *data)
{
  if (length < 0)
    length = 0;
  const unsigned char *p = static_cast<const unsigned char *>(data);
  // count / 16 + 1 lines: a whole last group is followed by an empty line.
  for (int line = 0; line <= length / 16; ++line)
  {
    int at = line * 16;
    dumpLine(p + at, length - at < 16 ? length - at : 16);
  }
  std::fflush(stdout);
}

void printCArray(const char *name, int count, const unsigned char *data)
{
  std::printf("unsigned char %s[] = {\n", name ? name : "");
  for (int at = 0; at < count; at += 16)
  {
    int end = count - at < 16 ? count : at + 16;
    for (int i = at; i < end; ++i)
      std::printf(i == count - 1 ? " 0x%02X" : " 0x%02X,", data[i]);
    std::printf("\n");
  }
  std::printf("};\n");
  std::fflush(stdout);
}

// ---- Numbers as text ------------------------------------------------------------

uint64_t stringToUInt64(const char *text)
{
  if (!text)
    return 0;
  const char *p = text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
    ++p;
  bool negative = false;
  if (*p == '-' || *p == '+')
    negative = *p++ == '-';
  uint64_t base = 10;
  if (p[0] == '0')
  {
    if (p[1] == 'x')
    {
      base = 16;
      p += 2;
    }
    else if (p[1] == 'b')
    {
      base = 2;
      p += 2;
    }
    else
    {
      base = 8;
      ++p;
    }
  }
  // Unsigned arithmetic: overflow wraps, as a 64-bit register would.
  uint64_t value = 0;
  for (; *p && *p != 'l' && *p != 'L' && *p != 'u' && *p != 'U'; ++p)
  {
    unsigned char c = static_cast<unsigned char>(*p);
    uint64_t digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'z')
      digit = c - 'a' + 10;
    else
      digit = static_cast<uint64_t>(static_cast<int64_t>(c) - 55);
    value = value * base + digit;
  }
  return negative ? 0 - value : value;
}

int64_t stringToInt64(const char *text)
{
  return static_cast<int64_t>(stringToUInt64(text));
}

const char *uint64ToString(uint64_t value, int radix)
{
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  if (radix < 2 || radix > 36)
    radix = 10;
  char reversed[70];
  int n = 0;
  do
  {
    reversed[n++] = digits[value % static_cast<unsigned>(radix)];
    value /= static_cast<unsigned>(radix);
  } while (value);
  for (int i = 0; i < n; ++i)
    numberText[i] = reversed[n - 1 - i];
  numberText[n] = 0;
  return numberText;
}

const char *int64ToString(int64_t value, int radix)
{
  if (value >= 0)
    return uint64ToString(static_cast<uint64_t>(value), radix);
  uint64ToString(0 - static_cast<uint64_t>(value), radix);
  std::memmove(numberText + 1, numberText, std::strlen(numberText) + 1);
  numberText[0] = '-';
  return numberText;
}

double stringToDouble(const char *text)
{
  return text ? std::strtod(text, nullptr) : 0.0;
}

const char *doubleToString(const char *format, double value)
{
  if (std::isnan(value))
    std::strcpy(doubleText, "NaN");
  else if (std::isinf(value))
    std::strcpy(doubleText, "Inf");
  else
    std::snprintf(doubleText, sizeof doubleText, format ? format : "%g", value);
  return doubleText;
}

// ---- Base64 ----------------------------------------------------------------------

int base64EncodedLength(int count)
{
  if (count < 0)
    count = 0;
  return (count + 2) / 3 * 4 + 1;
}

void base64Encode(char *out, const unsigned char *data, int count)
{
  int n = 0;
  for (int i = 0; i < count; i += 3)
  {
    int left = count - i;
    uint32_t group = static_cast<uint32_t>(data[i]) << 16;
    if (left > 1)
      group |= static_cast<uint32_t>(data[i + 1]) << 8;
    if (left > 2)
      group |= data[i + 2];
    out[n++] = base64Alphabet[(group >> 18) & 63];
    out[n++] = base64Alphabet[(group >> 12) & 63];
    out[n++] = left > 1 ? base64Alphabet[(group >> 6) & 63] : '=';
    out[n++] = left > 2 ? base64Alphabet[group & 63] : '=';
  }
  out[n] = 0;
}

int base64DecodedLength(const char *text)
{
  size_t length = text ? std::strlen(text) : 0;
  if (length == 0 || length % 4 != 0 || length / 4 * 3 > 0x7FFFFFFFu)
    return -1;
  int result = static_cast<int>(length / 4 * 3);
  if (text[length - 2] == '=')
    result -= 2;
  else if (text[length - 1] == '=')
    result -= 1;
  return result;
}

void base64Decode(unsigned char *out, const char *text, int count)
{
  if (!text)
    return;
  const char *p = text;
  int n = 0;
  while (n < count)
  {
    // The end of the text counts as zero digits; the cursor never passes it.
    uint32_t group = 0;
    for (int k = 0; k < 4; ++k)
    {
      group = (group << 6) | static_cast<uint32_t>(*p ? base64Value(*p) : 0);
      if (*p)
        ++p;
    }
    for (int k = 0; k < 3 && n < count; ++k)
      out[n++] = static_cast<unsigned char>(group >> (16 - 8 * k));
  }
}
