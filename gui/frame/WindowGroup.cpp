#include "WindowGroup.h"

#include "EnvironmentPropertyValue.h"
#include "TolmDockWindow.h"
#include "TolmListView.h"
#include "TolmToolButton.h"
#include "WidgetStrip.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
QList<WindowGroup *> &groups()
{
  static QList<WindowGroup *> list;
  return list;
}
QMap<QString, WindowGroup *> &byName()
{
  static QMap<QString, WindowGroup *> map;
  return map;
}
bool restoring = false;
QString &perspectiveName()
{
  static QString name = QStringLiteral("Standard");
  return name;
}
QList<QPointer<TolmDockWindow>> &dockWindows()
{
  static QList<QPointer<TolmDockWindow>> list;
  return list;
}
} // namespace

WindowGroup::WindowGroup(QWidget *parent, const QString &name, const QString &caption) : TolmFrame(parent, name)
{
  setWindowTitle(caption);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  heading_ = new QFrame(this);
  heading_->setObjectName(QStringLiteral("DockHeading"));
  auto *headingLayout = new QHBoxLayout(heading_);
  headingLayout->setContentsMargins(2, 1, 2, 1);
  headingLayout->setSpacing(2);
  singleButton_ = new TolmToolButton(heading_);
  singleButton_->setTextLabel(QStringLiteral("Empty Dock"));
  singleButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  singleButton_->setAutoRaise(true);
  headingLayout->addWidget(singleButton_);
  buttonStrip_ = new WidgetStrip(heading_);
  buttonStrip_->setFrameStyle(QFrame::NoFrame);
  headingLayout->addWidget(buttonStrip_, 100);
  layout->addWidget(heading_);
  windowStack_ = new QStackedWidget(this);
  dockHereList_ = new TolmListView(windowStack_);
  dockHereList_->setEmptyText(QStringLiteral("Dock Here"));
  dockHereList_->setMinimumHeight(150);
  dockHereList_->header()->hide();
  windowStack_->addWidget(dockHereList_);
  layout->addWidget(windowStack_, 100);
  groups().append(this);
  byName().insert(name, this);
  hide();
}

WindowGroup::~WindowGroup()
{
  groups().removeAll(this);
  if (byName().value(objectName()) == this)
    byName().remove(objectName());
}

QList<WindowGroup *> WindowGroup::allGroups() { return groups(); }

WindowGroup *WindowGroup::group(const QString &name) { return byName().value(name); }

WindowGroup *WindowGroup::groupOf(const QWidget *widget)
{
  for (QObject *o = widget ? widget->parent() : nullptr; o; o = o->parent())
    if (o->inherits("WindowGroup"))
      return static_cast<WindowGroup *>(o);
  return nullptr;
}

bool WindowGroup::isRestoringPerspective() { return restoring; }

void WindowGroup::setCurrentPerspective(const QString &perspective) { perspectiveName() = perspective; }

QString WindowGroup::currentPerspective() { return perspectiveName(); }

void WindowGroup::setDockWindows(const QList<TolmDockWindow *> &windows)
{
  dockWindows().clear();
  for (TolmDockWindow *w : windows)
    dockWindows().append(w);
}

QWidget *WindowGroup::currentWindow() const
{
  QWidget *w = windowStack_->currentWidget();
  return w == dockHereList_ ? nullptr : w;
}

void WindowGroup::writeState(QWidget *window, int index)
{
  if (restoring)
    return;
  if (auto *dock = qobject_cast<TolmDockWindow *>(window))
    dockWindowState(currentPerspective(), dock)->setValue(index);
}

void WindowGroup::addWindow(QWidget *window, int state)
{
  if (!window)
    return;
  WindowGroup *holder = groupOf(window);
  if (holder == this) {
    setWindowState(window, state);
    return;
  }
  if (holder)
    holder->removeWindow(window);
  window->hide();
  windowStack_->addWidget(window);
  windows_.removeAll(window);
  windows_.append(window);
  setWindowState(window, state);
  if (auto *dock = qobject_cast<TolmDockWindow *>(window); dock && !restoring)
    dockSiteHost(currentPerspective(), dock)->setValue(objectName());
}

void WindowGroup::removeWindow(QWidget *window)
{
  setWindowState(window, Hidden);
  windows_.removeAll(window);
  recentWindows_.removeAll(window);
  windowStack_->removeWidget(window);
}

void WindowGroup::setWindowState(QWidget *window, int state)
{
  if (!windows_.contains(window)) {
    windowStack_->setCurrentWidget(window);
    return;
  }
  writeState(window, state == Focused ? 2 : state);
  if (state == Hidden) {
    shownWindows_.removeAll(window);
    recentWindows_.removeAll(window);
    window->hide();
    if (TolmToolButton *button = buttons_.take(window)) {
      button->hide();
      button->deleteLater();
    }
    if (!recentWindows_.isEmpty())
      setWindowState(recentWindows_.first(), Current);
    updateEmptyState();
    return;
  }
  const int n = windowCount();
  const bool becomesCurrent = n == 0 || state >= Current;
  if (n == 0)
    state = Current;
  if (!shownWindows_.contains(window)) {
    shownWindows_.append(window);
    if (becomesCurrent) {
      recentWindows_.removeAll(window);
      recentWindows_.prepend(window);
    } else if (!recentWindows_.contains(window)) {
      recentWindows_.append(window);
    }
    auto *button = new TolmToolButton(buttonStrip_);
    button->setAutoRaise(true);
    button->setCheckable(true);
    const QString caption = window->windowTitle();
    button->setTextLabel(caption);
    button->setToolTip(caption);
    if (!window->windowIcon().isNull()) {
      button->setIcon(window->windowIcon());
      button->setToolButtonStyle(Qt::ToolButtonIconOnly);
      button->setFixedSize(20, 20);
    } else {
      // No picture: the button shows the caption.
      button->setToolButtonStyle(Qt::ToolButtonTextOnly);
      button->setFixedHeight(20);
    }
    connect(button, &QToolButton::toggled, this, &WindowGroup::buttonToggled);
    buttonStrip_->addWidget(button);
    button->show();
    buttons_.insert(window, button);
  } else if (becomesCurrent) {
    recentWindows_.removeAll(window);
    recentWindows_.prepend(window);
  }
  if (becomesCurrent) {
    for (auto it = buttons_.begin(); it != buttons_.end(); ++it) {
      const QSignalBlocker block(it.value());
      it.value()->setChecked(it.key() == window);
      if (!restoring)
        if (auto *dock = qobject_cast<TolmDockWindow *>(it.key()))
          dockWindowState(currentPerspective(), dock)->setValue(it.key() == window ? 2 : 1);
    }
    singleButton_->setTextLabel(window->windowTitle());
    window->show();
    windowStack_->setCurrentWidget(window);
    if (state == Focused)
      window->setFocus(Qt::OtherFocusReason);
  }
  updateEmptyState();
}

void WindowGroup::buttonToggled(bool on)
{
  auto *button = qobject_cast<TolmToolButton *>(sender());
  if (!button)
    return;
  QWidget *window = buttons_.key(button);
  if (!window)
    return;
  if (on)
    setWindowState(window, Current);
  else {
    const QSignalBlocker block(button);
    button->setChecked(true); // the current window stays current
  }
}

void WindowGroup::restorePerspective(const QString &perspective)
{
  restoring = true;
  for (const QPointer<TolmDockWindow> &dock : dockWindows()) {
    if (!dock || dockSiteHost(perspective, dock)->propertyValue() != objectName())
      continue;
    addWindow(dock, dockWindowState(perspective, dock)->intValue());
  }
  restoring = false;
}

void WindowGroup::updateEmptyState()
{
  if (windowCount() > 0) {
    for (QWidget *w = this; w && !w->isWindow() && !w->inherits("HUD"); w = w->parentWidget())
      w->show();
  } else {
    hide();
    singleButton_->setTextLabel(QStringLiteral("Empty Dock"));
    windowStack_->setCurrentWidget(dockHereList_);
  }
}
