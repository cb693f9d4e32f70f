#include "ProjectPropertiesRun.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "ProductIdentity.h"
#include "ProjectSystem.h"
#include "PropertyListDialog.h"
#include "PropertyWindowServices.h"
#include "TolmMessageBox.h"

#include <QDateTime>

#include <memory>

namespace {
ProjectPropertiesRun::DialogRunner &dialogRunner()
{
  static ProjectPropertiesRun::DialogRunner runner;
  return runner;
}
} // namespace

ProjectPropertiesRun::DialogRunner ProjectPropertiesRun::setDialogRunner(DialogRunner runner)
{
  DialogRunner old = dialogRunner();
  dialogRunner() = std::move(runner);
  return old;
}

bool ProjectPropertiesRun::run(QWidget *parent, ProjectElement *node)
{
  ProjectSystem *system = ProjectSystem::instance();
  if (!node || !system)
    return false;
  const QDateTime started = QDateTime::currentDateTime();
  std::unique_ptr<PropertyListDialog> dialog(new PropertyListDialog(parent, node, QStringLiteral("Common")));
  const int answer = dialogRunner() ? dialogRunner()(dialog.get()) : dialog->exec();
  dialog.reset();
  if (answer == QDialog::Accepted) {
    PropertyWindowServices::projectPropertiesChanged(node);
    return true;
  }
  if (system->hasChangesSince(started)) {
    EnvironmentSettings *settings = EnvironmentSettings::instance();
    PropertyValue *showAgain =
        settings ? settings->option(QStringLiteral("Project Explorer/Confirm Reject Property Changes")) : nullptr;
    const int code = TolmMessageBox::run(
        TolmMessageBox::Question, parent, QString::fromUtf8(tolmNameShort()), QStringLiteral("Confirm forget changes"),
        QStringLiteral("Are you sure you wish to forget changes?"), TolmDialog::Yes | TolmDialog::AnswerIfFalse,
        TolmDialog::No | TolmDialog::DefaultButton | TolmDialog::EscapeButton, 0, showAgain);
    if ((code & 0xff) == TolmDialog::Yes) {
      system->revertChangesSince(started);
      PropertyWindowServices::projectPropertiesChanged(node);
    }
  }
  return false;
}
