#pragma once

#include "DownloadInfo.h"
#include "TolmDockWindow.h"
#include "TolmListView.h"

#include <functional>

class DownloadItem;
class DownloadManager;

// The list of the downloads window: one row per download of the manager,
// two text lines (the URL, then the remaining time or a summary) and a
// progress bar while the size is known.
class DownloadsListView : public TolmListView
{
  Q_OBJECT

public:
  DownloadsListView(DownloadManager *manager, QWidget *parent);
  DownloadManager *manager() const { return manager_; }
  DownloadItem *downloadAt(QTreeWidgetItem *row) const;

public slots:
  void refill();
  void clearHistory();
  void viewContainingDirectory();

protected:
  void contextMenuEvent(QContextMenuEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;

private:
  DownloadManager *manager_;
};

// The IDE's download manager window ("&Downloads"): every HTTP download of
// the system goes through startDownload.
class DownloadsWindow : public TolmDockWindow
{
  Q_OBJECT

public:
  DownloadsWindow(DownloadManager *manager, QWidget *parent);
  DownloadsListView *listView() const { return list_; }
  DownloadInfo startDownload(const QUrl &url, const QString &directory, void *userData, int flags,
                             const std::function<void(const DownloadInfo &)> &onProgress = nullptr,
                             const std::function<void(const DownloadInfo &)> &onFinished = nullptr);

signals:
  void progress(const DownloadInfo &info);
  void finished(const DownloadInfo &info);

private:
  DownloadsListView *list_;
  DownloadManager *manager_;
};
