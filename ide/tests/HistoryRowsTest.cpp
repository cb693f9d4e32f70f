// A row opened in any history window of the main window goes to its place:
// Return on a favourite, a waypoint or a task naming a file and a line
// opens that file in an editor with the caret on that line.
#include "Bookmark.h"
#include "GUIBuilder.h"
#include "HistoryManager.h"
#include "HistoryWindow.h"
#include "IdeTestSupport.h"
#include "TolmCodeEdit.h"
#include "TolmWindow.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace {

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
    history->listView()->refresh();
    QTreeWidgetItem *row = nullptr;
    for (QTreeWidgetItemIterator it(history->listView()); *it && !row; ++it)
      if ((*it)->type() == HistoryListViewItem::ItemType &&
          static_cast<HistoryListViewItem *>(*it)->bookmark().line() == c.line &&
          static_cast<HistoryListViewItem *>(*it)->bookmark().location() == place.location())
        row = *it;
    ASSERT_NE(row, nullptr) << c.window;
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
  QTimer::singleShot(0, [&] {
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
      for (QAction *a : menu->actions()) {
        entries << a->text();
        if (a->menu() == openWith)
          for (QAction *b : a->menu()->actions())
            if (!b->isSeparator())
              withEntries << b->text();
      }
      menu->close();
    }
  });
  const QPoint at = history->listView()->visualItemRect(row).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, history->listView()->viewport()->mapToGlobal(at));
  QApplication::sendEvent(history->listView()->viewport(), &event);
  EXPECT_EQ(entries.mid(0, 4), (QStringList{"&Open", "&Edit...", "Open Wit&h", "&Remove"})) << entries.join('|').toStdString();
  QStringList expected;
  for (QAction *b : openWith->actions())
    if (!b->isSeparator())
      expected << b->text();
  EXPECT_FALSE(expected.isEmpty());
  EXPECT_EQ(withEntries, expected);
}

} // namespace
