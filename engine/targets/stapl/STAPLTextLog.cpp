#include "STAPLTextLog.h"

void STAPLTextLog::clear()
{
  lines.clear();
  diagnostics.clear();
  errors_ = 0;
}

void STAPLTextLog::add(const QString &line, bool error)
{
  lines << line;
  if (sink)
    sink(line, error);
}

void STAPLTextLog::beginGroup(const QString &title, int) { add(title, false); }

void STAPLTextLog::endGroup() {}

void STAPLTextLog::addMessage(const QString &text, int) { add(text, false); }

void STAPLTextLog::addError(const QString &text)
{
  errors_++;
  add(QStringLiteral("error: ") + text, true);
}

void STAPLTextLog::processOutput(const QString &line, bool fromTool)
{
  Bookmark mark;
  const bool diagnostic = parser_.parse(line, mark, fromTool) != 0;
  if (diagnostic && mark.kind() == Bookmark::Error) {
    errors_++;
    diagnostics << mark;
  }
  add(line, diagnostic);
}
