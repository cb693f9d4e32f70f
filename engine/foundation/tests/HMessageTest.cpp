#include "HDataLink.h"
#include "HMessage.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string hexOf(const HMessage &m)
{
  QString text;
  m.toHexText(text);
  return text.toStdString();
}

// A link that serves a fixed input and records what is written.
class RecordingLink : public HDataLink
{
public:
  int read(void *buffer, int count) override
  {
    int n = std::min<int>(count, static_cast<int>(input.size()));
    std::memcpy(buffer, input.data(), static_cast<size_t>(n));
    return n;
  }
  int write(const void *buffer, int count) override
  {
    written.append(static_cast<const char *>(buffer), static_cast<size_t>(count));
    return count;
  }
  std::string input;
  std::string written;
};

} // namespace

TEST(HMessage, CursorPutsAndGets)
{
  HMessage m(16);
  std::memset(m.data(), 0, 16);
  EXPECT_EQ(m.putUint32(0x11223344u, true), 4);
  EXPECT_EQ(m.getCursor(), 4);
  EXPECT_EQ(m.byteAt(0), 0x11);
  EXPECT_EQ(m.byteAt(3), 0x44);
  m.setCursor(0);
  uint16_t half = 0;
  EXPECT_EQ(m.getUint16(half, false), 2);
  EXPECT_EQ(half, 0x2211);
  EXPECT_EQ(m.getCursor(), 2);

  m.setCursor(4);
  m.putUint16(0x1ABCD, false); // the low 16 bits
  m.putInt16(-2, true);
  m.putUint8(0x80);
  m.putInt8(-1);
  m.putInt32(-3, false);
  EXPECT_EQ(m.getCursor(), 14);
  EXPECT_EQ(hexOf(m), "11 22 33 44 CD AB FF FE 80 FF FD FF FF FF 00 00");

  m.setCursor(4);
  uint16_t u16;
  int16_t s16;
  uint8_t u8;
  int8_t s8;
  int32_t s32;
  m.getUint16(u16, false);
  m.getInt16(s16, true);
  m.getUint8(u8);
  m.getInt8(s8);
  m.getInt32(s32, false);
  EXPECT_EQ(u16, 0xABCD);
  EXPECT_EQ(s16, -2);
  EXPECT_EQ(u8, 0x80);
  EXPECT_EQ(s8, -1);
  EXPECT_EQ(s32, -3);
  EXPECT_EQ(m.getCursor(), 14);

  // The At forms leave the cursor alone.
  uint32_t u32 = 0;
  EXPECT_EQ(m.getUint32At(u32, 0, false), 4);
  EXPECT_EQ(u32, 0x44332211u);
  EXPECT_EQ(m.putUint32At(7, 10, true), 4);
  EXPECT_EQ(m.getCursor(), 14);
  EXPECT_EQ(m.byteAt(13), 7);
}

TEST(HMessage, BlocksAndStrings)
{
  HMessage m(32);
  std::memset(m.data(), 0xEE, 32);
  EXPECT_EQ(m.putString("abcdef"), 7);
  EXPECT_EQ(m.putBlock("XYZ", 3), 3);
  EXPECT_EQ(m.putStringAt("", 20), 1);
  EXPECT_EQ(m.getCursor(), 10);

  struct Case
  {
    int maxLength;
    std::string copied; // bytes written to the destination
  };
  const Case cases[] = {
      {4, "abcd"},
      {6, "abcdef"},
      {7, std::string("abcdef\0", 7)},
      {20, std::string("abcdef\0", 7)},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.maxLength);
    m.setCursor(0);
    char out[24];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(m.getString(out, c.maxLength), 7);
    EXPECT_EQ(m.getCursor(), 7) << "the cursor moves past the whole string";
    EXPECT_EQ(std::string(out, c.copied.size()), c.copied);
    EXPECT_EQ(out[c.copied.size()], '#') << "nothing written past maxLength";
  }
  char block[3];
  EXPECT_EQ(m.getBlock(block, 3), 3);
  EXPECT_EQ(std::string(block, 3), "XYZ");

  // A string that runs into the end of the buffer stops there.
  HMessage tail(reinterpret_cast<const unsigned char *>("tail"), 4);
  char out[8];
  EXPECT_EQ(tail.getStringAt(out, 8, 1), 3);
  EXPECT_STREQ(out, "ail");
}

TEST(HMessage, Leb128)
{
  struct Case
  {
    const char *hex;
    uint32_t unsignedValue;
    int32_t signedValue;
    int used;
  };
  const Case cases[] = {
      {"7F", 0x7F, -1, 1},
      {"3F", 63, 63, 1},
      {"00", 0, 0, 1},
      {"80 01", 128, 128, 2},
      {"FF 7F", 0x3FFF, -1, 2},
      {"E5 8E 26", 624485, 624485, 3},
      {"C0 BB 78", 0x1E1DC0, static_cast<int32_t>(0xFFFE1DC0u), 3},
      {"80 80 80 01", 1u << 21, 1 << 21, 4},
      {"80 80 80 40", 0x40u << 21, static_cast<int32_t>(0xF8000000u), 4},
      {"FF FF FF FF", 0xFFFFFFFFu, 0x7FFFFFFF, 4},
      {"FF FF FF FF 01", 0xFFFFFFFFu, 0x7FFFFFFF, 4},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.hex);
    HMessage m(c.hex);
    uint32_t u = 0;
    int32_t s = 0;
    EXPECT_EQ(m.getULEB128(u), c.used);
    EXPECT_EQ(u, c.unsignedValue);
    EXPECT_EQ(m.getCursor(), c.used);
    m.setCursor(0);
    EXPECT_EQ(m.getSLEB128(s), c.used);
    EXPECT_EQ(s, c.signedValue);
    EXPECT_EQ(m.getULEB128At(u, 0), c.used);
  }
  HMessage m(8);
  std::memset(m.data(), 0xAA, 8);
  EXPECT_EQ(m.putULEB128(5), 0);
  EXPECT_EQ(m.putSLEB128(-5), 0);
  EXPECT_EQ(m.getCursor(), 0);
  EXPECT_EQ(m.byteAt(0), 0xAA);
}

TEST(HMessage, Leb128CutByTheBufferEndStopsThere)
{
  // A number whose continuation bit points past the last byte is read as
  // unterminated, covering only the bytes the buffer holds.
  struct Case
  {
    const char *hex;
    int offset;
    int used;
  };
  const Case cases[] = {
      {"80", 0, 1},
      {"FF FF", 0, 2},
      {"01 FF FF FF", 1, 3},
      {"05", 1, 0},
      {"05", 7, 0},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.hex);
    HMessage m(c.hex);
    uint32_t u = 0;
    int32_t s = 0;
    EXPECT_EQ(m.getULEB128At(u, c.offset), c.used);
    EXPECT_EQ(u, 0xFFFFFFFFu);
    EXPECT_EQ(m.getSLEB128At(s, c.offset), c.used);
    EXPECT_EQ(s, 0x7FFFFFFF);
  }
  HMessage m("80 80");
  m.setCursor(0);
  uint32_t u = 0;
  EXPECT_EQ(m.getULEB128(u), 2);
  EXPECT_EQ(m.getCursor(), 2);
  EXPECT_EQ(m.getULEB128(u), 0);
  EXPECT_EQ(m.getCursor(), 2);
}

TEST(HMessage, StartTrailerAndBounds)
{
  HMessage m(10);
  m.setStart(6);
  m.setCursor(3);
  EXPECT_FALSE(m.canGet(1)) << "cursor below start";
  m.setCursor(-1);
  EXPECT_EQ(m.getCursor(), 6);
  EXPECT_TRUE(m.canGet(4));
  m.setTrailer(2);
  EXPECT_TRUE(m.canGet(2));
  EXPECT_FALSE(m.canGet(3));
  EXPECT_TRUE(m.fits(6, 4));
  EXPECT_FALSE(m.fits(6, 5));
  EXPECT_TRUE(m.fits(10, 0));
  EXPECT_FALSE(m.fits(0x7FFFFFFF, 1)) << "no overflow";
}

TEST(HMessage, Construction)
{
  struct Case
  {
    const char *hex;
    int length;
    const char *expected;
  };
  const Case cases[] = {
      {"0A 1", -1, "0A 01"},
      {"0aff10", -1, "0A FF 10"},
      {"0aff10", 4, "0A FF"},
      {"", -1, ""},
  };
  for (const Case &c : cases)
  {
    HMessage m(c.hex, c.length);
    EXPECT_EQ(hexOf(m), c.expected) << c.hex;
    EXPECT_TRUE(m.isOwned());
  }
  EXPECT_TRUE(HMessage(static_cast<const char *>(nullptr)).isEmpty());
  EXPECT_TRUE(HMessage(static_cast<const unsigned char *>(nullptr), 5).isEmpty());

  const unsigned char raw[] = {1, 2, 3};
  HMessage copied(raw, 3);
  EXPECT_NE(copied.data(), raw);
  EXPECT_EQ(hexOf(copied), "01 02 03");

  HMessage joined(HMessage("01 02"), HMessage("FF"));
  EXPECT_EQ(hexOf(joined), "01 02 FF");
  EXPECT_EQ(joined.getCursor(), 0);

  unsigned char external[4] = {9, 8, 7, 6};
  HMessage wrapped(external, 4, false, false);
  EXPECT_EQ(wrapped.data(), external);
  HMessage copy(external, 4, false, true);
  EXPECT_NE(copy.data(), external);
  external[0] = 0;
  EXPECT_EQ(copy.byteAt(0), 9);
}

TEST(HMessage, CopiesOwnOrShare)
{
  unsigned char external[4] = {1, 2, 3, 4};
  {
    HMessage shared(external, 4, false, false);
    shared.setStart(1);
    shared.setCursor(2);
    HMessage a(shared);
    HMessage b(8);
    b = shared;
    EXPECT_EQ(a.data(), external);
    EXPECT_EQ(b.data(), external);
    EXPECT_FALSE(b.isOwned());
    EXPECT_EQ(b.getStart(), 1);
    EXPECT_EQ(b.getCursor(), 2);
  } // destroying all three leaves the bytes alone (ASan would catch a free)
  EXPECT_EQ(external[3], 4);

  HMessage owned("11 22");
  HMessage c(owned);
  HMessage d;
  d = owned;
  EXPECT_NE(c.data(), owned.data());
  EXPECT_NE(d.data(), owned.data());
  c.putUint8At(0x99, 0);
  EXPECT_EQ(owned.byteAt(0), 0x11);
  EXPECT_EQ(hexOf(d), "11 22");
  d = d; // self-assignment keeps the bytes
  EXPECT_EQ(hexOf(d), "11 22");
}

TEST(HMessage, LinksDumpsAndStreams)
{
  RecordingLink link;
  link.input = "hello";
  HMessage m(8);
  EXPECT_EQ(m.readFrom(link), 5);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(m.data()), 5), "hello");
  HMessage out("41 42 00 43");
  EXPECT_EQ(out.writeTo(link), 4);
  EXPECT_EQ(link.written, std::string("AB\0C", 4));

  std::ostringstream stream;
  stream << out;
  EXPECT_EQ(stream.str(), "AB");
  EXPECT_TRUE(stream.good());
  std::ostringstream failed;
  failed << HMessage(static_cast<const char *>(nullptr));
  EXPECT_TRUE(failed.fail());

  testing::internal::CaptureStdout();
  out.dump();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " 41 42 00 43" + std::string(36, ' ') + "  AB.C" + std::string(12, ' ') + "\n");
}
