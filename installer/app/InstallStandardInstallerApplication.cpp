#include "InstallStandardInstallerApplication.h"

#include "InstallCommandLine.h"
#include "InstallDesktopItems.h"
#include "InstallFileItems.h"
#include "InstallMedia.h"
#include "InstallPages.h"
#include "QTxProcess.h"
#include "InstallSettingItems.h"
#include "InstallStandardInstallerConfigurationList.h"
#include "InstallWizard.h"

#include "FileUtilities.h"
#include "Path.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <memory>

namespace {

// Runs a tree action; false when it stopped or any component failed.
class RunScope
{
public:
  explicit RunScope(InstallWizardApplication *application) : application_(application)
  {
    requestInstallCancel(false);
  }
  ~RunScope() { requestInstallCancel(false); }

private:
  InstallWizardApplication *application_;
};

QString relativeTo(const QString &base, const QString &path)
{
  return QDir(base).relativeFilePath(path);
}

// Moves what is left below from into to where to has nothing, then removes
// the folders emptied.
void moveLeftoversBack(const QString &from, const QString &to)
{
  QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  QStringList files;
  while (it.hasNext())
    files.append(it.next());
  for (const QString &file : files) {
    const QString target = to + QLatin1Char('/') + relativeTo(from, file);
    const QFileInfo info(target);
    if (info.exists() || info.isSymLink())
      continue;
    QDir().mkpath(info.absolutePath());
    QFile::rename(file, target);
  }
  QDirIterator dirs(from, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  QStringList folders;
  while (dirs.hasNext())
    folders.append(dirs.next());
  std::sort(folders.begin(), folders.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
  for (const QString &folder : folders)
    QDir().rmdir(folder);
  QDir().rmdir(from);
}

// The names the package archive and Qt give the temporaries a file is
// written through: found after a run only when that run was killed.
bool isInterruptedTemporary(const QString &fileName)
{
  static const QRegularExpression pattern(
      QStringLiteral("^(\\.pkg[A-Za-z0-9]{8}|.+\\.tmp[A-Za-z0-9]{8}|qt_temp\\.[A-Za-z0-9]{6})$"));
  return pattern.match(fileName).hasMatch();
}

void removeInterruptedTemporaries(const QString &folder)
{
  if (!QFileInfo(folder).isDir() || QFileInfo(folder).isSymLink())
    return;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  QStringList found;
  while (it.hasNext()) {
    const QString path = it.next();
    if (!it.fileInfo().isSymLink() && isInterruptedTemporary(it.fileName()))
      found.append(path);
  }
  for (const QString &path : found)
    QFile::remove(path);
}

// The folders runs set the installation aside in: "<folder>.previous" and
// "<folder>.previous-<n>".
QStringList asideFolders(const QString &destination)
{
  const QFileInfo base(destination);
  const QString prefix = base.fileName() + QStringLiteral(".previous");
  static const QRegularExpression number(QStringLiteral("^-[0-9]+$"));
  QStringList found;
  for (const QFileInfo &entry : base.absoluteDir().entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
    if (entry.isSymLink() || !entry.fileName().startsWith(prefix))
      continue;
    const QString rest = entry.fileName().mid(prefix.size());
    if (rest.isEmpty() || number.match(rest).hasMatch())
      found.append(entry.absoluteFilePath());
  }
  return found;
}

// What interrupted runs left beside and inside the installation: a folder
// set aside loses the product's files (the names given, relative to the
// installation), its other files (the user's) come back where the
// installation has nothing, and the temporaries of unfinished copies go.
void finishInterruptedRuns(const QString &destination, const QStringList &productNames)
{
  for (const QString &aside : asideFolders(destination)) {
    for (const QString &name : productNames)
      if (!name.isEmpty() && name != QLatin1String("..") && !name.startsWith(QLatin1String("../")))
        QFile::remove(aside + QLatin1Char('/') + name);
    removeInterruptedTemporaries(aside);
    moveLeftoversBack(aside, destination);
  }
  removeInterruptedTemporaries(destination);
}

// The folder a new version is written to before it takes the installed
// one's place.  Whatever is found there is what a killed run wrote.
QString unfinishedTree(const QString &destination)
{
  return destination + QStringLiteral(".installing");
}

// Puts back what a run killed in the middle of its swap left (the installed
// version set aside, nothing in its place) and removes the unfinished new
// tree of a killed run.
void recoverInterruptedReplacement(const QString &destination)
{
  const QString aside = destination + QStringLiteral(".previous");
  if (!QFileInfo::exists(destination) && !QFileInfo(destination).isSymLink() && QFileInfo(aside).isDir() &&
      !QFileInfo(aside).isSymLink())
    QDir().rename(aside, destination);
  const QFileInfo unfinished(unfinishedTree(destination));
  if (unfinished.isSymLink())
    QFile::remove(unfinished.filePath());
  else if (unfinished.isDir())
    QDir(unfinished.filePath()).removeRecursively();
}

// A settings file that a removal emptied goes, with its folder when that is
// left empty.
void removeEmptySettingsFile()
{
  QString file;
  {
    QSettings settings;
    settings.sync();
    if (!settings.allKeys().isEmpty())
      return;
    file = settings.fileName();
  }
  const QFileInfo info(file);
  if (info.isFile() && !info.isSymLink() && info.size() == 0) {
    QFile::remove(file);
    QDir().rmdir(info.absolutePath());
  }
}

// The desktop folders made for a per-user installation go when its removal
// leaves them empty, up to the data folder itself.
void removeEmptyDesktopFolders()
{
  const QString data = QDir::cleanPath(freeDesktopDataDirectory());
  if (data != QDir::cleanPath(userModeApplicationDirectory()))
    return;
  // The file types' database is brought up to date before its emptied
  // packages folder goes (the update queued for the end of the run would
  // find no packages folder and leave the removed types' files).
  const QString packages = data + QStringLiteral("/mime/packages");
  if (QFileInfo(packages).isDir() && QDir(packages).isEmpty())
    runProcess({QStringLiteral("update-mime-database"), data + QStringLiteral("/mime")}, true);
  for (const char *folder : {"/applications", "/mime/packages", "/icons/hicolor/256x256/mimetypes"}) {
    QString path = data + QString::fromLatin1(folder);
    while (path.size() > data.size() && path.startsWith(data + QLatin1Char('/')) && QDir().rmdir(path))
      path = QFileInfo(path).absolutePath();
  }
}

} // namespace

QStringList InstallStandardInstallerApplication::productFileNames(const QString &destination) const
{
  QStringList names;
  QList<InstallConfigurationItem *> archives;
  list_->findItems("InstallArchiveConfigurationItem", archives);
  for (InstallConfigurationItem *item : archives) {
    auto *archive = static_cast<InstallArchiveConfigurationItem *>(item);
    const QString folder = QDir::cleanPath(QFileInfo(archive->destinationPath()).absoluteFilePath());
    for (const QString &name : archive->files())
      if (InstallMedia::isContainedName(name))
        names.append(relativeTo(destination, folder + QLatin1Char('/') + name));
  }
  names.append(relativeTo(destination, expandInstallMacros(configurationFilePath)));
  names.append(relativeTo(destination, expandInstallMacros(QStringLiteral("$(InstallerDir)/uninstall"))));
  return names;
}

InstallStandardInstallerApplication::InstallStandardInstallerApplication(
    const QStringList &arguments, QWidget *frame, InstallWizard *wizard,
    InstallStandardInstallerConfigurationList *list, bool rootRequired, const QString &agreement,
    const QString &launchLabel, const QString &launchCommand, const QString &releaseNotes)
    : InstallWizardApplication(arguments, frame, wizard, list, rootRequired), list_(list)
{
  if (!isReady())
    return;
  const QString welcome = QStringLiteral("Welcome to the installer for $(Product).<p>");
  wizard->addDialog(
      new InstallTextDialog(this, QStringLiteral("Welcome"), QString(),
                            welcome + QStringLiteral("The installer will allow you to install, modify, repair or "
                                                     "remove $(Product). To continue, click Next."),
                            InstallWizardDialog::BackDisabled),
      WelcomeDialog);
  wizard->addDialog(new InstallTextDialog(this, QStringLiteral("Welcome"), QString(),
                                          welcome + QStringLiteral("The installer will upgrade your existing "
                                                                   "installation of $(Product). To continue, click "
                                                                   "Next."),
                                          InstallWizardDialog::BackDisabled),
                    UpgradeWelcomeDialog);
  wizard->addDialog(new InstallChooseDestinationDialog(this), DestinationDialog);
  wizard->addDialog(new InstallProgramFolderDialog(this), ProgramFolderDialog);
  wizard->addDialog(new InstallAssociateFilesDialog(this), AssociateFilesDialog);
  wizard->addDialog(new InstallEnvironmentVariablesDialog(this), EnvironmentDialog);
  wizard->addDialog(new InstallOptionalDialog(this), OptionalDialog);
  wizard->addDialog(new InstallConfigurationDialog(this), ConfigurationDialog);
  wizard->addDialog(new InstallCustomSetupDialog(this), CustomSetupDialog);
  wizard->addDialog(new InstallTextDialog(this, QStringLiteral("Start Installation"), QString(),
                                          QStringLiteral("To start installation of $(Product), click Install."), 0,
                                          QStringLiteral("&Install")),
                    StartInstallDialog);
  wizard->addDialog(new InstallTextDialog(this, QStringLiteral("Start Removal"), QString(),
                                          QStringLiteral("To start removal of $(Product), click Remove."),
                                          InstallWizardDialog::BackDisabled, QStringLiteral("&Remove")),
                    StartRemoveDialog);
  wizard->addDialog(new InstallTextDialog(this, QStringLiteral("Start Modify"), QString(),
                                          QStringLiteral("To start modification of $(Product) $(Version) "
                                                         "installation, click Modify."),
                                          0, QStringLiteral("&Modify")),
                    StartModifyDialog);
  wizard->addDialog(new InstallTextDialog(this, QStringLiteral("Start Repair"), QString(),
                                          QStringLiteral("To start repair of $(Product) $(Version) installation, "
                                                         "click Repair."),
                                          0, QStringLiteral("&Repair")),
                    StartRepairDialog);
  wizard->addDialog(new InstallTextDialog(this, QStringLiteral("Start Upgrade"), QString(),
                                          QStringLiteral("To start upgrade of $(Product), click Upgrade."), 0,
                                          QStringLiteral("&Upgrade")),
                    StartUpgradeDialog);
  wizard->addDialog(new InstallProgressDialog(this, QStringLiteral("Installing"), QString()), ProgressDialog);
  wizard->addDialog(new InstallFinishedDialog(this, launchLabel, launchCommand, releaseNotes), CompleteDialog);
  wizard->addDialog(new InstallTextDialog(this, QStringLiteral("Installation Failed"), QString(), QString(),
                                          InstallWizardDialog::BackDisabled | InstallWizardDialog::CancelDisabled,
                                          QStringLiteral("&Finish")),
                    FailedDialog);
  wizard->addDialog(new InstallHelpDialog(this), HelpDialog);
  if (!agreement.isEmpty())
    wizard->addDialog(new InstallLicenseAgreementDialog(this, agreement), AgreementDialog);
}

void InstallStandardInstallerApplication::start()
{
  switch (mode()) {
  case Minimal:
  case Typical:
  case Full:
  case Custom:
    wizard()->showDialog(WelcomeDialog);
    return;
  default:
    break;
  }
  InstallSettingKeyConfigurationItem *settings = list_->installerSettings();
  QString destination = settings->readSettingValue(QStringLiteral("DestDir"), QString());
  if (destination.isEmpty()) {
    destination = QFileDialog::getExistingDirectory(
        nullptr, expandInstallMacros(QStringLiteral("Please locate $(Product) folder.\n")),
        expandInstallMacros(QStringLiteral("$(DestDir)")), QFileDialog::ShowDirsOnly);
    if (destination.isEmpty())
      throw InstallException(expandInstallMacros(QStringLiteral("$(Product) folder not located")));
  }
  setInstallMacroText(QStringLiteral("DestDir"), destination);
  recoverInterruptedReplacement(QDir::cleanPath(QFileInfo(destination).absoluteFilePath()));
  if (mode() == Modify || mode() == Repair) {
    const QString source = settings->readSettingValue(QStringLiteral("SrcDir"), QString());
    // A repair or modify started from the installed uninstaller takes the
    // files from where the product was installed from.
    if (!source.isEmpty() && commandLine().dataFile.isEmpty())
      setInstallMacroText(QStringLiteral("SrcDir"), source);
  }
  setInstallMacroText(QStringLiteral("ProgramFolderDir"),
                      settings->readSettingValue(QStringLiteral("ProgramFolderDir"), QString()));
  if (QFileInfo::exists(expandInstallMacros(configurationFilePath)))
    list_->loadConfiguration(configurationFilePath);
  showProgress(InstallProgressDialog::Checking);
  if (!list_->checkInstalled())
    throw InstallException(QStringLiteral("Cannot check installation configuration"));
  list_->checkWillInstall();
  // The check's progress is no page to go back to.
  clearPageHistory();
  switch (mode()) {
  case Upgrade:
    wizard()->showDialog(UpgradeWelcomeDialog);
    break;
  case Modify:
    if (auto *custom = qobject_cast<InstallCustomSetupDialog *>(wizard()->dialog(CustomSetupDialog)))
      custom->update();
    wizard()->showDialog(CustomSetupDialog);
    break;
  case Repair:
    wizard()->showDialog(StartRepairDialog);
    break;
  default:
    setMode(Remove);
    wizard()->showDialog(StartRemoveDialog);
    break;
  }
}

int InstallStandardInstallerApplication::terminationRisk(InstallWizardDialog *page)
{
  switch (wizard()->dialogId(page)) {
  case ProgressDialog:
    return 1;
  case CompleteDialog:
  case FailedDialog:
    return 2;
  default:
    return 0;
  }
}

void InstallStandardInstallerApplication::help(InstallWizardDialog *)
{
  wizard()->showDialog(HelpDialog);
}

void InstallStandardInstallerApplication::next(InstallWizardDialog *page)
{
  const int id = mapDialogId(wizard()->dialogId(page), mode());
  const bool run = id == StartInstallDialog || id == StartModifyDialog || id == StartRepairDialog ||
                   id == StartUpgradeDialog;
  if (run)
    recordPending_ = true;
  try {
    if (run && mode() != Remove) {
      // Damaged media are found before the first file is written, and the
      // installed version stays as it was.
      // Without media the run fails where the files are wanted, as before.
      InstallMedia *media = nullptr;
      try {
        media = installMedia();
      } catch (const InstallException &) {
      }
      if (media) {
        try {
          media->verify();
        } catch (const InstallException &) {
          recordPending_ = false;
          throw;
        }
      }
    }
    if (id == CompleteDialog || id == FailedDialog) {
      if (id == CompleteDialog) {
        if (mode() != Remove && mode() != Modify && mode() != Repair)
          if (auto *complete = qobject_cast<InstallFinishedDialog *>(wizard()->dialog(CompleteDialog)))
            complete->runFinishActions();
        setExitState(mode() == Remove ? 2 : 1);
      } else {
        setExitState(0);
      }
      shutdown();
    }
    switch (mode()) {
    case Minimal:
    case Typical:
    case Full:
    case Custom:
      nextInstalling(id);
      break;
    case Upgrade:
      if (id == UpgradeWelcomeDialog) {
        if (wizard()->dialog(AgreementDialog)) {
          wizard()->showDialog(AgreementDialog);
          break;
        }
      }
      if (id == UpgradeWelcomeDialog || id == AgreementDialog) {
        auto *agreement = qobject_cast<InstallLicenseAgreementDialog *>(wizard()->dialog(AgreementDialog));
        if (agreement && !agreement->accepted())
          throw InstallException(QStringLiteral("License agreement not accepted"));
        wizard()->showDialog(StartUpgradeDialog);
      } else if (id == StartUpgradeDialog) {
        upgradeProduct();
      }
      break;
    case Remove:
      if (id == MaintenanceDialog)
        wizard()->showDialog(StartRemoveDialog);
      else if (id == StartRemoveDialog)
        removeProduct();
      break;
    case Modify:
      if (id == CustomSetupDialog || id == MaintenanceDialog)
        wizard()->showDialog(StartModifyDialog);
      else if (id == StartModifyDialog)
        modifyProduct();
      break;
    case Repair:
      if (id == MaintenanceDialog)
        wizard()->showDialog(StartRepairDialog);
      else if (id == StartRepairDialog)
        repairProduct();
      break;
    }
  } catch (const InstallException &error) {
    showFailed(error.message);
  } catch (const InstallUserCancelException &) {
    switch (mode()) {
    case Modify:
      showFailed(QStringLiteral("Modify has been cancelled by user."));
      break;
    case Repair:
      showFailed(QStringLiteral("Repair has been cancelled by user."));
      break;
    case Remove:
      showFailed(QStringLiteral("Uninstall has been cancelled by user."));
      break;
    case Upgrade:
      showFailed(QStringLiteral("Upgrade has been cancelled by user."));
      break;
    default:
      showFailed(QStringLiteral("Installation has been cancelled by user."));
      break;
    }
  } catch (const InstallShutdownException &) {
    if (recordPending_)
      saveRecord();
    throw;
  }
  if (run)
    saveRecord();
}

void InstallStandardInstallerApplication::saveRecord()
{
  if (!recordPending_)
    return;
  recordPending_ = false;
  list_->saveConfiguration(configurationFilePath);
}

void InstallStandardInstallerApplication::nextInstalling(int id)
{
  auto *agreement = qobject_cast<InstallLicenseAgreementDialog *>(wizard()->dialog(AgreementDialog));
  auto rowsOf = [this](int page) {
    auto *checks = qobject_cast<InstallCheckBoxDialog *>(wizard()->dialog(page));
    return checks ? checks->count() : 0;
  };
  switch (id) {
  case WelcomeDialog:
    if (agreement) {
      wizard()->showDialog(AgreementDialog);
      return;
    }
    [[fallthrough]];
  case AgreementDialog:
    if (agreement && !agreement->accepted())
      throw InstallException(QStringLiteral("License agreement not accepted"));
    wizard()->showDialog(DestinationDialog);
    return;
  case DestinationDialog:
    if (list_->hasTypicalOrFullItem()) {
      wizard()->showDialog(ConfigurationDialog);
      return;
    }
    [[fallthrough]];
  case ConfigurationDialog:
    if (mode() == Custom) {
      wizard()->showDialog(CustomSetupDialog);
      return;
    }
    [[fallthrough]];
  case CustomSetupDialog:
    if (rowsOf(EnvironmentDialog) > 0) {
      wizard()->showDialog(EnvironmentDialog);
      return;
    }
    [[fallthrough]];
  case EnvironmentDialog:
    if (rowsOf(OptionalDialog) > 0) {
      wizard()->showDialog(OptionalDialog);
      return;
    }
    [[fallthrough]];
  case OptionalDialog:
    wizard()->showDialog(StartInstallDialog);
    return;
  case StartInstallDialog:
    installProduct();
    return;
  default:
    return;
  }
}

void InstallStandardInstallerApplication::showProgress(InstallProgressDialog::Mode progress)
{
  if (auto *page = qobject_cast<InstallProgressDialog *>(wizard()->dialog(ProgressDialog))) {
    page->setMode(progress);
    wizard()->showDialog(page);
  }
  QCoreApplication::processEvents();
}

namespace {

void fillLastPage(InstallWizardDialog *page, InstallApplication::Mode mode, bool complete, const QString &message)
{
  auto *text = qobject_cast<InstallTextDialog *>(page);
  if (!text)
    return;
  QString title;
  switch (mode) {
  case InstallApplication::Modify:
    title = complete ? QStringLiteral("Modify Complete") : QStringLiteral("Modify Failed");
    break;
  case InstallApplication::Repair:
    title = complete ? QStringLiteral("Repair Complete") : QStringLiteral("Repair Failed");
    break;
  case InstallApplication::Remove:
    title = complete ? QStringLiteral("Uninstall Complete") : QStringLiteral("Uninstall Failed");
    break;
  case InstallApplication::Upgrade:
    title = complete ? QStringLiteral("Upgrade Complete") : QStringLiteral("Upgrade Failed");
    break;
  default:
    title = complete ? QStringLiteral("Installation Complete") : QStringLiteral("Installation Failed");
    break;
  }
  text->setTitle(title, QString());
  text->setText(expandInstallMacros(message) + QStringLiteral("<p>Click Finish to terminate the installer."));
}

} // namespace

void InstallStandardInstallerApplication::showComplete(const QString &message)
{
  InstallWizardDialog *page = wizard()->dialog(CompleteDialog);
  if (!page)
    return;
  fillLastPage(page, mode(), true, message);
  setRunSucceeded(true);
  wizard()->showDialog(page);
  runQueuedCommands();
}

void InstallStandardInstallerApplication::showFailed(const QString &message)
{
  InstallWizardDialog *page = wizard()->dialog(FailedDialog);
  setRunSucceeded(false);
  if (!page)
    return;
  fillLastPage(page, mode(), false, message);
  wizard()->showDialog(page);
  runQueuedCommands();
}

void InstallStandardInstallerApplication::storeInstallerSettings()
{
  InstallSettingKeyConfigurationItem *settings = list_->installerSettings();
  settings->writeSettingValue(QStringLiteral("DestDir"), QStringLiteral("$(DestDir)"));
  settings->writeSettingValue(QStringLiteral("SrcDir"), QStringLiteral("$(SrcDir)"));
  settings->writeSettingValue(QStringLiteral("ProgramFolderDir"), QStringLiteral("$(ProgramFolderDir)"));
}

namespace {

// While a run installs, its record is rewritten before each step that
// writes: a run killed part-way leaves a record of all it wrote.
class JournalScope
{
public:
  explicit JournalScope(InstallConfigurationItem *list)
  {
    setInstallJournal([list] {
      const QString record = expandInstallMacros(configurationFilePath);
      QDir().mkpath(QFileInfo(record).absolutePath());
      list->saveConfiguration(configurationFilePath);
    });
  }
  ~JournalScope() { setInstallJournal(nullptr); }
  JournalScope(const JournalScope &) = delete;
  JournalScope &operator=(const JournalScope &) = delete;
};

} // namespace

bool InstallStandardInstallerApplication::runTree(bool install)
{
  RunScope scope(this);
  std::unique_ptr<JournalScope> journal;
  if (install)
    journal = std::make_unique<JournalScope>(list_);
  setRunInProgress(true);
  list_->clearFailures();
  bool ok = false;
  try {
    ok = install ? list_->install() : list_->uninstall();
  } catch (...) {
    setRunInProgress(false);
    throw;
  }
  setRunInProgress(false);
  return ok && list_->failures() == 0;
}

void InstallStandardInstallerApplication::rollBackInstallation()
{
  // Whatever this run put on the machine goes again: the items it worked on
  // (also the one that failed half way) are taken out as a removal would.
  const Mode kept = mode();
  QList<InstallConfigurationItem *> items;
  list_->findItems("InstallConfigurationItem", items);
  for (InstallConfigurationItem *item : items)
    if (item->willInstall() && item->installedState() == InstallConfigurationItem::notInstalled)
      item->setInstalled(InstallConfigurationItem::partiallyInstalled);
  setMode(Remove);
  auto *progress = qobject_cast<InstallProgressDialog *>(wizard()->dialog(ProgressDialog));
  if (progress)
    progress->setConfigurationPrefix(QStringLiteral("Removing "));
  try {
    requestInstallCancel(false);
    list_->uninstall();
  } catch (...) {
  }
  setMode(kept);
  recordPending_ = false;
}

bool InstallStandardInstallerApplication::installProduct()
{
  showProgress(InstallProgressDialog::Installing);
  auto *progress = qobject_cast<InstallProgressDialog *>(wizard()->dialog(ProgressDialog));
  bool ok = false;
  try {
    storeInstallerSettings();
    if (progress)
      progress->setConfigurationPrefix(QStringLiteral("Installing "));
    ok = runTree(true);
  } catch (const InstallUserCancelException &) {
    rollBackInstallation();
    throw;
  } catch (const InstallException &) {
    rollBackInstallation();
    throw;
  }
  if (ok) {
    const QString destination =
        QDir::cleanPath(QFileInfo(installMacroText(QStringLiteral("DestDir"))).absoluteFilePath());
    finishInterruptedRuns(destination, productFileNames(destination));
    showComplete(QStringLiteral("$(Product) $(Version) has now been installed."));
    return true;
  }
  rollBackInstallation();
  showFailed(QStringLiteral("$(Product) $(Version) has not been installed."));
  return false;
}

bool InstallStandardInstallerApplication::removeProduct()
{
  showProgress(InstallProgressDialog::Removing);
  if (auto *progress = qobject_cast<InstallProgressDialog *>(wizard()->dialog(ProgressDialog)))
    progress->setConfigurationPrefix(QStringLiteral("Removing "));
  const QString destination =
      QDir::cleanPath(QFileInfo(installMacroText(QStringLiteral("DestDir"))).absoluteFilePath());
  const QStringList names = productFileNames(destination);
  // The temporaries of a killed run's unfinished copies go first: the
  // folders they are in are then emptied, and removed, with the rest.
  removeInterruptedTemporaries(destination);
  if (runTree(false)) {
    finishInterruptedRuns(destination, names);
    // What came back from a folder set aside is the user's; folders the
    // removal emptied go.
    QDir().rmdir(destination);
    removeEmptySettingsFile();
    removeEmptyDesktopFolders();
    showComplete(QStringLiteral("$(Product) $(Version) had now been uninstalled."));
    return true;
  }
  showFailed(QStringLiteral("$(Product) $(Version) has not been uninstalled."));
  return false;
}

bool InstallStandardInstallerApplication::modifyProduct()
{
  auto *progress = qobject_cast<InstallProgressDialog *>(wizard()->dialog(ProgressDialog));
  showProgress(InstallProgressDialog::Removing);
  if (progress)
    progress->setConfigurationPrefix(QStringLiteral("Removing "));
  bool ok = runTree(false);
  if (ok) {
    showProgress(InstallProgressDialog::Installing);
    if (progress)
      progress->setConfigurationPrefix(QStringLiteral("Installing "));
    ok = runTree(true);
  }
  if (ok)
    showComplete(QStringLiteral("The $(Product) $(Version) installation has now been modified."));
  else
    showFailed(QStringLiteral("$(Product) $(Version) has not been modified successfully."));
  return ok;
}

bool InstallStandardInstallerApplication::upgradeProduct()
{
  return replaceProduct(InstallProgressDialog::Upgrading, QStringLiteral("$(Product) $(Version) has now been upgraded."),
                        QStringLiteral("$(Product) $(Version) has not been upgraded."));
}

bool InstallStandardInstallerApplication::repairProduct()
{
  return replaceProduct(InstallProgressDialog::Repairing, QStringLiteral("$(Product) $(Version) has now been repaired."),
                        QStringLiteral("$(Product) $(Version) has not been repaired."));
}

bool InstallStandardInstallerApplication::replaceProduct(InstallProgressDialog::Mode progressMode,
                                                         const QString &done, const QString &failed)
{
  showProgress(progressMode);
  auto *progress = qobject_cast<InstallProgressDialog *>(wizard()->dialog(ProgressDialog));
  const QString destination = QDir::cleanPath(QFileInfo(installMacroText(QStringLiteral("DestDir"))).absoluteFilePath());
  // The files the old installation recorded, relative to its folder.
  QStringList recorded;
  QList<InstallConfigurationItem *> archives;
  list_->findItems("InstallArchiveConfigurationItem", archives);
  for (InstallConfigurationItem *item : archives) {
    auto *archive = static_cast<InstallArchiveConfigurationItem *>(item);
    const QString folder = QDir::cleanPath(QFileInfo(archive->destinationPath()).absoluteFilePath());
    for (const QString &name : archive->files())
      if (InstallMedia::isContainedName(name))
        recorded.append(relativeTo(destination, folder + QLatin1Char('/') + name));
  }
  InstallSettingKeyConfigurationItem *settings = list_->installerSettings();
  const QString oldSource = settings->readSettingValue(QStringLiteral("SrcDir"), QString());
  const QString oldFolder = settings->readSettingValue(QStringLiteral("ProgramFolderDir"), QString());

  QString aside = destination + QStringLiteral(".previous");
  for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
    aside = destination + QStringLiteral(".previous-%1").arg(n);
  recoverInterruptedReplacement(destination);
  const QString staging = unfinishedTree(destination);

  // First the new version's files, written beside the installed version,
  // which stays as it is until they are all there; the other items (the
  // desktop entry, the settings) wait until the new files are in place.
  QList<InstallConfigurationItem *> items;
  list_->findItems("InstallConfigurationItem", items);
  auto writesFiles = [](InstallConfigurationItem *item) {
    return qobject_cast<InstallArchiveConfigurationItem *>(item) || qobject_cast<InstallFilesConfigurationItem *>(item);
  };
  list_->setInstalled(InstallConfigurationItem::notInstalled, true);
  for (InstallConfigurationItem *item : items)
    if (!writesFiles(item))
      item->setInstalled(InstallConfigurationItem::fullyInstalled);
  bool ok = false;
  bool cancelled = false;
  bool swapped = false;
  QString message = failed;
  try {
    if (progress)
      progress->setConfigurationPrefix(QStringLiteral("Installing "));
    setInstallMacroText(QStringLiteral("DestDir"), staging);
    try {
      ok = runTree(true);
    } catch (...) {
      setInstallMacroText(QStringLiteral("DestDir"), destination);
      throw;
    }
    setInstallMacroText(QStringLiteral("DestDir"), destination);
    // The new version whole takes the installed one's place, by renames.
    if (ok) {
      checkInstallCancel();
      if (QFileInfo::exists(destination) && !QDir().rename(destination, aside))
        throw InstallException(expandInstallMacros(
            QStringLiteral("Cannot move the installed files of $(Product) $(Version) aside")));
      if (!QDir().rename(staging, destination)) {
        QDir().rename(aside, destination);
        throw InstallException(
            expandInstallMacros(QStringLiteral("Cannot put the new files of $(Product) $(Version) in place")));
      }
      swapped = true;
      for (InstallConfigurationItem *item : items)
        if (!writesFiles(item))
          item->setInstalled(InstallConfigurationItem::notInstalled);
      storeInstallerSettings();
      ok = runTree(true);
    }
  } catch (const InstallUserCancelException &) {
    cancelled = true;
    ok = false;
  } catch (const InstallException &error) {
    message = error.message;
    ok = false;
  }
  if (ok) {
    // The new installation is complete: the old product files go (those of
    // this set-aside folder and of any an interrupted run left), files the
    // user made there come back.
    finishInterruptedRuns(destination, recorded + productFileNames(destination));
    showComplete(done);
    return true;
  }
  if (!swapped) {
    // The installed version was never touched: only the new files go.
    QDir(staging).removeRecursively();
  }
  // Back as it was: what the run wrote goes, the old folder returns with its
  // record, and the settings get their old values.
  if (swapped && QFileInfo::exists(aside)) {
    QDir(destination).removeRecursively();
    QDir().rename(aside, destination);
  }
  list_->setInstalled(InstallConfigurationItem::notInstalled, true);
  if (QFileInfo::exists(expandInstallMacros(configurationFilePath)))
    list_->loadConfiguration(configurationFilePath);
  try {
    requestInstallCancel(false);
    list_->checkInstalled();
    settings->writeSettingValue(QStringLiteral("SrcDir"), oldSource);
    settings->writeSettingValue(QStringLiteral("ProgramFolderDir"), oldFolder);
  } catch (...) {
  }
  recordPending_ = false;
  if (cancelled)
    throw InstallUserCancelException();
  showFailed(message);
  return false;
}
