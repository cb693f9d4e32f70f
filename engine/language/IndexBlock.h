#pragma once

#include <QByteArray>

#include <cstdint>
#include <cstring>

// The shared block between the IDE and the index server: one request or one
// reply at a time.  Fixed fields are host-order words at fixed offsets;
// handles and the cursors' data words are 64 bits wide, as the server's
// pointers are.  The variable area holds NUL-terminated strings and records
// with little-endian 32-bit numbers, packed without padding.
namespace IndexBlock {

const int blockSize = 0x10000000;

const int commandOffset = 0;
const int indexOffset = 8;
const int unitOffset = 16;
const int resultsOffset = 24;
const int cursorAOffset = 48;
const int cursorBOffset = 80;
const int cursorSize = 32;
const int countOffset = 152;
const int value2Offset = 156;
const int value3Offset = 160;
// 0: done; 1: the request was refused (it runs past the block's end or is
// malformed); 2: the reply was cut where it would have passed the end.
const int statusOffset = 164;
const int flagsOffset = 168;
const int areaOffset = 172;

enum Status : uint32_t { statusDone = 0, statusRefused = 1, statusTruncated = 2 };

enum Command : uint32_t {
  createIndex = 0,
  disposeTranslationUnit = 1,
  disposeIndex = 2,
  disposeCodeCompleteResults = 3,
  getCursorUSR = 4,
  getCursorSpelling = 5,
  getCursorDefinition = 6,
  getCursorReferenced = 7,
  isCursorDefinition = 8,
  cursorIsNull = 9,
  equalCursors = 10,
  parseTranslationUnit = 11,
  sortedCodeCompleteAt = 12,
  getCursors = 13,
  getReferencedCursorSourceLocations = 14,
  getIncludeSourceLocations = 15,
  findFunctionCursor = 16,
  getCursorLocation2 = 17,
  getCursorSourceLocation = 18,
  getSkippedRanges = 19,
  getDeclarationText = 20,
  getDiagnostics = 21,
  ping = 22,
  terminate = 23
};

inline uint32_t word(const unsigned char *block, int offset)
{
  uint32_t v;
  memcpy(&v, block + offset, 4);
  return v;
}
inline void setWord(unsigned char *block, int offset, uint32_t v)
{
  memcpy(block + offset, &v, 4);
}
inline uint64_t handle(const unsigned char *block, int offset)
{
  uint64_t v;
  memcpy(&v, block + offset, 8);
  return v;
}
inline void setHandle(unsigned char *block, int offset, uint64_t v)
{
  memcpy(block + offset, &v, 8);
}

// Appends to the variable area and never writes past the block's end: a
// record that would not fit is dropped whole, and overflow() tells so.
class Writer
{
public:
  Writer(unsigned char *start, const unsigned char *end) : start(start), position(start), end(end) {}

  void u32(uint32_t v)
  {
    const unsigned char b[4] = {uchar(v), uchar(v >> 8), uchar(v >> 16), uchar(v >> 24)};
    record.append(reinterpret_cast<const char *>(b), 4);
  }
  void string(const QByteArray &text)
  {
    record.append(text.constData(), qstrnlen(text.constData(), size_t(text.size())));
    record.append('\0');
  }
  void bytes(const QByteArray &data) { record.append(data); }
  // Moves the record built so far into the block; false (nothing written)
  // when it would pass the end.
  bool commit()
  {
    const bool fits = !overflowed && record.size() <= end - position;
    if (fits) {
      memcpy(position, record.constData(), size_t(record.size()));
      position += record.size();
    } else {
      overflowed = true;
    }
    record.clear();
    return fits;
  }
  bool overflow() const { return overflowed; }
  uint32_t length() const { return uint32_t(position - start); }

private:
  static unsigned char uchar(uint32_t v) { return static_cast<unsigned char>(v & 0xff); }
  unsigned char *start;
  unsigned char *position;
  const unsigned char *end;
  QByteArray record;
  bool overflowed = false;
};

// Reads from the variable area and never past the block's end: a string
// without its NUL, or a number or byte run cut by the end, fails the reader,
// and everything read after that is empty.
class Reader
{
public:
  Reader(const unsigned char *position, const unsigned char *end) : position(position), end(end) {}

  uint32_t u32()
  {
    if (failed || end - position < 4) {
      failed = true;
      return 0;
    }
    const uint32_t v = uint32_t(position[0]) | uint32_t(position[1]) << 8 | uint32_t(position[2]) << 16 |
                       uint32_t(position[3]) << 24;
    position += 4;
    return v;
  }
  QByteArray string()
  {
    if (failed)
      return QByteArray();
    const void *nul = memchr(position, 0, size_t(end - position));
    if (!nul) {
      failed = true;
      return QByteArray();
    }
    const auto *stop = static_cast<const unsigned char *>(nul);
    QByteArray text(reinterpret_cast<const char *>(position), int(stop - position));
    position = stop + 1;
    return text;
  }
  QByteArray bytes(uint32_t count)
  {
    if (failed || uint64_t(end - position) < count) {
      failed = true;
      return QByteArray();
    }
    QByteArray data(reinterpret_cast<const char *>(position), int(count));
    position += count;
    return data;
  }
  bool ok() const { return !failed; }
  const unsigned char *at() const { return position; }

private:
  const unsigned char *position;
  const unsigned char *end;
  bool failed = false;
};

} // namespace IndexBlock
