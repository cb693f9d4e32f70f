#pragma once

#include "DownloadInfo.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class Downloader;
class DownloadManager;

// One download: writes the body into a ".part" file beside the target,
// resumes an interrupted transfer with a Range request a bounded number of
// times with growing pauses, and renames the finished file into place.
class DownloadItem : public QObject
{
  Q_OBJECT

public:
  enum Flags
  {
    Hidden = 1,
    Cancellable = 2,
    Replace = 4,
    NameAfterUrl = 8
  };

  DownloadItem(DownloadManager *manager, const QUrl &url, const QString &file, void *userData, int flags);
  ~DownloadItem() override;

  const DownloadInfo &info() const { return info_; }
  int flags() const { return flags_; }
  bool isActive() const { return active_; }
  bool isQueued() const { return queued_; }
  // Whether a transfer was ever started (a queued one cancelled was not).
  bool everStarted() const { return everStarted_; }
  void setQueued(bool queued) { queued_ = queued; }
  bool isVisible() const { return !(flags_ & Hidden) && !queued_; }
  const QString &status() const { return status_; }
  int rowHeight() const { return rowHeight_; }
  int retries() const { return retries_; }
  QString partFile() const { return info_.file + QStringLiteral(".part"); }

  // Throws HException when the ".part" file can't be made.
  void start();
  // Ends the download at once as cancelled (a running transfer is
  // aborted, a waiting retry dropped) and removes its ".part" file.
  void cancel();
  // A finished row of the history.
  void setHistoryEntry();

signals:
  void progress(const DownloadInfo &info);
  void finished(const DownloadInfo &info);
  void changed();

private slots:
  void dataReceived(const QByteArray &data);
  void readProgress(int done, int total);
  void downloadComplete(bool error);
  void retryDownload();
  void downloadRestarted();

private:
  void finish(const QString &error);
  // A failed transfer's message: the reason, the URL and the proxy.
  QString failureText(const QString &reason) const;
  void log(const QString &text);

  DownloadManager *manager_;
  DownloadInfo info_;
  qint64 offset_ = 0;
  int flags_ = 0;
  bool active_ = false;
  bool queued_ = false;
  bool written_ = false;
  bool cancelled_ = false;
  bool everStarted_ = false;
  bool receivedThisAttempt_ = false;
  bool waitingForRetry_ = false;
  int retries_ = 0;
  QString status_;
  Downloader *downloader_ = nullptr;
  QElapsedTimer started_;
  int rowHeight_ = 48;
};
