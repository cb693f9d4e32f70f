// The formatting engine against the host C library: a generated table of
// formats and values is printed both ways; where the engine deliberately
// differs the case sits in formatted_io_differences.txt with our text.
#include "FormattedIO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Hands out queued values and records every store as a line.
class QueueValues : public FormatCallbacks
{
public:
  std::vector<int64_t> ints;
  std::vector<double> doubles;
  std::vector<std::optional<std::string>> texts;
  size_t nextIntIndex = 0, nextDoubleIndex = 0, nextTextIndex = 0;
  std::vector<std::string> stores;
  uint64_t nextAddress = 0x100;
  std::map<uint64_t, int> bytes;  // the char stores, by address

  int64_t take()
  {
    return nextIntIndex < ints.size() ? ints[nextIntIndex++] : 0;
  }
  int32_t nextInt() override { return int32_t(take()); }
  int32_t nextLong() override { return int32_t(take()); }
  int64_t nextLongLong() override { return take(); }
  double nextDouble() override { return nextDoubleIndex < doubles.size() ? doubles[nextDoubleIndex++] : 0.0; }
  uint64_t nextPointer() override
  {
    if (nextIntIndex < ints.size())
      return uint64_t(take());
    uint64_t a = nextAddress;
    nextAddress += 0x100;
    return a;
  }
  std::optional<std::string> nextText() override
  {
    return nextTextIndex < texts.size() ? texts[nextTextIndex++] : std::nullopt;
  }
  void record(const char *what, uint64_t address, const std::string &value)
  {
    std::ostringstream s;
    s << what << ' ' << std::hex << address << std::dec << ' ' << value;
    stores.push_back(s.str());
  }
  void storeSignedChar(uint64_t a, int64_t v) override { bytes[a] = int(v); }
  void storeShort(uint64_t a, int64_t v) override { record("short", a, std::to_string(v)); }
  void storeInt(uint64_t a, int64_t v) override { record("int", a, std::to_string(v)); }
  void storeLong(uint64_t a, int64_t v) override { record("long", a, std::to_string(v)); }
  void storeLongLong(uint64_t a, int64_t v) override { record("longlong", a, std::to_string(v)); }
  void storeUnsignedChar(uint64_t a, uint64_t v) override { record("uchar", a, std::to_string(uint8_t(v))); }
  void storeUnsignedShort(uint64_t a, uint64_t v) override { record("ushort", a, std::to_string(uint16_t(v))); }
  void storeUnsignedInt(uint64_t a, uint64_t v) override { record("uint", a, std::to_string(int32_t(v))); }
  void storeUnsignedLong(uint64_t a, uint64_t v) override { record("ulong", a, std::to_string(int32_t(v))); }
  void storeUnsignedLongLong(uint64_t a, uint64_t v) override { record("ulonglong", a, std::to_string(int64_t(v))); }
  void storeFloat(uint64_t a, float v) override
  {
    char t[64];
    std::snprintf(t, sizeof t, "%.9g", double(v));
    record("float", a, t);
  }
  void storeDouble(uint64_t a, double v) override
  {
    char t[64];
    std::snprintf(t, sizeof t, "%.17g", v);
    record("double", a, t);
  }
  void storeLongDouble(uint64_t a, double) override { record("longdouble", a, ""); }

  std::string textAt(uint64_t a) const
  {
    std::string s;
    for (auto it = bytes.find(a); it != bytes.end() && it->second; it = bytes.find(++a))
      s += char(it->second);
    return s;
  }
};

std::string ours(const std::string &format, QueueValues &values, int *result = nullptr)
{
  char buffer[1024];
  FormatOutput out;
  out.capacity = sizeof buffer;
  out.buffer = buffer;
  int r = printFormatted(out, format.c_str(), values);
  if (result)
    *result = r;
  return buffer;
}

enum Kind
{
  Int,
  LongLong,
  Double,
  Text,
  NullText,
  Pointer
};

struct Value
{
  Kind kind;
  int64_t integer = 0;
  double real = 0;
  const char *text = nullptr;
  std::string shown;
};

std::string glibc(const std::string &format, const std::vector<int> &stars, const Value &v)
{
  char b[1024];
  const char *f = format.c_str();
  int a = stars.size() > 0 ? stars[0] : 0, c = stars.size() > 1 ? stars[1] : 0;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
#define CALL(x)                                                                                                        \
  (stars.empty() ? std::snprintf(b, sizeof b, f, x)                                                                    \
                 : stars.size() == 1 ? std::snprintf(b, sizeof b, f, a, x) : std::snprintf(b, sizeof b, f, a, c, x))
  switch (v.kind) {
  case Int:
    CALL(int(v.integer));
    break;
  case LongLong:
    CALL((long long)v.integer);
    break;
  case Double:
    CALL(v.real);
    break;
  case Text:
    CALL(v.text);
    break;
  case NullText:
    CALL((const char *)nullptr);
    break;
  case Pointer:
    CALL((void *)(uintptr_t)v.integer);
    break;
  }
#undef CALL
#pragma GCC diagnostic pop
  return b;
}

std::string engine(const std::string &format, const std::vector<int> &stars, const Value &v)
{
  QueueValues values;
  for (int s : stars)
    values.ints.push_back(s);
  if (v.kind == Int || v.kind == LongLong || v.kind == Pointer)
    values.ints.push_back(v.integer);
  if (v.kind == Double)
    values.doubles.push_back(v.real);
  if (v.kind == Text)
    values.texts.push_back(std::string(v.text));
  if (v.kind == NullText)
    values.texts.push_back(std::nullopt);
  return ours(format, values);
}

struct Case
{
  std::string format;
  std::vector<int> stars;
  Value value;
  std::string key() const
  {
    std::string k = format;
    for (int s : stars)
      k += " *" + std::to_string(s);
    return k + " " + value.shown;
  }
};

std::vector<Case> generatedCases()
{
  std::vector<Case> cases;
  const std::vector<std::string> flags = {"", "-", "+", " ", "#", "0", "-+", "+ ", "#0", "-#"};
  const std::vector<std::string> widths = {"", "1", "8", "*"};
  const std::vector<std::string> precisions = {"", ".0", ".1", ".3", ".17", ".*"};
  auto add = [&](const std::string &lengthConv, const std::vector<Value> &valuesOf) {
    for (auto &flag : flags)
      for (auto &width : widths)
        for (auto &precision : precisions)
          for (const Value &v : valuesOf) {
            std::vector<int> stars;
            if (width == "*")
              stars.push_back(-7);
            if (precision == ".*")
              stars.push_back(2);
            cases.push_back({"[%" + flag + width + precision + lengthConv + "]", stars, v});
          }
  };
  auto ints = [](std::initializer_list<int64_t> list, Kind kind) {
    std::vector<Value> out;
    for (int64_t i : list)
      out.push_back({kind, i, 0, nullptr, std::to_string(i)});
    return out;
  };
  auto reals = [](std::initializer_list<double> list) {
    std::vector<Value> out;
    for (double d : list) {
      char t[64];
      std::snprintf(t, sizeof t, "%.17g", d);
      out.push_back({Double, 0, d, nullptr, t});
    }
    return out;
  };
  const auto small = ints({0, 1, -1, 42, -42, 123456789, 2147483647, -2147483647 - 1}, Int);
  for (const char *conv : {"d", "i", "u", "o", "x", "X"})
    add(conv, small);
  for (const char *conv : {"hd", "hu", "hx"})
    add(conv, ints({0, 1, -1, 0x18000, 32767, 65535}, Int));
  for (const char *conv : {"hhd", "hhu", "hhx"})
    add(conv, ints({0, 1, -1, 0x1ff, 127, 128}, Int));
  for (const char *conv : {"lld", "llu", "llx", "jd", "llo"})
    add(conv, ints({0, 1, -1, INT64_MAX, INT64_MIN, 1234567890123LL}, LongLong));
  add("c", ints({'A', 'z', ' '}, Int));
  std::vector<Value> texts = {{Text, 0, 0, "hello", "hello"}, {Text, 0, 0, "", "empty"}, {Text, 0, 0, "gr\xc3\xbc\xc3\x9f", "utf8"}};
  add("s", texts);
  const auto floating = reals({0.0, -0.0, 1.0, -1.5, 3.14159, 0.0001, 0.00001234, 100000.0, 1000000.0, 123456.789,
                               1e100, 1e-100, 2.5e-7, 9.9999, 0.3, 1.0 / 3.0, 6.02214076e23, -7.25e-3,
                               // ties and values whose exact decimal has many digits
                               0.1, 0.5, 1.5, 2.5, 0.25, 0.125, 9.5, 999999.5, 0.05, 1e21, 1e-5,
                               123456789012345678901234.0, 5e-324, 2.2250738585072014e-308,
                               std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()});
  for (const char *conv : {"e", "E", "f", "F", "g", "G", "a", "A"})
    add(conv, floating);
  return cases;
}

std::map<std::string, std::string> readDifferences()
{
  std::map<std::string, std::string> known;
  std::ifstream in(MORVALEN_TEST_DATA "/formatted_io_differences.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    size_t tab = line.find('\t');
    if (tab == std::string::npos)
      continue;
    known[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return known;
}

} // namespace

TEST(FormattedIO, GeneratedTableEqualsTheHostLibraryOrAKnownDifference)
{
  auto known = readDifferences();
  ASSERT_FALSE(known.empty()) << "formatted_io_differences.txt is missing";
  std::map<std::string, std::string> unused = known;
  std::string report;
  int compared = 0;
  for (const Case &c : generatedCases()) {
    std::string mine = engine(c.format, c.stars, c.value);
    std::string theirs = glibc(c.format, c.stars, c.value);
    ++compared;
    auto it = known.find(c.key());
    if (mine == theirs) {
      if (it != known.end())
        report += "listed but equal: " + c.key() + "\n";
      continue;
    }
    if (it == known.end() || it->second != mine)
      report += c.key() + "\t" + mine + "\t(host: " + theirs + ")\n";
    unused.erase(c.key());
  }
  for (auto &u : unused)
    if (u.first.rfind("[", 0) == 0 && report.find(u.first) == std::string::npos)
      report += "listed case not generated: " + u.first + "\n";
  EXPECT_GT(compared, 20000);
  EXPECT_TRUE(report.empty()) << report;
}

// Random doubles of every magnitude at random precisions: the digits and the
// rounding are C's, with no exception.
TEST(FormattedIO, RandomValuesAndPrecisionsEqualTheHostLibrary)
{
  uint64_t seed = 0x9e3779b97f4a7c15ull;
  auto random = [&seed]() {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  };
  const char conversions[] = "efgaEFGA";
  std::string report;
  for (int i = 0; i < 6000; ++i) {
    uint64_t bits = random();
    // Half the cases near 1 so that fixed notation keeps its digits short.
    if (i % 2)
      bits = (bits & 0x800fffffffffffffull) | (uint64_t(1023 + int(random() % 40) - 20) << 52);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value))
      continue;
    const char conv = conversions[random() % 8];
    const int precision = int(random() % 42);
    const std::string format = "%." + std::to_string(precision) + conv;
    Value v{Double, 0, value, nullptr, ""};
    const std::string mine = engine(format, {}, v);
    const std::string theirs = glibc(format, {}, v);
    if (mine != theirs)
      report += format + " " + std::to_string(bits) + ": " + mine + " (host: " + theirs + ")\n";
  }
  EXPECT_TRUE(report.empty()) << report;
}

TEST(FormattedIO, WrittenCasesOfTheEngine)
{
  struct Row
  {
    const char *format;
    std::vector<int64_t> ints;
    std::vector<double> doubles;
    const char *expected;
  };
  const std::vector<Row> rows = {
      {"%5.2f", {}, {3.14159}, " 3.14"},
      {"%-6d|", {42}, {}, "42    |"},
      {"%+d", {0}, {}, "+0"},
      {"%'d", {1234567}, {}, "1,234,567"},
      {"%'d", {-1234}, {}, "-1,234"},
      {"%#x", {0}, {}, "0x0"},
      {"%#o", {0}, {}, "00"},
      {"%p", {0x1234}, {}, "00001234"},
      {"%#p", {0x1234}, {}, "#00001234"},
      {"%hhd", {-1}, {}, "-1"},
      {"%hhu", {-1}, {}, "255"},
      {"%hd", {0x18000}, {}, "-32768"},
      {"%+ f", {}, {1.5}, "+1.500000"},
      {"% f", {}, {1.5}, " 1.500000"},
      {"%f", {}, {-0.0}, "-0.000000"},
      {"%g", {}, {100000}, "100000"},
      {"%g", {}, {1000000}, "1e+06"},
      {"%g", {}, {0.0001}, "0.0001"},
      {"%#g", {}, {1}, "1.00000"},
      {"%e", {}, {1e100}, "1.000000e+100"},
      {"%^e", {}, {12345}, "12.345000e+03"},
      {"%^e", {}, {0.012345}, "12.345000e-03"},
      {"%^.2e", {}, {999.999}, "1.00e+03"},
      {"%Lf", {}, {2.5}, "2.500000"},
      {"%Le|%Lg", {}, {2.5, 1e-5}, "2.500000e+00|1e-05"},
      {"%Ld", {0x100000000ll}, {}, "4294967296"},
      // The exactly rounded decimal of the binary value, ties to even.
      {"%.20f", {}, {0.1}, "0.10000000000000000555"},
      {"%.17g", {}, {0.1}, "0.10000000000000001"},
      {"%f", {}, {123456789012345678901234.0}, "123456789012345685803008.000000"},
      {"%.2f", {}, {0.125}, "0.12"},
      {"%.0f %.0f %.0f", {}, {0.5, 1.5, 2.5}, "0 2 2"},
      {"%.1f", {}, {0.25}, "0.2"},
      {"%g", {}, {999999.5}, "1e+06"},
      {"%a", {}, {1.0}, "0x1p+0"},
      {"%A", {}, {-0.1}, "-0X1.999999999999AP-4"},
      {"%.1a", {}, {1.96875}, "0x2.0p+0"},
      {"%#.0a", {}, {1.0}, "0x1.p+0"},
      {"%010a", {}, {1.0}, "0x00001p+0"},
      {"%y%d", {7}, {}, "7"},
      {"100%%", {}, {}, "100%"},
      {"%5s|%-5s|", {}, {}, "(null)|(null)|"},
  };
  for (const Row &row : rows) {
    QueueValues values;
    values.ints = row.ints;
    values.doubles = row.doubles;
    EXPECT_EQ(ours(row.format, values), row.expected) << row.format;
    // Every value is taken, long doubles included.
    EXPECT_EQ(values.nextDoubleIndex, row.doubles.size()) << row.format;
  }
}

TEST(FormattedIO, CountsStoresAndBounds)
{
  // %n stores the count so far where its argument points, in the size of
  // its length modifier.
  QueueValues values;
  values.ints = {0x500, 12345, 0x600, 0x700, 0x800, 0x900};
  EXPECT_EQ(ours("ab%ncd%d%ln%hhn%hn%lln", values), "abcd12345");
  EXPECT_EQ(values.stores, (std::vector<std::string>{"int 500 2", "long 600 9", "short 800 9", "longlong 900 9"}));
  EXPECT_EQ(values.bytes[0x700], 9);

  // A '%' at the very end: -1, the buffer still terminated.
  QueueValues none;
  int result = 0;
  EXPECT_EQ(ours("abc%", none, &result), "abc");
  EXPECT_EQ(result, -1);
  EXPECT_EQ(ours("abc%-08", none, &result), "abc");
  EXPECT_EQ(result, -1);

  // The terminal buffer keeps 1023 characters and a NUL while the count goes on.
  char buffer[1024];
  std::memset(buffer, 'x', sizeof buffer);
  FormatOutput out;
  out.buffer = buffer;
  out.capacity = 1024;
  QueueValues wide;
  wide.ints = {1500, 7};
  EXPECT_EQ(printFormatted(out, "%*d", wide), 1500);
  EXPECT_EQ(std::strlen(buffer), 1023u);
  EXPECT_EQ(buffer[1022], ' ');

  // The callback sees every character up to the capacity.
  std::string seen;
  FormatOutput file;
  file.capacity = 5;
  file.callback = [&seen](int c, FormatOutput &, unsigned) { seen += char(c); };
  QueueValues text;
  text.texts = {std::string("abcdefgh")};
  EXPECT_EQ(printFormatted(file, "%s", text), 8);
  EXPECT_EQ(seen, "abcde");

  // Huge widths and precisions from the format are bounded, not allocated.
  QueueValues big;
  big.ints = {1};
  FormatOutput counted;
  EXPECT_EQ(printFormatted(counted, "%99999999999d", big), 1 << 20);
}

TEST(FormattedIO, ScannerAgainstTheHostLibrary)
{
  struct Row
  {
    const char *format;
    const char *input;
  };
  // Formats whose stores have a host equivalent: ints, unsigned, long long,
  // floats, doubles, texts, characters.
  const std::vector<Row> rows = {
      {"%d%s", "  42abc"}, {"%x", "0x1F"}, {"%i", "010"}, {"%i", "0x10"}, {"%i", "-12"},
      {"%d", ""}, {"%d", "x"}, {"%d %d", "1 2"}, {"%d,%d", "1,2"}, {"%d,%d", "1;2"},
      {"%3d%d", "12345"}, {"%u", "+17"}, {"%o", "777"}, {"%x", "ffz"}, {"%X", "-A"},
      {"%f", "3.25"}, {"%lf", "-1.5e3"}, {"%f%s", "1e5x"}, {"%lf", ".5"}, {"%f", "abc"},
      {"%s %s", "hello world"}, {"%3s%s", "abcdef"}, {"%c%c", "ab"}, {"%3c", "abcd"},
      {"%5c", ""}, {"%2c%s", "abc"},
      {"%*d%d", "5 6"}, {"%d%%%d", "5%6"}, {"%d%%", "5"}, {"%lld", "-9223372036854775808"},
      {"%llx", "ffffffffffffffff"}, {"%hhu", "300"}, {"%hu", "70000"}, {"%d", "   "},
      {"%s", "gr\xc3\xbc\xc3\x9f"}, {"a%d", "b5"}, {"%d%n", "12"}, {"%lf", "1e400"},
      // Every float conversion reads what strtod reads: hexadecimal
      // numbers, infinities and not-a-numbers in any case, and the longest
      // number the width allows.
      {"%a", "2.5"}, {"%A", "0x1.8p1"}, {"%la", "-0X1P-2"}, {"%F", "1.25"}, {"%G", "+2E3"}, {"%E", "1e"},
      {"%f", "inf"}, {"%lf", "infinity"}, {"%lg", "-INF"}, {"%lf", "nan"}, {"%f%s", "NaN(12)"},
      {"%le", "-nan"}, {"%lf%s", "infinx"}, {"%3f%s", "infinity"}, {"%4lf", "infinity"}, {"%3f%s", "-INF"},
      {"%lf%s", "inx"}, {"%lf%s", "1e+x"}, {"%lf%s", "1.5e3x"}, {"%lf", "0x"}, {"%lf%s", "0xp"},
      {"%2lf%s", "0x1p3"}, {"%3lf%s", "0x1p3"}, {"%lf%s", "0x1.8p"}, {"%lf", "0x1p1024"}, {"%lf", "."},
      {"%lf", "0x.8"}, {"%lf", "1e-400"}, {"%lf%n", "-inf"},
      // A sign alone is a matching failure, at the end of the input or of
      // the width.
      {"%1d", "-5"}, {"%2lf", "-.5"}, {"%d", "-"}, {"%f", "+"}, {"%d%s", "- 5"}, {"%1x%s", "+f"},
  };
  for (const Row &row : rows) {
    // Ours.
    QueueValues values;
    ScanInput in;
    in.kind = ScanInput::Text;
    in.text = row.input;
    int mine = scanFormatted(in, row.format, values);

    // The host's, with the stores written as the same lines.
    std::vector<std::string> hostStores;
    unsigned long long cells[4] = {0, 0, 0, 0};
    char textSlots[4][64];
    std::memset(textSlots, 0, sizeof textSlots);
    void *pointers[4];
    const char *f = row.format;
    std::vector<char> kinds;  // conversion letter (with the length) per assignment
    std::vector<int> widths;  // the field width of each, 0 when none
    for (const char *p = f; *p; ++p) {
      if (*p != '%')
        continue;
      ++p;
      if (*p == '%')
        continue;
      if (*p == '*') {
        while (*p && !std::strchr("dsciuoxXaAeEfFgG", *p))
          ++p;
        continue;
      }
      int width = 0;
      while (*p >= '0' && *p <= '9')
        width = width * 10 + (*p++ - '0');
      widths.push_back(width);
      std::string length;
      while (*p == 'h' || *p == 'l')
        length += *p++;
      char conv = *p;
      kinds.push_back(conv == 'n' ? 'n' : (conv == 's' || conv == 'c') ? conv : (length.empty() ? conv : length[0] == 'h' ? (length.size() == 2 ? 'H' : 'h') : (length.size() == 2 ? 'L' : 'l')));
    }
    for (size_t i = 0; i < 4; ++i)
      pointers[i] = (i < kinds.size() && (kinds[i] == 's' || kinds[i] == 'c')) ? (void *)textSlots[i] : (void *)&cells[i];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int theirs = std::sscanf(row.input, f, pointers[0], pointers[1], pointers[2], pointers[3]);
#pragma GCC diagnostic pop
    EXPECT_EQ(mine, theirs) << row.format << " on " << row.input;
    // Compare the stored values, in order.
    std::vector<std::string> mineValues;
    for (const std::string &s : values.stores)
      mineValues.push_back(s.substr(s.rfind(' ') + 1));
    size_t storeIndex = 0;
    for (size_t i = 0; i < kinds.size() && int(i) < std::max(theirs, 0) + 1; ++i) {
      char k = kinds[i];
      std::string host;
      if (k == 's' || k == 'c') {
        if (int(i) >= theirs)
          break;
        EXPECT_EQ(values.textAt(0x100 * (i + 1)), std::string(textSlots[i]).substr(0, k == 'c' ? std::max(widths[i], 1) : 64))
            << row.format << " on " << row.input;
        continue;
      }
      if (int(i) >= theirs && k != 'n')
        break;
      char t[64];
      float asFloat;
      double asDouble;
      int asInt;
      std::memcpy(&asFloat, &cells[i], sizeof asFloat);
      std::memcpy(&asDouble, &cells[i], sizeof asDouble);
      std::memcpy(&asInt, &cells[i], sizeof asInt);
      if (std::strchr("aAeEfFgG", k))
        std::snprintf(t, sizeof t, "%.9g", double(asFloat));
      else if (k == 'l' && std::strpbrk(row.format, "aAeEfFgG"))
        std::snprintf(t, sizeof t, "%.17g", asDouble);
      else if (k == 'H')
        std::snprintf(t, sizeof t, "%u", unsigned(cells[i] & 0xff));
      else if (k == 'h')
        std::snprintf(t, sizeof t, "%u", unsigned(cells[i] & 0xffff));
      else if (k == 'L')
        std::snprintf(t, sizeof t, "%lld", (long long)cells[i]);
      else
        std::snprintf(t, sizeof t, "%d", asInt);
      host = t;
      ASSERT_LT(storeIndex, mineValues.size()) << row.format << " on " << row.input;
      EXPECT_EQ(mineValues[storeIndex++], host) << row.format << " on " << row.input;
    }
  }
}

TEST(FormattedIO, ScanSetsAgainstTheHostLibrary)
{
  // Every assignment of these formats is a text; each goes to its own slot.
  struct Row
  {
    const char *format;
    const char *input;
  };
  const std::vector<Row> rows = {
      {"%[a-z]", "hello World"}, {"%[^\n]", "a line, with spaces\nnext"}, {"%[^,],%s", "left side,right"},
      {"%3[a-z]%s", "abcdef"}, {"%*[a-z]%s", "skip123"}, {"%[]a]", "]a]b"}, {"%[^]x]", "abc]d"},
      {"%[a-]", "a-a-b"}, {"%[-a]", "-a-b"}, {"%[0-9a-f]", "c0ffeez"}, {"%[a-z]", "123"},
      {"%[a-z]", ""}, {" %[^ ] %[^ ]", "  one two"}, {"%*[ ]%[x]", "   xx"}, {"%2[^z]%[^z]", "abcz"},
      {"%[^a-c]", "xyzabc"}, {"%s%[ ]%s", "a   b"}, {"%c%[b]", "abbb"},
      // Ranges that share an end, reversed ones, a '-' last.
      {"%[a-c-e]%s", "ab-dx"}, {"%[z-a]%s", "-az b"}, {"%[a-a]%s", "aab"}, {"%[^c-a]%s", "b-x"},
      {"%[]-a]%s", "^_`ab"}, {"%[+--]%s", ",+-x"}, {"%[a-]%s", "-a-b"},
  };
  for (const Row &row : rows) {
    QueueValues values;
    ScanInput in;
    in.kind = ScanInput::Text;
    in.text = row.input;
    const int mine = scanFormatted(in, row.format, values);
    char cells[4][64];
    std::memset(cells, 0, sizeof cells);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int theirs = std::sscanf(row.input, row.format, cells[0], cells[1], cells[2], cells[3]);
#pragma GCC diagnostic pop
    EXPECT_EQ(mine, theirs) << row.format << " on " << row.input;
    for (int i = 0; i < theirs; ++i) {
      // A %c slot is not terminated: compare its one character.
      const std::string host = std::string(row.format).find("%c") == 0 && i == 0 ? std::string(cells[0], 1) : cells[i];
      EXPECT_EQ(values.textAt(0x100u * unsigned(i + 1)), host) << row.format << " on " << row.input << " slot " << i;
    }
  }
}

TEST(FormattedIO, ScannerCallbackSourceAndSuppression)
{
  std::string input = "  17 rest";
  size_t pos = 0;
  std::string unread;
  ScanInput in;
  in.kind = ScanInput::Callback;
  in.read = [&]() -> int {
    if (!unread.empty()) {
      int c = (unsigned char)unread.back();
      unread.pop_back();
      return c;
    }
    return pos < input.size() ? (unsigned char)input[pos++] : -1;
  };
  in.unread = [&](int c) { unread.push_back(char(c)); };
  QueueValues values;
  EXPECT_EQ(scanFormatted(in, "%d%*s", values), 1);
  EXPECT_EQ(values.stores, (std::vector<std::string>{"uint 100 17"}));
  EXPECT_EQ(in.next(), -1);

  // Unknown conversions and an unclosed scan set end the scan; %p stores
  // an int.
  QueueValues p;
  ScanInput text;
  text.text = "1f 5";
  EXPECT_EQ(scanFormatted(text, "%p%[a", p), 1);
  EXPECT_EQ(p.stores, (std::vector<std::string>{"int 100 31"}));
  QueueValues unknown;
  ScanInput text2;
  text2.text = "1f 5";
  EXPECT_EQ(scanFormatted(text2, "%p%y%d", unknown), 1);

  // %Lf goes through the long double entry.
  QueueValues ld;
  ScanInput t2;
  t2.text = "2.5";
  EXPECT_EQ(scanFormatted(t2, "%Lf", ld), 1);
  EXPECT_EQ(ld.stores, (std::vector<std::string>{"longdouble 100 "}));
}

TEST(FormattedIO, DigitValues)
{
  EXPECT_EQ(digitValue('7', 8), 7);
  EXPECT_EQ(digitValue('8', 8), -1);
  EXPECT_EQ(digitValue('f', 16), 15);
  EXPECT_EQ(digitValue('F', 16), 15);
  EXPECT_EQ(digitValue('z', 36), 35);
  EXPECT_EQ(digitValue('g', 16), -1);
  EXPECT_EQ(digitValue(' ', 36), -1);
  EXPECT_EQ(digitValue(-1, 10), -1);
}

TEST(FormattedIO, MalformedFormatsNeverReadPastTheirEnd)
{
  // Every prefix of a rich format, and random bytes, run without fault.
  const std::string rich = "%-+ #0'^*.*lld%hhn%Lf%c%s%p%9.3e%%";
  for (size_t n = 0; n <= rich.size(); ++n) {
    std::string f = rich.substr(0, n);
    QueueValues values;
    values.ints = {3, 4, 5};
    FormatOutput out;
    printFormatted(out, f.c_str(), values);
    ScanInput in;
    in.text = "12 ab 3.5 x";
    scanFormatted(in, f.c_str(), values);
  }
  unsigned seed = 12345;
  for (int i = 0; i < 2000; ++i) {
    std::string f;
    for (int j = 0; j < 12; ++j) {
      seed = seed * 1103515245u + 12345u;
      const char pool[] = "%%%-+ #0'^*.123456789hljtzLdiuoxXcspneEfFgG[ab";
      f += pool[(seed >> 16) % (sizeof pool - 1)];
    }
    QueueValues values;
    char buffer[64];
    FormatOutput out;
    out.buffer = buffer;
    out.capacity = sizeof buffer;
    int r = printFormatted(out, f.c_str(), values);
    EXPECT_LT(std::strlen(buffer), sizeof buffer);
    EXPECT_GE(r, -1);
    ScanInput in;
    in.text = "0x1f -2.5e3 word % 7";
    scanFormatted(in, f.c_str(), values);
  }
}
