#pragma once

#include "InstallCommandLine.h"
#include "InstallContext.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class InstallConfigurationList;
class InstallWizard;
class InstallWizardDialog;
class QWidget;

// The installer as a windowed program: reads the command line, chooses the
// run mode and the install media, keeps the history of the pages shown
// behind Back, asks before the run is terminated and runs the event loop.
// What Next does on each page is the derived application's.
class InstallWizardApplication : public InstallApplication
{
  Q_OBJECT

public:
  InstallWizardApplication(const QStringList &arguments, QWidget *frame, InstallWizard *wizard,
                           InstallConfigurationList *list, bool rootRequired);
  ~InstallWizardApplication() override;

  // False when start-up failed (a bad option, no root rights, media that
  // cannot be opened): the error was shown and the program ends with 1.
  bool isReady() const { return ready_; }
  // Shows the wizard, calls start and runs the event loop.  Returns the
  // program's exit status: 0 only when a run ended in success.
  int run();

  InstallWizard *wizard() const { return wizard_; }
  QWidget *frameWindow() const { return frame_; }
  const QList<InstallWizardDialog *> &pageHistory() const { return history_; }
  const InstallCommandLine &commandLine() const { return commandLine_; }
  // Installing for the user alone: asked for, or the mode the installation
  // worked on was made with.
  bool isUserMode() const { return userMode_; }
  int exitState() const { return exitState_; }
  void setExitState(int state) { exitState_ = state; }
  bool runSucceeded() const { return succeeded_; }
  bool hasEnded() const { return ended_; }
  // True once start has chosen the first page.
  bool hasStarted() const { return started_; }

  void showInstallError(const QString &message);

public slots:
  void quit();
  void onHelpClicked(InstallWizardDialog *page);
  void onBackClicked(InstallWizardDialog *page);
  void onNextClicked(InstallWizardDialog *page);
  void onCancelClicked(InstallWizardDialog *page);
  void onCancelClicked();
  void onAboutToShow(InstallWizardDialog *page);
  // SIGTERM: a run in progress is stopped and puts back what it changed
  // (as Cancel does), then the program ends with status 1; outside a run
  // the program ends at once with status 1.
  void onTerminateRequested();

protected:
  virtual void start() {}
  // 0: terminating is harmless; 1: the product may be left broken; 2: end
  // without asking; anything else: the run goes on.
  virtual int terminationRisk(InstallWizardDialog *page) = 0;
  // Throws InstallShutdownException.
  virtual void shutdown();
  virtual void help(InstallWizardDialog *) {}
  virtual void back(InstallWizardDialog *page);
  virtual void next(InstallWizardDialog *) {}
  virtual void cancel(InstallWizardDialog *page);

  void setRunSucceeded(bool succeeded) { succeeded_ = succeeded; }
  void clearPageHistory() { history_.clear(); }
  // While a run works, terminating it asks the run to stop (it then ends
  // on its failed page) instead of ending the program.
  void setRunInProgress(bool on) { runInProgress_ = on; }
  bool runInProgress() const { return runInProgress_; }

private:
  // Runs an action of a button: an InstallException is shown and ends the
  // run, InstallShutdownException ends it.
  template <typename Action> void guarded(Action action);
  void endRun();
  void watchTermination();

  QPointer<QWidget> frame_;
  InstallWizard *wizard_;
  QList<InstallWizardDialog *> history_;
  InstallCommandLine commandLine_;
  int exitState_ = 1;
  bool ready_ = false;
  bool userMode_ = false;
  bool succeeded_ = false;
  bool ended_ = false;
  bool running_ = false;
  bool started_ = false;
  bool runInProgress_ = false;
  bool terminating_ = false;
  bool watchingTermination_ = false;
};
