#include "DownloadManager.h"

#include "DownloadItem.h"
#include "EnvironmentSettings.h"
#include "EnvironmentPropertyValue.h"
#include "HException.h"
#include "QHttpDownloader.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace
{
DownloadManager *&theManager()
{
  static DownloadManager *manager = nullptr;
  return manager;
}

const char historyKey[] = "Environment/Internet/Download History";
} // namespace

DownloadManager::DownloadManager(QObject *parent) : QObject(parent)
{
  setObjectName(QStringLiteral("download-manager"));
  if (!theManager())
    theManager() = this;
  // The finished downloads of earlier sessions whose files are still there.
  restoreHistory();
}

DownloadManager::~DownloadManager()
{
  if (theManager() == this)
    theManager() = nullptr;
}

DownloadManager *DownloadManager::instance() { return theManager(); }

Downloader *DownloadManager::createDownloader(QObject *owner)
{
  if (factory_)
    return factory_(owner);
  return new QHttpDownloader(owner);
}

int DownloadManager::retryDelay(int retry) const
{
  return firstRetryDelay_ << std::min(retry, 16);
}

QString DownloadManager::fileNameFor(const QUrl &url, bool afterWholeUrl)
{
  if (!afterWholeUrl)
  {
    const QString name = url.fileName();
    return name.isEmpty() ? QStringLiteral("download") : name;
  }
  static const QString special = QStringLiteral("\"\\*+,/:;<=>?[]");
  QString result;
  for (QChar c : url.toString())
    result += special.contains(c) ? QString::asprintf("%02x", c.unicode()) : QString(c);
  return result;
}

DownloadItem *DownloadManager::addDownload(const QUrl &url, const QString &directory, void *userData, int flags)
{
  const QString name = fileNameFor(url, flags & DownloadItem::NameAfterUrl);
  QString target = directory + QLatin1Char('/') + name;
  QDir().mkpath(directory);
  // A name is taken by a file, by a transfer's ".part" file or by a
  // download that is still to write it.
  auto taken = [this](const QString &file) {
    if (QFileInfo::exists(file) || QFileInfo(file).isSymLink() || QFileInfo::exists(file + QStringLiteral(".part")))
      return true;
    for (DownloadItem *item : items_)
      if ((item->isActive() || item->isQueued()) && item->info().file == file)
        return true;
    return false;
  };
  if (!(flags & DownloadItem::Replace) && taken(target))
  {
    const int dot = name.indexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
    for (int n = 1;; ++n)
    {
      target = directory + QLatin1Char('/') + base + QLatin1Char('(') + QString::number(n) + QLatin1Char(')') +
               (extension.isEmpty() ? QString() : QLatin1Char('.') + extension);
      if (!taken(target))
        break;
    }
  }
  auto *item = new DownloadItem(this, url, target, userData, flags);
  const bool queue = running_ >= maxRunning;
  item->setQueued(queue);
  connect(item, &DownloadItem::finished, this, &DownloadManager::itemFinished);
  connect(item, &DownloadItem::progress, this, &DownloadManager::progress);
  connect(item, &DownloadItem::changed, this, &DownloadManager::itemsChanged);
  // Running and queued rows stay on top.
  int at = 0;
  while (at < items_.size() && (items_[at]->isActive() || items_[at]->isQueued()))
    ++at;
  items_.insert(at, item);
  if (!queue)
  {
    try
    {
      item->start();
    }
    catch (...)
    {
      items_.removeOne(item);
      delete item;
      throw;
    }
    ++running_;
  }
  emit itemsChanged();
  return item;
}

DownloadInfo DownloadManager::startDownload(const QUrl &url, const QString &directory, void *userData, int flags,
                                            const std::function<void(const DownloadInfo &)> &onProgress,
                                            const std::function<void(const DownloadInfo &)> &onFinished)
{
  DownloadItem *item = addDownload(url, directory, userData, flags);
  if (onProgress)
    connect(item, &DownloadItem::progress, this, [onProgress](const DownloadInfo &info) { onProgress(info); });
  if (onFinished)
    connect(item, &DownloadItem::finished, this, [onFinished](const DownloadInfo &info) { onFinished(info); });
  // The finished signal goes out after this item's own receivers.
  disconnect(item, &DownloadItem::finished, this, &DownloadManager::itemFinished);
  connect(item, &DownloadItem::finished, this, &DownloadManager::itemFinished);
  return item->info();
}

void DownloadManager::placeFinished(DownloadItem *item)
{
  items_.removeOne(item);
  int at = 0;
  while (at < items_.size() && (items_[at]->isActive() || items_[at]->isQueued()))
    ++at;
  items_.insert(at, item);
}

void DownloadManager::itemFinished(const DownloadInfo &info)
{
  auto *item = qobject_cast<DownloadItem *>(sender());
  if (item)
    placeFinished(item);
  emit finished(info);
  // History: the rows from the top, hidden ones left out.
  QStringList entries;
  const int limit = maxHistoryItems();
  for (DownloadItem *row : items_)
  {
    if (entries.size() >= limit)
      break;
    if ((row->flags() & DownloadItem::Hidden) || row->isActive() || row->isQueued() || !row->info().finished ||
        !row->info().error.isEmpty())
      continue;
    entries.append(row->info().url.toString() + QLatin1Char(',') + row->info().file + QLatin1Char(',') +
                   row->info().spare);
  }
  storeHistory(entries);
  if (item && !item->everStarted())
  {
    // A queued download that was cancelled held no transfer slot.
    emit itemsChanged();
    return;
  }
  DownloadItem *next = nullptr;
  for (DownloadItem *row : items_)
    if (row->isQueued())
    {
      next = row;
      break;
    }
  if (next)
  {
    try
    {
      next->start();
    }
    catch (const HException &)
    {
      // The queued item can't make its file: it ends as failed.
      --running_;
    }
  }
  else
    running_ = std::max(0, running_ - 1);
  emit itemsChanged();
}

int DownloadManager::maxHistoryItems() const
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  if (settings)
    if (EnvironmentPropertyValue *v = settings->option(QStringLiteral("Environment/Internet/Max Download History Items")))
    {
      bool ok = false;
      const int n = settings->value(v).toInt(&ok);
      if (ok)
        return std::clamp(n, 1, 100);
    }
  return 50;
}

QStringList DownloadManager::historyEntries() const
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  if (settings)
    if (EnvironmentPropertyValue *v = settings->option(QLatin1String(historyKey)))
      return settings->value(v).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  return memoryHistory_;
}

void DownloadManager::storeHistory(const QStringList &entries)
{
  memoryHistory_ = entries;
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  if (settings)
    if (EnvironmentPropertyValue *v = settings->option(QLatin1String(historyKey)))
      settings->setValue(v, entries.join(QLatin1Char('\n')));
}

void DownloadManager::restoreHistory()
{
  for (const QString &entry : historyEntries())
  {
    const QStringList pieces = entry.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (pieces.size() < 2 || !QFileInfo::exists(pieces[1]))
      continue;
    auto *item = new DownloadItem(this, QUrl(pieces[0]), pieces[1], nullptr, 0);
    connect(item, &DownloadItem::changed, this, &DownloadManager::itemsChanged);
    item->setHistoryEntry();
    items_.append(item);
  }
  emit itemsChanged();
}

void DownloadManager::clearHistory()
{
  for (auto it = items_.begin(); it != items_.end();)
  {
    if ((*it)->isActive() || (*it)->isQueued())
      ++it;
    else
    {
      (*it)->deleteLater();
      it = items_.erase(it);
    }
  }
  storeHistory(QStringList());
  emit itemsChanged();
}
