/*
 * Tests the dashboard and the parts that feed it: icon rules, news badges, the choice of a
 * release, link filtering, link buttons and bookmark drags. The rule tests run tables of cases and
 * print the title, link or label of a failing row. The dashboard tests fill the stores of a
 * WorkspaceHistories or a PackageSystem first, then build a Dashboard on them, read the visible
 * texts of its panes and click its buttons. Clicks end in a FakeMainWindow that records the
 * commands, or in a signal spy.
 */
#include "BookmarkDrag.h"
#include "BookmarkIcons.h"
#include <QMimeData>
#include "BookmarkLinkButton.h"
#include "Dashboard.h"
#include "PunctuationProvider.h"
#include "DashboardPane.h"
#include "EnvironmentSettings.h"
#include "GuiTestSupport.h"
#include "HistoryManager.h"
#include "NewsBadges.h"
#include "NewsFeedUpdater.h"
#include "PackageSystem.h"
#include "PackageUpdateIcon.h"
#include <QDomDocument>
#include "ProductIdentity.h"
#include "ReleaseUpdates.h"
#include "TolmLinearGradient.h"
#include "WorkspaceLinks.h"
#include "WorkspaceWindows.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <utime.h>

namespace {

// The commands a main window offers the dashboard, recorded.
class FakeMainWindow : public QMainWindow
{
  Q_OBJECT
public:
  // Kept in the order of the calls, so a test can compare the whole sequence and also notice a
  // command that ran twice.
  QStringList calls;
public slots:
  // The slots have the names of the commands that the dashboard triggers. A renamed slot would no
  // longer be reached, and its entry would be missing from calls.
  void fileOpenSolutionClicked() { calls << QStringLiteral("fileOpenSolutionClicked"); }
  void newProject() { calls << QStringLiteral("newProject"); }
  void installPackages() { calls << QStringLiteral("installPackages"); }
  void managePackages() { calls << QStringLiteral("managePackages"); }
  void updateFeeds() { calls << QStringLiteral("updateFeeds"); }
  void updatePackages() { calls << QStringLiteral("updatePackages"); }
  // Records the argument as well, for example "updatePackage STM32F4", to show which package was
  // asked for.
  void updatePackage(const QString &name) { calls << QStringLiteral("updatePackage ") + name; }
  void viewPackages() { calls << QStringLiteral("viewPackages"); }
};

// Makes a bookmark without a line or column. The default kind 0 leaves the icon to the title, the
// location and the fill.
Bookmark withTitle(const QString &title, const QString &location = QString(), int kind = 0)
{
  return Bookmark(location, -1, -1, title, kind);
}

// The ASSERT returns from this helper only. The calling test goes on, with the failure recorded.
void writeFile(const QString &path, const QByteArray &bytes)
{
  // The target directory may not exist yet under a fresh temporary root, and QFile does not create
  // directories.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path;
  f.write(bytes);
}

template <typename W> QList<W *> visibleIn(QWidget *pane)
{
  QList<W *> list;
  // isHidden() is true for a child only when it was hidden explicitly. isVisible() would be false
  // for every widget here as long as the dashboard itself has not been shown.
  for (W *w : pane->findChildren<W *>())
    if (!w->isHidden())
      list << w;
  return list;
}

} // namespace

// Several rows match more than one rule, so the table pins the order of the rules as well as their
// results.
TEST(BookmarkIconRule, FirstMatchingRuleGivesTheIcon)
{
  testApplication();
  using K = BookmarkIcons::Kind;
  // Taken from the rule's own list, so the rows stay valid when the names change; the list must
  // not be empty.
  const QString staff = BookmarkIcons::staffNames().first();
  struct Case
  {
    const char *what;
    Bookmark bookmark;
    int key;
    K expected;
  };
  // One bookmark for two rows: key 21 gives the pin, key 1 ignores it and goes by the file type.
  Bookmark pinned = withTitle(QStringLiteral("Blinky"), QStringLiteral("/work/blinky/blinky.kqp"));
  pinned.setPinned(true);
  // Has both a note kind and a fill, to show that the kind is looked at first.
  Bookmark noteWithFill = withTitle(QStringLiteral("unused variable"), QStringLiteral("/src/main.c"), Bookmark::Note);
  noteWithFill.setColour(TolmLinearGradient::Red);
  Bookmark filled = withTitle(QStringLiteral("main.c"), QStringLiteral("/src/main.c"));
  filled.setColour(TolmLinearGradient::Green);
  // Close pairs mark the limits of a rule. "[is now completed]" is a completed idea, but "[Is Now
  // Completed]" is a plain link, whereas LIBRARY matches in any case. "Getting started video" is a
  // video, "Video of the trace window" is not, because that rule wants a blank before the word.
  const Case cases[] = {
    {"pinned plain entry, key 21", pinned, 21, K::Pinned},
    {"same entry in a menu", pinned, 1, K::FileType},
    {"unpinned plain entry, key 21", withTitle(QStringLiteral("x"), QStringLiteral("/a/b.c")), 21, K::Plain},
    {"search entry", withTitle(QStringLiteral("uart"), QString(), Bookmark::SearchEntry), 1, K::Search},
    {"note kind beats its fill", noteWithFill, 1, K::Note},
    {"warning", withTitle(QStringLiteral("w"), QString(), Bookmark::Warning), 1, K::Warning},
    {"error", withTitle(QStringLiteral("e"), QString(), Bookmark::Error), 1, K::Error},
    {"kind 5 is an error", withTitle(QStringLiteral("e"), QString(), 5), 1, K::Error},
    {"fill gives the swatch", filled, 1, K::Swatch},
    {"staff after a dash", withTitle(QStringLiteral("Re: flash loader - ") + staff), 1, K::Staff},
    {"staff comment", withTitle(QStringLiteral("Idea- comment added by ") + staff), 1, K::Staff},
    {"comment by someone else", withTitle(QStringLiteral("Idea - comment added by Sam")), 1, K::Comment},
    {"support desk", withTitle(QStringLiteral("Ticket 12"), QStringLiteral("https://") + BookmarkIcons::supportHost() + QStringLiteral("/t/12")), 1, K::Comment},
    {"updated idea", withTitle(QStringLiteral("Dark theme [updated]")), 1, K::ForumIdea},
    {"under review", withTitle(QStringLiteral("Dark theme [is now under review]")), 1, K::ForumIdea},
    {"completed", withTitle(QStringLiteral("Dark theme [is now completed]")), 1, K::CompletedIdea},
    {"declined", withTitle(QStringLiteral("Dark theme [is now declined]")), 1, K::DeclinedIdea},
    {"planned", withTitle(QStringLiteral("Dark theme [is now planned]")), 1, K::ForumIdea},
    {"started", withTitle(QStringLiteral("Dark theme [is now started]")), 1, K::ForumIdea},
    {"feedback site", withTitle(QStringLiteral("Vote"), QStringLiteral("https://") + BookmarkIcons::feedbackHost() + QStringLiteral("/i/4")), 1, K::ForumIdea},
    {"marker case counts", withTitle(QStringLiteral("Dark theme [Is Now Completed]")), 1, K::Link},
    {"package in title", withTitle(QStringLiteral("New STM32 Package out")), 1, K::Package},
    {"library, any case", withTitle(QStringLiteral("CMSIS LIBRARY update")), 1, K::Package},
    {"blank then video", withTitle(QStringLiteral("Getting started video")), 1, K::Video},
    {"video first without a blank", withTitle(QStringLiteral("Video of the trace window")), 1, K::Link},
    {"screencast anywhere", withTitle(QStringLiteral("ETM Screencast")), 1, K::Video},
    {"release title", withTitle(QStringLiteral("Morvalen for ARM 4.1 Released")), 1, K::Release},
    {"maker's domain", withTitle(QStringLiteral("Notes"), QStringLiteral("https://www.") + BookmarkIcons::makerDomain() + QStringLiteral("/notes")), 1, K::Release},
    {"download host", withTitle(QStringLiteral("Get it"), QStringLiteral("https://") + BookmarkIcons::downloadHost() + QStringLiteral("/x")), 1, K::Release},
    {"local .xml is a feed", withTitle(QStringLiteral("Board list"), QStringLiteral("/home/user/boards.xml")), 1, K::NewsFeed},
    {"atom feed", withTitle(QStringLiteral("Blog"), QStringLiteral("https://blog.example.org/feed.atom")), 1, K::NewsFeed},
    {"known file type", withTitle(QStringLiteral("main.c"), QStringLiteral("/work/src/main.c")), 1, K::FileType},
    {"unknown extension", withTitle(QStringLiteral("notes"), QStringLiteral("/work/notes.zzq")), 1, K::Link},
    {"plain web page", withTitle(QStringLiteral("Docs"), QStringLiteral("https://docs.example.org/start")), 1, K::Link},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(BookmarkIcons::kindFor(c.bookmark, c.key), c.expected) << c.what;
    // Whatever the kind, there has to be a picture to draw.
    const QPixmap icon = BookmarkIcons::icon(c.bookmark, c.key);
    EXPECT_FALSE(icon.isNull()) << c.what;
  }
}

// Follows the cached value of one bookmark through a change of context, a change of title, and a
// case that is not cached.
TEST(BookmarkIconRule, CacheKeepsOneContextAndForgetsOnChange)
{
  testApplication();
  Bookmark b = withTitle(QStringLiteral("ETM Screencast"), QStringLiteral("https://example.org/v"));
  const QPixmap video = BookmarkIcons::cachedIcon(b, 1);
  // Equal cache keys mean that both pixmaps share the same data, so the cached icon is the common
  // one and not a new drawing.
  EXPECT_EQ(video.cacheKey(), BookmarkIcons::pixmap(BookmarkIcons::Video).cacheKey());
  EXPECT_EQ(b.cachedValue(0), 2); // context 1, stored one higher
  BookmarkIcons::cachedIcon(b, 19);
  // Context 19 has replaced context 1 in the same slot; a bookmark remembers one context at a
  // time.
  EXPECT_EQ(b.cachedValue(0), 20);
  // Changing the bookmark forgets the answer: the new title is a package.
  b.setTitle(QStringLiteral("New STM32 package"));
  // The context is still 19, so only a forgotten answer can explain the new icon.
  EXPECT_EQ(BookmarkIcons::cachedIcon(b, 19).cacheKey(), BookmarkIcons::pixmap(BookmarkIcons::Package).cacheKey());
  // Key 21 with a plain location is never cached.
  Bookmark plain = withTitle(QStringLiteral("x"), QStringLiteral("/a/b.c"));
  plain.setPinned(true);
  EXPECT_EQ(BookmarkIcons::cachedIcon(plain, 21).cacheKey(), BookmarkIcons::pixmap(BookmarkIcons::Pinned).cacheKey());
  // 0 means that nothing is stored. That is why contexts are kept one higher: context 0 would
  // otherwise look like an empty slot.
  EXPECT_EQ(plain.cachedValue(0), 0);
}

// Each row gives a title, the badge and fill it should produce, and the title left over for
// display.
TEST(NewsBadges, TableOfMarkers)
{
  struct Case
  {
    const char *title;
    const char *badge;
    int fill;
    const char *cleaned;
  };
  // A title gets one badge. In the second row both "[fatal]" markers go, even the one in the
  // middle, while "[updated]" stays in the text. "[is now completed]" counts only at the end, so
  // with "soon" after it the title is left alone. Markers are case-sensitive: "[Fatal]" gives
  // nothing.
  const Case cases[] = {
    {"Crash on connect [fatal]", "FATAL", TolmLinearGradient::Orange, "Crash on connect"},
    {"Crash [fatal] on connect [fatal] [updated]", "FATAL", TolmLinearGradient::Orange, "Crash on connect [updated]"},
    {"Slow build [annoyance]", "ANNOYANCE", TolmLinearGradient::Yellow, "Slow build"},
    {"Dark theme [is now declined]", "DECLINED", TolmLinearGradient::DarkGray, "Dark theme"},
    {"Dark theme [is now completed]", "COMPLETED", TolmLinearGradient::Purple, "Dark theme"},
    {"Dark theme [is now started]", "STARTED", TolmLinearGradient::Green, "Dark theme"},
    {"Dark theme [updated]", "UPDATED", 0xF1F, "Dark theme"},
    {"Dark theme [is now planned]", "PLANNED", TolmLinearGradient::Peach, "Dark theme"},
    {"Dark theme [is now under review]", "UNDER REVIEW", TolmLinearGradient::Steel, "Dark theme"},
    {"Dark theme [is now completed] soon", "", 0, "Dark theme [is now completed] soon"},
    {"Crash [Fatal]", "", 0, "Crash [Fatal]"},
    {"Plain title", "", 0, "Plain title"},
  };
  for (const Case &c : cases) {
    const NewsBadge b = newsBadge(QString::fromLatin1(c.title));
    EXPECT_EQ(b.text, QString::fromLatin1(c.badge)) << c.title;
    // A title without a marker is expected to have fill 0 and an empty badge text.
    EXPECT_EQ(b.fill, c.fill) << c.title;
    EXPECT_EQ(b.title, QString::fromLatin1(c.cleaned)) << c.title;
  }
}

// Each list is judged against the installed version 3.7.4, whose major number 3 decides which
// entries are preferred.
TEST(ReleaseList, SelectsTheReleaseToAdvertise)
{
  const VersionNumber installed(QStringLiteral("3.7.4.2026122710.1"));
  // Puts the version into the address too, so that the checks below can tell whether the address
  // belongs to the chosen version.
  auto list = [](std::initializer_list<const char *> versions) {
    QByteArray xml = "<?xml version=\"1.0\"?>\n<downloads>\n";
    for (const char *v : versions)
      xml += QByteArray("  <download version=\"") + v + "\" url=\"https://downloads.example.org/morvalen-" + v +
             ".tar.gz\"/>\n";
    return xml + "</downloads>\n";
  };
  struct Case
  {
    const char *what;
    QByteArray xml;
    // An empty string means that no release should be chosen.
    const char *version;
  };
  // With 3.7.5, 3.7.6 and 4.0.0 the answer is 3.7.6: a newer release of the same major number wins
  // over a higher major. Other majors are compared by the major number alone, so 4.0.0 stays ahead
  // of a later 4.1.0. An entry whose address is not a web page is passed over, which lets 4.0.0
  // win over a 3.8.0 with a file link.
  const Case cases[] = {
    {"same major: the last newer one", list({"3.7.5", "3.7.6", "4.0.0"}), "3.7.6"},
    {"only other majors: the highest", list({"4.0.0", "5.0.0"}), "5.0.0"},
    {"equal majors keep the first", list({"4.0.0", "4.1.0"}), "4.0.0"},
    {"nothing newer", list({"3.7.4", "3.6.9", "2.0.0"}), ""},
    {"unparsable versions skipped", list({"", "x", "3.8.0"}), "3.8.0"},
    {"not XML", QByteArray("<downloads><download version="), ""},
    {"a command link is no address",
     QByteArray("<downloads><download version=\"3.8.0\" url=\"sw://install-package/Evil\"/></downloads>"), ""},
    {"a command link falls back to another major",
     QByteArray("<downloads><download version=\"3.8.0\" url=\"file:///etc/passwd\"/>"
                "<download version=\"4.0.0\" url=\"https://downloads.example.org/m-4.0.0.tar.gz\"/></downloads>"),
     "4.0.0"},
  };
  for (const Case &c : cases) {
    QString message;
    const ReleaseChoice choice = ReleaseList::selectFromText(c.xml, installed, &message);
    EXPECT_EQ(choice.version.toString(true), QString::fromLatin1(c.version)) << c.what;
    // Version and address come together or not at all.
    EXPECT_EQ(choice.url.isEmpty(), QByteArray(c.version).isEmpty()) << c.what;
    if (*c.version)
      EXPECT_TRUE(choice.url.endsWith(QString::fromLatin1(c.version) + QStringLiteral(".tar.gz"))) << c.what;
  }
  QString message;
  // For a list that is cut short the message should mention the line, so that the user can find
  // the place.
  EXPECT_TRUE(ReleaseList::selectFromText("<downloads><download", installed, &message).url.isEmpty());
  EXPECT_TRUE(message.contains(QLatin1String("line"))) << message;
  // A missing file names itself.
  ReleaseList::select(QStringLiteral("/nonexistent/latest.xml"), installed, &message);
  EXPECT_TRUE(message.startsWith(QLatin1String("/nonexistent/latest.xml"))) << message;
}

// Runs the whole path from a cached list file to the icon in the status bar and the notice in the
// dashboard, without any download.
TEST(ReleaseList, CheckReadsTheListOfTheDownloadsDirectory)
{
  testApplication();
  QTemporaryDir root;
  // The old value is kept to be restored at the end. qgetenv returns a null array for an unset
  // variable, which the end of the test uses to tell unset from empty.
  const QByteArray oldRoot = qgetenv("MORVALEN_ROOT_USER_DIR");
  qputenv("MORVALEN_ROOT_USER_DIR", root.path().toLocal8Bit());
  EnvironmentSettings::setRootUserDirectory(root.path());
  // Asked for after the root directory has been changed, so the path lies in the temporary tree
  // and writing the list leaves the user's own files alone.
  const QString path = ReleaseList::cachedListPath();
  EXPECT_TRUE(path.startsWith(downloadsDirectory())) << path;
  EXPECT_TRUE(path.endsWith(QLatin1String("/latest_linux_armv7l_downloads.xml"))) << path;
  EXPECT_TRUE(ReleaseList::listAddress().endsWith(QLatin1String("/releases/latest_linux_armv7l_downloads.xml")))
    << ReleaseList::listAddress();
  // The second entry has the higher version but another major number, so 3.9.1 is the expected
  // choice.
  writeFile(path, "<downloads><download version=\"3.9.1\" url=\"https://downloads.example.org/m-3.9.1.tgz\"/>"
                  "<download version=\"9.0.0\" url=\"https://downloads.example.org/m-9.tgz\"/></downloads>");

  FakeMainWindow frame;
  WorkspaceHistories histories(&frame);
  Dashboard dashboard(&histories, nullptr, &frame);
  ReleaseUpdateIcon icon([](const QString &) {});
  // Gets no download manager, as the cached list has to be enough. Declared after the icon and the
  // dashboard, the check is destroyed before them.
  ReleaseUpdateCheck check(&icon, nullptr);
  check.setInstalledVersion(VersionNumber(QStringLiteral("3.7.4.2026122710.1")));
  check.setDashboard(&dashboard);
  // A list downloaded today is read from the cache: no download.
  check.setClock([] { return QDateTime::currentDateTime(); });
  check.checkForUpdate();
  EXPECT_FALSE(check.isDownloading());
  EXPECT_EQ(check.choice().version.toString(true), QStringLiteral("3.9.1"));
  EXPECT_FALSE(icon.isHidden());
  EXPECT_TRUE(icon.toolTip().contains(QLatin1String("Version 3.9.1 Available"))) << icon.toolTip();
  // The same choice reaches the dashboard through setDashboard.
  EXPECT_EQ(dashboard.releaseVersion(), QStringLiteral("3.9.1"));
  ASSERT_NE(dashboard.releaseButton(), nullptr);
  EXPECT_EQ(dashboard.releaseButton()->noticeText(),
            QStringLiteral("New %1 version 3.9.1 available").arg(QString::fromUtf8(productNameShort())));

  // A list the check cannot read clears the notice.
  writeFile(path, "not a release list");
  // The same check object runs again, which shows that a failed read takes back the earlier notice
  // and does not leave 3.9.1 standing.
  check.checkForUpdate();
  EXPECT_TRUE(icon.isHidden());
  EXPECT_TRUE(dashboard.releaseUrl().isEmpty());
  // Only labels that are not hidden count; a hidden "No updates available" would prove nothing.
  auto labels = visibleIn<QLabel>(dashboard.softwareUpdatesPane());
  bool noUpdates = false;
  for (QLabel *l : labels)
    noUpdates = noUpdates || l->text() == QLatin1String("No updates available");
  EXPECT_TRUE(noUpdates);
  EnvironmentSettings::setRootUserDirectory(QString());
  // A variable that was unset before is removed again, not set to an empty value.
  if (oldRoot.isNull())
    qunsetenv("MORVALEN_ROOT_USER_DIR");
  else
    qputenv("MORVALEN_ROOT_USER_DIR", oldRoot);
}

// The same links are tried as the user's own and as downloaded ones. The two columns differ
// exactly where a link is not empty but does not lead to a web page.
TEST(WorkspaceLinks, DownloadedContentLeadsOnlyToWebPages)
{
  struct Case
  {
    const char *link;
    bool user;
    bool downloaded;
  };
  const Case cases[] = {
    {"https://www.example.org/news/1", true, true},
    {"http://example.org/a?b=c", true, true},
    {"sw://install-package/Evil_Support", true, false},
    {"sw://manage-packages", true, false},
    {"javascript:alert(1)", true, false},
    {"file:///home/user/.bashrc", true, false},
    {"/work/blinky/blinky.kqp", true, false},
    {"dynamic://packages", true, false},
    {"https://", true, false},
    {"", false, false},
    {"   ", false, false},
  };
  for (const Case &c : cases) {
    const QString link = QString::fromLatin1(c.link);
    EXPECT_EQ(WorkspaceLinks::isAllowed(link, WorkspaceLinks::UserContent), c.user) << c.link;
    EXPECT_EQ(WorkspaceLinks::isAllowed(link, WorkspaceLinks::DownloadedContent), c.downloaded) << c.link;
  }
  QStringList sent;
  // The dispatcher refers to the local list, so it has to be removed before the test returns.
  WorkspaceLinks::setDispatcher([&](const QString &l) { sent << l; });
  EXPECT_FALSE(WorkspaceLinks::open(QStringLiteral("sw://manage-packages"), WorkspaceLinks::DownloadedContent));
  EXPECT_TRUE(WorkspaceLinks::open(QStringLiteral(" https://example.org/ "), WorkspaceLinks::DownloadedContent));
  // One entry shows two things: the refused command link never reached the dispatcher, and the
  // allowed one arrived without its blanks.
  EXPECT_EQ(sent, QStringList{QStringLiteral("https://example.org/")});
  WorkspaceLinks::setDispatcher(nullptr);
  // Even the user's own link gives false when nobody is there to take it.
  EXPECT_FALSE(WorkspaceLinks::open(QStringLiteral("https://example.org/"), WorkspaceLinks::UserContent));
}

// Checks both sides of the limit. With a drag distance of 10, a move of 9 is still a click and a
// move of 10 starts a drag.
TEST(BookmarkLinkButton, ShortMovesDoNotDrag)
{
  testApplication();
  const int d = QApplication::startDragDistance();
  EXPECT_FALSE(BookmarkLinkButton::startsDrag(QPoint(10, 10), QPoint(10 + d - 1, 10)));
  // A diagonal move: with a distance of 10 this is 4 across and 4 down, 8 in sum, which is still
  // too short.
  EXPECT_FALSE(BookmarkLinkButton::startsDrag(QPoint(10, 10), QPoint(10 + (d - 1) / 2, 10 + (d - 1) / 2)));
  EXPECT_TRUE(BookmarkLinkButton::startsDrag(QPoint(10, 10), QPoint(10, 10 + d)));
  Bookmark b(QStringLiteral("https://example.org/a"), -1, -1, QStringLiteral("A page"));
  BookmarkLinkButton button(nullptr, QStringLiteral("A page"), b, 1.5);
  EXPECT_EQ(button.toolTip(), QStringLiteral("https://example.org/a"));
  EXPECT_EQ(button.bookmark().location(), b.location());
  // The cast cuts off the fraction: a 9 point font times 1.5 is 13.5, so 13 is expected.
  EXPECT_EQ(button.font().pointSize(), int(QApplication::font().pointSizeF() * 1.5));
}

// A drag carries the bookmark twice, as the program's own record and as a URL for other programs.
// The test reads both and then breaks the first.
TEST(BookmarkDrag, CarriesTheRecordAndTheLocation)
{
  testApplication();
  Bookmark b(QStringLiteral("/work/blinky/src/main.c"), 41, 5, QStringLiteral("main.c:41"));
  b.setRating(4);
  b.setCategory(QStringLiteral("Inbox"));
  std::unique_ptr<QMimeData> data(BookmarkDrag::mimeData(b));
  EXPECT_TRUE(data->hasFormat(QStringLiteral("x-tarvik/tarvik-bookmark-item")));
  // Has to hold before first() is called, which needs a list that is not empty.
  ASSERT_EQ(data->urls().size(), 1);
  EXPECT_EQ(data->urls().first().toLocalFile(), QStringLiteral("/work/blinky/src/main.c"));
  // Decoded from the record, because line, rating and category would not survive in a URL.
  Bookmark back;
  ASSERT_TRUE(BookmarkDrag::decode(data.get(), &back));
  EXPECT_EQ(back.location(), b.location());
  EXPECT_EQ(back.line(), 41);
  EXPECT_EQ(back.rating(), 4);
  EXPECT_EQ(back.category(), QStringLiteral("Inbox"));

  // A record cut short falls back to the URI list; neither decodes nothing.
  QMimeData cut;
  // The first 9 bytes of the real record: the format is still announced, but the content cannot be
  // read.
  cut.setData(QStringLiteral("x-tarvik/tarvik-bookmark-item"), data->data(QStringLiteral("x-tarvik/tarvik-bookmark-item")).left(9));
  cut.setUrls({QUrl(QStringLiteral("https://example.org/a"))});
  ASSERT_TRUE(BookmarkDrag::decode(&cut, &back));
  EXPECT_EQ(back.location(), QStringLiteral("https://example.org/a"));
  // A URL brings no title, so the address takes its place.
  EXPECT_EQ(back.title(), QStringLiteral("https://example.org/a"));
  QMimeData text;
  text.setText(QStringLiteral("plain"));
  EXPECT_FALSE(BookmarkDrag::decode(&text, &back));
  // Missing data is answered with false, as is data in an unknown format.
  EXPECT_FALSE(BookmarkDrag::decode(nullptr, &back));
}

class DashboardTest : public ::testing::Test
{
protected:
  // Widgets need an application object, so it is there before a test builds its first one.
  void SetUp() override { testApplication(); }

  // Collects the texts of a pane as a user would read them, in the order of findChildren, so a
  // test need not know how the pane is laid out.
  static QStringList texts(QWidget *pane)
  {
    QStringList list;
    for (QWidget *w : pane->findChildren<QWidget *>()) {
      // isVisibleTo asks whether the widget would be seen if the pane were shown. That works
      // before the dashboard is shown and leaves out what lies in a hidden group.
      if (!w->isVisibleTo(pane))
        continue;
      if (auto *b = qobject_cast<PlainLinkButton *>(w))
        list << b->linkText();
      else if (auto *n = qobject_cast<PackageUpdateButton *>(w))
        list << n->noticeText();
      else if (auto *t = qobject_cast<TitleLabel *>(w))
        list << t->text() + (t->secondText().isEmpty() ? QString() : QLatin1Char(' ') + t->secondText());
    }
    return list;
  }

  // Saves a picture of the dashboard and a copy in the build directory. The dashboard loses its
  // parent here and stays a window of its own afterwards.
  static void shoot(Dashboard &d, const char *name)
  {
    // Shown on its own, as a floating dock window shows it.
    d.setParent(nullptr);
    d.resize(900, 720);
    d.show();
    // Refilled panes post their layout requests in turn.
    for (int i = 0; i < 5; ++i)
      QCoreApplication::processEvents();
    // The first scroll area goes back to the top, so that the picture starts with the first panes.
    if (auto *scroll = d.findChild<QScrollArea *>())
      scroll->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    ASSERT_TRUE(d.grab().save(screensDirectory() + QLatin1Char('/') + QLatin1String(name)));
    // QFile::copy does not overwrite an existing file, so the picture of an earlier run has to go
    // first.
    QFile::remove(QStringLiteral(MORVALEN_BUILD_DIR "/screens/gui-workspace-windows/") + QLatin1String(name));
    QDir().mkpath(QStringLiteral(MORVALEN_BUILD_DIR "/screens/gui-workspace-windows"));
    QFile::copy(screensDirectory() + QLatin1Char('/') + QLatin1String(name),
                QStringLiteral(MORVALEN_BUILD_DIR "/screens/gui-workspace-windows/") + QLatin1String(name));
  }
};

// Empty stores and no package system: the panes should then offer a way to begin instead of
// staying blank.
TEST_F(DashboardTest, FirstStartShowsNoHistoryAndOffersToOpenAProject)
{
  FakeMainWindow frame;
  WorkspaceHistories histories(&frame);
  Dashboard dashboard(&histories, nullptr, &frame);
  EXPECT_EQ(dashboard.objectName(), QStringLiteral("$ide_dashboard_window"));
  const QStringList projects = texts(dashboard.projectsPane());
  EXPECT_TRUE(projects.contains(QStringLiteral("Open an existing project"))) << projects.join('|');
  EXPECT_TRUE(projects.contains(QStringLiteral("Create a new project")));
  EXPECT_TRUE(projects.contains(QStringLiteral("Today")));
  // The separator is the punctuation's dash: "--" when plain (as the IDE
  // runs), an em dash when typographic.
  EXPECT_TRUE(projects.contains(QStringLiteral("No history -- Click to open project"))) << projects.join('|');
  {
    // The punctuation is a global setting. It is put back as soon as the texts are read, before
    // the check, so that later dashboards are not affected.
    const bool before = PunctuationProvider::global().typographic();
    PunctuationProvider::global().setTypographic(true);
    // A second dashboard is built because its texts should be made with the new setting; the first
    // one keeps its plain dash.
    Dashboard typographic(&histories, nullptr, &frame);
    const QStringList texts2 = texts(typographic.projectsPane());
    PunctuationProvider::global().setTypographic(before);
    EXPECT_TRUE(texts2.contains(QStringLiteral("No history ") + QChar(0x2014) + QStringLiteral(" Click to open project")))
      << texts2.join('|');
  }
  EXPECT_FALSE(projects.contains(QStringLiteral("Pinned Projects")));
  EXPECT_TRUE(texts(dashboard.packagesPane()).contains(QStringLiteral("No target support packages installed")));
  // The notice and the links call the main window.
  for (auto *b : dashboard.projectsPane()->findChildren<PackageUpdateButton *>())
    b->click();
  for (auto *b : dashboard.projectsPane()->findChildren<PlainLinkButton *>())
    if (b->linkText() == QLatin1String("Create a new project"))
      b->click();
  for (auto *b : dashboard.packagesPane()->findChildren<PackageUpdateButton *>())
    b->click();
  // Compares the whole list, so it also fails when a pane shows a second notice or when one click
  // runs two commands.
  EXPECT_EQ(frame.calls, (QStringList{QStringLiteral("fileOpenSolutionClicked"), QStringLiteral("newProject"),
                                      QStringLiteral("installPackages")}));
  shoot(dashboard, "dashboard-first-start.png");
}

// Fills each store with dated entries and checks how they are grouped, which links may leave the
// dashboard, and what remains once the list is cleared.
TEST_F(DashboardTest, RecentAndPinnedSolutionsAndTheNews)
{
  FakeMainWindow frame;
  WorkspaceHistories histories(&frame);
  const QString source = QStringLiteral(MORVALEN_SOURCE_DIR);
  const QDate today = QDate::currentDate();
  struct P
  {
    const char *path;
    int daysAgo;
    bool pinned;
  };
  // The days are chosen to land in different groups: two entries for today, one for yesterday, and
  // the one from 9 days ago for last week. Two are pinned and should show up in their dated group
  // as well.
  const P solutions[] = {
    {"/resources/samples/hello/hello.kqp", 0, true},
    {"/tools/boxtool/tests/solution/blinky.kqp", 0, false},
    {"/tools/zephload/tests/debug/debug.kqp", 1, false},
    {"/tools/zephload/tests/serve/serve.kqp", 9, true},
    {"/tools/zephload/tests/clibrary/clibrary.kqp", 40, false},
  };
  for (const P &p : solutions) {
    const QString path = source + QLatin1String(p.path);
    // The entries point at real project files in the source tree. A moved sample stops the test
    // here, with its path, and not later with a puzzling count.
    ASSERT_TRUE(QFile::exists(path)) << path;
    Bookmark b(path, -1, -1, QFileInfo(path).completeBaseName());
    b.setLastVisited(QDateTime(today.addDays(-p.daysAgo), QTime(10, 0)));
    b.setPinned(p.pinned);
    histories.projects()->setBookmark(b);
  }
  // Lists a project file that is also in the project history. In packageFiles it counts as an
  // example project, which gives "Example Projects (1)".
  Bookmark examples(source + QStringLiteral("/resources/samples/hello/hello.kqp"), -1, -1,
                    QStringLiteral("STM32F4 Examples"));
  histories.packageFiles()->setBookmark(examples);
  Bookmark pinnedLink(QStringLiteral("https://docs.example.org/arm/"), -1, -1, QStringLiteral("ARM documentation"));
  pinnedLink.setPinned(true);
  histories.favorites()->setBookmark(pinnedLink);

  // Twelve news items: two today, the rest a day apart.
  const char *titles[] = {"Morvalen for ARM 4.1 Released", "Trace window crash [fatal]",
                          "Dark theme [is now completed]", "New STM32H7 support package",
                          "Getting started video", "Flash loader speed-up [updated]", "Item 7", "Item 8",
                          "Item 9", "Item 10", "Item 11", "Item 12"};
  for (int i = 0; i < 12; ++i) {
    // Item 3 carries a command link, as a hostile feed might. It must still be listed but lead
    // nowhere when clicked.
    Bookmark n(i == 2 ? QStringLiteral("sw://install-package/Evil") : QStringLiteral("https://news.example.org/%1").arg(i),
               -1, -1, QString::fromLatin1(titles[i]));
    // Items 0 and 1 are from today, item 2 from yesterday and item 11 from ten days ago. Each is
    // also a minute earlier than the one before, so the order by time is the order of the titles.
    n.setPublished(QDateTime(today.addDays(-(i < 2 ? 0 : i - 1)), QTime(12, 0).addSecs(-60 * i)));
    n.setChannel(QStringLiteral("Morvalen News"));
    // Item 2 gets an empty paragraph, which should not take up room as a description.
    n.setDescription(i == 1 ? QStringLiteral("<p></p>") : QStringLiteral("<p>Details of item %1.</p>").arg(i + 1));
    histories.news()->setBookmark(n);
  }
  Dashboard dashboard(&histories, nullptr, &frame);

  const QStringList projects = texts(dashboard.projectsPane());
  EXPECT_TRUE(projects.contains(QStringLiteral("Pinned Projects"))) << projects.join('|');
  EXPECT_TRUE(projects.contains(QStringLiteral("Today (2)"))) << projects.join('|');
  EXPECT_TRUE(projects.contains(QStringLiteral("Yesterday (1)"))) << projects.join('|');
  EXPECT_TRUE(projects.contains(QStringLiteral("Last Week (1)"))) << projects.join('|');
  EXPECT_TRUE(projects.contains(QStringLiteral("Example Projects (1)"))) << projects.join('|');
  // One project, two places: among the pinned projects and under today.
  EXPECT_EQ(projects.count(QStringLiteral("hello")), 2); // pinned and recent
  EXPECT_TRUE(texts(dashboard.linksPane()).contains(QStringLiteral("ARM documentation")));

  // Ten news items, descriptions only for the first three (and never "<p></p>").
  QList<BookmarkLinkButton *> news;
  // Picked by object name, as other link buttons could be in the pane too.
  for (auto *b : dashboard.newsPane()->findChildren<BookmarkLinkButton *>())
    if (b->objectName() == QLatin1String("dashboard-news-item"))
      news << b;
  // Twelve items are stored and ten shown. Being an ASSERT, it also protects the indexing below.
  ASSERT_EQ(news.size(), 10);
  // The marker has moved from the title into the badge.
  EXPECT_EQ(news[1]->linkText(), QStringLiteral("Trace window crash"));
  EXPECT_FALSE(news[1]->badge().isNull());
  EXPECT_EQ(news[2]->linkText(), QStringLiteral("Dark theme"));
  EXPECT_FALSE(news[2]->badge().isNull());
  EXPECT_TRUE(news[0]->badge().isNull());
  int descriptions = 0;
  for (QWidget *w : dashboard.newsPane()->findChildren<QWidget *>())
    if (w->objectName() == QLatin1String("dashboard-news-description"))
      ++descriptions;
  EXPECT_EQ(descriptions, 2); // items 1 and 3; item 2 is "<p></p>"
  int todayHeadings = 0;
  for (auto *t : dashboard.newsPane()->findChildren<TitleLabel *>())
    if (t->text() == QLatin1String("Today"))
      ++todayHeadings;
  // Two items are from today, but they share one heading.
  EXPECT_EQ(todayHeadings, 1);

  // Links: a news item to a web page goes out; one naming a command does
  // not; pinned projects are the user's own.
  QSignalSpy links(&dashboard, qOverload<const QString &>(&Dashboard::linkClicked));
  news[0]->click();
  news[2]->click();
  // Two clicks, one signal: the command link of the third item was held back.
  ASSERT_EQ(links.size(), 1);
  EXPECT_EQ(links[0][0].toString(), QStringLiteral("https://news.example.org/0"));
  for (auto *b : dashboard.projectsPane()->findChildren<BookmarkLinkButton *>())
    if (b->linkText() == QLatin1String("debug"))
      b->click();
  ASSERT_EQ(links.size(), 2);
  // A local path goes out here because it comes from the user's own history; in a news item it
  // would be refused.
  EXPECT_TRUE(links[1][0].toString().endsWith(QLatin1String("/debug/debug.kqp")));

  // Clear List empties the project history; the pane shows the first-start group.
  for (auto *b : dashboard.projectsPane()->findChildren<QToolButton *>())
    if (b->objectName() == QLatin1String("dashboard-clear-projects")) {
      // Taken before the click, while the pane still has its groups.
      shoot(dashboard, "dashboard-solutions-and-news.png");
      b->click();
      // Clearing refills the pane, which may delete the remaining buttons of this list, so the
      // loop must not go on.
      break;
    }
  EXPECT_TRUE(histories.projects()->isEmpty());
  EXPECT_TRUE(texts(dashboard.projectsPane()).contains(QStringLiteral("Today")));
}

// Clicks Check Now with four favourites, of which only two are pinned feeds and only one of those
// can be read.
TEST_F(DashboardTest, CheckNowReadsTheSubscribedLocalFeeds)
{
  // A plain window without an updateFeeds slot, so the dashboard has to read the feeds itself.
  // With FakeMainWindow the click would only be recorded.
  QMainWindow frame; // no feed update of its own
  WorkspaceHistories histories(&frame);
  QTemporaryDir dir;
  const QString rss = dir.filePath(QStringLiteral("morvalen.rss"));
  writeFile(rss, "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Morvalen News</title>"
                 "<item><title>Trace window [is now started]</title><link>https://news.example.org/trace</link>"
                 "<pubDate>Sat, 26 Dec 2026 09:30:00 GMT</pubDate></item></channel></rss>");
  const QString broken = dir.filePath(QStringLiteral("broken.atom"));
  // Ends in the middle of an element, so it cannot be parsed.
  writeFile(broken, "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><title>cut");
  const QString unsubscribed = dir.filePath(QStringLiteral("other.rss"));
  writeFile(unsubscribed, "<rss/>");
  Bookmark feed(rss, -1, -1, QStringLiteral("Morvalen News"));
  feed.setPinned(true);
  Bookmark bad(broken, -1, -1, QStringLiteral("Broken"));
  bad.setPinned(true);
  // Names a feed file but has no pin, so it is not subscribed to.
  Bookmark notPinned(unsubscribed, -1, -1, QStringLiteral("Other"));
  // Pinned, but a web page and not a feed.
  Bookmark page(QStringLiteral("https://docs.example.org/"), -1, -1, QStringLiteral("Docs"));
  page.setPinned(true);
  for (const Bookmark &b : {feed, bad, notPinned, page})
    histories.favorites()->setBookmark(b);
  Dashboard dashboard(&histories, nullptr, &frame);
  QToolButton *checkNow = nullptr;
  for (auto *b : dashboard.newsPane()->findChildren<QToolButton *>())
    if (b->objectName() == QLatin1String("dashboard-check-now"))
      checkNow = b;
  ASSERT_NE(checkNow, nullptr);
  checkNow->click();
  // Checked right after the click with no event loop in between, so local feeds have to be read
  // within the click.
  ASSERT_EQ(histories.news()->count(), 1);
  QStringList titles;
  for (auto *b : dashboard.newsPane()->findChildren<BookmarkLinkButton *>())
    titles << b->linkText();
  // The marker "[is now started]" is gone from the title, and the broken feed has added nothing.
  EXPECT_EQ(titles, QStringList{QStringLiteral("Trace window")});
  // The broken feed is named in the updater's messages; nothing else came.
  NewsFeedUpdater updater(&histories, nullptr);
  // The order counts as well: the broken feed comes first although it was added second. The
  // unpinned feed and the page are missing.
  EXPECT_EQ(updater.feedLocations(), (QStringList{broken, rss}));
  updater.updateFeeds();
  // One message for the one feed that failed; the readable feed after it was still processed.
  ASSERT_EQ(updater.messages().size(), 1);
  EXPECT_TRUE(updater.messages().first().contains(broken)) << updater.messages().first();
  // Read again, the item keeps its place: still one entry.
  EXPECT_EQ(histories.news()->count(), 1);
}

// Compares installed with available versions for one update, two updates and none.
TEST_F(DashboardTest, PackageUpdatesAndTheInstallButtons)
{
  FakeMainWindow frame;
  WorkspaceHistories histories(&frame);
  PackageSystem packages;
  // The flag tells the package system whether the list names installed or available packages. The
  // ASSERT leaves only the lambda, not the test.
  auto load = [&](const QString &xml, bool installed) {
    QDomDocument d;
    ASSERT_TRUE(d.setContent(xml));
    packages.loadPackageList(d, installed);
  };
  // The first arg call fills %1 to %3 at once, the second takes the lowest marker left, which is
  // %4. Without a matching product family a package might not be offered.
  auto package = [](const char *name, const char *version, const char *title) {
    return QStringLiteral("<package name=\"%1\" version=\"%2\" sarnel_versions=\"%4\" title=\"%3\"/>")
      .arg(QString::fromLatin1(name), QString::fromLatin1(version), QString::fromLatin1(title))
      .arg(productFamilyCode());
  };
  // STM32F4 is installed as 1.2 and offered as 1.3, so it has an update. LPC1700 is 2.0 in both
  // lists and has none.
  load("<packages>" + package("STM32F4", "1.2", "ST STM32F4 CPU Support") + package("LPC1700", "2.0", "NXP LPC1700 CPU Support") +
         "</packages>",
       true);
  load("<packages>" + package("STM32F4", "1.3", "ST STM32F4 CPU Support") + package("LPC1700", "2.0", "NXP LPC1700 CPU Support") +
         "</packages>",
       false);
  Dashboard dashboard(&histories, &packages, &frame);
  QStringList one = texts(dashboard.packagesPane());
  EXPECT_TRUE(one.contains(QStringLiteral("ST STM32F4 CPU Support"))) << one.join('|');
  // With a single update the link for all of them would only repeat the install button.
  EXPECT_FALSE(one.contains(QStringLiteral("Install all updates"))) << one.join('|');
  EXPECT_TRUE(one.contains(QStringLiteral("Manage packages")));
  EXPECT_EQ(dashboard.packagesPane()->headerFill(), int(TolmLinearGradient::StatusYellow));
  QList<InstallButton *> installs = dashboard.packagesPane()->findChildren<InstallButton *>();
  ASSERT_EQ(installs.size(), 1);
  installs.first()->click();
  // The button names its own package and leaves the work to the main window.
  EXPECT_EQ(frame.calls, QStringList{QStringLiteral("updatePackage STM32F4")});

  // Two updates: "Install all updates" runs the main window's command.
  load("<packages>" + package("STM32F4", "1.3", "ST STM32F4 CPU Support") + package("LPC1700", "2.1", "NXP LPC1700 CPU Support") +
         "</packages>",
       false);
  // The pane is refilled by hand after the new list, so the test does not depend on a change
  // signal.
  dashboard.populatePackages();
  EXPECT_EQ(dashboard.packagesPane()->findChildren<InstallButton *>().size(), 2);
  for (auto *b : dashboard.packagesPane()->findChildren<PlainLinkButton *>())
    if (b->linkText() == QLatin1String("Install all updates"))
      b->click();
  // Uses contains because the list still holds the earlier updatePackage call.
  EXPECT_TRUE(frame.calls.contains(QStringLiteral("updatePackages"))) << frame.calls.join('|');
  shoot(dashboard, "dashboard-package-updates.png");

  // Everything up to date: the green notice leads to the package list.
  load("<packages>" + package("STM32F4", "1.2", "ST STM32F4 CPU Support") + package("LPC1700", "2.0", "NXP LPC1700 CPU Support") +
         "</packages>",
       false);
  packages.clear();
  load("<packages>" + package("STM32F4", "1.2", "ST STM32F4 CPU Support") + "</packages>", true);
  dashboard.populatePackages();
  EXPECT_TRUE(texts(dashboard.packagesPane()).contains(QStringLiteral("All installed packages are up to date")))
    << texts(dashboard.packagesPane()).join('|');
  // The header colour follows the state: yellow while an update is waiting, green when there is
  // none.
  EXPECT_EQ(dashboard.packagesPane()->headerFill(), int(TolmLinearGradient::StatusGreen));
}

#include "DashboardTest.moc"
