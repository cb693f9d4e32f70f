#pragma once

#include <QString>

// Where a STAPL run sends its messages: groups, plain messages, error lines
// and the tool-output lines that the log's diagnostic parser reads.  The IDE
// binds it to the STAPL log pane; command-line runs print it.
class STAPLLog
{
public:
  virtual ~STAPLLog();

  virtual void clear() = 0;
  virtual void beginGroup(const QString &title, int flags) = 0;
  virtual void endGroup() = 0;
  virtual void addMessage(const QString &text, int flags = 0) = 0;
  // An error without a file or line; counted.
  virtual void addError(const QString &text) = 0;
  // One line of tool output; a diagnostic line is counted when it is an error.
  virtual void processOutput(const QString &line, bool fromTool) = 0;
  virtual int errorCount() const = 0;
};
