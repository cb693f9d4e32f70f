// The road across solutions: a closed solution comes back from the File
// menu's recent solutions, the bookmarks of a solution come back with it
// (margin, commands and the Bookmarks window agreeing), and the Properties
// window's active entry follows the configuration that is built.

#include "BookmarksWindow.h"
#include "CodeEditBuffer.h"
#include "ConfigurationComboBox.h"
#include "EditorBookmarkTable.h"
#include "GUIBuilder.h"
#include "HistoryWindow.h"
#include "IdeTestFixture.h"
#include "IdeTestSupport.h"
#include "Path.h"
#include "ProjectItem.h"
#include "ProjectSystem.h"
#include "ProjectWindow.h"
#include "PropertiesWindow.h"
#include "PropertyClass.h"
#include "PropertyGridItem.h"
#include "PropertyGridModel.h"
#include "PropertyListView.h"
#include "PropertyValue.h"
#include "SearchBox.h"
#include "TolmAction.h"
#include "TolmCodeEdit.h"
#include "TolmLineEdit.h"
#include "TolmWindow.h"

#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <functional>

namespace {

// Drives a real main window through its menus, named commands and signals, then checks what the
// widgets show against each other and against the session file as xmllint reads it. The helpers
// look up menus, commands and windows when called, so they stay usable after a test replaces
// window_. The three tests share no state beyond what the base fixture sets up: each opens
// solution_ itself, and those that close it go through the FileCloseSolution command, which is the
// step that brings the session file up to date.
class SessionRoad : public SampleSolutionTest
{
protected:
  // The submenu of that object name under a menu (or its submenus).
  static QMenu *submenu(QMenu *menu, const QString &name)
  {
    // Depth first: a menu nested under an earlier entry is found before a later sibling. The match
    // is on the object name, so a changed title or mnemonic does not matter.
    for (QAction *a : menu->actions())
      if (QMenu *sub = a->menu()) {
        if (sub->objectName() == name)
          return sub;
        if (QMenu *deeper = submenu(sub, name))
          return deeper;
      }
    return nullptr;
  }
  QMenu *fileMenu() const
  {
    // Matched by its visible text with the mnemonic mark removed, so "&File" and "File" both
    // count.
    for (QAction *top : window_->menuBar()->actions())
      if (top->menu() && top->text().remove('&').trimmed() == "File")
        return top->menu();
    return nullptr;
  }
  // The entries of a history menu as it shows them.
  static QList<QAction *> shownEntries(QMenu *menu)
  {
    // Qt sends this signal when a menu pops up. The menu is never popped up here, so it is sent by
    // hand to let a list that is filled on demand fill itself before it is read.
    emit menu->aboutToShow();
    QList<QAction *> entries;
    // Separators, submenus, disabled rows and rows without text are left out, so an empty result
    // means there is nothing a user could choose.
    for (QAction *a : menu->actions())
      if (!a->isSeparator() && !a->menu() && a->isEnabled() && !a->text().isEmpty())
        entries << a;
    return entries;
  }
  BookmarksWindow *bookmarks() const { return window_->findChild<BookmarksWindow *>(); }
  TolmCodeEdit *focusedEditor(const char *name)
  {
    // Null when the file does not open, so callers assert on the result before using it.
    TolmCodeEdit *edit = window_->openTextFile(Path(file(name)));
    if (!edit)
      return nullptr;
    window_->show();
    window_->activateWindow();
    window_->focusEdit(edit);
    // Focus may arrive only after the window system answers, hence the wait of up to 30 seconds.
    // Its result is dropped: an editor that never got the focus is still returned.
    edit->setFocus();
    (void)QTest::qWaitFor([edit] { return edit->hasFocus(); }, 30000);
    return edit;
  }
  static bool marked(TolmCodeEdit *edit, int line)
  {
    return edit->document()->buffer().lineFlags(line) & CodeEditBuffer::Bookmarked;
  }
  static void run(const char *name)
  {
    QAction *a = command(name);
    // A fatal assertion leaves only this helper. After an unknown command the calling test goes
    // on, with the failure recorded.
    ASSERT_NE(a, nullptr) << name;
    a->trigger();
    QApplication::processEvents();
  }
  QString xpath(const QString &file, const QString &expression) const
  {
    // The output is trimmed so that a count can be compared as plain text, such as "1", without
    // the newline at its end.
    return toolOutput("xmllint", {"--xpath", expression, file}).trimmed();
  }
};

TEST_F(SessionRoad, AClosedSolutionReopensFromTheRecentSolutionsOfTheFileMenuAndTheOpenDropDown)
{
  QMenu *menu = fileMenu();
  ASSERT_NE(menu, nullptr);
  QMenu *recent = submenu(menu, "RecentProjectsMenu");
  ASSERT_NE(recent, nullptr);
  EXPECT_EQ(recent->title().remove('&'), "Recent Projects");
  ASSERT_NE(submenu(menu, "RecentFilesMenu"), nullptr);
  // The Open drop-down offers the same lists.
  auto *open = qobject_cast<DropdownAction *>(GUIBuilder::findObject("FileOpenFileDropdown"));
  ASSERT_NE(open, nullptr);
  ASSERT_NE(open->popup(), nullptr);
  // The same menu object is expected, not one with equal entries, so what is checked below through
  // the File menu holds for the drop-down too.
  EXPECT_EQ(submenu(open->popup(), "RecentProjectsMenu"), recent);

  ASSERT_TRUE(window_->openSolution(solution_));
  // Opened only so that the recent files have an entry for it later in the test.
  TolmCodeEdit *stats = window_->openTextFile(Path(file("stats.c")));
  ASSERT_NE(stats, nullptr);
  run("FileCloseSolution");
  ASSERT_FALSE(window_->isSolutionLoaded());

  // The solution is the recent one; choosing it opens it again.
  QList<QAction *> entries = shownEntries(recent);
  ASSERT_FALSE(entries.isEmpty());
  EXPECT_TRUE(entries.first()->text().contains("hello")) << entries.first()->text().toStdString();
  EXPECT_TRUE(entries.first()->toolTip().contains("hello.kqp")) << entries.first()->toolTip().toStdString();
  entries.first()->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(window_->isSolutionLoaded());
  ProjectSystem *ps = ProjectSystem::instance();
  ASSERT_TRUE(ps && ps->solution());
  EXPECT_EQ(Path(ps->path(ps->solution(), "Common").absFilePath()), Path(solution_));

  // The recent files list the file opened in it; choosing it opens it.
  for (TolmCodeEdit *edit : window_->codeEditors())
    edit->close();
  // Deferred deletions are not carried out by a plain processEvents call at this level, so they
  // are delivered explicitly. Without this, closed editors could still be counted below.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  // With no editor left, finding stats.c afterwards proves that the menu entry opened it.
  ASSERT_TRUE(window_->codeEditors().isEmpty());
  QList<QAction *> files = shownEntries(submenu(menu, "RecentFilesMenu"));
  ASSERT_FALSE(files.isEmpty());
  QAction *statsEntry = nullptr;
  for (QAction *a : files)
    if (a->text().contains("stats.c"))
      statsEntry = a;
  ASSERT_NE(statsEntry, nullptr);
  statsEntry->trigger();
  QApplication::processEvents();
  bool opened = false;
  for (TolmCodeEdit *edit : window_->codeEditors())
    opened = opened || Path(edit->filePath()) == Path(file("stats.c"));
  EXPECT_TRUE(opened);

  // The Recent Projects window opens its entry as well (Return or a
  // double click activates the row).
  run("FileCloseSolution");
  ASSERT_FALSE(window_->isSolutionLoaded());
  auto *history = window_->findChild<HistoryWindow *>("$ide_project_history_window");
  ASSERT_NE(history, nullptr);
  history->showWindow();
  HistoryListViewItem *row = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
    [&] {
      // The list is refreshed on each round of the wait. The search ends in the round that finds
      // the row, so the pointer used below comes from the latest refresh.
      history->updateHistory();
      for (QTreeWidgetItemIterator it(history->listView()); *it && !row; ++it)
        if ((*it)->type() == HistoryListViewItem::ItemType &&
            Path(static_cast<HistoryListViewItem *>(*it)->bookmark().location()) == Path(solution_))
          row = static_cast<HistoryListViewItem *>(*it);
      return row != nullptr;
    },
    30000));
  emit history->listView()->itemActivated(row, 0);
  QApplication::processEvents();
  EXPECT_TRUE(window_->isSolutionLoaded());
}

TEST_F(SessionRoad, BookmarksComeBackWithTheirSolutionInTheMarginTheCommandsAndTheWindow)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  TolmCodeEdit *stats = focusedEditor("stats.c");
  ASSERT_NE(stats, nullptr);
  // A bookmark at stats.c:11 (line 10 counted from 0).
  stats->document()->setCaret(10, 0);
  // The slot is called by name and runs at once, being in the same thread. A name that did not
  // resolve would show up in the count on the next line.
  QMetaObject::invokeMethod(stats, "bookmarkToggle");
  ASSERT_EQ(bookmarks()->table().marks().size(), 1);
  ASSERT_TRUE(marked(stats, 10));
  ASSERT_TRUE(command("BookmarkNext")->isEnabled());

  // Closing the solution writes the bookmark into its session file.
  run("FileCloseSolution");
  ASSERT_FALSE(window_->isSolutionLoaded());
  const QString session = TolmWindow::sessionFilePath(solution_);
  ASSERT_TRUE(QFile::exists(session)) << session.toStdString();
  EXPECT_EQ(xpath(session, "count(/session/Bookmarks/BookmarkItem)"), "1");
  EXPECT_EQ(xpath(session, "string(/session/Bookmarks/BookmarkItem/@line)"), "10");
  EXPECT_TRUE(xpath(session, "string(/session/Bookmarks/BookmarkItem/@path)").endsWith("stats.c"));

  // Reopened: the row, the margin mark and the moves agree.
  auto check = [this](const char *when) {
    // Each call needs the solution closed beforehand and leaves it open. The trace tells the two
    // calls apart, since their failures report the same lines.
    SCOPED_TRACE(when);
    ASSERT_TRUE(window_->openSolution(solution_));
    ASSERT_EQ(bookmarks()->table().marks().size(), 1);
    EXPECT_EQ(bookmarks()->table().marks()[0].line, 10);
    TolmCodeEdit *edit = focusedEditor("stats.c");
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(marked(edit, 10));
    // Every other line must be clear, which catches a mark that was shifted or restored twice at
    // different places.
    for (int line = 0; line < edit->document()->buffer().lineCount(); ++line)
      if (line != 10)
        EXPECT_FALSE(marked(edit, line)) << line;
    for (const char *name : {"BookmarkNext", "BookmarkPrev", "BookmarkFirst", "BookmarkLast"})
      EXPECT_TRUE(command(name)->isEnabled()) << name;
    edit->document()->setCaret(0, 0);
    run("BookmarkNext");
    EXPECT_EQ(window_->currentCodeEdit(false), edit);
    EXPECT_EQ(edit->document()->caret().line, 10);
  };
  check("after close and reopen");

  // A new run of the IDE reads them from the session file as well.
  run("FileCloseSolution");
  // The bookmark table goes with the window, and so do its editors: stats must not be used from
  // here on.
  delete window_;
  window_ = makeMainWindow(builder_);
  window_->setPerspective("Standard");
  window_->resize(1280, 800);
  // Empty before the solution is opened, so the marks found by the next check can only have come
  // from opening it.
  EXPECT_TRUE(bookmarks()->table().marks().isEmpty());
  EXPECT_FALSE(command("BookmarkNext")->isEnabled());
  check("after a restart");

  // Cleared, the session file holds none.
  bookmarks()->clearAllBookmarks(true);
  for (const char *name : {"BookmarkNext", "BookmarkPrev", "BookmarkFirst", "BookmarkLast"})
    EXPECT_FALSE(command(name)->isEnabled()) << name;
  run("FileCloseSolution");
  EXPECT_EQ(xpath(session, "count(/session/Bookmarks/BookmarkItem)"), "0");
}

TEST_F(SessionRoad, ThePropertiesWindowFollowsTheBuildConfigurationAndKeepsItsSearch)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  const QStringList names = window_->buildConfigurationList();
  ASSERT_GE(names.size(), 2);
  window_->setBuildConfiguration(names[0]);
  ProjectWindow *explorer = ProjectWindow::instance();
  ASSERT_NE(explorer, nullptr);
  explorer->showWindow();
  QTreeWidget *tree = explorer->tree();
  tree->expandAll();
  QApplication::processEvents();
  ProjectItem *project = nullptr;
  // Stops at the first row whose text starts this way. The cast gives null for a row of another
  // type, and the search then goes on.
  for (QTreeWidgetItemIterator it(tree); *it && !project; ++it)
    if ((*it)->text(0).startsWith("Project '"))
      project = dynamic_cast<ProjectItem *>(*it);
  ASSERT_NE(project, nullptr);
  tree->setCurrentItem(project);
  PropertiesWindow *properties = PropertiesWindow::instance();
  ASSERT_NE(properties, nullptr);
  properties->showWindow();
  QApplication::processEvents();
  ConfigurationComboBox *chooser = properties->configurationBox();
  EXPECT_EQ(chooser->currentIndex(), 0);
  EXPECT_EQ(chooser->currentText(), "Active: " + names[0]);
  EXPECT_EQ(properties->shownConfiguration(), names[0]);

  // Another configuration built: the active entry names it and the values
  // shown are its own.
  window_->setBuildConfiguration(names[1]);
  QApplication::processEvents();
  EXPECT_EQ(chooser->currentIndex(), 0);
  EXPECT_EQ(chooser->currentText(), "Active: " + names[1]);
  EXPECT_EQ(properties->shownConfiguration(), names[1]);

  // A named configuration chosen stays chosen while the build changes.
  const int named = chooser->findText(names[0]);
  // findText gives -1 for a missing entry, and 0 is the active entry, so only a positive index is
  // a configuration listed under its own name.
  ASSERT_GT(named, 0);
  chooser->setCurrentIndex(named);
  // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
  // sends it itself.
  emit chooser->activated(named);
  QApplication::processEvents();
  EXPECT_EQ(properties->shownConfiguration(), names[0]);
  window_->setBuildConfiguration(names[1]);
  EXPECT_EQ(chooser->currentText(), names[0]);
  EXPECT_EQ(properties->shownConfiguration(), names[0]);
  EXPECT_EQ(chooser->itemText(0), "Active: " + names[1]);

  // A search typed in the window stays applied when the node's values are
  // refreshed after an edit.
  QTest::keyClicks(properties->searchBox()->lineEdit(), "assembler");
  QApplication::processEvents();
  auto shownRows = [&] {
    QStringList rows;
    for (QTreeWidgetItemIterator it(properties->grid()); *it; ++it)
      if (auto *row = dynamic_cast<PropertyGridItem *>(*it))
        if (row->propertyValue() && row->propertyValue()->propertyClass())
          rows << row->propertyValue()->propertyClass()->name();
    rows.sort();
    return rows;
  };
  const QStringList filtered = shownRows();
  // Two empty lists would also compare equal after the refresh, so the search has to match
  // something first.
  ASSERT_FALSE(filtered.isEmpty());
  const QStringList words = PropertyGridModel::searchWords("assembler");
  for (QTreeWidgetItemIterator it(properties->grid()); *it; ++it)
    if (auto *row = dynamic_cast<PropertyGridItem *>(*it))
      EXPECT_TRUE(PropertyGridModel::matchesWords(row->propertyValue(), words))
        << row->propertyValue()->propertyClass()->name().toStdString();
  // Reports the node as changed without changing it, so the refreshed grid must show exactly the
  // rows it had.
  properties->projectItemChanged(project->element());
  QApplication::processEvents();
  EXPECT_EQ(shownRows(), filtered);
  EXPECT_EQ(properties->searchBox()->text(), "assembler");
}

} // namespace
