#pragma once

#include "DiagnosticParser.h"

#include <QRegularExpression>

#include <array>

// A parser of up to six regular expressions, tried in order: the first that
// matches somewhere in the line makes it a note whose file is capture 1 (as
// written), whose line is capture 2 and whose message is capture 3.  Empty
// and malformed expressions are skipped.
class RegexpDiagnosticParser : public DiagnosticParser
{
public:
  static constexpr int expressionCount = 6;

  // The first six patterns of the list; the others stay empty.
  explicit RegexpDiagnosticParser(const QStringList &patterns = QStringList());

  // index 0 to 5; other indexes are ignored.
  void setExpression(int index, const QString &pattern);
  QString expression(int index) const;

  int parse(const QString &line, Bookmark &result, bool fromStandardError) override;

private:
  std::array<QRegularExpression, expressionCount> expressions_;
};
