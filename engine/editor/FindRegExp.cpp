#include "FindRegExp.h"

FindRegExp::FindRegExp(const QString &pattern, bool caseSensitive, bool minimal)
    : pattern_(pattern), caseSensitive_(caseSensitive) {
  QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
  if (!caseSensitive) options |= QRegularExpression::CaseInsensitiveOption;
  if (minimal) options |= QRegularExpression::InvertedGreedinessOption;
  re_ = QRegularExpression(pattern, options);
}

namespace {
// A subject checked once need not be checked by every match call, which
// would cost its whole length each time (a backward search calls once per
// column).
QRegularExpression::MatchOptions subjectOptions(const QString &text) {
  return QStringView(text).isValidUtf16() ? QRegularExpression::DontCheckSubjectStringMatchOption
                                          : QRegularExpression::NoMatchOption;
}
} // namespace

int FindRegExp::search(const QString &text, int from) {
  match_ = QRegularExpressionMatch();
  if (!isValid() || from < 0 || from > text.size()) return -1;
  match_ = re_.match(text, from, QRegularExpression::NormalMatch, subjectOptions(text));
  return match_.hasMatch() ? int(match_.capturedStart(0)) : -1;
}

int FindRegExp::searchRev(const QString &text, int from) {
  match_ = QRegularExpressionMatch();
  if (!isValid() || from < 0) return -1;
  const QRegularExpression::MatchOptions options = subjectOptions(text) | QRegularExpression::AnchorAtOffsetMatchOption;
  for (int i = qMin(from, int(text.size())); i >= 0; --i) {
    QRegularExpressionMatch m = re_.match(text, i, QRegularExpression::NormalMatch, options);
    if (m.hasMatch()) {
      match_ = m;
      return i;
    }
  }
  return -1;
}

bool FindRegExp::exactMatch(const QString &text) {
  match_ = QRegularExpressionMatch();
  if (!isValid()) return false;
  // Anchor the pattern at both ends so that a lazy pattern cannot stop early.
  QRegularExpression whole(QRegularExpression::anchoredPattern(pattern_), re_.patternOptions());
  QRegularExpressionMatch m = whole.match(text);
  if (!m.hasMatch()) return false;
  match_ = m;
  return true;
}

QString FindRegExp::cap(int n) const {
  if (!match_.hasMatch() || n < 0 || n > re_.captureCount()) return QString();
  return match_.captured(n);
}
