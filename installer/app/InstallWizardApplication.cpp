#include "InstallWizardApplication.h"

#include "InstallCheckMessageBox.h"
#include "InstallDesktopItems.h"
#include "InstallMainWindow.h"
#include "InstallMedia.h"
#include "InstallSettingItems.h"
#include "InstallStandardInstallerConfigurationList.h"
#include "InstallWidgets.h"
#include "InstallWizard.h"
#include "InstallWizardDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QSocketNotifier>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// SIGTERM is handed to the event loop through a pipe; the handler also
// asks a run in progress to stop at its next step, in case the loop is
// not reached before then.
int terminationPipe[2] = {-1, -1};
// What SIGTERM did before the installer took it, given back when the
// installer ends; the number of installers taking it meanwhile.
struct sigaction previousTermination;
int terminationWatchers = 0;

void terminationSignalHandler(int)
{
  requestInstallCancel(true);
  const char byte = 1;
  const ssize_t written = ::write(terminationPipe[1], &byte, 1);
  (void)written;
}

} // namespace

InstallWizardApplication::InstallWizardApplication(const QStringList &arguments, QWidget *frame,
                                                   InstallWizard *wizard, InstallConfigurationList *list,
                                                   bool rootRequired)
    : frame_(frame), wizard_(wizard)
{
  setConfigurationList(list);
  commandLine_ = InstallCommandLine::parse(arguments);
  if (!commandLine_.unknownOption.isEmpty()) {
    showInstallError(QStringLiteral("Unknown command line option: '") + commandLine_.unknownOption +
                     QLatin1Char('\''));
    return;
  }
  Mode requested = commandLine_.requestedMode(arguments.value(0));
  QString stored;
  if (auto *standard = qobject_cast<InstallStandardInstallerConfigurationList *>(list))
    stored = standard->installerSettings()->readSettingValue(QStringLiteral("DestDir"), QString());
  if (requested == Typical && !commandLine_.noUpgrade && !stored.isEmpty() && QFileInfo::exists(stored))
    requested = Upgrade;
  // A run on an existing installation takes the mode it was made with: its
  // record says so, the one beside this program (the installation's own
  // uninstaller) or the one of the installation the settings name.
  userMode_ = commandLine_.userMode;
  if (!userMode_ && requested != Typical)
    userMode_ = recordedUserMode(QFileInfo(arguments.value(0)).absolutePath() + QStringLiteral("/IConf.xml")) ||
                (!stored.isEmpty() && recordedUserMode(stored + QStringLiteral("/bin/IConf.xml")));
  setInstallUserMode(userMode_);
  if (userMode_) {
    setInstallMacro(QStringLiteral("OSAppDir"), userModeApplicationDirectory());
    // The desktop entry and the file types go to the user's data folder.
    const QString data = userModeApplicationDirectory();
    for (const char *folder : {"/applications", "/mime/packages", "/icons/hicolor/256x256/mimetypes"})
      QDir().mkpath(data + QString::fromLatin1(folder));
    setFreeDesktopDataDirectory(data);
    rootRequired = false;
  }
  if (rootRequired && geteuid() != 0) {
    showInstallError(QStringLiteral("The installer must be run as root"));
    return;
  }
  setMode(requested);
  try {
    if (!commandLine_.dataFile.isEmpty())
      setInstallMedia(std::make_unique<PackageArchiveInstallMedia>(commandLine_.dataFile, commandLine_.dataOffset));
    else
      setInstallMedia(std::make_unique<FileStoreInstallMedia>(QStringLiteral("$(SrcDir)")));
  } catch (const InstallException &error) {
    showInstallError(error.message);
    return;
  }
  connect(wizard_, &InstallWizard::cancelClicked, this,
          qOverload<InstallWizardDialog *>(&InstallWizardApplication::onCancelClicked));
  connect(wizard_, &InstallWizard::backClicked, this, &InstallWizardApplication::onBackClicked);
  connect(wizard_, &InstallWizard::nextClicked, this, &InstallWizardApplication::onNextClicked);
  connect(wizard_, &InstallWizard::helpClicked, this, &InstallWizardApplication::onHelpClicked);
  connect(wizard_, &InstallWizard::aboutToShow, this, &InstallWizardApplication::onAboutToShow);
  if (frame_)
    frame_->setFocusProxy(wizard_);
  if (auto *backdrop = qobject_cast<InstallMainWindow *>(frame)) {
    // Closing the backdrop is Cancel; activating it brings the wizard up.
    connect(backdrop, &InstallMainWindow::cancelClicked, this,
            qOverload<>(&InstallWizardApplication::onCancelClicked));
    connect(backdrop, &InstallMainWindow::focus, wizard_, [this] {
      wizard_->raise();
      wizard_->activateWindow();
    });
  }
  if (list)
    connect(this, &InstallApplication::modeChanged, list, &InstallConfigurationItem::checkWillInstall);
  watchTermination();
  ready_ = true;
}

void InstallWizardApplication::watchTermination()
{
  if (terminationPipe[0] < 0 && ::pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    terminationPipe[0] = terminationPipe[1] = -1;
    return;
  }
  auto *notifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, [this] {
    char bytes[16];
    while (::read(terminationPipe[0], bytes, sizeof bytes) > 0) {
    }
    onTerminateRequested();
  });
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = terminationSignalHandler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  if (terminationWatchers++ == 0)
    sigaction(SIGTERM, &action, &previousTermination);
  watchingTermination_ = true;
}

void InstallWizardApplication::onTerminateRequested()
{
  terminating_ = true;
  if (runInProgress_) {
    requestInstallCancel(true);
    return;
  }
  // A run that was asked to stop has put things back by the time it is
  // no longer in progress.
  requestInstallCancel(false);
  succeeded_ = false;
  ended_ = true;
  if (running_)
    QCoreApplication::exit(1);
}

InstallWizardApplication::~InstallWizardApplication()
{
  if (watchingTermination_ && --terminationWatchers == 0)
    sigaction(SIGTERM, &previousTermination, nullptr);
  delete wizard_;
  delete frame_.data();
}

template <typename Action> void InstallWizardApplication::guarded(Action action)
{
  if (ended_)
    return;
  try {
    action();
  } catch (const InstallShutdownException &) {
    endRun();
  } catch (const InstallUserCancelException &) {
    endRun();
  } catch (const InstallException &error) {
    showInstallError(error.message);
    endRun();
  }
}

void InstallWizardApplication::endRun()
{
  ended_ = true;
  if (running_)
    QCoreApplication::exit(0);
}

int InstallWizardApplication::run()
{
  if (!ready_)
    return 1;
  QWidget *main = frame_ ? frame_.data() : static_cast<QWidget *>(wizard_);
  if (frame_)
    frame_->showMaximized();
  main->setWindowIcon(QIcon(installerWindowIcon()));
  wizard_->setWindowIcon(QIcon(installerWindowIcon()));
  wizard_->show();
  guarded([this] { start(); });
  started_ = true;
  if (!ended_) {
    running_ = true;
    QApplication::exec();
    running_ = false;
  }
  wizard_->hide();
  if (frame_)
    frame_->hide();
  return succeeded_ ? 0 : 1;
}

void InstallWizardApplication::showInstallError(const QString &message)
{
  askUser(QStringLiteral("Installation Error"), message + QStringLiteral(".<p>Click OK to terminate installation"),
          CheckOK, CheckOK);
}

void InstallWizardApplication::quit()
{
  guarded([this] { shutdown(); });
}

void InstallWizardApplication::shutdown()
{
  throw InstallShutdownException();
}

void InstallWizardApplication::onHelpClicked(InstallWizardDialog *page)
{
  guarded([this, page] { help(page); });
}

void InstallWizardApplication::onBackClicked(InstallWizardDialog *page)
{
  guarded([this, page] { back(page); });
}

void InstallWizardApplication::onNextClicked(InstallWizardDialog *page)
{
  guarded([this, page] { next(page); });
  if (terminating_)
    onTerminateRequested();
}

void InstallWizardApplication::onCancelClicked(InstallWizardDialog *page)
{
  guarded([this, page] { cancel(page); });
}

void InstallWizardApplication::onCancelClicked()
{
  onCancelClicked(wizard_->currentDialog());
}

void InstallWizardApplication::onAboutToShow(InstallWizardDialog *page)
{
  history_.append(page);
  // Back leads somewhere only with a page before this one.
  wizard_->setBackAllowed(history_.size() >= 2);
}

void InstallWizardApplication::back(InstallWizardDialog *)
{
  if (history_.size() < 2)
    return;
  history_.removeLast();
  InstallWizardDialog *previous = history_.takeLast();
  wizard_->showDialog(previous);
}

void InstallWizardApplication::cancel(InstallWizardDialog *page)
{
  QString caption;
  QString sentence;
  switch (mode()) {
  case Repair:
    caption = QStringLiteral("The installation repair is not complete");
    sentence = QStringLiteral("Setup has not repaired $(Product).");
    break;
  case Remove:
    caption = QStringLiteral("The installation removal is not complete");
    sentence = QStringLiteral("Setup has not removed $(Product).");
    break;
  case Modify:
    caption = QStringLiteral("The installation modify is not complete");
    sentence = QStringLiteral("Setup has not modified $(Product).");
    break;
  default:
    caption = QStringLiteral("The installation is not complete");
    sentence = QStringLiteral("Setup has not installed $(Product).");
    break;
  }
  const int risk = terminationRisk(page);
  QString text;
  if (risk == 0)
    text = sentence + QStringLiteral("<p>Are you sure you want to terminate the installation?<p>Click Yes to "
                                     "terminate or No to continue.");
  else if (risk == 1)
    text = sentence + QStringLiteral("<p>If you terminate the installation now, $(Product) may not work "
                                     "properly.<p>Are you sure you want to terminate the installation?<p>Click "
                                     "Yes to terminate installation or No to continue.");
  else if (risk == 2)
    shutdown();
  else
    return;
  if (askUser(caption, text, CheckYes | CheckNo, CheckYes) != CheckYes)
    return;
  if (runInProgress_)
    requestInstallCancel(true);
  else
    shutdown();
}
