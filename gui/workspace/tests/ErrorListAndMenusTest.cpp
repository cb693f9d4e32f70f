/*
 * Drives the list windows, the history menu and the text presenter through real Qt widgets and
 * checks what they show against the bookmarks in a HistoryManager. Most tests fill a manager, put
 * a window or menu on top of it, act by synthetic clicks or direct calls, then read the result
 * back from the manager, the widget or both. The fixture answers message boxes in code, so a
 * question is counted instead of blocking the run. The presenter test at the end needs no widgets
 * and runs without the fixture.
 */
#include "BookmarkIcons.h"
#include "ErrorsWindow.h"
#include "GuiTestSupport.h"
#include "HistoryManager.h"
#include "HistoryMenu.h"
#include "HistoryWindow.h"
#include "RatingIcons.h"
#include "TolmMessageBox.h"
#include "EnvironmentPropertyValue.h"
#include "PropertyClass.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

// Replaces the message box answerer for the length of one test and puts the former one back
// afterwards, so no canned answer leaks into other tests.
class ErrorListAndMenusTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    testApplication();
    // The lambda captures this, so it must be uninstalled before the fixture is destroyed. It
    // reads answer_ when a question comes up, which lets a test change the reply halfway through.
    previous_ = TolmMessageBox::setAnswerer([this](TolmMessageBox &) {
      ++asked_;
      return answer_;
    });
  }
  void TearDown() override { TolmMessageBox::setAnswerer(previous_); }

  static Bookmark favourite(const QString &title, const QString &location, int rating, bool pinned,
                            const QString &category)
  {
    Bookmark b(location, -1, -1, title);
    b.setRating(rating);
    b.setPinned(pinned);
    b.setCategory(category);
    return b;
  }

  // Compares the first column and skips rows of other types, such as group headings, which could
  // carry the same text. The first match wins; nullptr means no such row, so callers assert before
  // using it.
  static QTreeWidgetItem *rowTitled(HistoryListView *list, const QString &title)
  {
    for (QTreeWidgetItem *item : list->allItems())
      if (item->type() == HistoryListViewItem::ItemType && item->text(0) == title)
        return item;
    return nullptr;
  }

  // Qt events keep being processed while the condition is polled, so timers can fire. It returns
  // as soon as the condition holds, and false after 30 seconds.
  static bool waitFor(const std::function<bool()> &condition)
  {
    return QTest::qWaitFor(condition, 30000);
  }

  TolmMessageBox::Answerer previous_;
  int asked_ = 0;
  int answer_ = 1;
};

} // namespace

TEST_F(ErrorListAndMenusTest, ErrorListKeepsOnlyDiagnostics)
{
  // The frame is declared before the window so that the window is destroyed first. A parent
  // destroyed earlier would delete its child, which here lives on the stack.
  QMainWindow frame;
  ErrorsWindow errors(&frame);
  EXPECT_EQ(errors.defaultDockSite(QStringLiteral("Standard")), QStringLiteral("DockBottom"));
  EXPECT_EQ(errors.listView()->emptyText(), QStringLiteral("No issues"));
  Bookmark error(QStringLiteral("/work/blinky/src/main.c"), 41, 5, QStringLiteral("'ledPin' undeclared"),
                 Bookmark::Error);
  Bookmark warning(QStringLiteral("/work/blinky/src/uart.c"), 12, 3, QStringLiteral("unused variable 'n'"),
                   Bookmark::Warning);
  Bookmark note(QStringLiteral("/work/blinky/src/main.c"), 40, 1, QStringLiteral("declared here"), Bookmark::Note);
  Bookmark plain(QStringLiteral("/work/blinky/src/main.c"), 1, 1, QStringLiteral("a place"));
  // Four bookmarks go in and three are counted: the one built without a diagnostic kind is left
  // out.
  for (const Bookmark &b : {error, warning, note, plain})
    addDiagnosticEntry(&errors, b);
  EXPECT_EQ(errors.manager()->count(), 3);
  EXPECT_EQ(errors.listView()->headerItem()->text(0), QStringLiteral("Title"));
  EXPECT_EQ(errors.listView()->headerItem()->text(1), QStringLiteral("File"));
  EXPECT_EQ(errors.listView()->headerItem()->text(2), QStringLiteral("Project"));
  QTreeWidgetItem *row = rowTitled(errors.listView(), QStringLiteral("'ledPin' undeclared"));
  ASSERT_NE(row, nullptr);
  // Sorted by arrival (key 24): the icon context is 21, so kinds show.
  EXPECT_EQ(errors.listView()->iconContext(), 21);
  frame.addDockWidget(Qt::BottomDockWidgetArea, &errors);
  frame.resize(640, 200);
  frame.show();
  QApplication::processEvents();
  // save returns false if the image cannot be written, so an unusable output directory fails the
  // test here.
  ASSERT_TRUE(errors.grab().save(screensDirectory() + "/error-list-window.png"));
  frame.removeDockWidget(&errors);
  // Both the manager and the view must be empty at once, with no event processing in between.
  errors.clear();
  EXPECT_TRUE(errors.manager()->isEmpty());
  EXPECT_EQ(errors.listView()->topLevelItemCount(), 0);
}

TEST_F(ErrorListAndMenusTest, RatingAndPinCellsHeaderCyclesAndTips)
{
  QMainWindow frame;
  HistoryManager favorites(QString(), 1);
  favorites.setBookmark(favourite(QStringLiteral("CMSIS documentation"), QStringLiteral("https://arm.example.org/cmsis"), 3, true, QStringLiteral("Docs")));
  favorites.setBookmark(favourite(QStringLiteral("Board feed"), QStringLiteral("https://boards.example.org/news.atom"), 0, false, QStringLiteral("Feeds")));
  HistoryWindow w(QStringLiteral("Favorites"), QStringLiteral("FavoritesWindow"), &frame,
                  QStringLiteral("$ide_favorites_window"), &favorites);
  // Columns 0, 1 and 2 show keys 1, 3 and 10: title, rating and pin. The second list holds the
  // keys that clicks on header 0 step through, and the grouping starts at the first of them, 9.
  w.setColumns({1, 3, 10}, {9, 11, 0}, HistoryGrouping(9, 1, 0));
  frame.setCentralWidget(&w);
  frame.resize(560, 300);
  frame.show();
  // Pending layout and show events must run first, because the clicks below are computed from the
  // real header and row positions.
  QCoreApplication::processEvents();
  HistoryListView *list = w.listView();
  // The rating cell is as wide as its five stars.
  ASSERT_GE(list->header()->sectionSize(1), 81);

  // Rating: 16 pixels a star from the column's left edge.
  struct Press
  {
    int dx;
    int rating;
  };
  // The rating is the number of whole 16-pixel steps left of the pointer: 40 / 16 gives 2, 95 / 16
  // gives 5, and 10 / 16 gives 0, so a press in the first step clears the rating.
  for (const Press &p : {Press{40, 2}, Press{10, 0}, Press{95, 5}}) {
    // Row and rectangle are fetched again on each pass, since a refresh after the previous press
    // may have changed the list.
    QTreeWidgetItem *row = rowTitled(list, QStringLiteral("CMSIS documentation"));
    ASSERT_NE(row, nullptr);
    const QRect r = list->visualItemRect(row);
    const int left = list->header()->sectionViewportPosition(1);
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, QPoint(left + p.dx, r.center().y()));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, QPoint(left + p.dx, r.center().y()));
    Bookmark stored;
    // Reads the rating from the manager, not from the row, so the test proves that the click
    // reached the stored bookmark.
    for (const Bookmark &b : favorites.sortedBookmarks(HistoryGrouping(1, 0, 0), 10))
      if (b.title() == QLatin1String("CMSIS documentation"))
        stored = b;
    EXPECT_EQ(stored.rating(), p.rating) << p.dx;
    // Lets the window's pending refresh finish before the next press depends on the list.
    ASSERT_TRUE(waitFor([&] { return !w.refreshTimer()->isActive(); }));
  }

  // Pin: a pinned favourite is unpinned and shows the unpinned icon.
  {
    QTreeWidgetItem *row = rowTitled(list, QStringLiteral("CMSIS documentation"));
    ASSERT_NE(row, nullptr);
    const int left = list->header()->sectionViewportPosition(2);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(left + 6, list->visualItemRect(row).center().y()));
    // Starts as true so that a bookmark missing from the manager fails the check below instead of
    // passing it.
    bool pinned = true;
    for (const Bookmark &b : favorites.sortedBookmarks(HistoryGrouping(1, 0, 0), 10))
      if (b.title() == QLatin1String("CMSIS documentation"))
        pinned = b.isPinned();
    EXPECT_FALSE(pinned);
    ASSERT_TRUE(waitFor([&] { return !w.refreshTimer()->isActive(); }));
    row = rowTitled(list, QStringLiteral("CMSIS documentation"));
    ASSERT_NE(row, nullptr);
    // Equal cache keys mean that both pixmaps share the same contents, so no pixel comparison is
    // needed.
    EXPECT_EQ(static_cast<TolmListViewItem *>(row)->pixmap(2).cacheKey(),
              BookmarkIcons::pixmap(BookmarkIcons::UnpinnedCell).cacheKey());
  }

  // Tips of the cells.
  QTreeWidgetItem *feed = rowTitled(list, QStringLiteral("Board feed"));
  // The pin tip expected below relies on the click above having unpinned this entry. The feed
  // entry is unpinned too, yet its tip in the same column offers a subscription.
  QTreeWidgetItem *docs = rowTitled(list, QStringLiteral("CMSIS documentation"));
  ASSERT_TRUE(feed && docs);
  EXPECT_EQ(list->cellTip(feed, 2), QStringLiteral("Subscribe to feed"));
  EXPECT_EQ(list->cellTip(docs, 2), QStringLiteral("Pin item to the dashboard"));
  EXPECT_EQ(list->cellTip(docs, 1), QStringLiteral("Set rating for this item"));
  EXPECT_EQ(list->cellTip(docs, 0), QStringLiteral("https://arm.example.org/cmsis"));

  // Header section 0 cycles Category, Site, none, Category ...
  QList<int> keys;
  // Grouping starts at 9, so the first click moves to 11, the next to 0, the third wraps to 9 and
  // the fourth shows the cycle starting over.
  for (int i = 0; i < 4; ++i) {
    w.headerClicked(0);
    keys << list->grouping().key(0);
  }
  EXPECT_EQ(keys, (QList<int>{11, 0, 9, 11}));
  // Another section groups by its column's attribute.
  w.headerClicked(1);
  EXPECT_EQ(list->grouping().key(0), 3);

  ASSERT_TRUE(frame.grab().save(screensDirectory() + "/history-window-favorites.png"));
  // setCentralWidget gave the frame ownership of the window; this takes it back, as the window is
  // a local object.
  frame.takeCentralWidget();
}

TEST_F(ErrorListAndMenusTest, DeletingAsksUnlessTheSettingIsOff)
{
  QMainWindow frame;
  HistoryManager favorites(QString(), 1);
  favorites.setBookmark(favourite(QStringLiteral("A"), QStringLiteral("https://a.example.org/"), 0, true, QString()));
  favorites.setBookmark(favourite(QStringLiteral("B"), QStringLiteral("https://b.example.org/"), 0, true, QString()));
  HistoryWindow w(QStringLiteral("Fa&vorites"), QStringLiteral("FavoritesWindow"), &frame,
                  QStringLiteral("$ide_favorites_window"), &favorites);
  w.setColumns({1, 3, 10}, {9, 11, 0}, HistoryGrouping(9, 1, 0));
  ASSERT_NE(w.autoconfirmSetting(), nullptr);
  // The setting's name is built without the ampersand that marks the shortcut letter in the window
  // title.
  EXPECT_EQ(w.autoconfirmSetting()->propertyClass()->name(), QStringLiteral("Windows/Favorites/Autoconfirm Delete"));
  // Every entry pinned: asks, removes nothing.
  w.removeUnpinnedBookmarks();
  EXPECT_EQ(asked_, 1);
  EXPECT_EQ(favorites.count(), 2);
  // Refused: nothing deleted.
  answer_ = 2;
  w.removeAllBookmarks();
  EXPECT_EQ(asked_, 2);
  EXPECT_EQ(favorites.count(), 2);
  // The setting off: no question, deleted.
  w.autoconfirmSetting()->setPropertyValue(QStringLiteral("No"));
  w.removeAllBookmarks();
  // The count staying at 2 shows that nothing was asked. The canned answer is still the refusal,
  // so a question would also have kept the entries.
  EXPECT_EQ(asked_, 2);
  EXPECT_TRUE(favorites.isEmpty());
  // Empty: not even asked.
  w.autoconfirmSetting()->setPropertyValue(QStringLiteral("Yes"));
  w.removeAllBookmarks();
  EXPECT_EQ(asked_, 2);
}

TEST_F(ErrorListAndMenusTest, HistoryMenuListsNumberedEntriesAndTheWindow)
{
  QMainWindow frame;
  HistoryManager files(QString(), 0);
  HistoryMenu empty(&files, HistoryGrouping(7, 0, 0), BookmarkPresenter(7, 0), &frame,
                    QStringLiteral("RecentFilesMenu"));
  empty.populate();
  ASSERT_EQ(empty.actions().size(), 1);
  EXPECT_EQ(empty.actions()[0]->text(), QStringLiteral("(No History)"));
  EXPECT_FALSE(empty.actions()[0]->isEnabled());

  // Each file is visited one minute after the one before, from 08:00 for file0 to 08:24 for
  // file24, which gives the menu a definite order. With 25 files and a limit of 20, the five
  // oldest fall off.
  for (int i = 0; i < 25; ++i) {
    Bookmark b(QStringLiteral("/work/blinky/src/file%1.c").arg(i), -1, -1, QStringLiteral("file%1.c").arg(i));
    b.setLastVisited(QDateTime(QDate(2026, 12, 1), QTime(8, 0)).addSecs(60 * i));
    files.setBookmark(b);
  }
  QAction show(QStringLiteral("Recent &Files"), &frame);
  HistoryMenu menu(&files, HistoryGrouping(7, 0, 0), BookmarkPresenter(7, 0), &frame,
                   QStringLiteral("RecentFilesMenu"), 20, &show);
  menu.populate();
  ASSERT_EQ(menu.entries().size(), 20);
  // Entries (the group headings, all of one day here, left out).
  QStringList texts, headings;
  QList<QAction *> items;
  for (QAction *a : menu.actions()) {
    // Headings are separators that carry text, so they are collected apart and do not shift the
    // positions in items.
    if (a->isSeparator()) {
      headings << a->text();
      continue;
    }
    texts << a->text();
    items << a;
  }
  EXPECT_EQ(texts.first(), QStringLiteral("&1 file24.c")); // newest first
  // Entry n shows file 25 - n, so the tenth is file15. The first entry has an ampersand before its
  // digit, while the tenth has none.
  EXPECT_TRUE(texts.contains(QStringLiteral("10 file15.c"))) << texts.join('|');
  EXPECT_EQ(texts.last(), QStringLiteral("Recent &Files"));
  EXPECT_TRUE(headings.contains(QStringLiteral("Manage Recent Files  "))) << headings.join('|');
  QSignalSpy chosen(&menu, &HistoryMenu::bookmarkSelected);
  // Index 2 is the third entry, file22. trigger() activates it without opening the menu, and the
  // spy records the bookmark sent with the signal.
  items[2]->trigger();
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen[0][0].value<Bookmark>().title(), QStringLiteral("file22.c"));
}

// A presenter's text by its key and label by its style.  Site labels: the
// host without "www.", its last label and a kind-of-site label dropped, the
// maker's "tarvik." prefix dropped, then the whole host; a local place is
// "<Computer>".
TEST(BookmarkPresenterTest, TextsByKeyAndLabelsByStyle)
{
  Bookmark web(QStringLiteral("https://www.example.co.uk/parts/list.htm"), -1, -1, QStringLiteral("Parts"),
               Bookmark::Location);
  web.setVisits(3);
  web.setRating(2);
  Bookmark local(QStringLiteral("/home/user/projects/blinky/src/a-rather-long-directory-name/main.c"), 12, 1,
                 QStringLiteral("int main(void)"));
  // The key decides the text alone; the style decides label and tip. In these rows style 0 labels
  // with the title and puts the location in the tip, 1 gives the title without a tip, 2 the full
  // location, and 5 the host or "<Computer>".
  const struct
  {
    int key, style;
    const Bookmark *bookmark;
    const char *text, *label, *tip;
  } rows[] = {
    {3, 0, &web, "2 Star", "Parts", "https://www.example.co.uk/parts/list.htm"},
    {3, 2, &local, "Unrated", "/home/user/projects/blinky/src/a-rather-long-directory-name/main.c", ""},
    {6, 5, &web, "3", "www.example.co.uk", ""},
    {9, 5, &local, "Uncategorized", "<Computer>", ""},
    {10, 1, &web, "Unpinned", "Parts", ""},
    {11, 0, &web, "example (www.example.co.uk)", "Parts", "https://www.example.co.uk/parts/list.htm"},
    {11, 0, &local, "<Computer>", "int main(void)", "/home/user/projects/blinky/src/a-rather-long-directory-name/main.c"},
    {1, 0, &web, "Parts", "Parts", "https://www.example.co.uk/parts/list.htm"},
  };
  for (const auto &r : rows) {
    const BookmarkPresenter p(r.key, r.style);
    SCOPED_TRACE(testing::Message() << "key " << r.key << " style " << r.style);
    EXPECT_EQ(p.text(*r.bookmark), QString::fromLatin1(r.text));
    EXPECT_EQ(p.label(*r.bookmark), QString::fromLatin1(r.label));
    // An empty QString equals a null one, so "" in the table accepts either as no tip.
    EXPECT_EQ(p.toolTip(*r.bookmark), QString::fromLatin1(r.tip));
  }
  // Shortened paths: the file name first, the directory cut short; the
  // title after a tab.
  const QString shortened = BookmarkPresenter(7, 4).label(local);
  EXPECT_TRUE(shortened.startsWith("main.c ")) << shortened.toStdString();
  EXPECT_LT(shortened.size(), local.location().size());
  // Style 3 is style 4 plus a tab and the title, so both must shorten the path in the same way.
  EXPECT_EQ(BookmarkPresenter(7, 3).label(local), shortened + "\tint main(void)");

  const struct
  {
    const char *location, *label;
  } sites[] = {
    {"http://www.example.co.uk/", "example (www.example.co.uk)"},
    {"http://localhost:8080/", " (localhost)"},
    {"https://forum.example.com/t/1", "forum.example (forum.example.com)"},
    {"https://www.cs.example.ac.jp/", "cs.example (www.cs.example.ac.jp)"},
    {"https://tarvik.downloads.com/", "downloads (tarvik.downloads.com)"},
    {"https://tarvik.com/", "tarvik (tarvik.com)"},
    {"https://example.org/", "example (example.org)"},
    {"file:///home/user/a.c", "<Computer>"},
    {"/home/user/a.c", "<Computer>"},
  };
  for (const auto &s : sites)
    EXPECT_EQ(BookmarkPresenter::siteLabel(QString::fromLatin1(s.location)), QString::fromLatin1(s.label)) << s.location;
}
