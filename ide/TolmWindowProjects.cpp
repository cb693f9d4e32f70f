// The main window's project dialogs: a project's dependencies and batch
// build configurations, the solution's configurations, the macros, and a
// new file added to the selected node or the active project.

#include "TolmWindow.h"

#include "BatchBuildConfigurationsEditor.h"
#include "ElfDwarfFile.h"
#include "ElfDwarfObjectFileInterface.h"
#include "HException.h"
#include "Path.h"
#include "ConfigurationEditor.h"
#include "MacroDialog.h"
#include "ProjectDependencyEditor.h"
#include "ProjectElement.h"
#include "ProjectItem.h"
#include "ProjectPropertyValue.h"
#include "ProjectSystem.h"
#include "ProjectWindow.h"
#include "PropertyWindowServices.h"

#include <memory>

namespace {

// The project of the explorer's selection, else the active project.
ProjectElement *selectedOrActiveProject()
{
  ProjectWindow *explorer = ProjectWindow::instance();
  if (!explorer)
    return nullptr;
  if (ProjectElement *project = ProjectSystem::projectOf(explorer->currentElement()))
    return project;
  return explorer->activeProject();
}

void editProjectProperty(PropertyEditor *editor, const char *propertyName)
{
  std::unique_ptr<PropertyEditor> owned(editor);
  ProjectSystem *system = ProjectSystem::instance();
  ProjectElement *project = selectedOrActiveProject();
  const PropertyClass *c = system ? system->propertyClass(QString::fromLatin1(propertyName)) : nullptr;
  if (!project || !c)
    return;
  ProjectPropertyValue value(c, QStringLiteral("Common"), project);
  editor->load(&value);
  if (ProjectWindow::runDialog(editor) != QDialog::Accepted)
    return;
  value.setPropertyValue(editor->result(true));
  if (ProjectWindow *explorer = ProjectWindow::instance())
    explorer->projectPropertiesChanged(project);
}

// The explorer's size columns read an output file as an object file: code,
// data and read-only data by section flags.
bool objectFileSizes(const QString &path, quint32 &code, quint32 &data, quint32 &readOnlyData)
{
  try {
    ElfDwarfFile file{Path(path)};
    file.open(false, 0, false, false, true);
    ElfDwarfObjectFileInterface object(&file);
    code = object.codeSize();
    data = object.dataSize();
    readOnlyData = object.constSize();
    return true;
  } catch (const HException &) {
    return false;
  }
}

// The project windows follow the main window's build configuration.
QString mainWindowConfiguration()
{
  TolmWindow *window = TolmWindow::instance();
  const QString name = window ? window->buildConfiguration() : QString();
  return name.isEmpty() ? QStringLiteral("Common") : name;
}

[[maybe_unused]] const bool hooksInstalled = [] {
  ProjectItem::setObjectFileSizer(&objectFileSizes);
  PropertyWindowServices::setBuildConfigurationSource(&mainWindowConfiguration);
  return true;
}();

} // namespace

void TolmWindow::editProjectDependencies()
{
  editProjectProperty(new ProjectDependencyEditor(this), "project_dependencies");
}

void TolmWindow::editBatchBuildConfigurations()
{
  editProjectProperty(new BatchBuildConfigurationsEditor(this), "batch_build_configurations");
}

void TolmWindow::editProjectConfigurations()
{
  ProjectWindow *explorer = ProjectWindow::instance();
  if (!explorer)
    return;
  ProjectElement *node = explorer->currentElement();
  if (!node)
    node = explorer->activeProject();
  ProjectElement *solution = ProjectSystem::solutionOf(node);
  if (!solution)
    return;
  ConfigurationEditor editor(this, solution);
  ProjectWindow::runDialog(&editor);
  // The editor changes the solution while it is open.
  setBuildConfiguration(buildConfiguration());
  explorer->refresh(true);
}

void TolmWindow::viewProjectMacrosClicked()
{
  ProjectWindow *explorer = ProjectWindow::instance();
  MacroDialog dialog(this, explorer ? explorer->currentElement() : nullptr, buildConfiguration());
  ProjectWindow::runDialog(&dialog);
}

void TolmWindow::addNewFileToSelection()
{
  ProjectWindow *explorer = ProjectWindow::instance();
  showNewFileDialog(explorer ? explorer->currentElement() : nullptr);
}

void TolmWindow::addNewFileToActiveProject()
{
  ProjectWindow *explorer = ProjectWindow::instance();
  showNewFileDialog(explorer ? explorer->activeProject() : nullptr);
}
