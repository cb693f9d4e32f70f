#pragma once
// What the frame's two action classes (TolmAction and FluentAction) share:
// their shortcut list, the upkeep of the tool buttons they made and the
// enable notification that fires once per real change.

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QToolButton>

namespace ActionButtons {

// The accelerator, then the alternate one when it differs; the enabled
// state is kept (setting shortcuts must not enable a disabled action).
void setShortcuts(QAction *action, const QKeySequence &accel, const QKeySequence &alternate);

// The enabled, checkable and checked states, the icon and the tip of each
// button; a button without a tip of the action's shows the label.
void updateStates(const QAction *action, const QList<QToolButton *> &buttons, const QString &label);

// Drops a destroyed button from the list.
void forget(QList<QToolButton *> &buttons, QObject *object);

} // namespace ActionButtons
