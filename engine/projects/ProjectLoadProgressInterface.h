#pragma once

#include <QString>

// Where the project system reports progress while it reads a solution and
// maps its projects: nested message groups, lines, and the steps done of
// the top level.  The IDE shows them in the build log, the command-line
// builder prints them.
class ProjectLoadProgressInterface
{
public:
  virtual ~ProjectLoadProgressInterface();

  // Kind 0 to 3 chooses the group's icon.
  virtual void beginGroup(const QString &text, int kind) = 0;
  virtual void endGroup() = 0;
  virtual void addLine(const QString &text) = 0;
  // The nesting depth; 0 when nothing is shown.
  virtual int depth() const = 0;
  virtual void setProgress(int step, int total) = 0;
};
