#include "TolmAction.h"

#include "ActionButtons.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "FluentRibbon.h"
#include "GUIBuilder.h"
#include "TolmPopupMenu.h"
#include "TolmToolButton.h"
#include "WidgetStrip.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFile>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QWidgetAction>

namespace {

const QChar kBadgeMark(0x21e5);

QString baseName(const QString &name)
{
  const int colon = name.indexOf(QLatin1Char(':'));
  return colon < 0 ? name : name.left(colon);
}

QIcon builtInIcon(const QString &name)
{
  const QString path = QStringLiteral(":/icons/actions/%1.png").arg(name);
  if (QFile::exists(path))
    return QIcon(path);
  return QIcon();
}

QList<TolmAction *> &badgeList()
{
  static QList<TolmAction *> list;
  return list;
}

QList<TolmAction *> &allActions()
{
  static QList<TolmAction *> list;
  return list;
}

// The actions whose menu text got a hint, and whether hints are on.
QList<QPointer<TolmAction>> &hintedActions()
{
  static QList<QPointer<TolmAction>> list;
  return list;
}
bool hintsOn = false;

int nextAccelId()
{
  static int id = 0;
  return ++id;
}

bool isMacStyle(const QWidget *widget)
{
  return widget && widget->style() && widget->style()->inherits("TolmMacStyle");
}

// Places a button in a tool bar, widget strip or any widget with a layout.
void placeButton(QWidget *target, QToolButton *button)
{
  if (auto *bar = qobject_cast<QToolBar *>(target))
    bar->addWidget(button);
  else if (auto *strip = qobject_cast<WidgetStrip *>(target))
    strip->addWidget(button, 0);
  else if (target->layout())
    target->layout()->addWidget(button);
  button->show();
}

} // namespace

// The label of a big ribbon button: without a trailing ellipsis, and on
// two lines (at the last space that lets the first fit) when too wide.
QString TolmAction::buttonLabel(const QString &label)
{
  // A button's mnemonic would take the menu bar's Alt key: the marks go,
  // a doubled one stays a literal "&".
  QString out;
  out.reserve(label.size());
  for (int i = 0; i < label.size(); ++i) {
    if (label[i] != QLatin1Char('&'))
      out += label[i];
    else if (i + 1 < label.size() && label[i + 1] == QLatin1Char('&'))
      out += QStringLiteral("&&"), ++i;
  }
  return out;
}

QString TolmAction::largeLabel(const QString &label, const QFontMetrics &metrics, int width)
{
  QString text = label;
  text.remove(QLatin1Char('&'));
  if (text.endsWith(QLatin1String("...")))
    text.chop(3);
  if (metrics.horizontalAdvance(text) <= width)
    return text;
  for (int at = int(text.lastIndexOf(QLatin1Char(' '))); at > 0; at = int(text.lastIndexOf(QLatin1Char(' '), at - 1)))
    if (metrics.horizontalAdvance(text.left(at)) <= width)
      return text.left(at) + QLatin1Char('\n') + text.mid(at + 1);
  return text;
}

namespace {

QKeySequence keyOf(const QString &text)
{
  return QKeySequence::fromString(text, QKeySequence::PortableText);
}

} // namespace

// ---------------------------------------------------------------- TolmAction

TolmAction::TolmAction(const QString &text, const QString &menuText, const QKeySequence &accel,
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

TolmAction::TolmAction(const QString &text, const QString &menuText, const QKeySequence &accel, QObject *parent,
                       const QString &name, bool toggle)
  : QAction(parent)
{
  setObjectName(name);
  init(toggle);
  setText(text);
  setMenuText(menuText);
  setAccel(accel);
}

TolmAction::TolmAction(const QString &text, const QIcon &icon, const QString &menuText, const QKeySequence &accel,
                       const QKeySequence &altAccel, QObject *parent, const QString &name, bool toggle)
  : TolmAction(text, menuText, accel, altAccel, parent, name, toggle)
{
  setIconSet(icon);
}

TolmAction::TolmAction(const QString &text, const QIcon &icon, const QString &menuText, const QKeySequence &accel,
                       QObject *parent, const QString &name, bool toggle)
  : TolmAction(text, menuText, accel, parent, name, toggle)
{
  setIconSet(icon);
}

TolmAction::TolmAction(const QIcon &icon, QObject *parent, const QString &name, bool toggle) : QAction(parent)
{
  setObjectName(name);
  init(toggle);
  setIconSet(icon);
  loadTexts(name);
}

TolmAction::TolmAction(QObject *parent, const QString &name, bool toggle) : QAction(parent)
{
  setObjectName(name);
  init(toggle);
  // The least form kept its picture by name under the built-in icons.
  const QIcon icon = builtInIcon(baseName(name));
  if (!icon.isNull())
    setIconSet(icon);
  loadTexts(name);
}

void TolmAction::init(bool toggle)
{
  setCheckable(toggle);
  lastEnabled_ = isEnabled();
  connect(this, &QAction::triggered, this, &TolmAction::activated);
  connect(this, &QAction::enabledChanged, this, [this](bool on) {
    if (on == lastEnabled_)
      return;
    lastEnabled_ = on;
    updateToolButtons();
    emit enableChanged();
  });
  connect(this, &QAction::toggled, this, [this](bool) { updateToolButtons(); });
  GUIBuilder::registerObject(this);
  allActions().append(this);
}

TolmAction::~TolmAction()
{
  badgeList().removeAll(this);
  allActions().removeAll(this);
  // The buttons belong to their containers and may outlive the action.
  for (QToolButton *button : buttons_)
    disconnect(button, nullptr, this, nullptr);
}

QList<TolmAction *> TolmAction::badgeActions() { return badgeList(); }

void TolmAction::setShortcutHints(bool on)
{
  if (on == hintsOn)
    return;
  hintsOn = on;
  if (on) {
    for (TolmAction *action : allActions()) {
      // A text with a badge keeps it: it has no room for a hint.
      if (action->accel_.isEmpty() || action->QAction::text().contains(kBadgeMark))
        continue;
      action->QAction::setText(action->QAction::text() + kBadgeMark +
                               action->accel_.toString(QKeySequence::NativeText));
      hintedActions().append(action);
    }
    return;
  }
  for (const QPointer<TolmAction> &action : hintedActions()) {
    if (!action)
      continue;
    const QString text = action->QAction::text();
    const int mark = int(text.indexOf(kBadgeMark));
    if (mark >= 0)
      action->QAction::setText(text.left(mark));
  }
  hintedActions().clear();
}

bool TolmAction::shortcutHintsShown() { return hintsOn; }

namespace {
const bool shortcutHintsInstalled = (TolmPopupMenu::setShortcutHintSwitch(&TolmAction::setShortcutHints), true);
}

void TolmAction::loadTexts(const QString &name)
{
  if (name.isEmpty())
    return;
  GUIBuilder *builder = GUIBuilder::instance();
  const QString key = baseName(name);
  auto text = [builder, &key](const char *suffix) {
    return builder ? builder->text(key + QLatin1String(suffix)) : QString();
  };
  setText(text(".text"));
  setMenuText(text(".menu"));
  setBadge(text(".badge"));
  const QString status = text(".status");
  const QString tip = text(".tip");
  if (!status.isEmpty()) {
    setToolTip(tip);
    setStatusTip(status);
  } else {
    setStatusTip(tip);
  }
  const QString keyText = text(".key");
  if (!keyText.isNull()) {
    const QKeySequence key = keyOf(keyText);
    const bool meta = !key.isEmpty() && (key[0].keyboardModifiers() & Qt::MetaModifier);
    if (!meta)
      setAccel(key);
  }
  const QString alt = text(".alt");
  if (!alt.isNull())
    setAlternateAccel(keyOf(alt));
}

void TolmAction::setText(const QString &text)
{
  label_ = text;
  setIconText(buttonLabel(text));
  // With no menu text the label shows in menus as well.
  if (template_.isNull())
    QAction::setText(text);
  updateToolButtons();
}

QString TolmAction::expandMenuText(const QString &templ, const QString &argument)
{
  if (!templ.contains(QLatin1String("%1")))
    return templ;
  return templ.arg(argument.isEmpty() ? argument : QLatin1Char(' ') + argument);
}

void TolmAction::setMenuText(const QString &text)
{
  template_ = text;
  if (text.isNull()) {
    QAction::setText(label_);
    return;
  }
  if (!text.contains(QLatin1String("%1"))) {
    QAction::setText(text);
    return;
  }
  QString escaped = argument_;
  escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
  const QString expanded = expandMenuText(text, escaped);
  if (expanded != QAction::text())
    QAction::setText(expanded);
}

void TolmAction::setMenuTextArgument(const QString &argument)
{
  argument_ = argument;
  QString escaped = argument;
  escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
  QAction::setText(expandMenuText(template_.isNull() ? label_ : template_, escaped));
}

void TolmAction::setIconSet(const QIcon &icon)
{
  QAction::setIcon(icon);
  updateToolButtons();
}

void TolmAction::setToolTip(const QString &tip)
{
  QAction::setToolTip(tip);
  updateToolButtons();
}

void TolmAction::setAccel(const QKeySequence &key)
{
  accel_ = key;
  applyShortcuts();
}

void TolmAction::setAlternateAccel(const QKeySequence &key)
{
  // One second shortcut per action: a new one replaces the old.
  altAccel_ = key;
  altId_ = key.isEmpty() ? 0 : nextAccelId();
  applyShortcuts();
}

void TolmAction::applyShortcuts() { ActionButtons::setShortcuts(this, accel_, altAccel_); }

void TolmAction::setBadge(const QString &badge)
{
  badge_ = badge;
  if (!badgeList().contains(this))
    badgeList().append(this);
  updateToolButtons();
  QString templ = template_;
  const int mark = templ.indexOf(kBadgeMark);
  if (mark >= 0)
    templ.truncate(mark);
  if (!badge.isEmpty())
    templ += kBadgeMark + badge;
  if (templ.isEmpty() && template_.isNull())
    return;
  setMenuText(templ);
}

void TolmAction::setOn(bool on)
{
  if (isChecked() == on)
    return;
  setChecked(on);
  updateToolButtons();
}

void TolmAction::setEnabled(bool on)
{
  if (on == isEnabled())
    return;
  QAction::setEnabled(on);
}

void TolmAction::activate()
{
  if (!isEnabled())
    return;
  if (focusDock_)
    focusHoldingDock(qobject_cast<QWidget *>(sender()));
  if (!isCheckable())
    trigger();
}

void TolmAction::toolToggled(bool on)
{
  if (isCheckable())
    setOn(on);
}

void TolmAction::objectDestroyed(QObject *object) { ActionButtons::forget(buttons_, object); }

void TolmAction::updateToolButtons()
{
  // The labels first: a new label may reset a button's tip.
  for (QToolButton *button : buttons_) {
    const QSignalBlocker block(button);
    if (button->property("tolmLargeLabel").toBool())
      button->setText(largeLabel(buttonLabel(label_), button->fontMetrics(), 56));
    else if (auto *tolm = qobject_cast<TolmToolButton *>(button))
      tolm->setTextLabel(buttonLabel(label_));
    else
      button->setText(buttonLabel(label_));
  }
  ActionButtons::updateStates(this, buttons_, label_);
}

void TolmAction::connectButton(QToolButton *button)
{
  // The button's default action keeps it in step and triggers the action
  // on a click (a toggle action toggles); a press first focuses the dock
  // window that holds the button when the action asks for it.
  button->setDefaultAction(this);
  connect(button, &QObject::destroyed, this, &TolmAction::objectDestroyed);
  connect(button, &QToolButton::pressed, this, [this, button] {
    if (focusDock_)
      focusHoldingDock(button);
  });
}

void TolmAction::focusHoldingDock(QWidget *widget)
{
  for (QWidget *w = widget; w; w = w->parentWidget()) {
    if (w->inherits("TolmDockWindow") || w->inherits("WindowGroup")) {
      w->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

void TolmAction::setUpButton(QToolButton *button, const QString &tip)
{
  connectButton(button);
  if (auto *tolm = qobject_cast<TolmToolButton *>(button))
    tolm->setTextLabel(buttonLabel(label_));
  button->setToolTip(tip.isEmpty() ? QString(label_).remove(QLatin1Char('&')) : tip);
  button->setAutoRaise(true);
}

void TolmAction::addedTo(QToolButton *, QWidget *) {}

TolmToolButton *TolmAction::createToolButton(QWidget *container, bool large)
{
  TolmToolButton *button = nullptr;
  if (auto *panel = qobject_cast<FluentPanel *>(container)) {
    button = new FluentToolButton(panel, objectName() + QStringLiteral("-button"));
    if (large) {
      button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
      button->setIconSize(QSize(32, 32));
      button->setFixedSize(60, 80);
    } else {
      button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
      button->setFixedHeight(24);
    }
    setUpButton(button, QString(label_).remove(QLatin1Char('&')));
    if (large) {
      // The label under a big icon goes on two lines when it is too wide;
      // the button is kept in step by updateToolButtons, not by Qt.
      button->setDefaultAction(nullptr);
      button->removeAction(this); // else the button would offer it as a menu
      button->setProperty("tolmLargeLabel", true);
      button->setIcon(icon());
      button->setCheckable(isCheckable());
      button->setEnabled(isEnabled());
      connect(button, &QToolButton::clicked, this, &TolmAction::activate);
      connect(button, &QToolButton::toggled, this, &TolmAction::toolToggled);
      button->setText(largeLabel(buttonLabel(label_), button->fontMetrics(), 56));
    }
    panel->addButton(button);
  } else if (qobject_cast<WidgetStrip *>(container) || qobject_cast<QToolBar *>(container)) {
    button = new TolmToolButton(container, objectName() + QStringLiteral("-button"));
    button->setFixedHeight(24);
    button->setToolButtonStyle(large ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
    if (large)
      button->setMinimumHeight(24), button->setMaximumHeight(QWIDGETSIZE_MAX);
    setUpButton(button, QString(label_).remove(QLatin1Char('&')));
    if (shiftClick_) {
      button->setShiftClickable(true);
      if (auto *other = qobject_cast<TolmAction *>(shiftClick_.data()))
        connect(button, &TolmToolButton::shiftClicked, other, &TolmAction::activated);
      else if (auto *plain = qobject_cast<QAction *>(shiftClick_.data()))
        connect(button, &TolmToolButton::shiftClicked, plain, [plain] { emit plain->triggered(); });
    }
    placeButton(container, button);
  } else {
    addTo(container);
    return nullptr;
  }
  buttons_.append(button);
  addedTo(button, container);
  return button;
}

bool TolmAction::addTo(QWidget *container)
{
  if (!container)
    return false;
  if (auto *panel = qobject_cast<FluentPanel *>(container)) {
    auto *button = new QToolButton(panel);
    button->setObjectName(QStringLiteral("ToolButton-") + objectName());
    button->setFixedSize(22, 22);
    setUpButton(button, QString(label_).remove(QLatin1Char('&')));
    panel->addButton(button);
    buttons_.append(button);
    addedTo(button, panel);
    return true;
  }
  if (qobject_cast<WidgetStrip *>(container) || qobject_cast<QToolBar *>(container)) {
    if (!icon().isNull()) {
      createToolButton(container, false);
      return true;
    }
    auto *button = new TolmToolButton(container, QStringLiteral("ToolButton-") + objectName());
    int width = isMacStyle(container) ? 30 : 22;
    if (auto *dropdown = qobject_cast<DropdownAction *>(this); dropdown && dropdown->popupDelay() == 0)
      width += 10;
    button->setFixedSize(width, 22);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    setUpButton(button, QAction::toolTip());
    if (shiftClick_) {
      button->setShiftClickable(true);
      if (auto *other = qobject_cast<TolmAction *>(shiftClick_.data()))
        connect(button, &TolmToolButton::shiftClicked, other, &TolmAction::activated);
    }
    placeButton(container, button);
    buttons_.append(button);
    addedTo(button, container);
    return true;
  }
  if (auto *bar = qobject_cast<QMenuBar *>(container)) {
    auto *button = new QToolButton(bar);
    button->setFixedSize(22, 22);
    setUpButton(button, QString(label_).remove(QLatin1Char('&')));
    auto *holder = new QWidgetAction(bar);
    holder->setDefaultWidget(button);
    bar->addAction(holder);
    buttons_.append(button);
    addedTo(button, bar);
    return true;
  }
  container->addAction(this);
  return true;
}

// ------------------------------------------------------- DeferredTolmAction

#define DEFERRED_CONNECT connect(this, &TolmAction::activated, this, &DeferredTolmAction::onActivated)

DeferredTolmAction::DeferredTolmAction(const QString &text, const QString &menuText, const QKeySequence &accel,
                                       const QKeySequence &altAccel, QObject *parent, const QString &name,
                                       bool toggle)
  : TolmAction(text, menuText, accel, altAccel, parent, name, toggle)
{
  DEFERRED_CONNECT;
}

DeferredTolmAction::DeferredTolmAction(const QString &text, const QString &menuText, const QKeySequence &accel,
                                       QObject *parent, const QString &name, bool toggle)
  : TolmAction(text, menuText, accel, parent, name, toggle)
{
  DEFERRED_CONNECT;
}

DeferredTolmAction::DeferredTolmAction(const QString &text, const QIcon &icon, const QString &menuText,
                                       const QKeySequence &accel, const QKeySequence &altAccel, QObject *parent,
                                       const QString &name, bool toggle)
  : TolmAction(text, icon, menuText, accel, altAccel, parent, name, toggle)
{
  DEFERRED_CONNECT;
}

DeferredTolmAction::DeferredTolmAction(const QString &text, const QIcon &icon, const QString &menuText,
                                       const QKeySequence &accel, QObject *parent, const QString &name, bool toggle)
  : TolmAction(text, icon, menuText, accel, parent, name, toggle)
{
  DEFERRED_CONNECT;
}

DeferredTolmAction::DeferredTolmAction(const QIcon &icon, QObject *parent, const QString &name, bool toggle)
  : TolmAction(icon, parent, name, toggle)
{
  DEFERRED_CONNECT;
}

DeferredTolmAction::DeferredTolmAction(QObject *parent, const QString &name, bool toggle)
  : TolmAction(parent, name, toggle)
{
  DEFERRED_CONNECT;
}

#undef DEFERRED_CONNECT

void DeferredTolmAction::onActivated()
{
  if (QThread::currentThread()->loopLevel() < 2) {
    emit deferredActivated();
    return;
  }
  QTimer::singleShot(0, this, &DeferredTolmAction::onActivated);
}

// -------------------------------------------------------------- MultiAction

MultiAction::MultiAction(QObject *parent, const QString &name, TolmAction *first) : TolmAction(parent, name, false)
{
  connect(this, &TolmAction::activated, this, &MultiAction::activateSelected);
  if (first) {
    actions_.append(first);
    connect(first, &TolmAction::enableChanged, this, &MultiAction::actionEnableChanged);
    selectAction(first);
  }
}

MultiAction::MultiAction(QObject *parent, const QString &name) : TolmAction(parent, name, false)
{
  connect(this, &TolmAction::activated, this, &MultiAction::activateSelected);
}

void MultiAction::addAction(TolmAction *action)
{
  if (!action)
    return;
  actions_.append(action);
  connect(action, &TolmAction::enableChanged, this, &MultiAction::actionEnableChanged);
  updateSelection();
}

void MultiAction::setDefaultAction(TolmAction *action)
{
  default_ = action;
  updateSelection();
}

void MultiAction::updateSelection()
{
  for (const QPointer<TolmAction> &action : actions_) {
    if (action && action->isEnabled()) {
      selectAction(action);
      return;
    }
  }
  if (default_) {
    selectAction(default_);
    return;
  }
  for (const QPointer<TolmAction> &action : actions_) {
    if (action) {
      selectAction(action);
      return;
    }
  }
}

void MultiAction::selectAction(TolmAction *action)
{
  selected_ = action;
  setIconSet(action->icon());
  setText(action->labelText());
  setMenuText(action->menuText());
  setToolTip(action->QAction::toolTip());
  setStatusTip(action->statusTip());
  setWhatsThis(action->whatsThis());
  setAccel(action->shortcut());
  setEnabled(action->isEnabled());
}

void MultiAction::activateSelected()
{
  if (selected_ && selected_->isEnabled())
    selected_->trigger();
}

bool MultiAction::addTo(QWidget *container)
{
  if (!container)
    return false;
  if (qobject_cast<QMenu *>(container) || qobject_cast<QMenuBar *>(container)) {
    for (const auto &action : actions_)
      if (action)
        action->addTo(container);
    return true;
  }
  return TolmAction::addTo(container);
}

// ----------------------------------------------------------- DropdownAction

DropdownAction::DropdownAction(const QString &text, const QIcon &icon, const QString &menuText,
                               const QKeySequence &accel, QObject *parent, QMenu *popup, const QString &name,
                               bool toggle, int popupDelay)
  : TolmAction(text, icon, menuText, accel, parent, name, toggle), popupDelay_(popupDelay), popup_(popup)
{
}

DropdownAction::DropdownAction(QObject *parent, QMenu *popup, const QString &name, bool toggle, bool clickOpensPopup,
                               int popupDelay)
  : TolmAction(parent, name, toggle), clickOpens_(clickOpensPopup), popupDelay_(popupDelay), popup_(popup)
{
}

DropdownAction::DropdownAction(const QString &text, const QIcon &icon, const QString &menuText, QObject *parent,
                               QMenu *popup, const QString &name)
  : TolmAction(text, icon, menuText, QKeySequence(), parent, name, false), popup_(popup)
{
}

void DropdownAction::setPopup(QMenu *popup)
{
  popup_ = popup;
  for (const auto &button : dropdownButtons_)
    if (button)
      button->setMenu(popup);
}

void DropdownAction::setEnabled(bool on)
{
  QAction::setEnabled(on);
  for (const auto &button : dropdownButtons_)
    if (button)
      button->setEnabled(on);
}

bool DropdownAction::addTo(QWidget *container)
{
  if (auto *menu = qobject_cast<QMenu *>(container)) {
    if (popup_) {
      QAction *entry = menu->addMenu(popup_);
      entry->setText(menuText());
      entry->setIcon(QIcon());
    }
    return true;
  }
  return TolmAction::addTo(container);
}

void DropdownAction::addedTo(QToolButton *button, QWidget *)
{
  if (!button)
    return;
  button->setMenu(popup_);
  // A delay of 0 gives the button its own arrow that opens the popup at
  // once; else the popup opens after pressing and holding.
  button->setPopupMode(popupDelay_ == 0 ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
  dropdownButtons_.append(button);
  if (clickOpens_) {
    button->setPopupMode(QToolButton::InstantPopup);
    connect(button, &QToolButton::clicked, this, &DropdownAction::popupMenu);
  }
}

void DropdownAction::popupMenu()
{
  if (auto *button = qobject_cast<QToolButton *>(sender()))
    button->showMenu();
}

// ---------------------------------------------------------------------------

QString numberedMenuText(int index, const QString &text)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *value = settings ? settings->option(QStringLiteral("Environment/Number Menus")) : nullptr;
  if (index < 9 && value && value->toBool())
    return QStringLiteral("&%1 %2").arg(index + 1).arg(text);
  return text;
}
