// Every command the GUI description gives texts to is placed where a user
// reaches it (a menu, a tool bar or strip, a context menu, a key), or is one
// the code runs on its own; every placed command runs what it stands for.
#include "GUIBuilder.h"
#include "IdeTestFixture.h"
#include "ProxyAction.h"
#include "TolmAction.h"
#include "ConsoleWidget.h"
#include "ImmediateWindow.h"
#include "HTMLView.h"
#include "TolmComboAction.h"
#include "TolmLineEdit.h"
#include "TolmDockWindow.h"
#include "TolmWindow.h"
#include "TolmCodeEdit.h"
#include "CodeEditDocument.h"
#include "TolmStatusBar.h"
#include "WindowGroup.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "Path.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <QAbstractItemView>
#include <QTreeView>

#include <functional>
#include <QTest>
#include <QTemporaryDir>
#include <QStatusBar>

#include <gtest/gtest.h>

namespace {

// The names the description's message scheme gives texts to, read with Qt's
// XML reader from the shipped file.
QStringList describedCommands()
{
  QFile file(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml"));
  QDomDocument document;
  if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
    return {};
  QStringList names;
  const QDomNodeList schemes = document.elementsByTagName(QStringLiteral("messagescheme"));
  if (schemes.isEmpty())
    return {};
  for (QDomElement item = schemes.at(0).firstChildElement(QStringLiteral("item")); !item.isNull();
       item = item.nextSiblingElement(QStringLiteral("item")))
    names << item.attribute(QStringLiteral("name"));
  return names;
}

QString baseName(const QObject *object) { return object->objectName().section(QLatin1Char(':'), 0, 0); }

// Records the slot each command of the window's own table would run, in
// place of running it.
class WiringSpyWindow : public TolmWindow
{
public:
  using TolmWindow::TolmWindow;
  QList<QByteArray> ran;

protected:
  void runWiredSlot(const char *slot) override { ran << QByteArray(slot); }
};

class CommandPlacement : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    setUpIde([](TolmMessageBox &) { return 0; });
    makeWindow();
  }
  void TearDown() override { tearDownIde(); }

  // The actions of a menu and of its submenus, as a user sees them when it
  // opens (menus filled on showing are filled first).
  void walkMenu(QMenu *menu, const QString &where)
  {
    if (!menu || menus_.contains(menu))
      return;
    menus_.insert(menu);
    Q_EMIT menu->aboutToShow();
    for (QAction *action : menu->actions()) {
      if (!action->objectName().isEmpty()) {
        placed_.insert(baseName(action), where);
        placedActions_.insert(baseName(action), action);
      }
      if (auto *widgetAction = qobject_cast<QWidgetAction *>(action); widgetAction && widgetAction->defaultWidget())
        walkButtons(widgetAction->defaultWidget(), where);
      if (action->menu())
        walkMenu(action->menu(), where + QStringLiteral(" > ") + action->text());
    }
  }
  void walkButtons(QWidget *top, const QString &where)
  {
    for (QToolButton *button : top->findChildren<QToolButton *>()) {
      if (QAction *action = button->defaultAction()) {
        placed_.insert(baseName(action), where);
        placedActions_.insert(baseName(action), action);
        walkMenu(action->menu(), where);
      }
      walkMenu(button->menu(), where);
    }
    for (QToolBar *bar : top->findChildren<QToolBar *>())
      for (QAction *action : bar->actions()) {
        if (!action->objectName().isEmpty())
          placed_.insert(baseName(action), where);
        walkMenu(action->menu(), where);
      }
  }
  // The menu that a right click on the widget pops up, walked and closed.
  void walkContextMenu(QWidget *widget, const QString &where, QPoint at = QPoint(4, 4))
  {
    // A timer of this call's own: it never fires after the call.
    QTimer closer;
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (auto *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
        menus_.remove(shown);
        walkMenu(shown, where);
        shown->close();
      }
    });
    closer.start(0);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
    QApplication::processEvents();
  }
  // A right click on the empty list and on each of its first rows, at each
  // of the first levels, selected first as a user's click selects it.
  void walkRows(QAbstractItemView *view, const QString &where)
  {
    walkContextMenu(view->viewport(), where);
    QAbstractItemModel *model = view->model();
    if (!model)
      return;
    if (auto *tree = qobject_cast<QTreeView *>(view))
      tree->expandToDepth(2);
    QList<QModelIndex> rows;
    std::function<void(const QModelIndex &, int)> collect = [&](const QModelIndex &parent, int depth) {
      for (int r = 0; r < qMin(model->rowCount(parent), 3) && rows.size() < 12; ++r) {
        const QModelIndex index = model->index(r, 0, parent);
        rows << index;
        if (depth < 3)
          collect(index, depth + 1);
      }
    };
    collect(QModelIndex(), 0);
    for (const QModelIndex &index : rows) {
      view->scrollTo(index);
      const QRect rect = view->visualRect(index);
      if (rect.isEmpty())
        continue;
      view->setCurrentIndex(index);
      walkContextMenu(view->viewport(), where, rect.center());
      // Some lists offer other commands over their other columns.
      const QRect second = view->visualRect(index.siblingAtColumn(1));
      if (index.siblingAtColumn(1).isValid() && !second.isEmpty()) {
        view->setCurrentIndex(index);
        walkContextMenu(view->viewport(), where, second.center());
      }
    }
  }
  void walkAll()
  {
    for (QAction *action : window_->menuBar()->actions())
      walkMenu(action->menu(), action->text());
    walkButtons(window_, QStringLiteral("strip"));
    // The context menus of the windows' lists, of a code editor and of the
    // status bar, each as a right click opens it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("walk.c"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
      file.write("int main(void) { return 0; }\n");
    file.close();
    if (TolmCodeEdit *code = window_->openTextFile(Path(path))) {
      walkContextMenu(code, QStringLiteral("code editor"));
      // On a word, and with it selected.
      code->document()->setCaret(0, 5);
      walkContextMenu(code, QStringLiteral("code editor"));
      code->document()->setSelection(CodeBufferPosition(0, 4), CodeBufferPosition(0, 8));
      walkContextMenu(code, QStringLiteral("code editor"));
      // Over the text itself, past the gutter.
      walkContextMenu(code, QStringLiteral("code editor"),
                      QPoint(code->gutterWidth() + 5 * code->characterWidth() + 1, code->lineHeight() / 2));
    }
    // The context menu of each window group, over its current document.
    for (WindowGroup *group : window_->findChildren<WindowGroup *>())
      if (group->isVisible())
        walkContextMenu(group, QStringLiteral("window group"));
    const QString page = dir.filePath(QStringLiteral("walk.html"));
    QFile html(page);
    if (html.open(QIODevice::WriteOnly))
      html.write("<html><body><p>walk</p></body></html>\n");
    html.close();
    if (TolmCodeEdit *code = window_->openTextFile(Path(page))) {
      code->document()->setSelection(CodeBufferPosition(0, 15), CodeBufferPosition(0, 19));
      walkContextMenu(code, QStringLiteral("HTML editor"));
    }
    for (TolmDockWindow *dock : window_->findChildren<TolmDockWindow *>()) {
      // Brought to the front of its group, as its View menu command does.
      dock->showWindow();
      QApplication::processEvents();
      for (QAbstractItemView *view : dock->findChildren<QAbstractItemView *>())
        if (view->isVisible())
          walkRows(view, dock->objectName());
      walkButtons(dock, dock->objectName());
    }
    walkContextMenu(window_->statusBar(), QStringLiteral("status bar"));
    // The help browser's page, once the View menu's Web Browser shows it.
    if (QAction *web = command("ShowWebBrowser"))
      web->trigger();
    for (HTMLView *page : window_->findChildren<HTMLView *>())
      walkContextMenu(page->viewport(), QStringLiteral("help browser"));
    // Combo box commands: a box of theirs in a tool bar or strip.
    for (TolmComboAction *combo : window_->findChildren<TolmComboAction *>())
      for (TolmComboBox *box : combo->comboBoxes())
        if (box != combo->templateComboBox() && box->window() == window_)
          placed_.insert(baseName(combo), QStringLiteral("combo box"));
    // Keys: a command with a key of its own in the key scheme.
    for (QObject *object : window_->findChildren<QObject *>())
      if (auto *action = qobject_cast<TolmAction *>(object); action && !action->accel().isEmpty())
        placed_.insert(baseName(action), QStringLiteral("key ") + action->accel().toString());
  }

  QMultiHash<QString, QString> placed_;
  QSet<QMenu *> menus_;
  QHash<QString, QAction *> placedActions_;
  WiringSpyWindow *spy_ = nullptr;
};

// The described commands that a user reaches only from the code's own
// use of them, with the reason.
const struct
{
  const char *command, *reason;
} kRunFromCode[] = {
  {"CrashTest", "made only when sarnel runs with the crash-test option, for a description that places it"},
  {"messages.tolm", "the main window's message texts, not a command"},
  {"ToolPreferences", "a second name of Tools > Options..., which the Tools menu already offers"},
  {"ViewFavoriteProperties", "described with no behaviour: no slot carries it out"},
  {"ProjectLoadAndInstall", "described with no behaviour: no slot carries it out"},
  {"ToolAnalyze", "described with no behaviour: no slot carries it out"},
};

// The described commands offered only by a context menu of a row this
// walk's solution does not have: a bookmark row, a breakpoint group, a
// project node with a memory map or a section placement file.  Each is
// named here with where it is offered; a change that lets the walk meet
// such a row takes its commands off the list (the test fails while a
// placed command is still on it).
const struct
{
  const char *command, *where;
} kOnRowsNotWalked[] = {
  {"EditMemoryMap", "the Project Explorer's context menu of a node with a memory map file"},
  {"ImportMemoryMap", "the Project Explorer's context menu of a node with a memory map file"},
  {"EditSectionPlacement", "the Project Explorer's context menu of a node with a section placement file"},
  {"ImportSectionPlacement", "the Project Explorer's context menu of a node with a section placement file"},
  {"BookmarkDelete", "the Bookmarks window's context menu of a bookmark row"},
  {"BookmarkGoTo", "the Bookmarks window's context menu of a bookmark row"},
  {"BreakpointDeleteGroup", "the Breakpoints window's context menu of a group row"},
  {"BreakpointDisableGroup", "the Breakpoints window's context menu of a group row"},
  {"BreakpointEnableGroup", "the Breakpoints window's context menu of a group row"},
};

QStringList commandsOnRowsNotWalked()
{
  QStringList names;
  for (const auto &row : kOnRowsNotWalked)
    names << QLatin1String(row.command);
  return names;
}

const QStringList kOnlyOnRowsNotWalked = commandsOnRowsNotWalked();

// The same window recording the slots its own table runs.
class CommandWiring : public CommandPlacement
{
protected:
  void SetUp() override
  {
    setUpIde([](TolmMessageBox &) { return 0; });
    spy_ = new WiringSpyWindow(&builder_, QString());
    window_ = spy_;
    createDockWindows(window_);
    window_->loadGUIConfiguration();
    window_->makeConnections();
  }
};

// A command is carried out when something takes its signal: asked by
// taking the connections away, so only at the end of a test.
bool hadConnections(QAction *action)
{
  if (action->menu())
    return true;
  bool any = QObject::disconnect(action, &QAction::toggled, nullptr, nullptr);
  if (auto *deferred = qobject_cast<DeferredTolmAction *>(action))
    any = QObject::disconnect(deferred, &DeferredTolmAction::deferredActivated, nullptr, nullptr) || any;
  else if (auto *tolm = qobject_cast<TolmAction *>(action))
    any = QObject::disconnect(tolm, &TolmAction::activated, nullptr, nullptr) || any;
  else
    any = QObject::disconnect(action, &QAction::triggered, nullptr, nullptr) || any;
  return any;
}

TEST_F(CommandWiring, EveryPlacedCommandRunsItsSlot)
{
  window_->show();
  walkAll();
  QHash<QByteArray, QByteArray> wired;
  for (const TolmWindow::WiringRow &row : TolmWindow::wiringTable())
    wired.insert(row.command, row.slot);
  // A command waiting for a state is off until it comes; one the window
  // always carries out is on.
  EXPECT_TRUE(command("WindowResetLayout")->isEnabled());
  EXPECT_FALSE(command("MacroStopRecording")->isEnabled());
  EXPECT_TRUE(command("MacroStartRecording")->isEnabled());
  QStringList unconnected, wrong, noSlot;
  for (auto it = placedActions_.cbegin(); it != placedActions_.cend(); ++it) {
    QAction *action = it.value();
    const QByteArray name = it.key().toLatin1();
    if (!wired.contains(name))
      continue;
    if (!spy_->hasWiredSlot(wired.value(name))) {
      noSlot << it.key();
      continue;
    }
    // Chosen where the user finds it: the window's own slot runs, once.
    spy_->ran.clear();
    action->setEnabled(true);
    action->trigger();
    if (spy_->ran != QList<QByteArray>{wired.value(name)})
      wrong << it.key();
  }
  for (auto it = placedActions_.cbegin(); it != placedActions_.cend(); ++it)
    if (!hadConnections(it.value()))
      unconnected << it.key();
  EXPECT_TRUE(unconnected.isEmpty()) << unconnected.join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(noSlot.isEmpty()) << noSlot.join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char(' ')).toStdString();
}

TEST_F(CommandPlacement, EveryDescribedCommandIsPlacedOrRunFromCode)
{
  const QStringList described = describedCommands();
  ASSERT_FALSE(described.isEmpty());
  // A solution open, so that its rows' context menus are there too.
  open(MORVALEN_TEST_DATA "/debugvars", "vars.kqp", "vars", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  window_->resize(1400, 900);
  window_->show();
  walkAll();
  QSet<QString> fromCode;
  for (const auto &row : kRunFromCode)
    fromCode.insert(QLatin1String(row.command));
  QStringList unplaced, placedNow;
  for (const QString &name : described) {
    const bool listed = fromCode.contains(name) || kOnlyOnRowsNotWalked.contains(name);
    if (!placed_.contains(name) && !listed)
      unplaced << name;
    if (placed_.contains(name) && kOnlyOnRowsNotWalked.contains(name))
      placedNow << name + QStringLiteral(" (") + placed_.values(name).join(QStringLiteral(", ")) + QLatin1Char(')');
  }
  EXPECT_TRUE(unplaced.isEmpty()) << "placed nowhere: " << unplaced.join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(placedNow.isEmpty()) << "placed now, off the list: " << placedNow.join(QLatin1Char(' ')).toStdString();
  // The commands the window makes in code are placed where a user finds them.
  for (const char *name : {"DebugCallFrame", "EditInsertHardTab", "BookmarkEdit", "Debug.AutoStep", "Debug.FrameUp",
                           "Debug.FrameDown", "DebugLocate", "Debug.SwitchDebugMode", "HideStatusBar",
                           "CopyStatusBarMessage", "ShowLatestNewsWindow", "ShowPendingChangesWindow"})
    EXPECT_TRUE(placed_.contains(QLatin1String(name))) << name;
}

// The popup a right click on the widget opens, handed to check() while it
// is up, then closed; false when none opened.
bool withContextMenu(QWidget *widget, const std::function<void(QMenu *)> &check)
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
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), widget->mapToGlobal(QPoint(4, 4)));
  QApplication::sendEvent(widget, &event);
  QTest::qWait(50);
  return opened;
}

QStringList names(const QList<QAction *> &actions)
{
  QStringList out;
  for (QAction *action : actions)
    if (!action->objectName().isEmpty())
      out << action->objectName();
  return out;
}

TEST_F(CommandPlacement, TheStatusBarsContextMenuTogglesItsFieldsAndHidesIt)
{
  window_->show();
  window_->statusBar()->showMessage(QStringLiteral("Ready"));
  QAction *hide = nullptr;
  ASSERT_TRUE(withContextMenu(window_->statusBar(), [&](QMenu *menu) {
    const QStringList offered = names(menu->actions());
    for (const char *name : {"ToggleTargetDeviceStatus", "ToggleBuildStatus", "ToggleInsertOverwriteStatus",
                             "ToggleReadOnlyStatus", "ToggleCaretPositionStatus", "ToggleTimeStatus",
                             "ToggleStatusBarSizeGrip", "CopyStatusBarMessage", "HideStatusBar"})
      EXPECT_TRUE(offered.contains(QLatin1String(name))) << name;
    hide = actionNamed(menu->actions(), "HideStatusBar");
    QAction *copy = actionNamed(menu->actions(), "CopyStatusBarMessage");
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isEnabled());
  }));
  ASSERT_NE(hide, nullptr);
  hide->trigger();
  EnvironmentPropertyValue *shown = settings_->option(QStringLiteral("Environment/Status Bar"));
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(shown->toBool());
  EXPECT_FALSE(window_->statusBar()->isVisible());
}

TEST_F(CommandPlacement, TheHelpBrowsersContextMenuNavigatesAndSetsTheTextSize)
{
  window_->show();
  QAction *web = menuAction(window_->menuBar(), {"View", "Web Browser"});
  ASSERT_NE(web, nullptr);
  web->trigger();
  QApplication::processEvents();
  const QList<HTMLView *> pages = window_->findChildren<HTMLView *>();
  ASSERT_FALSE(pages.isEmpty());
  HTMLView *page = pages.first();
  EnvironmentPropertyValue *size = settings_->option(QStringLiteral("Environment/Browser/Text Size"));
  ASSERT_NE(size, nullptr);
  // The option's five choices run from the smallest text to the largest.
  const struct
  {
    const char *item;
    int size;
  } rows[] = {{"BrowserLargestTextSize", 4}, {"BrowserSmallestTextSize", 0}, {"BrowserMediumTextSize", 2}};
  for (const auto &row : rows) {
    QAction *chosen = nullptr;
    ASSERT_TRUE(withContextMenu(page->viewport(), [&](QMenu *menu) {
      const QStringList offered = names(menu->actions());
      for (const char *name : {"Browser.Back", "Browser.Forward", "Browser.Refresh", "BrowserWelcome",
                               "BrowserOpenExternal", "AddToFavorites"})
        EXPECT_TRUE(offered.contains(QLatin1String(name))) << name;
      for (QAction *action : menu->actions())
        if (action->menu() && action->text().remove(QLatin1Char('&')) == QLatin1String("Text Size"))
          for (QAction *entry : action->menu()->actions())
            if (entry->objectName() == QLatin1String(row.item))
              chosen = entry;
    })) << "no context menu on the page";
    ASSERT_NE(chosen, nullptr) << row.item;
    chosen->trigger();
    EXPECT_EQ(size->intValue(), row.size) << row.item;
  }
}

TEST_F(CommandPlacement, TheImmediateWindowsContextMenuOffersItsEarlierLines)
{
  window_->show();
  auto *immediate = window_->findChild<DebugImmediateWindow *>();
  ASSERT_NE(immediate, nullptr);
  immediate->showWindow();
  ConsoleWidget *console = immediate->console();
  ASSERT_NE(console, nullptr);
  console->setFocus();
  QTest::keyClicks(console, QStringLiteral("1+2"));
  QTest::keyClick(console, Qt::Key_Return);
  QTest::keyClicks(console, QStringLiteral("x"));
  ASSERT_TRUE(console->history().contains(QStringLiteral("1+2")));
  bool offered = false;
  ASSERT_TRUE(withContextMenu(console, [&](QMenu *menu) {
    for (QAction *action : menu->actions())
      if (action->menu() && action->text() == QLatin1String("History"))
        for (QAction *entry : action->menu()->actions())
          if (entry->text() == QLatin1String("1+2")) {
            offered = true;
            entry->trigger(); // chosen, the line goes back into the input
          }
  }));
  EXPECT_TRUE(offered);
  EXPECT_EQ(console->input(), QStringLiteral("1+2"));
}

TEST_F(CommandPlacement, TheViewMenuShowsTheHistoryNewsAndPendingChangesWindows)
{
  window_->show();
  const struct
  {
    const char *text, *objectName;
  } rows[] = {{"Latest News", "$ide_latest_news_window"},         {"Pending Changes", "$ide_pending_changes"},
              {"Favorites", "$ide_favorites_window"},             {"Waypoints", "$ide_waypoint_window"},
              {"Browser History", "$ide_browser_history_window"}, {"Tasks", "$ide_tasks_window"}};
  for (const auto &row : rows) {
    auto *dock = window_->findChild<QWidget *>(QLatin1String(row.objectName));
    ASSERT_NE(dock, nullptr) << row.objectName;
    QAction *item = menuAction(window_->menuBar(), {"View", "Other Windows", QLatin1String(row.text)});
    ASSERT_NE(item, nullptr) << row.text;
    item->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(dock->isVisible()) << row.text;
  }
}

TEST_F(CommandPlacement, TheHistoryMenusAreInTheMenusAndOpenTheirWindows)
{
  window_->show();
  const struct
  {
    QStringList path;
    const char *menu, *window;
  } rows[] = {{{"File", "Most Visited Files"}, "MostVisitedFilesMenu", "$ide_file_history_window"},
              {{"File", "Most Visited Projects"}, "MostVisitedProjectsMenu", "$ide_project_history_window"},
              {{"View", "Favorites"}, "FavoritesMenu", "$ide_favorites_window"},
              {{"View", "Tasks"}, "TasksMenu", "$ide_tasks_window"},
              {{"Help", "Browser History"}, "BrowserHistoryMenu", "$ide_browser_history_window"},
              {{"Help", "Most Visited Pages"}, "MostVisitedPagesMenu", "$ide_browser_history_window"}};
  for (const auto &row : rows) {
    const std::string where = row.path.join(QStringLiteral(" > ")).toStdString();
    QAction *item = menuAction(window_->menuBar(), row.path);
    ASSERT_NE(item, nullptr) << where;
    ASSERT_NE(item->menu(), nullptr) << where;
    EXPECT_EQ(item->menu()->objectName(), QLatin1String(row.menu)) << where;
    // Its last entry shows the window over the same history.
    const QList<QAction *> entries = item->menu()->actions();
    ASSERT_FALSE(entries.isEmpty()) << where;
    auto *dock = window_->findChild<QWidget *>(QLatin1String(row.window));
    ASSERT_NE(dock, nullptr) << row.window;
    dock->hide();
    entries.last()->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(dock->isVisible()) << where;
  }
}

TEST_F(CommandPlacement, EditorKeysInsertAHardTabAndMatchDelimiters)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("keys.c"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("f(a[1]);\n");
  file.close();
  window_->show();
  QApplication::setActiveWindow(window_);
  TolmCodeEdit *code = window_->openTextFile(Path(path));
  ASSERT_NE(code, nullptr);
  code->setFocus();
  QApplication::processEvents();
  // Ctrl+Q, Tab: a tab character whatever the indentation settings say.
  code->document()->setCaret(0, 0);
  window_->updateGUI();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(code->document()->buffer().lineText(0), QStringLiteral("\tf(a[1]);"));
  // Ctrl+] from before the '(' goes past its ')'; Ctrl+Shift+] from the
  // '[' selects up to its ']'.
  code->document()->setCaret(0, 2);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_BracketRight, Qt::ControlModifier);
  EXPECT_EQ(code->document()->caret().column, 8);
  code->document()->setCaret(0, 4);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_BracketRight, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(code->document()->selectedText(), QStringLiteral("[1]"));
}

} // namespace
