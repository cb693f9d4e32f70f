#pragma once

#include <cstdint>
#include <string>

// A bounds-checked reader over one DWARF section (or part of it).  Every read
// that would pass the end throws DwarfReadError naming the section and the
// offset, so a truncated or forged file stops the reading of that piece
// instead of reading outside the image.
class DwarfCursor
{
public:
  DwarfCursor(const unsigned char *sectionStart, const unsigned char *position, const unsigned char *end,
              bool bigEndian, const char *sectionName);

  uint8_t u8();
  uint16_t u16();
  uint32_t u32();
  uint64_t u64();
  uint32_t uN(int bytes);
  uint32_t uleb();
  uint64_t uleb64();
  int32_t sleb();
  int64_t sleb64();
  // The NUL-terminated text at the position; the cursor moves past the NUL.
  const char *cstring();
  // Skips n bytes and returns where they began.
  const unsigned char *skip(uint64_t n);
  // Reads the 32-bit length that opens a set or an entry and ends the cursor
  // where that length ends; fails with what when it runs past the end.
  uint32_t enterLength(const char *what);

  bool atEnd() const { return p >= end; }
  uint64_t remaining() const { return p < end ? uint64_t(end - p) : 0; }
  uint32_t offset() const { return uint32_t(p - start); }
  [[noreturn]] void fail(const char *what) const;

  const unsigned char *start;
  const unsigned char *p;
  const unsigned char *end;
  bool bigEndian;
  const char *section;
};

// What DwarfCursor throws; the readers catch it, note the text and keep what
// they have read so far.
struct DwarfReadError
{
  std::string message;
};
