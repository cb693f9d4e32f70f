#pragma once

#include "InstallProgressPages.h"
#include "InstallWizardApplication.h"

class InstallStandardInstallerConfigurationList;

// The installer every product is built on: the standard pages, the page
// flow of Next, and the install, removal, modify, repair and upgrade runs
// that keep the record "IConf.xml" up to date.
class InstallStandardInstallerApplication : public InstallWizardApplication
{
  Q_OBJECT

public:
  enum StandardDialogId
  {
    WelcomeDialog = 1,
    UpgradeWelcomeDialog = 2,
    DestinationDialog = 3,
    ProgramFolderDialog = 4,
    AssociateFilesDialog = 5,
    EnvironmentDialog = 6,
    OptionalDialog = 7,
    ConfigurationDialog = 8,
    CustomSetupDialog = 9,
    MaintenanceDialog = 10,
    StartInstallDialog = 11,
    StartRemoveDialog = 12,
    StartModifyDialog = 13,
    StartRepairDialog = 14,
    StartUpgradeDialog = 15,
    ProgressDialog = 16,
    CompleteDialog = 17,
    FailedDialog = 18,
    HelpDialog = 19,
    AgreementDialog = 20
  };

  InstallStandardInstallerApplication(const QStringList &arguments, QWidget *frame, InstallWizard *wizard,
                                      InstallStandardInstallerConfigurationList *list, bool rootRequired,
                                      const QString &agreement, const QString &launchLabel,
                                      const QString &launchCommand, const QString &releaseNotes);

  InstallStandardInstallerConfigurationList *standardList() const { return list_; }

  void showProgress(InstallProgressDialog::Mode mode);
  void showComplete(const QString &message);
  void showFailed(const QString &message);
  bool installProduct();
  bool removeProduct();
  // The files the tree's archive items record, with the record and the
  // uninstaller, relative to the installation folder.
  QStringList productFileNames(const QString &destination) const;
  bool upgradeProduct();
  bool repairProduct();
  bool modifyProduct();
  void storeInstallerSettings();

protected:
  void start() override;
  int terminationRisk(InstallWizardDialog *page) override;
  void help(InstallWizardDialog *page) override;
  void next(InstallWizardDialog *page) override;
  virtual int mapDialogId(int id, Mode mode) { Q_UNUSED(mode) return id; }

private:
  void nextInstalling(int id);
  // Puts the product in again in place of the installed one: the old files
  // are moved aside, the new ones installed, and only when that succeeded
  // the old ones are removed; otherwise everything goes back as it was.
  bool replaceProduct(InstallProgressDialog::Mode progress, const QString &done, const QString &failed);
  // A run worked when no component failed.
  bool runTree(bool install);
  void rollBackInstallation();
  void saveRecord();

  InstallStandardInstallerConfigurationList *list_;
  bool recordPending_ = false;
};
