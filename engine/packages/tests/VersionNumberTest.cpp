#include "VersionNumber.h"
#include "VersionRange.h"

#include <gtest/gtest.h>

TEST(VersionNumberTest, ParseTable)
{
  struct Case
  {
    const char *text;
    int major, minor, revision;
    const char *suffix;
    int build;
  };
  const Case cases[] = {
    {"3.7.4", 3, 7, 4, "", -1},
    {"3.7.4.beta.12", 3, 7, 4, "beta", 12},
    {"3.x", 3, 0, -1, "", -1},
    {"3..7", 3, 7, -1, "", -1},
    {"", -1, -1, -1, "", -1},
    {"...", -1, -1, -1, "", -1},
    {"10", 10, -1, -1, "", -1},
    {"1.2.3.rc.4.5.6", 1, 2, 3, "rc", 4},
    {"x.y.z", 0, 0, 0, "", -1},
    {"2.0.1.\xc3\xa9t\xc3\xa9.7", 2, 0, 1, "\xc3\xa9t\xc3\xa9", 7},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.text);
    VersionNumber v(QString::fromUtf8(c.text));
    EXPECT_EQ(v.major(), c.major);
    EXPECT_EQ(v.minor(), c.minor);
    EXPECT_EQ(v.revision(), c.revision);
    EXPECT_EQ(v.suffix(), QString::fromUtf8(c.suffix));
    EXPECT_EQ(v.build(), c.build);
    EXPECT_EQ(v.isNull(), c.major == -1);
  }
  VersionNumber v("3.7.4.beta");
  v.clear();
  EXPECT_TRUE(v.isNull());
  EXPECT_EQ(v.suffix(), QStringLiteral("beta"));
  EXPECT_TRUE(VersionNumber(-1, -1, -1, "s", 5).isNull());
  EXPECT_FALSE(VersionNumber(-1, -1, 0, "", -1).isNull());
}

TEST(VersionNumberTest, PrintAndCompareTables)
{
  struct Print
  {
    VersionNumber v;
    bool revision, suffix, build;
    const char *text;
  };
  const Print prints[] = {
    {VersionNumber("3.7.4"), false, false, false, "3.7"},
    {VersionNumber("3.7.4"), true, false, false, "3.7.4"},
    {VersionNumber(3, 7, -1, "beta", 5), true, true, true, "3.7"},
    {VersionNumber(3, 7, 4, "beta", 5), true, true, true, "3.7.4.beta.5"},
    {VersionNumber(3, 7, 4, "", 5), true, true, true, "3.7.4"},
    {VersionNumber(3, 7, 4, "beta", 5), true, false, true, "3.7.4"},
    {VersionNumber(3, -1, 4, "", -1), true, true, true, "3"},
    {VersionNumber(), true, true, true, ""},
  };
  for (const Print &p : prints)
    EXPECT_EQ(p.v.toString(p.revision, p.suffix, p.build), QLatin1String(p.text));

  struct Compare
  {
    const char *a;
    const char *b;
    int sign;
  };
  const Compare compares[] = {
    {"3", "3.7", 0},          {"3.7", "3.8", -1},         {"3.7.beta", "3.7.rc", 0}, {"3.7", "3.7.4", 0},
    {"3.7.4", "3.7.10", -1},  {"4", "3.9.9", 1},          {"3.7.4.a.2", "3.7.4.b.10", -1},
    {"3.7.4.a", "3.7.4.b.10", 0}, {"", "1", -1},          {"2147483647", "-2147483648", 1},
    {"1.10", "1.9", 1},
  };
  for (const Compare &c : compares)
  {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    const int result = VersionNumber(c.a).compare(VersionNumber(c.b));
    EXPECT_EQ((result > 0) - (result < 0), c.sign);
    const int reverse = VersionNumber(c.b).compare(VersionNumber(c.a));
    EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign);
  }
  EXPECT_TRUE(VersionNumber("3.8").isNewerThan(VersionNumber("3.7.9")));
  EXPECT_FALSE(VersionNumber("3.7").isNewerThan(VersionNumber("3.7.9")));
}

TEST(VersionRangeTest, TextsAndCompatibility)
{
  struct Text
  {
    const char *range;
    const char *text;
  };
  const Text texts[] = {
    {"2.0-3.5", "2.0 to 3.5"}, {"3.5", "3.5 only"}, {"-3.5", "3.5 or earlier"}, {"2.0-", "2.0 or later"},
    {"", ""},                  {"-", ""},           {"3.7.1-3.7.9", "3.7.1 to 3.7.9"},
  };
  for (const Text &t : texts)
    EXPECT_EQ(VersionRange(t.range).toString(), QLatin1String(t.text)) << t.range;
  EXPECT_TRUE(VersionRange("").isNull());
  EXPECT_FALSE(VersionRange("-3").isNull());

  // The system is 3.7.4.
  ASSERT_EQ(VersionNumber::productVersion().toString(true), QStringLiteral("3.7.4"));
  for (const char *compatible : {"3.0-3.7", "3", "3.7-", "3.7.4", "-3.8", "3.7.0-3.7.4"})
    EXPECT_FALSE(VersionRange(compatible).isIncompatible()) << compatible;
  for (const char *incompatible : {"3.8-", "2.0-2.9", "-3.6", "3.7.5-", "4", ""})
    EXPECT_TRUE(VersionRange(incompatible).isIncompatible()) << incompatible;

  struct Contains
  {
    const char *range;
    const char *version;
    bool in;
  };
  const Contains contains[] = {
    {"2.0-3.5", "2.0", true},  {"2.0-3.5", "3.5.9", true}, {"2.0-3.5", "3.6", false}, {"2.0-3.5", "1.9", false},
    {"3.5", "3.5.2", true},    {"3.5", "3.6", false},      {"-3.5", "1", true},       {"-3.5", "3.6", false},
    {"", "3.7.4", false},      {"2.0-", "99", true},
  };
  for (const Contains &c : contains)
    EXPECT_EQ(VersionRange(c.range).contains(VersionNumber(c.version)), c.in) << c.range << " " << c.version;
}
