#include "HUD.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "PropertyClass.h"
#include "TolmDockWindow.h"
#include "TolmSplitter.h"
#include "WindowGroup.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace {
QList<HUD *> &huds()
{
  static QList<HUD *> list;
  return list;
}
const QString internal = QStringLiteral("(Internal)");
} // namespace

QRect HUD::rectFromText(const QString &text)
{
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() != 4)
    return QRect();
  int v[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    v[i] = parts[i].trimmed().toInt(&ok);
    if (!ok)
      return QRect();
  }
  return QRect(v[0], v[1], v[2], v[3]);
}

HUD::HUD(QWidget *parent, const QUuid &id)
  : QFrame(parent, Qt::Tool | Qt::Dialog), name_(QStringLiteral("HUD ") + id.toString(QUuid::WithBraces)), id_(id)
{
  setObjectName(name_);
  setFocusPolicy(Qt::NoFocus);
  setWindowTitle(QString());
  geometryClass_ = new PropertyClass(QStringLiteral("Environment/%1/Geometry").arg(name_), PropertyClass::String,
                                     internal, internal, internal, internal, QString());
  geometrySetting_ = new EnvironmentPropertyValue(geometryClass_, EnvironmentPropertyValue::VersionScope);
  const QRect stored = rectFromText(geometrySetting_->propertyValue());
  if (!stored.isNull())
    setGeometry(stored);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  splitter_ = new TolmSplitter({0.33f, 0.33f, 0.33f}, Qt::Horizontal, this, name_ + QStringLiteral(" Splitter"));
  layout->addWidget(splitter_);
  splitter_->show();
  left_ = new WindowGroup(splitter_, name_ + QStringLiteral(" Left"), QString());
  middle_ = new WindowGroup(splitter_, name_ + QStringLiteral(" Middle"), QString());
  right_ = new WindowGroup(splitter_, name_ + QStringLiteral(" Right"), QString());
  splitter_->addWidget(left_);
  splitter_->addWidget(middle_);
  splitter_->addWidget(right_);
  huds().append(this);
  saveList();
  connect(splitter_, &TolmSplitter::allWidgetsHidden, this, &HUD::hideWindow);
  ready_ = true;
}

HUD::~HUD()
{
  huds().removeAll(this);
  if (!QCoreApplication::closingDown())
    saveList();
  for (EnvironmentPropertyValue *value : perspectiveSettings_) {
    if (value->settings())
      value->settings()->removeValue(value);
    delete value;
  }
  qDeleteAll(classes_);
  delete geometrySetting_;
  delete geometryClass_;
}

QList<HUD *> HUD::all() { return huds(); }

void HUD::saveList()
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *list = settings ? settings->option(QStringLiteral("Environment/HUD List")) : nullptr;
  if (!list)
    return;
  QStringList ids;
  for (HUD *hud : huds())
    ids << hud->id().toString(QUuid::WithBraces);
  list->setStringList(ids);
}

void HUD::createFromList(QWidget *mainWindow)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *list = settings ? settings->option(QStringLiteral("Environment/HUD List")) : nullptr;
  if (!list)
    return;
  for (const QString &text : list->stringListValue()) {
    const QUuid id(text);
    if (!id.isNull())
      (new HUD(mainWindow, id))->hide();
  }
}

EnvironmentPropertyValue *HUD::perspectiveSetting(const QString &perspective)
{
  auto it = perspectiveSettings_.find(perspective);
  if (it != perspectiveSettings_.end())
    return *it;
  auto *cls = new PropertyClass(QStringLiteral("Environment/%1/Perspectives/%2").arg(name_, perspective),
                                PropertyClass::Boolean, internal, internal, internal, internal, QStringLiteral("No"));
  classes_.append(cls);
  auto *value = new EnvironmentPropertyValue(cls, EnvironmentPropertyValue::VersionScope);
  perspectiveSettings_.insert(perspective, value);
  return value;
}

void HUD::showWindow()
{
  if (discarded_)
    return;
  perspectiveSetting(WindowGroup::currentPerspective())->setValue(true);
  keepOnScreen();
  show();
}

void HUD::keepOnScreen()
{
  QRect g = geometry();
  QScreen *screen = QGuiApplication::screenAt(g.center());
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  if (!screen || g.isEmpty())
    return;
  const QRect area = screen->availableGeometry();
  g.setWidth(qMin(g.width(), area.width()));
  g.setHeight(qMin(g.height(), area.height()));
  if (g.right() > area.right())
    g.moveRight(area.right());
  if (g.bottom() > area.bottom())
    g.moveBottom(area.bottom());
  if (g.left() < area.left())
    g.moveLeft(area.left());
  if (g.top() < area.top())
    g.moveTop(area.top());
  if (g != geometry())
    setGeometry(g);
}

void HUD::hideWindow()
{
  if (discarded_)
    return;
  perspectiveSetting(WindowGroup::currentPerspective())->setValue(false);
  hide();
}

void HUD::applyPerspective(const QString &perspective)
{
  if (discarded_)
    return;
  const bool shown = perspectiveSetting(perspective)->toBool();
  if (shown)
    keepOnScreen();
  setVisible(shown);
}

void HUD::storeGeometry()
{
  if (!ready_)
    return;
  const QRect g = geometry();
  geometrySetting_->setValue(QStringLiteral("%1,%2,%3,%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()));
}

void HUD::moveEvent(QMoveEvent *event)
{
  storeGeometry();
  QFrame::moveEvent(event);
}

void HUD::resizeEvent(QResizeEvent *event)
{
  storeGeometry();
  QFrame::resizeEvent(event);
}

bool HUD::hostsWindows(const QString &perspective) const
{
  for (WindowGroup *g : {middle_, left_, right_}) {
    for (QWidget *w : g->shownWindows())
      if (!qobject_cast<TolmDockWindow *>(w))
        return true;
    for (TolmDockWindow *dock : WindowGroup::dockWindows())
      if (dockSiteHost(perspective, dock)->propertyValue() == g->objectName())
        return true;
    for (const WindowGroup::PendingDockWindow &pending : WindowGroup::pendingDockWindows())
      if (dockSiteHost(perspective, pending.caption, pending.defaultSite(perspective))->propertyValue() == g->objectName())
        return true;
  }
  return false;
}

void HUD::removeUnused()
{
  QStringList perspectives = WindowGroup::perspectiveNames();
  if (!perspectives.contains(WindowGroup::currentPerspective()))
    perspectives << WindowGroup::currentPerspective();
  const QList<HUD *> list = huds();
  for (HUD *hud : list) {
    if (hud->discarded_)
      continue;
    bool used = false;
    for (const QString &perspective : perspectives)
      used = used || hud->hostsWindows(perspective);
    if (used)
      continue;
    hud->discarded_ = true;
    hud->hide();
    hud->deleteLater();
  }
}
