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
  // Room for two wrapped lines, whatever the width at the first layout.
  footer_->setMinimumHeight(footer_->fontMetrics().lineSpacing() * 2 + 4);
  footer_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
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
  resize(800, 600);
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
  run_.reset(new PackageActionRun(system_, packages_->list()->actions()));
  run_->onStep = [this](const QString &text) { progress_->setStepText(text); };
  run_->onProgress = [this](int value, int total) { progress_->progressBar()->setProgress(value, total); };
  run_->onRate = [this](const QString &text) { progress_->setRateText(text); };
  run_->isCancelled = [this] { return cancelled_; };
  actionsChanged();
}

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

void PackageManagerDialog::updateAll() { packages_->list()->update(packages_->list()->packageItems()); }

bool PackageManagerDialog::hasVisiblePackages() const
{
  for (const PackageManagerListViewItem *item : packages_->list()->packageItems())
    if (!item->isHidden())
      return true;
  return false;
}

QString PackageManagerDialog::summaryText(bool withResults) const
{
  return packages_->list()->actions()->summaryText(withResults);
}

void PackageManagerDialog::showSummary()
{
  run_->prepare();
  if (run_->removals() + run_->downloads() + run_->installs() == 0)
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

PackageManagerDialog::~PackageManagerDialog()
{
  if (holdingRecords_)
    system_->endRun();
}

void PackageManagerDialog::runProgress()
{
  // From here on the rows' records must stay: a refresh of the registry
  // waits until the dialog has shown the results and closed.
  if (!holdingRecords_)
  {
    system_->beginRun();
    holdingRecords_ = true;
  }
  if (checkModified_ && run_->removals() > 0)
  {
    const QString text = run_->modifiedFilesText();
    if (cancelled_)
      return;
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
  if (run_->run())
    showPage(finished_);
}

void PackageManagerDialog::setPackageProgress(int total, int index) { run_->setPackageProgress(total, index); }

void PackageManagerDialog::setDownloadProgress(const DownloadInfo &info) { run_->setDownloadProgress(info); }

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
