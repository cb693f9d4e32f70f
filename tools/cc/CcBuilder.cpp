/*
 * Forwards to the console builder with job number -1 and no diagnostic parser; quiet groups
 * suppress beginGroup, which then returns null, and endGroup together, so the indentation stays
 * balanced.
 */
#include "CcBuilder.h"

CcBuilder::CcBuilder(bool echoCommands, bool dryRun, bool noStderr, bool quietGroups)
  : ZephBuildBuilder(-1, echoCommands, dryRun, noStderr, nullptr, true), quietGroups_(quietGroups)
{
}

BuildLogEvent *CcBuilder::beginGroup(ProjectElement *node, const QString &title, const QString &configuration,
                                     int flags)
{
  return quietGroups_ ? nullptr : ZephBuildBuilder::beginGroup(node, title, configuration, flags);
}

void CcBuilder::endGroup(ProjectElement *node, const QString &configuration)
{
  if (!quietGroups_)
    ZephBuildBuilder::endGroup(node, configuration);
}

