/*
 * Pins down the byte-order, hex, dump, number and Base64 helpers with tables of inputs and exact
 * results. Many cases fill the output with a marker byte first and check that the byte after the
 * result still holds it, which catches writes past the reported count. Functions that print are
 * checked by capturing standard output, and Base64 is also compared with the base64 tool in both
 * directions.
 */
#include "Encodings.h"

#include "ReferenceTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string hex(const unsigned char *data, int n)
{
  std::vector<char> text(n * 3 + 1);
  bytesToHexText(data, text.data(), n, false);
  return text.data();
}

} // namespace

TEST(ByteOrder, FixedWidthReadsAndWrites)
{
  // Most reads start at an odd offset, so they also show that no alignment is needed. The final FF
  // FE is -2 read big-endian and 0xFEFF read little-endian.
  const unsigned char bytes[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xFF, 0xFE};
  EXPECT_EQ(readUint32(bytes, 1, true), 0x01020304u);
  EXPECT_EQ(readUint32(bytes, 1, false), 0x04030201u);
  EXPECT_EQ(readUint16(bytes, 2, true), 0x0203u);
  EXPECT_EQ(readUint16(bytes, 2, false), 0x0302u);
  EXPECT_EQ(readUint64(bytes, 1, true), 0x0102030405060708ull);
  EXPECT_EQ(readUint64(bytes, 1, false), 0x0807060504030201ull);
  EXPECT_EQ(readInt16(bytes, 9, true), -2);
  EXPECT_EQ(readInt16(bytes, 9, false), static_cast<int16_t>(0xFEFF));
  EXPECT_EQ(readInt32(bytes, 7, true), static_cast<int32_t>(0x0708FFFE));

  unsigned char out[12] = {};
  writeUint32(out, 1, 0xA1B2C3D4u, true);
  // Six bytes are shown for a four-byte write, so the zeros on both sides prove that the
  // neighbours were left alone.
  EXPECT_EQ(hex(out, 6), "00A1B2C3D400");
  writeUint32(out, 1, 0xA1B2C3D4u, false);
  EXPECT_EQ(hex(out, 6), "00D4C3B2A100");
  writeInt32(out, 0, -1, false);
  EXPECT_EQ(readUint32(out, 0, true), 0xFFFFFFFFu);
  // Earlier writes left bytes in out, and the next check expects zeros around the new values.
  std::memset(out, 0, sizeof out);
  writeUint16(out, 3, 0xBEEF, true);
  writeInt16(out, 5, -2, false);
  EXPECT_EQ(hex(out, 8), "000000BEEFFEFF00");
  writeUint64(out, 2, 0x1122334455667788ull, false);
  EXPECT_EQ(readUint64(out, 2, false), 0x1122334455667788ull);
  // Little-endian puts the lowest byte, 0x88, at offset 2 and the highest, 0x11, at offset 2 + 7.
  EXPECT_EQ(out[2], 0x88);
  EXPECT_EQ(out[9], 0x11);
}

TEST(ByteOrder, AnyWidth)
{
  struct Case
  {
    int width;
    bool bigEndian;
    uint64_t expected;
  };
  // The last byte has its top bit set, so the 8-byte little-endian value uses bit 63 and would
  // expose a signed shift or a lost high half.
  const unsigned char bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88};
  const Case cases[] = {
      {1, true, 0x01},
      {2, true, 0x0102},
      {3, true, 0x010203},
      {3, false, 0x030201},
      {4, false, 0x04030201},
      {5, true, 0x0102030405ull},
      {5, false, 0x0504030201ull},
      {7, true, 0x01020304050607ull},
      {8, true, 0x0102030405060788ull},
      {8, false, 0x8807060504030201ull},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << "width " << c.width << " be " << c.bigEndian);
    EXPECT_EQ(readUintN(bytes, 0, c.width, c.bigEndian), c.expected);
    unsigned char out[10];
    // The value goes in at offset 1, which leaves a marker byte on either side of it.
    std::memset(out, 0xAA, sizeof out);
    writeUintN(out, 1, c.expected, c.width, c.bigEndian);
    EXPECT_EQ(out[0], 0xAA);
    EXPECT_EQ(out[1 + c.width], 0xAA) << "wrote past the width";
    EXPECT_EQ(readUintN(out, 1, c.width, c.bigEndian), c.expected);
  }
  // Widths outside 1 to 8 neither read nor write past 8 bytes.
  EXPECT_EQ(readUintN(bytes, 0, 0, true), 0u);
  // Width 12 gives the same value as width 8.
  EXPECT_EQ(readUintN(bytes, 0, 12, true), 0x0102030405060788ull);
  unsigned char guard[10];
  std::memset(guard, 0xAA, sizeof guard);
  // Width 0 leaves the array untouched; width 12 then stores eight zeros at offsets 1 to 8, so the
  // markers at 0 and 9 survive.
  writeUintN(guard, 0, ~0ull, 0, true);
  writeUintN(guard, 1, 0, 12, true);
  EXPECT_EQ(hex(guard, 10), "AA0000000000000000AA");

  // Only the low bytes of the value are stored.
  unsigned char out[4] = {};
  writeUintN(out, 0, 0xFFEEDDCCBBull, 3, true);
  EXPECT_EQ(hex(out, 4), "DDCCBB00");

  EXPECT_EQ(bytesToUintBE(bytes, 3), 0x010203u);
  unsigned char be[5] = {};
  uintToBytesBE(be, 5, 0x123456789Aull);
  EXPECT_EQ(hex(be, 5), "123456789A");
  // Two bytes hold just the low 16 bits: 0xABCDEF becomes CD EF.
  uintToBytesBE(be, 2, 0xABCDEFull);
  EXPECT_EQ(hex(be, 2), "CDEF");
  EXPECT_EQ(loadBigEndian32(bytes + 4), 0x05060788u);
}

TEST(HexText, DigitValues)
{
  for (int c = 0; c < 256; ++c)
  {
    // Set to -1 so that a digit accepted without a stored value fails the comparison below.
    int v = -1;
    bool ok = hexDigitValue(c, v);
    bool expected = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    EXPECT_EQ(ok, expected) << c;
    if (ok)
    {
      EXPECT_EQ(v, std::stoi(std::string(1, static_cast<char>(c)), nullptr, 16));
    }
  }
}

TEST(HexText, HexTextToBytes)
{
  // A length of -1 reads up to the NUL, and a maxBytes of -1 sets no limit.
  struct Case
  {
    const char *text;
    int length;
    int maxBytes;
    const char *expected; // hex of the bytes counted
  };
  // A separator ends the current byte, so a lone digit becomes a byte of its own: "12 345 6"
  // splits into 12, 34, 5 and 6. A length that cuts a pair short also ends the input, as "123"
  // with length 2 gives 12.
  const Case cases[] = {
      {"1 2 3", -1, -1, "010203"},
      {"ABC", -1, -1, "AB0C"},
      {"ABC", -1, 2, "AB0C"},
      {"ABC", -1, 1, "AB"},
      {"deadbeef", -1, -1, "DEADBEEF"},
      {"de:ad:be:ef", -1, -1, "DEADBEEF"},
      {"0123456789abcdef", -1, 1, "01"},
      {"12 345 6", -1, -1, "12340506"},
      {"12345678", 4, -1, "1234"},
      {"123", 2, -1, "12"},
      {"1", 0, -1, ""},
      {"", -1, -1, ""},
      {"  ,, ", -1, -1, ""},
      {"xyz", -1, -1, ""},
      {"A", -1, 0, ""},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.text);
    // The counting call must agree with the storing call, since callers size their buffers by it.
    int counted = hexTextToBytes(c.text, nullptr, c.length, c.maxBytes);
    unsigned char out[32];
    std::memset(out, 0xEE, sizeof out);
    int n = hexTextToBytes(c.text, out, c.length, c.maxBytes);
    EXPECT_EQ(n, counted);
    EXPECT_EQ(hex(out, n), c.expected);
    EXPECT_EQ(out[n], 0xEE) << "stored past the count";
  }
  EXPECT_EQ(hexTextToBytes(nullptr, nullptr), 0);
}

TEST(HexText, HexStringToBytes)
{
  struct Case
  {
    const char *text;
    const char *expected;
  };
  // Here separators are skipped and don't end a byte: "0 A 1 b" pairs up as 0A 1B. Only a digit
  // left over at the very end stands alone, as C does in "ABC".
  const Case cases[] = {
      {"0A1b", "0A1B"},
      {"0 A 1 b", "0A1B"},
      {"ABC", "AB0C"},
      {"12-34-5", "123405"},
      {"", ""},
      {"zz", ""},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.text);
    int counted = hexStringToBytes(c.text, nullptr);
    unsigned char out[16];
    int n = hexStringToBytes(c.text, out);
    EXPECT_EQ(n, counted);
    EXPECT_EQ(hex(out, n), c.expected);
  }
}

TEST(HexText, BytesToHexText)
{
  const unsigned char data[] = {0x00, 0x7F, 0xA5, 0xFF};
  char out[16];
  // The result leaves out the NUL: four bytes give 8 digits, or 11 characters with the three
  // separators between them.
  EXPECT_EQ(bytesToHexText(data, out, 4, false), 8);
  EXPECT_STREQ(out, "007FA5FF");
  EXPECT_EQ(bytesToHexText(data, out, 4, true), 11);
  EXPECT_STREQ(out, "00 7F A5 FF");
  // With no bytes the text is still terminated, so it replaces the earlier contents of out.
  EXPECT_EQ(bytesToHexText(data, out, 0, true), 0);
  EXPECT_STREQ(out, "");
}

TEST(HexText, ParseByteList)
{
  struct Case
  {
    const char *text;
    int maxBytes;
    const char *expected;
  };
  // Numbers follow C prefixes, so 0x41, 0101 and 65 all give byte 41, while bare FF or ab is taken
  // as hex. A value too wide for a byte keeps its low 8 bits: 0x1FF gives FF. An unclosed quote
  // runs to the end of the text, and maxBytes can stop inside a string.
  const Case cases[] = {
      {"1, 2, 3", 16, "010203"},
      {"0x41 0101 65", 16, "414141"},
      {"0x1FF", 16, "FF"},
      {"'a' 'b'", 16, "6162"},
      {"\"hi\" 0", 16, "686900"},
      {"\"abc\"", 2, "6162"},
      {"\"unterminated", 16, "756E7465726D696E61746564"},
      {"'", 16, ""},
      {"'x", 16, "78"},
      {"FF, ab", 16, "FFAB"},
      {"1 2 3 4", 2, "0102"},
      {"", 16, ""},
      {"; + -", 16, ""},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.text);
    unsigned char out[32];
    std::memset(out, 0xEE, sizeof out);
    int n = parseByteList(c.text, out, c.maxBytes);
    EXPECT_EQ(hex(out, n), c.expected);
    EXPECT_EQ(out[n], 0xEE);
  }
}

TEST(Dumps, HexDumpLines)
{
  // One byte more than a full line, so the last one has to start a short second line.
  unsigned char data[17];
  for (int i = 0; i < 17; ++i)
    data[i] = static_cast<unsigned char>(0x40 + i);
  data[1] = 0x07; // unprintable

  testing::internal::CaptureStdout();
  hexDump(16, data);
  std::string one = testing::internal::GetCapturedStdout();
  EXPECT_EQ(one,
            " 40 07 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F  @.BCDEFGHIJKLMNO\n");

  testing::internal::CaptureStdout();
  hexDump(17, data);
  std::string two = testing::internal::GetCapturedStdout();
  // The 15 missing bytes are padded with 3 spaces each, 45 in all, and the text column is filled
  // to 16 characters, so both columns stay aligned.
  EXPECT_EQ(two, one + " 50" + std::string(45, ' ') + "  P" + std::string(15, ' ') + "\n");

  testing::internal::CaptureStdout();
  hexDump(0, data);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(Dumps, DumpBytesPrintsCountOver16PlusOneLines)
{
  const unsigned char data[] = {'h', 'i', 0xFF};
  testing::internal::CaptureStdout();
  dumpBytes(3, data);
  // 13 missing bytes make 39 spaces in the hex column and 13 in the text column; 0xFF prints as a
  // dot.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " 68 69 FF" + std::string(39, ' ') + "  hi." + std::string(13, ' ') + "\n");

  unsigned char sixteen[16] = {};
  testing::internal::CaptureStdout();
  dumpBytes(16, sixteen);
  std::string out = testing::internal::GetCapturedStdout();
  // 16 / 16 + 1 is 2, so a full line is followed by one with no bytes in it.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
  // The blank line is 48 hex columns, 2 spaces of gap and 16 text columns: 66 spaces and the
  // newline.
  EXPECT_EQ(out.substr(out.size() - 67), std::string(66, ' ') + "\n");
}

TEST(Dumps, PrintCArray)
{
  const unsigned char three[] = {1, 0xAB, 0xFF};
  testing::internal::CaptureStdout();
  printCArray("blob", 3, three);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "unsigned char blob[] = {\n 0x01, 0xAB, 0xFF\n};\n");

  // The 17th value opens a second row: the first row ends in a comma, and the last value has none.
  unsigned char seventeen[17] = {};
  seventeen[16] = 0x11;
  testing::internal::CaptureStdout();
  printCArray("x", 17, seventeen);
  std::string row;
  for (int i = 0; i < 16; ++i)
    row += " 0x00,";
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "unsigned char x[] = {\n" + row + "\n 0x11\n};\n");
}

TEST(NumberText, StringToInt64)
{
  struct Case
  {
    const char *text;
    int64_t expected;
  };
  // The prefix picks the base: 0x is 16, 0b is 2 and a leading 0 is 8, so "077" is 7 * 8 + 7 = 63.
  // Integer suffixes such as L and ul are ignored.
  const Case cases[] = {
      {"0", 0},
      {"42", 42},
      {"  +42", 42},
      {"-0x10", -16},
      {"0x1F", 31},
      {"0xff", 255},
      {"0xFF", 255},
      {"0b101", 5},
      {"077", 63},
      {"12L", 12},
      {"12ul", 12},
      {"0x10U", 16},
      // Upper-case X is no prefix: it counts 'X' - 55 = 33 in base 8.
      {"0X10", (33 * 8 + 1) * 8 + 0},
      {"0xffffffffffffffff", -1},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {"", 0},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(stringToInt64(c.text), c.expected);
    // Both parsers must yield the same 64 bits, so -16 is expected here as 2^64 - 16.
    EXPECT_EQ(stringToUInt64(c.text), static_cast<uint64_t>(c.expected));
  }
  EXPECT_EQ(stringToUInt64("18446744073709551615"), 18446744073709551615ull);
  EXPECT_EQ(stringToInt64(nullptr), 0);
}

TEST(NumberText, ToStringRadix)
{
  struct Case
  {
    int64_t value;
    int radix;
    const char *asSigned;
    const char *asUnsigned;
  };
  // The same bits are printed both ways: -16 in base 16 is "-10" signed and fffffffffffffff0
  // unsigned. The minimum is its own case because its magnitude, 2^63, does not fit in int64_t.
  const Case cases[] = {
      {0, 10, "0", "0"},
      {255, 16, "ff", "ff"},
      {5, 2, "101", "101"},
      {35, 36, "z", "z"},
      {-16, 16, "-10", "fffffffffffffff0"},
      {std::numeric_limits<int64_t>::min(), 10, "-9223372036854775808", "9223372036854775808"},
      {-1, 2, "-1", "1111111111111111111111111111111111111111111111111111111111111111"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.asSigned);
    EXPECT_EQ(std::string(int64ToString(c.value, c.radix)), c.asSigned);
    EXPECT_EQ(std::string(uint64ToString(static_cast<uint64_t>(c.value), c.radix)), c.asUnsigned);
  }
}

TEST(NumberText, Doubles)
{
  EXPECT_DOUBLE_EQ(stringToDouble("1.5e3"), 1500.0);
  // Parsing stops at the first character that can't belong to the number.
  EXPECT_DOUBLE_EQ(stringToDouble("-0.25x"), -0.25);
  EXPECT_STREQ(doubleToString("%.3f", 3.14159), "3.142");
  EXPECT_STREQ(doubleToString("%g", 1e10), "1e+10");
  // Values that aren't finite bypass the format, and negative infinity loses its sign.
  EXPECT_STREQ(doubleToString("%.3f", std::nan("")), "NaN");
  EXPECT_STREQ(doubleToString("%.3f", HUGE_VAL), "Inf");
  EXPECT_STREQ(doubleToString("%e", -HUGE_VAL), "Inf");
  // A wide result stays within the 512-byte buffer.
  EXPECT_EQ(std::strlen(doubleToString("%.600f", 1.0)), 511u);
}

TEST(Base64, Lengths)
{
  struct Case
  {
    const char *text;
    int expected;
  };
  // Text that is empty or not a multiple of 4 long gives -1. Otherwise it is 3 bytes per 4
  // characters less the padding: "QUJDRA==" gives 6 - 2 = 4.
  const Case cases[] = {
      {"", -1}, {"QQ==", 1}, {"QUI=", 2}, {"QUJD", 3}, {"QUJDRA", -1}, {"QUJDRA==", 4}, {"QUJ", -1},
  };
  for (const Case &c : cases)
    EXPECT_EQ(base64DecodedLength(c.text), c.expected) << c.text;
  // The encoded length includes the NUL: 4 characters per started group of 3 bytes, plus 1, so 3
  // bytes need 5 and 4 bytes need 9.
  EXPECT_EQ(base64EncodedLength(0), 1);
  EXPECT_EQ(base64EncodedLength(1), 5);
  EXPECT_EQ(base64EncodedLength(3), 5);
  EXPECT_EQ(base64EncodedLength(4), 9);
}

TEST(Base64, AgreesWithBase64Tool)
{
  std::string tool = ReferenceTool::requireTool("base64");
  ASSERT_FALSE(tool.empty());
  std::vector<std::vector<unsigned char>> inputs = {{}, {'f'}, {'f', 'o'}, {'f', 'o', 'o'}, {0, 0xFF, 0x80, 0x7F}};
  std::vector<unsigned char> all(256);
  // 7 is odd, so i * 7 + 3 runs through all 256 byte values once.
  for (int i = 0; i < 256; ++i)
    all[i] = static_cast<unsigned char>(i * 7 + 3);
  inputs.push_back(all);
  // 57 bytes encode to 76 characters, the width at which the tool wraps by default.
  for (int n : {55, 56, 57, 64, 100})
    inputs.emplace_back(all.begin(), all.begin() + n);

  for (const auto &input : inputs)
  {
    SCOPED_TRACE(testing::Message() << "length " << input.size());
    int count = static_cast<int>(input.size());
    std::vector<char> text(base64EncodedLength(count));
    base64Encode(text.data(), input.data(), count);
    // The announced size must be exact, NUL included, not just large enough.
    EXPECT_EQ(std::strlen(text.data()) + 1, text.size());

    // -w0 turns off line wrapping, which would put newlines into the longer results.
    std::string reference = ReferenceTool::runTool({tool, "-w0"}, std::string(input.begin(), input.end()));
    EXPECT_EQ(std::string(text.data()), reference);

    // Empty text has decoded length -1, so there is nothing to decode back.
    if (count == 0)
      continue;
    int decodedLength = base64DecodedLength(text.data());
    ASSERT_EQ(decodedLength, count);
    // One spare byte, to show that decoding stops at count.
    std::vector<unsigned char> back(count + 1, 0xEE);
    base64Decode(back.data(), text.data(), count);
    EXPECT_EQ(std::vector<unsigned char>(back.begin(), back.begin() + count), input);
    EXPECT_EQ(back[count], 0xEE);

    std::string decodedByTool = ReferenceTool::runTool({tool, "-d"}, text.data());
    EXPECT_EQ(decodedByTool, std::string(input.begin(), input.end()));
  }
}

TEST(Base64, DecodeTreatsForeignCharactersAsZeroAndStopsAtEnd)
{
  unsigned char out[6];
  std::memset(out, 0xEE, sizeof out);
  base64Decode(out, "QU*D", 3); // '*' counts as 'A'
  // The sextets 16, 20, 0 and 3 join to 41 40 03.
  EXPECT_EQ(hex(out, 3), "414003");
  // Asking for more than the text holds reads no further than its end.
  std::memset(out, 0xEE, sizeof out);
  base64Decode(out, "QUJD", 6);
  // The three bytes beyond the decoded text are set to zero and don't keep the 0xEE.
  EXPECT_EQ(hex(out, 6), "414243000000");
}
