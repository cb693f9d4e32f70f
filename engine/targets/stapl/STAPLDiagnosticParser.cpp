#include "STAPLDiagnosticParser.h"

#include "Bookmark.h"

STAPLDiagnosticParser::STAPLDiagnosticParser()
    : expression_(QStringLiteral("(.*)\\(([0-9]*)\\): error: (.*)$"), QRegularExpression::InvertedGreedinessOption)
{
}

int STAPLDiagnosticParser::parse(const QString &line, Bookmark &result, bool)
{
  const QRegularExpressionMatch m = expression_.match(line);
  if (!m.hasMatch())
    return 0;
  fill(result, m.captured(1), m.captured(2).toInt(), -1, m.captured(3), Bookmark::Error);
  return 1;
}
