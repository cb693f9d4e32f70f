/*
 * Checks the wildcard functions in two ways: wildcardMatch against the C library's fnmatch on
 * random ASCII input, and both wildcardMatch and wildcardSearch against a fixed table. The table
 * adds what the random run leaves out, such as non-ASCII characters and matches inside a longer
 * text.
 */
#include "Wildcards.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QRegularExpression>

#include <fnmatch.h>

TEST(Wildcards, AgreeWithFnmatchOnGeneratedCases)
{
  // fnmatch(3) in the C locale, without FNM_PATHNAME, is the reference for
  // ASCII patterns and names.
  const char alphabet[] = "ab/*?[]!^-\\x";
  // Names contain wildcard characters too, so literal *, ? and brackets in a text are covered.
  const char textAlphabet[] = "ab/[]!-\\x*?";
  // The fixed seed repeats the same cases on each run, so a reported failure can be reproduced.
  QRandomGenerator random(20261226);
  int matches = 0;
  for (int i = 0; i < 200000; ++i) {
    QByteArray pattern, text;
    // Lengths run from 0 to 6, so empty patterns and empty texts occur as well.
    const int pl = random.bounded(7);
    const int tl = random.bounded(7);
    // sizeof counts the closing zero byte, hence the minus one: 13 bytes give indexes 0 to 11.
    for (int k = 0; k < pl; ++k)
      pattern += alphabet[random.bounded(int(sizeof alphabet - 1))];
    for (int k = 0; k < tl; ++k)
      text += textAlphabet[random.bounded(int(sizeof textAlphabet - 1))];
    const bool expected = ::fnmatch(pattern.constData(), text.constData(), 0) == 0;
    matches += expected;
    ASSERT_EQ(wildcardMatch(QString::fromLatin1(pattern), QString::fromLatin1(text)), expected)
        << "pattern '" << pattern.constData() << "' text '" << text.constData() << "'";
  }
  EXPECT_GT(matches, 1000) << "the generated cases also match now and then";
}

TEST(Wildcards, PathsCharactersAndSearch)
{
  struct Case
  {
    const char *pattern;
    const char *text;
    // Expected result of wildcardMatch, with part being that of wildcardSearch. For "x*.c" and
    // "lib/xa.c" they differ, as only the piece "xa.c" fits.
    bool whole;
    bool part;
  };
  const Case cases[] = {
      {"*.c", "src/a.c", true, true},      // "*" crosses "/"
      {"*", ".hidden", true, true},        // and takes a leading dot
      {"?", "/", true, true},
      {"src/*.c", "src/x/y.c", true, true},
      {"*.C", "a.c", false, false},        // case-sensitive
      {"x*.c", "lib/xa.c", false, true},
      {"c/[a]", "src/a.c", false, true},
      {"[[:digit:]]*", "1st", true, true},
      {"[[:alpha:]]", "ü", true, true},
      {"?.c", "ñ.c", true, true},          // one character, not one byte
      {"[!a]", "b", true, true},
      {"Debug", "debug", false, false},
      {"*Rel*", "ARM Release", true, true},
      {"[", "[", true, true},              // an unclosed bracket is literal
      {"a\\*", "a*", true, true},
      {"a\\*", "ab", false, false},
  };
  for (const Case &c : cases) {
    const QString pattern = QString::fromUtf8(c.pattern);
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(wildcardMatch(pattern, text), c.whole) << c.pattern << " " << c.text;
    EXPECT_EQ(wildcardSearch(pattern, text), c.part) << c.pattern << " " << c.text;
  }
  // Qt's wildcard conversion treats "/" specially; these do not.
  const QRegularExpression pathAware(
      QRegularExpression::wildcardToRegularExpression(QStringLiteral("*.c")));
  EXPECT_FALSE(pathAware.match(QStringLiteral("src/a.c")).hasMatch());
  EXPECT_TRUE(wildcardMatch(QStringLiteral("*.c"), QStringLiteral("src/a.c")));
}
