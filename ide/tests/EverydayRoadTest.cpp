// The everyday road through the main window: the options a user sets are
// applied to the editors, the editor's bookmarks reach the Bookmarks
// window, and Window > Hide Dock Windows hides the docks and brings them back.
#include "BookmarksWindow.h"
#include "CodeEditBuffer.h"
#include "EnvironmentPropertyValue.h"
#include "GUIBuilder.h"
#include "IdeTestSupport.h"
#include "TolmCodeEdit.h"
#include "TolmDockWindow.h"
#include "TolmListView.h"
#include "TolmWindow.h"
#include "WindowGroup.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class EverydayRoad : public SampleSolutionTest
{
protected:
  void setOption(const char *key, const char *value)
  {
    EnvironmentPropertyValue *option = settings_->option(QString::fromLatin1(key));
    ASSERT_NE(option, nullptr) << key;
    settings_->setSetting(QString::fromLatin1(key), QString::fromLatin1(value));
  }
  BookmarksWindow *bookmarks() const { return window_->findChild<BookmarksWindow *>(); }
};

TEST_F(EverydayRoad, TheLineNumbersOptionIsAppliedToOpenAndNewEditors)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  setOption("Text Editor/Line Number Mode", "Off");
  TolmCodeEdit *main = window_->openTextFile(Path(file("main.c")));
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->lineNumberMode(), 0);
  const int narrow = main->gutterWidth();
  // Changed while the editor is open: it follows at once.
  setOption("Text Editor/Line Number Mode", "All Lines");
  EXPECT_EQ(main->lineNumberMode(), 2);
  EXPECT_GT(main->gutterWidth(), narrow);
  // The default shows every tenth line.
  setOption("Text Editor/Line Number Mode", "Every 10 Lines");
  TolmCodeEdit *stats = window_->openTextFile(Path(file("stats.c")));
  ASSERT_NE(stats, nullptr);
  EXPECT_EQ(stats->lineNumberMode(), 4);
  EXPECT_EQ(main->lineNumberMode(), 4);
}

TEST_F(EverydayRoad, TheBookmarkToggleListsItsLineInTheBookmarksWindow)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  BookmarksWindow *window = bookmarks();
  ASSERT_NE(window, nullptr);
  TolmCodeEdit *main = window_->openTextFile(Path(file("main.c")));
  ASSERT_NE(main, nullptr);
  window_->show();
  window_->focusEdit(main);
  QApplication::processEvents();
  main->document()->setCaret(3, 0);
  // The command's slot on the focused editor (what BookmarkToggle and
  // Ctrl+F2 reach).
  QSignalSpy spy(main, &CodeEdit::bookmarkToggled);
  const auto toggle = [main] { QMetaObject::invokeMethod(main, "bookmarkToggle"); };
  toggle();
  ASSERT_EQ(spy.size(), 1);
  ASSERT_TRUE(main->document()->buffer().lineFlags(3) & CodeEditBuffer::Bookmarked);
  ASSERT_EQ(window->table().marks().size(), 1);
  EXPECT_EQ(window->table().marks()[0].path, main->filePath());
  EXPECT_EQ(window->table().marks()[0].line, 3);
  EXPECT_EQ(window->table().marks()[0].extra,
            main->document()->buffer().peekLine(3)->text.simplified());
  EXPECT_TRUE(main->document()->buffer().lineFlags(3) & CodeEditBuffer::Bookmarked);
  // A second toggle there takes it away again.
  toggle();
  EXPECT_TRUE(window->table().marks().isEmpty());
  EXPECT_FALSE(main->document()->buffer().lineFlags(3) & CodeEditBuffer::Bookmarked);

  // Lines typed above move the row with its line.
  toggle();
  main->document()->setCaret(0, 0);
  main->document()->typeText("\n\n");
  ASSERT_EQ(window->table().marks().size(), 1);
  EXPECT_EQ(window->table().marks()[0].line, 5);
  EXPECT_TRUE(main->document()->buffer().lineFlags(5) & CodeEditBuffer::Bookmarked);
  // Deleted in the window: the editor's mark goes too.
  window->listView()->setCurrentItem(window->listView()->topLevelItem(0));
  window->deleteBookmark();
  EXPECT_TRUE(window->table().marks().isEmpty());
  EXPECT_FALSE(main->document()->buffer().lineFlags(5) & CodeEditBuffer::Bookmarked);
}

TEST_F(EverydayRoad, HideDockWindowsHidesTheDocksAndBringsThemBack)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  window_->show();
  QApplication::processEvents();
  auto *explorer = qobject_cast<TolmDockWindow *>(GUIBuilder::findObject("$ide_project_explorer"));
  ASSERT_NE(explorer, nullptr);
  ASSERT_TRUE(explorer->isVisible());
  QAction *docks = command("ViewToggleDocks");
  ASSERT_NE(docks, nullptr);
  docks->trigger();
  QApplication::processEvents();
  EXPECT_EQ(window_->perspective(), "Hide Docks");
  EXPECT_FALSE(explorer->isVisible());
  // Every dock window goes; the editor area stays (with the Dashboard, which
  // is shown there as a document).
  int shown = 0;
  for (TolmDockWindow *dock : window_->findChildren<TolmDockWindow *>())
    if (dock->isVisible() && WindowGroup::groupOf(dock) != window_->editGroup())
      ++shown;
  QStringList visible;
  for (TolmDockWindow *dock : window_->findChildren<TolmDockWindow *>())
    if (dock->isVisible() && WindowGroup::groupOf(dock) != window_->editGroup())
      visible << dock->objectName();
  EXPECT_EQ(shown, 0) << visible.join(", ").toStdString();
  docks->trigger();
  QApplication::processEvents();
  EXPECT_EQ(window_->perspective(), "Standard");
  EXPECT_TRUE(explorer->isVisible());
}

} // namespace
