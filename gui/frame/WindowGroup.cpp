#include "WindowGroup.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "GUIBuilder.h"
#include "PropertyClass.h"
#include "ProxyAction.h"
#include "FileTypes.h"
#include "HUD.h"
#include "TolmLabel.h"
#include "TolmPopupMenu.h"
#include "TolmDockWindow.h"
#include "TolmListView.h"
#include "TolmToolButton.h"
#include "WidgetStrip.h"
#include "WindowsWindow.h"

#include <QApplication>
#include <algorithm>
#include <QChildEvent>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QUuid>
#include <QWidgetAction>
#include <QWheelEvent>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The stack of a group's windows asks for the room of the window it shows,
// not of the largest window it holds: a hidden window's minimum must not
// widen its group (and so the main window, which grows to the minimum of
// everything shown, as when a drag shows every empty site as a target).
class WindowStack : public QStackedWidget
{
public:
  explicit WindowStack(QWidget *parent) : QStackedWidget(parent)
  {
    connect(this, &QStackedWidget::currentChanged, this, [this] { updateGeometry(); });
  }
  QSize sizeHint() const override { return measure(false); }
  QSize minimumSizeHint() const override { return measure(true); }

private:
  QSize measure(bool minimum) const
  {
    QWidget *w = currentWidget();
    if (!w)
      return QStackedWidget::minimumSizeHint();
    const QSizePolicy policy = w->sizePolicy();
    QSize s = minimum ? w->minimumSizeHint() : w->sizeHint();
    if (minimum) {
      // As a layout reads a child: an explicit minimum wins, an ignored
      // direction asks for nothing.
      if (w->minimumWidth() > 0)
        s.setWidth(w->minimumWidth());
      if (w->minimumHeight() > 0)
        s.setHeight(w->minimumHeight());
      if (policy.horizontalPolicy() == QSizePolicy::Ignored && w->minimumWidth() <= 0)
        s.setWidth(0);
      if (policy.verticalPolicy() == QSizePolicy::Ignored && w->minimumHeight() <= 0)
        s.setHeight(0);
    }
    s = s.expandedTo(QSize(0, 0));
    const int frame = 2 * frameWidth();
    return s + QSize(frame, frame);
  }
};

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
QList<QPointer<TolmDockWindow>> &dockWindowList()
{
  static QList<QPointer<TolmDockWindow>> list;
  return list;
}
QPointer<QWidget> &mainWindowPointer()
{
  static QPointer<QWidget> window;
  return window;
}
QStringList &perspectiveList()
{
  static QStringList names;
  return names;
}

// A window being moved between groups: armed by a left press on a group,
// dragging once the floating group holds the window.
struct DragState
{
  QPointer<WindowGroup> source;
  QPoint press;
  QPoint corner;
  QPoint last;
  QPointer<WindowGroup> floating;
  QPointer<WindowGroup> target;
  QPointer<QLabel> label;
  bool dragging = false;
  QList<QPointer<QWidget>> deferred;
};
DragState &drag()
{
  static DragState state;
  return state;
}

// A heading button whose deletion waits for the drop (still under the mouse).
bool isDeferred(QObject *object)
{
  for (const QPointer<QWidget> &w : drag().deferred)
    if (static_cast<QObject *>(w.data()) == object)
      return true;
  return false;
}

void removeLabel()
{
  delete drag().label;
  drag().label = nullptr;
}
const char kHeadersSetting[] = "Environment/Dock Window Headers";
const char kButtonsSetting[] = "Environment/Dock Window Buttons";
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
  // The buttons sit in a clipping area that takes the width the group has:
  // however many windows the group holds, they never widen it (and so the
  // main window) beyond that; the buttons that don't fit are cut off, each
  // keeping its size, and the row scrolls to keep the current window's
  // button in view.
  auto *clip = new QScrollArea(heading_);
  buttonClip_ = clip;
  clip->setObjectName(QStringLiteral("DockHeadingButtons"));
  clip->setFrameShape(QFrame::NoFrame);
  clip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  clip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  clip->setWidgetResizable(true);
  clip->setFocusPolicy(Qt::NoFocus);
  clip->setAutoFillBackground(false);
  clip->viewport()->setAutoFillBackground(false);
  clip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  buttonStrip_ = new WidgetStrip(clip->viewport());
  buttonStrip_->setFrameStyle(QFrame::NoFrame);
  clip->setWidget(buttonStrip_);
  clip->setFixedHeight(buttonStrip_->sizeHint().height());
  headingLayout->addWidget(clip, 100);
  allFilesMenu_ = new TolmPopupMenu(this, QStringLiteral("AllFilesMenu"));
  connect(allFilesMenu_, &QMenu::aboutToShow, this, &WindowGroup::allFilesMenuAboutToShow);
  singleButton_->setMenu(allFilesMenu_);
  singleButton_->setPopupMode(QToolButton::InstantPopup);
  allFilesButton_ = new QToolButton(heading_);
  allFilesButton_->setObjectName(QStringLiteral("AllFilesButton"));
  allFilesButton_->setAutoRaise(true);
  allFilesButton_->setArrowType(Qt::DownArrow);
  allFilesButton_->setToolTip(QStringLiteral("All Files"));
  allFilesButton_->setMenu(allFilesMenu_);
  allFilesButton_->setPopupMode(QToolButton::InstantPopup);
  allFilesButton_->setFixedSize(20, 20);
  allFilesButton_->hide();
  headingLayout->addWidget(allFilesButton_);
  layout->addWidget(heading_);
  windowStack_ = new WindowStack(this);
  dockHereList_ = new TolmListView(windowStack_);
  dockHereList_->setEmptyText(QStringLiteral("Dock Here"));
  dockHereList_->setMinimumHeight(150);
  dockHereList_->header()->hide();
  windowStack_->addWidget(dockHereList_);
  layout->addWidget(windowStack_, 100);
  groups().append(this);
  byName().insert(name, this);
  setFocusPolicy(Qt::NoFocus);
  installEventFilter(this);
  heading_->installEventFilter(this);
  singleButton_->installEventFilter(this);
  windowStack_->installEventFilter(this);
  windowMenu_ = new TolmPopupMenu(this, QStringLiteral("WindowMenu"));
  connect(windowMenu_, &QMenu::aboutToShow, this, &WindowGroup::windowMenuAboutToShow);
  if (EnvironmentSettings *settings = EnvironmentSettings::instance()) {
    // The first group defines the headings setting.
    if (!settings->findPropertyValue(QLatin1String(kHeadersSetting))) {
      auto *c = new PropertyClass(QLatin1String(kHeadersSetting), QStringLiteral("Environment"),
                                  QStringLiteral("Window Options"), QStringLiteral("Dock Window Headers"),
                                  QStringLiteral("Show the heading with the window buttons above each dock area."),
                                  true);
      settings->addPropertyValue(QStringLiteral("Environment"),
                                 settings->defineOption(c, EnvironmentPropertyValue::VersionScope));
    }
    if (!settings->findPropertyValue(QLatin1String(kButtonsSetting))) {
      auto *c = new PropertyClass(
        QLatin1String(kButtonsSetting), PropertyClass::Integer, 0, 1, QStringLiteral("Environment"),
        QStringLiteral("Window Options"), QStringLiteral("Dock Window Buttons"),
        QStringLiteral("1 gives each document of a dock area its own heading button; 0 shows one button for the "
                       "current document."),
        1);
      settings->addPropertyValue(QStringLiteral("Environment"),
                                 settings->defineOption(c, EnvironmentPropertyValue::VersionScope));
    }
    if (EnvironmentPropertyValue *mode = settings->findPropertyValue(QLatin1String(kButtonsSetting)))
      buttonMode_ = mode->intValue() == 0 ? 0 : 1;
    settings_ = settings;
    settingConnection_ = settings->connectSettingChanged([this](const QString &key) {
      if (key == QLatin1String(kHeadersSetting))
        updateEmptyState();
      else if (key == QLatin1String(kButtonsSetting))
        buttonModeChanged();
    });
  }
  hide();
}

WindowGroup::~WindowGroup()
{
  if (settings_ && settingConnection_ >= 0)
    settings_->disconnectSettingChanged(settingConnection_);
  if (drag().source == this)
    drag().source = nullptr;
  if (drag().target == this) {
    drag().target = nullptr;
    removeLabel();
  }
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
  dockWindowList().clear();
  for (TolmDockWindow *w : windows)
    dockWindowList().append(w);
}

namespace {
struct PendingDockWindows
{
  std::function<QList<WindowGroup::PendingDockWindow>()> list;
  std::function<void()> makeAll;
};

PendingDockWindows &pendingDocks()
{
  static PendingDockWindows pending;
  return pending;
}
} // namespace

void WindowGroup::setPendingDockWindows(std::function<QList<PendingDockWindow>()> pending,
                                        std::function<void()> makeAll)
{
  pendingDocks().list = std::move(pending);
  pendingDocks().makeAll = std::move(makeAll);
}

QList<WindowGroup::PendingDockWindow> WindowGroup::pendingDockWindows()
{
  return pendingDocks().list ? pendingDocks().list() : QList<PendingDockWindow>();
}

void WindowGroup::makePendingDockWindows()
{
  if (pendingDocks().makeAll)
    pendingDocks().makeAll();
}

QList<TolmDockWindow *> WindowGroup::dockWindows()
{
  QList<TolmDockWindow *> list;
  for (const QPointer<TolmDockWindow> &w : dockWindowList())
    if (w)
      list.append(w);
  return list;
}

void WindowGroup::setMainWindow(QWidget *window) { mainWindowPointer() = window; }

QWidget *WindowGroup::mainWindow() { return mainWindowPointer(); }

void WindowGroup::setPerspectiveNames(const QStringList &names) { perspectiveList() = names; }

QStringList WindowGroup::perspectiveNames() { return perspectiveList(); }

bool WindowGroup::isDragging() { return drag().dragging; }

void WindowGroup::resetLayout(const QString &perspective)
{
  makePendingDockWindows();
  for (TolmDockWindow *dock : dockWindows())
    if (WindowGroup *site = group(dock->dockSiteName(perspective)))
      site->addWindow(dock, dock->defaultState(perspective));
  for (WindowGroup *g : allGroups())
    g->updateEmptyState();
}

WindowGroup *WindowGroup::groupAt(const QPoint &globalPoint)
{
  WindowGroup *floating = drag().floating;
  QWidget *main = mainWindow();
  for (int pass = 0; pass < 2; ++pass)
    for (WindowGroup *g : groups()) {
      if (g == floating || !g->isVisible())
        continue;
      const bool ofMain = g->window() == main || (!main && !g->window()->inherits("HUD"));
      if (ofMain != (pass == 1))
        continue;
      if (QRect(g->mapToGlobal(QPoint(0, 0)), g->size()).contains(globalPoint))
        return g;
    }
  return nullptr;
}

QList<QWidget *> WindowGroup::otherWindows() const
{
  QList<QWidget *> list = shownWindows_;
  list.removeAll(currentWindow());
  return list;
}

void WindowGroup::step(int direction)
{
  if (direction <= 0)
    windowBack();
  else
    windowForward();
}

void WindowGroup::windowForward()
{
  if (shownWindows_.isEmpty())
    return;
  const int i = int(shownWindows_.indexOf(currentWindow()));
  setWindowState(shownWindows_.value((i + 1) % shownWindows_.size()), Current);
}

void WindowGroup::windowBack()
{
  if (shownWindows_.isEmpty())
    return;
  int i = int(shownWindows_.indexOf(currentWindow()));
  if (i < 0)
    i = 0;
  setWindowState(shownWindows_.value((i + shownWindows_.size() - 1) % shownWindows_.size()), Current);
}

void WindowGroup::showWidget(QWidget *window, bool focus) { setWindowState(window, focus ? Focused : Current); }

void WindowGroup::showWidget(QWidget *window) { setWindowState(window, Current); }

void WindowGroup::hideWidget(QWidget *window) { setWindowState(window, Hidden); }

void WindowGroup::closeActive()
{
  QWidget *window = currentWindow();
  if (!window)
    return;
  if (qobject_cast<TolmDockWindow *>(window))
    setWindowState(window, Hidden);
  else
    window->close();
}

void WindowGroup::closeAllWindows()
{
  const QList<QWidget *> shown = shownWindows_;
  for (QWidget *window : shown)
    setWindowState(window, Hidden);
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
  if (holder) {
    holder->removeWindow(window);
    window->removeEventFilter(holder);
  }
  window->hide();
  // In a group a dock window is a page: the group's heading is its title.
  if (auto *dock = qobject_cast<QDockWidget *>(window)) {
    if (dock->isFloating())
      dock->setFloating(false);
    if (!dock->titleBarWidget()) {
      auto *bar = new QWidget(dock);
      (new QHBoxLayout(bar))->setContentsMargins(0, 0, 0, 0);
      dock->setTitleBarWidget(bar);
    }
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
  }
  windowStack_->addWidget(window);
  window->installEventFilter(this);
  windows_.removeAll(window);
  windows_.append(window);
  setWindowState(window, state);
  if (auto *dock = qobject_cast<TolmDockWindow *>(window); dock && !restoring)
    dockSiteHost(currentPerspective(), dock)->setValue(objectName());
  for (QWidget *w = this; w && !w->isWindow() && !w->inherits("HUD"); w = w->parentWidget())
    if (w != this && windowCount() > 0)
      w->show();
}

void WindowGroup::placeWindow(QWidget *window, int state)
{
  const bool before = restoring;
  restoring = true;
  addWindow(window, state);
  restoring = before;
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
    dropButton(window);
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
    // A document has its own button only in the multiple-button mode.
    if (buttonMode_ == 1 || qobject_cast<TolmDockWindow *>(window))
      makeButton(window);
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
    updateWindowButton(window);
    revealCurrentButton();
    if (state == Focused)
      window->setFocus(Qt::OtherFocusReason);
  }
  updateEmptyState();
}

void WindowGroup::makeButton(QWidget *window)
{
  auto *button = new TolmToolButton(buttonStrip_);
  button->setAutoRaise(true);
  button->setCheckable(true);
  const QString caption = window->windowTitle();
  button->setTextLabel(caption);
  button->setToolTip(caption);
  // Its own picture, not one inherited from the main window.  An editor
  // (any window that is not a dock window) is named by its caption
  // beside the picture, so that files of one type tell apart.
  const bool picture = window->testAttribute(Qt::WA_SetWindowIcon) && !window->windowIcon().isNull();
  if (picture && !qobject_cast<TolmDockWindow *>(window)) {
    button->setIcon(window->windowIcon());
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setFixedHeight(20);
  } else if (picture) {
    button->setIcon(window->windowIcon());
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setFixedSize(20, 20);
  } else {
    // No picture: the button shows the caption.
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFixedHeight(20);
  }
  connect(button, &QToolButton::toggled, this, &WindowGroup::buttonToggled);
  button->installEventFilter(this);
  buttonStrip_->addWidget(button);
  // The clipping area is as high as the buttons.
  if (auto *clip = qobject_cast<QScrollArea *>(buttonStrip_->parentWidget() ? buttonStrip_->parentWidget()->parentWidget()
                                                                            : nullptr))
    clip->setFixedHeight(qMax(clip->height(), buttonStrip_->sizeHint().height()));
  button->show();
  buttons_.insert(window, button);
  updateWindowButton(window);
}

void WindowGroup::revealCurrentButton()
{
  QTimer::singleShot(0, this, [this] {
    TolmToolButton *button = buttons_.value(currentWindow());
    if (!button || !buttonClip_)
      return;
    // Drop the room a previous call added after the last button, then lay
    // the row out again at its own width.
    buttonStrip_->setMinimumWidth(0);
    buttonStrip_->layout()->activate();
    buttonClip_->setWidgetResizable(true);
    QScrollBar *bar = buttonClip_->horizontalScrollBar();
    const int view = buttonClip_->viewport()->width();
    // The scroll positions that show the current button whole.
    const int low = std::max(0, button->x() + button->width() - view);
    const int high = button->x();
    if (low > high) {
      // Wider than the row: show its start.
      bar->setValue(std::min(high, bar->maximum()));
      return;
    }
    const int at = std::clamp(bar->value(), low, high);
    // The row starts at a whole button: at the start of the one cut at the
    // left edge when the current button stays in view, else at the start
    // of the next one.
    int cutStart = -1, nextStart = -1;
    for (TolmToolButton *other : buttons_) {
      if (other->isHidden())
        continue;
      const int x = other->x();
      if (x < at && x + other->width() > at) {
        cutStart = x;
        nextStart = x + other->width();
      }
    }
    int value = at;
    if (cutStart >= 0) {
      if (cutStart >= low)
        value = cutStart;
      else if (nextStart <= high)
        value = nextStart;
    }
    if (value > bar->maximum()) {
      // The last buttons start the row: leave room after them.
      buttonStrip_->setMinimumWidth(value + view);
      buttonClip_->setWidgetResizable(true);
    }
    bar->setValue(value);
  });
}

void WindowGroup::updateWindowButton(QWidget *window)
{
  if (!window)
    return;
  const bool modified = !qobject_cast<TolmDockWindow *>(window) && window->isWindowModified();
  if (TolmToolButton *button = buttons_.value(window))
    button->setDocumentModified(modified);
  if (currentWindow() == window)
    singleButton_->setDocumentModified(modified);
}

void WindowGroup::dropButton(QWidget *window)
{
  if (TolmToolButton *button = buttons_.take(window)) {
    button->hide();
    // The button under a dragging mouse lives until the drop.
    if (drag().dragging)
      drag().deferred.append(button);
    else
      button->deleteLater();
  }
}

void WindowGroup::buttonModeChanged()
{
  EnvironmentPropertyValue *value = settings_ ? settings_->findPropertyValue(QLatin1String(kButtonsSetting)) : nullptr;
  const int mode = value && value->intValue() == 0 ? 0 : 1;
  if (mode == buttonMode_)
    return;
  buttonMode_ = mode;
  if (mode == 1) {
    for (QWidget *window : shownWindows_)
      if (!buttons_.contains(window))
        makeButton(window);
    // The current window's button is the checked one.
    if (QWidget *current = currentWindow())
      setWindowState(current, Current);
  } else {
    for (QWidget *window : shownWindows_)
      if (!qobject_cast<TolmDockWindow *>(window))
        dropButton(window);
  }
  updateEmptyState();
}

void WindowGroup::singleDocumentButton()
{
  if (EnvironmentPropertyValue *value = settings_ ? settings_->findPropertyValue(QLatin1String(kButtonsSetting)) : nullptr)
    value->setValue(0);
}

void WindowGroup::multipleDocumentButtons()
{
  if (EnvironmentPropertyValue *value = settings_ ? settings_->findPropertyValue(QLatin1String(kButtonsSetting)) : nullptr)
    value->setValue(1);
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
  for (const QPointer<TolmDockWindow> &dock : dockWindowList()) {
    if (!dock || dockSiteHost(perspective, dock)->propertyValue() != objectName())
      continue;
    addWindow(dock, dockWindowState(perspective, dock)->intValue());
  }
  restoring = false;
}

QList<QWidget *> WindowGroup::editorWindows() const
{
  QList<QWidget *> list;
  const EditorSource &source = WindowsWindow::editorSource();
  if (!source.editors)
    return list;
  for (const EditorEntry &e : source.editors())
    if (e.window && windows_.contains(e.window))
      list.append(e.window);
  return list;
}

void WindowGroup::allFilesMenuAboutToShow()
{
  allFilesMenu_->clear();
  auto *panel = new QFrame;
  panel->setAutoFillBackground(true);
  panel->setBackgroundRole(QPalette::Base);
  auto *row = new QHBoxLayout(panel);
  row->setContentsMargins(5, 5, 5, 5);
  row->setSpacing(5);
  QList<EditorEntry> editors;
  const EditorSource &source = WindowsWindow::editorSource();
  if (source.editors)
    for (const EditorEntry &e : source.editors())
      if (e.window && windows_.contains(e.window))
        editors.append(e);
  if (editors.isEmpty()) {
    row->addSpacing(30);
    row->addWidget(new QLabel(QStringLiteral("No editors"), panel));
    row->addSpacing(30);
  } else {
    // By caption; one column per file kind, the kinds in order.
    std::stable_sort(editors.begin(), editors.end(), [](const EditorEntry &a, const EditorEntry &b) {
      return a.window->windowTitle() < b.window->windowTitle();
    });
    QMap<QString, QList<EditorEntry>> byKind;
    for (const EditorEntry &e : editors) {
      const QString caption = e.window->windowTitle();
      const int dot = int(caption.lastIndexOf(QLatin1Char('.')));
      byKind[FileFilters::instance().nameForExtension(dot < 0 ? QString() : caption.mid(dot + 1))].append(e);
    }
    bool first = true;
    for (auto it = byKind.cbegin(); it != byKind.cend(); ++it) {
      if (!first)
        row->addWidget(new WidgetSeparator(panel, true));
      first = false;
      auto *column = new QVBoxLayout;
      column->setSpacing(0);
      column->addWidget(new TolmLabel(it.key(), panel, QStringLiteral("SwitchHeading")));
      column->addSpacing(5);
      for (const EditorEntry &e : it.value()) {
        auto *button = new WindowButton(e, e.window, panel, e.window->windowTitle());
        connect(button, &QToolButton::clicked, this, &WindowGroup::windowButtonClicked);
        column->addWidget(button);
      }
      column->addStretch(100);
      row->addLayout(column);
    }
  }
  auto *item = new QWidgetAction(allFilesMenu_);
  item->setDefaultWidget(panel);
  allFilesMenu_->addAction(item);
}

void WindowGroup::windowButtonClicked()
{
  auto *button = qobject_cast<WindowButton *>(sender());
  if (!button)
    return;
  QPointer<QWidget> window = button->documentWindow();
  allFilesMenu_->close();
  const EditorSource &source = WindowsWindow::editorSource();
  if (window && source.focus)
    source.focus(window);
}

void WindowGroup::updateEmptyState()
{
  // The heading buttons name the windows; the single button stands in
  // while there are none, and names the current window when documents
  // have no buttons of their own.
  singleButton_->setVisible(buttonMode_ == 0 || buttons_.isEmpty());
  allFilesButton_->setVisible(editorWindows().size() >= 2);
  if (windowCount() > 0) {
    for (QWidget *w = this; w && !w->isWindow() && !w->inherits("HUD"); w = w->parentWidget())
      w->show();
  } else {
    hide();
    singleButton_->setTextLabel(QStringLiteral("Empty Dock"));
    windowStack_->setCurrentWidget(dockHereList_);
  }
  EnvironmentPropertyValue *headers =
    settings_ ? settings_->findPropertyValue(QLatin1String(kHeadersSetting)) : nullptr;
  heading_->setVisible(!headers || headers->toBool());
}

void WindowGroup::toggleDockTitles()
{
  if (EnvironmentPropertyValue *headers =
        settings_ ? settings_->findPropertyValue(QLatin1String(kHeadersSetting)) : nullptr)
    headers->setValue(!headers->toBool());
}

void WindowGroup::showDockToolbars()
{
  makePendingDockWindows();
  if (QWidget *main = mainWindow() ? mainWindow() : window())
    for (TolmDockWindow *dock : main->findChildren<TolmDockWindow *>())
      if (dock->hasToolStrip())
        dock->showToolbar();
}

void WindowGroup::hideDockToolbars()
{
  makePendingDockWindows();
  if (QWidget *main = mainWindow() ? mainWindow() : window())
    for (TolmDockWindow *dock : main->findChildren<TolmDockWindow *>())
      if (dock->hasToolStrip())
        dock->hideToolbar();
}

void WindowGroup::windowMenuAboutToShow()
{
  windowMenu_->clear();
  auto add = [this](const char *name) {
    if (auto *action = qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(name))))
      windowMenu_->addAction(action);
  };
  QWidget *current = currentWindow();
  if (current && editorWindows().contains(current)) {
    for (const char *name : {"WindowCloseTab", "WindowCloseOtherWindows", "WindowCloseAllUnedited"})
      add(name);
    if (current->inherits("TolmCodeEdit")) {
      windowMenu_->addSeparator();
      for (const char *name : {"FileSave", "FileSaveAs", "FileSaveCopyAs", "FileSaveAndClose"})
        add(name);
      windowMenu_->addSeparator();
      add("FileCopyFullPath");
      add("FileSelectInExplorer");
      windowMenu_->addSeparator();
      add("FilePrint");
    }
  } else if (current) {
    add("WindowCloseTab");
    add("WindowCloseOtherWindows");
    if (auto *dock = qobject_cast<TolmDockWindow *>(current); dock && dock->hasToolStrip()) {
      windowMenu_->addSeparator();
      const bool shown = dock->toolStrip()->isVisibleTo(dock);
      QPointer<TolmDockWindow> target(dock);
      windowMenu_->addAction(shown ? QStringLiteral("Hide Toolbar") : QStringLiteral("Show Toolbar"), this,
                             [target, shown] {
                               if (target && shown)
                                 target->hideToolbar();
                               else if (target)
                                 target->showToolbar();
                             });
    }
  }
  windowMenu_->addSeparator();
  add(buttonMode_ == 1 ? "ViewSingleDocumentButton" : "ViewMultipleDocumentButtons");
  // The entries are the main window's own commands: their keys stay theirs.
}

void WindowGroup::contextMenuEvent(QContextMenuEvent *event)
{
  event->accept();
  QWidget *current = currentWindow();
  ProxyAction::setActiveWidget(current);
  if (current && current->focusPolicy() != Qt::NoFocus)
    current->setFocus(Qt::OtherFocusReason);
  windowMenu_->exec(event->globalPos());
  ProxyAction::setActiveWidget(nullptr);
}

bool WindowGroup::eventFilter(QObject *watched, QEvent *event)
{
  const QEvent::Type type = event->type();
  if (watched == this && (type == QEvent::Resize || type == QEvent::Show))
    revealCurrentButton();
  if (watched == windowStack_) {
    // A window destroyed or taken elsewhere leaves the group.
    if (type == QEvent::ChildRemoved) {
      QObject *child = static_cast<QChildEvent *>(event)->child();
      for (QWidget *w : windows_)
        if (static_cast<QObject *>(w) == child) {
          windows_.removeAll(w);
          shownWindows_.removeAll(w);
          recentWindows_.removeAll(w);
          if (TolmToolButton *button = buttons_.take(w)) {
            button->hide();
            button->deleteLater();
          }
          if (!recentWindows_.isEmpty())
            setWindowState(recentWindows_.first(), Current);
          updateEmptyState();
          break;
        }
    }
    return false;
  }
  if (type == QEvent::ModifiedChange && watched->isWidgetType()) {
    if (windows_.contains(static_cast<QWidget *>(watched)))
      updateWindowButton(static_cast<QWidget *>(watched));
    return false;
  }
  if (type == QEvent::WindowTitleChange && watched->isWidgetType()) {
    auto *w = static_cast<QWidget *>(watched);
    if (windows_.contains(w)) {
      if (TolmToolButton *button = buttons_.value(w)) {
        button->setTextLabel(w->windowTitle());
        button->setToolTip(w->windowTitle());
      }
      if (currentWindow() == w)
        singleButton_->setTextLabel(w->windowTitle());
    }
    return false;
  }
  if (watched != this && watched != heading_ && watched != singleButton_ &&
      !buttons_.key(qobject_cast<TolmToolButton *>(watched)) && !isDeferred(watched))
    return false;
  // A press on a heading button makes its window current first.
  if (type == QEvent::MouseButtonPress && watched != this && watched != heading_) {
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (QWidget *w = buttons_.key(qobject_cast<TolmToolButton *>(watched)); w && mouse->button() == Qt::LeftButton)
      setWindowState(w, Focused);
  }
  if (type == QEvent::MouseButtonDblClick && watched != this)
    return true;
  return dragEvent(event);
}

bool WindowGroup::dragEvent(QEvent *event)
{
  DragState &d = drag();
  switch (event->type()) {
  case QEvent::MouseButtonPress: {
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint global = mouse->globalPosition().toPoint();
    if (mouse->button() != Qt::LeftButton || !rect().adjusted(1, 1, -1, -1).contains(mapFromGlobal(global)))
      return false;
    d.source = this;
    d.press = global;
    d.last = global;
    d.corner = mapToGlobal(QPoint(0, 0));
    return true;
  }
  case QEvent::MouseMove: {
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint global = mouse->globalPosition().toPoint();
    d.last = global;
    if (!d.source)
      return false;
    if (!d.floating) {
      if ((global - d.press).manhattanLength() > QApplication::startDragDistance())
        d.source->startDrag(global);
      return true;
    }
    d.floating->move(global + d.corner - d.press);
    trackTarget(global, mouse->modifiers() & Qt::ControlModifier);
    return true;
  }
  case QEvent::MouseButtonRelease: {
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (!d.source)
      return false;
    if (mouse->button() == Qt::LeftButton && d.dragging)
      endDrag(mouse->globalPosition().toPoint(), mouse->modifiers() & Qt::ControlModifier);
    else if (d.floating) {
      d.floating->releaseMouse();
      d.floating->releaseKeyboard();
    }
    d.source = nullptr;
    return true;
  }
  case QEvent::KeyPress:
  case QEvent::KeyRelease: {
    auto *key = static_cast<QKeyEvent *>(event);
    if (!d.dragging || key->key() != Qt::Key_Control)
      return false;
    trackTarget(d.last, event->type() == QEvent::KeyPress);
    return true;
  }
  case QEvent::Wheel: {
    if (d.dragging)
      return true;
    const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
    if (delta < 0)
      windowForward();
    else if (delta > 0)
      windowBack();
    return true;
  }
  case QEvent::ContextMenu:
    return d.dragging;
  default:
    return false;
  }
}

void WindowGroup::startDrag(const QPoint &globalPos)
{
  DragState &d = drag();
  QWidget *window = currentWindow();
  if (!window) {
    d.source = nullptr;
    return;
  }
  d.dragging = true;
  auto *floating = new WindowGroup(mainWindow(), QStringLiteral("Floating"), window->windowTitle());
  floating->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
  floating->setAttribute(Qt::WA_DeleteOnClose);
  floating->resize(size());
  floating->move(globalPos + d.corner - d.press);
  d.floating = floating;
  floating->addWindow(window, Current);
  floating->setWindowOpacity(0.8);
  d.source = floating;
  HUD::removeUnused();
  // Empty sites show their "Dock Here" list as targets.
  for (WindowGroup *g : groups()) {
    if (g == floating)
      continue;
    for (QWidget *w = g; w && !w->isWindow() && !w->inherits("HUD"); w = w->parentWidget())
      w->show();
  }
  floating->show();
  floating->raise();
  floating->grabKeyboard();
  floating->grabMouse(Qt::SizeAllCursor);
}

void WindowGroup::trackTarget(const QPoint &globalPos, bool control)
{
  DragState &d = drag();
  if (control) {
    removeLabel();
    d.target = nullptr;
    return;
  }
  WindowGroup *g = groupAt(globalPos);
  if (!g) {
    removeLabel();
    d.target = nullptr;
    return;
  }
  if (g == d.target && d.label)
    return;
  removeLabel();
  d.target = g;
  auto *label = new QLabel(QStringLiteral("Dock Here"), nullptr,
                           Qt::Tool | Qt::FramelessWindowHint | Qt::CustomizeWindowHint | Qt::X11BypassWindowManagerHint);
  label->setObjectName(QStringLiteral("dock-here-label"));
  label->setAlignment(Qt::AlignCenter);
  label->resize(g->size());
  label->move(g->mapToGlobal(QPoint(1, 1)));
  label->show();
  d.label = label;
}

void WindowGroup::endDrag(const QPoint &globalPos, bool control)
{
  DragState &d = drag();
  WindowGroup *floating = d.floating;
  if (floating) {
    floating->releaseMouse();
    floating->releaseKeyboard();
  }
  d.dragging = false;
  for (const QPointer<QWidget> &button : d.deferred)
    delete button.data();
  d.deferred.clear();
  if (floating) {
    floating->move(globalPos + d.corner - d.press);
    WindowGroup *target = groupAt(globalPos);
    floating->setWindowOpacity(1.0);
    const QRect geometry = floating->geometry();
    if (QWidget *window = floating->currentWindow()) {
      if (!target || control) {
        // Dropped over nothing: the window gets a head-up window of its own.
        auto *hud = new HUD(mainWindow(), QUuid::createUuid());
        hud->middleGroup()->addWindow(window, Current);
        hud->setGeometry(geometry);
        hud->showWindow();
      } else {
        target->addWindow(window, Current);
      }
    }
    HUD::removeUnused();
    floating->hide();
    floating->deleteLater();
  }
  d.floating = nullptr;
  for (WindowGroup *g : groups())
    if (g != floating)
      g->updateEmptyState();
  d.target = nullptr;
  removeLabel();
}
