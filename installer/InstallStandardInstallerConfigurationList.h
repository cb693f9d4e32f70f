#pragma once

#include "InstallConfigurationItem.h"

class InstallSettingKeyConfigurationItem;

// The record of what is installed: "$(InstallerDir)/IConf.xml".
extern QString configurationFilePath;

// The top of every product's tree: the installer kept as the product's
// uninstaller, the removal of the record, and the settings key that
// remembers where the product went.
class InstallStandardInstallerConfigurationList : public InstallConfigurationList
{
  Q_OBJECT

public:
  InstallStandardInstallerConfigurationList();

  InstallSettingKeyConfigurationItem *installerSettings() const { return settings_; }

private:
  InstallSettingKeyConfigurationItem *settings_;
};
