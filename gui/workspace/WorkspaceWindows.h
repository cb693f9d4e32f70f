#pragma once

#include <QObject>
#include <QString>

class EnvironmentSettings;
class HistoryManager;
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
  WaypointTrail *trail() const { return trail_; }

private:
  HistoryManager *files_;
  HistoryManager *projects_;
  HistoryManager *browser_;
  HistoryManager *favorites_;
  HistoryManager *autoFavorites_;
  HistoryManager *tasks_;
  HistoryManager *news_;
  HistoryManager *waypoints_;
  WaypointTrail *trail_;
};

// The dock window of the workspace services with that object name
// ("$ide_file_history_window", "$ide_project_history_window",
// "$ide_favorites_window", "$ide_browser_history_window",
// "$ide_waypoint_window") over the main window's stores, or the editor
// bookmarks window ("$ide_bookmarks_window"); null for any other name.
TolmDockWindow *createWorkspaceWindow(QWidget *mainWindow, const QString &objectName);
