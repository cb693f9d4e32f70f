#pragma once

#include "DownloadInfo.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

class Downloader;
class DownloadItem;

// The download manager behind the downloads window: every HTTP download
// of the system is one of its items.  At most four transfers run at once,
// further ones wait in a queue; finished downloads stay listed as a
// history kept in the settings.  Items are kept in display order: running
// and queued ones first.
class DownloadManager : public QObject
{
  Q_OBJECT

public:
  static constexpr int maxRunning = 4;

  explicit DownloadManager(QObject *parent = nullptr);
  ~DownloadManager() override;

  // The process's manager (the first one made), or null.
  static DownloadManager *instance();

  // Adds and (unless four are running) starts a download of the URL into
  // the directory; the item's signals are forwarded to the manager's.
  // Throws HException "cannot open <file>.part for writing".
  DownloadItem *addDownload(const QUrl &url, const QString &directory, void *userData, int flags);
  DownloadInfo startDownload(const QUrl &url, const QString &directory, void *userData, int flags,
                             const std::function<void(const DownloadInfo &)> &onProgress = nullptr,
                             const std::function<void(const DownloadInfo &)> &onFinished = nullptr);

  const QList<DownloadItem *> &items() const { return items_; }
  int running() const { return running_; }
  // Removes every row that is neither active nor queued and stores an
  // empty history.
  void clearHistory();

  // The transfer's downloader; by default a QHttpDownloader with the
  // settings' options.
  typedef std::function<Downloader *(QObject *owner)> DownloaderFactory;
  void setDownloaderFactory(DownloaderFactory factory) { factory_ = std::move(factory); }
  Downloader *createDownloader(QObject *owner);

  // Resumes after a broken transfer: at most maxRetries, the first after
  // firstRetryDelay milliseconds, each later pause twice the one before.
  void setRetryPolicy(int maxRetries, int firstRetryDelay)
  {
    maxRetries_ = maxRetries;
    firstRetryDelay_ = firstRetryDelay;
  }
  int maxRetries() const { return maxRetries_; }
  int retryDelay(int retry) const;

  // The history entries ("url,file,"), by default kept in the setting
  // "Environment/Internet/Download History".
  QStringList historyEntries() const;
  // Adds the history's rows (done by the constructor).
  void restoreHistory();
  int maxHistoryItems() const;

  // The file name of addDownload (flag 8 names the file after the URL).
  static QString fileNameFor(const QUrl &url, bool afterWholeUrl);

signals:
  void progress(const DownloadInfo &info);
  void finished(const DownloadInfo &info);
  void itemsChanged();

private slots:
  void itemFinished(const DownloadInfo &info);

private:
  void storeHistory(const QStringList &entries);
  void placeFinished(DownloadItem *item);

  QList<DownloadItem *> items_;
  int running_ = 0;
  DownloaderFactory factory_;
  // With the downloader's 10 s stall bound: four silent attempts and
  // pauses of 1, 2 and 4 s end within a minute.
  int maxRetries_ = 3;
  int firstRetryDelay_ = 1000;
  QStringList memoryHistory_;
};
