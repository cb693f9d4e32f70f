#include "WorkspaceWindows.h"

#include "BookmarksWindow.h"
#include "HistoryManager.h"
#include "HistoryWindow.h"
#include "Waypoints.h"

#include <QWidget>

WorkspaceHistories::WorkspaceHistories(QObject *mainWindow, EnvironmentSettings *settings)
  : QObject(mainWindow)
{
  setObjectName(QStringLiteral("WorkspaceHistories"));
  files_ = new HistoryManager(QStringLiteral("Environment/File History"), 0, settings, this);
  projects_ = new HistoryManager(QStringLiteral("Environment/Project History"), 0, settings, this);
  browser_ = new HistoryManager(QStringLiteral("Environment/Browser/History"), 1, settings, this);
  favorites_ = new HistoryManager(QStringLiteral("Environment/Browser/Favorites"), 1, settings, this);
  autoFavorites_ = new HistoryManager(QStringLiteral("Environment/Browser/Favorites Auto Added"), 1, settings, this);
  tasks_ = new HistoryManager(QStringLiteral("Environment/Task History"), 1, settings, this);
  news_ = new HistoryManager(QStringLiteral("Environment/RSS History"), 1, settings, this);
  waypoints_ = new HistoryManager(QString(), 1, settings, this);
  trail_ = new WaypointTrail(waypoints_);
}

WorkspaceHistories::~WorkspaceHistories() { delete trail_; }

WorkspaceHistories *WorkspaceHistories::of(QObject *mainWindow)
{
  if (auto *existing = mainWindow->findChild<WorkspaceHistories *>(QStringLiteral("WorkspaceHistories"),
                                                                   Qt::FindDirectChildrenOnly))
    return existing;
  return new WorkspaceHistories(mainWindow);
}

TolmDockWindow *createWorkspaceWindow(QWidget *mainWindow, const QString &objectName)
{
  if (objectName == QLatin1String("$ide_bookmarks_window"))
    return new BookmarksWindow(mainWindow);
  struct Entry
  {
    const char *objectName;
    const char *caption;
    const char *actionName;
    HistoryManager *(WorkspaceHistories::*store)() const;
    QList<int> columns;
    QList<int> groupKeys;
    HistoryGrouping grouping;
  };
  // Title (1), Rating (3), Last Visited (7), Category (9), Site (11),
  // Line (20), sequence (24).
  const Entry entries[] = {
    {"$ide_file_history_window", "Recent Files", "FileHistoryWindow", &WorkspaceHistories::files,
     {1, 3, 7}, {7, 11, 3, 9}, HistoryGrouping(7, 1, 0)},
    {"$ide_project_history_window", "Recent Projects", "ProjectHistoryWindow", &WorkspaceHistories::projects,
     {1, 3, 7}, {7, 11, 3, 9}, HistoryGrouping(7, 1, 0)},
    {"$ide_favorites_window", "Favorites", "FavoritesWindow", &WorkspaceHistories::favorites,
     {1, 3, 7}, {9, 3, 11, 7}, HistoryGrouping(9, 1, 0)},
    {"$ide_browser_history_window", "Browser History", "BrowserHistoryWindow", &WorkspaceHistories::browser,
     {1, 7, 11}, {7, 11, 3}, HistoryGrouping(7, 1, 0)},
    {"$ide_waypoint_window", "Waypoints", "WaypointsWindow", &WorkspaceHistories::waypoints,
     {1, 20}, {}, HistoryGrouping(0, 24, 0)},
  };
  for (const Entry &e : entries) {
    if (objectName != QLatin1String(e.objectName))
      continue;
    WorkspaceHistories *stores = WorkspaceHistories::of(mainWindow);
    auto *window = new HistoryWindow(QString::fromLatin1(e.caption), QString::fromLatin1(e.actionName),
                                     mainWindow, objectName, (stores->*e.store)());
    window->setColumns(e.columns, e.groupKeys, e.grouping);
    return window;
  }
  return nullptr;
}
