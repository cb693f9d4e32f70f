#include "DownloadItem.h"
#include "DownloadManager.h"
#include "DownloadsWindow.h"
#include "PackageManagerDialog.h"
#include "PackageManagerListView.h"
#include "PackageArchive.h"
#include "PackageManagerPackagesWidget.h"
#include "PackageSystem.h"
#include "PackageSystemMessageBoxes.h"
#include "PackageSystemUserInterface.h"
#include "PackageUpdateIcon.h"
#include "QHttpDownloader.h"
#include "SystemMacros.h"
#include "TolmDialog.h"
#include "TolmMessageBox.h"

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "PackageTestServer.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <sys/stat.h>
#include <utime.h>

extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace
{
void writeAll(const QString &path, const QByteArray &bytes)
{
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(bytes);
}

QByteArray readAll(const QString &path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString sha256(const QString &path)
{
  return QString::fromLatin1(QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha256).toHex());
}

void saveShot(QWidget *w, const QString &name)
{
  const QString dir = QStringLiteral(MORVALEN_BUILD_DIR "/screens");
  QDir().mkpath(dir);
  QDir().mkpath(MORVALEN_BUILD_DIR "/screens/packages");
  const QPixmap shot = w->grab();
  EXPECT_TRUE(shot.save(dir + "/" + name + ".png"));
  shot.save(MORVALEN_BUILD_DIR "/screens/packages/" + name + ".png");
}

bool waitFor(const std::function<bool()> &condition, int ms = 60000) { return waitForCondition(condition, ms); }

class PackagesGuiTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    testApplication();
    if (!SystemMacros::instance())
      macros.reset(new SystemMacros);
    packages = dir.path() + "/packages";
    served = dir.path() + "/served";
    QDir().mkpath(packages);
    QDir().mkpath(served);
    // Every message box answers with its default button.
    previous = TolmMessageBox::setAnswerer([this](TolmMessageBox &box) {
      boxes.append(box.text());
      // The default answer of the package questions: Yes, else OK.
      return box.button(TolmDialog::Yes) ? int(TolmDialog::Yes) : int(TolmDialog::Ok);
    });
  }

  void TearDown() override
  {
    TolmMessageBox::setAnswerer(previous);
    PackageSystem::setSourceUrlOverride(QString());
    for (QProcess *server : servers)
    {
      server->kill();
      server->waitForFinished(5000);
      delete server;
    }
  }

  QString makePackage(const QString &archive, const QMap<QString, QByteArray> &files, qint64 time = 1700000000)
  {
    const QString source = dir.path() + "/src-" + archive;
    QStringList names;
    for (auto it = files.constBegin(); it != files.constEnd(); ++it)
    {
      const QString path = source + "/" + it.key();
      QDir().mkpath(QFileInfo(path).path());
      writeAll(path, it.value());
      struct utimbuf t = {time_t(time), time_t(time)};
      utime(QFile::encodeName(path).constData(), &t);
      names.append(it.key());
    }
    const QString out = dir.path() + "/" + archive;
    QProcess boxtool;
    boxtool.setWorkingDirectory(source);
    boxtool.start(BOXTOOL, QStringList{"-c", out} + names);
    EXPECT_TRUE(boxtool.waitForFinished(30000));
    EXPECT_EQ(boxtool.exitCode(), 0) << boxtool.readAllStandardError().constData();
    return out;
  }

  int startServer()
  {
    auto *server = new QProcess;
    servers.append(server);
    QByteArray output;
    const int port = startPackageServer(*server, served, dir.path() + "/requests.log", QStringList(), &output);
    if (!port)
      ADD_FAILURE() << "server did not start: " << output.constData();
    return port;
  }

  // The package server's list: base (a library), app (needs base) and a
  // board package with documentation; app's version and digest given.
  void writeList(const QString &base, const QString &app, const QString &appVersion, const QString &appDigest)
  {
    writeAll(served + "/available_packages.xml",
             QStringLiteral(
                 "<packages>"
                 "<package name=\"base\" version=\"1.0\" sarnel_versions=\"8\" type=\"library\" title=\"Base Library\" "
                 "author=\"Morvalen\" description=\"Start-up code and system files shared by the board packages.\" "
                 "size=\"%1\" sha256=\"%2\"/>"
                 "<package name=\"app\" version=\"%3\" sarnel_versions=\"8\" type=\"library\" title=\"Example "
                 "Applications\" author=\"Morvalen\" dependencies=\"base\" sha256=\"%4\" size=\"%5\">"
                 "<history><version name=\"%3\"><description>Blinky and UART examples.</description></version>"
                 "</history></package>"
                 "<package name=\"nxp_lpc1768\" version=\"2.1\" sarnel_versions=\"8\" board_manufacturer=\"NXP\" "
                 "board_name=\"LPC1768 Board\" cpu_manufacturer=\"NXP\" cpu_name=\"LPC1768\" author=\"NXP\" "
                 "sha256=\"00\"><targets><category name=\"LPC1700\"><cpu name=\"LPC1768\"/><cpu name=\"LPC1769\"/>"
                 "</category></targets></package>"
                 "<package name=\"stm32f1\" version=\"1.4\" sarnel_versions=\"8\" cpu_manufacturer=\"ST\" "
                 "cpu_family=\"STM32F1\" sha256=\"00\"/>"
                 "</packages>")
                 .arg(QFileInfo(base).size())
                 .arg(sha256(base), appVersion, appDigest)
                 .arg(QFileInfo(app).size())
                 .toUtf8());
  }

  QTemporaryDir dir;
  QString packages, served;
  std::unique_ptr<SystemMacros> macros;
  TolmMessageBox::Answerer previous;
  QStringList boxes;
  QList<QProcess *> servers;
};

// Drives the wizard through its pages as a user does: the first page's
// actions are set by the caller, then Next to Summary, Next to Progress
// and on to Finished.
QString runWizard(PackageManagerDialog &dialog, const std::function<void()> &choose, const QString &summaryShot = QString())
{
  dialog.show();
  dialog.showPage(dialog.packagesPage());
  choose();
  if (!dialog.nextButton()->isEnabled())
    return "Next is disabled";
  QTest::mouseClick(dialog.nextButton(), Qt::LeftButton);
  if (dialog.currentPage() != dialog.summaryPage())
    return "not on Summary";
  if (!summaryShot.isEmpty())
    saveShot(&dialog, summaryShot);
  // The run happens inside the click; it ends on Finished.
  QTest::mouseClick(dialog.nextButton(), Qt::LeftButton);
  if (dialog.currentPage() == dialog.summaryPage())
    QTest::mouseClick(dialog.nextButton(), Qt::LeftButton); // modified files confirmed
  if (!waitFor([&] { return dialog.currentPage() == dialog.finishedPage(); }))
    return "no Finished page";
  return dialog.finishedPage()->text();
}
} // namespace

TEST_F(PackagesGuiTest, ManagerInstallsWithDependencyUpdatesAndRemovesThroughTheDialog)
{
  const QString base = makePackage("base.kqq", {{"base_package.xml", "<package name=\"base\" version=\"1.0\" "
                                                                     "sarnel_versions=\"8\" type=\"library\" "
                                                                     "title=\"Base Library\"/>"},
                                                {"base/startup.s", "; start-up"}});
  const QString app = makePackage(
      "app.kqq", {{"app_package.xml", "<package name=\"app\" version=\"1.0\" sarnel_versions=\"8\" type=\"library\" "
                                      "title=\"Example Applications\" dependencies=\"base\"><documentation><section "
                                      "name=\"Getting Started\"><p>Open <b>blinky.kqp</b>.</p></section>"
                                      "</documentation><files wildcard=\"app/*\" group=\"Examples\"/></package>"},
                  {"app/blinky.c", "blink"}});
  const QString app2 = makePackage(
      "app2.kqq", {{"app_package.xml", "<package name=\"app\" version=\"2.0\" sarnel_versions=\"8\" type=\"library\" "
                                       "title=\"Example Applications\" dependencies=\"base\"/>"},
                   {"app/blinky.c", "blink two"}},
      1760000000);
  QFile::copy(base, served + "/base.kqq");
  QFile::copy(app, served + "/app.kqq");
  writeList(base, app, "1.0", sha256(app));
  const int port = startServer();
  ASSERT_GT(port, 0);
  PackageSystem::setSourceUrlOverride(QStringLiteral("http://127.0.0.1:%1/range").arg(port));

  QMainWindow main;
  DownloadManager manager;
  DownloadsWindow downloads(&manager, &main);
  PackageSystem system(&main);
  system.setDownloadManager(&manager);
  int lists = 0;
  QObject::connect(&system, &PackageSystem::packageListChanged, [&lists] { ++lists; });
  system.setPackagesDirectory(packages);
  ASSERT_TRUE(waitFor([&] { return system.find("app") != nullptr; })) << "no package list";

  {
    PackageManagerDialog dialog(&system, &main);
    PackageManagerListView *list = dialog.packagesPage()->list();
    dialog.show();
    EXPECT_FALSE(dialog.nextButton()->isEnabled());
    PackageManagerListViewItem *appRow = list->findPackageItem("app");
    ASSERT_TRUE(appRow);
    // Selecting a row describes it.
    list->clearSelection();
    appRow->setSelected(true);
    EXPECT_NE(dialog.packagesPage()->informationPane()->toPlainText().indexOf("Required Additional Packages"), -1);
    const QString result = runWizard(dialog, [&] {
      // A double-click gives the row an action; its dependency comes along.
      list->cycleAction(appRow);
      EXPECT_EQ(appRow->action(), 1);
      EXPECT_EQ(list->findPackageItem("base")->action(), 1);
      list->clearSelection();
      appRow->setSelected(true);
      saveShot(&dialog, "package-manager-select");
      // The Progress page while the second package installs.
      QObject::connect(&system, &PackageSystem::packageInstalled, &dialog, [&dialog](PackageSystemPackageInfo *p) {
        if (p && p->name == "base")
          saveShot(&dialog, "package-manager-progress");
      });
    }, "package-manager-summary");
    EXPECT_NE(result.indexOf("Example Applications : <b>OK</b>"), -1) << result.toStdString();
    EXPECT_NE(result.indexOf("Base Library : <b>OK</b>"), -1) << result.toStdString();
    saveShot(&dialog, "package-manager-finished");
  }
  ASSERT_TRUE(system.find("app") && system.find("app")->isInstalled());
  EXPECT_TRUE(system.find("base")->isInstalled());
  EXPECT_EQ(readAll(packages + "/app/blinky.c"), "blink");

  // The documentation pages of the installed package and their links.
  {
    QString body, title;
    system.packagePage(QUrl("dynamic://packages/docs/app"), body, title);
    EXPECT_EQ(title, "Example Applications");
    EXPECT_NE(body.indexOf("dynamic://packages/docs/app/Getting Started"), -1);
    EXPECT_NE(body.indexOf(QUrl::fromLocalFile(packages + "/app/blinky.c").toString(QUrl::FullyEncoded)), -1)
        << body.toStdString();
    QTextBrowser page;
    page.resize(700, 460);
    page.setHtml("<h2>" + title + "</h2>" + body);
    QString section, sectionTitle;
    system.packagePage(QUrl("dynamic://packages/docs/app/Getting Started"), section, sectionTitle);
    EXPECT_NE(section.indexOf("blinky.kqp"), -1);
    EXPECT_EQ(sectionTitle, "Example Applications - Getting Started");
    // Every link of the page leads somewhere: a generated page or a file.
    const QRegularExpression href("href=\"([^\"]+)\"");
    int links = 0;
    for (auto it = href.globalMatch(body); it.hasNext(); ++links)
    {
      const QString target = it.next().captured(1);
      if (target.startsWith("file:"))
        EXPECT_TRUE(QFileInfo::exists(QUrl(target).toLocalFile())) << target.toStdString();
      else
      {
        QString linked, linkedTitle;
        system.packagePage(QUrl(target), linked, linkedTitle);
        EXPECT_FALSE(linked.isEmpty()) << target.toStdString();
        EXPECT_FALSE(linkedTitle.isEmpty()) << target.toStdString();
      }
    }
    EXPECT_EQ(links, 3);
    page.show();
    saveShot(&page, "package-documentation-page");
    QString status, statusTitle;
    system.packagePage(QUrl("dynamic://packages/status/app"), status, statusTitle);
    page.setHtml("<h2>" + statusTitle + "</h2>" + status);
    saveShot(&page, "package-status-page");
  }

  // A newer version whose digest is wrong: the update fails, nothing is
  // removed.
  QFile::remove(served + "/app.kqq");
  QFile::copy(app2, served + "/app.kqq");
  writeList(base, app2, "2.0", QString(64, 'b'));
  lists = 0;
  system.refreshPackageList(true);
  ASSERT_TRUE(waitFor([&] { return lists > 0 && system.find("app") && system.find("app")->updateAvailable(); }));
  {
    PackageManagerDialog dialog(&system, &main);
    dialog.showStatus(PackageSystemPackageInfo::UpdateAvailable);
    const QString result = runWizard(dialog, [&] { dialog.updateAll(); });
    EXPECT_NE(result.indexOf("ERROR</b> - Package check failed"), -1) << result.toStdString();
  }
  EXPECT_EQ(readAll(packages + "/app/blinky.c"), "blink");
  EXPECT_TRUE(system.find("app")->isInstalled());

  writeList(base, app2, "2.0", sha256(app2));
  lists = 0;
  system.refreshPackageList(true);
  ASSERT_TRUE(waitFor([&] { return lists > 0 && system.find("app") && system.find("app")->updateAvailable(); }));
  {
    PackageManagerDialog dialog(&system, &main);
    const QString result = runWizard(dialog, [&] { dialog.updateAll(); });
    EXPECT_NE(result.indexOf("Example Applications : <b>OK</b>"), -1) << result.toStdString();
  }
  EXPECT_EQ(readAll(packages + "/app/blinky.c"), "blink two");
  EXPECT_EQ(system.find("app")->status(), PackageSystemPackageInfo::Installed);

  // Removing base, which app needs, asks; the default Yes removes both.
  // An edited file is shown on a Modified Files page first.
  writeAll(packages + "/base/startup.s", "; edited");
  {
    PackageManagerDialog dialog(&system, &main);
    PackageManagerListView *list = dialog.packagesPage()->list();
    QStringList headings;
    QObject::connect(&dialog, &TolmWizard::selected, &dialog, [&](const QString &) {
      headings.append(dialog.summaryPage()->heading());
    });
    boxes.clear();
    const QString result = runWizard(dialog, [&] {
      list->remove({list->findPackageItem("base")});
      EXPECT_EQ(list->findPackageItem("app")->action(), 3);
      dialog.showPage(dialog.summaryPage());
      dialog.showPage(dialog.packagesPage());
    });
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_NE(result.indexOf("<p>Remove:<ul>"), -1) << result.toStdString();
    EXPECT_TRUE(headings.contains("The following modified files will be removed:"));
  }
  EXPECT_FALSE(system.find("app")->isInstalled());
  EXPECT_FALSE(system.find("base")->isInstalled());
  EXPECT_FALSE(QFileInfo::exists(packages + "/app/blinky.c"));

  // A slow transfer shows its progress; cancelling it
  // ends it with a message and leaves no file.
  writeAll(served + "/big.bin", QByteArray(400000, 'x'));
  DownloadInfo stalled;
  DownloadItem *item = manager.addDownload(QUrl(QStringLiteral("http://127.0.0.1:%1/slow/big.bin").arg(port)),
                                           dir.path() + "/dl", nullptr, DownloadItem::Cancellable);
  QObject::connect(item, &DownloadItem::finished, [&stalled](const DownloadInfo &i) { stalled = i; });
  ASSERT_TRUE(waitFor([&] { return item->info().done > 0 && item->info().total > 0; }));
  downloads.resize(460, 300);
  downloads.show();
  downloads.listView()->refill();
  saveShot(&downloads, "downloads-window");
  item->cancel();
  ASSERT_TRUE(waitFor([&] { return stalled.finished; }));
  EXPECT_FALSE(stalled.error.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(dir.path() + "/dl/big.bin"));
  EXPECT_FALSE(QFileInfo::exists(dir.path() + "/dl/big.bin.part"));
}

TEST_F(PackagesGuiTest, ListFiltersActionsCycleAndNextFollowsTheActions)
{
  QMainWindow main;
  PackageSystem system(&main);
  system.setPackagesDirectory(packages);
  QDomDocument installed;
  ASSERT_TRUE(installed.setContent(QStringLiteral(
      "<p><package name=\"core\" version=\"1.0\" sarnel_versions=\"8\" type=\"core\" title=\"ARM Core\"/>"
      "<package name=\"board\" version=\"1.0\" sarnel_versions=\"8\" board_manufacturer=\"NXP\" board_name=\"EVB\" "
      "dependencies=\"core\"/></p>")));
  system.loadPackageList(installed, true);
  QDomDocument available;
  ASSERT_TRUE(available.setContent(QStringLiteral(
      "<p><package name=\"core\" version=\"1.1\" sarnel_versions=\"8\" type=\"core\"/>"
      "<package name=\"lib\" version=\"1.0\" sarnel_versions=\"8\" type=\"library\" title=\"Maths\" "
      "dependencies=\"core\"/>"
      "<package name=\"oldlib\" version=\"0.9\" sarnel_versions=\"8\" type=\"library\" title=\"Old Maths\"/>"
      "<package name=\"newlib\" version=\"2.0\" sarnel_versions=\"8\" type=\"library\" title=\"New Maths\" "
      "replaces=\"oldlib\"/></p>")));
  system.loadPackageList(available, false);
  PackageManagerDialog dialog(&system, &main);
  PackageManagerPackagesWidget *page = dialog.packagesPage();
  PackageManagerListView *list = page->list();
  auto visible = [list] {
    QStringList names;
    for (PackageManagerListViewItem *row : list->packageItems())
      if (!row->isHidden())
        names.append(row->package()->name);
    return names;
  };
  EXPECT_EQ(visible(), (QStringList{"core", "lib", "newlib", "board"}));
  // Grouped under vendors, "Generic" first; titles lose the vendor prefix.
  QStringList vendors;
  for (CompanyLogoListViewItem *v : list->vendorItems())
    vendors.append(v->vendor());
  EXPECT_EQ(vendors, (QStringList{"Generic", "NXP"}));
  EXPECT_EQ(list->findPackageItem("board")->text(0), "EVB Board Support Package");
  EXPECT_TRUE(list->vendorItems()[0]->isFirstVisible());
  list->filterStringChanged("evb");
  EXPECT_TRUE(list->vendorItems()[0]->isHidden());
  EXPECT_TRUE(list->vendorItems()[1]->isFirstVisible());
  list->filterStringChanged(QString());
  list->setGroupByVendor(false);
  EXPECT_TRUE(list->vendorItems().isEmpty());
  EXPECT_EQ(list->findPackageItem("board")->text(0), "NXP EVB Board Support Package");
  list->setGroupByVendor(true);
  struct FilterCase
  {
    const char *filter;
    QStringList names;
  } cases[] = {{"Status:upd", {"core"}},
               {"Status: Installed", {}},
               {"Depends:ARM", {"lib", "board"}},
               {"Depends:arm", {}},
               {"maths  new", {"newlib"}},
               {"evb", {"board"}},
               {"Type:Library", {"lib", "newlib"}}};
  for (const FilterCase &c : cases)
  {
    list->filterStringChanged(c.filter);
    EXPECT_EQ(visible(), c.names) << c.filter;
  }
  list->filterStringChanged("leg");
  EXPECT_TRUE(visible().isEmpty());
  page->optionMenuSelected(11);
  EXPECT_TRUE(page->optionAction(11)->isChecked());
  EXPECT_EQ(visible(), QStringList{"oldlib"});
  list->filterStringChanged(QString());
  page->showStatus(1);
  EXPECT_FALSE(page->optionAction(10)->isChecked());
  EXPECT_EQ(visible(), (QStringList{"core", "board"}));
  page->showAll();
  EXPECT_TRUE(page->optionAction(10)->isChecked());

  // Cycling: installed with an update 5, 3, 4, 0; not installed 1, 0.
  PackageManagerListViewItem *core = list->findPackageItem("core");
  QList<int> seen;
  bool yes = true;
  int asked = 0;
  list->setAsker([&yes, &asked](const QString &, const QString &) {
    ++asked;
    return yes;
  });
  dialog.show();
  for (int i = 0; i < 4; ++i)
  {
    list->cycleAction(core);
    seen.append(core->action());
  }
  EXPECT_EQ(seen, (QList<int>{5, 3, 4, 0}));
  // Removing core asked about board, which needs it; Yes marked it too.
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(list->findPackageItem("board")->action(), 3);
  list->cancel({list->findPackageItem("board")});
  EXPECT_FALSE(dialog.nextButton()->isEnabled());
  yes = false;
  // Installing lib marks its outdated dependency for update.
  list->cycleAction(list->findPackageItem("lib"));
  EXPECT_EQ(list->findPackageItem("lib")->action(), 1);
  EXPECT_EQ(core->action(), 5);
  EXPECT_TRUE(dialog.nextButton()->isEnabled());
  // Removing core, which board needs: No drops only that removal.
  list->cancel(list->packageItems());
  list->remove({core, list->findPackageItem("board")});
  EXPECT_EQ(core->action(), 3);
  list->cancel({core});
  EXPECT_EQ(core->action(), 0);
  list->cancel(list->packageItems());
  EXPECT_FALSE(dialog.nextButton()->isEnabled());
  // The summary counts what the actions will do.
  list->actions()->setAction(list->findPackageItem("lib")->row(), 1);
  list->actions()->setAction(list->findPackageItem("board")->row(), 4);
  dialog.showPage(dialog.summaryPage());
  EXPECT_EQ(dialog.summaryPage()->text(),
            "<p>Download and install:<ul><li>Maths</li></ul></p><p>Reinstall:<ul><li>NXP EVB Board Support "
            "Package</li></ul></p>");
  // The main window's command form: packages by name, straight to Summary.
  list->cancel(list->packageItems());
  dialog.showPage(page);
  dialog.installPackages(QStringList{"lib"});
  EXPECT_EQ(dialog.currentPage(), dialog.summaryPage());
  EXPECT_EQ(list->findPackageItem("lib")->action(), 1);
  EXPECT_NE(dialog.summaryPage()->text().indexOf("Maths"), -1);
  // Two selected rows show the totals.
  dialog.showPage(page);
  list->clearSelection();
  list->findPackageItem("lib")->setSelected(true);
  list->findPackageItem("board")->setSelected(true);
  EXPECT_NE(page->informationPane()->toPlainText().indexOf("Total Selected Packages Installed"), -1);
}

// The status-bar notice follows the package server: hidden while nothing
// newer is served, shown once an update of an installed package is, and a
// click runs the update, after which it hides again.
TEST_F(PackagesGuiTest, UpdateIconFollowsTheServerAndItsClickRunsTheUpdate)
{
  const QString base = makePackage("base.kqq", {{"base_package.xml", "<package name=\"base\" version=\"1.0\" "
                                                                     "sarnel_versions=\"8\" type=\"library\" "
                                                                     "title=\"Base Library\"/>"},
                                                {"base/startup.s", "; start-up"}});
  const QString app = makePackage(
      "app.kqq", {{"app_package.xml", "<package name=\"app\" version=\"1.0\" sarnel_versions=\"8\" type=\"library\" "
                                      "title=\"Example Applications\" dependencies=\"base\"/>"},
                  {"app/blinky.c", "blink"}});
  const QString app2 = makePackage(
      "app2.kqq", {{"app_package.xml", "<package name=\"app\" version=\"2.0\" sarnel_versions=\"8\" type=\"library\" "
                                       "title=\"Example Applications\" dependencies=\"base\"/>"},
                   {"app/blinky.c", "blink two"}},
      1760000000);
  QFile::copy(base, served + "/base.kqq");
  QFile::copy(app, served + "/app.kqq");
  writeList(base, app, "1.0", sha256(app));
  const int port = startServer();
  ASSERT_GT(port, 0);
  PackageSystem::setSourceUrlOverride(QStringLiteral("http://127.0.0.1:%1/range").arg(port));
  QMainWindow main;
  DownloadManager manager;
  DownloadsWindow downloads(&manager, &main);
  PackageSystem system(&main);
  system.setDownloadManager(&manager);
  int updatesRun = 0;
  QString updateResult;
  PackageUpdateIcon icon(&system, [&] {
    ++updatesRun;
    PackageManagerDialog dialog(&system, &main);
    dialog.setFixedAction(5);
    dialog.showStatus(PackageSystemPackageInfo::UpdateAvailable);
    ASSERT_TRUE(dialog.hasVisiblePackages());
    updateResult = runWizard(dialog, [&] { dialog.updateAll(); });
  });
  system.setPackagesDirectory(packages);
  ASSERT_TRUE(waitFor([&] { return system.find("app") != nullptr; })) << "no package list";
  QString name = "base";
  ASSERT_TRUE(system.installPackage(base, name, false));
  name = "app";
  ASSERT_TRUE(system.installPackage(app, name, false));
  icon.refresh();
  EXPECT_TRUE(icon.isHidden());

  // The server now offers app 2.0.
  QFile::remove(served + "/app.kqq");
  QFile::copy(app2, served + "/app.kqq");
  writeList(base, app2, "2.0", sha256(app2));
  system.refreshPackageList(true);
  ASSERT_TRUE(waitFor([&] {
    return system.find("app") && system.find("app")->availableVersion.toString() == "2.0";
  })) << "no new list";
  EXPECT_FALSE(icon.isHidden());
  EXPECT_TRUE(icon.toolTip().contains("Package Updates Available"));

  QTest::mouseClick(&icon, Qt::LeftButton);
  EXPECT_EQ(updatesRun, 1);
  EXPECT_NE(updateResult.indexOf("Example Applications : <b>OK</b>"), -1) << updateResult.toStdString();
  EXPECT_EQ(readAll(packages + "/app/blinky.c"), "blink two");
  EXPECT_TRUE(icon.isHidden());

  // A release icon without an address ignores clicks.
  QStringList opened;
  ReleaseUpdateIcon release([&opened](const QString &a) { opened << a; });
  release.refresh();
  EXPECT_TRUE(release.isHidden());
  QTest::mouseClick(&release, Qt::LeftButton);
  EXPECT_TRUE(opened.isEmpty());
  release.setRelease("http://www.tarvik.example/sarnel-8.2.tar.gz", VersionNumber("8.2"));
  EXPECT_FALSE(release.isHidden());
  QTest::mouseClick(&release, Qt::LeftButton);
  EXPECT_EQ(opened, QStringList{"http://www.tarvik.example/sarnel-8.2.tar.gz"});
}

TEST_F(PackagesGuiTest, UpdateButtonSizesAndUnderlining)
{
  PackageUpdateButton button;
  const QFontMetrics fm(button.font());
  // A short text: its width plus 31; a long one: 81 (drawn shortened).
  button.setNotice("Go", QPixmap(16, 16));
  EXPECT_EQ(button.sizeHint().width(), fm.horizontalAdvance("Go") + 31);
  const QString longText = "Package updates are available for three of your installed packages";
  button.setNotice(longText, QPixmap(16, 16));
  ASSERT_GE(fm.horizontalAdvance(longText), 50);
  EXPECT_EQ(button.sizeHint().width(), 81);
  EXPECT_EQ(button.sizeHint().height(), fm.height() > 15 ? fm.height() + 2 : 18);
  button.setNotice(longText, QPixmap(16, 16), QString(), false);
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QCoreApplication::sendEvent(&button, &enter);
  EXPECT_FALSE(button.isUnderlined());
  button.setNotice(longText, QPixmap(16, 16), "dynamic://packages", true);
  QCoreApplication::sendEvent(&button, &enter);
  EXPECT_TRUE(button.isUnderlined());
}

namespace {
// Takes the file addresses the desktop would be asked to open.
class OpenedUrls : public QObject
{
  Q_OBJECT

public:
  QList<QUrl> urls;

public slots:
  void open(const QUrl &url) { urls.append(url); }
};
} // namespace

// The Downloads window's "View Containing Directory" opens the folder the
// file went to, whatever characters its name holds: blanks, commas,
// parentheses, and the "#" and "%" an address reads otherwise.
TEST_F(PackagesGuiTest, ViewContainingDirectoryOpensTheDownloadsOwnFolder)
{
  QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/my downloads #2, 100% (new) XXXXXX"));
  ASSERT_TRUE(folder.isValid());
  writeAll(served + "/small.bin", QByteArray(1000, 's'));
  const int port = startServer();
  ASSERT_GT(port, 0);
  QMainWindow main;
  DownloadManager manager;
  DownloadsWindow downloads(&manager, &main);
  DownloadItem *item = manager.addDownload(QUrl(QStringLiteral("http://127.0.0.1:%1/range/small.bin").arg(port)),
                                           folder.path(), nullptr, 0);
  DownloadInfo done;
  QObject::connect(item, &DownloadItem::finished, [&done](const DownloadInfo &i) { done = i; });
  ASSERT_TRUE(waitFor([&] { return done.finished; }));
  ASSERT_TRUE(done.error.isEmpty()) << done.error;
  ASSERT_EQ(QFileInfo(done.file).absolutePath(), folder.path());

  OpenedUrls opened;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
  downloads.resize(460, 300);
  downloads.show();
  DownloadsListView *list = downloads.listView();
  list->refill();
  ASSERT_EQ(list->topLevelItemCount(), 1);
  list->setCurrentItem(list->topLevelItem(0));
  // The row's context menu, its command picked once the menu is up.
  bool picked = false;
  QTimer::singleShot(0, [&] {
    if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 30000))
      return;
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
      return;
    for (QAction *a : menu->actions())
      if (a->text() == QStringLiteral("&View Containing Directory") && a->isEnabled()) {
        picked = true;
        menu->activateWindow();
        a->activate(QAction::Trigger);
        break;
      }
    menu->close();
  });
  const QPoint inRow = list->visualItemRect(list->topLevelItem(0)).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, inRow, list->viewport()->mapToGlobal(inRow));
  QApplication::sendEvent(list->viewport(), &event);
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  ASSERT_TRUE(picked);
  ASSERT_EQ(opened.urls.size(), 1);
  EXPECT_TRUE(opened.urls[0].isLocalFile()) << opened.urls[0].toString();
  EXPECT_EQ(opened.urls[0].toLocalFile(), folder.path()) << opened.urls[0].toString();
}

#include "PackagesGuiTest.moc"

// Cancel on the Progress page while the package's download is stalled, or
// while it waits to retry a broken transfer: the download stops at once
// (no request reaches the server afterwards, no ".part" file is left), the
// results read "Cancelled", and the dialog can be destroyed while the
// transfer would still have gone on.
TEST_F(PackagesGuiTest, CancelDuringAStalledOrRetryingDownloadStopsIt)
{
  QByteArray body(400000, 0);
  for (int i = 0; i < body.size(); ++i)
    body[i] = char((i * 131) >> 5);
  writeAll(served + "/big.kqq", body);
  writeAll(served + "/available_packages.xml",
           "<packages><package name=\"big\" version=\"1.0\" sarnel_versions=\"8\" type=\"library\" title=\"Big "
           "Package\" sha256=\"00\"/></packages>");
  const int port = startServer();
  ASSERT_GT(port, 0);
  const QString log = dir.path() + "/requests.log";
  auto requestsFor = [&log](const QString &name) { return int(readAll(log).count(name.toUtf8())); };

  struct Case
  {
    const char *name;
    const char *kind;  // the server's behaviour for the package file
    bool whileRetrying; // cancel while a retry waits, else while data stalls
  } cases[] = {
      {"stalled transfer", "stall", false},
      {"waiting to retry", "close", true},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    QMainWindow main;
    DownloadManager manager;
    // A stall is noticed after 3 s and retried after 1.5 s: without the
    // cancel taking effect, a new request would follow within 5 s.
    manager.setRetryPolicy(3, 1500);
    manager.setDownloaderFactory([](QObject *owner) {
      auto *d = new QHttpDownloader(owner);
      QHttpDownloader::Options o;
      o.stallTimeoutMilliseconds = 3000;
      d->setOptions(o);
      return d;
    });
    PackageSystem::setSourceUrlOverride(QStringLiteral("http://127.0.0.1:%1/range").arg(port));
    PackageSystem system(&main);
    system.setDownloadManager(&manager);
    system.setPackagesDirectory(packages);
    ASSERT_TRUE(waitFor([&] { return system.find("big") != nullptr; })) << "no package list";
    PackageSystem::setSourceUrlOverride(QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(c.kind));
    const int before = requestsFor("/big.kqq");
    int atCancel = -1;
    QString summary;
    {
      auto dialog = std::make_unique<PackageManagerDialog>(&system, &main);
      PackageManagerDialog *d = dialog.get();
      // Clicks Cancel once the package's download is where the case wants it.
      QTimer watcher;
      watcher.setInterval(20);
      QObject::connect(&watcher, &QTimer::timeout, [&] {
        for (DownloadItem *item : manager.items())
        {
          // The first attempt has written data (its request is in the
          // server's log), or the pause before the first retry (not yet
          // asked for).
          if (item->isActive() && item->info().url.path().endsWith("/big.kqq") &&
              QFileInfo(item->partFile()).size() > 0 &&
              item->retries() == (c.whileRetrying ? 1 : 0) && item->info().retry.isEmpty() != c.whileRetrying)
          {
            watcher.stop();
            atCancel = requestsFor("/big.kqq");
            QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
            return;
          }
        }
      });
      watcher.start();
      boxes.clear();
      d->show();
      d->showPage(d->packagesPage());
      PackageManagerListView *list = d->packagesPage()->list();
      ASSERT_TRUE(list->findPackageItem("big"));
      list->cycleAction(list->findPackageItem("big"));
      QTest::mouseClick(d->nextButton(), Qt::LeftButton);
      ASSERT_EQ(d->currentPage(), d->summaryPage());
      // The run happens inside the click and ends with the cancel.
      QTest::mouseClick(d->nextButton(), Qt::LeftButton);
      EXPECT_GE(atCancel, 0) << "the download never reached the state to cancel in";
      EXPECT_TRUE(d->isCancelled());
      EXPECT_TRUE(boxes.contains("This operation will stop the installation.\n\nDo you want to stop the installation?"));
      summary = d->summaryText(true);
      dialog.reset();
    }
    EXPECT_NE(summary.indexOf("Big Package : <font color=\"#ff0000\"><b>ERROR</b> - Cancelled</font>"), -1)
        << summary.toStdString();
    EXPECT_EQ(summary.indexOf("<b>OK</b>"), -1) << summary.toStdString();
    // No download of the package goes on, and nothing of it is left.
    for (DownloadItem *item : manager.items())
      if (item->info().url.path().endsWith("/big.kqq"))
      {
        EXPECT_FALSE(item->isActive());
        EXPECT_TRUE(item->info().finished);
        EXPECT_TRUE(item->status().startsWith("Cancelled - ")) << item->status().toStdString();
      }
    const QString downloads = system.downloadDirectory();
    EXPECT_TRUE(QDir(downloads).entryList({"*.part"}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(downloads + "/big.kqq"));
    // Events run on well past the stall bound and the retry pause.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 6000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_GT(atCancel, before);
    EXPECT_EQ(requestsFor("/big.kqq"), atCancel) << "a request reached the server after Cancel";
    EXPECT_TRUE(QDir(downloads).entryList({"*.part"}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(system.find("big")->isInstalled());
  }
}

// A served package holding a member that cannot be installed (a name that
// leaves the packages folder, a link, a FIFO): the run through the dialog
// reports the failure and the package is neither installed nor recorded,
// none of its files on disk.
TEST_F(PackagesGuiTest, PackageWithAnUnsafeMemberInstallsNothingThroughTheDialog)
{
  const int port = startServer();
  ASSERT_GT(port, 0);
  PackageSystem::setSourceUrlOverride(QStringLiteral("http://127.0.0.1:%1/range").arg(port));
  // Each archive is made by tar from files on disk (the member as tar
  // stores it: a name that leaves the folder, a backslash name, an absolute
  // name, a link, a FIFO, the good file a second time, a file below the
  // good file) after the description and a good file, and written in the
  // package format by the tests' own archive writer.
  enum Kind
  {
    File,
    Link,
    Fifo,
    Absolute,
    Duplicate,
    BelowFile
  };
  struct Case
  {
    const char *member; // the name on disk, below the staging folder
    Kind kind;
  } cases[] = {
      {"../up.txt", File}, {"..\\win.txt", File}, {"abs.txt", Absolute}, {"lnk", Link}, {"fifo", Fifo},
      {"good.txt", Duplicate}, {"esc", BelowFile},
  };
  int number = 0;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.member);
    const QString name = QStringLiteral("forged%1").arg(number++);
    const QString stage = dir.path() + "/stage-" + name + "/in";
    ASSERT_TRUE(QDir().mkpath(stage + "/" + name));
    writeAll(stage + "/" + name + "_package.xml",
             QStringLiteral("<package name=\"%1\" version=\"1.0\" sarnel_versions=\"8\" type=\"library\" "
                            "title=\"Forged Package\"/>")
                 .arg(name)
                 .toUtf8());
    writeAll(stage + "/" + name + "/good.txt", "good");
    const QString bad = stage + "/" + QString::fromLatin1(c.member);
    QStringList tarArguments{"--hard-dereference", "-cPf", stage + "/../forged.tar", "-C", stage};
    QString member = QString::fromLatin1(c.member); // as the archive holds it
    switch (c.kind)
    {
    case File:
    case Absolute:
    case BelowFile:
      writeAll(bad, "written");
      break;
    case Duplicate:
      break;
    case Link:
      ASSERT_TRUE(QFile::link(dir.path(), bad));
      break;
    case Fifo:
      ASSERT_EQ(mkfifo(QFile::encodeName(bad).constData(), 0644), 0);
      break;
    }
    if (c.kind == Absolute)
    {
      member = dir.path() + "/abs.txt";
      tarArguments << "--transform=s|^abs\\.txt$|" + member + "|";
    }
    if (c.kind == BelowFile)
    {
      member = name + "/good.txt/escape";
      tarArguments << "--transform=s|^esc$|" + member + "|";
    }
    if (c.kind == Duplicate)
      member = name + "/good.txt";
    tarArguments << name + "_package.xml" << name + "/good.txt" << (c.kind == Duplicate ? member : QString::fromLatin1(c.member));
    QProcess tar;
    tar.start("tar", tarArguments);
    ASSERT_TRUE(tar.waitForFinished(30000));
    ASSERT_EQ(tar.exitCode(), 0) << tar.readAllStandardError().constData();
    QProcess listing;
    listing.start("tar", {"--quoting-style=literal", "-tPf", stage + "/../forged.tar"});
    ASSERT_TRUE(listing.waitForFinished(30000));
    ASSERT_EQ(QString::fromUtf8(listing.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
              QStringList({name + "_package.xml", name + "/good.txt", member}));
    if (c.kind == File || c.kind == Absolute)
    {
      // Whatever is there afterwards, the installation wrote.
      ASSERT_TRUE(QFile::remove(bad));
    }
    const QString file = served + "/" + name + ".kqq";
    QProcess writer;
    writer.start("python3", {ARCHIVE_TOOL, "fromtar", "2", file, stage + "/../forged.tar"});
    ASSERT_TRUE(writer.waitForFinished(30000));
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().constData();
    writeAll(served + "/available_packages.xml",
             QStringLiteral("<packages><package name=\"%1\" version=\"1.0\" sarnel_versions=\"8\" type=\"library\" "
                            "title=\"Forged Package\" size=\"%2\" sha256=\"%3\"/></packages>")
                 .arg(name)
                 .arg(QFileInfo(file).size())
                 .arg(sha256(file))
                 .toUtf8());
    QMainWindow main;
    DownloadManager manager;
    PackageSystem system(&main);
    PackageSystemMessageBoxes messages(&main);
    system.setUserInterface(&messages);
    system.setDownloadManager(&manager);
    system.setPackagesDirectory(packages);
    ASSERT_TRUE(waitFor([&] { return system.find(name) != nullptr; })) << "no package list";
    boxes.clear();
    PackageManagerDialog dialog(&system, &main);
    PackageManagerListView *list = dialog.packagesPage()->list();
    const QString result = runWizard(dialog, [&] { list->cycleAction(list->findPackageItem(name)); });
    EXPECT_NE(result.indexOf("Forged Package : <font color=\"#ff0000\"><b>ERROR</b> - Installation failed"), -1)
        << result.toStdString();
    // The refusal names the member, or for a file below the good file the
    // good file that would have to be a directory.
    const QString named = c.kind == BelowFile ? name + "/good.txt" : member;
    EXPECT_NE(result.indexOf(named.toHtmlEscaped() + " ("), -1) << result.toStdString();
    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [](const QString &b) {
      return b.contains("nothing was installed");
    })) << boxes.join("\n").toStdString();
    EXPECT_FALSE(system.find(name)->isInstalled());
    EXPECT_FALSE(QFileInfo::exists(packages + "/" + name));
    EXPECT_FALSE(QFileInfo::exists(packages + "/packages/" + name + "_package.xml"));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/up.txt"));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/abs.txt"));
    EXPECT_FALSE(QFileInfo::exists(stage + "/../up.txt"));
    EXPECT_FALSE(QFileInfo(packages + "/lnk").isSymLink());
    EXPECT_FALSE(QFileInfo::exists(packages + "/fifo"));
    EXPECT_FALSE(QFileInfo::exists(packages + "/" + QString::fromLatin1(c.member)));
  }
}

// A package whose download fails: the Finished page of the dialog names the
// reason, the address asked for and, when the download went through a
// proxy, the proxy; the package is not installed.
TEST_F(PackagesGuiTest, FailedDownloadNamesTheAddressAndTheProxyThroughTheDialog)
{
  writeAll(served + "/available_packages.xml",
           "<packages><package name=\"gone\" version=\"1.0\" sarnel_versions=\"8\" type=\"library\" "
           "title=\"Gone Package\" sha256=\"00\"/></packages>");
  const int port = startServer();
  ASSERT_GT(port, 0);
  const QString proxy = QStringLiteral("127.0.0.1:%1").arg(port);
  struct Case
  {
    const char *name;
    bool viaProxy;
  } cases[] = {{"direct", false}, {"through a proxy", true}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    QMainWindow main;
    DownloadManager manager;
    manager.setRetryPolicy(0, 10);
    PackageSystem::setSourceUrlOverride(QStringLiteral("http://127.0.0.1:%1/range").arg(port));
    PackageSystem system(&main);
    PackageSystemMessageBoxes messages(&main);
    system.setUserInterface(&messages);
    system.setDownloadManager(&manager);
    system.setPackagesDirectory(packages);
    ASSERT_TRUE(waitFor([&] { return system.find("gone") != nullptr; })) << "no package list";
    // The package is asked for at an address only the proxy reaches.
    const QString source = c.viaProxy ? QStringLiteral("http://packages.example.invalid:8123/range")
                                      : QStringLiteral("http://127.0.0.1:%1/range").arg(port);
    PackageSystem::setSourceUrlOverride(source);
    manager.setDownloaderFactory([&c, port](QObject *owner) {
      auto *d = new QHttpDownloader(owner);
      QHttpDownloader::Options o;
      if (c.viaProxy)
      {
        o.proxyHost = "127.0.0.1";
        o.proxyPort = port;
      }
      d->setOptions(o);
      return d;
    });
    const QString url = system.packageUrl(system.find("gone")).toString();
    ASSERT_TRUE(url.startsWith(source + "/")) << url.toStdString();
    PackageManagerDialog dialog(&system, &main);
    PackageManagerListView *list = dialog.packagesPage()->list();
    const QString result =
        runWizard(dialog, [&] { list->cycleAction(list->findPackageItem("gone")); });
    // The reason as the server gave it ("404" and its phrase), then where
    // the file was asked for.
    static const QRegularExpression row(
        "Gone Package : <font color=\"#ff0000\"><b>ERROR</b> - Cannot download package \\(the server answered 404"
        "[^,<]*(, from [^<]*)\\)</font>");
    const QRegularExpressionMatch m = row.match(result);
    ASSERT_TRUE(m.hasMatch()) << result.toStdString();
    EXPECT_EQ(m.captured(1), ", from " + url + (c.viaProxy ? " through the proxy " + proxy : QString()));
    EXPECT_FALSE(system.find("gone")->isInstalled());
    EXPECT_TRUE(QDir(system.downloadDirectory()).entryList({"*.part"}, QDir::Files | QDir::Hidden).isEmpty());
  }
}
