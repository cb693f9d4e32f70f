// Source control in the main window: the source-code control system is
// made at start-up over the installation's provider list (its providers'
// options among the environment settings), before the Project Explorer
// opens a solution and looks for the provider that controls it; the
// Pending Changes window lists what the explorer's items have to commit.

#include "TolmWindow.h"

#include "EnvironmentSettings.h"
#include "HostPlatform.h"
#include "PendingChangesWindow.h"
#include "SourceCodeControlSystem.h"
#include "SystemMacros.h"
#include "TolmDebugSession.h"

#include <QObject>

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

} // namespace

void TolmWindow::createSourceControlSystem(QObject *owner)
{
  if (SourceCodeControlSystem::instance())
    return;
  const QString macro = SystemMacros::instance() ? SystemMacros::instance()->systemMacro(QStringLiteral("TolmDir")) : QString();
  auto system = std::make_unique<SourceCodeControlSystem>(macro.isEmpty() ? installDirectory() : macro,
                                                          EnvironmentSettings::instance());
  system->readProviderList();
  system->loadProviders();
  new SourceControlHolder(owner ? owner : this, std::move(system));
}
