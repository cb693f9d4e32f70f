#pragma once

#include "DownloadInfo.h"
#include "VersionNumber.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class Dashboard;
class DownloadManager;
class ReleaseUpdateIcon;

// The release the release list advertises to an installed version.
struct ReleaseChoice
{
  QString url; // empty: nothing newer
  VersionNumber version;
};

namespace ReleaseList {

constexpr const char *FileName = "latest_linux_armv7l_downloads.xml";

// Reads the release list (elements "download" with attributes "version" and
// "url"): the newest entry of the installed major version, else the entry of
// the highest other major version, each newer than the installed one.  A
// list that cannot be read gives no choice (message says why).
ReleaseChoice select(const QString &path, const VersionNumber &installed, QString *message = nullptr);
ReleaseChoice selectFromText(const QByteArray &text, const VersionNumber &installed, QString *message = nullptr);
// The installed version: major.minor.revision.build.source revision.
VersionNumber installedVersion();
// Where the list is kept: the downloads directory.
QString cachedListPath();
// The address of the list on the download host chosen by the content
// delivery setting.
QString listAddress();

} // namespace ReleaseList

// Looks for a newer release of the product and tells the status bar's
// release icon and the dashboard.  The list is downloaded into the
// downloads directory at most once a calendar day; on other checks the
// cached file is read.
class ReleaseUpdateCheck : public QObject
{
  Q_OBJECT
public:
  ReleaseUpdateCheck(ReleaseUpdateIcon *icon, DownloadManager *downloads, QObject *parent = nullptr);

  void setDashboard(Dashboard *dashboard) { dashboard_ = dashboard; }
  // The clock of the once-a-day rule (tests give a fixed one).
  void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
  void setInstalledVersion(const VersionNumber &version) { installed_ = version; }
  const ReleaseChoice &choice() const { return choice_; }
  // True after checkForUpdate started a download that has not finished.
  bool isDownloading() const { return downloading_; }

public slots:
  void checkForUpdate();
  void downloadFinished(const DownloadInfo &info);
  void readReleaseList(const QString &path);

signals:
  void checked();

private:
  QPointer<ReleaseUpdateIcon> icon_;
  DownloadManager *downloads_;
  QPointer<Dashboard> dashboard_;
  std::function<QDateTime()> clock_;
  VersionNumber installed_;
  ReleaseChoice choice_;
  bool downloading_ = false;
};
