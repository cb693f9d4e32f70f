#pragma once

#include "Bookmark.h"
#include "TolmDockWindow.h"

#include <QPointer>

class DashboardPane;
class HistoryManager;
class NewsFeedUpdater;
class PackageSystem;
class PackageUpdateButton;
class QBoxLayout;
class QScrollArea;
class QTimer;
class WorkspaceHistories;

// The start page: panes for the support packages, a new release, the latest
// news, the recent, pinned and example projects and the pinned links.  It
// keeps no state beyond its widgets: each pane is rebuilt from the model it
// watches whenever that model changes.  Links go out through linkClicked,
// and only as the workspace link rules allow (WorkspaceLinks).
class Dashboard : public TolmDockWindow
{
  Q_OBJECT
public:
  // The main window receives the commands of the page (open or create a
  // project, the package commands, the feed update) as its slots of those
  // names.
  Dashboard(WorkspaceHistories *histories, PackageSystem *packages, QWidget *mainWindow);

  QString defaultDockSite(const QString &perspective) const override;
  static Dashboard *instance();

  DashboardPane *packagesPane() const { return packages_; }
  DashboardPane *softwareUpdatesPane() const { return updates_; }
  DashboardPane *projectsPane() const { return projects_; }
  DashboardPane *newsPane() const { return news_; }
  DashboardPane *linksPane() const { return links_; }
  const QString &releaseUrl() const { return releaseUrl_; }
  const QString &releaseVersion() const { return releaseVersion_; }
  PackageUpdateButton *releaseButton() const;
  // Stores what the release check found (an empty URL: nothing), then
  // refills the Software Updates pane.
  void setReleaseUpdate(const QString &version, const QString &url);
  // Watches another package system (nothing when it is the current one).
  void setPackageSystem(PackageSystem *packages);

public slots:
  void populatePackages();
  void populateSoftwareUpdates();
  void newsFeedsUpdated();
  void linkClicked();
  void projectClicked();
  void updateClicked();
  void morvalenUpdateClicked();
  void populateProjects();
  void populateFavorites();
  void favoritesChanged();
  void manageFeeds();
  // "Check Now": the feeds are read again.
  void checkFeeds();

signals:
  void linkClicked(const QString &link);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  // Side by side while the page is wide enough for both columns of panes,
  // otherwise the right column goes below the left one.
  void arrangeColumns();
  void callMainWindow(const char *slot);
  void openLink(const QString &link, int origin);
  DashboardPane *makePane(const QString &title, const QString &name, int iconKind);

  QWidget *mainWindow_;
  WorkspaceHistories *histories_;
  QPointer<PackageSystem> packageSystem_;
  QString releaseUrl_;
  QString releaseVersion_;
  QPointer<PackageUpdateButton> releaseButton_;
  QScrollArea *scroll_;
  QBoxLayout *columns_;
  DashboardPane *packages_;
  DashboardPane *updates_;
  DashboardPane *projects_;
  DashboardPane *news_;
  DashboardPane *links_;
  QTimer *favoritesTimer_;
  NewsFeedUpdater *feeds_ = nullptr;
};
