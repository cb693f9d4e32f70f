#include "TolmDockWindow.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "GUIBuilder.h"
#include "PropertyClass.h"
#include "TolmAction.h"
#include "ToolStripClip.h"
#include "WidgetStrip.h"
#include "WindowGroup.h"

#include <QApplication>
#include <QVBoxLayout>

namespace {
void (*progressHandler)(const QString &) = nullptr;

// Values and their classes live until the program ends.
struct Lookup
{
  QMap<QString, EnvironmentPropertyValue *> values;
  QList<PropertyClass *> classes;
  EnvironmentSettings *owner = nullptr;
  ~Lookup()
  {
    qDeleteAll(values);
    qDeleteAll(classes);
  }
  // A value is bound to the settings object it was made with; when another
  // takes its place (a test's second run) the old values are put aside
  // untouched and made again.
  void follow()
  {
    EnvironmentSettings *now = EnvironmentSettings::instance();
    if (now == owner)
      return;
    static auto *retired = new QList<EnvironmentPropertyValue *>;
    *retired += values.values();
    values.clear();
    owner = now;
  }
};

Lookup &states()
{
  static Lookup lookup;
  return lookup;
}

Lookup &hosts()
{
  static Lookup lookup;
  return lookup;
}

// The commands made before their window, until it takes them over.
struct ReservedCommands
{
  QPointer<QObject> owner;
  QString actionName;
  QPointer<TolmAction> focus, show, hide, toggle;
  QList<QMetaObject::Connection> links;
};

QList<ReservedCommands> &reservedCommands()
{
  static QList<ReservedCommands> list;
  return list;
}

// The commands reserved for the window of this owner and action name (the
// entry is taken out), or an entry without commands.
ReservedCommands takeReservedCommands(QObject *owner, const QString &actionName)
{
  QList<ReservedCommands> &list = reservedCommands();
  for (int i = 0; i < list.size(); ++i) {
    if (!list[i].owner) {
      list.removeAt(i--);
      continue;
    }
    if (list[i].owner == owner && list[i].actionName == actionName) {
      ReservedCommands taken = list.takeAt(i);
      for (const QMetaObject::Connection &link : taken.links)
        QObject::disconnect(link);
      if (taken.focus && taken.show && taken.hide && taken.toggle)
        return taken;
      return {};
    }
  }
  return {};
}

// The texts a window gives its commands that have none of their own.
void giveCommandTexts(const QString &caption, TolmAction *show, TolmAction *hide, TolmAction *toggle,
                      TolmAction *focus)
{
  const QString plain = QString(caption).remove(QLatin1Char('&'));
  if (show->labelText().isEmpty())
    show->setText(caption);
  if (hide->labelText().isEmpty())
    hide->setText(QStringLiteral("Hide ") + plain);
  if (toggle->labelText().isEmpty())
    toggle->setText(caption);
  if (focus->labelText().isEmpty())
    focus->setText(QStringLiteral("Focus ") + plain);
}

} // namespace

void TolmDockWindow::reserveCommands(QObject *owner, const QString &caption, const QString &actionName,
                                     std::function<TolmDockWindow *()> make)
{
  ReservedCommands reserved;
  reserved.owner = owner;
  reserved.actionName = actionName;
  reserved.focus = new TolmAction(owner, QStringLiteral("Focus") + actionName);
  reserved.show = new TolmAction(owner, QStringLiteral("Show") + actionName);
  reserved.hide = new TolmAction(owner, QStringLiteral("Hide") + actionName);
  reserved.toggle = new TolmAction(owner, QStringLiteral("Toggle") + actionName, true);
  reserved.focus->setShiftClickAction(reserved.toggle);
  reserved.show->setShiftClickAction(reserved.toggle);
  giveCommandTexts(caption, reserved.show, reserved.hide, reserved.toggle, reserved.focus);
  // As the window without an icon of its own gives them.
  for (TolmAction *action : {reserved.show.data(), reserved.hide.data(), reserved.focus.data(), reserved.toggle.data()})
    action->setIconSet(QIcon());
  // Until the window is made it is hidden: Hide has nothing to do.
  reserved.links << QObject::connect(reserved.show, &TolmAction::activated, owner, [make] {
    if (TolmDockWindow *window = make())
      window->showWindow();
  });
  reserved.links << QObject::connect(reserved.focus, &TolmAction::activated, owner, [make] {
    if (TolmDockWindow *window = make())
      window->focusWindow();
  });
  QPointer<TolmAction> toggle = reserved.toggle;
  reserved.links << QObject::connect(reserved.toggle, &QAction::toggled, owner, [make, toggle](bool on) {
    if (!on)
      return;
    if (TolmDockWindow *window = make())
      window->showWindow();
    else if (toggle) {
      const bool blocked = toggle->blockSignals(true);
      toggle->setChecked(false);
      toggle->blockSignals(blocked);
    }
  });
  reservedCommands().append(reserved);
}

void TolmDockWindow::setProgressHandler(void (*handler)(const QString &text)) { progressHandler = handler; }

void TolmDockWindow::showProgress(const QString &text)
{
  if (progressHandler)
    progressHandler(text);
}

TolmDockWindow::TolmDockWindow(const QString &caption, const QString &actionName, QWidget *parent,
                               const QString &name, const QPixmap &icon)
  : QDockWidget(QString(caption).remove(QLatin1Char('&')), parent), caption_(QString(caption).remove(QLatin1Char('&'))),
    actionName_(actionName)
{
  setObjectName(name);
  if (progressHandler)
    progressHandler(QStringLiteral("Creating %1...").arg(caption_));
  auto *content = new QWidget(this);
  mainLayout_ = new QVBoxLayout(content);
  mainLayout_->setContentsMargins(0, 0, 0, 0);
  setWidget(content);

  // The commands belong to the main window and live as long as it.
  // A window made on first use takes over the commands made before it.
  QObject *owner = parent ? static_cast<QObject *>(parent) : static_cast<QObject *>(this);
  if (ReservedCommands reserved = takeReservedCommands(owner, actionName); reserved.show) {
    focus_ = reserved.focus;
    show_ = reserved.show;
    hide_ = reserved.hide;
    toggle_ = reserved.toggle;
  } else {
    focus_ = new TolmAction(owner, QStringLiteral("Focus") + actionName);
    show_ = new TolmAction(owner, QStringLiteral("Show") + actionName);
    hide_ = new TolmAction(owner, QStringLiteral("Hide") + actionName);
    toggle_ = new TolmAction(owner, QStringLiteral("Toggle") + actionName, true);
  }
  toggleAlive_ = toggle_;
  focus_->setShiftClickAction(toggle_);
  show_->setShiftClickAction(toggle_);
  GUIBuilder::registerObject(this);
  // Without texts of its own in the description a command names the window.
  giveCommandTexts(caption, show_, hide_, toggle_, focus_);
  setIcon(icon);

  connect(show_, &TolmAction::activated, this, &TolmDockWindow::showWindow);
  connect(hide_, &TolmAction::activated, this, &TolmDockWindow::hideWindow);
  connect(focus_, &TolmAction::activated, this, &TolmDockWindow::focusWindow);
  connect(toggle_, &QAction::toggled, this, [this](bool on) {
    if (on)
      showWindow();
    else
      hideWindow();
  });

  const QString key = QStringLiteral("Environment/%1/Dock Toolbar").arg(caption_);
  toolbarClass_ = new PropertyClass(key, PropertyClass::Boolean, QStringLiteral("(Internal)"),
                                    caption_ + QStringLiteral(" Options"), QStringLiteral("Show Toolbar"),
                                    QStringLiteral("Show or hide the %1 toolbar in the dock window").arg(caption_),
                                    QStringLiteral("Yes"));
  dockToolbarSetting_ = new EnvironmentPropertyValue(toolbarClass_, EnvironmentPropertyValue::VersionScope);
  if (EnvironmentSettings *settings = EnvironmentSettings::instance())
    settingConnection_ = settings->connectSettingChanged([this](const QString &k) { settingChanged(k); });
  settingChanged(key);
}

TolmDockWindow::~TolmDockWindow()
{
  if (EnvironmentSettings *settings = EnvironmentSettings::instance(); settings && settingConnection_ >= 0)
    settings->disconnectSettingChanged(settingConnection_);
  delete dockToolbarSetting_;
  delete toolbarClass_;
}

void TolmDockWindow::setIcon(const QPixmap &icon)
{
  setWindowIcon(QIcon(icon));
  const QIcon set = icon.isNull() ? QIcon() : QIcon(icon);
  for (TolmAction *action : {show_, hide_, focus_, toggle_})
    action->setIconSet(set);
}

WidgetStrip *TolmDockWindow::toolStrip()
{
  if (toolStrip_)
    return toolStrip_;
  // The strip never makes the window wider than its place: a narrow window
  // cuts off the strip's last buttons, not the right part of its list.
  auto *clip = new ToolStripClip(widget());
  toolStrip_ = new WidgetStrip(clip, QStringLiteral("DockToolbar"));
  toolStrip_->setMargin(2);
  clip->setStrip(toolStrip_);
  mainLayout_->insertWidget(0, clip, 0, Qt::AlignTop);
  settingChanged(dockToolbarSetting_->propertyClass()->name());
  return toolStrip_;
}

void TolmDockWindow::showToolbar() { dockToolbarSetting_->setValue(true); }

void TolmDockWindow::hideToolbar() { dockToolbarSetting_->setValue(false); }

void TolmDockWindow::settingChanged(const QString &key)
{
  if (!dockToolbarSetting_ || !toolStrip_ || key != dockToolbarSetting_->propertyClass()->name())
    return;
  toolStrip_->setVisible(dockToolbarSetting_->toBool());
}

QString TolmDockWindow::defaultDockSite(const QString &) const { return QStringLiteral("DockRightMiddle"); }

QString TolmDockWindow::dockSiteName(const QString &perspective) const
{
  QString site = defaultDockSite(perspective);
  if (site.startsWith(QLatin1Char('*')) || site.startsWith(QLatin1Char('^')))
    site.remove(0, 1);
  return site;
}

int TolmDockWindow::defaultState(const QString &perspective) const
{
  const QString site = defaultDockSite(perspective);
  if (site.startsWith(QLatin1Char('*')))
    return 1;
  if (site.startsWith(QLatin1Char('^')))
    return 2;
  return 0;
}

void TolmDockWindow::followVisibility(bool on)
{
  // The Toggle command follows the window without calling back.
  if (!toggleAlive_)
    return;
  const bool blocked = toggle_->blockSignals(true);
  toggle_->setChecked(on);
  toggle_->blockSignals(blocked);
  toggle_->updateToolButtons();
}

bool TolmDockWindow::focusNextPrevChild(bool next)
{
  QWidget *focus = QApplication::focusWidget();
  QWidget *start = focus && (focus == this || isAncestorOf(focus)) ? focus : this;
  auto qualifies = [this](QWidget *w) {
    // A hidden widget is in the chain too, but could not show the focus.
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && !w->focusProxy() &&
           (w == this || isAncestorOf(w)) && w->isVisibleTo(this);
  };
  for (QWidget *w = next ? start->nextInFocusChain() : start->previousInFocusChain(); w && w != start;
       w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
    if (qualifies(w)) {
      w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      break;
    }
  }
  return true;
}

void TolmDockWindow::showEvent(QShowEvent *event)
{
  QDockWidget::showEvent(event);
  followVisibility(true);
}

void TolmDockWindow::hideEvent(QHideEvent *event)
{
  QDockWidget::hideEvent(event);
  followVisibility(isShownWindow());
}

bool TolmDockWindow::isShownWindow() const
{
  // In a group a window behind the current one is still shown there.
  if (WindowGroup *group = WindowGroup::groupOf(this))
    return group->shownWindows().contains(const_cast<TolmDockWindow *>(this));
  return !isHidden();
}

void TolmDockWindow::showWindow()
{
  if (WindowGroup *group = WindowGroup::groupOf(this))
    group->showWidget(this, false);
  else {
    show();
    raise();
  }
  followVisibility(true);
}

void TolmDockWindow::hideWindow()
{
  if (WindowGroup *group = WindowGroup::groupOf(this))
    group->hideWidget(this);
  else
    hide();
  followVisibility(false);
}

void TolmDockWindow::toggleWindow()
{
  if (isShownWindow())
    hideWindow();
  else
    showWindow();
}

void TolmDockWindow::focusWindow()
{
  if (WindowGroup *group = WindowGroup::groupOf(this))
    group->showWidget(this, true);
  else
    showWindow();
  followVisibility(true);
  if (widget())
    widget()->setFocus();
}

EnvironmentPropertyValue *dockWindowState(const QString &perspective, const TolmDockWindow *window)
{
  return dockWindowState(perspective, window->caption(), window->defaultState(perspective));
}

EnvironmentPropertyValue *dockSiteHost(const QString &perspective, const TolmDockWindow *window)
{
  return dockSiteHost(perspective, window->caption(), window->dockSiteName(perspective));
}

EnvironmentPropertyValue *dockWindowState(const QString &perspective, const QString &caption, int defaultState)
{
  const QString id = perspective + QLatin1Char('/') + caption;
  states().follow();
  auto it = states().values.find(id);
  if (it != states().values.end())
    return *it;
  static const QStringList names = {QStringLiteral("Hide"), QStringLiteral("Show"), QStringLiteral("Active")};
  const QString internal = QStringLiteral("(Internal)");
  auto *cls = new PropertyClass(QStringLiteral("Environment/%1/Perspectives/%2/State").arg(caption, perspective),
                                PropertyClass::Enumeration, internal, internal, internal, internal,
                                names.value(defaultState));
  cls->setEnumerates(names);
  states().classes.append(cls);
  auto *value = new EnvironmentPropertyValue(cls, EnvironmentPropertyValue::VersionScope);
  states().values.insert(id, value);
  return value;
}

EnvironmentPropertyValue *dockSiteHost(const QString &perspective, const QString &caption, const QString &defaultSite)
{
  const QString id = perspective + QLatin1Char('/') + caption;
  hosts().follow();
  auto it = hosts().values.find(id);
  if (it != hosts().values.end())
    return *it;
  const QString internal = QStringLiteral("(Internal)");
  auto *cls = new PropertyClass(
    QStringLiteral("Environment/%1/Perspectives/%2/Dock Site Host").arg(caption, perspective),
    PropertyClass::String, internal, internal, internal, internal, defaultSite);
  hosts().classes.append(cls);
  auto *value = new EnvironmentPropertyValue(cls, EnvironmentPropertyValue::VersionScope);
  hosts().values.insert(id, value);
  return value;
}
