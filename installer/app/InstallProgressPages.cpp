#include "InstallProgressPages.h"

#include "InstallConfigurationItem.h"
#include "InstallContext.h"

#include "HostPlatform.h"
#include "FileUtilities.h"
#include "GlassBars.h"
#include "QTxProcess.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

#include <unistd.h>

namespace {

void processEvents()
{
  QCoreApplication::processEvents();
}

bool runningAsRoot()
{
  return geteuid() == 0;
}

} // namespace

InstallProgressDialog::InstallProgressDialog(InstallApplication *application, const QString &title,
                                             const QString &subtitle)
    : InstallWizardDialog(application, title, subtitle, BackDisabled | NextDisabled)
{
  pageLayout->setSpacing(4);
  task_ = new QLabel(this);
  task_->setObjectName(QStringLiteral("task"));
  pageLayout->addWidget(task_);
  second_ = new QLabel(this);
  pageLayout->addWidget(second_);
  pageLayout->addSpacing(12);
  currentLabel_ = new QLabel(QStringLiteral("Current Progress"), this);
  pageLayout->addWidget(currentLabel_);
  current_ = new TolmProgressBar(this, QStringLiteral("current"));
  pageLayout->addWidget(current_);
  pageLayout->addSpacing(12);
  pageLayout->addWidget(new QLabel(QStringLiteral("Total Progress"), this));
  total_ = new TolmProgressBar(this, QStringLiteral("total"));
  pageLayout->addWidget(total_);
  pageLayout->addStretch(1);
  if (application && application->configurationList()) {
    InstallConfigurationList *list = application->configurationList();
    connect(list, &InstallConfigurationList::starting, this, &InstallProgressDialog::starting);
    connect(list, &InstallConfigurationList::finished, this, &InstallProgressDialog::finished);
    connect(list, &InstallConfigurationList::skipped, this, &InstallProgressDialog::skipped);
  }
  showCurrentProgress(true);
}

void InstallProgressDialog::showEvent(QShowEvent *event)
{
  started_ = 0;
  update();
  InstallWizardDialog::showEvent(event);
}

void InstallProgressDialog::setMode(InstallProgressDialog::Mode mode)
{
  mode_ = mode;
  update();
}

void InstallProgressDialog::update()
{
  InstallConfigurationList *list = application() ? application()->configurationList() : nullptr;
  auto count = [list](InstallConfigurationItem::InstalledState state, bool will) {
    return list ? list->countItems(state, will) : 0;
  };
  QString title;
  int steps = 0;
  switch (mode_) {
  case Installing:
    title = QStringLiteral("Installing");
    steps = count(InstallConfigurationItem::notInstalled, true) +
            count(InstallConfigurationItem::partiallyInstalled, true);
    showCurrentProgress(true);
    break;
  case Removing:
    title = QStringLiteral("Removing");
    steps = count(InstallConfigurationItem::fullyInstalled, false) +
            count(InstallConfigurationItem::partiallyInstalled, false);
    showCurrentProgress(true);
    break;
  case Repairing:
    title = QStringLiteral("Repairing");
    steps = count(InstallConfigurationItem::notInstalled, true) +
            count(InstallConfigurationItem::partiallyInstalled, true) +
            count(InstallConfigurationItem::fullyInstalled, true);
    showCurrentProgress(true);
    break;
  case Upgrading:
    title = QStringLiteral("Upgrading");
    steps = list ? 2 * list->itemCount() : 0;
    showCurrentProgress(true);
    break;
  case Checking:
    title = QStringLiteral("Checking For Installed Components");
    steps = list ? list->itemCount() : 0;
    showCurrentProgress(false);
    break;
  default:
    break;
  }
  setTitle(title, QString());
  total_->setTotalSteps(steps);
  total_->reset();
}

void InstallProgressDialog::showCurrentProgress(bool on)
{
  currentShown_ = on;
  currentLabel_->setVisible(on);
  current_->setVisible(on);
}

void InstallProgressDialog::setConfigurationPrefix(const QString &prefix)
{
  prefix_ = prefix;
}

void InstallProgressDialog::starting(InstallConfigurationItem *item)
{
  ++started_;
  task_->setText(prefix_ + item->itemName());
  connect(item, &InstallConfigurationItem::totalSteps, this, &InstallProgressDialog::setTaskTotalSteps);
  connect(item, qOverload<int>(&InstallConfigurationItem::progress), this, &InstallProgressDialog::setTaskProgress);
  connect(item, qOverload<const QString &>(&InstallConfigurationItem::progress), this,
          &InstallProgressDialog::setTask);
  processEvents();
}

void InstallProgressDialog::finished(InstallConfigurationItem *item)
{
  disconnect(item, &InstallConfigurationItem::totalSteps, this, &InstallProgressDialog::setTaskTotalSteps);
  disconnect(item, qOverload<int>(&InstallConfigurationItem::progress), this,
             &InstallProgressDialog::setTaskProgress);
  disconnect(item, qOverload<const QString &>(&InstallConfigurationItem::progress), this,
             &InstallProgressDialog::setTask);
  total_->setProgress(started_);
  current_->reset();
  task_->clear();
  second_->clear();
  processEvents();
}

void InstallProgressDialog::skipped(int count)
{
  started_ += count;
  total_->setProgress(started_);
  processEvents();
}

void InstallProgressDialog::setTaskTotalSteps(int steps)
{
  current_->setTotalSteps(steps);
}

void InstallProgressDialog::setTaskProgress(int step)
{
  current_->setProgress(step);
}

void InstallProgressDialog::setTask(const QString &)
{
  processEvents();
}

InstallFinishedDialog::InstallFinishedDialog(InstallApplication *application, const QString &launchLabel,
                                             const QString &launchCommand, const QString &releaseNotes)
    : InstallTextDialog(application, QStringLiteral("Installation Complete"), QString(), QString(),
                        BackDisabled | CancelDisabled, QStringLiteral("&Finish")),
      launchLabel_(launchLabel), launchCommand_(launchCommand), releaseNotes_(releaseNotes)
{
  if (application && application->mode() == InstallApplication::Remove)
    return;
  if (runningAsRoot() && !QFileInfo::exists(expandInstallMacros(QStringLiteral("$(SrcDir)/.extract_commands.txt"))))
    return;
  // The text page's stretch goes below the options.
  delete pageLayout->takeAt(pageLayout->count() - 1);
  if (!releaseNotes_.isEmpty()) {
    pageLayout->addSpacing(20);
    notesBox_ = new QCheckBox(QStringLiteral("Show Release Notes"), this);
    pageLayout->addWidget(notesBox_);
  }
  if (!launchCommand_.isEmpty()) {
    pageLayout->addSpacing(20);
    launchBox_ = new QCheckBox(expandInstallMacros(launchLabel_), this);
    launchBox_->setChecked(true);
    pageLayout->addWidget(launchBox_);
  }
  pageLayout->addSpacing(100);
  pageLayout->addStretch(1);
}

void InstallFinishedDialog::runFinishActions()
{
  QStringList commands;
  if (notesBox_ && notesBox_->isChecked()) {
    const QString path = expandInstallMacros(releaseNotes_);
    if (runningAsRoot())
      commands.append(QFileInfo(path).path() + QStringLiteral("|xdg-open|file://") + path);
    else
      openUrl(QStringLiteral("file://") + path);
  }
  if (launchBox_ && launchBox_->isChecked()) {
    const QString program = expandInstallMacros(launchCommand_);
    if (runningAsRoot())
      commands.append(QFileInfo(program).path() + QLatin1Char('|') + program);
    else
      runProcess(QStringList(program), false);
  }
  if (commands.isEmpty())
    return;
  QFile file(expandInstallMacros(QStringLiteral("$(SrcDir)/.extract_commands.txt")));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return;
  for (const QString &command : commands)
    file.write((command + QLatin1Char('\n')).toUtf8());
}
