#pragma once

#include <QObject>
#include <QString>

class EnvironmentSettings;
class PackageSystem;
class HistoryManager;
class HistoryMenu;
class HistoryWindow;
class QWidget;
class TolmDockWindow;
class WaypointTrail;

// The history stores of a main window, made with it and deleted with it:
// recent files and projects, browser history, favourites (chosen and added
// by the system), the task and news histories, and the waypoints.
class WorkspaceHistories : public QObject
{
  Q_OBJECT
public:
  explicit WorkspaceHistories(QObject *mainWindow, EnvironmentSettings *settings = nullptr);
  ~WorkspaceHistories() override;

  // The stores of a main window (made on first request).
  static WorkspaceHistories *of(QObject *mainWindow);

  HistoryManager *files() const { return files_; }
  HistoryManager *projects() const { return projects_; }
  HistoryManager *browser() const { return browser_; }
  HistoryManager *favorites() const { return favorites_; }
  HistoryManager *autoFavorites() const { return autoFavorites_; }
  HistoryManager *tasks() const { return tasks_; }
  HistoryManager *news() const { return news_; }
  HistoryManager *waypoints() const { return waypoints_; }
  // One entry per installed package file (the example projects of the
  // dashboard come from it).
  HistoryManager *packageFiles() const { return packageFiles_; }
  WaypointTrail *trail() const { return trail_; }

  // Offers a link to the favourites on the user's behalf: added there and to
  // the record of links added so (autoFavorites) with that title, folder,
  // rating and pin, unless the record already holds the link, so that a
  // favourite the user deleted is never added again.
  void addDefaultFavorite(const QString &title, const QString &link, const QString &folder, int rating, bool flag);
  // The links a new user finds among the favourites, offered in order.
  void addDefaultFavorites();

private:
  HistoryManager *files_;
  HistoryManager *projects_;
  HistoryManager *browser_;
  HistoryManager *favorites_;
  HistoryManager *autoFavorites_;
  HistoryManager *tasks_;
  HistoryManager *news_;
  HistoryManager *waypoints_;
  HistoryManager *packageFiles_;
  WaypointTrail *trail_;
};

// The dock window of the workspace services with that object name
// ("$ide_file_history_window", "$ide_project_history_window",
// "$ide_favorites_window", "$ide_browser_history_window",
// "$ide_waypoint_window") over the main window's stores, or the editor
// bookmarks window ("$ide_bookmarks_window"); null for any other name.
// "$ide_latest_news_window" is the news window, "$ide_dashboard_window" the
// dashboard.
TolmDockWindow *createWorkspaceWindow(QWidget *mainWindow, const QString &objectName);

// The history menu of that name ("RecentFilesMenu", "RecentProjectsMenu",
// "MostVisitedFilesMenu", "MostVisitedProjectsMenu", "MostVisitedPagesMenu",
// "BrowserHistoryMenu", "FavoritesMenu", "TasksMenu") over the main window's
// stores; null for any other name.
HistoryMenu *createHistoryMenu(QWidget *mainWindow, const QString &name, QWidget *parent = nullptr);

// Where the links of the workspace windows of a main window go: its link
// dispatch (a slot "focusURL(QString)" or "linkClicked(QString)" of the main
// window unless setDispatcher of WorkspaceLinks chose another).  Links from
// downloaded content are kept to web pages before they get there.
void workspaceLinkClicked(QWidget *mainWindow, const QString &link);

// Starts the release check of the main window: its status bar's release
// icon, its downloads and its dashboard; again whenever the setting
// "Environment/Internet/Check Updates" changes.
void startReleaseUpdateCheck(QWidget *mainWindow);

// The main window's internet updates: its news feeds are updated now when
// "Environment/Internet/RSS Update" is on, and again whenever that option
// is turned on or the HTTP proxy changes; the package list is fetched again
// when the proxy or "Environment/Internet/Check Packages" changes, and the
// release check runs again after a proxy change.  The updater of the feeds
// is the main window's child "news-feed-updater".
void startInternetUpdates(QWidget *mainWindow, PackageSystem *packages);
