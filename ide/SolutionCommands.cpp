// The main window's solution commands, carried out by the Project Explorer.

#include "NewProjectDialog.h"
#include "ProjectSystem.h"
#include "ProjectWindow.h"
#include "TolmDialog.h"
#include "TolmMessageBox.h"
#include "TolmWindow.h"
#include "ProductIdentity.h"

#include <QFileDialog>
#include <QFileInfo>

bool TolmWindow::isSolutionLoaded() const
{
  ProjectSystem *system = ProjectSystem::instance();
  return system && system->hasSolution();
}

void TolmWindow::fileOpenSolutionClicked()
{
  const QString path = QFileDialog::getOpenFileName(
      this, QStringLiteral("Open Solution"), QString(),
      QStringLiteral("Solution Files (*.kqp);;Packaged Solution Files (*.kqr)"));
  if (!path.isEmpty())
    openSolution(path);
}

bool TolmWindow::openSolution(const QString &path)
{
  ProjectWindow *explorer = ProjectWindow::instance();
  if (!explorer || !QFileInfo::exists(path))
    return false;
  if (isSolutionLoaded() && !okToClose(QStringLiteral("Close")))
    return false;
  QString opened = path;
  const bool ok = explorer->openSolutionFile(opened);
  updateGUI();
  return ok;
}

void TolmWindow::closeSolution()
{
  ProjectWindow *explorer = ProjectWindow::instance();
  ProjectSystem *system = ProjectSystem::instance();
  if (!explorer || !system || !system->hasSolution() || !okToClose(QStringLiteral("Close")))
    return;
  if (system->isSolutionModified()) {
    const int answer =
        TolmMessageBox::run(TolmMessageBox::Question, this, QString::fromUtf8(tolmName()),
                            QStringLiteral("Close Solution"),
                            QStringLiteral("The solution has been modified.\n\nDo you want to save the changes?"),
                            TolmDialog::Yes | TolmDialog::DefaultButton, TolmDialog::No,
                            TolmDialog::Cancel | TolmDialog::EscapeButton) & 0xff;
    if (answer == TolmDialog::Cancel)
      return;
    if (answer == TolmDialog::Yes && !explorer->save()) {
      showError(QStringLiteral("The solution could not be saved."));
      return;
    }
  }
  explorer->closeSolution();
  updateGUI();
}

void TolmWindow::newProject()
{
  ProjectSystem *system = ProjectSystem::instance();
  if (!system || !ProjectWindow::instance())
    return;
  // Into the loaded solution when there is one, else a new solution.
  if (!system->hasSolution() && !okToClose(QStringLiteral("Close")))
    return;
  NewProjectDialog dialog(this, system->solution());
  if (dialog.exec() == QDialog::Accepted)
    setPerspective(QStringLiteral("Standard"));
  updateGUI();
}
