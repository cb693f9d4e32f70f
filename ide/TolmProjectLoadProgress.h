#pragma once
// The progress of loading a solution, shown in the build log: nested
// groups (the outermost is the current group that counts the steps) and
// plain lines.  A quiet progress shows only the lines.

#include "ProjectLoadProgressInterface.h"

class BuildLog;
class BuildLogItem;

class TolmProjectLoadProgress : public ProjectLoadProgressInterface
{
public:
  explicit TolmProjectLoadProgress(BuildLog *log, bool quiet = false) : log_(log), quiet_(quiet) {}

  void beginGroup(const QString &text, int kind) override;
  void endGroup() override;
  void addLine(const QString &text) override;
  int depth() const override { return quiet_ ? 0 : depth_; }
  void setProgress(int step, int total) override;
  BuildLogItem *currentGroup() const { return group_; }

private:
  BuildLog *log_;
  bool quiet_;
  int depth_ = 0;
  BuildLogItem *group_ = nullptr;
};
