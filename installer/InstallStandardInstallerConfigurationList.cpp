#include "InstallStandardInstallerConfigurationList.h"

#include "InstallFileItems.h"
#include "InstallSettingItems.h"

QString configurationFilePath = QStringLiteral("$(InstallerDir)/IConf.xml");

namespace {

const FileEntry installerFiles[] = {
    {"$(SrcDir)/Setup", "$(InstallerDir)/uninstall", 0},
    {nullptr, nullptr, 0},
};

} // namespace

InstallStandardInstallerConfigurationList::InstallStandardInstallerConfigurationList()
{
  new InstallFilesConfigurationItem(installerFiles, this, QStringLiteral("Installer"), QString(), 0, false, -1);
  auto *remover = new InstallFileRemovalConfigurationItem(this, QStringLiteral("System File Remover"), QString(), 0,
                                                          false);
  remover->addRemovalPath(QStringLiteral("$(InstallerDir)/IConf.xml"));
  settings_ = new InstallSettingKeyConfigurationItem(QStringLiteral("$(ProductRegKey)/Installer/$(Version)"), this,
                                                     QStringLiteral("Installer Settings"), QString(), 0, false);
  settings_->addSettingName(QStringLiteral("DestDir"));
  settings_->addSettingName(QStringLiteral("SrcDir"));
  settings_->addSettingName(QStringLiteral("ProgramFolderDir"));
}
