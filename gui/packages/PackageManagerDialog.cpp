#include "PackageManagerDialog.h"

#include "DownloadItem.h"
#include "DownloadManager.h"
#include "GlassBars.h"
#include "HException.h"
#include "PackageManagerListView.h"
#include "PackageManagerPackagesWidget.h"
#include "PackageSystem.h"
#include "TextHelpers.h"
#include "TolmMessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

PackageManagerSummaryWidget::PackageManagerSummaryWidget(QWidget *parent) : QWidget(parent)
{
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(8);
  layout->addSpacing(30);
  heading_ = new QLabel(this);
  heading_->setWordWrap(true);
  layout->addWidget(heading_);
  view_ = new QTextBrowser(this);
  view_->setFrameStyle(QFrame::Box | QFrame::Plain);
  view_->setLineWidth(1);
  view_->setOpenLinks(false);
  layout->addWidget(view_, 1);
  footer_ = new QLabel(this);
  footer_->setWordWrap(true);
  layout->addWidget(footer_);
  layout->addStretch(0);
}

void PackageManagerSummaryWidget::setHeading(const QString &text) { heading_->setText(text); }
QString PackageManagerSummaryWidget::heading() const { return heading_->text(); }
void PackageManagerSummaryWidget::setFooter(const QString &text) { footer_->setText(text); }
QString PackageManagerSummaryWidget::footer() const { return footer_->text(); }

void PackageManagerSummaryWidget::setText(const QString &text)
{
  text_ = text;
  view_->setVisible(!text.isEmpty());
  if (!text.isEmpty())
    view_->setHtml(text);
}

PackageManagerProgressWidget::PackageManagerProgressWidget(QWidget *parent) : QWidget(parent)
{
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(64, 64, 64, 64);
  layout->setSpacing(8);
  layout->addStretch(1);
  step_ = new QLabel(this);
  layout->addWidget(step_);
  bar_ = new TolmProgressBar(this);
  bar_->setMinimumHeight(22);
  layout->addWidget(bar_);
  rate_ = new QLabel(this);
  layout->addWidget(rate_);
  layout->addStretch(1);
}

void PackageManagerProgressWidget::setStepText(const QString &text)
{
  step_->setText(text);
  step_->repaint();
}

void PackageManagerProgressWidget::setRateText(const QString &text) { rate_->setText(text); }
QString PackageManagerProgressWidget::stepText() const { return step_->text(); }
QString PackageManagerProgressWidget::rateText() const { return rate_->text(); }

PackageManagerDialog::PackageManagerDialog(PackageSystem *system, QWidget *parent)
  : TolmWizard(parent, QStringLiteral("Package Manager"), true, QStringLiteral("Package Manager Dialog"),
               QSize(800, 600)),
    system_(system)
{
  setWindowTitle(QStringLiteral("Package Manager"));
  packages_ = new PackageManagerPackagesWidget(system_, this);
  summary_ = new PackageManagerSummaryWidget(this);
  progress_ = new PackageManagerProgressWidget(this);
  finished_ = new PackageManagerSummaryWidget(this);
  addPage(packages_, QStringLiteral("Select Packages"));
  addPage(summary_, QStringLiteral("Summary"));
  addPage(progress_, QStringLiteral("Progress"));
  addPage(finished_, QStringLiteral("Finished"));
  setNextEnabled(packages_, false);
  setNextEnabled(progress_, false);
  setBackEnabled(progress_, false);
  setFinishEnabled(finished_, true);
  setNextEnabled(finished_, false);
  setBackEnabled(finished_, false);
  connect(packages_->list(), &PackageManagerListView::actionsChanged, this, &PackageManagerDialog::actionsChanged);
  connect(this, &TolmWizard::selected, this, &PackageManagerDialog::pageSelected);
  connect(system_, &PackageSystem::packageListChanged, packages_, &PackageManagerPackagesWidget::refresh);
  connect(system_, &PackageSystem::progress, this, &PackageManagerDialog::setPackageProgress);
  actionsChanged();
}

QList<PackageManagerListViewItem *> PackageManagerDialog::rows() const { return packages_->list()->packageItems(); }

QString PackageManagerDialog::downloadLocation() const { return system_->downloadDirectory(); }

void PackageManagerDialog::actionsChanged() { setNextEnabled(packages_, !packages_->list()->noActions()); }

void PackageManagerDialog::setFixedAction(int action) { packages_->setFixedAction(action); }
void PackageManagerDialog::showStatus(int status) { packages_->showStatus(status); }
void PackageManagerDialog::showAll() { packages_->showAll(); }

void PackageManagerDialog::installPackages(const QList<PackageSystemPackageInfo *> &packages)
{
  QStringList names;
  for (const PackageSystemPackageInfo *p : packages)
    names.append(p->name);
  installPackages(names);
}

void PackageManagerDialog::installPackages(const QStringList &names)
{
  PackageManagerListView *list = packages_->list();
  PackageManagerListViewItem *first = nullptr;
  for (const QString &name : names)
    if (PackageManagerListViewItem *row = list->findPackageItem(name))
    {
      list->install({row});
      if (!first)
        first = row;
    }
  if (first)
  {
    list->clearSelection();
    first->setSelected(true);
    list->scrollToItem(first);
    showPage(summary_);
  }
}

void PackageManagerDialog::updatePackage(const QString &name)
{
  PackageManagerListView *list = packages_->list();
  if (PackageManagerListViewItem *row = list->findPackageItem(name))
  {
    list->update({row});
    list->clearSelection();
    row->setSelected(true);
    list->scrollToItem(row);
    showPage(summary_);
  }
}

void PackageManagerDialog::updateAll() { packages_->list()->update(rows()); }

QString PackageManagerDialog::summaryText(bool withResults) const
{
  struct Group
  {
    const char *heading;
    QString entries;
  } groups[] = {{"<p>Download and install:<ul>", {}}, {"<p>Download:<ul>", {}}, {"<p>Install:<ul>", {}},
                {"<p>Download and update:<ul>", {}},  {"<p>Remove:<ul>", {}},   {"<p>Reinstall:<ul>", {}}};
  for (PackageManagerListViewItem *row : rows())
  {
    int g = -1;
    switch (row->action())
    {
    case 1:
      g = (row->flags & 1) ? 0 : 2;
      break;
    case 2:
      g = 1;
      break;
    case 5:
      g = 3;
      break;
    case 3:
      g = 4;
      break;
    case 4:
      g = 5;
      break;
    }
    if (g < 0)
      continue;
    QString entry = QStringLiteral("<li>") + row->package()->title;
    if (withResults)
      entry += row->error.isEmpty() ? QStringLiteral(" : <b>OK</b>")
                                    : QStringLiteral(" : <font color=\"#ff0000\"><b>ERROR</b> - ") +
                                          escapeHtml(row->error) + QStringLiteral("</font>");
    groups[g].entries += entry + QStringLiteral("</li>");
  }
  QString result;
  for (const Group &g : groups)
    if (!g.entries.isEmpty())
      result += QLatin1String(g.heading) + g.entries + QStringLiteral("</ul></p>");
  return result;
}

void PackageManagerDialog::showSummary()
{
  removals_ = downloads_ = installs_ = 0;
  for (PackageManagerListViewItem *row : rows())
  {
    static const int steps[] = {0, 5, 1, 2, 7, 7};
    row->flags = row->action() >= 0 && row->action() <= 5 ? steps[row->action()] : 0;
    row->error.clear();
    row->progress = 0;
    row->downloadStarted = false;
    removals_ += (row->flags & 2) != 0;
    downloads_ += (row->flags & 1) != 0;
    installs_ += (row->flags & 4) != 0;
  }
  if (removals_ + downloads_ + installs_ == 0)
  {
    setNextEnabled(summary_, false);
    summary_->setHeading(QStringLiteral("<p>No actions have been selected.</p>"));
    summary_->setText(QString());
    summary_->setFooter(QStringLiteral("<p>Click the <b>Back</b> button to change selection or the <b>Cancel</b> "
                                       "button to terminate the installation.</p>"));
  }
  else
  {
    setNextEnabled(summary_, true);
    summary_->setHeading(QStringLiteral("<p>The package manager will carry out the following actions:</p>"));
    summary_->setText(summaryText(false));
    summary_->setFooter(QStringLiteral("<p>Click the <b>Next</b> button to proceed, the <b>Back</b> button to change "
                                       "selection or the <b>Cancel</b> button to terminate the installation.</p>"));
  }
}

void PackageManagerDialog::pageSelected(const QString &title)
{
  if (title == QLatin1String("Select Packages"))
  {
    checkModified_ = true;
    showingModified_ = false;
  }
  else if (title == QLatin1String("Summary"))
  {
    if (showingModified_)
    {
      // The modified files were shown: Next goes on without asking again.
      titleLabel()->setText(QStringLiteral("Modified Files"));
      checkModified_ = false;
      return;
    }
    showSummary();
  }
  else if (title == QLatin1String("Finished"))
  {
    finished_->setHeading(QStringLiteral("<p>The installation has finished:</p>"));
    finished_->setText(summaryText(true));
    finished_->setFooter(QString());
    packages_->list()->viewport()->update();
  }
  else if (title == QLatin1String("Progress") && !running_)
  {
    running_ = true;
    runProgress();
    running_ = false;
  }
}

void PackageManagerDialog::runProgress()
{
  TolmProgressBar *bar = progress_->progressBar();
  auto pump = [this] {
    QApplication::processEvents();
    return !cancelled_;
  };
  QList<PackageManagerListViewItem *> all = rows();
  if (checkModified_ && removals_ > 0)
  {
    bar->setProgress(0, removals_);
    QString text;
    int done = 0;
    for (PackageManagerListViewItem *row : all)
    {
      if (!(row->flags & 2) || !row->error.isEmpty())
        continue;
      progress_->setStepText(QStringLiteral("Analysing ") + row->package()->title);
      const QStringList files = row->package()->modifiedFiles();
      if (!files.isEmpty())
      {
        text += QStringLiteral("<p><b>") + row->package()->title + QStringLiteral("</b></p><ul>");
        for (const QString &f : files)
          text += QStringLiteral("<li>") + escapeHtml(f) + QStringLiteral("</li>");
        text += QStringLiteral("</ul>");
      }
      bar->setProgress(++done);
      if (!pump())
        return;
    }
    if (!text.isEmpty())
    {
      summary_->setHeading(QStringLiteral("The following modified files will be removed:"));
      summary_->setText(text);
      showingModified_ = true;
      showPage(summary_);
      return;
    }
  }
  showingModified_ = false;
  DownloadManager *manager = system_->downloadManager();
  if (downloads_ > 0)
  {
    progress_->setStepText(QStringLiteral("Downloading Packages"));
    downloadsFinished_ = 0;
    downloadClock_.start();
    lastRateUpdate_ = 0;
    bar->setProgress(0, downloads_ * 100);
    for (PackageManagerListViewItem *row : all)
    {
      if (!(row->flags & 1))
        continue;
      row->downloadStarted = true;
      if (!manager)
      {
        row->error = QStringLiteral("Cannot download package (no download manager)");
        ++downloadsFinished_;
        continue;
      }
      try
      {
        row->download = manager->startDownload(system_->packageUrl(row->package()), downloadLocation(), row,
                                               DownloadItem::Hidden | DownloadItem::Replace,
                                               [this](const DownloadInfo &info) { setDownloadProgress(info); });
      }
      catch (const HException &e)
      {
        row->error = QStringLiteral("Cannot download package (") + QString::fromUtf8(e.text()) + QLatin1Char(')');
        ++downloadsFinished_;
      }
    }
    while (downloadsFinished_ < downloads_)
    {
      QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
      if (cancelled_)
        return;
    }
    // A download is installed only when it is the file the list describes.
    for (PackageManagerListViewItem *row : all)
      if ((row->flags & 1) && row->error.isEmpty())
      {
        const QString bad = system_->verifyDownload(row->package(), row->download.file);
        if (!bad.isEmpty())
          row->error = QStringLiteral("Package check failed (") + bad + QLatin1Char(')');
      }
  }
  if (removals_ > 0)
  {
    bar->setProgress(0, removals_ * 100);
    progressBase_ = 0;
    for (PackageManagerListViewItem *row : all)
    {
      if (!(row->flags & 2) || !row->error.isEmpty())
        continue;
      progress_->setStepText(QStringLiteral("Removing ") + row->package()->title);
      if (!system_->removePackage(row->package()))
        row->error = QStringLiteral("Removal failed");
      progressBase_ += 100;
      bar->setProgress(int(progressBase_));
      if (!pump())
        return;
    }
  }
  if (installs_ > 0)
  {
    bar->setProgress(0, installs_ * 100);
    progressBase_ = 0;
    // Required packages first.
    QList<PackageManagerListViewItem *> order;
    std::function<void(PackageManagerListViewItem *)> visit = [&](PackageManagerListViewItem *row) {
      if (order.contains(row))
        return;
      for (PackageSystemPackageInfo *d : row->package()->allDependencies())
        for (PackageManagerListViewItem *r : all)
          if (r->package() == d && (r->flags & 4) && !order.contains(r))
          {
            order.append(r);
            break;
          }
      order.append(row);
    };
    for (PackageManagerListViewItem *row : all)
      if (row->flags & 4)
        visit(row);
    for (PackageManagerListViewItem *row : order)
    {
      if (!row->error.isEmpty())
        continue;
      progress_->setStepText(QStringLiteral("Installing ") + row->package()->title);
      QString name = row->package()->name;
      if (!system_->installPackage(downloadLocation() + QLatin1Char('/') + row->package()->fileName, name, true))
        row->error = QStringLiteral("Installation failed");
      progressBase_ += 100;
      bar->setProgress(int(progressBase_));
      if (!pump())
        return;
    }
  }
  showPage(finished_);
}

void PackageManagerDialog::setPackageProgress(int total, int index)
{
  if (total > 0)
    progress_->progressBar()->setProgress(int(progressBase_ + double(index) / total * 100));
}

void PackageManagerDialog::setDownloadProgress(const DownloadInfo &info)
{
  auto *row = static_cast<PackageManagerListViewItem *>(info.userData);
  if (row && rows().contains(row))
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
  }
  int sum = 0;
  qint64 bytes = 0;
  for (PackageManagerListViewItem *r : rows())
    if (r->flags & 1)
    {
      sum += r->progress;
      if (r->download.done > 0)
        bytes += r->download.done;
    }
  progress_->progressBar()->setProgress(sum);
  if (downloadsFinished_ >= downloads_)
  {
    progress_->setRateText(QString());
    return;
  }
  const qint64 now = downloadClock_.elapsed();
  if (now - lastRateUpdate_ > 1000 && now > 0)
  {
    const unsigned rate = unsigned(double(bytes) / double(now) * 1000.0);
    progress_->setRateText(formatSize(rate, 1, QString(), QStringLiteral("B"), true, false) + QStringLiteral("/sec"));
    lastRateUpdate_ = now;
  }
}

void PackageManagerDialog::reject()
{
  if (currentPage() == progress_ && running_)
  {
    if (TolmMessageBox::run(TolmMessageBox::Warning, this, QStringLiteral("Package Manager"),
                            QStringLiteral("Cancel Installation?"),
                            QStringLiteral("This operation will stop the installation.\n\nDo you want to stop the "
                                           "installation?"),
                            TolmDialog::Yes | TolmDialog::DefaultButton,
                            TolmDialog::No | TolmDialog::EscapeButton) != TolmDialog::Yes)
      return;
  }
  cancelled_ = true;
  TolmWizard::reject();
}
