// Raising the connected target's interrupts: one checkable entry per
// interrupt source the target names, in the Debug menu's "Raise Interrupt"
// submenu; the raise command raises the chosen one.  Beside it the switch
// of the stopped program's interrupt processing, when the debugger has one.
#include "TolmWindow.h"

#include "GUIBuilder.h"
#include "HException.h"
#include "SymbolicDebuggerInterface.h"
#include "TargetInterface.h"
#include "TolmDebugSession.h"

#include <QActionGroup>
#include <QMenu>

namespace {
// Keeps the interrupt entries in step with the target and the debugger. attachInterrupts creates
// the lasting actions once, refreshInterrupts rebuilds the list of sources from the target, and
// updateInterruptActions only recomputes what is enabled and checked. Checking a source leads to
// interruptSourceToggled, which stores its index in selectedInterrupt, and interruptPressed raises
// that index. The processing switch works in both directions: a user's choice is written to the
// debugger, and the debugger's setting is shown by checking the same entries. Its handler
// therefore compares with the debugger before it writes.
constexpr unsigned raisesInterrupts = 0x80;
} // namespace

void TolmWindow::attachInterrupts()
{
  DebugFields *f = debugFields();
  if (f->raiseInterrupt)
    return;
  f->interruptMenu = new QMenu(tr("Raise &Interrupt"), this);
  f->interruptMenu->setObjectName(QStringLiteral("DebugRaiseInterrupt"));
  f->interruptGroup = new QActionGroup(this);
  f->interruptGroup->setExclusive(true);
  f->raiseInterrupt = new QAction(tr("Raise Interrupt"), this);
  f->raiseInterrupt->setObjectName(QStringLiteral("DebugRaiseInterruptDropdown"));
  f->raiseInterrupt->setStatusTip(tr("Raise the selected interrupt"));
  f->raiseInterrupt->setEnabled(false);
  connect(f->raiseInterrupt, &QAction::triggered, this, &TolmWindow::interruptPressed);
  GUIBuilder::registerObject(f->raiseInterrupt);

  // Interrupt processing on or off: two exclusive entries.
  auto *processing = new QActionGroup(this);
  processing->setExclusive(true);
  struct Entry
  {
    const char *name, *text, *menuText, *keys, *tip;
    bool enable;
  };
  for (const Entry &e : {Entry{"DebugEnableInterrupts", "Enable Interrupt Processing", "&Enable Interrupt Processing",
                               "Ctrl+T, N", "Allows interrupts to be processed by the CPU", true},
                         Entry{"DebugDisableInterrupts", "Disable Interrupt Processing",
                               "&Disable Interrupt Processing", "Ctrl+T, X", "Prohibits interrupt processing by the CPU",
                               false}}) {
    auto *action = new QAction(tr(e.menuText), processing);
    action->setObjectName(QString::fromLatin1(e.name));
    action->setToolTip(tr(e.text));
    action->setStatusTip(tr(e.tip));
    action->setShortcut(QKeySequence(QString::fromLatin1(e.keys)));
    action->setCheckable(true);
    action->setEnabled(false);
    // An action's shortcut works only while the action belongs to a widget; adding it to the
    // window makes the keys work before there is a Debug menu to hold it.
    addAction(action);
    // Copied for the lambda, which outlives both e and the list it refers to.
    const bool enable = e.enable;
    connect(action, &QAction::toggled, this, [this, enable](bool on) {
      SymbolicDebuggerInterface *d = currentDebugger();
      // In an exclusive group one choice toggles two entries, one off and one on. Only the one
      // going on acts, so a switch is written once.
      if (!on || !d || state() != Stopped || !d->canControlInterrupts())
        return;
      // The switch shown again after a stop changes nothing.
      try {
        if (d->interruptsEnabled() == enable)
          return;
        d->setInterruptsEnabled(enable);
      } catch (const HException &error) {
        displayError(QString::fromUtf8(error.text()));
      }
      // Runs after a write that failed as well as after one that worked; the early return for an
      // unchanged setting skips it.
      updateDebugState();
    });
    GUIBuilder::registerObject(action);
  }
}

namespace {
// The menu bar's Debug menu: its popup carries the object name, the
// builder's registry does not hold it.
QMenu *findDebugMenu(QWidget *window)
{
  if (auto *menu = qobject_cast<QMenu *>(GUIBuilder::findObject(QStringLiteral("DebugMenu"))))
    return menu;
  return window->findChild<QMenu *>(QStringLiteral("DebugMenu"));
}
} // namespace

// Does not keep the earlier choice: selectedInterrupt goes back to -1 and the first source the
// target names becomes the chosen one.
void TolmWindow::refreshInterrupts()
{
  DebugFields *f = debugFields();
  if (!f->interruptMenu)
    return;
  // Deleting an action also takes it out of its group and its menu. The list still holds the dead
  // pointers, so it is cleared straight afterwards.
  for (QAction *a : f->interruptActions)
    delete a;
  f->interruptActions.clear();
  // Removes what is left, the separator and the raise command. The raise command survives because
  // the window owns it, not the menu, and it is put back further down.
  f->interruptMenu->clear();
  f->selectedInterrupt = -1;
  TargetInterface *t = f->target;
  bool raises = false;
  try {
    raises = t && t->isConnected() && (t->flags() & raisesInterrupts);
    const int count = raises ? t->interruptSourceCount() : 0;
    for (int index = 0; index < count; ++index) {
      int number = 0;
      QString name, label;
      if (!t->interruptSourceName(index, number, name, label))
        continue;
      auto *action = new QAction(name, f->interruptGroup);
      action->setCheckable(true);
      // The target's own index, not the place in the menu, because sources without a name are
      // skipped. If only sources 0 and 2 have names, the two entries carry 0 and 2.
      action->setData(index);
      action->setStatusTip(tr("Raise %1 Interrupt").arg(name));
      if (!label.isEmpty() && label != name)
        action->setToolTip(label);
      connect(action, &QAction::toggled, this, &TolmWindow::interruptSourceToggled);
      f->interruptMenu->addAction(action);
      // Has to come before setChecked: that calls interruptSourceToggled at once, which ignores an
      // action not yet in this list, and selectedInterrupt would stay -1.
      f->interruptActions << action;
      if (f->interruptActions.size() == 1)
        action->setChecked(true);
    }
  } catch (const HException &) {
    // Entries made before the failure stay in the list, but with raises false the submenu is
    // hidden below.
    raises = false;
  }
  // In an empty menu value(0) is null, and insertAction with null appends, so the raise command
  // comes first with or without sources.
  f->interruptMenu->insertAction(f->interruptMenu->actions().value(0), f->raiseInterrupt);
  if (!f->interruptActions.isEmpty())
    f->interruptMenu->insertSeparator(f->interruptActions.first());
  // The submenu sits in the Debug menu once there is one.
  if (auto *debug = findDebugMenu(this))
    if (!debug->actions().contains(f->interruptMenu->menuAction())) {
      debug->addSeparator();
      debug->addMenu(f->interruptMenu);
    }
  f->interruptMenu->menuAction()->setVisible(raises && !f->interruptActions.isEmpty());
  if (auto *debug = findDebugMenu(this))
    for (const char *name : {"DebugEnableInterrupts", "DebugDisableInterrupts"})
      if (QAction *a = findChild<QAction *>(QString::fromLatin1(name)); a && !debug->actions().contains(a))
        debug->addAction(a);
  updateInterruptActions();
}

void TolmWindow::updateInterruptActions()
{
  DebugFields *f = debugFields();
  if (!f->raiseInterrupt)
    return;
  TargetInterface *t = f->target;
  const bool debugging = state() == Running || state() == Stopped;
  f->raiseInterrupt->setEnabled(debugging && t && t->isConnected() && (t->flags() & raisesInterrupts) &&
                                f->selectedInterrupt >= 0);
  // The switch while stopped (not while stepping repeatedly), showing the
  // debugger's setting.
  SymbolicDebuggerInterface *d = state() == Stopped && !autoStepping_ ? currentDebugger() : nullptr;
  bool control = false, enabled = true;
  try {
    // Without control interruptsEnabled is not asked, and enabled just stays true. If either call
    // throws, control is false and both entries are greyed.
    control = d && d->canControlInterrupts();
    enabled = !control || d->interruptsEnabled();
  } catch (const HException &) {
    control = false;
  }
  // Not blocked: the exclusive group follows the checked entry, which is
  // set first.
  QAction *on = findChild<QAction *>(QStringLiteral("DebugEnableInterrupts"));
  QAction *off = findChild<QAction *>(QStringLiteral("DebugDisableInterrupts"));
  if (!on || !off)
    return;
  on->setEnabled(control);
  off->setEnabled(control);
  QAction *checked = enabled ? on : off;
  QAction *other = enabled ? off : on;
  // With control, checking one entry makes the group uncheck the other, and the toggled handler
  // finds the debugger's setting already equal and writes nothing. Without control both entries
  // end up unchecked, so neither setting is shown as the current one.
  checked->setChecked(control);
  other->setChecked(false);
}

// Relies on sender(), so it works only as a slot: called directly it finds no action and returns.
// The entry being unchecked is ignored, as the newly checked one reports itself.
void TolmWindow::interruptSourceToggled(bool on)
{
  auto *action = qobject_cast<QAction *>(sender());
  DebugFields *f = debugFields();
  if (!on || !action || !f->interruptActions.contains(action))
    return;
  f->selectedInterrupt = action->data().toInt();
  f->raiseInterrupt->setText(tr("Raise %1").arg(action->text()));
  updateInterruptActions();
}

// Tests connection, selection and state again, because the action's enabled state is only as
// recent as the last updateInterruptActions.
void TolmWindow::interruptPressed()
{
  DebugFields *f = debugFields();
  TargetInterface *t = f->target;
  if (!t || !t->isConnected() || f->selectedInterrupt < 0 || (state() != Running && state() != Stopped))
    return;
  try {
    t->raiseInterrupt(f->selectedInterrupt);
  } catch (const HException &e) {
    displayError(QString::fromUtf8(e.text()));
  }
}
