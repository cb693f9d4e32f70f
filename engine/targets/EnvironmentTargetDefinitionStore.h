#pragma once

#include "TargetDefinitionList.h"

// The target definition store of the IDE: the environment settings
// "Target/Targets", "Target/Initialised Targets" and "Environment/Targets
// Window/Background Target Scan"; an unreadable list is kept in the user's
// settings directory.
class EnvironmentTargetDefinitionStore : public TargetDefinitionStore
{
public:
  QString targetsText() override;
  void setTargetsText(const QString &text) override;
  QStringList initialisedTargets() override;
  void setInitialisedTargets(const QStringList &names) override;
  bool backgroundScan() override;
  QString setAsideDirectory() override;
};
