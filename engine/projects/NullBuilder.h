#pragma once

#include "Builder.h"

// A builder that takes a build and does nothing with it: it opens no
// groups, runs no commands, counts no steps and reports no errors.  Every
// other operation keeps the base's default.
class NullBuilder : public Builder
{
public:
  BuildLogEvent *beginGroup(ProjectElement *node, const QString &title, const QString &configuration,
                            int flags) override;
  void endGroup(ProjectElement *node, const QString &configuration) override;
  void runCommand(const QString &workingDirectory, const QStringList &arguments,
                  const QString &outputFile) override;
  void error(const QString &text) override;
  void nextStep() override;
};
