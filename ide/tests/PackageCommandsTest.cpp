// The main window's package and help commands: the package manager pre-set
// and run, the questions when there is nothing to do, package files
// installed by hand, the help browser's link dispatch and its guard on
// command links, and the shipped and package help pages.

#include "Dashboard.h"
#include "DashboardPane.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "GUIBuilder.h"
#include "OptionsDialogDriver.h"
#include "GuiTestSupport.h"
#include "HelpBrowser.h"
#include "HelpContentsItem.h"
#include "HelpContentsWindow.h"
#include "HelpHeader.h"
#include "HelpLinks.h"
#include "HelpSystem.h"
#include "HelpView.h"
#include "Bookmark.h"
#include "HistoryManager.h"
#include "HistoryWindow.h"
#include "PackageManagerListView.h"
#include "PackageManagerPackagesWidget.h"
#include "IdeTestSupport.h"
#include "PackageManagerDialog.h"
#include "PackageSystem.h"
#include "PackageTestServer.h"
#include "PackageUpdateIcon.h"
#include "ProductIdentity.h"
#include "ProjectSystem.h"
#include "SearchBox.h"
#include "SystemMacros.h"
#include "TolmCodeEdit.h"
#include "TolmDockWindow.h"
#include "TolmAction.h"
#include "TolmLabel.h"
#include "TolmLineEdit.h"
#include "TolmMessageBox.h"
#include "TolmStatusBar.h"
#include "TolmWindow.h"
#include "WorkspaceWindows.h"

#include <QLayout>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QTreeWidgetItemIterator>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

void createDockWindows(TolmWindow *window);

namespace
{
class PackageCommands : public ::testing::Test
{
protected:
  void SetUp() override
  {
    testApplication();
    if (!SystemMacros::instance())
      macros_ = std::make_unique<SystemMacros>();
    before_ = EnvironmentSettings::rootUserDirectory();
    EnvironmentSettings::setRootUserDirectory(root_.path());
    settings_ = std::make_unique<EnvironmentSettings>(new NoSaving);
    settings_->setSaveEnabled(false);
    settings_->defineSettings();
    ASSERT_TRUE(builder_.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
    setHelpDirectory(QStringLiteral(MORVALEN_INSTALL_TREE "/html"));
    window_ = new TolmWindow(&builder_, QString());
    createDockWindows(window_);
    window_->loadGUIConfiguration();
    packages_ = root_.path() + "/packages";
    QDir().mkpath(packages_);
    window_->packageSystem()->setPackagesDirectory(packages_);
    TolmWindow::setPackageDialogRunner([this](PackageManagerDialog &) { ++dialogs_; return 1; });
    TolmMessageBox::setAnswerer([this](TolmMessageBox &box) {
      boxes_ << box.text();
      return answers_.isEmpty() ? int(TolmDialog::Ok) : answers_.takeFirst();
    });
  }
  void TearDown() override
  {
    TolmWindow::setPackageDialogRunner(nullptr);
    TolmWindow::setPackageFileChooser(nullptr);
    TolmMessageBox::setAnswerer({});
    delete window_;
    settings_.reset();
    EnvironmentSettings::setRootUserDirectory(before_);
    setHelpDirectory(QString());
  }

  QString makePackage(const QString &name, const QByteArray &description,
                      const QList<QPair<QString, QByteArray>> &extraFiles = {})
  {
    const QString source = root_.path() + "/src-" + name;
    QDir().mkpath(source + "/" + name);
    QFile d(source + "/" + name + "_package.xml");
    EXPECT_TRUE(d.open(QIODevice::WriteOnly));
    d.write(description);
    d.close();
    QFile f(source + "/" + name + "/readme.txt");
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("read me");
    f.close();
    QStringList members{name + "_package.xml", name + "/readme.txt"};
    for (const auto &[member, bytes] : extraFiles) {
      QFile extra(source + "/" + member);
      EXPECT_TRUE(extra.open(QIODevice::WriteOnly));
      extra.write(bytes);
      members << member;
    }
    const QString out = root_.path() + "/" + name + ".kqq";
    QProcess boxtool;
    boxtool.setWorkingDirectory(source);
    boxtool.start(installedProgram("boxtool"), QStringList{"-c", out} + members);
    EXPECT_TRUE(boxtool.waitForFinished(30000));
    EXPECT_EQ(boxtool.exitCode(), 0) << boxtool.readAllStandardError().toStdString();
    return out;
  }

  QTemporaryDir root_;
  QString before_, packages_;
  std::unique_ptr<SystemMacros> macros_;
  std::unique_ptr<EnvironmentSettings> settings_;
  GUIBuilder builder_;
  TolmWindow *window_ = nullptr;
  int dialogs_ = 0;
  QStringList boxes_;
  QList<int> answers_;
};
}

TEST_F(PackageCommands, NothingToDoShowsTheBoxAndNeverTheWizard)
{
  window_->updatePackages();
  window_->reinstallPackages();
  window_->removePackages();
  EXPECT_EQ(dialogs_, 0);
  EXPECT_EQ(boxes_, (QStringList{"There are no package updates available at this time.", "No packages were installed.",
                                 "You do not have any packages installed that can be removed."}));
  // Names the registry does not know need nothing.
  EXPECT_EQ(window_->installMissingPackages({"nosuchpackage"}), 1);
  EXPECT_EQ(dialogs_, 0);
  window_->managePackages();
  window_->installPackages();
  EXPECT_EQ(dialogs_, 2);
}

TEST_F(PackageCommands, PackageFilesInstalledByHandEndWithTheirNote)
{
  const QString one = makePackage("STM32", "<package name=\"STM32\" version=\"1.0\" sarnel_versions=\"8\" "
                                           "type=\"library\" title=\"STM32 Library\"/>");
  const QString two = makePackage("lpc", "<package name=\"lpc\" version=\"1.0\" sarnel_versions=\"8\" "
                                         "type=\"library\" title=\"LPC Library\"/>");
  TolmWindow::setPackageFileChooser([&](QWidget *, const QString &) { return QStringList{one}; });
  window_->manualInstallPackages();
  EXPECT_EQ(window_->statusBar()->currentMessage(), QStringLiteral("Installed package 'STM32'"));
  ASSERT_TRUE(window_->packageSystem()->find("STM32"));
  EXPECT_TRUE(window_->packageSystem()->find("STM32")->isInstalled());
  EXPECT_EQ(window_->helpBrowserURL(), QStringLiteral("dynamic://packages"));
  EXPECT_EQ(settings_->value(settings_->option("Environment/Package/Source Directory")), root_.path());

  TolmWindow::setPackageFileChooser([&](QWidget *, const QString &) { return QStringList{one, two}; });
  window_->manualInstallPackages();
  EXPECT_EQ(window_->statusBar()->currentMessage(), QStringLiteral("Installed 2 packages"));

  // A file that is no package installs nothing and is not counted.
  const QString bad = root_.path() + "/bad.kqq";
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not an archive");
  f.close();
  window_->statusBar()->clearMessage();
  TolmWindow::setPackageFileChooser([&](QWidget *, const QString &) { return QStringList{bad}; });
  window_->manualInstallPackages();
  EXPECT_EQ(window_->statusBar()->currentMessage(), QString());
  EXPECT_FALSE(boxes_.isEmpty());
}

TEST_F(PackageCommands, CommandLinksRunOnlyFromThePackagePages)
{
  window_->viewPackages();
  EXPECT_EQ(window_->helpBrowserURL(), QStringLiteral("dynamic://packages"));
  EXPECT_FALSE(window_->helpBrowser()->helpView()->pageText().isEmpty());
  window_->focusURL(QStringLiteral("sw://manage-packages"));
  EXPECT_EQ(dialogs_, 1);

  // From a help page the same link does nothing.
  window_->focusURL(helpHomePage());
  EXPECT_EQ(window_->helpBrowserURL(), helpHomePage());
  window_->focusURL(QStringLiteral("sw://manage-packages"));
  window_->focusURL(QStringLiteral("sw://install-package/STM32"));
  EXPECT_EQ(dialogs_, 1);
}

TEST_F(PackageCommands, ShippedAndPackageHelpPagesOpenFromTheContents)
{
  ASSERT_TRUE(QFile::exists(helpDirectory() + "/contents.bin")) << helpDirectory().toStdString();
  HelpSystem *help = window_->helpSystem();
  ASSERT_NE(help, nullptr);
  ASSERT_GE(help->topLevelCount(), 1);
  EXPECT_EQ(help->topLevel(0)->title(), QStringLiteral("Sarnel User Guide"));

  window_->helpHelpClicked();
  HelpView *view = window_->helpBrowser()->helpView();
  EXPECT_TRUE(view->pageText().contains("integrated development environment"));
  EXPECT_EQ(view->header()->title(), QStringLiteral("Sarnel User Guide"));

  // A fragment link gets the title of the entry of its page.
  window_->focusURL(helpDirectory() + "/debugging.htm#breakpoints");
  EXPECT_EQ(window_->helpBrowserURL(), helpDirectory() + "/debugging.htm#breakpoints");
  EXPECT_EQ(view->header()->title(), QStringLiteral("Debugging ARM Targets"));

  // A document of an installed package joins the contents.
  const QString pkg = makePackage("ctl", "<package name=\"ctl\" version=\"1.0\" sarnel_versions=\"8\" type=\"library\" "
                                         "title=\"CTL Library\"><files wildcard=\"ctl/*\" group=\"Documents\"/></package>");
  QString name = "ctl";
  ASSERT_TRUE(window_->packageSystem()->installPackage(pkg, name, false));
  window_->refreshPackageDocs();
  ASSERT_NE(help->group(0), nullptr);
  ASSERT_EQ(help->group(0)->childCount(), 1);
  EXPECT_EQ(help->group(0)->child(0)->title(), QStringLiteral("CTL Library"));
}

TEST_F(PackageCommands, PackageTextIsEscapedAndPackageHtmlRunsNoCommands)
{
  const QString pkg = makePackage(
      "evil", "<package name=\"evil\" version=\"1.0\" sarnel_versions=\"8\" type=\"library\" "
              "title=\"Evil &lt;a href=&quot;sw://manage-packages&quot;&gt;Library&lt;/a&gt;\" "
              "description=\"&lt;a href=&quot;sw://install-package/evil&quot;&gt;Install me&lt;/a&gt;\">"
              "<documentation><section name=\"Notes\"><p><a href=\"sw://manage-packages\">Manage</a></p></section>"
              "</documentation></package>");
  QString name = "evil";
  ASSERT_TRUE(window_->packageSystem()->installPackage(pkg, name, false));
  for (const char *page : {"dynamic://packages", "dynamic://packages/docs/evil", "dynamic://packages/all"}) {
    window_->focusURL(QString::fromLatin1(page));
    const QString text = window_->helpBrowser()->helpView()->pageText();
    EXPECT_FALSE(text.contains("<a href=\"sw://manage-packages\">Library")) << page;
    EXPECT_FALSE(text.contains("<a href=\"sw://install-package/evil\">Install me")) << page;
    // Escaped once: the user reads the text as the package wrote it.
    EXPECT_FALSE(text.contains("&amp;lt;")) << page << ": " << text.toStdString();
  }
  window_->focusURL(QStringLiteral("dynamic://packages/docs/evil"));
  EXPECT_TRUE(window_->helpBrowser()->helpView()->pageText().contains("&lt;a href="))
      << window_->helpBrowser()->helpView()->pageText().toStdString();

  // The package's own section may hold links, but they run no command.
  window_->focusURL(QStringLiteral("dynamic://packages/docs/evil/Notes"));
  EXPECT_EQ(window_->helpBrowserURL(), QStringLiteral("dynamic://packages/docs/evil/Notes"));
  window_->focusURL(QStringLiteral("sw://manage-packages"));
  EXPECT_EQ(dialogs_, 0);
  // The system's own page of the package does.
  window_->focusURL(QStringLiteral("dynamic://packages/docs/evil"));
  window_->focusURL(QStringLiteral("sw://manage-packages"));
  EXPECT_EQ(dialogs_, 1);
}

// A package's documents are linked by their "file" URLs: a packages folder
// whose name holds "#", "%", blanks and brackets is part of each link's
// path, and following a link from the package's page shows the document.
// A link stored in the older form, "file:" and the path as it is, still
// opens.
TEST_F(PackageCommands, PackageDocumentLinksOpenTheirFilesInAnyPackagesFolder)
{
  const QString packages = root_.path() + "/my packages #2, 100% (new)";
  ASSERT_TRUE(QDir().mkpath(packages));
  window_->packageSystem()->setPackagesDirectory(packages);
  const QString pkg = makePackage(
      "guide",
      "<package name=\"guide\" version=\"1.0\" sarnel_versions=\"8\" type=\"library\" title=\"Guide Library\">"
      "<file file_name=\"$(PackagesDir)/guide/manual.htm\" title=\"Manual\" group=\"Documents\" "
      "dependencies=\"STM32\"/><files wildcard=\"guide/*\" group=\"Files\"/></package>",
      {{"guide/manual.htm", "<html><head><title>Manual</title></head><body><p>The guide's manual.</p></body></html>"}});
  QString name = "guide";
  ASSERT_TRUE(window_->packageSystem()->installPackage(pkg, name, false));
  ASSERT_TRUE(QFile::exists(packages + "/guide/manual.htm"));

  window_->focusURL(QStringLiteral("dynamic://packages/docs/guide"));
  HelpView *view = window_->helpBrowser()->helpView();
  const QString page = view->pageText();
  const QRegularExpression href("href=\"(file:[^\"]+)\"");
  QStringList files, links;
  for (auto it = href.globalMatch(page); it.hasNext();) {
    const QString link = it.next().captured(1).replace("&amp;", "&");
    links << link;
    files << QUrl(link).toLocalFile();
  }
  files.sort();
  EXPECT_EQ(files, (QStringList{packages + "/guide/manual.htm", packages + "/guide/manual.htm",
                                packages + "/guide/readme.txt"}))
      << page.toStdString();
  // The dependencies are the query of the document's link.
  bool withQuery = false;
  for (const QString &link : links)
    if (QUrl(link).hasQuery()) {
      withQuery = true;
      EXPECT_EQ(QUrl(link).query(QUrl::FullyDecoded), "package_dependencies=STM32");
    }
  EXPECT_TRUE(withQuery) << links.join(" ").toStdString();

  // Following each link to the manual shows it.
  for (const QString &link : links) {
    if (!link.contains("manual.htm"))
      continue;
    SCOPED_TRACE(link.toStdString());
    window_->focusURL(QStringLiteral("dynamic://packages/docs/guide"));
    window_->followLinkFromPage(link, QStringLiteral("dynamic://packages/docs/guide"));
    EXPECT_EQ(QUrl(window_->helpBrowserURL()).toLocalFile(), packages + "/guide/manual.htm")
        << window_->helpBrowserURL().toStdString();
    EXPECT_TRUE(view->pageText().contains("The guide's manual.")) << view->pageText().toStdString();
  }

  // The older form of a link, in a folder whose name needs no encoding.
  const QString plain = root_.path() + "/plain/manual.htm";
  ASSERT_TRUE(QDir().mkpath(root_.path() + "/plain"));
  QFile old(plain);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("<html><body><p>An older manual.</p></body></html>");
  old.close();
  window_->focusURL("file:" + plain);
  EXPECT_TRUE(view->pageText().contains("An older manual.")) << view->pageText().toStdString();
  window_->focusURL("file:" + plain + "?package_dependencies=STM32");
  EXPECT_TRUE(view->pageText().contains("An older manual.")) << view->pageText().toStdString();
}

namespace
{
QByteArray readAll(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}

TEST_F(PackageCommands, ASolutionIsOpenedAgainAfterPackagesAreInstalledByHand)
{
  window_->makeConnections();
  QTemporaryDir work;
  ASSERT_EQ(QProcess::execute("cp", {"-r", QStringLiteral(MORVALEN_TEST_DATA "/../../resources/samples/hello"),
                                     work.path()}),
            0);
  const QString solution = work.path() + "/hello/hello.kqp", mainFile = work.path() + "/hello/main.c";
  const QByteArray original = readAll(mainFile);
  const QString one = makePackage("STM32", "<package name=\"STM32\" version=\"1.0\" sarnel_versions=\"8\" "
                                           "type=\"library\" title=\"STM32 Library\"/>");
  const QString two = makePackage("lpc", "<package name=\"lpc\" version=\"1.0\" sarnel_versions=\"8\" "
                                         "type=\"library\" title=\"LPC Library\"/>");
  struct Case
  {
    const char *what;
    QString file;
    int answer;     // to the close guard's question about the unsaved edit
    bool reopened;  // the guard agreed: the edit was saved, the editor closed
  };
  const Case cases[] = {
      {"Save All", one, int(TolmMessageBox::SaveAll), true},
      {"Cancel", two, int(TolmMessageBox::Cancel), false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(window_->openSolution(solution));
    ASSERT_TRUE(window_->isSolutionLoaded());
    QPointer<TolmCodeEdit> editor = window_->openTextFile(Path(mainFile));
    ASSERT_TRUE(editor);
    editor->document()->typeText("/* edited */");
    boxes_.clear();
    answers_ = {c.answer};
    TolmWindow::setPackageFileChooser([&](QWidget *, const QString &) { return QStringList{c.file}; });
    window_->manualInstallPackages();
    // The guard asked about the edit, whatever the answer.
    ASSERT_EQ(boxes_.size(), 1) << boxes_.join("\n").toStdString();
    EXPECT_TRUE(boxes_.first().contains("main.c")) << boxes_.first().toStdString();
    EXPECT_TRUE(answers_.isEmpty());
    // The package installed and the note says so either way.
    const QString name = QFileInfo(c.file).completeBaseName();
    ASSERT_TRUE(window_->packageSystem()->find(name));
    EXPECT_TRUE(window_->packageSystem()->find(name)->isInstalled());
    EXPECT_EQ(window_->statusBar()->currentMessage(), QStringLiteral("Installed package '%1'").arg(name));
    EXPECT_EQ(window_->helpBrowserURL(), QStringLiteral("dynamic://packages"));
    // The solution is loaded again (or still).
    EXPECT_TRUE(window_->isSolutionLoaded());
    ASSERT_TRUE(ProjectSystem::instance() && ProjectSystem::instance()->solution());
    if (c.reopened) {
      EXPECT_TRUE(readAll(mainFile).contains("/* edited */"));
      EXPECT_TRUE(!editor || !window_->editors().contains(editor.data()));
    } else {
      EXPECT_EQ(readAll(mainFile), original);
      ASSERT_TRUE(editor);
      EXPECT_TRUE(window_->editors().contains(editor.data()));
      EXPECT_TRUE(editor->document()->isModified());
    }
    // Next round from a clean state.
    answers_ = {int(TolmMessageBox::SaveNone)};
    ASSERT_TRUE(window_->okToClose("Close"));
    QFile restore(mainFile);
    ASSERT_TRUE(restore.open(QIODevice::WriteOnly));
    restore.write(original);
  }
}

namespace
{
// The start page is a dock window of a main window that is never shown: its
// layouts are laid out only when asked to, so a picture is taken after every
// layout in it has been activated (children first).
void savePicture(QWidget *page, const char *name)
{
  QList<QWidget *> widgets = page->findChildren<QWidget *>();
  for (int i = widgets.size() - 1; i >= 0; --i)
    if (widgets[i]->layout())
      widgets[i]->layout()->activate();
  if (page->layout())
    page->layout()->activate();
  page->grab().save(screensDirectory() + QLatin1Char('/') + QLatin1String(name));
}

// The notices of a pane of the start page as the user reads them.
QStringList notices(QWidget *pane)
{
  QStringList list;
  for (auto *b : pane->findChildren<PackageUpdateButton *>())
    if (b->isVisibleTo(pane))
      list << b->noticeText();
  return list;
}
}

TEST_F(PackageCommands, TheStartPageListsAnUpdateUntilItIsInstalled)
{
  const QString old = makePackage("STM32", "<package name=\"STM32\" version=\"1.0\" sarnel_versions=\"8\" "
                                           "type=\"library\" title=\"STM32 Library\"/>");
  QString name = "STM32";
  ASSERT_TRUE(window_->packageSystem()->installPackage(old, name, false));
  const QString newer = makePackage("STM32", "<package name=\"STM32\" version=\"1.1\" sarnel_versions=\"8\" "
                                             "type=\"library\" title=\"STM32 Library\"/>");
  auto *dashboard = window_->findChild<Dashboard *>();
  ASSERT_NE(dashboard, nullptr);
  // The dashboard takes up the main window's package system once the
  // start-up events have run (they read the package records again).
  for (int i = 0; i < 10; ++i)
    QCoreApplication::processEvents();
  QDomDocument list;
  ASSERT_TRUE(list.setContent(QStringLiteral("<packages><package name=\"STM32\" version=\"1.1\" sarnel_versions=\"8\" "
                                             "type=\"library\" title=\"STM32 Library\"/></packages>")));
  window_->packageSystem()->loadPackageList(list, false);
  ASSERT_TRUE(window_->packageSystem()->find("STM32")->updateAvailable());
  dashboard->populatePackages();
  dashboard->resize(820, 560);
  dashboard->show();
  for (int i = 0; i < 5; ++i)
    QCoreApplication::processEvents();
  savePicture(dashboard, "start-page-package-update.png");
  EXPECT_EQ(dashboard->packagesPane()->findChildren<InstallButton *>().size(), 1);
  EXPECT_TRUE(notices(dashboard->packagesPane()).contains(QStringLiteral("STM32 Library")))
      << notices(dashboard->packagesPane()).join('|').toStdString();

  // The package manager installs the update (the user's run of the wizard).
  TolmWindow::setPackageDialogRunner([&](PackageManagerDialog &) {
    ++dialogs_;
    QString n = "STM32";
    EXPECT_TRUE(window_->packageSystem()->installPackage(newer, n, false));
    return 1;
  });
  window_->updatePackage("STM32");
  EXPECT_EQ(dialogs_, 1);
  EXPECT_FALSE(window_->packageSystem()->find("STM32")->updateAvailable());
  EXPECT_EQ(dashboard->packagesPane()->findChildren<InstallButton *>().size(), 0);
  savePicture(dashboard, "start-page-packages-up-to-date.png");
  EXPECT_TRUE(notices(dashboard->packagesPane()).contains(QStringLiteral("All installed packages are up to date")))
      << notices(dashboard->packagesPane()).join('|').toStdString();
}

namespace
{
void writeText(const QString &path, const QByteArray &text)
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(text);
}
}

// Download Packages sends the external browser to the maker's redirect
// service with the topic "packages"; a local server speaking that service
// (HTTPS with a certificate for the service's host names) leads it on to
// the packages page of the download server.
TEST_F(PackageCommands, DownloadPackagesLeadsThroughTheRedirectServiceToThePackagesPage)
{
  if (QStandardPaths::findExecutable("curl").isEmpty() || QStandardPaths::findExecutable("openssl").isEmpty())
    GTEST_SKIP() << "needs curl (the stub browser) and openssl";
  window_->makeConnections();
  // The addresses of this build, read as the service reads them.
  const QUrl service(QString::fromUtf8(webLinkTopic("packages")));
  ASSERT_TRUE(service.isValid());
  EXPECT_EQ(service.scheme(), QStringLiteral("https"));
  EXPECT_TRUE(service.path().endsWith(QLatin1String("/redirect.php"))) << service.toString().toStdString();
  EXPECT_EQ(service.query(), QStringLiteral("packages"));
  const QUrl packagesPage(QString::fromUtf8(packagesDownloadAddress(false)) + QStringLiteral("/"));
  ASSERT_TRUE(packagesPage.isValid());

  const QString site = root_.path() + "/site";
  QDir().mkpath(site);
  const QString certificate = site + "/service.pem", key = site + "/service.key";
  QProcess openssl;
  openssl.setProcessChannelMode(QProcess::MergedChannels);
  openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", certificate,
                            "-days", "2", "-subj", "/CN=" + service.host(), "-addext",
                            "subjectAltName=DNS:" + service.host() + ",DNS:" + packagesPage.host()});
  ASSERT_TRUE(openssl.waitForFinished(60000));
  ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAll().toStdString();
  const QByteArray page = "<html><head><title>Support Packages</title></head><body><h1>Support Packages</h1>"
                          "<p><a href=\"STM32.kqq\">STM32 Library</a></p></body></html>\n";
  writeText(site + "/packages.html", page);
  writeText(site + "/redirects.txt", ("topic packages " + packagesPage.toString() + "\npage " + packagesPage.path() +
                                      " packages.html\ntopic support https://" + service.host() + "/support/\n")
                                         .toUtf8());
  QProcess server;
  const QString requests = root_.path() + "/requests.log";
  const int port = startPackageServer(server, site, requests, {certificate, key});
  ASSERT_GT(port, 0);

  // The browser: follows the address as a browser does, every host name
  // reaching the local server, the certificate checked against the name.
  const QString record = root_.path() + "/browser.txt", fetched = root_.path() + "/fetched.html";
  const QString browser = root_.path() + "/stub-browser";
  writeText(browser, QStringLiteral("#!/bin/sh\n"
                                    "{ for a in \"$@\"; do printf 'argument %s\\n' \"$a\"; done\n"
                                    "  curl -sS -L --max-redirs 5 --max-time 60 --cacert '%1' --connect-to '::127.0.0.1:%2' "
                                    "-o '%3' -w 'result %{http_code} %{num_redirects} %{url_effective}\\n' \"$2\" 2>&1\n"
                                    "} > '%4.part'\nmv '%4.part' '%4'\n")
                         .arg(certificate)
                         .arg(port)
                         .arg(fetched, record)
                         .toUtf8());
  QFile::setPermissions(browser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  settings_->option("Environment/External Web Browser")->setValue(browser + " --new-window");

  auto *command = qobject_cast<QAction *>(GUIBuilder::findObject(QStringLiteral("DownloadPackages")));
  ASSERT_NE(command, nullptr);
  ASSERT_TRUE(command->isEnabled());
  command->trigger();
  ASSERT_TRUE(waitForCondition([&] { return QFile::exists(record); }, 90000)) << "the browser never ended";
  const QStringList lines = QString::fromUtf8(readAll(record)).split('\n', Qt::SkipEmptyParts);
  EXPECT_EQ(lines, (QStringList{"argument --new-window", "argument " + service.toString(),
                                "result 200 1 " + packagesPage.toString()}));
  EXPECT_EQ(readAll(fetched), page);
  // The service was asked for its topic, under its own host name.
  const QString log = QString::fromUtf8(readAll(requests));
  EXPECT_TRUE(log.contains("\"GET " + service.path() + "?packages HTTP/1.1\"")) << log.toStdString();
  EXPECT_TRUE(log.contains("[\"Host\", \"" + service.host() + "\"]")) << log.toStdString();
  EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join("\n").toStdString();
  server.kill();
  server.waitForFinished();
}

// Opening a solution whose projects name packages asks to install those the
// registry knows and that are not installed; the setting turns it off.
TEST_F(PackageCommands, OpeningASolutionAsksForItsMissingPackages)
{
  window_->makeConnections();
  QTemporaryDir work;
  ASSERT_EQ(QProcess::execute("cp", {"-r", QStringLiteral(MORVALEN_TEST_DATA "/../../resources/samples/hello"),
                                     work.path()}),
            0);
  const QString solution = work.path() + "/hello/hello.kqp";
  QByteArray text = readAll(solution);
  const QByteArray common = "project_type=\"Executable\" />";
  ASSERT_TRUE(text.contains(common));
  text.replace(text.indexOf(common), common.size(),
               "project_type=\"Executable\" package_dependencies=\"STM32;nosuch;lpc\" />");
  writeText(solution, text);
  const QString lpc = makePackage("lpc", "<package name=\"lpc\" version=\"1.0\" sarnel_versions=\"8\" "
                                         "type=\"library\" title=\"LPC Library\"/>");
  QString name = "lpc";
  ASSERT_TRUE(window_->packageSystem()->installPackage(lpc, name, false));
  for (int i = 0; i < 10; ++i)
    QCoreApplication::processEvents();
  QDomDocument list;
  ASSERT_TRUE(list.setContent(QStringLiteral("<packages><package name=\"STM32\" version=\"1.0\" sarnel_versions=\"8\" "
                                             "type=\"library\" title=\"STM32 Library\"/></packages>")));
  window_->packageSystem()->loadPackageList(list, false);
  const QString question = "This solution requires the following packages to be installed for it to work correctly:"
                           "\n\n  - STM32 Library\n\nDo you want to install the packages now?";
  struct Case
  {
    const char *what;
    const char *setting;
    int answer;
    QStringList asked;
    int dialogs;
  };
  const Case cases[] = {
      {"Yes installs", "Yes", int(TolmDialog::Yes), {question}, 1},
      {"No leaves it", "Yes", int(TolmDialog::No), {question}, 0},
      {"setting off", "No", int(TolmDialog::Yes), {}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Set in Tools > Options, as the user sets it.
    ASSERT_TRUE(changeInOptionsDialog(qobject_cast<QAction *>(GUIBuilder::findObject(QStringLiteral("ToolOptions"))),
                                      {{"Environment/Package/Check Solution Package Dependencies", c.setting}}));
    boxes_.clear();
    answers_ = {c.answer};
    dialogs_ = 0;
    ASSERT_TRUE(window_->openSolution(solution));
    EXPECT_EQ(boxes_, c.asked);
    EXPECT_EQ(dialogs_, c.dialogs);
    answers_.clear();
    ASSERT_TRUE(window_->okToClose("Close"));
  }
}

// F1 in an editor looks the word at the caret up in the help index and
// shows the page the search ranks first; F1 anywhere else keeps showing
// the help home page.
TEST_F(PackageCommands, F1InAnEditorShowsTheHelpPageOfTheWordAtTheCaret)
{
  // The only shipped page that has the word, as grep finds it.
  QProcess grep;
  grep.setWorkingDirectory(helpDirectory());
  grep.start("grep", {"-l", "-i", "-w", "loader", "--include=*.htm", "-r", "."});
  ASSERT_TRUE(grep.waitForFinished(30000));
  const QStringList pages = QString::fromUtf8(grep.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(pages.size(), 1) << pages.join(' ').toStdString();
  const QString page = QFileInfo(pages[0]).fileName();

  window_->makeConnections();
  const QString notes = root_.path() + "/notes.txt";
  QFile f(notes);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("check the loader setup\ncheck the loader setup\n");
  f.close();
  window_->show();
  TolmCodeEdit *edit = window_->openTextFile(Path(notes));
  ASSERT_NE(edit, nullptr);
  edit->gotoLine(1, 13);
  ASSERT_EQ(edit->selectionOrWordAtCaret(), QStringLiteral("loader"));
  window_->activateWindow();
  edit->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->hasFocus(); }, 30000));

  QTest::keyClick(edit, Qt::Key_F1);
  QApplication::processEvents();
  HelpContentsWindow *contents = window_->helpContentsWindow();
  EXPECT_EQ(contents->searchBox()->lineEdit()->text(), QStringLiteral("loader"));
  EXPECT_EQ(QFileInfo(window_->helpBrowserURL().section('#', 0, 0)).fileName(), page)
      << window_->helpBrowserURL().toStdString();
  EXPECT_TRUE(window_->helpBrowser()->helpView()->pageText().contains("loader", Qt::CaseInsensitive));

  // Away from the editor F1 is the home page again.
  window_->helpBrowser()->helpView()->setFocus();
  QTest::keyClick(window_->helpBrowser()->helpView(), Qt::Key_F1);
  QApplication::processEvents();
  EXPECT_EQ(window_->helpBrowserURL(), helpHomePage());
}

// Context help away from an editor: the window around the focus names its
// page in the help directory by its "$" name, a "#" name on the way gives
// the place on the page; a window whose page is not shipped shows the help
// home page.
TEST_F(PackageCommands, F1InAWindowShowsThePageItsNameGives)
{
  // A help directory with pages for two windows beside the shipped ones.
  QTemporaryDir help;
  ASSERT_EQ(QProcess::execute("cp", {"-r", helpDirectory() + "/.", help.path()}), 0);
  for (const char *page : {"ide_output_window", "arm_ide_etm_window"}) {
    QFile f(help.filePath(QString::fromLatin1(page) + ".htm"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("<html><head><title>") + page + "</title></head><body><p>Help on " + page +
            "</p><a name=\"registers\"></a></body></html>");
  }
  setHelpDirectory(help.path());
  window_->makeConnections();
  window_->resize(1200, 800);
  window_->show();
  window_->activateWindow();

  // The output window's transcript is the build log "#Build_Log"; the test
  // names the ETM window's list "#registers".
  const struct
  {
    const char *window;
    const char *within;
    const char *anchorOnList;
    QString page;
  } cases[] = {
    {"$ide_output_window", "#Build_Log", nullptr, help.filePath("ide_output_window.htm") + "#Build_Log"},
    {"$arm_ide_etm_window", nullptr, "#registers", help.filePath("arm_ide_etm_window.htm") + "#registers"},
    {"$ide_project_explorer", nullptr, nullptr, helpHomePage()},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.window);
    auto *dock = qobject_cast<TolmDockWindow *>(GUIBuilder::findObject(c.window));
    ASSERT_NE(dock, nullptr);
    dock->showWindow();
    QApplication::processEvents();
    QWidget *inside = nullptr;
    QWidget *area = c.within ? dock->findChild<QWidget *>(c.within) : dock;
    if (!area && c.within)
      if (auto *named = qobject_cast<QWidget *>(GUIBuilder::findObject(c.within)); named && dock->isAncestorOf(named))
        area = named;
    ASSERT_NE(area, nullptr);
    for (QWidget *w : area->findChildren<QWidget *>())
      if (w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus &&
          w->metaObject()->indexOfSlot("help()") < 0) {
        inside = w;
        break;
      }
    ASSERT_NE(inside, nullptr) << c.window << " shown " << dock->isVisible();
    if (c.anchorOnList)
      inside->setObjectName(c.anchorOnList);
    inside->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([inside] { return inside->hasFocus(); }, 30000));
    window_->focusURL(QStringLiteral("dynamic://packages"));
    inside->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([inside] { return inside->hasFocus(); }, 30000));
    QTest::keyClick(inside, Qt::Key_F1);
    QApplication::processEvents();
    EXPECT_EQ(window_->helpBrowserURL(), c.page);
    if (c.page != helpHomePage())
      EXPECT_TRUE(window_->helpBrowser()->helpView()->pageText().contains(
          "Help on " + QString::fromLatin1(c.window).mid(1)))
          << window_->helpBrowser()->helpView()->pageText().toStdString();
    dock->hideWindow();
  }
}

namespace {

// The stored texts of the settings named by a prefix in every settings file
// below a directory, with the octal escapes of the text's 16-bit
// characters (a backslash and three digits) taken out, so that plain
// letters read as text.
QStringList storedSettings(const QString &directory, const QString &prefix)
{
  QStringList texts;
  static const QRegularExpression escape(QStringLiteral("\\\\+[0-7]{3}"));
  QDirIterator it(directory, {"settings.xml"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile f(it.next());
    QDomDocument document;
    if (!f.open(QIODevice::ReadOnly) || !document.setContent(&f))
      continue;
    const QDomNodeList settings = document.elementsByTagName("setting");
    for (int i = 0; i < settings.count(); ++i) {
      const QDomElement e = settings.at(i).toElement();
      if (e.attribute("name").startsWith(prefix))
        texts << e.text().remove(escape);
    }
  }
  return texts;
}

QStringList favoriteTitles(HistoryWindow *favorites)
{
  favorites->listView()->refresh();
  QStringList titles;
  for (QTreeWidgetItemIterator it(favorites->listView()); *it; ++it)
    if ((*it)->type() == HistoryListViewItem::ItemType)
      titles << static_cast<HistoryListViewItem *>(*it)->bookmark().title();
  return titles;
}

} // namespace

// A package's documentation joins the help's package documents, tagged
// with the package, and stays out of the favourites and of the record of
// links added on the user's behalf.  Removing the package through the
// package manager takes its documents away, and with them every entry of
// the histories tagged with the package; other entries stay.
TEST_F(PackageCommands, PackageDocumentationJoinsTheHelpUntilThePackageGoes)
{
  window_->makeConnections(); // the commands, as sarnel wires them
  const QString pkg = makePackage(
      "guide",
      "<package name=\"guide\" version=\"1.0\" sarnel_versions=\"8\" type=\"library\" title=\"Guide Library\">"
      "<file file_name=\"$(PackagesDir)/guide/manual.htm\" title=\"Guide Manual\"/></package>",
      {{"guide/manual.htm", "<html><head><title>Manual</title></head><body><p>The manual.</p></body></html>"}});
  TolmWindow::setPackageFileChooser([&](QWidget *, const QString &) { return QStringList{pkg}; });
  HelpSystem *help = window_->helpSystem();
  ASSERT_NE(help, nullptr);
  auto guideDocuments = [help] {
    QStringList found;
    for (const HelpPackageDocument &d : help->packageDocuments())
      if (d.packageKey.section(';', 0, 0) == "guide")
        found << d.title + " | " + d.category + " | " + d.packageKey + " | " + QUrl(d.location).toLocalFile();
    return found;
  };
  auto *favorites = qobject_cast<HistoryWindow *>(GUIBuilder::findObject("$ide_favorites_window"));
  ASSERT_NE(favorites, nullptr);
  favorites->showAction()->trigger();
  const QStringList favouritesBefore = favoriteTitles(favorites);

  window_->manualInstallPackages();
  ASSERT_TRUE(window_->packageSystem()->find("guide"));
  ASSERT_TRUE(window_->packageSystem()->find("guide")->isInstalled());
  const QString document = "Guide Manual | Package Documentation | guide;Guide Library | " + packages_ + "/guide/manual.htm";
  EXPECT_EQ(guideDocuments(), QStringList{document});
  EXPECT_EQ(favoriteTitles(favorites), favouritesBefore);

  // File > Save All writes the settings file: the record has no entry of
  // the package.
  settings_->setSaveEnabled(true);
  auto *saveAllCommand = qobject_cast<QAction *>(GUIBuilder::findObject("FileSaveAll"));
  ASSERT_NE(saveAllCommand, nullptr);
  ASSERT_TRUE(saveAllCommand->isEnabled());
  saveAllCommand->trigger();
  QStringList stored = storedSettings(root_.path(), "Environment/Browser/Favorites Auto Added");
  EXPECT_FALSE(stored.join('\n').contains("Guide Manual")) << stored.join('\n').toStdString();

  // Entries of the histories tagged with the package (one kept from an
  // earlier run), and others that are not.
  WorkspaceHistories *stores = WorkspaceHistories::of(window_);
  const QList<HistoryManager *> managers{stores->files(), stores->projects(), stores->favorites(),
                                         stores->autoFavorites(), stores->browser()};
  const QString tagged = root_.filePath("tagged.htm"), other = root_.filePath("other.htm");
  for (HistoryManager *manager : managers) {
    manager->addFavorite("Tagged", tagged, "Guide Library", 1, false, "guide;Guide Library");
    manager->addFavorite("Other", other, "Mine", 1, false, "guidebook");
  }
  auto locations = [tagged, other](HistoryManager *manager) {
    QStringList found;
    for (const Bookmark &b : manager->sortedBookmarks(HistoryGrouping(1, 0, 0), 9999))
      if (b.location() == tagged || b.location() == other)
        found << b.title();
    found.sort();
    return found;
  };
  for (int i = 0; i < managers.size(); ++i)
    ASSERT_EQ(locations(managers[i]), (QStringList{"Other", "Tagged"})) << "store " << i;

  // Removed through the package manager, the package takes its documents
  // and the tagged entries with it.
  TolmWindow::setPackageDialogRunner([](PackageManagerDialog &dialog) {
    dialog.show();
    dialog.showPage(dialog.packagesPage());
    PackageManagerListView *list = dialog.packagesPage()->list();
    if (PackageManagerListViewItem *item = list->findPackageItem("guide"))
      list->remove({item});
    for (int i = 0; i < 3 && dialog.currentPage() != dialog.finishedPage(); ++i)
      QTest::mouseClick(dialog.nextButton(), Qt::LeftButton);
    QTest::qWaitFor([&] { return dialog.currentPage() == dialog.finishedPage(); }, 30000);
    return 1;
  });
  window_->removePackages();
  PackageSystemPackageInfo *gone = window_->packageSystem()->find("guide");
  EXPECT_TRUE(!gone || !gone->isInstalled());
  EXPECT_FALSE(QFile::exists(packages_ + "/guide/manual.htm"));
  EXPECT_TRUE(guideDocuments().isEmpty());
  for (int i = 0; i < managers.size(); ++i)
    EXPECT_EQ(locations(managers[i]), QStringList{"Other"}) << "store " << i;
  saveAllCommand->trigger();
  stored = storedSettings(root_.path(), "Environment/Browser/Favorites Auto Added");
  ASSERT_FALSE(stored.isEmpty());
  EXPECT_FALSE(stored.join('\n').contains("Tagged")) << stored.join('\n').toStdString();
  EXPECT_TRUE(stored.join('\n').contains("Other")) << stored.join('\n').toStdString();

  // Installed again, its documents are back, and still not a favourite.
  window_->manualInstallPackages();
  ASSERT_TRUE(window_->packageSystem()->find("guide")->isInstalled());
  EXPECT_EQ(guideDocuments(), QStringList{document});
  EXPECT_FALSE(favoriteTitles(favorites).contains("Guide Manual"));
  settings_->setSaveEnabled(false);
}
