// The main window's link dispatch: the table of schemes and pages with a
// stub web browser on PATH that records its arguments, the question before
// a link of a page from elsewhere runs a command or opens a file, the mail
// link, and the help browser's back and forward history.

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "GUIBuilder.h"
#include "HelpBrowser.h"
#include "HelpLinks.h"
#include "IdeTestSupport.h"
#include "LocationOpener.h"
#include "Bookmark.h"
#include "PackageManagerDialog.h"
#include "ProductIdentity.h"
#include "SystemMacros.h"
#include "TolmAction.h"
#include "TolmMessageBox.h"
#include "TolmWindow.h"
#include "WidgetStrip.h"
#include "WorkspaceLinks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Stands in for whatever opens files for the window, so a test can read which locations a link
// reached without an editor opening. Returning true reports each location as opened.
class RecordingOpener : public LocationOpener
{
public:
  bool openLocation(const Bookmark &b) override
  {
    opened << b.location();
    return true;
  }
  QStringList opened;
};

// Each test gets its own main window over a temporary user directory, with the outward effects
// replaced: files go to opener_, the package dialog only counts in dialogs_, message boxes are
// answered with answer_, and the web browser is a shell script. The installed lambdas capture this
// fixture, so TearDown has to take them out again before it dies.
class Links : public ::testing::Test
{
protected:
  void SetUp() override
  {
    testApplication();
    // macros_ stays null when an instance already exists, so the fixture never destroys one it did
    // not make.
    if (!SystemMacros::instance())
      macros_ = std::make_unique<SystemMacros>();
    // Read before the next line replaces it, so that TearDown can put the earlier directory back.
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
    window_->setLocationOpener(&opener_);
    TolmWindow::setPackageDialogRunner([this](PackageManagerDialog &) { ++dialogs_; return 1; });
    // The lambda reads answer_ when a question comes up, so a test changes the reply by assigning
    // the member, even between two links. Each question is kept as "title: text".
    TolmMessageBox::setAnswerer([this](TolmMessageBox &box) {
      questions_ << box.windowTitle() + ": " + box.text();
      return answer_;
    });
    // The stub browser writes its arguments, one a line, to the file its
    // environment names.
    const QString bin = root_.path() + "/bin";
    QDir().mkpath(bin);
    QFile stub(bin + "/morvalen-stub-browser");
    ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
    // The script fills a ".part" file and then renames it. The record therefore appears under its
    // final name only when complete, which matters because waitForArguments waits for nothing more
    // than the file's existence.
    stub.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$STUB_RECORD.part\"\n"
               "mv \"$STUB_RECORD.part\" \"$STUB_RECORD\"\n");
    stub.close();
    stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    path_ = qgetenv("PATH");
    // The stub's directory goes in front and the old value stays behind it, so the script still
    // finds mv. path_ keeps the old bytes for TearDown.
    qputenv("PATH", (bin + ":").toLocal8Bit() + path_);
    // The setting holds a command with an argument of its own, so each record starts with
    // "--new-window" and the link follows it.
    settings_->option("Environment/External Web Browser")->setValue("morvalen-stub-browser --new-window");
  }
  void TearDown() override
  {
    qputenv("PATH", path_);
    qunsetenv("STUB_RECORD");
    TolmWindow::setPackageDialogRunner(nullptr);
    TolmMessageBox::setAnswerer({});
    // The window goes while settings_, builder_ and opener_ still exist, since it was given the
    // addresses of the last two. A test that deletes the window itself must set window_ to null,
    // which makes this delete do nothing.
    delete window_;
    settings_.reset();
    EnvironmentSettings::setRootUserDirectory(before_);
    setHelpDirectory(QString());
  }

  // The arguments the stub browser was started with for the next record.
  QString nextRecord()
  {
    // A new number for each call keeps a late write of an earlier browser from being read as this
    // one's. Call this before following the link, because the stub inherits STUB_RECORD when it is
    // started.
    const QString record = root_.path() + QStringLiteral("/browser-%1.txt").arg(++records_);
    qputenv("STUB_RECORD", record.toLocal8Bit());
    return record;
  }
  // Waits up to 30 seconds for the record, because the browser is a separate process. On a timeout
  // it returns a marker text, so the caller's comparison fails with a readable reason. Skipping
  // empty parts drops the piece after the last line break.
  static QStringList waitForArguments(const QString &record)
  {
    if (!QTest::qWaitFor([&] { return QFile::exists(record); }, 30000))
      return {QStringLiteral("(the browser was not started)")};
    QFile f(record);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  }

  QTemporaryDir root_;
  QString before_;
  QByteArray path_;
  std::unique_ptr<SystemMacros> macros_;
  std::unique_ptr<EnvironmentSettings> settings_;
  GUIBuilder builder_;
  TolmWindow *window_ = nullptr;
  RecordingOpener opener_;
  QStringList questions_;
  // A test that sets no answer declines every question.
  int answer_ = TolmDialog::No;
  int dialogs_ = 0;
  int records_ = 0;
};

// Each row loads a page of the given origin into the help browser, follows one link from there,
// and compares the command count, the question, the opened files and the browser's arguments.
TEST_F(Links, TheDispatchTable)
{
  // A page from elsewhere: an HTML file on disk outside the shipped help.
  const QString downloaded = root_.path() + "/news/latest.htm";
  QDir().mkpath(root_.path() + "/news");
  {
    QFile page(downloaded);
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body><a href=\"action://Toggle/StatusBar\">Toggle</a></body></html>");
  }
  const QString source = root_.path() + "/src/main.c";
  QDir().mkpath(root_.path() + "/src");
  QFile(source).open(QIODevice::WriteOnly);
  auto *toggle = qobject_cast<TolmAction *>(GUIBuilder::findObject("ToggleStatusBar"));
  ASSERT_NE(toggle, nullptr);
  // Enabled first, so that a row expecting no toggle cannot pass merely because the command was
  // disabled.
  toggle->setEnabled(true);
  int toggled = 0;
  QObject::connect(toggle, &TolmAction::activated, [&] { ++toggled; });
  const QString help = helpHomePage();
  // The rows rest on the window telling these two origins apart. The packages page itself is built
  // in but a path below it is not, so a mere prefix match would fail here.
  ASSERT_TRUE(window_->isBuiltInPage(help));
  EXPECT_FALSE(window_->isBuiltInPage(downloaded));
  EXPECT_TRUE(window_->isBuiltInPage("dynamic://packages"));
  EXPECT_FALSE(window_->isBuiltInPage("dynamic://packages/docs/evil/Notes"));

  const struct
  {
    const char *origin; // "help" or "downloaded"
    QString link;
    // 0 where no question is expected. Rows with Yes but asked false show a link that is refused
    // outright: agreeing beforehand makes no difference.
    int answer;
    // When empty, the row makes no check of the browser.
    QStringList browser; // the browser's arguments after the command's own
    int toggled;
    bool asked;
    QStringList opened;
  } rows[] = {
    {"help", "https://example.com/a?x=1&y=2", 0, {"https://example.com/a?x=1&y=2"}, 0, false, {}},
    {"downloaded", "http://example.com/b c", 0, {"http://example.com/b c"}, 0, false, {}},
    {"help", "external-redirect://support/", 0, {QString::fromUtf8(webLinkTopic("support"))}, 0, false, {}},
    {"help", "action://Toggle/StatusBar", 0, {}, 1, false, {}},
    {"help", "action://Toggle\\Status/Bar", 0, {}, 1, false, {}},
    {"help", "action://NoSuchCommand", 0, {}, 0, false, {}},
    {"downloaded", "action://Toggle/StatusBar", TolmDialog::No, {}, 0, true, {}},
    {"downloaded", "action://Toggle/StatusBar", TolmDialog::Yes, {}, 1, true, {}},
    {"help", source, 0, {}, 0, false, {source}},
    {"downloaded", source, TolmDialog::No, {}, 0, true, {}},
    {"downloaded", source, TolmDialog::Yes, {}, 0, true, {source}},
    {"downloaded", "sw://other" + source, TolmDialog::Yes, {}, 0, false, {}},
    {"downloaded", "project://examples/x.kqp", TolmDialog::No, {}, 0, true, {}},
    {"downloaded", "examples/y.kqp", TolmDialog::No, {}, 0, true, {}},
    {"downloaded", "sw://install-package/evil", TolmDialog::Yes, {}, 0, false, {}},
    {"downloaded", "sw://manage-packages", TolmDialog::Yes, {}, 0, false, {}},
  };
  int row = 0;
  for (const auto &r : rows) {
    ++row;
    window_->focusURL(QByteArray(r.origin) == "help" ? help : downloaded);
    // The page on show decides how the link is treated, so a page that failed to load would test
    // the wrong origin.
    ASSERT_EQ(window_->helpBrowserURL(), QByteArray(r.origin) == "help" ? help : downloaded) << row;
    // Cleared only after the origin page is loaded, so that what is counted below comes from
    // r.link alone.
    questions_.clear();
    opener_.opened.clear();
    toggled = 0;
    answer_ = r.answer;
    const QString record = nextRecord();
    window_->focusURL(r.link);
    EXPECT_EQ(toggled, r.toggled) << row << " " << r.link;
    EXPECT_EQ(!questions_.isEmpty(), r.asked) << row << " " << r.link << " " << questions_.join("; ");
    // A failed EXPECT does not end the test, so the list is tested again before its first entry is
    // read.
    if (r.asked && !questions_.isEmpty())
      EXPECT_TRUE(questions_[0].contains("Follow the link?")) << questions_[0];
    EXPECT_EQ(opener_.opened, r.opened) << row << " " << r.link;
    if (!r.browser.isEmpty())
      EXPECT_EQ(waitForArguments(record), QStringList{"--new-window"} + r.browser) << row << " " << r.link;
  }
  // Package commands never run from a page of elsewhere.
  EXPECT_EQ(dialogs_, 0);
}

TEST_F(Links, LinksOfAFeedAskBeforeTheyAct)
{
  auto *toggle = qobject_cast<TolmAction *>(GUIBuilder::findObject("ToggleStatusBar"));
  ASSERT_NE(toggle, nullptr);
  toggle->setEnabled(true);
  int toggled = 0;
  QObject::connect(toggle, &TolmAction::activated, [&] { ++toggled; });
  // With a built-in page on show, a question can only come from the origin passed to
  // followLinkFromPage, not from the browser's page.
  window_->focusURL(helpHomePage()); // the browser shows a page of the system
  answer_ = TolmDialog::No;
  window_->followLinkFromPage("action://Toggle/StatusBar", "https://news.example.com/feed.xml");
  EXPECT_EQ(toggled, 0);
  EXPECT_EQ(questions_.size(), 1);
  answer_ = TolmDialog::Yes;
  // An empty origin counts as elsewhere too: the question is asked a second time, and Yes takes
  // toggled from 0 to 1.
  window_->followLinkFromPage("action://Toggle/StatusBar", QString());
  EXPECT_EQ(toggled, 1);
  EXPECT_EQ(questions_.size(), 2);
  // Afterwards the browser's own page decides again.
  window_->focusURL("action://Toggle/StatusBar");
  EXPECT_EQ(toggled, 2);
  EXPECT_EQ(questions_.size(), 2);
}

// Mended: the mail link was built unencoded, so a subject or body with
// "&", "?", "#" or a line break lost its text or broke the link.
TEST_F(Links, MailPartsArePercentEncoded)
{
  // The space becomes %20, "&" %26, "?" %3F, the line break %0A, "#" %23 and "%" %25. The one bare
  // "&" left is the separator before body.
  const QString expected = "mailto:support@example.com?subject=Report%20%26%20logs%3F"
                           "&body=Line%201%0ALine%202%20%233%20100%25";
  EXPECT_EQ(TolmWindow::mailtoLink("support@example.com", "Report & logs?", "Line 1\nLine 2 #3 100%"), expected);
  const QString record = nextRecord();
  window_->sendMail("support@example.com", "Report & logs?", "Line 1\nLine 2 #3 100%");
  EXPECT_EQ(waitForArguments(record), (QStringList{"--new-window", expected}));
  // Read back as a URL, each part is what was given.
  const QUrl url(expected);
  EXPECT_EQ(url.path(), "support@example.com");
  const QString query = url.query(QUrl::PrettyDecoded);
  // The parts are cut out while still encoded and decoded afterwards. Decoded first, the subject's
  // own "&" would look like the separator and end it after "Report ".
  EXPECT_EQ(QUrl::fromPercentEncoding(expected.section("&body=", 1).toLatin1()), "Line 1\nLine 2 #3 100%");
  EXPECT_EQ(QUrl::fromPercentEncoding(expected.section("subject=", 1).section('&', 0, 0).toLatin1()),
            "Report & logs?");
  (void)query;
}

// The help browser's tool strip holds back, forward, refresh and the home
// page; its buttons go through the pages as the commands do.
TEST_F(Links, TheBrowsersToolStripGoesBackForwardAndHome)
{
  HelpBrowser *browser = window_->helpBrowser();
  ASSERT_NE(browser, nullptr);
  ASSERT_TRUE(browser->hasToolStrip());
  // The map finds a button by its action's name but sorts its keys, so the order on the strip is
  // kept in a list of its own.
  QMap<QString, QToolButton *> buttons;
  QStringList order;
  for (QToolButton *button : browser->toolStrip()->findChildren<QToolButton *>())
    if (button->defaultAction()) {
      buttons.insert(button->defaultAction()->objectName(), button);
      order << button->defaultAction()->objectName();
    }
  EXPECT_EQ(order, (QStringList{"Browser.Back", "Browser.Forward", "Browser.Refresh", "BrowserWelcome"}));
  // Stops the test here if a button is missing, because indexing the map with an absent name below
  // would yield a null button.
  ASSERT_EQ(buttons.size(), 4);
  window_->makeConnections();
  window_->show();
  browser->showWindow();
  // The clicks below are real mouse events on the buttons, so the window has to be on screen
  // first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  const QString a = helpHomePage();
  const QString b = helpDirectory() + "/debugging.htm";
  window_->linkClicked(a);
  window_->linkClicked(b);
  ASSERT_EQ(window_->currentURL(), b);
  ASSERT_TRUE(buttons["Browser.Back"]->isEnabled());
  ASSERT_TRUE(buttons["Browser.Back"]->isVisible());
  QTest::mouseClick(buttons["Browser.Back"], Qt::LeftButton);
  EXPECT_EQ(window_->helpBrowserURL(), a);
  QTest::mouseClick(buttons["Browser.Forward"], Qt::LeftButton);
  EXPECT_EQ(window_->helpBrowserURL(), b);
  QTest::mouseClick(buttons["BrowserWelcome"], Qt::LeftButton);
  // Checks only that the button leaves page b, not which page it shows.
  EXPECT_NE(window_->helpBrowserURL(), b);
}

// Follows both lists step by step. After a and b, back holds a and forward is empty; going back
// leaves back empty and forward holding b; going forward restores the first state. The actions'
// enabled states must follow the lists.
TEST_F(Links, BackAndForwardThroughTheHelpPages)
{
  const QString a = helpHomePage();
  const QString b = helpDirectory() + "/debugging.htm";
  auto *back = qobject_cast<QAction *>(GUIBuilder::findObject("Browser.Back"));
  auto *forward = qobject_cast<QAction *>(GUIBuilder::findObject("Browser.Forward"));
  ASSERT_TRUE(back && forward);
  window_->linkClicked(a);
  window_->linkClicked(b);
  EXPECT_EQ(window_->currentURL(), b);
  EXPECT_EQ(window_->browseBackList(), QStringList{a});
  EXPECT_TRUE(back->isEnabled());
  EXPECT_FALSE(forward->isEnabled());
  window_->browseBack();
  EXPECT_EQ(window_->currentURL(), a);
  EXPECT_EQ(window_->helpBrowserURL(), a);
  EXPECT_TRUE(window_->browseBackList().isEmpty());
  EXPECT_EQ(window_->browseForwardList(), QStringList{b});
  EXPECT_TRUE(forward->isEnabled());
  window_->browseForward();
  EXPECT_EQ(window_->currentURL(), b);
  EXPECT_EQ(window_->helpBrowserURL(), b);
  EXPECT_EQ(window_->browseBackList(), QStringList{a});
  EXPECT_FALSE(forward->isEnabled());
  // The packages page does not push the page before it.
  window_->viewPackages();
  EXPECT_EQ(window_->currentURL(), QStringLiteral("dynamic://packages"));
  EXPECT_EQ(window_->browseBackList(), QStringList{a});
}

} // namespace

// The workspace windows' links reach the main window's dispatch: a web page
// of a news feed opens in the browser; a command link of downloaded content
// never runs.
TEST_F(Links, WorkspaceLinksGoThroughTheMainWindow)
{
  // Nothing in this test installs a dispatcher, so the set-up of the main window must have done
  // it.
  ASSERT_TRUE(WorkspaceLinks::hasDispatcher());
  auto *toggle = qobject_cast<TolmAction *>(GUIBuilder::findObject("ToggleStatusBar"));
  ASSERT_NE(toggle, nullptr);
  toggle->setEnabled(true);
  int toggled = 0;
  QObject::connect(toggle, &TolmAction::activated, [&] { ++toggled; });
  // The result tells the caller whether the link was followed: false for the refused command here,
  // true for the web page below.
  EXPECT_FALSE(WorkspaceLinks::open("action://Toggle/StatusBar", WorkspaceLinks::DownloadedContent));
  EXPECT_EQ(toggled, 0);
  const QString record = nextRecord();
  EXPECT_TRUE(WorkspaceLinks::open("https://news.example.com/item?id=7", WorkspaceLinks::DownloadedContent));
  EXPECT_EQ(waitForArguments(record), (QStringList{"--new-window", "https://news.example.com/item?id=7"}));
  // Deleted early to see the dispatcher go with the window; the null keeps TearDown from deleting
  // it twice.
  delete window_;
  window_ = nullptr;
  EXPECT_FALSE(WorkspaceLinks::hasDispatcher()) << "no link reaches a window that is gone";
}
