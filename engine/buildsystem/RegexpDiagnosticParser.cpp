#include "RegexpDiagnosticParser.h"

#include "Bookmark.h"

RegexpDiagnosticParser::RegexpDiagnosticParser(const QStringList &patterns)
{
  for (int i = 0; i < expressionCount && i < patterns.size(); ++i)
    setExpression(i, patterns[i]);
}

void RegexpDiagnosticParser::setExpression(int index, const QString &pattern)
{
  if (index >= 0 && index < expressionCount)
    expressions_[size_t(index)].setPattern(pattern);
}

QString RegexpDiagnosticParser::expression(int index) const
{
  return index >= 0 && index < expressionCount ? expressions_[size_t(index)].pattern() : QString();
}

int RegexpDiagnosticParser::parse(const QString &line, Bookmark &result, bool)
{
  for (const QRegularExpression &expression : expressions_) {
    if (expression.pattern().isEmpty() || !expression.isValid())
      continue;
    const QRegularExpressionMatch match = expression.match(line);
    if (!match.hasMatch())
      continue;
    // A line number that is not a number (or is out of range) reads as 0.
    fill(result, match.captured(1), match.captured(2).toInt(), -1, match.captured(3), 2);
    return 1;
  }
  return 0;
}
