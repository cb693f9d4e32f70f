/*
 * Keeps one command in step across menus, shortcuts and the icon buttons it creates in ribbon
 * panels. The state lives in the QAction; changes reach the buttons through updateToolButtons, and
 * a button's clicks and toggles come back through activate and toolToggled. The button label and
 * the menu text are held separately, with the label standing in while no menu text is set. Panels
 * own the buttons, so buttons_ is only a list of live ones and each leaves it when destroyed.
 */
#include "FluentAction.h"

#include "ActionButtons.h"

#include "FluentRibbon.h"
#include "TolmAction.h"

#include <QToolButton>

namespace {

int nextFluentAccelId()
{
  // Counting starts at 1, which leaves 0 to mean that an action has no alternate shortcut.
  static int id = 0;
  return ++id;
}

} // namespace

FluentAction::FluentAction(const QString &text, const QString &menuText, const QKeySequence &accel,
                           const QKeySequence &altAccel, QObject *parent, const QString &name, bool toggle)
  : QAction(parent)
{
  setObjectName(name);
  init(toggle);
  setText(text);
  setMenuText(menuText);
  setAccel(accel);
  if (!altAccel.isEmpty())
    setAlternateAccel(altAccel);
}

FluentAction::FluentAction(const QString &text, const QString &menuText, const QKeySequence &accel, QObject *parent,
                           const QString &name, bool toggle)
  : FluentAction(text, menuText, accel, QKeySequence(), parent, name, toggle)
{
}

FluentAction::FluentAction(const QString &text, const QIcon &icon, const QString &menuText,
                           const QKeySequence &accel, const QKeySequence &altAccel, QObject *parent,
                           const QString &name, bool toggle)
  : FluentAction(text, menuText, accel, altAccel, parent, name, toggle)
{
  setIconSet(icon);
}

FluentAction::FluentAction(const QString &text, const QIcon &icon, const QString &menuText,
                           const QKeySequence &accel, QObject *parent, const QString &name, bool toggle)
  : FluentAction(text, menuText, accel, QKeySequence(), parent, name, toggle)
{
  setIconSet(icon);
}

FluentAction::FluentAction(QObject *parent, const QString &name, bool toggle) : QAction(parent)
{
  setObjectName(name);
  init(toggle);
}

FluentAction::FluentAction(const QIcon &icon, QObject *parent, const QString &name, bool toggle) : QAction(parent)
{
  setObjectName(name);
  init(toggle);
  setIconSet(icon);
}

FluentAction::~FluentAction()
{
  // The buttons belong to their panels and may outlive the action.
  for (QToolButton *button : buttons_)
    disconnect(button, nullptr, this, nullptr);
}

void FluentAction::init(bool toggle)
{
  setCheckable(toggle);
  lastEnabled_ = isEnabled();
  connect(this, &QAction::triggered, this, &FluentAction::activated);
  // Listening to the signal also catches changes made through a plain QAction pointer, where the
  // setEnabled of this class is bypassed. lastEnabled_ lets enableChanged go out only on a real
  // change.
  connect(this, &QAction::enabledChanged, this, [this](bool on) {
    if (on == lastEnabled_)
      return;
    lastEnabled_ = on;
    updateToolButtons();
    emit enableChanged();
  });
  connect(this, &QAction::toggled, this, [this](bool) { updateToolButtons(); });
}

void FluentAction::setText(const QString &text)
{
  label_ = text;
  setIconText(TolmAction::buttonLabel(text));
  // A menu text set earlier keeps priority; the label becomes the menu text only while the
  // template is null.
  if (template_.isNull())
    QAction::setText(text);
}

void FluentAction::setMenuText(const QString &text)
{
  // A null text returns the menu to the label, whereas an empty but non-null one counts as a menu
  // text of its own.
  template_ = text;
  if (text.isNull()) {
    QAction::setText(label_);
    return;
  }
  QAction::setText(TolmAction::expandMenuText(text, argument_));
}

void FluentAction::setMenuTextArgument(const QString &argument)
{
  // The argument is remembered, so a template set later is expanded with it too.
  argument_ = argument;
  QAction::setText(TolmAction::expandMenuText(template_.isNull() ? label_ : template_, argument));
}

void FluentAction::setIconSet(const QIcon &icon)
{
  QAction::setIcon(icon);
  updateToolButtons();
}

void FluentAction::setToolTip(const QString &tip)
{
  // QAction::setToolTip is not virtual and no signal for it is connected here, so call this
  // through a FluentAction to refresh the buttons at once.
  QAction::setToolTip(tip);
  updateToolButtons();
}

void FluentAction::setAccel(const QKeySequence &key)
{
  accel_ = key;
  applyShortcuts();
}

void FluentAction::setAlternateAccel(const QKeySequence &key)
{
  altAccel_ = key;
  // Each non-empty key takes a fresh number, even if the same key is set again; clearing it resets
  // the number to 0.
  altId_ = key.isEmpty() ? 0 : nextFluentAccelId();
  applyShortcuts();
}

void FluentAction::applyShortcuts() { ActionButtons::setShortcuts(this, accel_, altAccel_); }

void FluentAction::setOn(bool on)
{
  // This also ends the round trip of a toggle: the button changes the action, the action updates
  // its buttons, and any repeated call finds the state already equal.
  if (isChecked() == on)
    return;
  setChecked(on);
  updateToolButtons();
}

void FluentAction::setEnabled(bool on)
{
  if (on == isEnabled())
    return;
  QAction::setEnabled(on);
}

void FluentAction::activate()
{
  if (!isEnabled())
    return;
  // Toggle actions are left alone here, as their state changes through setOn; plain ones emit
  // triggered, which init forwards as activated.
  if (!isCheckable())
    trigger();
}

void FluentAction::toolToggled(bool on)
{
  if (isCheckable())
    setOn(on);
}

// By the time destroyed is emitted the object is no longer a QToolButton, so it serves only to
// find the list entry.
void FluentAction::objectDestroyed(QObject *object) { ActionButtons::forget(buttons_, object); }

void FluentAction::updateToolButtons() { ActionButtons::updateStates(this, buttons_, label_); }

bool FluentAction::addTo(QWidget *container)
{
  if (!container)
    return false;
  auto *panel = qobject_cast<FluentPanel *>(container);
  if (!panel) {
    container->addAction(this);
    return true;
  }
  // The button is kept in step by updateToolButtons; a click activates the
  // action, a toggle button toggles it.
  auto *button = new QToolButton(panel);
  button->setObjectName(QStringLiteral("ToolButton-") + objectName());
  button->setFixedSize(22, 22);
  button->setAutoRaise(true);
  button->setText(TolmAction::buttonLabel(label_));
  connect(button, &QObject::destroyed, this, &FluentAction::objectDestroyed);
  connect(button, &QToolButton::clicked, this, [this] {
    // A toggle button emits both clicked and toggled; skipping the click here leaves the change to
    // toolToggled alone.
    if (!isCheckable())
      activate();
  });
  connect(button, &QToolButton::toggled, this, &FluentAction::toolToggled);
  panel->addButton(button);
  // The button must be in the list before updateToolButtons runs, since that call gives it its
  // icon, tip and state.
  buttons_.append(button);
  updateToolButtons();
  return true;
}
