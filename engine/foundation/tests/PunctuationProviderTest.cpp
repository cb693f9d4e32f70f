#include "PunctuationProvider.h"

#include <gtest/gtest.h>

TEST(PunctuationProvider, PlainAndTypographicTexts)
{
  PunctuationProvider p;
  EXPECT_FALSE(p.typographic());
  EXPECT_EQ(p.singleQuoted("main.c"), QString("'main.c'"));
  EXPECT_EQ(p.doubleQuoted("App"), QString("\"App\""));
  EXPECT_EQ(p.dashJoined("a", "b"), QString("a--b"));
  EXPECT_EQ(p.quoted("sim"), QString("'sim'"));

  p.setTypographic(true);
  EXPECT_EQ(p.singleQuoted("main.c"), QString::fromUtf8("\u2018main.c\u2019"));
  EXPECT_EQ(p.doubleQuoted("App"), QString::fromUtf8("\u201CApp\u201D"));
  EXPECT_EQ(p.dash(), QString::fromUtf8("\u2014"));
  EXPECT_EQ(p.dashJoined("a", "b"), QString::fromUtf8("a\u2014b"));
}

TEST(PunctuationProvider, GlobalProviderCanBeMadePlain)
{
  PunctuationProvider::global().setTypographic(true);
  EXPECT_EQ(PunctuationProvider::global().dash(), QString::fromUtf8("\u2014"));
  PunctuationProvider::setPlainPunctuation();
  EXPECT_EQ(PunctuationProvider::global().dash(), QString("--"));
}

// The copies against the standard library's fill constructor, for counts
// on and around the doubling steps.
TEST(PunctuationProvider, RepeatedCharGivesNCopies)
{
  struct Case
  {
    char c;
    int n;
  } cases[] = {{'-', -3}, {'-', 0}, {'x', 1}, {'=', 2}, {'=', 3}, {'.', 5}, {' ', 8}, {' ', 9}, {'#', 1000}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.n);
    const std::string expected(std::size_t(std::max(k.n, 0)), k.c);
    EXPECT_EQ(repeatedChar(QLatin1Char(k.c), k.n).toStdString(), expected);
  }
  EXPECT_EQ(repeatedChar(QChar(0x2014), 4), QString::fromUtf8("\u2014\u2014\u2014\u2014"));
}
