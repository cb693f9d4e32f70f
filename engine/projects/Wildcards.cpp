/*
 * Matches shell wildcards by turning pattern and text into lists of code points and walking both
 * with one point to fall back to, the last star passed. The walk hands "[...]" to a helper, which
 * asks another about named classes. Searching wraps the pattern in stars and takes the same path.
 * Nothing is kept between calls.
 */
#include "Wildcards.h"

#include <QChar>
#include <QList>

namespace {

// One element per code point: a character that takes two QChars in a QString is one element here,
// so a single "?" covers it.
typedef QList<uint> Text;

bool inClass(const QString &name, uint c)
{
  const QChar::Category category = QChar::category(c);
  if (name == QLatin1String("alpha"))
    return QChar::isLetter(c);
  if (name == QLatin1String("digit"))
    return c >= '0' && c <= '9';
  if (name == QLatin1String("alnum"))
    return QChar::isLetterOrNumber(c);
  if (name == QLatin1String("upper"))
    return QChar::isUpper(c);
  if (name == QLatin1String("lower"))
    return QChar::isLower(c);
  if (name == QLatin1String("space"))
    return QChar::isSpace(c);
  if (name == QLatin1String("blank"))
    return c == ' ' || c == '\t';
  if (name == QLatin1String("punct"))
    return QChar::isPunct(c) || category == QChar::Symbol_Math ||
           category == QChar::Symbol_Currency || category == QChar::Symbol_Modifier ||
           category == QChar::Symbol_Other;
  if (name == QLatin1String("xdigit"))
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  if (name == QLatin1String("cntrl"))
    return category == QChar::Other_Control;
  if (name == QLatin1String("print"))
    return QChar::isPrint(c);
  if (name == QLatin1String("graph"))
    return QChar::isPrint(c) && !QChar::isSpace(c);
  // An unknown name holds no character, so "[[:foo:]]" matches nothing and "[![:foo:]]" matches
  // any one character.
  return false;
}

// Matches the bracket expression starting after "[" at p against c.
// Returns false in matched's place when the expression is not closed (the
// "[" is then an ordinary character); end receives the index after "]".
bool bracket(const Text &pattern, int p, char32_t c, bool &matched, int &end)
{
  const int n = int(pattern.size());
  bool negate = false;
  if (p < n && (pattern[p] == '!' || pattern[p] == '^')) {
    negate = true;
    ++p;
  }
  bool found = false;
  // A "]" in first place, also after the negation, is a member and does not close the expression:
  // "[]a]" matches "]" or "a".
  bool first = true;
  while (p < n) {
    uint low = pattern[p];
    if (low == ']' && !first) {
      matched = found != negate;
      end = p + 1;
      return true;
    }
    first = false;
    if (low == '[' && p + 1 < n && pattern[p + 1] == ':') {
      // A character class [:name:].
      int close = p + 2;
      while (close + 1 < n && !(pattern[close] == ':' && pattern[close + 1] == ']'))
        ++close;
      // Without a closing ":]" the "[" falls through and is taken as an ordinary member.
      if (close + 1 < n) {
        QString name;
        for (int i = p + 2; i < close; ++i)
          name += QString::fromUcs4(reinterpret_cast<const char32_t *>(&pattern[i]), 1);
        found = found || inClass(name, c);
        p = close + 2;
        continue;
      }
    }
    if (low == '\\') {
      if (p + 1 >= n)
        return false;
      low = pattern[++p];
    }
    ++p;
    uint high = low;
    // A "-" right before "]" is no range: "[a-]" takes "a", then "-" as a member of its own.
    if (p + 1 < n && pattern[p] == '-' && pattern[p + 1] != ']') {
      high = pattern[p + 1];
      p += 2;
      if (high == '\\') {
        if (p >= n)
          return false;
        high = pattern[p++];
      }
    }
    // A single member has high equal to low; a reversed range such as "[z-a]" holds nothing.
    if (c >= low && c <= high)
      found = true;
  }
  return false;
}

bool match(const Text &pattern, const Text &text)
{
  const int pn = int(pattern.size());
  const int tn = int(text.size());
  int p = 0;
  int t = 0;
  int starP = -1;
  int starT = 0;
  while (true) {
    if (p < pn && pattern[p] == '*') {
      while (p < pn && pattern[p] == '*')
        ++p;
      if (p == pn)
        return true;
      // Remembering the last star is enough, as whatever an earlier one could take this one can
      // take too. With "*ab" on "aab", "a" matches at 0 and "b" fails at 1; the walk resumes with
      // starT 1 and succeeds.
      starP = p;
      starT = t;
      continue;
    }
    bool step = false;
    if (p < pn && t < tn) {
      const uint pc = pattern[p];
      if (pc == '?') {
        step = true;
        ++p;
      } else if (pc == '[') {
        bool matched = false;
        int end = 0;
        if (bracket(pattern, p + 1, text[t], matched, end)) {
          step = matched;
          if (matched)
            p = end;
        } else {
          step = text[t] == '[';
          if (step)
            ++p;
        }
      } else if (pc == '\\') {
        // A final backslash matches nothing.
        step = p + 1 < pn && pattern[p + 1] == text[t];
        if (step)
          p += 2;
      } else {
        step = pc == text[t];
        if (step)
          ++p;
      }
    }
    if (step) {
      ++t;
      continue;
    }
    if (p == pn && t == tn)
      return true;
    // Let the last star take one more character.
    if (starP < 0 || starT >= tn)
      return false;
    p = starP;
    t = ++starT;
  }
}

} // namespace

bool wildcardMatch(const QString &pattern, const QString &text)
{
  return match(pattern.toUcs4(), text.toUcs4());
}

bool wildcardSearch(const QString &pattern, const QString &text)
{
  // A part of the text matches P exactly when the whole text matches *P*.
  return wildcardMatch(QLatin1Char('*') + pattern + QLatin1Char('*'), text);
}
