// The main window's project dialogs: a project's dependencies and batch
// build configurations, the solution's configurations, the macros, and a
// new file added to the selected node or the active project.

#include "TolmWindow.h"

#include "BatchBuildConfigurationsEditor.h"
#include "Bookmark.h"
#include "BuildLog.h"
#include "TolmLinearGradient.h"
#include "FileTypes.h"
#include "ElfDwarfFile.h"
#include "ElfDwarfObjectFileInterface.h"
#include "HException.h"
#include "Path.h"
#include "ConfigurationEditor.h"
#include "GUIBuilder.h"
#include "MacroDialog.h"
#include "ProjectDependencyEditor.h"
#include "ProjectElement.h"
#include "ProjectItem.h"
#include "ProjectPropertyValue.h"
#include "ProjectSystem.h"
#include "ProjectWindow.h"
#include "PropertyWindowServices.h"
#include "ConfigurationSelector.h"
#include "NewProjectDialog.h"
#include "ProjectSelector.h"
#include "STAPLScriptFileType.h"
#include "TolmDialog.h"
#include "TolmMessageBox.h"
#include "TolmPopupMenu.h"
#include "TolmCodeEdit.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QWidgetAction>

#include <memory>

namespace {

// The result is null when the object found under the name is not a QAction. Both callers test for
// that, so a command that cannot be resolved is skipped and the rest of their tables still works.
QAction *command(const char *name) { return qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(name))); }

// The project of the explorer's selection, else the active project.
ProjectElement *selectedOrActiveProject()
{
  // The selection wins over the active project, so a command given while a file of another project
  // is selected acts on that other project. Null comes back without an explorer, or when there is
  // neither a selected project nor an active one.
  ProjectWindow *explorer = ProjectWindow::instance();
  if (!explorer)
    return nullptr;
  if (ProjectElement *project = ProjectSystem::projectOf(explorer->currentElement()))
    return project;
  return explorer->activeProject();
}

// Runs one property editor from loading to storing. The editor must be heap allocated, because
// this function takes it over and deletes it on every way out. A null project stands for the
// selected or active one, so a caller that means one particular project has to test its pointer
// first.
void editProjectProperty(PropertyEditor *editor, const char *propertyName, ProjectElement *project = nullptr)
{
  // Ownership is taken before the first return. Otherwise an editor made by the caller would leak
  // whenever there is no project or no such property.
  std::unique_ptr<PropertyEditor> owned(editor);
  ProjectSystem *system = ProjectSystem::instance();
  if (!project)
    project = selectedOrActiveProject();
  const PropertyClass *c = system ? system->propertyClass(QString::fromLatin1(propertyName)) : nullptr;
  if (!project || !c)
    return;
  // The value is bound to "Common" and not to the window's build configuration, so the same
  // setting is edited whichever configuration is current.
  ProjectPropertyValue value(c, QStringLiteral("Common"), project);
  editor->load(&value);
  // Anything but Accepted leaves here, before the value is written and before the explorer is told
  // of a change.
  if (ProjectWindow::runDialog(editor) != QDialog::Accepted)
    return;
  value.setPropertyValue(editor->result(true));
  // The explorer is notified after the value is stored, so whatever it reads back in response is
  // the new setting.
  if (ProjectWindow *explorer = ProjectWindow::instance())
    explorer->projectPropertiesChanged(project);
}

// The explorer's size columns read an output file as an object file: code,
// data and read-only data by section flags.
bool objectFileSizes(const QString &path, quint32 &code, quint32 &data, quint32 &readOnlyData)
{
  // An HException from opening or reading the file becomes false; other exception types pass
  // through. The sizes are assigned one by one, so after false they may be unset or only partly
  // set and must not be used.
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
  // "Common" stands in both when there is no main window and when its configuration name is empty,
  // so the project windows never receive an empty name.
  TolmWindow *window = TolmWindow::instance();
  const QString name = window ? window->buildConfiguration() : QString();
  return name.isEmpty() ? QStringLiteral("Common") : name;
}

// A file the IDE can run: a STAPL, JavaScript or Forth script.
bool runnable(const QString &path)
{
  return STAPLScriptFileType::isScript(path) || path.endsWith(QLatin1String(".js")) ||
         path.endsWith(QLatin1String(".fs"));
}

// What the Project Explorer asks of the main window.
ProjectWindow::Host explorerHost()
{
  // The host is built during static initialization, when there is no main window to capture. For
  // that reason the callbacks look up TolmWindow::instance() each time they are called, and each
  // has an answer for the case that there is none.
  ProjectWindow::Host host;
  host.openFile = [](const QString &path, const QString &how) {
    // The explorer's word "Default" becomes an empty string for openFile(); any other way of
    // opening is passed on unchanged.
    if (TolmWindow *window = TolmWindow::instance())
      window->openFile(Path(path), how == QLatin1String("Default") ? QString() : how);
  };
  host.editFile = [](const QString &path) {
    if (TolmWindow *window = TolmWindow::instance())
      window->openTextFile(Path(path));
  };
  host.runFile = [](const QString &path) {
    TolmWindow *window = TolmWindow::instance();
    if (!window)
      return;
    // This is the same test that canRun hands to the explorer below. Keep the two together, or the
    // explorer would offer to run a file that ends in the message box.
    if (runnable(path)) {
      window->runScript(path, path);
      return;
    }
    TolmMessageBox::run(TolmMessageBox::Critical, window, QStringLiteral("Script System"),
                        QStringLiteral("Can't run script"),
                        QStringLiteral("No script engine registered to run '%1'.").arg(QFileInfo(path).absoluteFilePath()),
                        TolmDialog::Ok | TolmDialog::DefaultButton | TolmDialog::EscapeButton);
  };
  host.canRun = &runnable;
  host.fileOperations = [](const QString &path, int *defaults) {
    TolmWindow *window = TolmWindow::instance();
    const FileType *type = window && !path.isEmpty() ? window->fileTypes().fileType(path) : nullptr;
    // The answer -1 covers no window, an empty path and a path without a file type. In these cases
    // *defaults is left as it was, so the caller must look at the result before reading it.
    if (!type)
      return -1;
    if (defaults)
      *defaults = type->defaultOperations();
    return type->operations();
  };
  host.toolsMenu = [](ProjectElement *node, const QString &path) -> QMenu * {
    TolmWindow *window = TolmWindow::instance();
    if (!window)
      return nullptr;
    // The context has to be set before the menu is returned, since the menu itself carries neither
    // node nor path. A node takes precedence over a path. With neither, null is set as the context
    // element; only a path on its own becomes a bookmark.
    if (node || path.isEmpty())
      window->setContextElement(node);
    else
      window->setContextBookmark(Bookmark(path, 0));
    return window->openWithMenu();
  };
  host.refreshEditors = [] {
    if (TolmWindow *window = TolmWindow::instance())
      window->refreshEditors();
  };
  host.openSolution = [](const QString &path) {
    TolmWindow *window = TolmWindow::instance();
    return window && window->openSolution(path);
  };
  host.isIdle = [] {
    TolmWindow *window = TolmWindow::instance();
    // No window counts as idle, as does the NoState state, so the explorer is not held back before
    // the main window exists.
    return !window || window->state() == TolmWindow::Idle || window->state() == TolmWindow::NoState;
  };
  // A solution that failed to load: the build log shows why, alone, in a
  // red group.
  host.loadFailed = [](const QString &error) {
    TolmWindow *window = TolmWindow::instance();
    BuildLog *log = window ? window->buildLog() : nullptr;
    if (!log)
      return;
    log->clear();
    BuildLogItem *group = log->beginGroup(QStringLiteral("Project load failed"), 256);
    log->addError(QStringLiteral("Reported error: ") + error);
    log->endGroup();
    log->setGradient(group, TolmLinearGradient(TolmLinearGradient::SolidRed));
  };
  return host;
}

std::function<QStringList(QWidget *, const QString &, const QString &)> &existingItemsChooser()
{
  // A local static is built on the first call, so the chooser can be set from other static
  // initializers too. The reference lets setExistingItemsChooser() assign through it; while it is
  // empty, addExistingItems() uses Qt's file dialog.
  static std::function<QStringList(QWidget *, const QString &, const QString &)> chooser;
  return chooser;
}

// A chooser in a popup menu that closes with it, shown with its field
// focused.
TolmPopupMenu *chooserPopup(QWidget *parent, ChoiceNarrowingWidget *chooser, const QString &name)
{
  auto *menu = new TolmPopupMenu(parent, name);
  menu->setObjectName(name);
  // Closing the menu deletes it together with the holder and the chooser below it. Callers may use
  // both pointers while they set up the popup but must not keep them.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  chooser->setParent(menu);
  // A menu shows actions, not plain widgets, so the chooser is wrapped in a QWidgetAction, which
  // embeds it as the menu's one entry.
  auto *holder = new QWidgetAction(menu);
  holder->setDefaultWidget(chooser);
  menu->addAction(holder);
  // Focus given to the menu goes on to the chooser, so typing reaches its field.
  menu->setFocusProxy(chooser);
  return menu;
}

// The constant exists only for the side effects of its initializer, which runs the three
// registrations at program start; its value is never read, hence maybe_unused. Only functions are
// handed over here, so no window or solution is needed yet.
[[maybe_unused]] const bool hooksInstalled = [] {
  ProjectItem::setObjectFileSizer(&objectFileSizes);
  PropertyWindowServices::setBuildConfigurationSource(&mainWindowConfiguration);
  ProjectWindow::setHost(explorerHost());
  return true;
}();

} // namespace

void TolmWindow::editProjectDependencies()
{
  // No project is passed, so the dependencies edited are those of the selected project, else of
  // the active one. The editor now belongs to editProjectProperty().
  editProjectProperty(new ProjectDependencyEditor(this), "project_dependencies");
}

void TolmWindow::editBatchBuildConfigurations()
{
  editProjectProperty(new BatchBuildConfigurationsEditor(this), "batch_build_configurations");
}

void TolmWindow::chooseBatchConfigurations(ProjectElement *node)
{
  // The test is not redundant: a null node passed on would make editProjectProperty() fall back to
  // the selected or active project and edit one the caller did not name.
  if (node)
    editProjectProperty(new BatchBuildConfigurationsEditor(this), "batch_build_configurations", node);
}

void TolmWindow::editProjectConfigurations()
{
  ProjectWindow *explorer = ProjectWindow::instance();
  if (!explorer)
    return;
  // The selected node decides which solution is edited; the active project is the starting point
  // only when nothing is selected.
  ProjectElement *node = explorer->currentElement();
  if (!node)
    node = explorer->activeProject();
  ProjectElement *solution = ProjectSystem::solutionOf(node);
  if (!solution)
    return;
  ConfigurationEditor editor(this, solution);
  // A function is passed instead of a flag, so the editor gets the state at the moment it asks. A
  // stopped session counts as debugging just as a running one does.
  editor.setDebugging([this] { return state() == Running || state() == Stopped; });
  // The dialog's result is ignored on purpose: changes are made before it closes, so the
  // configuration is set again and the explorer refreshed after a cancel as well.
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

// Setting an empty function brings back the ordinary file dialog, because addExistingItems() tests
// the chooser before calling it. The function receives the parent, the caption and the start
// directory, and returns the chosen paths.
void TolmWindow::setExistingItemsChooser(
    const std::function<QStringList(QWidget *, const QString &, const QString &)> &chooser)
{
  existingItemsChooser() = chooser;
}

void TolmWindow::addExistingItems(ProjectElement *node)
{
  ProjectWindow *explorer = ProjectWindow::instance();
  ProjectSystem *system = ProjectSystem::instance();
  ProjectItem *target = explorer ? explorer->itemOf(node) : nullptr;
  if (!node || !system || !target)
    return;
  // In the project's directory, any file.
  const QString start = system->directory(ProjectSystem::projectOf(node) ? ProjectSystem::projectOf(node) : node);
  const QString caption = QStringLiteral("Add Existing Items");
  // Both ways get the same caption and start directory. A cancelled file dialog returns an empty
  // list, so the loop below does nothing and no refresh follows.
  const QStringList files = existingItemsChooser() ? existingItemsChooser()(this, caption, start)
                                                   : QFileDialog::getOpenFileNames(this, caption, start);
  // The explorer is refreshed once after the whole list, not once per file. A file that addFile()
  // turns down does not stop the ones after it.
  bool added = false;
  for (const QString &file : files)
    if (explorer->addFile(target, file, false))
      added = true;
  if (added)
    explorer->refresh(true);
}

void TolmWindow::addExistingFileToSelection()
{
  ProjectWindow *explorer = ProjectWindow::instance();
  addExistingItems(explorer ? explorer->currentElement() : nullptr);
}

void TolmWindow::addExistingFileToActiveProject()
{
  ProjectWindow *explorer = ProjectWindow::instance();
  addExistingItems(explorer ? explorer->activeProject() : nullptr);
}

void TolmWindow::addNewProjectToSolution()
{
  ProjectSystem *system = ProjectSystem::instance();
  ProjectWindow *explorer = ProjectWindow::instance();
  if (!system || !explorer || !system->hasSolution())
    return;
  // Into the solution of the selected row, else the loaded one.
  ProjectElement *solution = ProjectSystem::solutionOf(explorer->currentElement());
  if (!solution)
    solution = system->solution();
  NewProjectDialog dialog(this, solution, NewProjectDialog::AddToSolution);
  // The solution file is read while the dialog still exists, and only after Accepted. The commands
  // are updated after a cancel too.
  if (ProjectWindow::runDialog(&dialog) == QDialog::Accepted)
    enterNewProjectsSolution(dialog.solutionFile());
  updateGUI();
}

void TolmWindow::findProject()
{
  ProjectSystem *system = ProjectSystem::instance();
  if (!system || !system->hasSolution())
    return;
  // The chooser starts without a parent and gets one in chooserPopup(). The function it is given
  // looks up the active project's key when called, and answers with an empty string if there is
  // none.
  auto *chooser = new ProjectSelector(
      system, [] {
        ProjectWindow *explorer = ProjectWindow::instance();
        ProjectSystem *ps = ProjectSystem::instance();
        return explorer && ps && explorer->activeProject() ? ps->projectKey(explorer->activeProject()) : QString();
      },
      nullptr);
  chooser->setFixedWidth(370);
  connect(chooser, &ProjectSelector::projectSelected, this, &TolmWindow::setActiveProjectName);
  TolmPopupMenu *menu = chooserPopup(this, chooser, QStringLiteral("FindProjectPopup"));
  // Its top left 400 pixels left of the top right of the current group's window.
  QWidget *shown = currentGroupWidget(true);
  if (!shown)
    shown = this;
  // With that corner at global x 1200 the menu is asked to open at 800, and the 370 pixel wide
  // chooser ends near 1170, about 30 pixels short of the edge.
  menu->popup(shown->mapToGlobal(shown->rect().topRight()) - QPoint(400, 0));
  // This comes after popup(), because a widget that is not yet visible cannot take the keyboard
  // focus.
  chooser->setFocus();
}

void TolmWindow::findBuildConfiguration()
{
  ProjectSystem *system = ProjectSystem::instance();
  QWidget *shown = currentGroupWidget(true);
  // Without a group window nothing opens, whereas findProject() falls back to the main window as
  // its anchor.
  if (!system || !system->hasSolution() || !shown)
    return;
  // The active project is looked up whenever the selector asks for it, but the configuration name
  // is the one current when the popup opens.
  auto *chooser = new ConfigurationSelector(
      system, [] { return TolmWindow::instance() ? TolmWindow::instance()->activeProject() : nullptr; },
      buildConfiguration(), nullptr);
  chooser->setFixedWidth(350);
  // The configuration is set first, so that updateGUI() works out the commands from the new one.
  connect(chooser, &ConfigurationSelector::configurationSelected, this, [this](const QString &name) {
    setBuildConfiguration(name);
    updateGUI();
  });
  TolmPopupMenu *menu = chooserPopup(this, chooser, QStringLiteral("FindConfigurationPopup"));
  // The offset of 380 goes with the width of 350 as 400 goes with 370 in findProject(): both leave
  // about 30 pixels to the right. Change a width and its offset together.
  menu->popup(shown->mapToGlobal(shown->rect().topRight()) - QPoint(380, 0));
  chooser->setFocus();
}

namespace {

// The code editor's "Add File to Project": the file goes into the chosen
// project through the explorer (which asks before adding it twice) and
// its new row becomes current.
void addFileToProject(const QString &path, const QString &projectKey)
{
  ProjectSystem *system = ProjectSystem::instance();
  ProjectWindow *explorer = ProjectWindow::instance();
  // The key is resolved only now, when the user has chosen, so no element pointer has to stay
  // valid while the chooser is open.
  ProjectElement *project = system && system->hasSolution() ? ProjectSystem::findProject(system->solution(), projectKey)
                                                            : nullptr;
  ProjectItem *target = explorer ? explorer->itemOf(project) : nullptr;
  if (!target || path.isEmpty())
    return;
  // A null result means that no row was added, and the current row stays. The new row is selected
  // and scrolled to before the refresh, and the pointer is not used after it.
  if (ProjectItem *added = explorer->addFile(target, path, false)) {
    explorer->tree()->setCurrentItem(added);
    explorer->tree()->scrollToItem(added);
    if (explorer->sourceControlActive())
      explorer->refresh(true);
  }
}

// Returns null without a solution. Otherwise the chooser has no parent, so whoever called through
// the code editor's services has to take it over.
QWidget *editorProjectChooser(const QString &path)
{
  ProjectSystem *system = ProjectSystem::instance();
  if (!system || !system->hasSolution())
    return nullptr;
  auto *chooser = new ProjectSelector(
      system, [] {
        ProjectWindow *explorer = ProjectWindow::instance();
        ProjectSystem *ps = ProjectSystem::instance();
        return explorer && ps && explorer->activeProject() ? ps->projectKey(explorer->activeProject()) : QString();
      },
      nullptr);
  chooser->setFixedWidth(370);
  chooser->setFrameStyle(QFrame::Box | QFrame::Plain);
  // The path is captured by value because the choice comes long after this function has returned.
  // With the chooser as context, the connection ends when the chooser is deleted.
  QObject::connect(chooser, &ProjectSelector::projectSelected, chooser,
                   [path](const QString &key) { addFileToProject(path, key); });
  return chooser;
}

} // namespace

void TolmWindow::connectProjectExplorer()
{
  // The code editor's project chooser is installed even when there is no explorer;
  // addFileToProject() tests for one again when a project is chosen.
  TolmCodeEdit::services().projectChooser = &editorProjectChooser;
  if (ProjectWindow *explorer = ProjectWindow::instance()) {
    // Unique connections make it harmless to call this function again. Qt can detect duplicates
    // only for member function pointers, not for lambdas, so keep the slots in this form.
    connect(this, &TolmWindow::fileSaved, explorer, &ProjectWindow::fileSaved, Qt::UniqueConnection);
    connect(explorer, &ProjectWindow::message, this, &TolmWindow::showError, Qt::UniqueConnection);
    // Saves by the project system reach the same explorer slot as saves by the main window.
    if (ProjectSystem *system = ProjectSystem::instance())
      connect(system, &ProjectSystem::fileSaved, explorer, &ProjectWindow::fileSaved, Qt::UniqueConnection);
    // The explorer's own commands of the Project menu and the key bindings.
    const struct
    {
      const char *command;
      // The slots take no arguments, so the checked flag that QAction::triggered carries is
      // dropped.
      void (ProjectWindow::*slot)();
    } explorerCommands[] = {
      {"ProjectNewFolder", &ProjectWindow::newFolderClicked},
      {"ProjectSetActiveProject", &ProjectWindow::setActiveProject},
      {"FocusProjectFilter", &ProjectWindow::startNameFiltering},
      {"ProjectAddLinkToSolution", &ProjectWindow::importSolution},
    };
    for (const auto &row : explorerCommands)
      if (QAction *action = command(row.command))
        connect(action, &QAction::triggered, explorer, row.slot, Qt::UniqueConnection);
  }
}

void TolmWindow::updateProjectCommands()
{
  ProjectWindow *explorer = ProjectWindow::instance();
  // A true value here also means that the explorer exists. The terms below that use the explorer
  // rely on this: "loaded" must stay to the left of each &&, or a window without an explorer would
  // dereference null.
  const bool loaded = isSolutionLoaded() && explorer;
  const bool selection = loaded && explorer->currentElement();
  const struct
  {
    const char *command;
    bool on;
  } rows[] = {
    {"FileCloseSolution", loaded},
    {"ViewProperties", loaded},
    {"ProjectAddExistingItem", loaded},
    {"ProjectAddNewProject", loaded},
    {"ProjectAddLinkToSolution", loaded},
    {"ProjectAddNewFileToSelection", selection},
    {"ProjectAddExistingFileToSelection", selection},
    {"ProjectNewFolder", loaded && explorer->canAddFolder()},
    {"ProjectAddNewFile", loaded && explorer->activeProject()},
    {"FocusProjectFilter", loaded},
  };
  // The conditions were already worked out when the table was built; this loop only applies them,
  // skipping names that have no action.
  for (const auto &row : rows)
    if (QAction *action = command(row.command))
      action->setEnabled(row.on);
  updateCompileCommand();
}
