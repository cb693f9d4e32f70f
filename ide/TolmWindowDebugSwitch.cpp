// Debugging more than one project: the Debug menu's "Switch Project"
// submenu and the "Active Debug Project" combo box choose which of the
// session's records the debug commands, the breakpoints and the status
// bar work for.
#include "TolmWindow.h"

#include "GUIBuilder.h"
#include "HException.h"
#include "ProjectSystem.h"
#include "SymbolicDebuggerInterface.h"
#include "TolmAction.h"
#include "TolmComboAction.h"
#include "TolmDebugSession.h"
#include "ThreadsWindow.h"

#include <QMenu>
#include <QSignalBlocker>

// The combo box and the submenu both list f->records in order, so a position in either is an index
// into the records and goes straight to switchProjectSelected. attachSwitchProject creates both
// once; the submenu is refilled each time it opens, the combo box by updateSwitchProject.
// switchProjectSelected makes the record current and then polls its debugger, since that program
// may have stopped in the meantime. It either shows the stop or lets the debug timer go on.
void TolmWindow::attachSwitchProject()
{
  DebugFields *f = debugFields();
  if (f->switchProjectMenu)
    return;
  f->switchProjectAction = new TolmComboAction(tr("Active Debug Project"), tr("S&witch Project"), QKeySequence(),
                                               this, QStringLiteral("DebugSwitchProjectAction"));
  f->switchProjectAction->setStretch(0);
  f->switchProjectAction->setMinimumWidth(130);
  f->switchProjectAction->setVisible(false);
  connect(f->switchProjectAction, &TolmComboAction::activated, this, &TolmWindow::switchProjectSelected);
  GUIBuilder::registerObject(f->switchProjectAction);

  f->switchProjectMenu = new QMenu(tr("S&witch Project"), this);
  f->switchProjectMenu->setObjectName(QStringLiteral("DebugSwitchProject"));
  connect(f->switchProjectMenu, &QMenu::aboutToShow, this, &TolmWindow::switchProjectMenuAboutToShow);
  GUIBuilder::registerObject(f->switchProjectMenu->menuAction());
  placeSwitchProjectMenu();
}

namespace {
QMenu *findDebugMenu(QWidget *window)
{
  if (auto *menu = qobject_cast<QMenu *>(GUIBuilder::findObject(QStringLiteral("DebugMenu"))))
    return menu;
  return window->findChild<QMenu *>(QStringLiteral("DebugMenu"));
}
} // namespace

// The submenu goes into the Debug menu once the menu bar has one (it is
// built after the dock windows).
void TolmWindow::placeSwitchProjectMenu()
{
  DebugFields *f = debugFields();
  if (!f->switchProjectMenu)
    return;
  if (QMenu *debug = findDebugMenu(this))
    if (!debug->actions().contains(f->switchProjectMenu->menuAction())) {
      // Reached once only: updateSwitchProject calls this method again and again, and the test
      // above finds the submenu already in place.
      debug->addSeparator();
      debug->addMenu(f->switchProjectMenu);
    }
}

// Reads debug_ itself, so that the answer is null while there are no debug fields.
QMenu *TolmWindow::switchProjectMenu() const { return debug_ ? debug_->switchProjectMenu : nullptr; }

TolmComboAction *TolmWindow::switchProjectAction() const { return debug_ ? debug_->switchProjectAction : nullptr; }

void TolmWindow::switchProjectMenuAboutToShow()
{
  DebugFields *f = debugFields();
  QMenu *menu = f->switchProjectMenu;
  if (!menu)
    return;
  // Drops the entries of the last opening together with the indexes they captured, which may no
  // longer fit the records.
  menu->clear();
  if (f->records.empty()) {
    menu->addAction(tr("(Not connected)"))->setEnabled(false);
    return;
  }
  for (int index = 0; index < int(f->records.size()); ++index) {
    LoadFileRecord *record = f->records[size_t(index)].get();
    QAction *item = menu->addAction(numberedMenuText(index, ProjectSystem::nodeName(record->project)));
    item->setCheckable(true);
    item->setChecked(record == f->current);
    // Captures the index and not the record, so an entry never holds a pointer to a record that
    // has gone; switchProjectSelected checks the range.
    connect(item, &QAction::triggered, this, [this, index] { switchProjectSelected(index); });
  }
}

void TolmWindow::updateSwitchProject()
{
  DebugFields *f = debugFields();
  placeSwitchProjectMenu();
  TolmComboAction *combo = f->switchProjectAction;
  if (!combo)
    return;
  // Held until the method returns, so that filling the box and setting its item cannot come back
  // through activated as a user's choice.
  const QSignalBlocker blocker(combo);
  // Outside a debug session the tool bar shows no project list (nor the
  // last session's).
  if (state() != Running && state() != Stopped) {
    if (combo->count() > 0)
      combo->clear();
    combo->setVisible(false);
    return;
  }
  combo->clear();
  int current = -1;
  for (int index = 0; index < int(f->records.size()); ++index) {
    combo->insertItem(ProjectSystem::nodeName(f->records[size_t(index)]->project));
    if (f->records[size_t(index)].get() == f->current)
      current = index;
  }
  // current is still -1 when no record matches f->current; the box is then left without a
  // selection being set here.
  if (current >= 0)
    combo->setCurrentItem(current);
  // A single project leaves nothing to choose, so the box appears from two records on.
  combo->setVisible(f->records.size() >= 2);
}

void TolmWindow::switchProjectSelected(int index)
{
  DebugFields *f = debugFields();
  if (index < 0 || index >= int(f->records.size()))
    return;
  LoadFileRecord *record = f->records[size_t(index)].get();
  // Comes before the test of the state below, so a choice made outside a running or stopped
  // session still changes the current record, the threads windows and the combo box.
  f->current = record;
  selectLoadFileRecord(record->project, record->configuration);
  for (ThreadsWindow *threads : findChildren<ThreadsWindow *>())
    giveThreadsScript(threads, record->project, record->configuration);
  if (f->switchProjectAction) {
    // A choice from the submenu has to move the combo box too; blocked, so that this does not call
    // the present method again.
    const QSignalBlocker blocker(f->switchProjectAction);
    f->switchProjectAction->setCurrentItem(index);
  }
  if (state() != Running && state() != Stopped)
    return;
  SymbolicDebuggerInterface *d = record->debugger.get();
  if (d) {
    try {
      if (d->poll()) {
        const std::set<DebuggerBreakpoint *> hit = d->refreshTargetState();
        DebuggerBreakpoint *completion = d->startupCompletionBreakpoint();
        // True only when the completion breakpoint is the single one hit and is not the initial
        // breakpoint as well. If a user's breakpoint is hit along with it, the set has 2 members
        // and the stop is shown. Worked out before removeStartupBreakpoints is given the same set.
        const bool onlyCompletion = completion && hit.size() == 1 && hit.count(completion) &&
                                    completion != d->initialBreakpoint();
        if (!hit.empty())
          d->removeStartupBreakpoints(hit);
        setUserBreakpoints();
        if (onlyCompletion) {
          // A program still starting up goes on to its own stop.
          d->go();
          setState(Running);
        } else {
          // The chosen program has stopped: show where.
          f->debugTimer.stop();
          markCurrentBreakpoint(hit);
          noteLoadedPrograms();
          targetStopped();
          // Leaves the timer stopped; going on to the end of the method would start it again for a
          // program that stands still.
          return;
        }
      } else {
        setState(Running);
      }
    } catch (const HException &e) {
      displayError(QString::fromUtf8(e.text()));
      return;
    }
  }
  // Reached when the chosen program is running, was just sent on from its startup, or has no
  // debugger yet. The paths for a shown stop and for a failure have returned before this.
  f->debugTimer.start(1);
  setUserBreakpoints();
  noteLoadedPrograms();
}
