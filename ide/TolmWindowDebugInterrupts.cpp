// Raising the connected target's interrupts: one checkable entry per
// interrupt source the target names, in the Debug menu's "Raise Interrupt"
// submenu; the raise command raises the chosen one.
#include "TolmWindow.h"

#include "GUIBuilder.h"
#include "HException.h"
#include "TargetInterface.h"
#include "TolmDebugSession.h"

#include <QActionGroup>
#include <QMenu>

namespace {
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
}

void TolmWindow::refreshInterrupts()
{
  DebugFields *f = debugFields();
  if (!f->interruptMenu)
    return;
  for (QAction *a : f->interruptActions)
    delete a;
  f->interruptActions.clear();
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
      action->setData(index);
      action->setStatusTip(tr("Raise %1 Interrupt").arg(name));
      if (!label.isEmpty() && label != name)
        action->setToolTip(label);
      connect(action, &QAction::toggled, this, &TolmWindow::interruptSourceToggled);
      f->interruptMenu->addAction(action);
      f->interruptActions << action;
      if (f->interruptActions.size() == 1)
        action->setChecked(true);
    }
  } catch (const HException &) {
    raises = false;
  }
  f->interruptMenu->insertAction(f->interruptMenu->actions().value(0), f->raiseInterrupt);
  if (!f->interruptActions.isEmpty())
    f->interruptMenu->insertSeparator(f->interruptActions.first());
  // The submenu sits in the Debug menu once there is one.
  if (auto *debug = qobject_cast<QMenu *>(GUIBuilder::findObject(QStringLiteral("DebugMenu"))))
    if (!debug->actions().contains(f->interruptMenu->menuAction())) {
      debug->addSeparator();
      debug->addMenu(f->interruptMenu);
    }
  f->interruptMenu->menuAction()->setVisible(raises && !f->interruptActions.isEmpty());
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
}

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
