// The main window's package and help commands: the package manager run
// pre-set for installing, updating, reinstalling or removing, package
// files installed by hand, the update notices of the status bar, the help
// system with its windows and the dispatch of the help browser's links.

#include "GUIBuilder.h"
#include "TolmDockWindow.h"
#include "WidgetStrip.h"
#include "TolmWindow.h"

#include "Dashboard.h"
#include "DownloadManager.h"
#include "EditorFields.h"
#include "DownloadsWindow.h"
#include "EnvironmentSettings.h"
#include "HelpBrowser.h"
#include "HelpContentsItem.h"
#include "HelpContentsWindow.h"
#include "HelpLinks.h"
#include "HelpSystem.h"
#include "HelpView.h"
#include "HistoryManager.h"
#include "HostPlatform.h"
#include "PackageManagerDialog.h"
#include "PackageSystem.h"
#include "PackageSystemMessageBoxes.h"
#include "PackageUpdateIcon.h"
#include "ProductIdentity.h"
#include "ProjectSystem.h"
#include "TolmDialog.h"
#include "TolmMessageBox.h"
#include "WorkspaceWindows.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

namespace
{
std::function<int(PackageManagerDialog &)> &dialogRunner()
{
  static std::function<int(PackageManagerDialog &)> runner;
  return runner;
}

std::function<QStringList(QWidget *, const QString &)> &fileChooser()
{
  static std::function<QStringList(QWidget *, const QString &)> chooser;
  return chooser;
}

// Keeps the message boxes of a package system for as long as it lives.
class PackageUserInterfaceHolder : public QObject
{
public:
  PackageUserInterfaceHolder(QWidget *window, QObject *owner) : QObject(owner), boxes(window) {}
  PackageSystemMessageBoxes boxes;
};

QString settingText(const QString &key, const QString &fallback)
{
  return PackageSystem::setting(key, fallback);
}
}

void TolmWindow::setPackageDialogRunner(const std::function<int(PackageManagerDialog &)> &runner)
{
  dialogRunner() = runner;
}

void TolmWindow::setPackageFileChooser(const std::function<QStringList(QWidget *, const QString &)> &chooser)
{
  fileChooser() = chooser;
}

DownloadManager *TolmWindow::downloadManager()
{
  if (!downloadManager_)
    downloadManager_ = new DownloadManager(this);
  return downloadManager_;
}

PackageSystem *TolmWindow::packageSystem()
{
  if (packageSystem_)
    return packageSystem_;
  packageSystem_ = new PackageSystem(this);
  packageSystem_->setDownloadManager(downloadManager());
  // The questions and notes of the registry, owned with it.
  auto *holder = new PackageUserInterfaceHolder(this, packageSystem_);
  packageSystem_->setUserInterface(&holder->boxes);
  connect(packageSystem_, &PackageSystem::documentedFileInstalled, this, &TolmWindow::packageFileInstalled);
  connect(packageSystem_, &PackageSystem::packageRemoved, this, &TolmWindow::packageRemoved);
  connectSolutionPackageCheck();
  packageUpdateIcon_ = new PackageUpdateIcon(packageSystem_, [this] { updatePackages(); }, statusBar());
  releaseUpdateIcon_ = new ReleaseUpdateIcon([this](const QString &link) { focusURL(link); }, statusBar());
  statusBar()->addPermanentWidget(packageUpdateIcon_, 0);
  statusBar()->addPermanentWidget(releaseUpdateIcon_, 0);
  packageUpdateIcon_->hide();
  releaseUpdateIcon_->hide();
  return packageSystem_;
}

void TolmWindow::connectSolutionPackageCheck()
{
  // A solution that names packages it needs is checked as it opens.
  if (ProjectSystem *projects = ProjectSystem::instance())
    connect(projects, &ProjectSystem::solutionPackageDependencies, this, &TolmWindow::checkSolutionPackageDependencies,
            Qt::UniqueConnection);
}

void TolmWindow::startPackageSystem()
{
  connectSolutionPackageCheck();
  packageSystem()->setPackagesDirectory(
      settingText(QStringLiteral("Environment/Package/Destination Directory"), QStringLiteral("$(TolmUserDir)/packages")));
  // The release notice of the status bar and the dashboard.
  startReleaseUpdateCheck(this);
}

void TolmWindow::createHelpWindows()
{
  if (helpSystem_)
    return;
  TolmDockWindow::showProgress(QStringLiteral("Creating Help System..."));
  helpSystem_ = new HelpSystem(this);
  helpSystem_->addContentsFile(helpDirectory() + QStringLiteral("/contents.xml"));
  helpContents_ = new HelpContentsWindow(helpSystem_, this);
  helpSystem_->initialize();
  helpBrowser_ = new HelpBrowser(this);
  connect(helpContents_, &HelpContentsWindow::linkClicked, this, &TolmWindow::focusURL);
  connect(helpContents_, &HelpContentsWindow::externalLinkClicked, this,
          [](const QString &link) { QDesktopServices::openUrl(QUrl::fromUserInput(link)); });
  populateBrowserStrip();
  connect(helpBrowser_->helpView(), &HelpView::linkClicked, this, &TolmWindow::focusURL);
  connect(helpBrowser_->helpView(), &HelpView::highlighted, this, &TolmWindow::linkHighlighted);
  connect(helpBrowser_->helpView(), &HelpView::contextMenuRequested, this,
          &TolmWindow::webBrowserContextMenuRequested);
}

// The browser's tool strip from its description, once its commands exist
// (a browser made before the menus gets it with them).
void TolmWindow::populateBrowserStrip()
{
  if (!helpBrowser_ || !builder_ || helpBrowser_->hasToolStrip() ||
      !GUIBuilder::findObject(QStringLiteral("Browser.Back")))
    return;
  // The strip's find field, when the browser comes before the tool bars.
  createFindLineEdit();
  builder_->populate(helpBrowser_->toolStrip(), QStringLiteral("BrowserStrip"));
}

void TolmWindow::browserShown(QObject *watched)
{
  // A browser that comes up with no page (its place restored with the
  // window layout at start-up, or shown by its command) shows the help's
  // home page rather than an empty view.
  if (!helpBrowser_ || watched != helpBrowser_ || !helpBrowserUrl_.isEmpty())
    return;
  QPointer<TolmWindow> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self && self->helpBrowser_ && self->helpBrowser_->isVisible() && self->helpBrowserUrl_.isEmpty())
      self->followInternalLink(helpHomePage());
  });
}

int TolmWindow::runPackageManager(PackageManagerDialog &dialog)
{
  if (dialogRunner())
    return dialogRunner()(dialog);
  return dialog.exec();
}

void TolmWindow::managePackages()
{
  PackageManagerDialog dialog(packageSystem(), this);
  runPackageManager(dialog);
  refreshPackageDocs();
}

void TolmWindow::installPackages()
{
  PackageManagerDialog dialog(packageSystem(), this);
  dialog.setFixedAction(1);
  dialog.showStatus(PackageSystemPackageInfo::NotInstalled);
  runPackageManager(dialog);
  refreshPackageDocs();
  if (TolmDockWindow *dashboard = qobject_cast<TolmDockWindow *>(findChild<QObject *>(QStringLiteral("$ide_dashboard_window"))))
    dashboard->showWindow();
}

void TolmWindow::updatePackages()
{
  PackageManagerDialog dialog(packageSystem(), this);
  dialog.setFixedAction(5);
  dialog.showStatus(PackageSystemPackageInfo::UpdateAvailable);
  if (!dialog.hasVisiblePackages()) {
    TolmMessageBox::run(TolmMessageBox::Information, this, QStringLiteral("Package Manager"),
                        QStringLiteral("No package updates available"),
                        QStringLiteral("There are no package updates available at this time."), TolmDialog::Ok);
    return;
  }
  dialog.updateAll();
  runPackageManager(dialog);
  refreshPackageDocs();
}

void TolmWindow::updatePackage(const QString &name)
{
  PackageManagerDialog dialog(packageSystem(), this);
  dialog.setFixedAction(5);
  dialog.showStatus(PackageSystemPackageInfo::UpdateAvailable);
  dialog.updatePackage(name);
  runPackageManager(dialog);
  refreshPackageDocs();
}

void TolmWindow::reinstallPackages()
{
  PackageManagerDialog dialog(packageSystem(), this);
  dialog.setFixedAction(4);
  dialog.showStatus(PackageSystemPackageInfo::Installed);
  if (!dialog.hasVisiblePackages()) {
    TolmMessageBox::run(TolmMessageBox::Information, this, QStringLiteral("Package Manager"),
                        QStringLiteral("No packages installed"), QStringLiteral("No packages were installed."),
                        TolmDialog::Ok);
    return;
  }
  runPackageManager(dialog);
  refreshPackageDocs();
}

void TolmWindow::removePackages()
{
  PackageManagerDialog dialog(packageSystem(), this);
  dialog.setFixedAction(3);
  dialog.showStatus(PackageSystemPackageInfo::Installed);
  if (!dialog.hasVisiblePackages()) {
    TolmMessageBox::run(TolmMessageBox::Information, this, QString::fromUtf8(tolmName()),
                        QStringLiteral("No packages installed"),
                        QStringLiteral("You do not have any packages installed that can be removed."), TolmDialog::Ok);
    return;
  }
  runPackageManager(dialog);
  refreshPackageDocs();
}

void TolmWindow::installPackages(const QStringList &names)
{
  PackageManagerDialog dialog(packageSystem(), this);
  dialog.installPackages(names);
  runPackageManager(dialog);
  refreshPackageDocs();
}

int TolmWindow::installMissingPackages(const QStringList &names)
{
  QList<PackageSystemPackageInfo *> missing;
  for (const QString &name : names)
    if (PackageSystemPackageInfo *info = packageSystem()->find(name))
      if (!info->isInstalled() && !missing.contains(info))
        missing.append(info);
  if (missing.isEmpty())
    return 1;
  PackageManagerDialog dialog(packageSystem(), this);
  dialog.installPackages(missing);
  const int result = runPackageManager(dialog);
  if (result == 0)
    return 0;
  refreshPackageDocs();
  return 1;
}

void TolmWindow::checkSolutionPackageDependencies(const QStringList &names)
{
  if (names.isEmpty() || !PackageSystem::booleanSetting(
                             QStringLiteral("Environment/Package/Check Solution Package Dependencies"), true))
    return;
  QStringList missing, titles;
  for (const QString &name : names)
    if (PackageSystemPackageInfo *info = packageSystem()->find(name))
      if (!info->isInstalled() && !missing.contains(name)) {
        missing << name;
        titles << info->displayName(true);
      }
  if (missing.isEmpty())
    return;
  const int answer = TolmMessageBox::run(
      TolmMessageBox::Warning, this, QStringLiteral("Project System"), QStringLiteral("Missing Packages"),
      QStringLiteral("This solution requires the following packages to be installed for it to work correctly:\n\n  - ") +
          titles.join(QStringLiteral("\n  - ")) + QStringLiteral("\n\nDo you want to install the packages now?"),
      TolmDialog::Yes, TolmDialog::No, TolmDialog::Cancel);
  if (answer == TolmDialog::Yes)
    installPackages(missing);
}

void TolmWindow::manualInstallPackages()
{
  const QString sourceKey = QStringLiteral("Environment/Package/Source Directory");
  QStringList files;
  const QString start = settingText(sourceKey, QString());
  if (fileChooser())
    files = fileChooser()(this, start);
  else
    files = QFileDialog::getOpenFileNames(this, QStringLiteral("Install Target Support Packages"), start,
                                          QStringLiteral("Support Package Files (*.kqq *.kqr)"));
  QList<PackageSystemPackageInfo *> installed;
  if (!files.isEmpty()) {
    int count = 0;
    if (EnvironmentSettings *settings = EnvironmentSettings::instance())
      settings->setSetting(sourceKey, QFileInfo(files.first()).absolutePath());
    for (const QString &file : std::as_const(files)) {
      QString name = QFileInfo(file).fileName().section(QLatin1Char('.'), 0, 0);
      if (packageSystem()->installPackage(file, name, true)) {
        ++count;
        if (PackageSystemPackageInfo *info = packageSystem()->find(name))
          installed << info;
      }
    }
    // A loaded solution is opened again from its file so that it sees the
    // new packages, once the close guard agrees (it may ask to save).
    if (count > 0 && isSolutionLoaded()) {
      const QString solution = editorFields()->solutionPath;
      if (!solution.isEmpty() && okToClose(QStringLiteral("Install Package")))
        openSolution(solution);
    }
    // The packages page first (a new page clears the status bar), then
    // the note.  Only what really installed is counted; a failure was
    // reported.
    viewPackages();
    if (count == 1 && files.size() == 1)
      showNote(QStringLiteral("Installed package '%1'").arg(QFileInfo(files.first()).completeBaseName()));
    else if (count > 0)
      showNote(QStringLiteral("Installed %1 packages").arg(count));
  }
  QList<PackageSystemPackageInfo *> missing;
  for (PackageSystemPackageInfo *info : std::as_const(installed))
    for (PackageSystemPackageInfo *d : info->allDependencies())
      if (!d->isInstalled() && !missing.contains(d))
        missing << d;
  if (!missing.isEmpty()) {
    QString text = QStringLiteral("The packages you have just installed require the following additional\npackages "
                                  "to also be installed before they will function correctly:\n\n");
    for (const PackageSystemPackageInfo *d : std::as_const(missing))
      text += QStringLiteral("  \"") + d->title + QStringLiteral("\"\n");
    text += QStringLiteral("\nDo you want to install the missing packages now?");
    if (TolmMessageBox::run(TolmMessageBox::Warning, this, QString::fromUtf8(tolmName()),
                            QStringLiteral("Package dependency warning"), text, TolmDialog::Yes,
                            TolmDialog::No) == TolmDialog::Yes) {
      PackageManagerDialog dialog(packageSystem(), this);
      dialog.installPackages(missing);
      runPackageManager(dialog);
    }
  }
  refreshPackageDocs();
}

void TolmWindow::refreshPackageDocs()
{
  if (helpBrowserUrl_.startsWith(QLatin1String("dynamic://packages")))
    focusURL(QStringLiteral("dynamic://packages"));
  // The start page's list of package updates.
  if (Dashboard *dashboard = findChild<Dashboard *>())
    dashboard->populatePackages();
  if (helpSystem_)
    helpSystem_->populatePackages();
  if (packageUpdateIcon_)
    packageUpdateIcon_->refresh();
}


void TolmWindow::packageFileInstalled(PackageSystemPackageInfo *info, const QString &file, const QString &title,
                                      const QString &group)
{
  if (!info)
    return;
  // Every entry a package brings carries its name and title, so that the
  // entries go with the package.
  const QString source = info->name + QLatin1Char(';') + info->title;
  const QString category = group.isEmpty() ? QStringLiteral("Uncategorized") : group;
  if (helpSystem_)
    helpSystem_->addPackageDocument({file, title, category, source});
}

void TolmWindow::packageRemoved(PackageSystemPackageInfo *info)
{
  if (!info || info->name.isEmpty())
    return;
  if (helpSystem_)
    helpSystem_->removePackageDocuments(info->name);
  // What the package added, and the places of its files the histories
  // remember, go with it.
  WorkspaceHistories *stores = WorkspaceHistories::of(this);
  for (HistoryManager *manager : {stores->files(), stores->projects(), stores->favorites(), stores->autoFavorites(),
                                  stores->browser(), stores->packageFiles()})
    manager->removeTagged(info->name);
}

// Context help: the focused widget, or the nearest of its parents, that
// answers help() gives it (an editor looks up the word at its caret).
// Otherwise the window around the focus names its page: the first object
// named "$page" gives the help directory's page.htm, the first named
// "#anchor" below it the place on that page.  Where no such page is
// shipped the help home page is shown.
void TolmWindow::helpHelpClicked()
{
  QWidget *focus = QApplication::focusWidget();
  for (QWidget *w = focus; w && w != this; w = w->parentWidget())
    if (w->metaObject()->indexOfSlot("help()") >= 0) {
      QMetaObject::invokeMethod(w, "help");
      return;
    }
  QString anchor, topic;
  for (QObject *o = focus; o; o = o->parent()) {
    const QString name = o->objectName();
    if (anchor.isEmpty() && name.startsWith(QLatin1Char('#')))
      anchor = name;
    if (topic.isEmpty() && name.startsWith(QLatin1Char('$')))
      topic = name.mid(1);
  }
  // A topic is a file name in the help directory, never a path.
  if (!topic.isEmpty() && !topic.contains(QLatin1Char('/')) && !topic.contains(QLatin1Char('\\'))) {
    const QString page = QFileInfo(helpHomePage()).absolutePath() + QLatin1Char('/') + topic + QStringLiteral(".htm");
    if (QFileInfo(page).isFile()) {
      linkClicked(page + anchor);
      return;
    }
  }
  focusURL(helpHomePage());
}

void TolmWindow::browseHome() { focusURL(helpHomePage()); }

void TolmWindow::helpSyncContents()
{
  if (helpContents_)
    helpContents_->syncContents(helpBrowserUrl_);
}

void TolmWindow::helpReload()
{
  if (helpSystem_)
    helpSystem_->initialize();
}
