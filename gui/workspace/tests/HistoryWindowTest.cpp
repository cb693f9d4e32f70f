/*
 * Drives the history windows, the bookmark edit dialog and the bookmarks window through their
 * public calls, and checks what they show, signal and store. In the history tests a HistoryManager
 * holds the bookmarks and the window lists them. A change in the store starts a refresh timer, and
 * the rows are refilled once the event loop lets it fire; a direct updateHistory() skips that
 * wait. The bookmarks window is given its marks directly, without a store. Some tests also save a
 * picture of the widget under screensDirectory().
 */
#include "BookmarkEditDialog.h"
#include "MessageBoxTitleLabel.h"
#include "BookmarksWindow.h"
#include "PaletteStrip.h"
#include "TolmListViewItem.h"
#include "GuiTestSupport.h"
#include "HistoryManager.h"
#include "HistoryWindow.h"
#include "WorkspaceWindows.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

// SetUp runs before each test body, so the application object exists before the first widget is
// built. The static helpers build sample bookmarks and turn a list's rows into plain strings that
// can be compared.
class HistoryWindowTest : public ::testing::Test
{
protected:
  void SetUp() override { testApplication(); }

  // Waits (30 s at most) until the condition holds.
  static bool waitFor(const std::function<bool()> &condition)
  {
    // The condition is tested before any waiting, so one that already holds returns at once.
    // Timers fire only while events are processed, which is why the loop pumps them and doesn't
    // merely sleep. After the deadline it returns false, and the calling test reports the failure.
    QDeadlineTimer deadline(30000);
    while (!condition()) {
      if (deadline.hasExpired())
        return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      QTest::qWait(10);
    }
    return true;
  }

  // Flattens the tree into one string per row. Bookmark rows get two leading blanks and headings
  // get none, so a comparison checks both the order and the kind of row: "Today" is a heading, "
  // main.c" a bookmark.
  static QStringList rowTexts(HistoryListView *list)
  {
    QStringList texts;
    for (QTreeWidgetItem *item : list->allItems())
      texts << (item->type() == HistoryListViewItem::ItemType ? QStringLiteral("  ") : QString()) + item->text(0);
    return texts;
  }

  // Builds a bookmark for a whole file (-1 for the positions) with one visit. The date is counted
  // back from today, so relative headings such as "Yesterday" come out the same on whatever day
  // the test runs.
  static Bookmark entry(const QString &location, const QString &title, int daysAgo, int rating = 0,
                        const QTime &time = QTime(9, 0))
  {
    Bookmark b(location, -1, -1, title);
    b.setLastVisited(QDateTime(QDate::currentDate().addDays(-daysAgo), time));
    b.setRating(rating);
    b.setVisits(1);
    return b;
  }

  static void fillSample(HistoryManager &m)
  {
    // Both of today's entries lie just after midnight, so they are in the past at nearly any hour
    // the test runs. main.c is one second later than startup_stm32f4.s, which fixes their order
    // when the newest comes first.
    m.setBookmark(entry(QStringLiteral("/work/blinky/src/main.c"), QStringLiteral("main.c"), 0, 4, QTime(0, 0, 2)));
    m.setBookmark(entry(QStringLiteral("/work/blinky/src/startup_stm32f4.s"), QStringLiteral("startup_stm32f4.s"), 0, 0, QTime(0, 0, 1)));
    m.setBookmark(entry(QStringLiteral("/work/blinky/include/board.h"), QStringLiteral("board.h"), 1, 2));
    m.setBookmark(entry(QStringLiteral("/work/blinky/linker/stm32f407.ld"), QStringLiteral("stm32f407.ld"), 3, 5));
    m.setBookmark(entry(QStringLiteral("/work/usb-cdc/src/usbd_cdc.c"), QStringLiteral("usbd_cdc.c"), 9));
    m.setBookmark(entry(QStringLiteral("/work/usb-cdc/src/ring_buffer.c"), QStringLiteral("ring_buffer.c"), 20, 1));
  }
};

} // namespace

TEST_F(HistoryWindowTest, GroupsRowsUnderTheFirstKeyNewestFirst)
{
  QMainWindow frame;
  HistoryManager m(QString(), 0);
  fillSample(m);
  HistoryWindow w(QStringLiteral("Recent Files"), QStringLiteral("FileHistoryWindow"), &frame,
                  QStringLiteral("$ide_file_history_window"), &m);
  // The first list gives the column keys from left to right: 1 is Title, 3 is Rating and 7 is Last
  // Visited, as the header checks below confirm. Key 7 also leads the grouping, which gives the
  // headings by day.
  w.setColumns({1, 3, 7}, {7, 11}, HistoryGrouping(7, 1, 0));
  const QStringList rows = rowTexts(w.listView());
  // Six bookmarks plus at least two headings make eight rows. This has to be an assertion that
  // stops the test, because the fixed indexes below would otherwise read past the end of a shorter
  // list.
  ASSERT_GE(rows.size(), 8);
  EXPECT_EQ(rows[0], QStringLiteral("Today"));
  EXPECT_EQ(rows[1], QStringLiteral("  main.c")); // newest first
  EXPECT_EQ(rows[2], QStringLiteral("  startup_stm32f4.s"));
  EXPECT_EQ(rows[3], QStringLiteral("Yesterday"));
  EXPECT_EQ(w.listView()->headerItem()->text(0), QStringLiteral("Title"));
  EXPECT_EQ(w.listView()->headerItem()->text(1), QStringLiteral("Rating"));
  EXPECT_EQ(w.listView()->headerItem()->text(2), QStringLiteral("Last Visited"));
  // With three columns the valid indexes are 0 to 2. The indexes just outside, 3 and -1, must both
  // give key 0.
  EXPECT_EQ(w.listView()->columnKey(3), 0);
  EXPECT_EQ(w.listView()->columnKey(-1), 0);

  // Flat: no headings, sorted by the grouping's first key (newest first).
  w.flatView();
  const QStringList flat = rowTexts(w.listView());
  // The six bookmarks remain and the headings are gone. ring_buffer.c was visited 20 days ago, the
  // longest of all, so it comes last.
  EXPECT_EQ(flat.size(), 6);
  EXPECT_EQ(flat.last(), QStringLiteral("  ring_buffer.c"));
  for (const QString &row : flat)
    EXPECT_TRUE(row.startsWith(QLatin1String("  "))) << row;

  frame.resize(420, 330);
  w.groupView();
  // setCentralWidget() hands the window to the frame, but it lives on the test's stack.
  // takeCentralWidget() at the end takes the ownership back before either object is destroyed.
  frame.setCentralWidget(&w);
  frame.show();
  // Top level item 0 is the "Today" heading, so its first child is the main.c row. The grouped
  // view must be back before this line, since the flat view has no headings with children.
  w.listView()->setCurrentItem(w.listView()->topLevelItem(0)->child(0));
  QCoreApplication::processEvents();
  ASSERT_TRUE(frame.grab().save(screensDirectory() + "/history-window-recent-files.png"));
  frame.takeCentralWidget();
}

TEST_F(HistoryWindowTest, BurstsOfChangesRefillOnceAndRatingKeys)
{
  QMainWindow frame;
  HistoryManager m(QString(), 0);
  HistoryWindow w(QStringLiteral("Favorites"), QStringLiteral("FavoritesWindow"), &frame,
                  QStringLiteral("$ide_favorites_window"), &m);
  // Key 9 is the category, so the headings expected below are the category names given to
  // addFavorite().
  w.setColumns({1, 3, 7}, {9, 3}, HistoryGrouping(9, 1, 0));
  EXPECT_EQ(w.listView()->topLevelItemCount(), 0);
  int refills = 0;
  // Counts how often the timer fires, not how often the store changes. Two favorites added in a
  // row must end in a single timeout, since the second change joins the refill that is already
  // pending.
  QObject::connect(w.refreshTimer(), &QTimer::timeout, [&refills] { ++refills; });
  m.addFavorite(QStringLiteral("STM32F4 reference manual"), QStringLiteral("https://docs.example.com/rm0090.pdf"),
                QStringLiteral("Datasheets"), 5, true, QString());
  m.addFavorite(QStringLiteral("CMSIS-Core"), QStringLiteral("https://docs.example.com/cmsis"),
                QStringLiteral("Libraries"), 0, false, QString());
  EXPECT_TRUE(w.refreshPending());
  ASSERT_TRUE(waitFor([&] { return !w.refreshPending(); })) << "no refill";
  EXPECT_EQ(refills, 1);
  QStringList rows = rowTexts(w.listView());
  EXPECT_EQ(rows, (QStringList{QStringLiteral("Datasheets"), QStringLiteral("  STM32F4 reference manual"),
                               QStringLiteral("Libraries"), QStringLiteral("  CMSIS-Core")}));

  // Digit keys rate the current row; 9 is an ordinary key.
  QTreeWidgetItem *cmsis = w.listView()->topLevelItem(1)->child(0);
  // The digit keys act on the current row, so it must be set before the key is sent. The bookmark
  // is copied out of the row, and the later checks ask the store with that copy instead of going
  // through the row.
  w.listView()->setCurrentItem(cmsis);
  const Bookmark b = static_cast<HistoryListViewItem *>(cmsis)->bookmark();
  QTest::keyClick(w.listView(), Qt::Key_3);
  EXPECT_EQ(m.entry(b).rating(), 3);
  // CMSIS-Core starts with rating 0 and the 3 key raises it to 3. The 9 key must leave that 3
  // alone; it is neither stored nor cut down to the highest rating.
  QTest::keyClick(w.listView(), Qt::Key_9);
  EXPECT_EQ(m.entry(b).rating(), 3);

  // The current bookmark is found again by identifier after a refill.
  w.setCurrentBookmark(b);
  w.updateHistory();
  ASSERT_NE(w.listView()->currentItem(), nullptr);
  EXPECT_EQ(w.listView()->currentItem()->text(0), QStringLiteral("CMSIS-Core"));
  // One in no row stays current and changes no selection.
  Bookmark stranger(QStringLiteral("/elsewhere"));
  // The window's current bookmark and the list's current row are separate things. After this call
  // the first is /elsewhere, while the second is still CMSIS-Core.
  w.setCurrentBookmark(stranger);
  EXPECT_EQ(w.currentBookmark().location(), QStringLiteral("/elsewhere"));
  EXPECT_EQ(w.listView()->currentItem()->text(0), QStringLiteral("CMSIS-Core"));
}

TEST_F(HistoryWindowTest, OpeningARowIsNoVisitAndLocateNextWraps)
{
  QMainWindow frame;
  HistoryManager m(QString(), 0);
  m.addBookmark(Bookmark(QStringLiteral("/p/a.c")));
  m.addBookmark(Bookmark(QStringLiteral("/p/b.c")));
  HistoryWindow w(QStringLiteral("Recent Files"), QStringLiteral("FileHistoryWindow"), &frame,
                  QStringLiteral("x"), &m);
  w.setColumns({1, 7}, {}, HistoryGrouping(0, 1, 0));
  QList<Bookmark> located;
  // The main window opens the place, which records a visit unless the
  // store is switched off.
  QObject::connect(&w, &HistoryWindow::locateBookmark, [&](const Bookmark &b) {
    located << b;
    m.addBookmark(b);
  });
  // No row is current yet, so the first call opens the first row, a.c. The second opens b.c, and
  // the third goes past the end and starts again at a.c.
  w.listView()->locateNext();
  w.listView()->locateNext();
  w.listView()->locateNext(); // wraps
  ASSERT_EQ(located.size(), 3);
  EXPECT_EQ(located[0].location(), QStringLiteral("/p/a.c"));
  EXPECT_EQ(located[1].location(), QStringLiteral("/p/b.c"));
  EXPECT_EQ(located[2].location(), QStringLiteral("/p/a.c"));
  // Each bookmark got its one visit from addBookmark() at the start. If the handler's calls
  // counted too, a.c would stand at 3 after two openings and b.c at 2 after one.
  for (const Bookmark &b : m.sortedBookmarks(HistoryGrouping(0), 9999))
    EXPECT_EQ(b.visits(), 1) << b.location();
  // The store is switched off only while a row is being opened. Had it stayed off, later real
  // visits would be lost.
  EXPECT_TRUE(m.isEnabled());
}

TEST_F(HistoryWindowTest, EditDialogKeepsTheIdentifierAndTheImportanceChoice)
{
  HistoryManager m(QString(), 1);
  Bookmark b(QStringLiteral("https://news.example.org/a"), -1, -1, QStringLiteral("Old title"));
  b.setRating(0);
  m.setBookmark(b);
  {
    BookmarkEditDialog d(b, &m);
    // The spy is made after the dialog, so it counts just the signals that come from accept(): one
    // for the removal and one for storing again.
    QSignalSpy changes(&m, &HistoryManager::changed);
    d.accept(); // no change: removed and stored again
    EXPECT_EQ(changes.count(), 2);
    EXPECT_TRUE(m.contains(b));
    EXPECT_EQ(m.entry(b).rating(), 0);
    EXPECT_EQ(m.entry(b).title(), QStringLiteral("Old title"));
  }
  {
    BookmarkEditDialog d(b, &m);
    d.urlField()->setText(QStringLiteral("https://news.example.org/b"));
    // The user picks importance "High" (4) and leaves the rating alone.
    d.importanceBox()->setCurrentIndex(4);
    // QComboBox sends activated() only when a user chooses an entry, not when setCurrentIndex() is
    // called. The test sends it by hand, so the dialog sees a choice and not merely a changed
    // index.
    emit d.importanceBox()->activated(4);
    d.accept();
    EXPECT_EQ(m.count(), 1);
    // b still holds the old location, ending in /a, yet the store finds the edited entry with it.
    // The match goes by identifier, so an edit must carry the identifier over. A new one would
    // fail here.
    EXPECT_TRUE(m.contains(b));
    EXPECT_EQ(m.entry(b).location(), QStringLiteral("https://news.example.org/b"));
    EXPECT_EQ(m.entry(b).rating(), 4);
  }
  {
    // Without a manager the dialog works on its own copy, and the caller fetches the result with
    // bookmark(). The store therefore still has rating 4 while the edited copy has 2.
    BookmarkEditDialog d(m.entry(b), nullptr);
    d.ratingBox()->setCurrentIndex(2);
    emit d.ratingBox()->activated(2);
    d.titleField()->setText(QStringLiteral("<b>New</b> & title"));
    const Bookmark edited = d.bookmark();
    EXPECT_EQ(edited.rating(), 2);
    EXPECT_EQ(edited.title(), QStringLiteral("<b>New</b> & title"));
    EXPECT_EQ(m.entry(b).rating(), 4); // no store: nothing stored
    // The heading follows the title, as text.
    ASSERT_NE(d.headingLabel(), nullptr);
    EXPECT_EQ(d.headingLabel()->text(), QStringLiteral("&lt;b&gt;New&lt;/b&gt; &amp; title"));
    EXPECT_EQ(d.titleField()->objectName(), QStringLiteral("bookmark-title-edit:flat"));
    // The field shows "Uncategorized" when the category is empty, but that is only display text.
    // It must not come back as a real category, or opening and accepting the dialog would change
    // the bookmark.
    EXPECT_EQ(d.categoryField()->text(), QStringLiteral("Uncategorized"));
    EXPECT_TRUE(d.bookmark().category().isEmpty());
    d.resize(460, d.sizeHint().height());
    ASSERT_TRUE(d.grab().save(screensDirectory() + "/bookmark-edit-dialog.png"));
  }
}

TEST_F(HistoryWindowTest, TitlesFromFeedsAreNotMarkup)
{
  QMainWindow frame;
  HistoryManager m(QString(), 1);
  m.setBookmark(Bookmark(QStringLiteral("https://x.example/?a=<script>"), -1, -1,
                         QStringLiteral("<img src=x onerror=alert(1)> & <b>bold</b>")));
  HistoryWindow w(QStringLiteral("Browser History"), QStringLiteral("BrowserHistoryWindow"), &frame,
                  QStringLiteral("x"), &m);
  w.setColumns({1, 7, 11}, {}, HistoryGrouping(0, 1, 0));
  QTreeWidgetItem *row = w.listView()->topLevelItem(0);
  ASSERT_NE(row, nullptr);
  // The cell shows the title character for character, so escaping it there would put visible
  // entities in the list. Qt tool tips do interpret rich text, so there the title and the location
  // must be escaped.
  EXPECT_EQ(row->text(0), QStringLiteral("<img src=x onerror=alert(1)> & <b>bold</b>"));
  const QString tip = row->toolTip(0);
  EXPECT_FALSE(tip.contains(QLatin1String("<img")));
  EXPECT_FALSE(tip.contains(QLatin1String("<script>")));
  EXPECT_TRUE(tip.contains(QLatin1String("&lt;img src=x onerror=alert(1)&gt; &amp; &lt;b&gt;bold&lt;/b&gt;")));
}

TEST_F(HistoryWindowTest, WorkspaceWindowsOverTheMainWindowsStores)
{
  QMainWindow frame;
  QTemporaryDir home;
  // HOME is redirected before the first window is created, so whatever the stores look up through
  // it lands in the temporary directory and not in the user's own home.
  qputenv("HOME", home.path().toLocal8Bit());
  const char *names[] = {"$ide_file_history_window", "$ide_project_history_window", "$ide_favorites_window",
                         "$ide_browser_history_window", "$ide_waypoint_window"};
  // Filled in the order of names, so stores[0] belongs to the file history and stores[4] to the
  // waypoints. The comparisons with WorkspaceHistories further down rely on these positions. No
  // store may appear twice.
  QList<HistoryManager *> stores;
  for (const char *name : names) {
    TolmDockWindow *dock = createWorkspaceWindow(&frame, QString::fromLatin1(name));
    ASSERT_NE(dock, nullptr) << name;
    auto *window = qobject_cast<HistoryWindow *>(dock);
    ASSERT_NE(window, nullptr) << name;
    EXPECT_EQ(window->objectName(), QString::fromLatin1(name));
    EXPECT_EQ(window->defaultDockSite(QStringLiteral("Standard")), QStringLiteral("DockLeftMiddle"));
    EXPECT_FALSE(stores.contains(window->manager())) << name;
    stores << window->manager();
  }
  // The tasks window is a history window too, at the bottom; other names
  // are none of these windows.
  auto *tasks = qobject_cast<HistoryWindow *>(createWorkspaceWindow(&frame, QStringLiteral("$ide_tasks_window")));
  ASSERT_NE(tasks, nullptr);
  EXPECT_EQ(tasks->defaultDockSite(QStringLiteral("Standard")), QStringLiteral("DockBottom"));
  EXPECT_EQ(createWorkspaceWindow(&frame, QStringLiteral("$ide_calcpad_window")), nullptr);
  TolmDockWindow *bookmarks = createWorkspaceWindow(&frame, QStringLiteral("$ide_bookmarks_window"));
  ASSERT_NE(qobject_cast<BookmarksWindow *>(bookmarks), nullptr);
  EXPECT_EQ(bookmarks->objectName(), QStringLiteral("$ide_bookmarks_window"));
  EXPECT_EQ(bookmarks->defaultDockSite(QStringLiteral("Debug")), QStringLiteral("DockRightMiddle"));
  // The object found through the frame must hand out the very stores the windows show. A copy
  // would leave the windows unaware of bookmarks added by the rest of the program.
  WorkspaceHistories *histories = WorkspaceHistories::of(&frame);
  EXPECT_EQ(histories->files(), stores[0]);
  EXPECT_EQ(histories->waypoints(), stores[4]);
  EXPECT_EQ(histories->files()->key(), QStringLiteral("Environment/File History"));
  EXPECT_TRUE(histories->waypoints()->key().isEmpty());

  // A picture of the waypoints window with a few snap points.
  auto *waypoints = frame.findChild<HistoryWindow *>(QStringLiteral("$ide_waypoint_window"));
  for (int line : {12, 48, 97}) {
    Bookmark b(QStringLiteral("/work/blinky/src/main.c"), line, -1, QStringLiteral("main.c:%1").arg(line));
    b.setPinned(true);
    histories->waypoints()->insertBookmark(b);
  }
  Bookmark irq(QStringLiteral("/work/blinky/src/stm32f4xx_it.c"), 63, -1, QStringLiteral("stm32f4xx_it.c:63"));
  irq.setPinned(true);
  histories->waypoints()->insertBookmark(irq);
  // Refills at once, so the count below doesn't depend on the refresh timer. Three lines of main.c
  // and one of stm32f4xx_it.c make four rows.
  waypoints->updateHistory();
  EXPECT_EQ(waypoints->listView()->topLevelItemCount(), 4);
  EXPECT_EQ(waypoints->listView()->topLevelItem(0)->text(1), QStringLiteral("12"));
  // Taken out of the frame, the window can be shown and grabbed alone. It then has no parent to
  // delete it, so the test does so at the end.
  waypoints->setParent(nullptr);
  waypoints->setFloating(false);
  waypoints->resize(340, 200);
  waypoints->show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(waypoints->grab().save(screensDirectory() + "/history-window-waypoints.png"));
  delete waypoints;
}

TEST_F(HistoryWindowTest, BookmarksWindowMovesAndFollowsEdits)
{
  QMainWindow frame;
  BookmarksWindow w(&frame);
  QStringList messages;
  QList<Bookmark> located;
  QObject::connect(&w, &BookmarksWindow::message, [&](const QString &m) { messages << m; });
  QObject::connect(&w, &BookmarksWindow::locateBookmark, [&](const Bookmark &b) { located << b; });
  w.nextBookmark();
  // takeLast() also removes the message, so each later check reads one that was sent after this
  // point.
  EXPECT_EQ(messages.takeLast(), QStringLiteral("No bookmarks"));

  const QString main = QStringLiteral("/work/blinky/src/main.c");
  // Line numbers go in counted from 0 and are shown counted from 1: index 4 appears as "main.c :
  // 5". The leading blanks of the source line are dropped for display.
  w.addBookmark(main, 4, 0, 0, 0, QStringLiteral("  HAL_Init();"));
  w.addBookmark(main, 10, 2, 0, 0, QStringLiteral("while (1) {"));
  w.dropBookmark(3, QStringLiteral("/work/blinky/src/stm32f4xx_it.c"), 62, 0,
                 QStringLiteral("void SysTick_Handler(void)"));
  ASSERT_EQ(w.listView()->topLevelItemCount(), 3);
  EXPECT_EQ(w.listView()->topLevelItem(0)->text(1), QStringLiteral("main.c : 5"));
  EXPECT_EQ(w.listView()->topLevelItem(0)->text(2), QStringLiteral("HAL_Init();"));
  EXPECT_EQ(w.listView()->topLevelItem(2)->text(0), QStringLiteral("3"));
  EXPECT_NE(static_cast<TolmListViewItem *>(w.listView()->topLevelItem(0))->columnFill(0), 0); // the default fill

  // Going to mark 3 also makes its row current. That row is the last one, which is why the next
  // step forward wraps to the first row and the step back wraps again.
  w.goToBookmark(3);
  ASSERT_EQ(located.size(), 1);
  EXPECT_EQ(located.last().line(), 63); // counted from 1
  EXPECT_EQ(located.last().title(), QStringLiteral("void SysTick_Handler(void)"));
  w.nextBookmark(); // from the last row: wraps
  EXPECT_EQ(messages.takeLast(), QStringLiteral("Search wrapped, now at first bookmark"));
  EXPECT_EQ(located.last().line(), 5);
  w.prevBookmark();
  EXPECT_EQ(messages.takeLast(), QStringLiteral("Search wrapped, now at last bookmark"));

  // Lines 3 to 5 (from 1) deleted: the mark on index 4 goes, 10 moves to 7.
  w.editorLinesChanged(main, 3, -3);
  ASSERT_EQ(w.listView()->topLevelItemCount(), 2);
  EXPECT_EQ(w.listView()->topLevelItem(0)->text(1), QStringLiteral("main.c : 8"));
  w.addBookmark(main, 20, 0, 0, 0, QStringLiteral("__WFI();"));
  // The new mark is appended as the third row, index 2. It has to be current first, because
  // setBookmarkFlag() is told only the colour and not the row.
  w.listView()->setCurrentItem(w.listView()->topLevelItem(2));
  w.setBookmarkFlag(QStringLiteral("Green"));
  EXPECT_EQ(static_cast<TolmListViewItem *>(w.listView()->topLevelItem(2))->columnFill(0), fillForPaletteName(QStringLiteral("Green")));
  w.dropBookmark(1, main, 0, 0, QStringLiteral("#include \"stm32f4xx_hal.h\""));

  frame.setCentralWidget(&w);
  frame.resize(380, 200);
  frame.show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(frame.grab().save(screensDirectory() + "/bookmarks-window.png"));
  // Every row's location and text are drawn in dark ink, the unselected rows
  // as the selected one: nothing looks disabled.
  QTreeWidget *list = w.listView();
  const QImage shown = list->viewport()->grab().toImage();
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    for (int c = 1; c <= 2; ++c) {
      // Clipped to the picture, because a cell may reach beyond the visible viewport and pixel()
      // must not be asked for points outside the image.
      const QRect cell = list->visualRect(list->model()->index(i, c)) & shown.rect();
      // qGray() runs from 0 for black to 255 for white. Starting at 255 means that a cell with no
      // text, or one scrolled out of view, fails the limit of 60 and doesn't pass unnoticed.
      int darkest = 255;
      for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
          darkest = std::min(darkest, qGray(shown.pixel(x, y)));
      EXPECT_LT(darkest, 60) << "row " << i << " column " << c << ": " << list->topLevelItem(i)->text(c).toStdString();
    }
  frame.takeCentralWidget();
}
