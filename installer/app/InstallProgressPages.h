#pragma once

#include "InstallWizardDialog.h"

class InstallConfigurationItem;
class QCheckBox;
class TolmProgressBar;

// What a run is doing: the component at work, its progress and the
// progress over all components.
class InstallProgressDialog : public InstallWizardDialog
{
  Q_OBJECT

public:
  enum Mode
  {
    Installing = 0,
    Removing = 1,
    Repairing = 3,
    Upgrading = 4,
    Checking = 5
  };

  InstallProgressDialog(InstallApplication *application, const QString &title, const QString &subtitle);

  Mode mode() const { return mode_; }
  int startedCount() const { return started_; }
  QLabel *taskLabel() const { return task_; }
  TolmProgressBar *currentBar() const { return current_; }
  TolmProgressBar *totalBar() const { return total_; }
  bool currentProgressShown() const { return currentShown_; }

public slots:
  void setMode(InstallProgressDialog::Mode mode);
  void update();
  void showCurrentProgress(bool on);
  void setConfigurationPrefix(const QString &prefix);
  void starting(InstallConfigurationItem *item);
  void finished(InstallConfigurationItem *item);
  void skipped(int count);
  void setTaskTotalSteps(int steps);
  void setTaskProgress(int step);
  void setTask(const QString &text);

protected:
  void showEvent(QShowEvent *event) override;

private:
  Mode mode_ = Installing;
  int started_ = 0;
  bool currentShown_ = true;
  QString prefix_;
  QLabel *task_;
  QLabel *second_;
  QLabel *currentLabel_;
  TolmProgressBar *current_;
  TolmProgressBar *total_;
};

// The complete page, with the options of showing the release notes and
// starting the product; as root they are left in ".extract_commands.txt"
// for the program that unpacked the installer.
class InstallFinishedDialog : public InstallTextDialog
{
  Q_OBJECT

public:
  InstallFinishedDialog(InstallApplication *application, const QString &launchLabel, const QString &launchCommand,
                        const QString &releaseNotes);

  QCheckBox *releaseNotesBox() const { return notesBox_; }
  QCheckBox *launchBox() const { return launchBox_; }
  void runFinishActions();

private:
  QString launchLabel_;
  QString launchCommand_;
  QString releaseNotes_;
  QCheckBox *notesBox_ = nullptr;
  QCheckBox *launchBox_ = nullptr;
};
