// The main window's own settings: its geometry, state and tool-bar layout
// across runs, and the options it applies at start-up and on change.
#include "TolmWindow.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "BuildLog.h"
#include "CodeEditDocument.h"
#include "EditorFields.h"
#include "ProjectWindow.h"
#include "TolmCodeEdit.h"
#include "TolmStatusBar.h"

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QSplitter>
#include <QStringList>

namespace {

EnvironmentPropertyValue *windowOption(const char *key)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  return settings ? settings->option(QString::fromLatin1(key)) : nullptr;
}

// "x,y,width,height"; a null rectangle for any other text.
QRect rectangleFromText(const QString &text)
{
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() != 4)
    return QRect();
  int numbers[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    numbers[i] = parts[i].trimmed().toInt(&ok);
    if (!ok)
      return QRect();
  }
  if (numbers[2] <= 0 || numbers[3] <= 0)
    return QRect();
  return QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

QString rectangleText(const QRect &r)
{
  return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

void TolmWindow::moveEvent(QMoveEvent *event)
{
  QMainWindow::moveEvent(event);
  if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
    normalRectangle_ = geometry();
}

void TolmWindow::resizeEvent(QResizeEvent *event)
{
  QMainWindow::resizeEvent(event);
  if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
    normalRectangle_ = geometry();
}

void TolmWindow::applyLargeIcons()
{
  EnvironmentPropertyValue *large = windowOption("Environment/General/Large Icons");
  setIconSize(large && large->toBool() ? QSize(32, 32) : QSize(16, 16));
}

void TolmWindow::applyErrorDisplayTimeout()
{
  if (auto *status = qobject_cast<TolmStatusBar *>(statusBar()))
    if (EnvironmentPropertyValue *timeout = windowOption("Environment/Error Display Timeout"))
      status->setMinimumDisplayTime(timeout->intValue() * 1000);
}

void TolmWindow::restoreWindowSettings()
{
  applyLargeIcons();
  // The dock windows' and tool bars' places; the tool bars' own settings
  // are not written while the layout is read.
  if (EnvironmentPropertyValue *layout = windowOption("Environment/Main Window/Toolbar State")) {
    const QByteArray state = QByteArray::fromBase64(layout->valueText().toLatin1());
    if (!state.isEmpty()) {
      restoringToolBars_ = true;
      restoreState(state);
      restoringToolBars_ = false;
    }
  }
  applyShowContentsWhileSizing();
  // The normal geometry, kept on the screen.
  EnvironmentPropertyValue *geometry = windowOption("Environment/Main Window/Geometry");
  QRect r = rectangleFromText(geometry ? geometry->valueText() : QString());
  if (r.isNull())
    r = QRect(QPoint(50, 50), QPoint(699, 489));
  if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    const QRect within = r.intersected(area);
    r = within.isEmpty() ? QRect(area.topLeft() + QPoint(50, 50), r.size()).intersected(area) : within;
  }
  setGeometry(r);
  normalRectangle_ = r;
  EnvironmentPropertyValue *state = windowOption("Environment/Main Window/State");
  const QString how = state ? state->valueText() : QString();
  if (how == QLatin1String("Fulled")) {
    show();
    viewFullScreenToggled(true);
    normalRectangle_ = restoreRectangle_ = r;
  } else if (how == QLatin1String("Maximized")) {
    // The rectangle stays the normal geometry; the window is given the
    // screen's area too, which a display without a window manager (that
    // does the maximizing) leaves it with.
    // (The screen's area is given first: a hidden window's geometry set
    // while it is maximized is taken as its normal geometry by Qt.)
    if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
      setGeometry(screen->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    show();
    // What showing it reported on the way is not the normal geometry.
    normalRectangle_ = restoreRectangle_ = r;
  } else {
    showNormal();
  }
}

void TolmWindow::saveWindowSettings()
{
  if (EnvironmentPropertyValue *layout = windowOption("Environment/Main Window/Toolbar State"))
    layout->setValue(QString::fromLatin1(saveState().toBase64()));
  if (EnvironmentPropertyValue *kept = windowOption("Environment/Main Window/Geometry")) {
    const QRect normal = isMaximized() || isFullScreen() || isMinimized()
                           ? (restoreRectangle_.isValid() ? restoreRectangle_ : normalGeometry())
                           : geometry();
    if (normal.isValid())
      kept->setValue(rectangleText(normal));
  }
  if (EnvironmentPropertyValue *state = windowOption("Environment/Main Window/State"))
    state->setValue(isFullScreen() ? QStringLiteral("Fulled") : isMaximized() ? QStringLiteral("Maximized") : QStringLiteral("Normal"));
}

void TolmWindow::applySyncEditor()
{
  EnvironmentPropertyValue *sync = windowOption("Environment/Project Explorer/Sync Editor");
  syncExplorer_ = sync && sync->toBool();
  if (syncExplorer_ && !editorFields()->activation.isEmpty())
    syncExplorerToEditor(editorFields()->activation.first());
}

void TolmWindow::syncExplorerToEditor(QWidget *editor)
{
  auto *code = qobject_cast<TolmCodeEdit *>(editor);
  ProjectWindow *explorer = ProjectWindow::instance();
  if (!syncExplorer_ || !code || !code->document() || !explorer)
    return;
  const QString path = code->document()->path().toString();
  if (!path.isEmpty())
    explorer->syncToFile(path);
}

void TolmWindow::applyBuildProgressDisplay()
{
  EnvironmentPropertyValue *bar = windowOption("Environment/Build/Display Progress Bar");
  EnvironmentPropertyValue *estimate = windowOption("Environment/Build/Display ETA");
  BuildLogItem::setProgressDisplay(!bar || bar->toBool(), !estimate || estimate->toBool());
  EnvironmentPropertyValue *unit = windowOption("Environment/Size Display Unit");
  BuildLogItem::setSizeUnit(unit ? unit->intValue() : 0);
  for (BuildLog *log : findChildren<BuildLog *>())
    if (log->listView())
      log->listView()->viewport()->update();
}

// The dock sites' dividers redraw the windows while they are dragged, or
// only where they are dropped.
void TolmWindow::applyShowContentsWhileSizing()
{
  EnvironmentPropertyValue *value = windowOption("Environment/General/Show Contents While Sizing");
  const bool opaque = !value || value->toBool();
  QWidget *central = centralWidget();
  if (!central)
    return;
  for (const char *name : {"Main Splitter", "Left Splitter", "Central Splitter", "Right Splitter", "Edit Splitter",
                           "Bottom Splitter"})
    if (auto *splitter = central->findChild<QSplitter *>(QString::fromLatin1(name)))
      splitter->setOpaqueResize(opaque);
}
