#include "DwarfCursor.h"

#include <cstdio>
#include <cstring>

DwarfCursor::DwarfCursor(const unsigned char *sectionStart, const unsigned char *position, const unsigned char *e,
                         bool big, const char *name)
  : start(sectionStart), p(position), end(e), bigEndian(big), section(name)
{
}

void DwarfCursor::fail(const char *what) const
{
  char text[160];
  snprintf(text, sizeof text, "%s at offset 0x%x of %s", what, unsigned(p - start), section);
  throw DwarfReadError{text};
}

uint8_t DwarfCursor::u8()
{
  if (p >= end)
    fail("truncated data");
  return *p++;
}

uint32_t DwarfCursor::uN(int bytes)
{
  if (p >= end || end - p < bytes)
    fail("truncated data");
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i)
    v |= uint32_t(p[bigEndian ? bytes - 1 - i : i]) << (8 * i);
  p += bytes;
  return v;
}

uint16_t DwarfCursor::u16()
{
  return uint16_t(uN(2));
}

uint32_t DwarfCursor::u32()
{
  return uN(4);
}

uint64_t DwarfCursor::u64()
{
  if (p >= end || end - p < 8)
    fail("truncated data");
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i)
    v |= uint64_t(p[bigEndian ? 7 - i : i]) << (8 * i);
  p += 8;
  return v;
}

uint64_t DwarfCursor::uleb64()
{
  uint64_t result = 0;
  unsigned shift = 0;
  for (;;) {
    if (p >= end)
      fail("truncated LEB128 number");
    const unsigned char byte = *p++;
    if (shift < 64)
      result |= uint64_t(byte & 0x7F) << shift;
    shift += 7;
    if (!(byte & 0x80))
      return result;
  }
}

uint32_t DwarfCursor::uleb()
{
  return uint32_t(uleb64());
}

int64_t DwarfCursor::sleb64()
{
  uint64_t result = 0;
  unsigned shift = 0;
  unsigned char byte;
  do {
    if (p >= end)
      fail("truncated LEB128 number");
    byte = *p++;
    if (shift < 64)
      result |= uint64_t(byte & 0x7F) << shift;
    shift += 7;
  } while (byte & 0x80);
  if ((byte & 0x40) && shift < 64)
    result |= ~uint64_t(0) << shift;
  return int64_t(result);
}

int32_t DwarfCursor::sleb()
{
  // The low 32 bits, as a 32-bit reader would keep them: the sign extension
  // of a number of up to 4 bytes reaches them, bits above 32 are dropped.
  return int32_t(uint32_t(sleb64()));
}

const char *DwarfCursor::cstring()
{
  if (p >= end)
    fail("truncated string");
  const void *nul = std::memchr(p, 0, size_t(end - p));
  if (!nul)
    fail("unterminated string");
  const char *text = reinterpret_cast<const char *>(p);
  p = static_cast<const unsigned char *>(nul) + 1;
  return text;
}

const unsigned char *DwarfCursor::skip(uint64_t n)
{
  if (n > remaining())
    fail("truncated block");
  const unsigned char *at = p;
  p += n;
  return at;
}

uint32_t DwarfCursor::enterLength(const char *what)
{
  const uint32_t length = u32();
  if (length > remaining())
    fail(what);
  end = p + length;
  return length;
}
