/*
 * Gathers the pinned favourites that look like feeds and hands the document read from each one to
 * the news history. An update reads local feeds at once and starts a download for a web feed; the
 * finished download then goes through the same reading step as a local file. A counter of open
 * downloads decides when the end of the update is signalled. A feed that fails leaves a message
 * and does not stop the others.
 */
#include "NewsFeedUpdater.h"

#include "DownloadItem.h"
#include "DownloadManager.h"
#include "HistoryManager.h"
#include "PackageUpdateIcon.h"
#include "WorkspaceWindows.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QUrl>

namespace {
// The test looks at the plain end of the text and is case-sensitive: "a/news.xml" passes,
// "a/news.XML" and "a/news.xml?id=1" do not.
bool isFeed(const QString &location)
{
  return location.endsWith(QLatin1String(".rss")) || location.endsWith(QLatin1String(".xml")) ||
         location.endsWith(QLatin1String(".atom"));
}
} // namespace

NewsFeedUpdater::NewsFeedUpdater(WorkspaceHistories *histories, DownloadManager *downloads, QObject *parent)
  : QObject(parent), histories_(histories), downloads_(downloads)
{
}

QStringList NewsFeedUpdater::feedLocations() const
{
  QStringList list;
  for (const Bookmark &b : histories_->favorites()->sortedBookmarks(HistoryGrouping(1, 0, 0), 9999))
    if (b.isPinned() && isFeed(b.location()) && !list.contains(b.location()))
      list << b.location();
  return list;
}

void NewsFeedUpdater::readFeedFile(const QString &path, const QString &source)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    messages_ << QStringLiteral("%1: %2").arg(source, file.errorString());
    return;
  }
  if (file.size() > HistoryManager::MaximumFeedSize) {
    messages_ << QStringLiteral("%1: the feed is larger than %2 bytes").arg(source).arg(HistoryManager::MaximumFeedSize);
    return;
  }
  QDomDocument document;
  QString message;
  // The read has its own bound, so a file that grows after the size test above brings in at most
  // one byte over the limit.
  if (!HistoryManager::readFeed(file.read(HistoryManager::MaximumFeedSize + 1), source, &document, &message)) {
    messages_ << message;
    return;
  }
  histories_->news()->parseFeed(document);
}

void NewsFeedUpdater::updateFeeds()
{
  messages_.clear();
  for (const QString &location : feedLocations()) {
    const QUrl url(location);
    const QString scheme = url.scheme().toLower();
    if (scheme.isEmpty() || scheme == QLatin1String("file") || location.startsWith(QLatin1Char('/'))) {
      // A "file:" URL is turned into a path here; a location such as "/home/news.rss" has no
      // scheme and is already the path.
      readFeedFile(url.isLocalFile() ? url.toLocalFile() : location, location);
    } else if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && downloads_) {
      const QString directory = downloadsDirectory() + QStringLiteral("/feeds");
      QDir().mkpath(directory);
      ++pending_;
      // The updater may be deleted while a download runs; the guarded pointer is then null and the
      // callback does nothing.
      QPointer<NewsFeedUpdater> self(this);
      downloads_->startDownload(url, directory, nullptr, DownloadItem::Replace, nullptr,
                                [self](const DownloadInfo &info) {
                                  if (self)
                                    self->downloadFinished(info);
                                });
    } else {
      messages_ << QStringLiteral("%1: not a feed address").arg(location);
    }
  }
  if (pending_ == 0)
    emit updated();
}

void NewsFeedUpdater::downloadFinished(const DownloadInfo &info)
{
  if (!info.error.isEmpty())
    messages_ << QStringLiteral("%1: %2").arg(info.url.toString(), info.error);
  else
    readFeedFile(info.file, info.url.toString());
  if (--pending_ <= 0) {
    pending_ = 0;
    emit updated();
  }
}
