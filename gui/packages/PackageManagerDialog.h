#pragma once

#include "DownloadInfo.h"
#include "PackageActionRun.h"
#include "TolmWizard.h"

#include <QElapsedTimer>
#include <QStringList>

#include <memory>

class PackageManagerListViewItem;
class PackageManagerPackagesWidget;
class PackageSystem;
class PackageSystemPackageInfo;
class QLabel;
class QTextBrowser;
class TolmProgressBar;

// The Summary and Finished pages: a heading, a rich-text body and a footer.
class PackageManagerSummaryWidget : public QWidget
{
  Q_OBJECT

public:
  explicit PackageManagerSummaryWidget(QWidget *parent);
  void setHeading(const QString &text);
  void setText(const QString &text);
  void setFooter(const QString &text);
  QString heading() const;
  QString text() const { return text_; }
  QString footer() const;
  QTextBrowser *view() const { return view_; }

private:
  QLabel *heading_;
  QTextBrowser *view_;
  QLabel *footer_;
  QString text_;
};

// The Progress page: the step being done, a progress bar and the rate.
class PackageManagerProgressWidget : public QWidget
{
  Q_OBJECT

public:
  explicit PackageManagerProgressWidget(QWidget *parent);
  void setStepText(const QString &text);
  void setRateText(const QString &text);
  QString stepText() const;
  QString rateText() const;
  TolmProgressBar *progressBar() const { return bar_; }

private:
  QLabel *step_;
  TolmProgressBar *bar_;
  QLabel *rate_;
};

// The package manager: a wizard in which the user gives packages actions
// (install, update, reinstall, remove), reviews them, watches the
// downloads and installation and sees the outcome of each action.
//
// The main window's package commands create it, optionally preset it
// (showStatus, showAll, setFixedAction, installPackages, updatePackage,
// updateAll) and run it with exec().
class PackageManagerDialog : public TolmWizard
{
  Q_OBJECT

public:
  PackageManagerDialog(PackageSystem *system, QWidget *parent = nullptr);
  ~PackageManagerDialog() override;

  PackageManagerPackagesWidget *packagesPage() const { return packages_; }
  PackageManagerSummaryWidget *summaryPage() const { return summary_; }
  PackageManagerProgressWidget *progressPage() const { return progress_; }
  PackageManagerSummaryWidget *finishedPage() const { return finished_; }

  void setFixedAction(int action);
  void showStatus(int status);
  void showAll();
  void installPackages(const QList<PackageSystemPackageInfo *> &packages);
  void installPackages(const QStringList &names);
  void updatePackage(const QString &name);
  void updateAll();
  // Whether any package row is visible after the status filter.
  bool hasVisiblePackages() const;
  QString summaryText(bool withResults) const;
  bool isCancelled() const { return cancelled_; }

public slots:
  void actionsChanged();
  void pageSelected(const QString &title);
  void setPackageProgress(int total, int index);
  void setDownloadProgress(const DownloadInfo &info);
  void reject() override;

private:
  void runProgress();
  void showSummary();

  PackageSystem *system_;
  PackageManagerPackagesWidget *packages_;
  PackageManagerSummaryWidget *summary_;
  PackageManagerProgressWidget *progress_;
  PackageManagerSummaryWidget *finished_;
  bool cancelled_ = false;
  bool running_ = false;
  bool checkModified_ = true;
  bool showingModified_ = false;
  std::unique_ptr<PackageActionRun> run_;
  bool holdingRecords_ = false;
};
