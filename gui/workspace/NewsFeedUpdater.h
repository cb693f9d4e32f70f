#pragma once

#include "DownloadInfo.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class DownloadManager;
class WorkspaceHistories;

// Fills the news history from the subscribed feeds: every pinned favourite
// whose location ends in ".rss", ".xml" or ".atom".  A local feed file is
// read at once; a web feed is downloaded into the downloads directory first.
// Items read again keep what the user gave them (the history merges them).
class NewsFeedUpdater : public QObject
{
  Q_OBJECT
public:
  NewsFeedUpdater(WorkspaceHistories *histories, DownloadManager *downloads, QObject *parent = nullptr);

  // The feed locations of the favourites, in the favourites' order.
  QStringList feedLocations() const;
  // The messages of the last update (a feed that could not be read names
  // its file and the place).
  const QStringList &messages() const { return messages_; }
  int pendingDownloads() const { return pending_; }

public slots:
  void updateFeeds();

signals:
  // After the local feeds were read and every download ended.
  void updated();

private:
  void readFeedFile(const QString &path, const QString &source);
  void downloadFinished(const DownloadInfo &info);

  WorkspaceHistories *histories_;
  QPointer<DownloadManager> downloads_;
  QStringList messages_;
  int pending_ = 0;
};
