#include "Lexer.h"

#include "Encodings.h"
#include "ParserException.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>

Lexer::Lexer()
  : m_dispatchValid(false), m_skipsAsciiBlanks(false), m_code(EndCode), m_precedence(NoOperatorPrecedence), m_tokenTextIndex(-1),
    m_tokenOffset(0),
    m_tokenLength(0), m_tokenStart(0), m_expansions(0)
{
}

Lexer::~Lexer() = default;

void Lexer::addRule(const QString &pattern, int code, int precedence)
{
  Rule rule{pattern, QRegularExpression(pattern), code, precedence, nullptr, QByteArray()};
  m_rules.push_back(std::move(rule));
  m_dispatchValid = false;
}

void Lexer::addRule(const QString &pattern, int code, int precedence, Matcher matcher,
                    const char *firstCharacters)
{
  Rule rule{pattern, QRegularExpression(), code, precedence, matcher,
            QByteArray(firstCharacters ? firstCharacters : "")};
  m_rules.push_back(std::move(rule));
  m_dispatchValid = false;
}

void Lexer::buildDispatch()
{
  m_candidates.clear();
  for (int c = 0; c <= 128; ++c) {
    m_firstCandidate[c] = int(m_candidates.size());
    for (int i = 0; i < int(m_rules.size()); ++i) {
      const Rule &rule = m_rules[size_t(i)];
      if (c == 128 || rule.firstCharacters.isEmpty() || rule.firstCharacters.contains(char(c)))
        m_candidates.push_back(Candidate{rule.matcher, i});
    }
  }
  m_firstCandidate[129] = int(m_candidates.size());
  m_dispatchValid = true;
}

void Lexer::setText(const QString &text)
{
  m_texts.clear();
  m_positions.clear();
  m_expanding.clear();
  m_texts.push_back(text);
  m_positions.push_back(0);
  m_expanding.push_back(QString());
  m_expansions = 0;
  m_code = EndCode;
  m_precedence = NoOperatorPrecedence;
  m_tokenTextIndex = -1;
  m_tokenOffset = m_tokenLength = m_tokenStart = 0;
  advance();
}

void Lexer::advance()
{
  if (!m_dispatchValid)
    buildDispatch();
  for (;;) {
    if (m_texts.empty()) {
      m_code = EndCode;
      m_precedence = NoOperatorPrecedence;
      return;
    }
    if (m_skipsAsciiBlanks) {
      const QString &text = m_texts.back();
      int &position = m_positions.back();
      const QChar *data = text.constData();
      int size = int(text.size());
      while (position < size) {
        ushort c = data[position].unicode();
        if (c != ' ' && (c < '\t' || c > '\r'))
          break;
        ++position;
      }
    }
    if (m_positions.back() >= m_texts.back().size()) {
      if (m_texts.size() == 1) {
        m_code = EndCode;
        m_precedence = NoOperatorPrecedence;
        m_tokenTextIndex = -1;
        m_tokenOffset = m_tokenLength = 0;
        m_tokenStart = m_positions.back();
        return;
      }
      m_texts.pop_back();
      m_positions.pop_back();
      m_expanding.pop_back();
      continue;
    }
    scan();
    if (m_code == WhiteSpaceCode)
      continue;
    if (m_code == IdentifierCode && !isBeingExpanded(tokenView())) {
      QString identifier = tokenString();
      QString replacement = expandIdentifier(identifier);
      if (!replacement.isNull()) {
        if (int(m_texts.size()) > MaxExpansionDepth)
          throw ParserException(QStringLiteral("identifier expansion too deep: ") + tokenString(),
                                m_tokenStart);
        if (++m_expansions > MaxExpansions)
          throw ParserException(QStringLiteral("too many identifier expansions"), m_tokenStart);
        m_texts.push_back(replacement);
        m_positions.push_back(0);
        m_expanding.push_back(identifier);
        continue;
      }
    }
    return;
  }
}

void Lexer::scan()
{
  const QString &text = m_texts.back();
  int position = m_positions.back();
  const QChar *data = text.constData() + position;
  int available = int(text.size()) - position;
  ushort first = data[0].unicode();
  int slot = first < 128 ? first : 128;
  const Candidate *candidate = m_candidates.data() + m_firstCandidate[slot];
  const Candidate *last = m_candidates.data() + m_firstCandidate[slot + 1];
  for (; candidate != last; ++candidate) {
    int length = 0;
    if (candidate->matcher) {
      length = candidate->matcher(data, available);
    } else {
      const QRegularExpression &regex = m_rules[size_t(candidate->rule)].regex;
      if (regex.isValid()) {
        QRegularExpressionMatch match = regex.match(text, position, QRegularExpression::NormalMatch,
                                                    QRegularExpression::AnchorAtOffsetMatchOption);
        if (match.hasMatch() && match.capturedStart() == position)
          length = int(match.capturedLength());
      }
    }
    if (length <= 0)
      continue;
    if (length > available)
      length = available;
    const Rule &rule = m_rules[size_t(candidate->rule)];
    m_code = rule.code;
    m_precedence = rule.precedence;
    m_tokenTextIndex = int(m_texts.size()) - 1;
    m_tokenOffset = position;
    m_tokenLength = length;
    m_tokenStart = m_texts.size() == 1 ? position : m_positions.front();
    m_positions.back() = position + length;
    return;
  }
  int start = m_texts.size() == 1 ? position : m_positions.front();
  throw ParserException(QStringLiteral("unrecognised token: ") + text.mid(position), start);
}

bool Lexer::isBeingExpanded(QStringView identifier) const
{
  // Entry 0 is the text given to setText, which is no expansion.
  for (size_t i = 1; i < m_expanding.size(); ++i)
    if (m_expanding[i] == identifier)
      return true;
  return false;
}

QStringView Lexer::tokenView() const
{
  if (m_tokenTextIndex < 0 || m_tokenTextIndex >= int(m_texts.size()))
    return QStringView();
  const QString &text = m_texts[size_t(m_tokenTextIndex)];
  if (m_tokenOffset + m_tokenLength > text.size())
    return QStringView();
  return QStringView(text).mid(m_tokenOffset, m_tokenLength);
}

QString Lexer::tokenString() const
{
  return tokenView().toString();
}

QByteArray Lexer::tokenBytes() const
{
  return tokenView().toLatin1();
}

const char *Lexer::tokenChars(char *buffer, int size, QByteArray &spill) const
{
  QStringView view = tokenView();
  if (view.size() >= size) {
    spill = view.toLatin1();
    return spill.constData();
  }
  for (int i = 0; i < int(view.size()); ++i) {
    ushort c = view[i].unicode();
    buffer[i] = c < 256 ? char(c) : '?';
  }
  buffer[view.size()] = 0;
  return buffer;
}

const char *Lexer::tokenText()
{
  m_tokenLatin1 = tokenBytes();
  return m_tokenLatin1.constData();
}

bool Lexer::tokenIs(const char *text) const
{
  if (!text)
    return false;
  QStringView view = tokenView();
  int n = int(std::strlen(text));
  if (n != int(view.size()))
    return false;
  for (int i = 0; i < n; ++i)
    if (view[i].unicode() != static_cast<unsigned char>(text[i]))
      return false;
  return true;
}

int64_t Lexer::tokenInt64() const
{
  char buffer[72];
  QByteArray spill;
  return stringToInt64(tokenChars(buffer, int(sizeof buffer), spill));
}

uint64_t Lexer::tokenUInt64() const
{
  char buffer[72];
  QByteArray spill;
  return stringToUInt64(tokenChars(buffer, int(sizeof buffer), spill));
}

double Lexer::tokenDouble() const
{
  // Decimal conversion in the "C" locale, whatever the application's locale.
  static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
  char buffer[72];
  QByteArray spill;
  const char *chars = tokenChars(buffer, int(sizeof buffer), spill);
  if (!cLocale)
    return std::strtod(chars, nullptr);
  return strtod_l(chars, nullptr, cLocale);
}

QString Lexer::expandIdentifier(const QString &)
{
  return QString();
}

Lexer::State Lexer::saveState() const
{
  return State{m_texts,       m_positions,   m_expanding,  m_code,       m_precedence,
               m_tokenTextIndex, m_tokenOffset, m_tokenLength, m_tokenStart, m_expansions};
}

void Lexer::restoreState(const State &state)
{
  m_texts = state.texts;
  m_positions = state.positions;
  m_expanding = state.expanding;
  m_code = state.code;
  m_precedence = state.precedence;
  m_tokenTextIndex = state.tokenTextIndex;
  m_tokenOffset = state.tokenOffset;
  m_tokenLength = state.tokenLength;
  m_tokenStart = state.tokenStart;
  m_expansions = state.expansions;
}
