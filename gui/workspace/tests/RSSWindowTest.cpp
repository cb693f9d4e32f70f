/*
 * Puts RSS and Atom articles into a HistoryManager and checks what RSSWindow shows of them. The
 * window lists the manager's bookmarks under a three-part grouping key, and rows() turns that list
 * back into text whose indent tells headers, titles and contents apart. Text pasted or dropped on
 * the list travels the other way and becomes bookmarks in the same manager. The last test takes
 * the longer path, from pinned favorites through NewsFeedUpdater to the window, and compares the
 * titles with those feedparser reads.
 */
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "GuiTestSupport.h"
#include "HistoryManager.h"
#include "HistoryWindow.h"
#include "NewsFeedUpdater.h"
#include "RSSListViewItem.h"
#include "RSSWindow.h"
#include "WorkspaceWindows.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QHeaderView>
#include <QMainWindow>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Feeds are read from local files: two channels with a few items.
const char kRss[] = R"(<?xml version="1.0"?>
<rss version="2.0"><channel><title>Morvalen News</title><link>https://news.example.org/</link>
<item><title>Morvalen for ARM 4.1 Released</title><link>https://news.example.org/4.1</link>
<description>&lt;p&gt;Faster &lt;b&gt;flash&lt;/b&gt; downloads and a new &lt;a href="https://news.example.org/trace"&gt;trace window&lt;/a&gt;.&lt;/p&gt;</description>
<pubDate>Sat, 26 Dec 2026 09:30:00 GMT</pubDate><category>Releases</category></item>
<item><title>Maintenance window</title><link>https://news.example.org/maint</link>
<pubDate>Fri, 25 Dec 2026 08:00:00 GMT</pubDate></item>
<item><title>Evil</title><link>sw://install-package/Evil</link><description>&lt;p&gt;&lt;a href="sw://manage-packages"&gt;click&lt;/a&gt;&lt;/p&gt;</description>
<pubDate>Thu, 24 Dec 2026 08:00:00 GMT</pubDate></item>
</channel></rss>)";

// The single entry has a title long enough to wrap at the narrow width used below, and its feed
// name is the first header expected when grouping by feed.
const char kAtom[] = R"(<?xml version="1.0" encoding="utf-8"?>
<feed xmlns="http://www.w3.org/2005/Atom"><title>Board Support</title>
<entry><title>STM32H7 support package with a rather long title that has to wrap in a narrow window</title>
<link href="https://boards.example.org/h7"/><published>2026-12-27T07:00:00Z</published>
<content type="html">&lt;p&gt;New device files.&lt;/p&gt;</content></entry>
</feed>)";

// Articles add up in the manager, so calling this twice merges two feeds. The temporary directory
// is removed on return, by which time the text has been read and parsed. A failed ASSERT returns
// from here only, and the caller goes on with fewer articles.
void loadFeed(HistoryManager &news, const QByteArray &text, const QString &name)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(name);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
  // Closing flushes the buffered text to disk; without it the second QFile could read a short or
  // empty file.
  f.close();
  QFile in(path);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  QDomDocument document;
  QString message;
  ASSERT_TRUE(HistoryManager::readFeed(in.readAll(), path, &document, &message)) << message;
  news.parseFeed(document);
}

// Gives one string for each row in display order: headers without indent, titles with two spaces,
// contents with four. A feed thus reads "Board Support", "  STM32H7 support...", "    New device
// files. ...". A test for two leading spaces therefore matches content rows as well as titles.
QStringList rows(HistoryListView *list)
{
  QStringList texts;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem *item = list->topLevelItem(i);
    // The type check is what makes the cast below valid. simplified() folds the document's line
    // breaks into single spaces, so a content row stays one line and can be compared by its start
    // and end.
    if (item->type() == RichTextItem::ItemType)
      texts << QStringLiteral("    ") + static_cast<RichTextItem *>(item)->document()->toPlainText().simplified();
    else if (item->type() == HistoryListViewItem::ItemType)
      texts << QStringLiteral("  ") + item->text(0);
    else
      texts << item->text(0);
  }
  return texts;
}

// Widgets need an application object, and SetUp() provides it before each test body. The grouping
// test creates no widgets and so does without this fixture.
class RSSWindowTest : public ::testing::Test
{
protected:
  void SetUp() override { testApplication(); }
};

} // namespace

TEST(NewsGrouping, TheDefaultIsOneOfTheValues)
{
  // The stored default used to be "Ordered by date", none of the three
  // values, which grouped by feed; it is the first value now.
  EXPECT_TRUE(RSSWindow::groupingValues().contains(RSSWindow::defaultGrouping()));
  EXPECT_EQ(newsGroupingKey(RSSWindow::defaultGrouping()), HistoryGrouping(12, 1, 0));
  EXPECT_EQ(newsGroupingKey(QStringLiteral("Grouped by date")), HistoryGrouping(12, 1, 0));
  EXPECT_EQ(newsGroupingKey(QStringLiteral("Grouped by category")), HistoryGrouping(9, 1, 0));
  EXPECT_EQ(newsGroupingKey(QStringLiteral("Grouped by feed")), HistoryGrouping(16, 1, 0));
  // A name that is none of the three values, the empty one included, falls back to the key for
  // grouping by feed, not to that of the default.
  EXPECT_EQ(newsGroupingKey(QStringLiteral("Ordered by date")), HistoryGrouping(16, 1, 0));
  EXPECT_EQ(newsGroupingKey(QString()), HistoryGrouping(16, 1, 0));
}

TEST_F(RSSWindowTest, ArticlesFromLocalFeedsGroupedAsTheSettingSays)
{
  QTemporaryDir root;
  EnvironmentSettings::setRootUserDirectory(root.path());
  {
    EnvironmentSettings settings;
    settings.setSaveEnabled(false);
    QMainWindow frame;
    HistoryManager news(QString(), 1);
    // Both feeds go into one manager, which gives three RSS articles and one Atom article.
    loadFeed(news, kRss, QStringLiteral("news.rss"));
    loadFeed(news, kAtom, QStringLiteral("boards.atom"));
    RSSWindow window(QStringLiteral("Latest &News"), QStringLiteral("LatestNewsWindow"), &frame,
                     QStringLiteral("$ide_latest_news_window"), &news);
    // A fresh setting: grouped by date, and registered on the Windows page.
    ASSERT_NE(settings.findPropertyValue(QString::fromLatin1(RSSWindow::GroupingKey)), nullptr);
    EXPECT_EQ(window.groupingSetting()->propertyValue(), QStringLiteral("Grouped by date"));
    EXPECT_EQ(window.groupingCombo()->currentText(), QStringLiteral("Grouped by date"));
    EXPECT_EQ(window.groupingCombo()->objectName(), QStringLiteral("LatestNewsGroupingCombo:flat"));
    HistoryListView *list = window.listView();
    EXPECT_TRUE(list->isFlat());
    EXPECT_TRUE(list->header()->isHidden());
    EXPECT_EQ(list->grouping(), HistoryGrouping(12, 1, 0));

    // Choosing by feed regroups the list under the channel names.
    window.groupingCombo()->setCurrentIndex(2);
    // QComboBox emits textActivated only when a user picks an entry, not from setCurrentIndex(),
    // so the test emits it by hand. Without this the setting and the list would keep the old
    // grouping.
    emit window.groupingCombo()->textActivated(QStringLiteral("Grouped by feed"));
    EXPECT_EQ(window.groupingSetting()->propertyValue(), QStringLiteral("Grouped by feed"));
    EXPECT_EQ(list->grouping(), HistoryGrouping(16, 1, 0));
    const QStringList byFeed = rows(list);
    // Two headers and four titles make six rows, so seven requires at least one content row. The
    // check is fatal because the rows are indexed directly below.
    ASSERT_GE(byFeed.size(), 7) << byFeed.join('\n');
    EXPECT_EQ(byFeed[0], QStringLiteral("Board Support"));
    EXPECT_TRUE(byFeed[1].startsWith(QLatin1String("  STM32H7 support package"))) << byFeed[1];
    // The HTML is shown as plain text, and the publishing date and the feed name follow it in the
    // same row.
    EXPECT_TRUE(byFeed[2].startsWith(QLatin1String("    New device files. Published:"))) << byFeed[2];
    EXPECT_TRUE(byFeed[2].endsWith(QLatin1String("Feed: Board Support"))) << byFeed[2];
    EXPECT_TRUE(byFeed.contains(QStringLiteral("Morvalen News")));
    // An item without a description ("<p></p>" as read) shows only its
    // title row.
    const int maintenance = int(byFeed.indexOf(QStringLiteral("  Maintenance window")));
    // indexOf() gives -1 for a missing title, and the row after it would then be row 0, a header,
    // which would pass the check below for the wrong reason.
    ASSERT_GE(maintenance, 0);
    ASSERT_LT(maintenance + 1, byFeed.size());
    EXPECT_FALSE(byFeed[maintenance + 1].startsWith(QLatin1String("    "))) << byFeed[maintenance + 1];
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->type() == RichTextItem::ItemType)
        EXPECT_FALSE(list->topLevelItem(i)->flags() & Qt::ItemIsSelectable);

    // Grouping key 0: no header rows.
    list->regroup(HistoryGrouping(0, 12, 0));
    // Both titles and contents begin with two spaces, so only a header row can fail here.
    for (const QString &row : rows(list))
      EXPECT_TRUE(row.startsWith(QLatin1String("  "))) << row;

    // Links: the article's own address goes out only when it is a web
    // page; the content's links likewise.
    QSignalSpy links(&window, &RSSWindow::linkClicked);
    // Opens each title row in turn, including the article whose own address has the sw scheme.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      auto *item = list->topLevelItem(i);
      if (item->type() == HistoryListViewItem::ItemType)
        list->openItem(item);
    }
    QStringList sent;
    for (const QList<QVariant> &call : links)
      sent << call[0].toString();
    // Finding one web address shows that opening rows does emit the signal, so the absence of
    // "sw:" below is not just an empty list.
    EXPECT_TRUE(sent.contains(QStringLiteral("https://news.example.org/4.1"))) << sent.join(' ');
    EXPECT_FALSE(sent.join(' ').contains(QLatin1String("sw:"))) << sent.join(' ');

    // Narrowing the window makes wrapped titles and contents taller.
    frame.setCentralWidget(&window);
    frame.resize(520, 520);
    frame.show();
    // Showing and resizing post events; they must be handled before the row heights reflect the
    // 520 pixel width.
    QCoreApplication::processEvents();
    window.groupingCombo()->setCurrentIndex(0);
    emit window.groupingCombo()->textActivated(QStringLiteral("Grouped by date"));
    QCoreApplication::processEvents();
    auto heights = [&] {
      QList<int> h;
      for (int i = 0; i < list->topLevelItemCount(); ++i)
        h << list->topLevelItem(i)->sizeHint(0).height();
      return h;
    };
    const QList<int> wide = heights();
    ASSERT_TRUE(frame.grab().save(screensDirectory() + "/latest-news-window.png"));
    QDir().mkpath(QStringLiteral(MORVALEN_BUILD_DIR "/screens/gui-workspace-windows"));
    // QFile::copy does not overwrite, so a picture left by an earlier run would otherwise stay in
    // place.
    QFile::remove(QStringLiteral(MORVALEN_BUILD_DIR "/screens/gui-workspace-windows/latest-news-window.png"));
    QFile::copy(screensDirectory() + "/latest-news-window.png",
                QStringLiteral(MORVALEN_BUILD_DIR "/screens/gui-workspace-windows/latest-news-window.png"));
    frame.resize(220, 520);
    QCoreApplication::processEvents();
    list->fitItemHeights();
    const QList<int> narrow = heights();
    // Heights are compared by index, which has meaning only while both lists describe the same
    // rows.
    ASSERT_EQ(wide.size(), narrow.size());
    bool taller = false;
    for (int i = 0; i < wide.size(); ++i) {
      // No row may become lower at 220 pixels than at 520. Rows that ignored the width would pass
      // this too, so at least one must also grow.
      EXPECT_GE(narrow[i], wide[i]) << i;
      taller = taller || narrow[i] > wide[i];
    }
    EXPECT_TRUE(taller);
    // setCentralWidget() gave the frame ownership of a window that lives on the stack. Taking it
    // back leaves its destruction to the scope alone.
    frame.takeCentralWidget();
  }
  EnvironmentSettings::setRootUserDirectory(QString());
}

TEST_F(RSSWindowTest, TheNewsToolOpensAFurtherWindowWithoutADockKey)
{
  HistoryManager news(QString(), 1);
  QMainWindow frame;
  Bookmark tool(QStringLiteral("https://news.example.org/morvalen.rss"), -1, -1, QStringLiteral("Morvalen News"));
  // Declared last, so the window is destroyed before the frame and the manager it was made with.
  // The bookmark's title becomes the caption, and the object name stays empty.
  std::unique_ptr<RSSWindow> window(createNewsToolWindow(&frame, &news, tool));
  EXPECT_EQ(window->caption(), QStringLiteral("Morvalen News"));
  EXPECT_TRUE(window->objectName().isEmpty());
  EXPECT_TRUE(window->listView()->isFlat());
}

TEST_F(RSSWindowTest, PastedTextAndDroppedLinksGoToTheInbox)
{
  HistoryManager news(QString(), 1);
  QMainWindow frame;
  RSSWindow window(QStringLiteral("Latest &News"), QStringLiteral("LatestNewsWindow"), &frame, QString(), &news);
  // The first line supplies both title and location, while the description keeps the whole text,
  // first line included.
  QApplication::clipboard()->setText(QStringLiteral("https://example.org/errata\nSee the second line too."));
  ASSERT_TRUE(window.listView()->pasteBookmarks());
  ASSERT_EQ(news.count(), 1);
  Bookmark pasted = news.sortedBookmarks(HistoryGrouping(1, 0, 0), 10).first();
  EXPECT_EQ(pasted.title(), QStringLiteral("https://example.org/errata"));
  EXPECT_EQ(pasted.location(), QStringLiteral("https://example.org/errata"));
  EXPECT_EQ(pasted.description(), QStringLiteral("https://example.org/errata\nSee the second line too."));
  EXPECT_EQ(pasted.category(), QStringLiteral("Inbox"));

  // A file URL as the first line gives no location.
  QMimeData fileText;
  fileText.setText(QStringLiteral("file:///etc/passwd\nx"));
  ASSERT_TRUE(window.listView()->dropBookmarks(&fileText));
  // Starts as false so that a bookmark that was never added fails the test just as one with a
  // location does.
  bool emptyLocation = false;
  for (const Bookmark &b : news.sortedBookmarks(HistoryGrouping(1, 0, 0), 10))
    if (b.title() == QLatin1String("file:///etc/passwd"))
      emptyLocation = b.location().isEmpty();
  EXPECT_TRUE(emptyLocation);

  // A URI list: its first URI is location and title.
  QMimeData uris;
  uris.setUrls({QUrl(QStringLiteral("https://example.org/a")), QUrl(QStringLiteral("https://example.org/b"))});
  ASSERT_TRUE(window.listView()->dropBookmarks(&uris));
  // One paste, one text drop and one URI list make three: the list holds two URIs but adds a
  // single bookmark.
  EXPECT_EQ(news.count(), 3);
  // Nothing decodable is ignored.
  QMimeData image;
  image.setData(QStringLiteral("image/png"), QByteArray("\x89PNG"));
  EXPECT_FALSE(window.listView()->dropBookmarks(&image));
  EXPECT_EQ(news.count(), 3);
}

namespace {
// The titles python3-feedparser reads from a feed file (HTML titles as the
// text they show), or nothing without it.
QStringList referenceTitles(const QString &path)
{
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"),
          {QStringLiteral(MORVALEN_SOURCE_DIR "/engine/workspace/tests/feed_reference.py"), path});
  // A program that cannot start, runs past 60 seconds, crashes or exits with an error gives an
  // empty list in each case.
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return {};
  QStringList titles;
  const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // The first line of output is not a title and is passed over; in the others the title is the
  // field before the first tab.
  for (const QString &line : lines.mid(1))
    titles << line.section(QLatin1Char('\t'), 0, 0);
  return titles;
}
} // namespace

// Subscribed feeds read by the news update show in the news window as
// feedparser reads them: an RSS 0.91 feed with its document type
// declaration, and Atom titles written as HTML shown as their text.
TEST_F(RSSWindowTest, SubscribedLegacyAndHtmlTitledFeedsShowAsFeedparserReadsThem)
{
  const QString data = QStringLiteral(MORVALEN_SOURCE_DIR "/engine/workspace/tests/data/");
  const QStringList feeds{data + "legacy-rss091.xml", data + "html-titles-atom.xml"};
  QStringList expected;
  for (const QString &feed : feeds)
    expected += referenceTitles(feed);
  // Skips only when neither feed gave a title. If just one could be read, the list is not empty
  // and the count of ten below fails.
  if (expected.isEmpty())
    GTEST_SKIP() << "needs python3-feedparser";
  ASSERT_EQ(expected.size(), 10) << expected.join('\n');
  ASSERT_TRUE(expected.contains(QStringLiteral("HTML bold & title")));

  QTemporaryDir root;
  EnvironmentSettings::setRootUserDirectory(root.path());
  {
    EnvironmentSettings settings;
    settings.setSaveEnabled(false);
    QMainWindow frame;
    WorkspaceHistories histories(&frame);
    for (const QString &feed : feeds) {
      Bookmark subscription(feed, -1, -1, QFileInfo(feed).fileName());
      // A subscription is a pinned favorite here, with the feed's path as its location.
      subscription.setPinned(true);
      histories.favorites()->setBookmark(subscription);
    }
    NewsFeedUpdater updater(&histories, nullptr);
    // The window is built straight afterwards with no event loop in between, so the articles have
    // to be in the news history when this returns.
    updater.updateFeeds();
    EXPECT_TRUE(updater.messages().isEmpty()) << updater.messages().join('\n').toStdString();
    RSSWindow window(QStringLiteral("Latest &News"), QStringLiteral("LatestNewsWindow"), &frame, QString(),
                     histories.news());
    window.listView()->regroup(HistoryGrouping(0, 12, 0));
    QStringList shown;
    // Keeps rows indented by exactly two spaces, the titles, and cuts the indent off: "  HTML bold
    // & title" becomes "HTML bold & title".
    for (const QString &row : rows(window.listView()))
      if (row.startsWith(QLatin1String("  ")) && !row.startsWith(QLatin1String("    ")))
        shown << row.mid(2);
    // The window need not list articles in the order of the files, so both sides are sorted.
    // Duplicates remain, and a title shown twice or lost still fails.
    shown.sort();
    expected.sort();
    EXPECT_EQ(shown, expected);
  }
  EnvironmentSettings::setRootUserDirectory(QString());
}
