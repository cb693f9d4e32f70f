/*
 * Turns an XML release list into at most one offer and hands it to the icon and the dashboard.
 * checkForUpdate withdraws the previous choice, then either starts a download, whose callback
 * enters downloadFinished, or goes straight to the cached file. Both ways meet in readReleaseList,
 * which picks an entry through ReleaseList::select, stores it in choice_ and emits checked(). That
 * signal, not the return of checkForUpdate, tells that a result is there.
 */
#include "ReleaseUpdates.h"

#include "Dashboard.h"
#include "DownloadItem.h"
#include "DownloadManager.h"
#include "PackageSystem.h"
#include "PackageUpdateIcon.h"
#include "ProductIdentity.h"
#include "WorkspaceLinks.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace ReleaseList {

ReleaseChoice selectFromText(const QByteArray &text, const VersionNumber &installed, QString *message)
{
  ReleaseChoice choice;
  QDomDocument document;
  QString error;
  int line = 0, column = 0;
  if (!document.setContent(text, &error, &line, &column)) {
    if (message)
      *message = QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(error);
    return choice;
  }
  QString sameUrl, otherUrl;
  VersionNumber same, other;
  bool haveOther = false;
  const QDomNodeList downloads = document.elementsByTagName(QStringLiteral("download"));
  for (int i = 0; i < downloads.size(); ++i) {
    const QDomElement e = downloads.at(i).toElement();
    const VersionNumber version(e.attribute(QStringLiteral("version")));
    // From here on each entry is newer than the installed version; the branches below only sort by
    // major version.
    if (version.isNull() || !version.isNewerThan(installed))
      continue;
    // The list is downloaded: an address that is no web page (a command
    // link, a local file) counts as none.
    QString url = e.attribute(QStringLiteral("url")).trimmed();
    if (!WorkspaceLinks::isAllowed(url, WorkspaceLinks::DownloadedContent))
      url.clear();
    if (version.major() == installed.major()) {
      same = version;
      sameUrl = url;
    } else if (!haveOther || other.major() < version.major()) {
      // Only a higher major replaces the one kept, so the first entry of a major stays: with 5
      // installed, the entries 6.1, 7.0 and 7.2 leave 7.0.
      other = version;
      otherUrl = url;
      haveOther = true;
    }
  }
  // The installed major goes first even if another one is higher: with 5.1 installed, 5.2 is
  // chosen over 6.0. If its address was cleared above, the other major gets its turn.
  if (!sameUrl.isEmpty()) {
    choice.url = sameUrl;
    choice.version = same;
  } else if (!otherUrl.isEmpty()) {
    choice.url = otherUrl;
    choice.version = other;
  }
  return choice;
}

ReleaseChoice select(const QString &path, const VersionNumber &installed, QString *message)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (message)
      *message = QStringLiteral("%1: %2").arg(path, file.errorString());
    return ReleaseChoice();
  }
  // A release list is a few lines; anything far larger is not one.
  if (file.size() > 1024 * 1024) {
    if (message)
      *message = QStringLiteral("%1: too large for a release list").arg(path);
    return ReleaseChoice();
  }
  // The parser's text does not know the file name, so it is collected apart and joined to the
  // path. It stays empty on success, and the caller's message is then left untouched.
  QString why;
  ReleaseChoice choice = selectFromText(file.readAll(), installed, &why);
  if (message && !why.isEmpty())
    *message = path + QStringLiteral(": ") + why;
  return choice;
}

VersionNumber installedVersion()
{
  // The parts 7, 2, 1, "340" and "9" would be parsed as "7.2.1.340.9".
  return VersionNumber(QStringLiteral("%1.%2.%3.%4.%5")
                           .arg(majorVersion())
                           .arg(minorVersion())
                           .arg(releaseRevision())
                           .arg(QString::fromLatin1(buildNumberString()))
                           .arg(QString::fromLatin1(sourceRevisionString())));
}

QString cachedListPath() { return downloadsDirectory() + QLatin1Char('/') + QLatin1String(FileName); }

QString listAddress()
{
  const bool network = PackageSystem::booleanSetting(QStringLiteral("Environment/Package/Use Content Delivery Network"), true);
  return QString::fromUtf8(releaseBaseUrl(network)) + QLatin1Char('/') + QLatin1String(FileName);
}

} // namespace ReleaseList

// The installed version is taken once, here; a later setInstalledVersion counts only for lists
// read after it.
ReleaseUpdateCheck::ReleaseUpdateCheck(ReleaseUpdateIcon *icon, DownloadManager *downloads, QObject *parent)
  : QObject(parent), icon_(icon), downloads_(downloads), installed_(ReleaseList::installedVersion())
{
}

void ReleaseUpdateCheck::checkForUpdate()
{
  // The old offer is withdrawn before anything else, so that choice() and the icon do not show it
  // while a download runs. The dashboard hears of a change only once a list has been read.
  choice_ = ReleaseChoice();
  if (icon_) {
    icon_->setRelease(QString(), VersionNumber());
    icon_->setToolTip(QString());
  }
  const QString path = ReleaseList::cachedListPath();
  const QFileInfo cached(path);
  const QDateTime now = clock_ ? clock_() : QDateTime::currentDateTime();
  // Dates are compared, not hours: a list saved at 23:50 is stale at 00:10, while one saved at
  // 00:10 still counts as fresh at 23:50.
  const bool stale = !cached.exists() || cached.lastModified().date() < now.date();
  if (PackageSystem::booleanSetting(QStringLiteral("Environment/Internet/Check Updates"), true) && stale &&
      downloads_) {
    QDir().mkpath(downloadsDirectory());
    // Set before the download starts, so that a callback arriving during the call is not
    // overwritten by a late true.
    downloading_ = true;
    // The callback can outlive this object; the guarded pointer is null by then and the result is
    // dropped.
    QPointer<ReleaseUpdateCheck> self(this);
    downloads_->startDownload(QUrl(ReleaseList::listAddress()), downloadsDirectory(), nullptr, DownloadItem::Replace,
                              nullptr, [self](const DownloadInfo &info) {
                                if (self)
                                  self->downloadFinished(info);
                              });
    return;
  }
  readReleaseList(path);
}

void ReleaseUpdateCheck::downloadFinished(const DownloadInfo &info)
{
  downloading_ = false;
  // After a failed download an earlier cached list can still give an offer. If there is none
  // either, select cannot open the file and the choice is empty.
  readReleaseList(info.error.isEmpty() && !info.file.isEmpty() ? info.file : ReleaseList::cachedListPath());
}

void ReleaseUpdateCheck::readReleaseList(const QString &path)
{
  choice_ = ReleaseList::select(path, installed_);
  const QString version = choice_.version.toString(true);
  if (icon_) {
    icon_->setRelease(choice_.url, choice_.version);
    // The tooltip is rich text, hence the escaping of the product name and of the version, which
    // comes from the list.
    if (!choice_.url.isEmpty())
      icon_->setToolTip(QStringLiteral("<p><b>%1 Version %2 Available</b></p><p>Click here to download the new update.</p>")
                            .arg(QString::fromUtf8(productName()).toHtmlEscaped(), version.toHtmlEscaped()));
    else
      icon_->setToolTip(QString());
  }
  if (dashboard_)
    dashboard_->setReleaseUpdate(choice_.url.isEmpty() ? QString() : version, choice_.url);
  // Emitted whether or not a release was found, and also when the list could not be read.
  emit checked();
}
