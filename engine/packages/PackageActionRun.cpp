#include "PackageActionRun.h"

#include <QFile>

#include "DownloadItem.h"
#include "DownloadManager.h"
#include "HException.h"
#include "PackageActionList.h"
#include "PackageSystem.h"
#include "PackageSystemPackageInfo.h"
#include "TextHelpers.h"

#include <QCoreApplication>
#include <QFile>

namespace
{
// Keeps the registry's records in place while the run holds them.
struct RunScope
{
  explicit RunScope(PackageSystem *s) : system(s) { system->beginRun(); }
  ~RunScope() { system->endRun(); }
  PackageSystem *system;
};
} // namespace

PackageActionRun::PackageActionRun(PackageSystem *system, PackageActionList *actions)
  : system_(system), actions_(actions), receiver_(new QObject)
{
}

PackageActionRun::~PackageActionRun() { stopDownloads(); }

void PackageActionRun::stopDownloads()
{
  // No report of a download reaches the run once it is stopping.
  const QList<QPointer<DownloadItem>> items = started_;
  started_.clear();
  for (const QPointer<DownloadItem> &item : items)
    if (item)
      QObject::disconnect(item, nullptr, receiver_.get(), nullptr);
  for (const QPointer<DownloadItem> &item : items)
    if (item && (item->isActive() || item->isQueued()))
      item->cancel();
}

bool PackageActionRun::cancelRun()
{
  stopDownloads();
  for (PackageActionRow *row : actions_->rows())
    if (row->flags && row->error.isEmpty() && !completed_.contains(row))
      row->error = QStringLiteral("Cancelled");
  return false;
}

void PackageActionRun::prepare() { actions_->computeSteps(removals_, downloads_, installs_); }

bool PackageActionRun::pump()
{
  QCoreApplication::processEvents();
  return !(isCancelled && isCancelled());
}

void PackageActionRun::step(const QString &text)
{
  if (onStep)
    onStep(text);
}

void PackageActionRun::progress(int value, int total)
{
  total_ = total;
  if (onProgress)
    onProgress(value, total);
}

QString PackageActionRun::modifiedFilesText()
{
  RunScope scope(system_);
  QString text;
  int done = 0;
  progress(0, removals_);
  for (PackageActionRow *row : actions_->rows())
  {
    if (!(row->flags & PackageActionRow::RemoveStep) || !row->error.isEmpty())
      continue;
    step(QStringLiteral("Analysing ") + unescapeHtml(row->package->title));
    const QStringList files = row->package->modifiedFiles();
    if (!files.isEmpty())
    {
      text += QStringLiteral("<p><b>") + row->package->title + QStringLiteral("</b></p><ul>");
      for (const QString &f : files)
        text += QStringLiteral("<li>") + escapeHtml(f) + QStringLiteral("</li>");
      text += QStringLiteral("</ul>");
    }
    progress(++done, removals_);
    if (!pump())
      return QString();
  }
  return text;
}

bool PackageActionRun::run()
{
  RunScope scope(system_);
  const QList<PackageActionRow *> all = actions_->rows();
  DownloadManager *manager = system_->downloadManager();
  completed_.clear();
  if (downloads_ > 0)
  {
    step(QStringLiteral("Downloading Packages"));
    downloadsFinished_ = 0;
    downloadClock_.start();
    lastRateUpdate_ = 0;
    progress(0, downloads_ * 100);
    for (PackageActionRow *row : all)
    {
      if (!(row->flags & PackageActionRow::DownloadStep))
        continue;
      if (!manager)
      {
        row->error = QStringLiteral("Cannot download package (no download manager)");
        ++downloadsFinished_;
        continue;
      }
      try
      {
        DownloadItem *item = manager->addDownload(system_->packageUrl(row->package), system_->downloadDirectory(), row,
                                                  DownloadItem::Hidden | DownloadItem::Replace);
        QObject::connect(item, &DownloadItem::progress, receiver_.get(),
                         [this](const DownloadInfo &info) { setDownloadProgress(info); });
        started_.append(item);
        row->download = item->info();
      }
      catch (const HException &e)
      {
        row->error = QStringLiteral("Cannot download package (") + QString::fromUtf8(e.text()) +
                     QStringLiteral(", from ") + system_->packageUrl(row->package).toString() + QLatin1Char(')');
        ++downloadsFinished_;
      }
    }
    while (downloadsFinished_ < downloads_)
    {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
      if (isCancelled && isCancelled())
        return cancelRun();
    }
    stopDownloads();
    // A download is used only when it is the file the list describes.
    for (PackageActionRow *row : all)
      if ((row->flags & PackageActionRow::DownloadStep) && row->error.isEmpty())
      {
        // A file that is the listed one but cannot be read is refused
        // here too, before a removal of the version it would replace.
        QString bad = system_->verifyDownload(row->package, row->download.file);
        if (bad.isEmpty())
          bad = system_->archiveDamage(row->download.file);
        if (!bad.isEmpty())
        {
          row->error = QStringLiteral("Package check failed (") + bad + QLatin1Char(')');
          // A refused file is not left in the downloads directory, where
          // a later run would take it for the package.
          QFile::remove(row->download.file);
        }
        else if (!(row->flags & (PackageActionRow::RemoveStep | PackageActionRow::InstallStep)))
          completed_.insert(row);
      }
  }
  if (removals_ > 0)
  {
    progress(0, removals_ * 100);
    progressBase_ = 0;
    for (PackageActionRow *row : all)
    {
      if (!(row->flags & PackageActionRow::RemoveStep) || !row->error.isEmpty())
        continue;
      step(QStringLiteral("Removing ") + unescapeHtml(row->package->title));
      if (!system_->removePackage(row->package))
        row->error = QStringLiteral("Removal failed");
      else if (!(row->flags & PackageActionRow::InstallStep))
        completed_.insert(row);
      progressBase_ += 100;
      progress(int(progressBase_), removals_ * 100);
      if (!pump())
        return cancelRun();
    }
  }
  if (installs_ > 0)
  {
    progress(0, installs_ * 100);
    progressBase_ = 0;
    // Required packages first.
    QList<PackageActionRow *> order;
    for (PackageActionRow *row : all)
    {
      if (!(row->flags & PackageActionRow::InstallStep) || order.contains(row))
        continue;
      for (PackageSystemPackageInfo *d : row->package->allDependencies())
        for (PackageActionRow *r : all)
          if (r->package == d && (r->flags & PackageActionRow::InstallStep) && !order.contains(r))
            order.append(r);
      order.append(row);
    }
    for (PackageActionRow *row : order)
    {
      if (!row->error.isEmpty())
        continue;
      step(QStringLiteral("Installing ") + unescapeHtml(row->package->title));
      QString name = row->package->name;
      const QString file = row->download.file.isEmpty()
                               ? system_->downloadDirectory() + QLatin1Char('/') + row->package->fileName
                               : row->download.file;
      if (!system_->installPackage(file, name, true))
        row->error = system_->lastFailure().isEmpty() ? QStringLiteral("Installation failed")
                                                       : QStringLiteral("Installation failed (") +
                                                             system_->lastFailure() + QLatin1Char(')');
      else
        completed_.insert(row);
      progressBase_ += 100;
      progress(int(progressBase_), installs_ * 100);
      if (!pump())
        return cancelRun();
    }
  }
  return true;
}

void PackageActionRun::setPackageProgress(int total, int index)
{
  if (total > 0 && onProgress)
    onProgress(int(progressBase_ + double(index) / total * 100), total_);
}

void PackageActionRun::setDownloadProgress(const DownloadInfo &info)
{
  auto *row = static_cast<PackageActionRow *>(info.userData);
  if (row && actions_->rows().contains(row))
  {
    row->download = info;
    if (info.finished)
    {
      row->progress = 100;
      if (!info.error.isEmpty())
        row->error = QStringLiteral("Cannot download package (") + info.error + QLatin1Char(')');
      ++downloadsFinished_;
    }
    else
      row->progress = info.total <= 0 || info.done < 0 ? 0 : int(double(info.done) / info.total * 100);
    // A broken transfer's retry is shown while it waits, and cleared when
    // the transfer goes on.
    if (!info.finished && info.retry != retryShown_)
    {
      retryShown_ = info.retry;
      step(info.retry.isEmpty() ? QStringLiteral("Downloading Packages")
                                : QStringLiteral("Downloading Packages (") + unescapeHtml(row->package->title) +
                                      QStringLiteral(": ") + info.retry + QLatin1Char(')'));
    }
  }
  int sum = 0;
  qint64 bytes = 0;
  for (PackageActionRow *r : actions_->rows())
    if (r->flags & PackageActionRow::DownloadStep)
    {
      sum += r->progress;
      if (r->download.done > 0)
        bytes += r->download.done;
    }
  progress(sum, downloads_ * 100);
  if (downloadsFinished_ >= downloads_)
  {
    if (onRate)
      onRate(QString());
    return;
  }
  const qint64 now = downloadClock_.elapsed();
  if (now - lastRateUpdate_ > 1000 && now > 0)
  {
    const unsigned rate = unsigned(double(bytes) / double(now) * 1000.0);
    if (onRate)
      onRate(formatSize(rate, 1, QString(), QStringLiteral("B"), true, false) + QStringLiteral("/sec"));
    lastRateUpdate_ = now;
  }
}
