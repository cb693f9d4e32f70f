// The lexer stage of ScriptCompiler.
#include "ESContext.h"
#include "ESConversions.h"
#include "ESNativeSyntaxError.h"
#include "ScriptCompiler.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

enum : uint32_t
{
  C_LOWER = 0x01, C_UPPER = 0x02, C_IDEXTRA = 0x04, C_DIGIT = 0x08, C_SIGN = 0x10, C_EXP = 0x20, C_HEX = 0x40,
  C_OCTAL = 0x80
};

struct CharacterClasses
{
  uint32_t table[256];
  CharacterClasses()
  {
    for (uint32_t &c : table)
      c = 0;
    for (int c = 'a'; c <= 'z'; c++)
      table[c] |= C_LOWER;
    for (int c = 'A'; c <= 'Z'; c++)
      table[c] |= C_UPPER;
    table[int('$')] |= C_IDEXTRA;
    table[int('_')] |= C_IDEXTRA;
    for (int c = '0'; c <= '9'; c++)
      table[c] |= C_DIGIT | C_HEX;
    for (int c = 'a'; c <= 'f'; c++)
      table[c] |= C_HEX;
    for (int c = 'A'; c <= 'F'; c++)
      table[c] |= C_HEX;
    for (int c = '0'; c <= '7'; c++)
      table[c] |= C_OCTAL;
    table[int('+')] |= C_SIGN;
    table[int('-')] |= C_SIGN;
    table[int('e')] |= C_EXP;
    table[int('E')] |= C_EXP;
  }
};

const CharacterClasses classes;

inline uint32_t classOf(int c)
{
  return c >= 0 && c < 256 ? classes.table[c] : 0;
}

int hexValue(int c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return c - 'A' + 10;
}

} // namespace

int ScriptCompiler::debugFlags = 0;

ScriptCompiler::ScriptCompiler(ESContext *c) : context(c)
{
  static const struct
  {
    const char *word;
    int kind;
  } words[] = {
    {"break", T_BREAK}, {"case", T_CASE}, {"catch", T_CATCH}, {"class", T_CLASS}, {"const", T_CONST},
    {"continue", T_CONTINUE}, {"debugger", T_DEBUGGER}, {"default", T_DEFAULT}, {"delete", T_DELETE},
    {"do", T_DO}, {"else", T_ELSE}, {"enum", T_ENUM}, {"export", T_EXPORT}, {"extends", T_EXTENDS},
    {"finally", T_FINALLY}, {"for", T_FOR}, {"function", T_FUNCTION}, {"if", T_IF}, {"import", T_IMPORT},
    {"in", T_IN}, {"new", T_NEW}, {"return", T_RETURN}, {"super", T_SUPER}, {"switch", T_SWITCH},
    {"this", T_THIS}, {"throw", T_THROW}, {"try", T_TRY}, {"typeof", T_TYPEOF}, {"var", T_VAR},
    {"void", T_VOID}, {"while", T_WHILE}, {"with", T_WITH}, {"true", T_TRUE}, {"false", T_FALSE},
    {"null", T_NULL},
  };
  for (const auto &w : words)
    keywords.insert(QString::fromLatin1(w.word), w.kind);
  fileName = context->fileName;
}

ScriptCompiler::~ScriptCompiler() = default;

void ScriptCompiler::setSource(const QString &text)
{
  source = text;
  length = int(text.size());
  position = 0;
  line = 1;
  newlineBefore = false;
  peeked = -1;
  functionDepth = 0;
  withDepth = 0;
  nesting = 0;
  sourceRecord = std::make_shared<ESSource>();
  sourceRecord->fileName = fileName;
  sourceRecord->lines = text.split(QLatin1Char('\n'));
}

QString ScriptCompiler::tokenName(int kind)
{
  static const char *const compound[] = {"&=", "|=", "^=", "<<=", ">>=", ">>>=", "+=", "-=", "*=", "/=", "%="};
  static const char *const operators[] = {"||", "&&", "===", "!==", "==", "!=", "<=", ">=", "<<", ">>", ">>>",
                                          "++", "--"};
  static const char *const words1[] = {"this", "typeof", "delete", "void", "while", "for", "break",
                                       "continue", "with", "return", "function", "var", "if", "else",
                                       "in", "new", "case", "default", "switch"};
  static const char *const words2[] = {"catch", "class", "const", "debugger", "do", "enum", "export",
                                       "extends", "finally", "import", "super", "throw", "try"};
  if (kind < 128 && kind > 32)
    return QString(QChar(kind));
  if (kind == T_EOF)
    return QStringLiteral("end of input");
  if (kind >= 129 && kind <= 139)
    return QString::fromLatin1(compound[kind - 129]);
  if (kind >= 140 && kind <= 152)
    return QString::fromLatin1(operators[kind - 140]);
  if (kind == T_NUMBER)
    return QStringLiteral("a number");
  if (kind == T_IDENT)
    return QStringLiteral("an identifier");
  if (kind == T_STRING)
    return QStringLiteral("a string");
  if (kind >= 162 && kind <= 180)
    return QString::fromLatin1(words1[kind - 162]);
  if (kind >= 199 && kind <= 211)
    return QString::fromLatin1(words2[kind - 199]);
  return QStringLiteral("token<%1>").arg(kind);
}

void ScriptCompiler::lexError(const QString &message)
{
  compileError(message);
}

int ScriptCompiler::nextToken()
{
  if (peeked >= 0) {
    int k = peeked;
    peeked = -1;
    return k;
  }
  return scanToken();
}

int ScriptCompiler::peekToken()
{
  if (peeked < 0)
    peeked = scanToken();
  return peeked;
}

void ScriptCompiler::expect(int kind)
{
  int found = nextToken();
  if (found != kind)
    compileError(QStringLiteral("expected ") + tokenName(kind) + QStringLiteral(" found ") + tokenName(found));
}

int ScriptCompiler::scanToken()
{
  newlineBefore = false;
  const QChar *s = source.constData();
  for (;;) {
    if (position >= length)
      return T_EOF;
    int c = s[position].unicode();
    if (c == 9 || c == 11 || c == 12 || c == 26 || c == 32) {
      position++;
      continue;
    }
    if (c == 10) {
      line++;
      newlineBefore = true;
      position++;
      continue;
    }
    if (c == 13) {
      newlineBefore = true;
      position++;
      continue;
    }
    if (c == '/' && position + 1 < length && s[position + 1] == QLatin1Char('/')) {
      while (position < length && s[position].unicode() != 10 && s[position].unicode() != 13)
        position++;
      continue;
    }
    if (c == '/' && position + 1 < length && s[position + 1] == QLatin1Char('*')) {
      position += 2;
      while (position < length) {
        if (s[position].unicode() == 10)
          line++;
        if (s[position] == QLatin1Char('*') && position + 1 < length && s[position + 1] == QLatin1Char('/')) {
          position += 2;
          break;
        }
        position++;
      }
      continue;
    }
    break;
  }
  tokenLine = line;
  int c = s[position].unicode();
  auto next = [&](int offset) -> int { return position + offset < length ? s[position + offset].unicode() : -1; };
  switch (c) {
  case '!':
    if (next(1) == '=') {
      if (next(2) == '=') {
        position += 3;
        return T_SNE;
      }
      position += 2;
      return T_NE;
    }
    position++;
    return '!';
  case '=':
    if (next(1) == '=') {
      if (next(2) == '=') {
        position += 3;
        return T_SEQ;
      }
      position += 2;
      return T_EQ;
    }
    position++;
    return '=';
  case '%': case '*': case '^': case '/':
    if (next(1) == '=') {
      position += 2;
      return c == '%' ? T_MODASSIGN : c == '*' ? T_MULASSIGN : c == '^' ? T_XORASSIGN : T_DIVASSIGN;
    }
    position++;
    return c;
  case '&': case '|': case '+': case '-':
    if (next(1) == '=') {
      position += 2;
      return c == '&' ? T_ANDASSIGN : c == '|' ? T_ORASSIGN : c == '+' ? T_ADDASSIGN : T_SUBASSIGN;
    }
    if (next(1) == c) {
      position += 2;
      return c == '&' ? T_ANDAND : c == '|' ? T_OROR : c == '+' ? T_INC : T_DEC;
    }
    position++;
    return c;
  case '<':
    if (next(1) == '=') {
      position += 2;
      return T_LE;
    }
    if (next(1) == '<') {
      if (next(2) == '=') {
        position += 3;
        return T_SHLASSIGN;
      }
      position += 2;
      return T_SHL;
    }
    position++;
    return '<';
  case '>':
    if (next(1) == '=') {
      position += 2;
      return T_GE;
    }
    if (next(1) == '>') {
      if (next(2) == '>') {
        if (next(3) == '=') {
          position += 4;
          return T_USHRASSIGN;
        }
        position += 3;
        return T_USHR;
      }
      if (next(2) == '=') {
        position += 3;
        return T_SHRASSIGN;
      }
      position += 2;
      return T_SHR;
    }
    position++;
    return '>';
  case '(': case ')': case ',': case ':': case ';': case '?': case '[': case ']': case '{': case '}': case '~':
    position++;
    return c;
  case '.':
    if (classOf(next(1)) & C_DIGIT)
      return scanNumber();
    position++;
    return '.';
  case '"': case '\'':
    position++;
    return scanString(QChar(c));
  default:
    break;
  }
  if (classOf(c) & C_DIGIT)
    return scanNumber();
  if (classOf(c) & (C_LOWER | C_UPPER | C_IDEXTRA)) {
    int start = position;
    while (position < length && (classOf(s[position].unicode()) & (C_LOWER | C_UPPER | C_IDEXTRA | C_DIGIT)))
      position++;
    QString word = source.mid(start, position - start);
    auto it = keywords.constFind(word);
    if (it != keywords.constEnd())
      return it.value();
    tokenAtom = internAtom(word);
    return T_IDENT;
  }
  compileError(QStringLiteral("unknown character '%1'").arg(QChar(c)));
}

int ScriptCompiler::scanNumber()
{
  const QChar *s = source.constData();
  auto at = [&](int p) -> int { return p < length ? s[p].unicode() : -1; };
  int c = at(position);
  if (c == '0' && (at(position + 1) == 'x' || at(position + 1) == 'X')) {
    position += 2;
    // A hexadecimal constant has at least one digit: 0x is no number.
    if (!(classOf(at(position)) & C_HEX))
      compileError(QStringLiteral("missing digits in a hexadecimal number constant"));
    double value = 0;
    while (classOf(at(position)) & C_HEX)
      value = value * 16 + hexValue(at(position++));
    tokenNumber = value;
    return T_NUMBER;
  }
  if (c == '0' && at(position + 1) != '.') {
    double value = 0;
    while (classOf(at(position)) & C_OCTAL)
      value = value * 8 + (at(position++) - '0');
    tokenNumber = value;
    return T_NUMBER;
  }
  int start = position;
  while (classOf(at(position)) & C_DIGIT)
    position++;
  if (at(position) == '.') {
    position++;
    while (classOf(at(position)) & C_DIGIT)
      position++;
  }
  int end = position;
  if (classOf(at(position)) & C_EXP) {
    int p = position + 1;
    if (classOf(at(p)) & C_SIGN)
      p++;
    // An exponent has at least one digit: 1e and 1e+ are no numbers.
    if (!(classOf(at(p)) & C_DIGIT)) {
      position = p;
      compileError(QStringLiteral("missing digits in the exponent of a number constant"));
    }
    while (classOf(at(p)) & C_DIGIT)
      p++;
    end = p;
    position = p;
  }
  QByteArray text = source.mid(start, end - start).toLatin1();
  double value = 0;
  if (std::sscanf(text.constData(), "%lg", &value) != 1)
    value = 0;
  tokenNumber = value;
  return T_NUMBER;
}

int ScriptCompiler::scanString(QChar quote)
{
  const QChar *s = source.constData();
  QString text;
  for (;;) {
    if (position >= length)
      compileError(QStringLiteral("end of file in string constant"));
    QChar c = s[position++];
    if (c == quote)
      break;
    if (c.unicode() == 10 || c.unicode() == 13)
      compileError(QStringLiteral("newline in string constant"));
    if (c != QLatin1Char('\\')) {
      text.append(c);
      continue;
    }
    if (position >= length)
      compileError(QStringLiteral("end of file in string constant"));
    int e = s[position++].unicode();
    if (e == 'u' || e == 'x') {
      int digits = e == 'u' ? 4 : 2;
      int value = 0;
      for (int i = 0; i < digits; i++) {
        if (position >= length || !(classOf(s[position].unicode()) & C_HEX))
          compileError(QStringLiteral("malformed hex escape sequence"));
        value = value * 16 + hexValue(s[position++].unicode());
      }
      text.append(QChar(char16_t(value)));
    } else if (classOf(e) & C_OCTAL) {
      int value = e - '0';
      if (position < length && (classOf(s[position].unicode()) & C_OCTAL)) {
        value = value * 8 + (s[position++].unicode() - '0');
        if (value <= 31 && position < length && (classOf(s[position].unicode()) & C_OCTAL))
          value = value * 8 + (s[position++].unicode() - '0');
      }
      text.append(QChar(char16_t(value)));
    } else {
      switch (e) {
      case 'b': text.append(QChar(8)); break;
      case 'f': text.append(QChar(12)); break;
      case 'n': text.append(QChar(10)); break;
      case 'r': text.append(QChar(13)); break;
      case 't': text.append(QChar(9)); break;
      default:
        if (e == 10)
          line++;
        text.append(QChar(char16_t(e)));
        break;
      }
    }
  }
  tokenAtom = internAtom(text);
  return T_STRING;
}

void ScriptCompiler::compileError(const QString &message)
{
  context->currentLine = uint32_t(line);
  ESCode *saved = context->currentCode;
  // The error names the line of the text being compiled.
  ESCode where;
  where.source = sourceRecord;
  context->currentCode = &where;
  try {
    context->throwError(context->syntaxErrorClass->constructor(), message);
  } catch (...) {
    context->currentCode = saved;
    throw;
  }
}
