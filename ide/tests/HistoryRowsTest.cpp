// A row opened in any history window of the main window goes to its place:
// Return on a favourite, a waypoint or a task naming a file and a line
// opens that file in an editor with the caret on that line.
#include "Bookmark.h"
#include "GUIBuilder.h"
#include "HistoryManager.h"
#include "HistoryWindow.h"
#include "IdeTestFixture.h"
#include "IdeTestSupport.h"
#include "TolmCodeEdit.h"
#include "TolmWindow.h"
#include "FileTypes.h"
#include "TolmAction.h"
#include "TolmPopupMenu.h"
#include "HelpLinks.h"
#include "Path.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenuBar>
#include <QRegularExpression>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace {

// Stores bookmarks through the manager of each history window, then reads the result back from the
// list rows, the menus, the opened editors or the edit dialog of a real main window. Windows are
// found by object name through GUIBuilder. The lists mix headings with entries, so a row's type is
// tested before it is cast to HistoryListViewItem. A context menu or modal dialog holds up the
// call that opens it; a timer queued beforehand reads its contents and closes it.
class HistoryRows : public SampleSolutionTest
{
};

TEST_F(HistoryRows, ReturnOnARowOpensItsFileAtItsLine)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  window_->show();
  const struct
  {
    const char *window;
    const char *file;
    int line;
  } cases[] = {{"$ide_favorites_window", "stats.c", 5},
               {"$ide_waypoint_window", "main.c", 3},
               {"$ide_tasks_window", "stats.c", 2}};
  for (const auto &c : cases) {
    auto *history = qobject_cast<HistoryWindow *>(GUIBuilder::findObject(c.window));
    ASSERT_NE(history, nullptr) << c.window;
    const QString path = file(c.file);
    Bookmark place(Path(path), c.line, 1, QStringLiteral("a place in %1").arg(c.file));
    history->manager()->setBookmark(place);
    // The manager has the new bookmark now; the refresh makes sure that the list has a row for it
    // before the search.
    history->listView()->refresh();
    QTreeWidgetItem *row = nullptr;
    // Stops at the first match through the test of row in the loop condition. Line and location
    // are both compared, since a list can hold other places in the same file.
    for (QTreeWidgetItemIterator it(history->listView()); *it && !row; ++it)
      if ((*it)->type() == HistoryListViewItem::ItemType &&
          static_cast<HistoryListViewItem *>(*it)->bookmark().line() == c.line &&
          static_cast<HistoryListViewItem *>(*it)->bookmark().location() == place.location())
        row = *it;
    ASSERT_NE(row, nullptr) << c.window;
    // Return acts on the current row, so the row is made current before the key is sent.
    history->listView()->setCurrentItem(row);
    QTest::keyClick(history->listView(), Qt::Key_Return);
    TolmCodeEdit *opened = nullptr;
    for (QWidget *w : window_->editors())
      if (auto *code = qobject_cast<TolmCodeEdit *>(w); code && code->filePath().toString() == place.location())
        opened = code;
    ASSERT_NE(opened, nullptr) << c.window;
    EXPECT_EQ(opened->document()->caret().line, c.line - 1) << c.window;
  }
}

// The rows' context menu offers the main window's open-with menu, set to
// the row's place.
TEST_F(HistoryRows, TheContextMenuOffersOpenWith)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  window_->show();
  auto *history = qobject_cast<HistoryWindow *>(GUIBuilder::findObject("$ide_favorites_window"));
  ASSERT_NE(history, nullptr);
  history->show();
  Bookmark place(Path(file("stats.c")), 4, 1, QStringLiteral("stats"));
  history->manager()->setBookmark(place);
  history->listView()->refresh();
  QTreeWidgetItem *row = nullptr;
  for (QTreeWidgetItemIterator it(history->listView()); *it && !row; ++it)
    if ((*it)->type() == HistoryListViewItem::ItemType)
      row = *it;
  ASSERT_NE(row, nullptr);
  QMenu *openWith = window_->openWithMenu();
  ASSERT_NE(openWith, nullptr);
  QStringList entries, withEntries;
  // Queued before the event is sent, because the menu runs inside sendEvent. The timer fires while
  // the menu is open, copies the texts and closes it, which lets sendEvent return.
  QTimer::singleShot(0, [&] {
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
      for (QAction *a : menu->actions()) {
        entries << a->text();
        // Compares the pointers, so the submenu has to be the window's own open-with menu and not
        // one that merely looks the same.
        if (a->menu() == openWith)
          for (QAction *b : a->menu()->actions())
            if (!b->isSeparator())
              withEntries << b->text();
      }
      menu->close();
    }
  });
  // The row's rectangle is in viewport coordinates, so the event goes to the viewport and not to
  // the list itself.
  const QPoint at = history->listView()->visualItemRect(row).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, history->listView()->viewport()->mapToGlobal(at));
  QApplication::sendEvent(history->listView()->viewport(), &event);
  // Only the first four entries are fixed; more may follow them.
  EXPECT_EQ(entries.mid(0, 4), (QStringList{"&Open", "&Edit...", "Open Wit&h", "&Remove"})) << entries.join('|').toStdString();
  // Read after the context menu was shown, so that both lists describe the menu as it was set for
  // the clicked row.
  QStringList expected;
  for (QAction *b : openWith->actions())
    if (!b->isSeparator())
      expected << b->text();
  EXPECT_FALSE(expected.isEmpty());
  EXPECT_EQ(withEntries, expected);
}

// Ctrl+V with the focus in a history list stores the clipboard's link or
// text as an entry of category "Inbox" and shows its row.
TEST_F(HistoryRows, PasteWithTheFocusInAHistoryListStoresTheClipboard)
{
  window_->show();
  QApplication::setActiveWindow(window_);
  // The three cases are a link offered as a URL, plain text of two lines, and a link offered only
  // as text. Of the two-line text just the first line, "check the clock tree", becomes location
  // and title; the link in the last case keeps its query part.
  const struct
  {
    const char *window;
    const char *clipboard;
    bool asUrl;
    const char *location;
    const char *title;
  } cases[] = {{"$ide_favorites_window", "https://example.org/datasheet.html", true,
                "https://example.org/datasheet.html", "https://example.org/datasheet.html"},
               {"$ide_tasks_window", "check the clock tree\nafter the PLL change", false, "check the clock tree",
                "check the clock tree"},
               {"$ide_browser_history_window", "https://example.org/errata?id=7", false,
                "https://example.org/errata?id=7", "https://example.org/errata?id=7"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.window);
    auto *history = qobject_cast<HistoryWindow *>(GUIBuilder::findObject(c.window));
    ASSERT_NE(history, nullptr);
    history->showWindow();
    // The clipboard takes ownership of the data, so it is not deleted here and each case needs a
    // new object.
    auto *data = new QMimeData;
    if (c.asUrl)
      data->setUrls({QUrl(QString::fromUtf8(c.clipboard))});
    data->setText(QString::fromUtf8(c.clipboard));
    QApplication::clipboard()->setMimeData(data);
    HistoryListView *list = history->listView();
    list->setFocus();
    // Focus can arrive late, so the test waits up to five seconds for it. The paste goes to the
    // list that has the focus, and updateGUI runs after the change and before the key.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }, 5000));
    window_->updateGUI();
    // Taken per case, so entries already in the history do not matter: the paste has to add
    // exactly one.
    const int before = history->manager()->count();
    QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(history->manager()->count(), before + 1);
    // Stays a default bookmark if the search finds nothing, and the comparison of the location
    // then fails.
    Bookmark stored;
    for (const Bookmark &b : history->manager()->sortedBookmarks(Bookmark::TitleAttribute, 1000))
      if (b.location() == QString::fromUtf8(c.location))
        stored = b;
    EXPECT_EQ(stored.location(), QString::fromUtf8(c.location));
    EXPECT_EQ(stored.title(), QString::fromUtf8(c.title));
    EXPECT_EQ(stored.category(), QStringLiteral("Inbox"));
    bool shown = false;
    for (QTreeWidgetItemIterator it(list); *it; ++it)
      if ((*it)->type() == HistoryListViewItem::ItemType &&
          static_cast<HistoryListViewItem *>(*it)->bookmark().location() == c.location)
        shown = true;
    EXPECT_TRUE(shown);
  }
}

// labels and tips run in parallel, so tips[i] belongs to labels[i]. headings are a list of their
// own, with no record of which entries stand under them.
struct MenuRows
{
  QStringList headings, labels, tips;
};

// Sorts the actions of a menu by their form. A separator's text counts as a heading unless it
// starts with "Manage ", and an action counts as an entry if a number and a space lead its text,
// with or without "&": "&1 Datasheet" and "10 Notes" match, "&Remove" does not. Other actions are
// skipped. The menu must really be a TolmPopupMenu, since the cast for the tooltip is unchecked.
MenuRows rowsOf(QMenu *menu) // a history menu
{
  MenuRows rows;
  for (QAction *a : menu->actions()) {
    if (a->isSeparator()) {
      if (!a->text().startsWith(QLatin1String("Manage ")))
        rows.headings << a->text();
    } else if (QRegularExpression(QStringLiteral("^&?[0-9]+ ")).match(a->text()).hasMatch()) {
      rows.labels << a->text();
      rows.tips << static_cast<TolmPopupMenu *>(menu)->itemToolTip(a);
    }
  }
  return rows;
}

// The Recent Files window groups by File Type, the description the IDE
// registers for each extension, and "(Other Files)" for an extension it
// does not know; its first header steps to that grouping.
TEST_F(HistoryRows, RecentFilesGroupByTheRegisteredFileType)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  window_->show();
  // No file type is registered for this extension, which a later check confirms, so the file must
  // land in the group for other files.
  const QString notes = work_.path() + "/notes.xyz";
  {
    QFile f(notes);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("notes\n");
  }
  for (const QString &path : {file("stats.c"), file("stats.h"), notes})
    ASSERT_NE(window_->openTextFile(Path(path)), nullptr) << path.toStdString();
  auto *history = qobject_cast<HistoryWindow *>(GUIBuilder::findObject("$ide_file_history_window"));
  ASSERT_NE(history, nullptr);
  history->showAction()->trigger();
  QApplication::processEvents();
  HistoryListView *list = history->listView();
  QHeaderView *header = list->header();
  header->show();
  // The grouping at the start is not assumed: the header is clicked until it reads "File Type".
  // The limit of six ends the loop if that never comes, and the assertion below then reports it.
  for (int i = 0; i < 6 && list->headerItem()->text(0) != "File Type"; ++i) {
    // A click on the first header section.
    Q_EMIT header->sectionClicked(0);
  }
  ASSERT_EQ(list->headerItem()->text(0), QStringLiteral("File Type"));
  // The headings and, under each, the files of that type.
  QMap<QString, QStringList> groups;
  // Headings are the top level and entries their direct children. The map goes from the heading's
  // text to the bare file names under it.
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem *heading = list->topLevelItem(i);
    for (int j = 0; j < heading->childCount(); ++j)
      if (heading->child(j)->type() == HistoryListViewItem::ItemType)
        groups[heading->text(0)] << QFileInfo(static_cast<HistoryListViewItem *>(heading->child(j))->bookmark().location()).fileName();
  }
  // The expected headings are asked of the window's own registry, so the test keeps working if a
  // description is reworded.
  const QString c = window_->fileTypes().fileType(Path(file("stats.c")))->name();
  const QString h = window_->fileTypes().fileType(Path(file("stats.h")))->name();
  EXPECT_TRUE(groups.value(c).contains("stats.c")) << c.toStdString();
  EXPECT_TRUE(groups.value(h).contains("stats.h")) << h.toStdString();
  EXPECT_EQ(window_->fileTypes().fileType(Path(notes)), nullptr);
  // Compares the whole list, so a file of a known type that strayed into this group would fail as
  // well.
  EXPECT_EQ(groups.value("(Other Files)"), QStringList{"notes.xyz"});
}

// The history menus head their entries by their key and name them by their
// label style: Favorites by rating ("Unrated", "%1 Star"), each entry its
// title with the place as its tooltip; Browser History by the day of the
// visit; Recent Files by the path.
TEST_F(HistoryRows, TheHistoryMenusHeadAndNameTheirEntriesByTheirPresenter)
{
  window_->show();
  HistoryManager *favorites =
    qobject_cast<HistoryWindow *>(GUIBuilder::findObject("$ide_favorites_window"))->manager();
  // Emptied first, because headings and labels are compared in full below and a leftover favourite
  // would shift the numbers.
  favorites->clear();
  // Stored in the order 4, 0, 1, which is not the sorted one: the menu must give 4, 1, 0, so
  // Errata, stored last, becomes number 2 and Reference number 3.
  const struct
  {
    const char *title, *location;
    int rating;
  } places[] = {{"Datasheet", "https://www.example.co.uk/ds.pdf", 4},
                {"Reference", "https://docs.example.com/rm.pdf", 0},
                {"Errata", "https://docs.example.com/errata.pdf", 1}};
  for (const auto &p : places) {
    // A web address has no line or column, hence -1 for both.
    Bookmark b(QString::fromLatin1(p.location), -1, -1, QString::fromLatin1(p.title), Bookmark::Location);
    b.setRating(p.rating);
    favorites->setBookmark(b);
  }
  QAction *item = menuAction(window_->menuBar(), {"View", "Favorites"});
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->menu(), nullptr);
  const MenuRows fav = rowsOf(item->menu());
  // Sorted by rating, highest first; no plural in the heading.
  EXPECT_EQ(fav.headings, (QStringList{"4 Star", "1 Star", "Unrated"}));
  EXPECT_EQ(fav.labels, (QStringList{"&1 Datasheet", "&2 Errata", "&3 Reference"}));
  EXPECT_EQ(fav.tips, (QStringList{"https://www.example.co.uk/ds.pdf", "https://docs.example.com/errata.pdf",
                                   "https://docs.example.com/rm.pdf"}));

  // A page visited now is under "Today".
  window_->focusURL(helpHomePage());
  QApplication::processEvents();
  QAction *pages = menuAction(window_->menuBar(), {"Help", "Browser History"});
  ASSERT_NE(pages, nullptr);
  ASSERT_NE(pages->menu(), nullptr);
  const MenuRows browsed = rowsOf(pages->menu());
  ASSERT_FALSE(browsed.labels.isEmpty());
  // value(0) yields an empty string for an empty list, so a menu without headings fails the
  // comparison instead of reading past the end.
  EXPECT_EQ(browsed.headings.value(0), QStringLiteral("Today"));

  // Recent Files: the file name, then its directory; no tooltip.
  ASSERT_TRUE(window_->openSolution(solution_));
  ASSERT_NE(window_->openTextFile(Path(file("main.c"))), nullptr);
  QAction *recent = menuAction(window_->menuBar(), {"File", "Recent Files"});
  ASSERT_NE(recent, nullptr);
  ASSERT_NE(recent->menu(), nullptr);
  const MenuRows files = rowsOf(recent->menu());
  ASSERT_FALSE(files.labels.isEmpty());
  EXPECT_EQ(files.headings.value(0), QStringLiteral("Today"));
  // The space after the name matters: it shows that something, the directory, follows the file
  // name in the label.
  EXPECT_TRUE(files.labels[0].startsWith("&1 main.c ")) << files.labels.join('|').toStdString();
  // labels is not empty and tips has the same length, so this is a tooltip that is really empty,
  // not a missing element.
  EXPECT_EQ(files.tips.value(0), QString());
}

// The Favorites window draws a row's rating as filled stars up to it, and
// the Edit Bookmark dialog offers the importance scale by its texts and the
// rating scale by its icons.
TEST_F(HistoryRows, FavoritesShowTheRatingStarsAndTheEditDialogTheScales)
{
  window_->show();
  auto *history = qobject_cast<HistoryWindow *>(GUIBuilder::findObject("$ide_favorites_window"));
  ASSERT_NE(history, nullptr);
  history->manager()->clear();
  Bookmark b(QStringLiteral("https://docs.example.com/rm.pdf"), -1, -1, QStringLiteral("Reference"),
             Bookmark::Location);
  b.setRating(3);
  history->manager()->setBookmark(b);
  history->showAction()->trigger();
  history->listView()->refresh();
  QApplication::processEvents();
  HistoryListViewItem *row = nullptr;
  for (QTreeWidgetItemIterator it(history->listView()); *it && !row; ++it)
    if ((*it)->type() == HistoryListViewItem::ItemType)
      row = static_cast<HistoryListViewItem *>(*it);
  ASSERT_NE(row, nullptr);
  // The place of a column depends on which columns the window shows, so it is looked up by key.
  // indexOf gives -1 for an absent column, which the next check catches.
  const int ratingColumn = int(history->listView()->columnKeys().indexOf(3));
  ASSERT_GE(ratingColumn, 0);
  // One fixed format, so that the pixel values can be compared and their alpha read. The width of
  // 80 is five stars of 16 pixels.
  const QImage stars = row->pixmap(ratingColumn).toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(stars.width(), 80);
  // Star i is centred 8 + 16 i pixels from the left.
  const QRgb first = stars.pixel(8, 7);
  EXPECT_GT(qAlpha(first), 200);
  // A rating of 3 fills stars 0 to 2. Star 2, at x = 40, must match star 0 at x = 8; star 3, at x
  // = 56, must differ, and star 4, at x = 72, must match star 3.
  EXPECT_EQ(stars.pixel(8 + 16 * 2, 7), first);
  EXPECT_NE(stars.pixel(8 + 16 * 3, 7), first);
  EXPECT_EQ(stars.pixel(8 + 16 * 4, 7), stars.pixel(8 + 16 * 3, 7));
  // Filled stars are yellow, empty ones grey.
  EXPECT_GT(qRed(first) - qBlue(first), 100);
  const QRgb empty = stars.pixel(8 + 16 * 3, 7);
  // Red and blue nearly equal mean a grey; in the filled star red exceeds blue by more than 100.
  EXPECT_LT(std::abs(qRed(empty) - qBlue(empty)), 20);

  // editBookmark takes no argument and works on the current row, so the row is chosen first.
  history->listView()->setCurrentItem(row);
  QStringList importance, ratingTexts;
  // Starts at -1 and with empty lists, so a dialog that never opened fails the checks below.
  int ratingIcons = 0, current = -1;
  // editBookmark does not return while its modal dialog is open, so this has to be queued before
  // the call. It reads both combo boxes and closes the dialog, which lets the test go on.
  QTimer::singleShot(0, [&] {
    QWidget *dialog = QApplication::activeModalWidget();
    if (!dialog)
      return;
    if (auto *combo = dialog->findChild<QComboBox *>("bookmark-importance-combo:flat"))
      for (int i = 0; i < combo->count(); ++i)
        importance << combo->itemText(i);
    if (auto *combo = dialog->findChild<QComboBox *>("bookmark-rating-combo:flat")) {
      current = combo->currentIndex();
      for (int i = 0; i < combo->count(); ++i) {
        ratingTexts << combo->itemText(i);
        ratingIcons += combo->itemIcon(i).isNull() ? 0 : 1;
      }
    }
    dialog->close();
  });
  history->editBookmark();
  EXPECT_EQ(importance, (QStringList{"Unrated", "Lowest", "Low", "Normal", "High", "Highest"}));
  // Six blank texts with six icons show that the rating scale is told by pictures alone.
  EXPECT_EQ(ratingTexts, QStringList(6, QString()));
  EXPECT_EQ(ratingIcons, 6);
  // Index 0 stands for no rating, so the index equals the rating, 3 here.
  EXPECT_EQ(current, 3);
}

} // namespace
