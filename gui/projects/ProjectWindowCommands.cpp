// The Project Explorer's commands on the selected row that change no
// structure: opening every file below a row, the file manager, Return and
// Shift+Return, colour flags, using a file as a toolchain input, favourite
// properties and opening the file a property names.

#include "ProjectWindow.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "Path.h"
#include "ProjectElement.h"
#include "ProjectItem.h"
#include "ProjectPropertyRows.h"
#include "ProjectSystem.h"
#include "PropertyClass.h"
#include "PropertyListDialog.h"
#include "ProductIdentity.h"
#include "TolmDialog.h"
#include "TolmMessageBox.h"
#include "PropertyWindowServices.h"
#include "QTxProcess.h"
#include "SourceCodeControlInterface.h"
#include "SourceCodeControlSystem.h"

#include <QDir>

#include <functional>

namespace {

EnvironmentPropertyValue *setting(const char *key)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  return settings ? settings->option(QString::fromLatin1(key)) : nullptr;
}

ProjectWindow::ProcessStarter &processStarter()
{
  static ProjectWindow::ProcessStarter starter;
  return starter;
}

ProjectWindow::Host &theHost()
{
  static ProjectWindow::Host host;
  return host;
}

// Building or debugging keeps a project from becoming active and a
// property from being edited by a double-click or Return.
bool ideIdle()
{
  const ProjectWindow::Host &host = theHost();
  return !host.isIdle || host.isIdle();
}

// The path of the selected file row (not a generated row); empty otherwise.
QString selectedFilePath(ProjectItem *item)
{
  return item && item->isFile() ? item->pathString() : QString();
}

} // namespace

void ProjectWindow::setProcessStarter(ProcessStarter starter) { processStarter() = std::move(starter); }
void ProjectWindow::setHost(Host host) { theHost() = std::move(host); }
const ProjectWindow::Host &ProjectWindow::host() { return theHost(); }

void ProjectWindow::openItem(ProjectItem *item)
{
  if (!item || !(item->isFile() || item->isGeneratedFile()))
    return;
  const QString path = item->pathString();
  if (path.isEmpty())
    return;
  // A file row opens the way its own "file_open_with" (set in "Common")
  // asks; a generated row by its file type.
  QString how;
  if (!item->isGeneratedFile()) {
    openedItems_.removeAll(item);
    openedItems_.append(item);
    ProjectSystem *system = ProjectSystem::instance();
    if (const PropertyClass *openWith = system ? system->propertyClass(QStringLiteral("file_open_with")) : nullptr)
      how = ProjectSystem::localPropertyValue(item->element(), openWith, QStringLiteral("Common"));
  }
  if (theHost().openFile)
    theHost().openFile(path, how);
  else
    PropertyWindowServices::openFile(path);
}

void ProjectWindow::edit()
{
  const QString path = selectedFilePath(currentItem());
  if (!path.isEmpty() && theHost().editFile)
    theHost().editFile(path);
}

void ProjectWindow::run()
{
  const QString path = selectedFilePath(currentItem());
  if (!path.isEmpty() && theHost().runFile)
    theHost().runFile(path);
}

void ProjectWindow::runScript() { run(); }

void ProjectWindow::openAll()
{
  ProjectItem *selected = currentItem();
  if (!selected)
    return;
  std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *row) {
    for (int i = 0; i < row->childCount(); ++i) {
      QTreeWidgetItem *child = row->child(i);
      openItem(ProjectItem::cast(child));
      walk(child);
    }
  };
  walk(selected);
}

void ProjectWindow::openInExplorer()
{
  ProjectItem *item = currentItem();
  const QString path = item ? item->pathString() : QString();
  if (!path.isEmpty())
    showInFileManager(Path(path));
}

void ProjectWindow::returnPressed(QTreeWidgetItem *row, Qt::KeyboardModifiers state)
{
  ProjectItem *item = ProjectItem::cast(row);
  if ((state & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
    // The external editor, started without waiting, with the file only.
    EnvironmentPropertyValue *editor = setting("Environment/Project Explorer/External Editor");
    const QString program = editor ? editor->valueText() : QString();
    if (program.trimmed().isEmpty() || !item || !item->isFile() || item->pathString().isEmpty())
      return;
    const QStringList command{program, item->pathString()};
    if (processStarter())
      processStarter()(command);
    else
      runProcess(command, false);
    return;
  }
  if (item && item->isProject()) {
    if (ideIdle())
      makeActive(item);
    return;
  }
  open();
}

void ProjectWindow::setFlag(const QString &colour)
{
  ProjectSystem *system = ProjectSystem::instance();
  ProjectElement *node = currentElement();
  const PropertyClass *flag = system ? system->propertyClass(QStringLiteral("file_flag")) : nullptr;
  if (!node || !flag)
    return;
  if (colour == QLatin1String("Clear"))
    system->resetProperty(node, flag, QStringLiteral("Common"));
  else
    system->setPropertyValue(node, flag, QStringLiteral("Common"), colour);
  projectPropertiesChanged(node);
  refresh();
}

void ProjectWindow::useFileFor(const char *propertyName)
{
  ProjectSystem *system = ProjectSystem::instance();
  ProjectElement *node = currentElement();
  if (!system || !node || !ProjectSystem::isFile(node))
    return;
  ProjectElement *project = ProjectSystem::projectOf(node);
  const PropertyClass *property = system->propertyClass(QString::fromLatin1(propertyName));
  if (!project || !property)
    return;
  system->setPropertyValue(project, property, PropertyWindowServices::buildConfiguration(),
                           ProjectSystem::fileNameText(node));
  projectPropertiesChanged(project);
}

void ProjectWindow::useForMemoryMap() { useFileFor("linker_memory_map_file"); }
// No toolchain here has a linker-script switch: the placement file alone.
void ProjectWindow::useForSectionPlacement() { useFileFor("linker_section_placement_file"); }
void ProjectWindow::useForLinkerScript() {}
void ProjectWindow::useForRegisterDefinitions() { useFileFor("debug_register_definition_file"); }
void ProjectWindow::useForTargetScript() { useFileFor("target_script_file"); }
void ProjectWindow::useForThreadsScript() { useFileFor("debug_threads_script"); }

bool ProjectWindow::isFavoriteProperty(const QString &name)
{
  EnvironmentPropertyValue *grouped = setting("Environment/Properties Windows/Favorites Grouped");
  EnvironmentPropertyValue *list = setting("Environment/Project Explorer/Favorite Properties");
  return grouped && grouped->toBool() && list && list->stringListValue().contains(name);
}

void ProjectWindow::toggleFavorite()
{
  QTreeWidgetItem *row = tree_->currentItem();
  EnvironmentPropertyValue *list = setting("Environment/Project Explorer/Favorite Properties");
  if (!row || !list || row->data(0, ProjectPropertyRows::KindRole).toInt() != ProjectPropertyRows::PropertyKind)
    return;
  const QString name = row->data(0, ProjectPropertyRows::ClassRole).toString();
  if (name.isEmpty())
    return;
  QStringList names = list->stringListValue();
  if (isFavoriteProperty(name))
    names.removeAll(name);
  else
    names.append(name);
  list->setStringList(names);
}

void ProjectWindow::openFileFromProperty()
{
  ProjectElement *node = nullptr;
  const PropertyClass *propertyClass = nullptr;
  QString configuration;
  ProjectSystem *system = ProjectSystem::instance();
  if (!system || !propertyRowTarget(tree_->currentItem(), node, propertyClass, configuration))
    return;
  const QString path =
      system->expandMacros(node, system->propertyValue(node, propertyClass, configuration), configuration);
  if (path.isEmpty())
    return;
  // A relative name lies in the project directory.
  PropertyWindowServices::openFile(QDir::isRelativePath(path)
                                       ? system->projectDirectory(ProjectSystem::projectOf(node)) + QLatin1Char('/') + path
                                       : path);
}

void ProjectWindow::configurationsChanged(ProjectElement *)
{
  refresh(true);
}

void ProjectWindow::focusProperties()
{
  refresh();
  ProjectSystem *system = ProjectSystem::instance();
  ProjectItem *owner = nullptr;
  for (QTreeWidgetItem *at = tree_->currentItem(); at && !owner; at = at->parent())
    if (ProjectItem *item = ProjectItem::cast(at); item && item->element())
      owner = item;
  if (!system || !owner)
    return;
  ProjectElement *node = owner->element();
  // Changes are told apart by their place in the log: a change made in
  // the same millisecond before the dialog is not the dialog's.
  const quint64 start = system->lastChangeSerial();
  QWidget *parent = PropertyWindowServices::dialogParent();
  PropertyListDialog dialog(parent ? parent : this, node, QStringLiteral("Common"));
  if (runDialog(&dialog) == QDialog::Accepted) {
    projectPropertiesChanged(node);
    return;
  }
  if (!system->hasChangesAfter(start))
    return;
  EnvironmentPropertyValue *confirm = setting("Project Explorer/Confirm Reject Property Changes");
  const bool forget =
      (confirm && !confirm->toBool()) ||
      TolmMessageBox::run(TolmMessageBox::Warning, this, QString::fromUtf8(tolmNameShort()),
                          QStringLiteral("Confirm forget changes"), QStringLiteral("Are you sure you wish to forget changes?"),
                          TolmDialog::Yes, TolmDialog::No | TolmDialog::DefaultButton | TolmDialog::EscapeButton) ==
          TolmDialog::Yes;
  if (forget) {
    system->revertChangesAfter(start);
    projectPropertiesChanged(node);
  }
}

void ProjectWindow::fileSaved(const Path &path)
{
  ProjectItem *item = sourceControlActive() ? itemForPath(path.toString()) : nullptr;
  if (item && item->sourceControl().state == SourceControl::Controlled) {
    // The provider hears of the save under the file's repository name, with
    // the status thread finished and the lock held.
    const QString name = item->sourceControl().repositoryPath;
    takeSourceControlLock();
    if (!sourceControlProvider_->fileSaved(name)) {
      logSourceControlError(QStringLiteral("Saved-file operation failed for ") + name);
      TolmMessageBox::run(TolmMessageBox::Critical, this, QString::fromUtf8(tolmName()),
                          QStringLiteral("Source control operation failed"),
                          QStringLiteral("Command:\n\n") + sourceControlProvider_->lastCommand() +
                              QStringLiteral("\n\nError:\n\n") + sourceControlProvider_->lastOutput(),
                          TolmDialog::Ok | TolmDialog::DefaultButton | TolmDialog::EscapeButton);
    }
    // Every row of the file asks for its state again.
    const QList<ProjectItem *> rows = ProjectItem::itemsForPath(name);
    for (ProjectItem *row : rows)
      if (row->sourceControl().state == SourceControl::Controlled)
        markItem(row, ProjectItem::StatusUpdate);
    releaseSourceControlLock();
  }
  refresh();
}
