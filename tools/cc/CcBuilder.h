#pragma once

#include "ZephBuildBuilder.h"

// The console builder as cc runs it.  (An error the project system reports
// itself, such as a link without a linker script, counts as a build error
// in the console builder.)  While preprocessing to standard output no
// group titles are printed there, so that the output is only the
// preprocessed text.
class CcBuilder : public ZephBuildBuilder
{
public:
  CcBuilder(bool echoCommands, bool dryRun, bool noStderr, bool quietGroups);

  BuildLogEvent *beginGroup(ProjectElement *node, const QString &title, const QString &configuration,
                            int flags) override;
  void endGroup(ProjectElement *node, const QString &configuration) override;
  // Failed commands and reported errors.
  int buildErrors() const { return errorCount(); }

private:
  bool quietGroups_;
};
