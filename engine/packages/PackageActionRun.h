#pragma once

#include "DownloadInfo.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class DownloadItem;
class PackageActionList;
struct PackageActionRow;
class PackageSystem;
class QObject;

// The run of the chosen actions: the check for modified files, then the
// downloads (each checked against the package list before it is used), the
// removals and the installations (required packages first).  The package
// manager dialog shows its progress; it runs headless as well.
class PackageActionRun
{
public:
  PackageActionRun(PackageSystem *system, PackageActionList *actions);
  // Cancels the run's downloads that are still going.
  ~PackageActionRun();

  // What the run reports and asks; all optional.
  std::function<void(const QString &text)> onStep;
  std::function<void(int value, int total)> onProgress;
  std::function<void(const QString &text)> onRate;
  // Polled after every unit of work (events are processed first); true
  // ends the run.
  std::function<bool()> isCancelled;

  // Counts the steps of the rows' actions.
  void prepare();
  int removals() const { return removals_; }
  int downloads() const { return downloads_; }
  int installs() const { return installs_; }

  // The installed files the removals would delete although they were
  // changed, as HTML; empty when there are none.
  QString modifiedFilesText();
  // Downloads, removes and installs.  False when cancelled: the run's
  // downloads are then stopped (their ".part" files removed) and every row
  // whose action was not carried out reads "Cancelled".
  bool run();

  // Progress of a row's download (the dialog's receiver).
  void setDownloadProgress(const DownloadInfo &info);
  // Progress within one package's installation or removal.
  void setPackageProgress(int total, int index);

private:
  bool pump();
  // Stops the downloads and marks the unfinished rows; returns false.
  bool cancelRun();
  void stopDownloads();
  void step(const QString &text);
  void progress(int value, int total);

  PackageSystem *system_;
  PackageActionList *actions_;
  int removals_ = 0, downloads_ = 0, installs_ = 0, downloadsFinished_ = 0;
  int total_ = 0;
  unsigned progressBase_ = 0;
  QElapsedTimer downloadClock_;
  qint64 lastRateUpdate_ = 0;
  QString retryShown_;
  // The receiver of the downloads' reports: with it gone (the run ended
  // or was destroyed) a download reports to nobody.
  std::unique_ptr<QObject> receiver_;
  QList<QPointer<DownloadItem>> started_;
  // Rows whose every step was carried out.
  QSet<PackageActionRow *> completed_;
};
