#pragma once

#include "STAPLDiagnosticParser.h"
#include "STAPLLog.h"

#include "Bookmark.h"

#include <QList>
#include <QStringList>

#include <functional>

// A STAPL log kept as text lines: groups and messages as written, error lines
// prefixed with "error: ", tool-output lines as given.  Tool-output lines are
// read by a STAPLDiagnosticParser and each error found is kept as a bookmark
// to its file and line.  An optional sink sees every line as it is added.
class STAPLTextLog : public STAPLLog
{
public:
  void clear() override;
  void beginGroup(const QString &title, int flags) override;
  void endGroup() override;
  void addMessage(const QString &text, int flags = 0) override;
  void addError(const QString &text) override;
  void processOutput(const QString &line, bool fromTool) override;
  int errorCount() const override { return errors_; }

  QStringList lines;
  QList<Bookmark> diagnostics;
  // Called with each line and whether it is an error.
  std::function<void(const QString &, bool)> sink;

private:
  void add(const QString &line, bool error);
  STAPLDiagnosticParser parser_;
  int errors_ = 0;
};
