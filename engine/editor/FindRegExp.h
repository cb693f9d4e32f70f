#pragma once
// The regular expression of a search, with the match it found last, whose
// captured texts a replacement takes.  Built on Perl-compatible regular
// expressions; "minimal" makes every quantifier lazy.

#include <QRegularExpression>
#include <QString>

class FindRegExp {
public:
  FindRegExp() = default;
  FindRegExp(const QString &pattern, bool caseSensitive, bool minimal);

  QString pattern() const { return pattern_; }
  bool isEmpty() const { return pattern_.isEmpty(); }
  bool isValid() const { return !pattern_.isEmpty() && re_.isValid(); }
  bool caseSensitive() const { return caseSensitive_; }
  const QRegularExpression &expression() const { return re_; }

  // The first match starting at or after from; -1 when none.
  int search(const QString &text, int from);
  // The last match starting at or before from; -1 when none.
  int searchRev(const QString &text, int from);
  // Whether the whole of text matches (the match is kept).
  bool exactMatch(const QString &text);
  int matchedLength() const { return match_.hasMatch() ? int(match_.capturedLength(0)) : -1; }
  // Captured text n of the latest match (empty when the group took part in
  // no match).
  QString cap(int n) const;
  int captureCount() const { return re_.captureCount(); }

private:
  QString pattern_;
  bool caseSensitive_ = true;
  QRegularExpression re_;
  QRegularExpressionMatch match_;
};
