#include "DownloadItem.h"

#include "DownloadManager.h"
#include "Downloader.h"
#include "HException.h"
#include "PunctuationProvider.h"
#include "QHttpDownloader.h"
#include "TextHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cmath>

DownloadItem::DownloadItem(DownloadManager *manager, const QUrl &url, const QString &file, void *userData, int flags)
  : QObject(manager), manager_(manager), flags_(flags)
{
  info_.url = url;
  info_.file = file;
  info_.userData = userData;
}

DownloadItem::~DownloadItem() = default;

void DownloadItem::log(const QString &text)
{
  if (auto *http = qobject_cast<QHttpDownloader *>(downloader_))
    http->networkLog(text);
}

void DownloadItem::start()
{
  QFile part(partFile());
  if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw HException(QStringLiteral("cannot open ") + partFile() + QStringLiteral(" for writing"));
  part.close();
  if (!downloader_)
  {
    downloader_ = manager_->createDownloader(this);
    connect(downloader_, &Downloader::dataReceived, this, &DownloadItem::dataReceived);
    connect(downloader_, &Downloader::downloadProgress, this, &DownloadItem::readProgress);
    connect(downloader_, &Downloader::downloadComplete, this, &DownloadItem::downloadComplete);
    connect(downloader_, &Downloader::downloadRestarted, this, &DownloadItem::downloadRestarted);
  }
  started_.start();
  offset_ = 0;
  written_ = false;
  receivedThisAttempt_ = false;
  queued_ = false;
  active_ = true;
  everStarted_ = true;
  log(QStringLiteral("download: %1").arg(info_.url.toString()));
  downloader_->start(info_.url, 0);
  emit changed();
}

void DownloadItem::cancel()
{
  if (queued_)
  {
    // Never started: it leaves the queue with nothing to undo.
    queued_ = false;
    cancelled_ = true;
    status_ = QStringLiteral("Cancelled - ") + info_.url.host();
    finish(QStringLiteral("cancelled"));
    return;
  }
  if (!active_)
    return;
  cancelled_ = true;
  status_ = QStringLiteral("Cancelled - ") + info_.url.host();
  waitingForRetry_ = false;
  info_.retry.clear();
  // The download ends here, whether a transfer runs or a retry waits: the
  // aborted transfer's own end is not waited for (nor is anything it still
  // reports taken), so no further request is made and the ".part" file is
  // gone when cancel returns.
  if (downloader_)
  {
    disconnect(downloader_, nullptr, this, nullptr);
    downloader_->abort();
  }
  log(QStringLiteral("readFinished: cancelled, removing file %1").arg(partFile()));
  QFile::remove(partFile());
  finish(QStringLiteral("cancelled"));
}

QString DownloadItem::failureText(const QString &reason) const
{
  // The address asked for, and the proxy it was asked through, so that a
  // failure can be checked by hand.
  QString text = reason + QStringLiteral(", from ") + info_.url.toString();
  const QString proxy = downloader_ ? downloader_->proxyText() : QString();
  if (!proxy.isEmpty())
    text += QStringLiteral(" through the proxy ") + proxy;
  return text;
}

void DownloadItem::dataReceived(const QByteArray &data)
{
  log(QStringLiteral("dataReceived: bytes=%1").arg(data.size()));
  if (data.isEmpty())
  {
    written_ = true;
    return;
  }
  receivedThisAttempt_ = true;
  QFile part(partFile());
  written_ = part.open(QIODevice::WriteOnly | QIODevice::Append) && part.write(data) == data.size();
  part.close();
  if (!written_ && downloader_)
    downloader_->abort();
}

void DownloadItem::downloadRestarted()
{
  // The server ignored the Range request and sends the file from its start.
  QFile part(partFile());
  if (part.open(QIODevice::WriteOnly | QIODevice::Truncate))
    part.close();
  offset_ = 0;
}

void DownloadItem::readProgress(int done, int total)
{
  log(QStringLiteral("readProgress: done = %1, total=%2 offset=%3").arg(done).arg(total).arg(offset_));
  if (total < 0)
  {
    emit changed();
    return;
  }
  done += int(offset_);
  total += int(offset_);
  if (info_.total < 0)
  {
    info_.total = total;
    rowHeight_ = 64;
  }
  info_.done = done;
  if (done > 0)
  {
    const double ms = double(started_.elapsed());
    const int minutes = int(std::ceil(ms / done * double(info_.total - done) / 60000.0));
    status_ = minutes < 2 ? QStringLiteral("1 minute remaining") : QStringLiteral("%1 minutes remaining").arg(minutes);
  }
  emit progress(info_);
  emit changed();
}

void DownloadItem::downloadComplete(bool error)
{
  if (!active_ || cancelled_)
    return; // ended already (cancelled)
  log(QStringLiteral("readFinished: (error = %2)").arg(error));
  if (error && written_ && receivedThisAttempt_ && !cancelled_ && retries_ < manager_->maxRetries())
  {
    // A broken transfer that wrote what it got is resumed from the ".part"
    // file's size, after a pause that grows with every retry.  The row and
    // the progress receivers see each retry as it comes.
    const int delay = manager_->retryDelay(retries_);
    QString reason = downloader_ ? downloader_->errorString() : QString();
    if (reason.isEmpty())
      reason = QStringLiteral("the transfer failed");
    ++retries_;
    info_.retry = QStringLiteral("retry %1 of %2 in %3 s: %4")
                    .arg(retries_)
                    .arg(manager_->maxRetries())
                    .arg(QString::number(delay / 1000.0, 'g', 3), reason);
    status_ = QStringLiteral("Retrying - ") + info_.retry;
    log(QStringLiteral("readFinished: ") + info_.retry);
    waitingForRetry_ = true;
    QTimer::singleShot(delay, this, &DownloadItem::retryDownload);
    emit progress(info_);
    emit changed();
    return;
  }
  info_.retry.clear();
  if (error)
  {
    QString message = downloader_ ? downloader_->errorString() : QString();
    if (message.isEmpty())
      message = QStringLiteral("the transfer failed");
    if (retries_ >= manager_->maxRetries() && manager_->maxRetries() > 0 && receivedThisAttempt_)
      message += QStringLiteral(" (gave up after %1 retries)").arg(retries_);
    message = failureText(message);
    log(QStringLiteral("readFinished: error, removing file %1 (error = %2)\n").arg(partFile(), message));
    QFile::remove(partFile());
    finish(message);
    return;
  }
  log(QStringLiteral("readFinished: success"));
  if (QFileInfo::exists(info_.file) || QFileInfo(info_.file).isSymLink())
  {
    log(QStringLiteral("readFinished: removing %1").arg(info_.file));
    QFile::remove(info_.file);
  }
  log(QStringLiteral("readFinished: renaming %1 to %2").arg(partFile(), info_.file));
  if (!QFile::rename(partFile(), info_.file))
  {
    QFile::remove(partFile());
    finish(QStringLiteral("cannot rename %1 to %2").arg(partFile(), info_.file));
    return;
  }
  finish(QString());
}

void DownloadItem::finish(const QString &error)
{
  active_ = false;
  info_.finished = true;
  info_.error = error;
  info_.total = -1;
  emit progress(info_);
  emit finished(info_);
  rowHeight_ = 48;
  if (!cancelled_)
    setHistoryEntry();
  emit changed();
  if (downloader_)
  {
    Downloader *d = downloader_;
    downloader_ = nullptr;
    d->deleteLater();
  }
}

void DownloadItem::setHistoryEntry()
{
  if (!info_.error.isEmpty())
  {
    status_ = QStringLiteral("Failed - ") + info_.error;
    return;
  }
  const QFileInfo file(info_.file);
  status_ = formatMegaSize(unsigned(std::min<qint64>(file.size(), 0xffffffffLL)), 0, true) + QLatin1Char(' ') +
            PunctuationProvider::global().dash() + QLatin1Char(' ') + info_.url.host();
}

void DownloadItem::retryDownload()
{
  if (!active_ || !waitingForRetry_)
    return; // ended while it waited
  waitingForRetry_ = false;
  info_.retry.clear();
  offset_ = QFileInfo(partFile()).size();
  written_ = false;
  receivedThisAttempt_ = false;
  log(QStringLiteral("retrying download: %1 (from %2)").arg(info_.url.toString()).arg(offset_));
  if (downloader_)
    downloader_->start(info_.url, offset_);
}
