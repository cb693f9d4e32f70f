#include "ProjectWindowTemplateNotFoundErrorHandler.h"

#include "TemplateChooserDialog.h"
#include "ProjectWindow.h"

bool ProjectWindowTemplateNotFoundErrorHandler::chooseTemplate(ProjectTemplates *templates,
                                                               const QString &projectName, QString &templateName)
{
  if (forAll_) {
    templateName = remembered_;
    return true;
  }
  TemplateChooserDialog dialog(parent_, templates, projectName, remembered_,
                                      TemplateChooserDialog::templateNames(templates));
  if (ProjectWindow::runDialog(&dialog) != QDialog::Accepted)
    return false;
  const QString chosen = dialog.templateName();
  if (chosen.isEmpty())
    return false;
  remembered_ = chosen;
  forAll_ = dialog.useForAllProjects();
  templateName = chosen;
  return true;
}
