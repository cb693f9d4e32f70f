// What a solution leaves in the main window's other windows: the reasons a
// solution may not close while the project is parsed or searched, the
// per-solution contents cleared when it has closed, and the output pane
// menu.

#include "BreakpointList.h"
#include "BreakpointWindow.h"
#include "CallsWindow.h"
#include "FindWindow.h"
#include "GUIBuilder.h"
#include "HistoryManager.h"
#include "MemoryUsageWindow.h"
#include "OutputWindow.h"
#include "SourceNavigatorWindow.h"
#include "SymbolsWindow.h"
#include "SymbolicDebuggerInterface.h"
#include "TolmDebugSession.h"
#include "TolmPopupMenu.h"
#include "TolmWindow.h"
#include "VariableView.h"
#include "WatchWindow.h"
#include "Waypoints.h"
#include "WorkspaceWindows.h"

#include <QActionGroup>
#include <QComboBox>
#include <QStackedWidget>

#include <algorithm>

namespace {
// The output window's panes in the order it shows them.
QStringList paneNames(OutputWindow *output)
{
  // This is the one place that fixes the order of the panes. The menu is built from this list and
  // a chosen index is resolved against it again, so both sides must call this function.
  QStringList names = output->logNames();
  // A pane's rank is its index in the stacked widget that holds it. A log that has no widget, or
  // whose parent is not a stack, ranks INT_MAX and so sorts after the panes on show.
  const auto position = [output](const QString &name) {
    QWidget *log = output->findLog(name);
    auto *stack = log ? qobject_cast<QStackedWidget *>(log->parentWidget()) : nullptr;
    return stack ? stack->indexOf(log) : INT_MAX;
  };
  // The sort is stable, so logs that share the INT_MAX rank keep the order logNames() gave them.
  std::stable_sort(names.begin(), names.end(),
                   [&](const QString &a, const QString &b) { return position(a) < position(b); });
  return names;
}
} // namespace

// An empty result means the solution may close; otherwise the text is the reason to show. Parsing
// is tested first, so its message wins when a search is running as well.
QString TolmWindow::closeRefusal() const
{
  auto *navigator = findChild<SourceNavigatorWindow *>();
  if (navigator && navigator->state() == SourceNavigatorWindow::Indexing)
    return QStringLiteral("You cannot exit or close a solution while parsing the project.");
  // The cast gives null when nothing suitable is registered under this name, and that counts as
  // not searching.
  auto *find = qobject_cast<FindWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_find_window")));
  if (find && find->isSearching())
    return QStringLiteral("You cannot exit or close a solution while searching the project.");
  return QString();
}

void TolmWindow::clearSolutionWindows()
{
  if (auto *navigator = findChild<SourceNavigatorWindow *>())
    navigator->invalidate();
  if (BreakpointWindow *breakpoints = breakpointWindow())
    breakpoints->model()->removeAll();
  setCurrentCallFrame(-1);
  // The debug records name the closed solution's projects: the next
  // session (of another solution) makes its own, and must not meet these.
  if (debug_ && state() != Running && state() != Stopped) {
    // Each debugger is destroyed before the load files of its record are released, and only then
    // does the list drop the records. While a session is running or stopped this whole block is
    // skipped.
    for (auto &record : debug_->records) {
      record->debugger.reset();
      debug_->releaseLoadFiles(record->loadFiles);
    }
    debug_->records.clear();
    // The current record has just gone with the list, so nothing may go on referring to it.
    debug_->current = nullptr;
  }
  // (Windows not made yet have nothing to clear.)
  if (auto *calls = findChild<CallsWindow *>())
    calls->clear();
  WorkspaceHistories *histories = WorkspaceHistories::of(this);
  histories->waypoints()->clear();
  histories->trail()->setCurrent(Bookmark());
  if (auto *symbols = findChild<SymbolsWindow *>())
    symbols->invalidate();
  if (auto *usage = findChild<MemoryUsageWindow *>())
    usage->invalidate();
  for (int n = 1; n <= 4; ++n)
    if (auto *watch = qobject_cast<WatchWindow *>(madeDockWindow(QStringLiteral("Watch%1").arg(n))))
      for (const QString &name : watch->watchedExpressions())
        watch->removeWatch(name);
  if (projectCombo())
    projectCombo()->clear();
  if (configurationCombo())
    configurationCombo()->clear();
}

void TolmWindow::createLogMenu()
{
  // A second call leaves the existing menu alone, so there is one menu and one aboutToShow
  // connection.
  if (findChild<TolmPopupMenu *>(QStringLiteral("LogMenu"), Qt::FindDirectChildrenOnly))
    return;
  auto *menu = new TolmPopupMenu(this, QStringLiteral("LogMenu"));
  // The name must be set before the registration below reads it, and logMenuAboutToShow() finds
  // the menu by it.
  menu->setObjectName(QStringLiteral("LogMenu"));
  GUIBuilder::registerWidget(menu, menu->objectName());
  connect(menu, &QMenu::aboutToShow, this, &TolmWindow::logMenuAboutToShow);
}

// The entries are made afresh each time the menu opens, because panes can be added while the
// program runs.
void TolmWindow::logMenuAboutToShow()
{
  auto *menu = findChild<TolmPopupMenu *>(QStringLiteral("LogMenu"), Qt::FindDirectChildrenOnly);
  if (!menu)
    return;
  menu->clear();
  OutputWindow *output = outputWindow();
  if (!output)
    return;
  // A QActionGroup is exclusive by default, so at most one pane carries the check mark.
  auto *group = new QActionGroup(menu);
  const QStringList names = paneNames(output);
  for (int i = 0; i < names.size(); ++i) {
    QAction *item = menu->addAction(OutputWindow::displayName(names.at(i)));
    item->setData(i);
    item->setCheckable(true);
    item->setChecked(output->isCurrentLog(names.at(i)));
    group->addAction(item);
    // The action captures the position, not the name: the third entry passes 2, and
    // logWindowSelected() looks up the third name.
    connect(item, &QAction::triggered, this, [this, i] { logWindowSelected(i); });
  }
}

void TolmWindow::logWindowSelected(int index)
{
  OutputWindow *output = outputWindow();
  if (!output)
    return;
  const QStringList names = paneNames(output);
  // With three panes the indexes 0 to 2 are accepted; others do nothing.
  if (index < 0 || index >= names.size())
    return;
  output->showLog(names.at(index));
  output->showWindow();
}
