#pragma once

#include "InstallStandardInstallerConfigurationList.h"

// The product's component tree: its folders, file types, desktop entry and
// the help index that the IDE makes later.
class ConfigurationList : public InstallStandardInstallerConfigurationList
{
  Q_OBJECT

public:
  ConfigurationList();
};
