// The main window's package and help commands: the package manager pre-set
// and run, the questions when there is nothing to do, package files
// installed by hand, the help browser's link dispatch and its guard on
// command links, and the shipped and package help pages.

#include "EnvironmentSettings.h"
#include "GUIBuilder.h"
#include "HelpBrowser.h"
#include "HelpContentsItem.h"
#include "HelpContentsWindow.h"
#include "HelpHeader.h"
#include "HelpLinks.h"
#include "HelpSystem.h"
#include "HelpView.h"
#include "IdeTestSupport.h"
#include "PackageManagerDialog.h"
#include "PackageSystem.h"
#include "SystemMacros.h"
#include "TolmMessageBox.h"
#include "TolmStatusBar.h"
#include "TolmWindow.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

void createDockWindows(TolmWindow *window);

namespace
{
class NoSaving : public EnvironmentSettings::SaveScheduler
{
public:
  void start(int, std::function<void()>) override {}
};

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
      return int(TolmDialog::Ok);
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

  QString makePackage(const QString &name, const QByteArray &description)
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
    const QString out = root_.path() + "/" + name + ".kqq";
    QProcess boxtool;
    boxtool.setWorkingDirectory(source);
    boxtool.start(installedProgram("boxtool"), {"-c", out, name + "_package.xml", name + "/readme.txt"});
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
