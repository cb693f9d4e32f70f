#include "CStyleLexer.h"
#include "ParserException.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Token {
  int code;
  QString text;
  int precedence;
};

std::vector<Token> tokens(Lexer &lexer, const QString &text)
{
  std::vector<Token> result;
  lexer.setText(text);
  for (int guard = 0; lexer.tokenCode() != 0 && guard < 1000000; ++guard) {
    result.push_back(Token{lexer.tokenCode(), lexer.tokenString(), lexer.tokenPrecedence()});
    lexer.advance();
  }
  return result;
}

TEST(LexerTest, TokensOfTheCTable)
{
  struct Case {
    const char *text;
    int code;
    const char *token;
    int precedence;
  } cases[] = {
    {"\"a b\"", 7, "\"a b\"", 10},
    {"0x1fUL", 4, "0x1fUL", 10},
    {"0x", 4, "0x", 10},
    {"0b1012", 5, "0b101", 10},
    {"12.50", 6, "12.50", 10},
    {"10UL", 3, "10UL", 10},
    // The integer suffixes of C in every order and case; "lL" and "uu" are
    // none, and end the literal where the valid part ends.
    {"1lu", 3, "1lu", 10},
    {"1uLL", 3, "1uLL", 10},
    {"1LLU", 3, "1LLU", 10},
    {"1llu+", 3, "1llu", 10},
    {"1Ul", 3, "1Ul", 10},
    {"1lL", 3, "1l", 10},
    {"1uu", 3, "1u", 10},
    {"1ULLU", 3, "1ULL", 10},
    {"0X1Fu", 4, "0X1Fu", 10},
    {"0B11", 5, "0B11", 10},
    {"0b11ull", 5, "0b11ull", 10},
    {"010", 3, "010", 10},
    {"_a$9", 8, "_a$9", 10},
    {"@r0", 9, "@r0", 10},
    {"@", 9, "@", 10},
    {";", 10, ";", 10},
    {"::", 12, "::", 10},
    {":", 11, ":", 10},
    {"->", 20, "->", 10},
    {"++", 21, "++", 10},
    {"--", 22, "--", 10},
    {"!=", 38, "!=", 5},
    {"!", 24, "!", 10},
    {"~", 23, "~", 10},
    {"*=", 48, "*=", -3},
    {"*", 25, "*", 9},
    {"/", 26, "/", 9},
    {"%=", 50, "%=", -3},
    {"+", 28, "+", 8},
    {"-=", 47, "-=", -3},
    {"<<=", 52, "<<=", -3},
    {"<<", 30, "<<", 7},
    {">>>=", 53, ">>>=", -3},
    {">>>", 32, ">>>", 7},
    {">>=", 51, ">>=", -3},
    {">>", 31, ">>", 7},
    {"<=", 34, "<=", 6},
    {"<", 33, "<", 6},
    {">=", 36, ">=", 6},
    {">", 35, ">", 6},
    {"==", 37, "==", 5},
    {"^=", 55, "^=", -3},
    {"^", 40, "^", 3},
    {"&=", 54, "&=", -3},
    {"&&", 42, "&&", 1},
    {"&", 39, "&", 4},
    {"|=", 56, "|=", -3},
    {"||", 43, "||", 0},
    {"|", 41, "|", 2},
    {"?", 44, "?", -1},
    {"=", 45, "=", -2},
    {",", 57, ",", -4},
  };
  CStyleLexer lexer;
  for (const Case &c : cases) {
    lexer.setText(QString::fromLatin1(c.text));
    EXPECT_EQ(lexer.tokenCode(), c.code) << c.text;
    EXPECT_EQ(lexer.tokenString(), QString::fromLatin1(c.token)) << c.text;
    EXPECT_EQ(lexer.tokenPrecedence(), c.precedence) << c.text;
    EXPECT_STREQ(lexer.tokenText(), c.token);
    EXPECT_TRUE(lexer.tokenIs(c.token));
  }
}

TEST(LexerTest, TheTableHoldsFiftySixRulesInOrder)
{
  CStyleLexer lexer;
  ASSERT_EQ(lexer.ruleCount(), 56);
  EXPECT_EQ(lexer.rulePattern(0), QStringLiteral("[\\s]+"));
  EXPECT_EQ(lexer.rulePattern(2), QStringLiteral("0[xX][0-9A-Fa-f]*(?:[uU](?:ll|LL|[lL])?|(?:ll|LL|[lL])[uU]?)?"));
  EXPECT_EQ(lexer.ruleCode(6), 8);
  EXPECT_EQ(lexer.rulePattern(53), QStringLiteral("?"));
  EXPECT_EQ(lexer.ruleCode(55), 57);
  EXPECT_EQ(lexer.rulePrecedence(55), -4);
}

// The hand-written matchers of the C table must read exactly what its
// regular expressions match: a lexer built from the same patterns through
// addRule is the reference.
TEST(LexerTest, MatchersAgreeWithTheRegularExpressionsOfTheTable)
{
  CStyleLexer fast;
  Lexer reference;
  for (int i = 0; i < fast.ruleCount(); ++i) {
    QString pattern = fast.rulePattern(i);
    if (pattern == QStringLiteral("?"))  // a lone quantifier: the character itself is meant
      pattern = QStringLiteral("\\?");
    reference.addRule(pattern, fast.ruleCode(i), fast.rulePrecedence(i));
  }
  const char alphabet[] = "0123456789xXbBabcfULul_$@.;:()[]{}<>=!~*/%+-^&|?, \t\n\"'#";
  uint32_t state = 12345;
  auto next = [&state]() {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 3000; ++round) {
    QString text;
    int length = 1 + int(next() % 12);
    for (int i = 0; i < length; ++i)
      text += QLatin1Char(alphabet[next() % (sizeof alphabet - 1)]);
    QString fastResult, referenceResult;
    for (Lexer *lexer : {static_cast<Lexer *>(&fast), &reference}) {
      QString &result = lexer == &fast ? fastResult : referenceResult;
      try {
        lexer->setText(text);
        while (lexer->tokenCode() != 0) {
          result += QStringLiteral("%1:%2:%3 ").arg(lexer->tokenCode()).arg(lexer->tokenString()).arg(lexer->tokenPrecedence());
          lexer->advance();
        }
      } catch (const ParserException &e) {
        result += e.message();
      }
    }
    ASSERT_EQ(fastResult, referenceResult) << "text: " << text.toStdString();
  }
}

TEST(LexerTest, SequencesSkipWhiteSpaceAndEarlierRulesWin)
{
  CStyleLexer lexer;
  // "1." is an integer and a period; ">>=" beats ">>" and "="; white space
  // is never delivered.
  auto t = tokens(lexer, QStringLiteral(" 1.x\t>>= a\n->b "));
  ASSERT_EQ(t.size(), 7u);
  EXPECT_EQ(t[0].code, 3);
  EXPECT_EQ(t[1].code, 19);
  EXPECT_EQ(t[2].code, 8);
  EXPECT_EQ(t[3].code, 51);
  EXPECT_EQ(t[4].text, QStringLiteral("a"));
  EXPECT_EQ(t[5].code, 20);
  EXPECT_EQ(t[6].text, QStringLiteral("b"));
  lexer.advance();
  EXPECT_EQ(lexer.tokenCode(), 0);
  EXPECT_EQ(lexer.tokenPrecedence(), 10);
}

TEST(LexerTest, NumberValues)
{
  CStyleLexer lexer;
  lexer.setText(QStringLiteral("0x"));
  EXPECT_EQ(lexer.tokenUInt64(), 0u);
  lexer.setText(QStringLiteral("010"));
  EXPECT_EQ(lexer.tokenInt64(), 8);
  lexer.setText(QStringLiteral("10UL"));
  EXPECT_EQ(lexer.tokenInt64(), 10);
  lexer.setText(QStringLiteral("0xFFFFFFFFFFFFFFFF"));
  EXPECT_EQ(lexer.tokenUInt64(), ~0ULL);
  lexer.setText(QStringLiteral("0b1101"));
  EXPECT_EQ(lexer.tokenUInt64(), 13u);
  lexer.setText(QStringLiteral("2.25"));
  EXPECT_DOUBLE_EQ(lexer.tokenDouble(), 2.25);
}

TEST(LexerTest, UnrecognisedTokenNamesTheRestOfTheText)
{
  CStyleLexer lexer;
  struct Case {
    const char *text;
    const char *message;
    int position;
  } cases[] = {
    {"'a' + 1", "unrecognised token: 'a' + 1", 0},
    {"1 + #x", "unrecognised token: #x", 4},
    {"\"open", "unrecognised token: \"open", 0},
  };
  for (const Case &c : cases) {
    try {
      tokens(lexer, QString::fromLatin1(c.text));
      ADD_FAILURE() << c.text;
    } catch (const ParserException &e) {
      EXPECT_EQ(e.message(), QString::fromLatin1(c.message));
      EXPECT_EQ(e.position(), c.position);
    }
  }
}

// Expands identifiers from a table, as the DWARF side expands macros.
class MacroLexer : public CStyleLexer
{
public:
  QString expandIdentifier(const QString &identifier) override
  {
    auto it = macros.find(identifier);
    return it == macros.end() ? QString() : it->second;
  }
  std::map<QString, QString> macros;
};

TEST(LexerTest, IdentifierExpansionIsReadInPlace)
{
  MacroLexer lexer;
  lexer.macros[QStringLiteral("THREE")] = QStringLiteral("1 + 2");
  lexer.macros[QStringLiteral("NESTED")] = QStringLiteral("(THREE)");
  lexer.macros[QStringLiteral("EMPTY")] = QStringLiteral("");
  auto t = tokens(lexer, QStringLiteral("THREE"));
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].text, QStringLiteral("1"));
  EXPECT_EQ(t[1].code, 28);
  EXPECT_EQ(t[2].text, QStringLiteral("2"));
  auto n = tokens(lexer, QStringLiteral("x*NESTED EMPTY;"));
  std::vector<QString> texts;
  for (const Token &token : n)
    texts.push_back(token.text);
  EXPECT_EQ(texts, (std::vector<QString>{"x", "*", "(", "1", "+", "2", ")", ";"}));
}

TEST(LexerTest, AnIdentifierIsNotExpandedInsideItsOwnExpansion)
{
  MacroLexer lexer;
  lexer.macros[QStringLiteral("A")] = QStringLiteral("A + 1");
  lexer.macros[QStringLiteral("B")] = QStringLiteral("C");
  lexer.macros[QStringLiteral("C")] = QStringLiteral("B");
  lexer.macros[QStringLiteral("stdin")] = QStringLiteral("stdin");
  lexer.macros[QStringLiteral("ONE")] = QStringLiteral("1");
  lexer.macros[QStringLiteral("TWICE")] = QStringLiteral("ONE ONE");
  struct {
    const char *text;
    std::vector<QString> expected;
  } cases[] = {
    {"A", {"A", "+", "1"}},
    {"A * A", {"A", "+", "1", "*", "A", "+", "1"}},
    {"2 * B", {"2", "*", "B"}},
    {"C;B", {"C", ";", "B"}},
    {"stdin", {"stdin"}},
    // Once an expansion has been read its name expands again.
    {"TWICE ONE", {"1", "1", "1"}},
  };
  for (const auto &c : cases) {
    std::vector<QString> texts;
    for (const Token &token : tokens(lexer, QString::fromLatin1(c.text)))
      texts.push_back(token.text);
    EXPECT_EQ(texts, c.expected) << c.text;
  }
}

TEST(LexerTest, MultiplyingExpansionsAreBounded)
{
  MacroLexer lexer;
  // Each doubles: 2^40 tokens unless the number of expansions is bounded.
  lexer.macros[QStringLiteral("D0")] = QStringLiteral("1");
  for (int i = 1; i <= 40; ++i)
    lexer.macros[QStringLiteral("D%1").arg(i)] = QStringLiteral("D%1 D%1").arg(i - 1);
  // A chain deeper than the nesting bound.
  for (int i = 0; i < 100; ++i)
    lexer.macros[QStringLiteral("N%1").arg(i)] = QStringLiteral("(N%1)").arg(i + 1);
  for (const char *text : {"D40", "N0"}) {
    try {
      tokens(lexer, QString::fromLatin1(text));
      ADD_FAILURE() << text << " was read without end";
    } catch (const ParserException &e) {
      EXPECT_TRUE(e.message().contains(QStringLiteral("expansion"))) << e.message().toStdString();
    }
  }
}

TEST(LexerTest, SaveAndRestoreReturnsToTheSameToken)
{
  MacroLexer lexer;
  lexer.macros[QStringLiteral("M")] = QStringLiteral("7 8");
  lexer.setText(QStringLiteral("a M b"));
  lexer.advance();  // 7, read from the expansion
  Lexer::State state = lexer.saveState();
  lexer.advance();
  lexer.advance();
  EXPECT_TRUE(lexer.tokenIs("b"));
  lexer.restoreState(state);
  EXPECT_TRUE(lexer.tokenIs("7"));
  lexer.advance();
  EXPECT_TRUE(lexer.tokenIs("8"));
  lexer.advance();
  EXPECT_TRUE(lexer.tokenIs("b"));
}

TEST(LexerTest, RulesAddedAtRunTimeUseRegularExpressions)
{
  Lexer lexer;
  lexer.addRule(QStringLiteral("\\s+"), 2, 10);
  lexer.addRule(QStringLiteral("[0-9]+"), 3, 10);
  lexer.addRule(QStringLiteral("[a-z]+"), 8, 10);
  lexer.addRule(QStringLiteral("x*"), 99, 10);  // matches nothing at "+": never applies
  lexer.addRule(QStringLiteral("\\+"), 28, 8);
  auto t = tokens(lexer, QStringLiteral("ab 12+c"));
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0].code, 8);
  EXPECT_EQ(t[1].code, 3);
  EXPECT_EQ(t[2].code, 28);
  EXPECT_EQ(t[2].precedence, 8);
  EXPECT_EQ(t[3].text, QStringLiteral("c"));
}

}  // namespace
