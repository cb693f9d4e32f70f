#include "CStyleLexer.h"

namespace {

inline bool isDigit(ushort c)
{
  return c >= '0' && c <= '9';
}

inline bool isHexDigit(ushort c)
{
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

inline bool isIdentifierStart(ushort c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}

inline bool isIdentifierPart(ushort c)
{
  return isIdentifierStart(c) || isDigit(c);
}

inline bool isUnsignedSuffix(const QChar *s, int n, int i)
{
  return i < n && (s[i] == QLatin1Char('u') || s[i] == QLatin1Char('U'));
}

// The length of a long suffix at i: "ll" or "LL" (never mixed), else "l" or
// "L", else 0.
int longSuffix(const QChar *s, int n, int i)
{
  if (i >= n || (s[i] != QLatin1Char('l') && s[i] != QLatin1Char('L')))
    return 0;
  return i + 1 < n && s[i + 1] == s[i] ? 2 : 1;
}

// The optional suffix of an integer literal, as C spells it: u or U with or
// without a long suffix after it, or a long suffix with or without u or U
// after it (10u, 10UL, 10uLL, 10lu, 10LLU, ...).
int integerSuffix(const QChar *s, int n, int i)
{
  if (isUnsignedSuffix(s, n, i))
    return i + 1 + longSuffix(s, n, i + 1);
  int length = longSuffix(s, n, i);
  if (length == 0)
    return i;
  i += length;
  return isUnsignedSuffix(s, n, i) ? i + 1 : i;
}

inline bool isPrefix(const QChar *s, int n, char lower)
{
  return n >= 2 && s[0] == QLatin1Char('0') && (s[1] == QLatin1Char(lower) || s[1].toLatin1() == lower - 'a' + 'A');
}

int matchSpace(const QChar *s, int n)
{
  int i = 0;
  while (i < n && s[i].isSpace())
    ++i;
  return i;
}

int matchString(const QChar *s, int n)
{
  if (n < 2 || s[0] != QLatin1Char('"'))
    return 0;
  for (int i = 1; i < n; ++i)
    if (s[i] == QLatin1Char('"'))
      return i + 1;
  return 0;
}

int matchHex(const QChar *s, int n)
{
  if (!isPrefix(s, n, 'x'))
    return 0;
  int i = 2;
  while (i < n && isHexDigit(s[i].unicode()))
    ++i;
  return integerSuffix(s, n, i);
}

int matchBinary(const QChar *s, int n)
{
  if (!isPrefix(s, n, 'b'))
    return 0;
  int i = 2;
  while (i < n && (s[i] == QLatin1Char('0') || s[i] == QLatin1Char('1')))
    ++i;
  return integerSuffix(s, n, i);
}

int matchFraction(const QChar *s, int n)
{
  int i = 0;
  while (i < n && isDigit(s[i].unicode()))
    ++i;
  if (i == 0 || i >= n || s[i] != QLatin1Char('.'))
    return 0;
  int j = i + 1;
  while (j < n && isDigit(s[j].unicode()))
    ++j;
  return j > i + 1 ? j : 0;
}

int matchDecimal(const QChar *s, int n)
{
  int i = 0;
  while (i < n && isDigit(s[i].unicode()))
    ++i;
  return i == 0 ? 0 : integerSuffix(s, n, i);
}

int matchIdentifier(const QChar *s, int n)
{
  if (n < 1 || !isIdentifierStart(s[0].unicode()))
    return 0;
  int i = 1;
  while (i < n && isIdentifierPart(s[i].unicode()))
    ++i;
  return i;
}

int matchRegister(const QChar *s, int n)
{
  if (n < 1 || s[0] != QLatin1Char('@'))
    return 0;
  int i = 1;
  while (i < n && (isIdentifierPart(s[i].unicode()) && s[i] != QLatin1Char('$')))
    ++i;
  return i;
}

// Matchers of the fixed punctuation: one function per token code, each
// comparing the text with the literal of its code.
const char *literalOf(int code)
{
  switch (code) {
  case CStyleLexer::Semicolon:
    return ";";
  case CStyleLexer::Scope:
    return "::";
  case CStyleLexer::Colon:
    return ":";
  case CStyleLexer::LeftParenthesis:
    return "(";
  case CStyleLexer::RightParenthesis:
    return ")";
  case CStyleLexer::LeftBracket:
    return "[";
  case CStyleLexer::RightBracket:
    return "]";
  case CStyleLexer::LeftBrace:
    return "{";
  case CStyleLexer::RightBrace:
    return "}";
  case CStyleLexer::Period:
    return ".";
  case CStyleLexer::Arrow:
    return "->";
  case CStyleLexer::Increment:
    return "++";
  case CStyleLexer::Decrement:
    return "--";
  case CStyleLexer::NotEqual:
    return "!=";
  case CStyleLexer::Not:
    return "!";
  case CStyleLexer::Tilde:
    return "~";
  case CStyleLexer::StarAssign:
    return "*=";
  case CStyleLexer::Star:
    return "*";
  case CStyleLexer::SlashAssign:
    return "/=";
  case CStyleLexer::Slash:
    return "/";
  case CStyleLexer::PercentAssign:
    return "%=";
  case CStyleLexer::Percent:
    return "%";
  case CStyleLexer::PlusAssign:
    return "+=";
  case CStyleLexer::Plus:
    return "+";
  case CStyleLexer::MinusAssign:
    return "-=";
  case CStyleLexer::Minus:
    return "-";
  case CStyleLexer::ShiftLeftAssign:
    return "<<=";
  case CStyleLexer::ShiftLeft:
    return "<<";
  case CStyleLexer::UnsignedShiftRightAssign:
    return ">>>=";
  case CStyleLexer::UnsignedShiftRight:
    return ">>>";
  case CStyleLexer::ShiftRightAssign:
    return ">>=";
  case CStyleLexer::ShiftRight:
    return ">>";
  case CStyleLexer::LessEqual:
    return "<=";
  case CStyleLexer::Less:
    return "<";
  case CStyleLexer::GreaterEqual:
    return ">=";
  case CStyleLexer::Greater:
    return ">";
  case CStyleLexer::EqualEqual:
    return "==";
  case CStyleLexer::XorAssign:
    return "^=";
  case CStyleLexer::Caret:
    return "^";
  case CStyleLexer::AndAssign:
    return "&=";
  case CStyleLexer::AndAnd:
    return "&&";
  case CStyleLexer::Ampersand:
    return "&";
  case CStyleLexer::OrAssign:
    return "|=";
  case CStyleLexer::OrOr:
    return "||";
  case CStyleLexer::Bar:
    return "|";
  case CStyleLexer::Question:
    return "?";
  case CStyleLexer::Assign:
    return "=";
  case CStyleLexer::Comma:
    return ",";
  default:
    return "";
  }
}

template <int Code> int matchLiteral(const QChar *s, int n)
{
  static const char *const literal = literalOf(Code);
  int i = 0;
  for (; literal[i]; ++i)
    if (i >= n || s[i].unicode() != ushort(static_cast<unsigned char>(literal[i])))
      return 0;
  return i;
}

}  // namespace

// The suffix of integer literals as a pattern (see integerSuffix).
#define MORVALEN_INTEGER_SUFFIX "(?:[uU](?:ll|LL|[lL])?|(?:ll|LL|[lL])[uU]?)?"

#define MORVALEN_LITERAL_RULE(pattern, literal, code, precedence)                                   \
  addRule(QStringLiteral(pattern), code, precedence, &matchLiteral<code>, QByteArray(literal, 1).constData())

CStyleLexer::CStyleLexer()
{
  addRule(QStringLiteral("[\\s]+"), WhiteSpaceCode, 10, &matchSpace, " \t\n\r\v\f");
  addRule(QStringLiteral("\"[^\"]*\""), StringToken, 10, &matchString, "\"");
  // Integer literals take the prefixes and suffixes of C in either case.
  addRule(QStringLiteral("0[xX][0-9A-Fa-f]*" MORVALEN_INTEGER_SUFFIX), HexadecimalInteger, 10, &matchHex, "0");
  addRule(QStringLiteral("0[bB][0-1]*" MORVALEN_INTEGER_SUFFIX), BinaryInteger, 10, &matchBinary, "0");
  addRule(QStringLiteral("\\d+\\.\\d+"), DecimalFraction, 10, &matchFraction, "0123456789");
  addRule(QStringLiteral("\\d+" MORVALEN_INTEGER_SUFFIX), DecimalInteger, 10, &matchDecimal, "0123456789");
  addRule(QStringLiteral("[A-Za-z_$][A-Za-z_0-9$]*"), Identifier, 10, &matchIdentifier,
          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_$");
  addRule(QStringLiteral("@[A-Za-z_0-9]*"), RegisterName, 10, &matchRegister, "@");
  MORVALEN_LITERAL_RULE(";", ";", Semicolon, 10);
  MORVALEN_LITERAL_RULE("::", "::", Scope, 10);
  MORVALEN_LITERAL_RULE(":", ":", Colon, 10);
  MORVALEN_LITERAL_RULE("\\(", "(", LeftParenthesis, 10);
  MORVALEN_LITERAL_RULE("\\)", ")", RightParenthesis, 10);
  MORVALEN_LITERAL_RULE("\\[", "[", LeftBracket, 10);
  MORVALEN_LITERAL_RULE("\\]", "]", RightBracket, 10);
  MORVALEN_LITERAL_RULE("\\{", "{", LeftBrace, 10);
  MORVALEN_LITERAL_RULE("\\}", "}", RightBrace, 10);
  MORVALEN_LITERAL_RULE("\\.", ".", Period, 10);
  MORVALEN_LITERAL_RULE("->", "->", Arrow, 10);
  MORVALEN_LITERAL_RULE("\\+\\+", "++", Increment, 10);
  MORVALEN_LITERAL_RULE("\\-\\-", "--", Decrement, 10);
  MORVALEN_LITERAL_RULE("!=", "!=", NotEqual, 5);
  MORVALEN_LITERAL_RULE("!", "!", Not, 10);
  MORVALEN_LITERAL_RULE("~", "~", Tilde, 10);
  MORVALEN_LITERAL_RULE("\\*=", "*=", StarAssign, -3);
  MORVALEN_LITERAL_RULE("\\*", "*", Star, 9);
  MORVALEN_LITERAL_RULE("/=", "/=", SlashAssign, -3);
  MORVALEN_LITERAL_RULE("/", "/", Slash, 9);
  MORVALEN_LITERAL_RULE("%=", "%=", PercentAssign, -3);
  MORVALEN_LITERAL_RULE("%", "%", Percent, 9);
  MORVALEN_LITERAL_RULE("\\+=", "+=", PlusAssign, -3);
  MORVALEN_LITERAL_RULE("\\+", "+", Plus, 8);
  MORVALEN_LITERAL_RULE("\\-=", "-=", MinusAssign, -3);
  MORVALEN_LITERAL_RULE("-", "-", Minus, 8);
  MORVALEN_LITERAL_RULE("<<=", "<<=", ShiftLeftAssign, -3);
  MORVALEN_LITERAL_RULE("<<", "<<", ShiftLeft, 7);
  MORVALEN_LITERAL_RULE(">>>=", ">>>=", UnsignedShiftRightAssign, -3);
  MORVALEN_LITERAL_RULE(">>>", ">>>", UnsignedShiftRight, 7);
  MORVALEN_LITERAL_RULE(">>=", ">>=", ShiftRightAssign, -3);
  MORVALEN_LITERAL_RULE(">>", ">>", ShiftRight, 7);
  MORVALEN_LITERAL_RULE("<=", "<=", LessEqual, 6);
  MORVALEN_LITERAL_RULE("<", "<", Less, 6);
  MORVALEN_LITERAL_RULE(">=", ">=", GreaterEqual, 6);
  MORVALEN_LITERAL_RULE(">", ">", Greater, 6);
  MORVALEN_LITERAL_RULE("==", "==", EqualEqual, 5);
  MORVALEN_LITERAL_RULE("\\^=", "^=", XorAssign, -3);
  MORVALEN_LITERAL_RULE("\\^", "^", Caret, 3);
  MORVALEN_LITERAL_RULE("&=", "&=", AndAssign, -3);
  MORVALEN_LITERAL_RULE("&&", "&&", AndAnd, 1);
  MORVALEN_LITERAL_RULE("&", "&", Ampersand, 4);
  MORVALEN_LITERAL_RULE("\\|=", "|=", OrAssign, -3);
  MORVALEN_LITERAL_RULE("\\|\\|", "||", OrOr, 0);
  MORVALEN_LITERAL_RULE("\\|", "|", Bar, 2);
  // A lone "?" is no valid pattern; the rule reads the character itself and
  // the parser refuses the conditional operator.
  MORVALEN_LITERAL_RULE("?", "?", Question, -1);
  MORVALEN_LITERAL_RULE("=", "=", Assign, -2);
  MORVALEN_LITERAL_RULE(",", ",", Comma, -4);
  // The first rule reads white space, blanks included.
  setSkipsAsciiBlanks(true);
}
