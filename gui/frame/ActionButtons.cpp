/*
 * Applies an action's shortcuts and copies its state to the tool buttons made for it, whose list
 * the caller owns and passes in.
 */
#include "ActionButtons.h"

#include <QSignalBlocker>

namespace ActionButtons {

void setShortcuts(QAction *action, const QKeySequence &accel, const QKeySequence &alternate)
{
  const bool enabled = action->isEnabled();
  QList<QKeySequence> keys;
  if (!accel.isEmpty())
    keys.append(accel);
  if (!alternate.isEmpty() && alternate != accel)
    keys.append(alternate);
  action->setShortcuts(keys);
  if (action->isEnabled() != enabled)
    action->setEnabled(enabled);
}

void updateStates(const QAction *action, const QList<QToolButton *> &buttons, const QString &label)
{
  const QString tip = action->toolTip();
  for (QToolButton *button : buttons) {
    // setChecked() would otherwise emit toggled() and look like a click by the user.
    const QSignalBlocker block(button);
    button->setEnabled(action->isEnabled());
    button->setCheckable(action->isCheckable());
    if (action->isCheckable())
      button->setChecked(action->isChecked());
    button->setIcon(action->icon());
    button->setToolTip(tip.isEmpty() ? QString(label).remove(QLatin1Char('&')) : tip);
  }
}

void forget(QList<QToolButton *> &buttons, QObject *object)
{
  // Runs backwards so that removals do not shift entries still to be visited; only addresses are
  // compared, as the object may be half destroyed.
  for (int i = int(buttons.size()) - 1; i >= 0; --i)
    if (static_cast<QObject *>(buttons[i]) == object)
      buttons.removeAt(i);
}

} // namespace ActionButtons
