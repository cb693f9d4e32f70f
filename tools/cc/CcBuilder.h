#pragma once

#include "ZephBuildBuilder.h"

// The console builder as cc runs it.  An error the project system reports
// itself (a link without a linker script, an options file it can't read)
// stops that step without running a command, so it counts as a build error
// as a failed command does.  While preprocessing to standard output no
// group titles are printed there, so that the output is only the
// preprocessed text.
class CcBuilder : public ZephBuildBuilder
{
public:
  CcBuilder(bool echoCommands, bool dryRun, bool noStderr, bool quietGroups);

  BuildLogEvent *beginGroup(ProjectElement *node, const QString &title, const QString &configuration,
                            int flags) override;
  void endGroup(ProjectElement *node, const QString &configuration) override;
  void error(const QString &text) override;

  // Failed commands and reported errors.
  int buildErrors() const { return errorCount() + reportedErrors_; }

private:
  bool quietGroups_;
  int reportedErrors_ = 0;
};
