#pragma once

#include "ProjectLoadProgressInterface.h"

// Prints the progress of loading a solution on standard output: each text
// on its own line, two blanks per open group in front.
class ZephbuildProjectLoadProgress : public ProjectLoadProgressInterface
{
public:
  void beginGroup(const QString &text, int kind) override;
  void endGroup() override;
  void addLine(const QString &text) override;
  int depth() const override;
  void setProgress(int step, int total) override;

  bool quiet = false;

private:
  void print(const QString &text) const;

  int level_ = 0;
};
