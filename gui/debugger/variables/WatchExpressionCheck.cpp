/*
 * Scans an expression once from left to right, without parsing it, and returns at the first
 * operator or call that would change the program. The last word seen is remembered so that a
 * following parenthesis can be told apart as a call.
 */
#include "WatchExpressionCheck.h"

namespace {
bool isIdentifierChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }
} // namespace

QString WatchExpressionCheck::sideEffect(const QString &e)
{
  const int n = int(e.size());
  QString lastWord;
  bool lastWasWord = false;
  for (int i = 0; i < n; ++i) {
    const QChar c = e.at(i);
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      // A string or character constant: skipped to its closing quote.
      for (++i; i < n && e.at(i) != c; ++i)
        if (e.at(i) == QLatin1Char('\\'))
          ++i;
      lastWasWord = false;
      continue;
    }
    if (c.isSpace())
      continue;
    if (isIdentifierChar(c)) {
      int j = i;
      while (j < n && isIdentifierChar(e.at(j)))
        ++j;
      lastWord = e.mid(i, j - i);
      // A word starting with a digit is a number and can't be called.
      lastWasWord = !lastWord.at(0).isDigit();
      i = j - 1;
      continue;
    }
    const QChar next = i + 1 < n ? e.at(i + 1) : QChar();
    const QChar third = i + 2 < n ? e.at(i + 2) : QChar();
    // Only adjacent signs count: "a - -b" passes, "a--b" gives "--".
    if ((c == QLatin1Char('+') || c == QLatin1Char('-')) && next == c)
      return QString(c) + c;
    if ((c == QLatin1Char('<') || c == QLatin1Char('>')) && next == c && third == QLatin1Char('='))
      return QString(c) + c + QLatin1Char('=');
    if (c == QLatin1Char('=')) {
      if (next == QLatin1Char('=')) {
        ++i;
        lastWasWord = false;
        continue;
      }
      // The first character of a two-character operator was passed over in the round before. For
      // "a <= b" the "=" finds "<" before it and is a comparison; for "a += b" it finds "+" and
      // gives "+=".
      const QChar before = i > 0 ? e.at(i - 1) : QChar();
      if (before == QLatin1Char('!') || before == QLatin1Char('<') || before == QLatin1Char('>') ||
          before == QLatin1Char('='))
        continue;
      if (QStringLiteral("+-*/%&|^").contains(before))
        return QString(before) + c;
      return QStringLiteral("=");
    }
    // A name followed by "(" is a call; sizeof and the cast of "(int)x" are not.
    if (c == QLatin1Char('(') && lastWasWord && lastWord != QLatin1String("sizeof"))
      return lastWord + QStringLiteral("()");
    lastWasWord = false;
  }
  return QString();
}
