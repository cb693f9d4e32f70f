// Commands reached the way a user reaches them (a menu path by its texts, a
// right click), each checked by what it does to the editor's text, the
// windows or the session.
#include "IdeTestFixture.h"
#include "CodeEditDocument.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "GUIBuilder.h"
#include "HTMLView.h"
#include "Path.h"
#include "TolmCodeEdit.h"
#include "TolmDockWindow.h"
#include "TolmToolButton.h"
#include "TolmWindow.h"
#include "WindowGroup.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace {

// The popup a right click on the widget opens, handed to check() while it
// is up, then closed; false when none opened.
bool withContextMenu(QWidget *widget, const std::function<void(QMenu *)> &check, QPoint at = QPoint(4, 4))
{
  bool opened = false;
  QTimer closer;
  closer.setSingleShot(true);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
      opened = true;
      check(menu);
      menu->close();
    }
  });
  closer.start(0);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
  QApplication::sendEvent(widget, &event);
  QTest::qWait(50);
  return opened;
}

class PlacedCommands : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde([](TolmMessageBox &) { return int(TolmDialog::Yes); }));
    makeWindow();
    window_->resize(1400, 900);
    window_->show();
    QApplication::setActiveWindow(window_);
  }
  void TearDown() override { tearDownIde(); }

  // A file of the test's own directory with the text, opened in an editor
  // that has the focus.
  TolmCodeEdit *openFile(const QString &name, const QByteArray &text)
  {
    const QString path = dir_.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
      return nullptr;
    file.write(text);
    file.close();
    TolmCodeEdit *code = window_->openTextFile(Path(path));
    names_.insert(code, name);
    if (code) {
      code->setFocus();
      QApplication::processEvents();
      window_->updateGUI();
    }
    return code;
  }
  // Chooses the menu bar path; false when it is not there or is off.
  bool choose(const QStringList &path)
  {
    window_->updateGUI();
    QAction *action = menuAction(window_->menuBar(), path);
    if (!action || !action->isEnabled())
      return false;
    action->trigger();
    QApplication::processEvents();
    return true;
  }
  // The file names of the editors of the group, in the order of its buttons.
  QStringList editorNames(WindowGroup *group, const QList<QWidget *> &editors) const
  {
    QStringList names;
    for (QWidget *w : group->shownWindows())
      if (editors.contains(w))
        names << names_.value(w, QStringLiteral("?"));
    return names;
  }

  QTemporaryDir dir_;
  QHash<const QWidget *, QString> names_;
};

// The Edit menu's line and word commands, each on the line
// "int main(void)" with the caret where the row puts it.
TEST_F(PlacedCommands, EditMenuLineCommandsChangeTheEditorsText)
{
  const QString line = QStringLiteral("int main(void)");
  const struct
  {
    QStringList path;
    int column;
    QString text, selected;
  } rows[] = {
      {{"Edit", "Selection", "Delete to End of Line"}, 3, line.left(3), {}},
      {{"Edit", "Selection", "Delete to Start of Line"}, 4, line.mid(4), {}},
      {{"Edit", "Selection", "Select Word"}, 6, line, line.mid(4, 4)},
  };
  int n = 0;
  for (const auto &row : rows) {
    const std::string where = row.path.join(QStringLiteral(" > ")).toStdString();
    TolmCodeEdit *code = openFile(QStringLiteral("line%1.c").arg(n++), line.toUtf8() + "\n");
    ASSERT_NE(code, nullptr);
    code->document()->setCaret(0, row.column);
    ASSERT_TRUE(choose(row.path)) << where;
    EXPECT_EQ(code->document()->buffer().lineText(0), row.text) << where;
    EXPECT_EQ(code->document()->selectedText(), row.selected) << where;
  }
}

TEST_F(PlacedCommands, EditMenuUndoAllTakesBackEveryChange)
{
  TolmCodeEdit *code = openFile(QStringLiteral("undo.c"), "int x;\n");
  ASSERT_NE(code, nullptr);
  code->document()->setCaret(0, 0);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("static "));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("int y;"));
  ASSERT_EQ(code->document()->buffer().lineText(0), QStringLiteral("static int x;"));
  ASSERT_TRUE(choose({"Edit", "Undo All"}));
  EXPECT_EQ(code->document()->buffer().lineText(0), QStringLiteral("int x;"));
  EXPECT_EQ(code->document()->buffer().lineText(1), QString());
  ASSERT_TRUE(choose({"Edit", "Redo All"}));
  EXPECT_EQ(code->document()->buffer().lineText(0), QStringLiteral("static int x;"));
  EXPECT_EQ(code->document()->buffer().lineText(1), QStringLiteral("int y;"));
}

TEST_F(PlacedCommands, FileMenuCopiesTheFullPathAndOpensABlankFile)
{
  TolmCodeEdit *code = openFile(QStringLiteral("path.c"), "int x;\n");
  ASSERT_NE(code, nullptr);
  QApplication::clipboard()->clear();
  ASSERT_TRUE(choose({"File", "Copy Full Path"}));
  EXPECT_EQ(QDir::cleanPath(QApplication::clipboard()->text()),
            QFileInfo(dir_.filePath(QStringLiteral("path.c"))).absoluteFilePath());
  const int before = int(window_->editors().size());
  ASSERT_TRUE(choose({"File", "New Blank File"}));
  EXPECT_EQ(window_->editors().size(), before + 1);
  TolmCodeEdit *blank = window_->currentCodeEdit(false);
  ASSERT_NE(blank, nullptr);
  EXPECT_NE(blank, code);
  EXPECT_EQ(blank->document()->buffer().lineText(0), QString());
}

// Close Windows to the Left / Right keep the current editor and the ones on
// its other side; Sort Alphabetically orders the buttons by file name.
TEST_F(PlacedCommands, WindowMenuClosesEditorsBesideTheCurrentOneAndSortsThem)
{
  const struct
  {
    const char *item;
    QStringList kept;
  } rows[] = {{"Close Windows to the Left", {"b.c", "c.c"}}, {"Close Windows to the Right", {"a.c", "b.c"}}};
  for (const auto &row : rows) {
    TolmCodeEdit *a = openFile(QStringLiteral("a.c"), "a\n");
    TolmCodeEdit *b = openFile(QStringLiteral("b.c"), "b\n");
    TolmCodeEdit *c = openFile(QStringLiteral("c.c"), "c\n");
    ASSERT_TRUE(a && b && c);
    WindowGroup *group = WindowGroup::groupOf(b);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(editorNames(group, window_->editors()), (QStringList{"a.c", "b.c", "c.c"}));
    group->showWidget(b, true);
    QApplication::processEvents();
    ASSERT_TRUE(choose({"Window", QLatin1String(row.item)})) << row.item;
    EXPECT_EQ(editorNames(group, window_->editors()), row.kept) << row.item;
    EXPECT_EQ(group->currentWindow(), b) << row.item;
    window_->windowCloseAllClicked();
    QApplication::processEvents();
  }
  QStringList names = {QStringLiteral("zeta.c"), QStringLiteral("alpha.c"), QStringLiteral("mid.c")};
  for (const QString &name : names)
    ASSERT_NE(openFile(name, "x\n"), nullptr);
  TolmCodeEdit *current = window_->currentCodeEdit(false);
  WindowGroup *group = WindowGroup::groupOf(current);
  ASSERT_NE(group, nullptr);
  ASSERT_TRUE(choose({"Window", "Sort Alphabetically"}));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(editorNames(group, window_->editors()), names);
  EXPECT_EQ(group->currentWindow(), current);
}

// View > Toolbars lists the tool bars, ticked while shown, and shows or
// hides each or all; a right click on a tool bar offers the View menu.
TEST_F(PlacedCommands, TheToolbarsMenuShowsAndHidesTheToolBars)
{
  QToolBar *build = window_->findChild<QToolBar *>(QStringLiteral("BuildToolBar"));
  ASSERT_NE(build, nullptr);
  ASSERT_TRUE(build->isVisible());
  QAction *item = menuAction(window_->menuBar(), {"View", "Toolbars", plain(build->windowTitle())});
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isCheckable());
  EXPECT_TRUE(item->isChecked());
  item->trigger();
  EXPECT_FALSE(build->isVisible());
  item = menuAction(window_->menuBar(), {"View", "Toolbars", plain(build->windowTitle())});
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->isChecked());
  ASSERT_TRUE(choose({"View", "Toolbars", "Show All Toolbars"}));
  const QList<QToolBar *> bars = window_->findChildren<QToolBar *>(QStringLiteral("BuildToolBar")) +
                                 window_->findChildren<QToolBar *>(QStringLiteral("StandardToolBar")) +
                                 window_->findChildren<QToolBar *>(QStringLiteral("DebugToolBar"));
  ASSERT_EQ(bars.size(), 3);
  for (QToolBar *bar : bars)
    EXPECT_TRUE(bar->isVisible()) << bar->objectName().toStdString();
  ASSERT_TRUE(choose({"View", "Toolbars", "Hide All Toolbars"}));
  for (QToolBar *bar : bars)
    EXPECT_FALSE(bar->isVisible()) << bar->objectName().toStdString();
  ASSERT_TRUE(choose({"View", "Toolbars", "Show All Toolbars"}));
  QToolBar *standard = bars.at(1);
  ASSERT_TRUE(standard->isVisible());
  // A right click on an empty part of the tool bar reaches the main window.
  const QPoint spot(standard->width() - 3, standard->height() / 2);
  bool offered = false;
  ASSERT_TRUE(withContextMenu(
      standard,
      [&](QMenu *menu) {
        for (QAction *action : menu->actions())
          if (action->menu() && plain(action->text()) == QLatin1String("Toolbars"))
            offered = true;
      },
      spot));
  EXPECT_TRUE(offered);
}

// The View menu shows the dock windows no other command opens.
TEST_F(PlacedCommands, TheViewMenuShowsEveryDebugAndOtherWindow)
{
  const struct
  {
    QStringList path;
    const char *command;
  } rows[] = {{{"View", "Debug Windows", "More Watches", "Watch 2"}, "ShowWatch2Window"},
              {{"View", "Debug Windows", "More Registers", "Registers 3"}, "ShowRegisters3Window"},
              {{"View", "Debug Windows", "More Memory", "Memory 4"}, "ShowMemory4Window"},
              {{"View", "Debug Windows", "Immediate"}, "ShowDebugImmediateWindow"},
              {{"View", "Debug Windows", "Frame Buffer"}, "ShowFrameBufferWindow"},
              {{"View", "Other Windows", "Calculator"}, "ShowCalcpadWindow"},
              {{"View", "Other Windows", "Downloads"}, "ShowDownloadsWindow"}};
  for (const auto &row : rows) {
    const std::string where = row.path.join(QStringLiteral(" > ")).toStdString();
    QAction *show = command(row.command);
    ASSERT_NE(show, nullptr) << row.command;
    // The dock the command stands for: the one whose show command it is.
    TolmDockWindow *dock = nullptr;
    for (TolmDockWindow *d : window_->findChildren<TolmDockWindow *>())
      if (QStringLiteral("Show") + d->objectName().section(QLatin1Char(':'), 0, 0) == QLatin1String(row.command) ||
          d->findChild<QAction *>(QLatin1String(row.command)) == show)
        dock = d;
    QAction *item = menuAction(window_->menuBar(), row.path);
    ASSERT_EQ(item, show) << where << " (the command's text: " << show->text().toStdString() << ")";
    item->trigger();
    QApplication::processEvents();
    if (dock)
      EXPECT_TRUE(dock->isVisible()) << where;
    else
      EXPECT_TRUE(show->isChecked() || !show->isCheckable()) << where;
  }
}

// The help browser's context menu steps the text size up and down.
TEST_F(PlacedCommands, TheHelpBrowsersContextMenuStepsTheTextSize)
{
  ASSERT_TRUE(choose({"View", "Web Browser"}));
  const QList<HTMLView *> pages = window_->findChildren<HTMLView *>();
  ASSERT_FALSE(pages.isEmpty());
  EnvironmentPropertyValue *size = settings_->option(QStringLiteral("Environment/Browser/Text Size"));
  ASSERT_NE(size, nullptr);
  // From the medium size up to the largest, round to the smallest and back.
  const struct
  {
    const char *item;
    int size;
  } rows[] = {{"BrowserMediumTextSize", 2}, {"Increase Text Size", 3}, {"Increase Text Size", 4},
              {"Increase Text Size", 0},    {"Decrease Text Size", 4}, {"Decrease Text Size", 3}};
  for (const auto &row : rows) {
    QAction *chosen = nullptr;
    ASSERT_TRUE(withContextMenu(pages.first()->viewport(), [&](QMenu *menu) {
      for (QAction *action : menu->actions())
        if (action->menu() && plain(action->text()) == QLatin1String("Text Size")) {
          Q_EMIT action->menu()->aboutToShow();
          for (QAction *entry : action->menu()->actions())
            if (plain(entry->text()) == QLatin1String(row.item) || entry->objectName() == QLatin1String(row.item))
              chosen = entry;
        }
    }));
    ASSERT_NE(chosen, nullptr) << row.item;
    chosen->trigger();
    EXPECT_EQ(size->intValue(), row.size) << row.item;
  }
}

// The Debug menu's starts from idle: Run to Main stops at the function
// arm-none-eabi-addr2line names main; Target > Step Into Active Project
// stops at the address readelf gives as the program's entry point. The tool bar offers
// Run to Main too.
TEST_F(PlacedCommands, DebugMenuStartsRunToMainAndStepIntoTheProgram)
{
  open(MORVALEN_TEST_DATA "/debugvars", "vars.kqp", "vars", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  window_->updateGUI();
  QToolBar *bar = window_->findChild<QToolBar *>(QStringLiteral("DebugToolBar"));
  ASSERT_NE(bar, nullptr);
  QStringList onBar;
  for (QToolButton *button : bar->findChildren<QToolButton *>())
    if (button->defaultAction())
      onBar << button->defaultAction()->objectName().section(QLatin1Char(':'), 0, 0);
  EXPECT_TRUE(onBar.contains(QStringLiteral("Debug.RunToMain"))) << onBar.join(QLatin1Char(' ')).toStdString();
  const struct
  {
    QStringList path;
    std::function<void()> check;
  } rows[] = {
      {{"Debug", "Run to Main"},
       [this] {
         const QString named = toolOutput("arm-none-eabi-addr2line", {"-f", "-e", elf_, QStringLiteral("0x%1").arg(pc(), 0, 16)})
                                   .section(QLatin1Char('\n'), 0, 0)
                                   .trimmed();
         EXPECT_EQ(named, QStringLiteral("main"));
       }},
      {{"Debug", "Target", "Step Into Active Project"},
       [this] {
         // The program is built by now.
         const QString entry = toolOutput("readelf", {"-h", elf_})
                                   .section(QStringLiteral("Entry point address:"), 1, 1)
                                   .section(QLatin1Char('\n'), 0, 0)
                                   .trimmed();
         ASSERT_FALSE(entry.isEmpty());
         EXPECT_EQ(pc() & ~1u, entry.toUInt(nullptr, 16) & ~1u);
       }},
  };
  for (const auto &row : rows) {
    const std::string where = row.path.join(QStringLiteral(" > ")).toStdString();
    window_->setState(TolmWindow::Idle);
    ASSERT_TRUE(choose(row.path)) << where;
    ASSERT_TRUE(waitForStop()) << where;
    row.check();
    window_->stopDebugging();
    QApplication::processEvents();
  }
}
// Every menu of the menu bar, as it opens, fits on a laptop's 768-pixel-high screen.
// Every menu of the menu bar, as it opens, fits on a 1400x900 screen.
TEST_F(PlacedCommands, EveryMenuFitsOnTheScreen)
{
  QStringList faults;
  QSet<QMenu *> seen;
  std::function<void(QMenu *, const QString &)> walk = [&](QMenu *menu, const QString &where) {
    if (!menu || seen.contains(menu))
      return;
    seen.insert(menu);
    Q_EMIT menu->aboutToShow();
    for (QAction *action : menu->actions())
      walk(action->menu(), where + QStringLiteral(" > ") + plain(action->text()));
    if (menu->sizeHint().height() > 768)
      faults << where + QStringLiteral(": %1 pixels high").arg(menu->sizeHint().height());
  };
  for (QAction *action : window_->menuBar()->actions())
    walk(action->menu(), plain(action->text()));
  EXPECT_GT(seen.size(), 10);
  EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace
