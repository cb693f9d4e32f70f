#pragma once

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <cstdint>
#include <vector>

// A table-driven lexer: rules are tried in the order they were added and the
// first whose pattern matches at the position wins, even over a longer match
// of a later rule.  Identifiers (code 8) may be replaced by text through
// expandIdentifier; the replacement is read before the rest of the text.
// As with C macros, an identifier met inside its own expansion (directly or
// through others) is read as an identifier and not expanded again.
class Lexer
{
public:
  // Nested expansions deeper than this, or more expansions than the second
  // limit in one text (expansions that multiply), raise a ParserException
  // instead of running away.
  static const int MaxExpansionDepth = 64;
  static const int MaxExpansions = 10000;

  // Token codes the lexer itself gives a meaning to.
  enum { EndCode = 0, WhiteSpaceCode = 2, IdentifierCode = 8 };
  static const int NoOperatorPrecedence = 10;

  Lexer();
  virtual ~Lexer();

  // Appends a rule; the pattern is a regular expression, case-sensitive.
  // A rule that would match no characters never applies.
  void addRule(const QString &pattern, int code, int precedence);

  // Starts reading the text and reads its first token.
  void setText(const QString &text);
  // Reads the next token that is not white space.
  void advance();

  int tokenCode() const { return m_code; }
  int tokenPrecedence() const { return m_precedence; }
  // The characters of the current token as a Latin-1 C string, valid until
  // the next advance.
  const char *tokenText();
  QString tokenString() const;
  bool tokenIs(const char *text) const;
  int64_t tokenInt64() const;
  uint64_t tokenUInt64() const;
  double tokenDouble() const;

  // The position in the text being read (the front text).
  int position() const { return m_positions.empty() ? 0 : m_positions.back(); }
  // Where the current token starts in the text given to setText; a token
  // read from an expansion reports the place after the expanded identifier.
  int tokenStart() const { return m_tokenStart; }
  // The text given to setText.
  QString originalText() const { return m_texts.empty() ? QString() : m_texts.front(); }

  // The rule table, in order of priority.
  int ruleCount() const { return int(m_rules.size()); }
  QString rulePattern(int rule) const { return m_rules[size_t(rule)].pattern; }
  int ruleCode(int rule) const { return m_rules[size_t(rule)].code; }
  int rulePrecedence(int rule) const { return m_rules[size_t(rule)].precedence; }

  // Replacement text for an identifier, or a null string for none.
  virtual QString expandIdentifier(const QString &identifier);

  // Everything advance changes, so that a parser can read ahead and return.
  struct State {
    std::vector<QString> texts;
    std::vector<int> positions;
    std::vector<QString> expanding;
    int code;
    int precedence;
    int tokenTextIndex;
    int tokenOffset;
    int tokenLength;
    int tokenStart;
    int expansions;
  };
  State saveState() const;
  void restoreState(const State &state);

protected:
  // A hand-written matcher for a rule: the length of the match at text
  // (available characters from there), or 0 when the rule does not apply.
  using Matcher = int (*)(const QChar *text, int available);
  // A rule with a matcher; firstCharacters lists the characters a match can
  // start with (empty: any), so that only likely rules are tried.
  void addRule(const QString &pattern, int code, int precedence, Matcher matcher,
               const char *firstCharacters);
  // Tells the lexer that its first rule reads ASCII blanks as white space,
  // so that advance may step over them without trying the rules.
  void setSkipsAsciiBlanks(bool skips) { m_skipsAsciiBlanks = skips; }

private:
  struct Rule {
    QString pattern;
    QRegularExpression regex;
    int code;
    int precedence;
    Matcher matcher;
    QByteArray firstCharacters;
  };

  void buildDispatch();
  // Scans one token at the front position.
  void scan();
  // True while the identifier's own expansion is still being read.
  bool isBeingExpanded(QStringView identifier) const;
  QStringView tokenView() const;
  QByteArray tokenBytes() const;
  // The token's characters as a C string, in buffer when they fit.
  const char *tokenChars(char *buffer, int size, QByteArray &spill) const;

  // A rule as the scanner tries it: its matcher (null for a regular
  // expression) and its place in the table.
  struct Candidate {
    Matcher matcher;
    int rule;
  };

  std::vector<Rule> m_rules;
  // The rules to try for a first character, in table order: those of ASCII
  // character c at [m_firstCandidate[c], m_firstCandidate[c + 1]), those of
  // any other character from m_firstCandidate[128] to the end.
  std::vector<Candidate> m_candidates;
  int m_firstCandidate[130];
  bool m_dispatchValid;
  bool m_skipsAsciiBlanks;

  // Stacks of texts and positions, the front entry last.
  std::vector<QString> m_texts;
  std::vector<int> m_positions;
  // The identifier whose expansion each text is (empty for the text given
  // to setText), parallel to m_texts.
  std::vector<QString> m_expanding;

  int m_code;
  int m_precedence;
  // The current token: an index into the text stack and its characters
  // there.  The token lives until the next advance, which may drop its text.
  int m_tokenTextIndex;
  int m_tokenOffset;
  int m_tokenLength;
  int m_tokenStart;
  int m_expansions;
  QByteArray m_tokenLatin1;
};
