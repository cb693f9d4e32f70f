#include "TolmAction.h"

#include "GUIBuilder.h"
#include "TolmPopupMenu.h"
#include "TolmToolButton.h"
#include "WidgetStrip.h"

#include <QFile>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

QString baseName(const QString &name)
{
  const int colon = name.indexOf(QLatin1Char(':'));
  return colon < 0 ? name : name.left(colon);
}

QIcon iconFor(const QString &name)
{
  const QString path = QStringLiteral(":/icons/actions/%1.png").arg(name);
  if (QFile::exists(path))
    return QIcon(path);
  return QIcon();
}

void placeButton(QWidget *target, QToolButton *button)
{
  if (auto *bar = qobject_cast<QToolBar *>(target))
    bar->addWidget(button);
  else if (auto *strip = qobject_cast<WidgetStrip *>(target))
    strip->addWidget(button);
  else if (target->layout())
    target->layout()->addWidget(button);
  button->show();
}

} // namespace

TolmAction::TolmAction(QObject *parent, const QString &name, bool toggle) : QAction(parent)
{
  setObjectName(name);
  setCheckable(toggle);
  setIcon(iconFor(baseName(name)));
  updateTexts();
  GUIBuilder::registerObject(this);
}

void TolmAction::updateTexts()
{
  GUIBuilder *builder = GUIBuilder::instance();
  if (!builder)
    return;
  const QString key = baseName(objectName());
  label_ = builder->text(key + QStringLiteral(".text"));
  QString menu = builder->text(key + QStringLiteral(".menu"));
  if (menu.isEmpty())
    menu = label_;
  setText(menu);
  setIconText(label_.isEmpty() ? menu : label_);
  setStatusTip(builder->text(key + QStringLiteral(".status")));
  const QString tip = builder->text(key + QStringLiteral(".tip"));
  setToolTip(tip.isEmpty() ? QString(label_).remove(QLatin1Char('&')) : tip);
  badge_ = builder->text(key + QStringLiteral(".badge"));
  QList<QKeySequence> keys;
  const QString primary = builder->text(key + QStringLiteral(".key"));
  const QString alternate = builder->text(key + QStringLiteral(".alt"));
  if (!primary.isEmpty())
    keys.append(QKeySequence(primary));
  if (!alternate.isEmpty())
    keys.append(QKeySequence(alternate));
  setShortcuts(keys);
}

void TolmAction::addTo(QWidget *target)
{
  if (!target)
    return;
  if (qobject_cast<QToolBar *>(target) || qobject_cast<WidgetStrip *>(target)) {
    createToolButton(target, false);
    return;
  }
  target->addAction(this);
}

TolmToolButton *TolmAction::createToolButton(QWidget *target, bool big)
{
  auto *button = new TolmToolButton(target, objectName() + QStringLiteral("-button"));
  button->setDefaultAction(this);
  button->setAutoRaise(true);
  if (big) {
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(24, 24));
  } else if (icon().isNull()) {
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  }
  placeButton(target, button);
  return button;
}

MultiAction::MultiAction(QObject *parent, const QString &name) : TolmAction(parent, name) {}

void MultiAction::addAction(TolmAction *action)
{
  if (action)
    actions_.append(action);
}

void MultiAction::setDefaultAction(TolmAction *action)
{
  default_ = action;
  if (action) {
    setText(action->text());
    setIcon(action->icon());
    setToolTip(action->toolTip());
  }
}

void MultiAction::addTo(QWidget *target)
{
  if (!target)
    return;
  if (qobject_cast<QMenu *>(target) || qobject_cast<QMenuBar *>(target)) {
    for (const auto &action : actions_)
      if (action)
        action->addTo(target);
    return;
  }
  // One button: the default action on a click, every action on its arrow.
  auto *button = new TolmToolButton(target, objectName() + QStringLiteral("-button"));
  auto *menu = new TolmPopupMenu(button);
  for (const auto &action : actions_)
    if (action)
      menu->addAction(action);
  button->setMenu(menu);
  button->setPopupMode(QToolButton::MenuButtonPopup);
  button->setAutoRaise(true);
  if (default_)
    button->setDefaultAction(default_);
  else if (!actions_.isEmpty() && actions_.first())
    button->setDefaultAction(actions_.first());
  placeButton(target, button);
}

DropdownAction::DropdownAction(const QString &text, const QIcon &icon, const QString &menuText, QObject *parent,
                               QMenu *popup, const QString &name)
  : QAction(icon, menuText.isEmpty() ? text : menuText, parent), popup_(popup)
{
  setObjectName(name);
  setIconText(text);
}

void DropdownAction::addTo(QWidget *target)
{
  if (!target)
    return;
  if (!qobject_cast<QToolBar *>(target) && !qobject_cast<WidgetStrip *>(target)) {
    target->addAction(this);
    return;
  }
  auto *button = new TolmToolButton(target, objectName().isEmpty() ? QString() : objectName() + QStringLiteral("-button"));
  button->setDefaultAction(this);
  button->setAutoRaise(true);
  if (icon().isNull())
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  if (popup_) {
    button->setMenu(popup_);
    button->setPopupMode(clickOpens_ ? QToolButton::InstantPopup : QToolButton::MenuButtonPopup);
  }
  placeButton(target, button);
}

