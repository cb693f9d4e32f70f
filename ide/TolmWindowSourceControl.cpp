// Source control in the main window: the source-code control system is
// made at start-up over the installation's provider list (its providers'
// options among the environment settings), before the Project Explorer
// opens a solution and looks for the provider that controls it; the
// Pending Changes window lists what the explorer's items have to commit.
// The output window's "Version Control" pane, made when the Project
// Explorer writes its first line or the log is asked for, holds every line
// the explorer's source-control work writes (warnings and errors as such).

#include "TolmWindow.h"

#include "BuildLog.h"
#include "EnvironmentSettings.h"
#include "GUIBuilder.h"
#include "HostPlatform.h"
#include "OutputWindow.h"
#include "PendingChangesWindow.h"
#include "ProjectWindow.h"
#include "SourceCodeControlSystem.h"
#include "SystemMacros.h"
#include "TolmDebugSession.h"
#include "TolmDockWindow.h"

#include <QAction>
#include <QObject>
#include <QPointer>

namespace {

// Owns the system for its owner's life (the Project Explorer, which logs out
// of its provider before its children go) and leaves no instance behind.
class SourceControlHolder : public QObject
{
public:
  SourceControlHolder(QObject *owner, std::unique_ptr<SourceCodeControlSystem> system)
    : QObject(owner), system_(std::move(system))
  {
    SourceCodeControlSystem::setInstance(system_.get());
  }
  ~SourceControlHolder() override
  {
    if (SourceCodeControlSystem::instance() == system_.get())
      SourceCodeControlSystem::setInstance(nullptr);
  }

private:
  std::unique_ptr<SourceCodeControlSystem> system_;
};

const char *const paneName = "Version Control";

BuildLog *versionControlLog(TolmWindow *window)
{
  OutputWindow *output = window->outputWindow();
  if (!output)
    return nullptr;
  if (auto *log = qobject_cast<BuildLog *>(output->findLog(QString::fromLatin1(paneName))))
    return log;
  auto *log = new BuildLog(window, QString::fromLatin1(paneName));
  log->hide();
  window->addOutputPane(log, QString::fromLatin1(paneName));
  return log;
}
} // namespace

void TolmWindow::createSourceControlSystem(QObject *owner)
{
  if (SourceCodeControlSystem::instance())
    return;
  const QString macro = SystemMacros::instance() ? SystemMacros::instance()->systemMacro(QStringLiteral("TolmDir")) : QString();
  auto system = std::make_unique<SourceCodeControlSystem>(macro.isEmpty() ? installDirectory() : macro,
                                                          EnvironmentSettings::instance());
  TolmDockWindow::showProgress(QStringLiteral("Loading Source Control Providers..."));
  system->readProviderList();
  system->loadProviders();
  new SourceControlHolder(owner ? owner : this, std::move(system));
}

void TolmWindow::attachSourceControlLog()
{
  ProjectWindow *explorer = findChild<ProjectWindow *>();
  if (!explorer || explorer->property("versionControlLogAttached").toBool())
    return;
  explorer->setProperty("versionControlLogAttached", true);
  QPointer<TolmWindow> self(this);
  connect(explorer, &ProjectWindow::sourceControlLogged, this, [self](int kind, const QString &text) {
    BuildLog *log = self ? versionControlLog(self) : nullptr;
    if (!log)
      return;
    if (kind == 2)
      log->addError(text);
    else if (kind == 1)
      log->addWarning(text);
    else
      log->addMessage(text);
  });
  connect(explorer, &ProjectWindow::showSourceControlLogRequested, this, [self] {
    if (self)
      self->showSourceControlLog();
  });
  // The menu's command shows the log whether or not a provider controls
  // the solution.
  if (auto *action = qobject_cast<QAction *>(GUIBuilder::findObject(QStringLiteral("SourceControlShowLog"))))
    connect(action, &QAction::triggered, this, [self] {
      if (self)
        self->showSourceControlLog();
    });
}

void TolmWindow::showSourceControlLog()
{
  if (!versionControlLog(this))
    return;
  OutputWindow *output = outputWindow();
  output->showLog(QString::fromLatin1(paneName));
  // Through its group, so that a docked window hidden with its tab comes up.
  output->showWindow();
}
