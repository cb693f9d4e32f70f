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

} // namespace

void ProjectWindow::setProcessStarter(ProcessStarter starter) { processStarter() = std::move(starter); }

void ProjectWindow::openItem(ProjectItem *item)
{
  if (!item || !(item->isFile() || item->isGeneratedFile()))
    return;
  const QString path = item->pathString();
  if (path.isEmpty())
    return;
  if (!item->isGeneratedFile()) {
    openedItems_.removeAll(item);
    openedItems_.append(item);
  }
  PropertyWindowServices::openFile(path);
}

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
