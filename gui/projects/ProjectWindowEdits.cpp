// The Project Explorer's dynamic folders, property editing, drag and drop,
// copying files into the project and importing the files a project takes
// from the packages and targets directories.

#include "ProjectWindow.h"

#include "DynamicFolderEditor.h"
#include "DynamicFolderPropertyValue.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "FileUtilities.h"
#include "ProjectElement.h"
#include "ProjectItem.h"
#include "ProjectPropertyRows.h"
#include "TolmListViewItem.h"
#include "ProjectPropertyValue.h"
#include "ProjectSystem.h"
#include "PropertyClass.h"
#include "PropertyEditing.h"
#include "PropertyWindowServices.h"
#include "ProductIdentity.h"
#include "QCheckedFile.h"
#include "SystemMacros.h"
#include "TolmDialog.h"
#include "TolmMessageBox.h"

#include <QDir>
#include <QHeaderView>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include <functional>

namespace {

QString buildConfiguration() { return PropertyWindowServices::buildConfiguration(); }

// Tests the raw text, before macro expansion, and at its very start: "$(TargetsDir)/x.c" matches,
// while "lib/$(TargetsDir)" or an already expanded path does not.
bool startsWithInstallationMacro(const QString &text)
{
  return text.startsWith(QLatin1String("$(TargetsDir)")) || text.startsWith(QLatin1String("$(TolmDir)"));
}

// SourceUnreadable ends an import with an error message. CopyRefused covers every other failure,
// from a declined replacement to a failed write, and leads copyIntoProject to ask whether the
// local file should be used as it is.
enum CopyResult { Copied, CopyRefused, SourceUnreadable };

// Copies source to destination, the destination opened through the file
// that asks before replacing a file or creating a directory.
CopyResult copyChecked(const QString &source, const QString &destination)
{
  QFile in(source);
  // The source is opened before the destination is touched, so a missing source can't leave a new
  // or emptied file behind.
  if (!in.open(QIODevice::ReadOnly))
    return SourceUnreadable;
  // Opening the destination for writing would truncate it, and if both paths lead to one file the
  // source would be lost. Canonical paths see through links and "..". A destination that doesn't
  // exist yet has an empty canonical path, which can't equal that of the opened source.
  if (QFileInfo(source).canonicalFilePath() == QFileInfo(destination).canonicalFilePath())
    return CopyRefused;
  QTx::QCheckedFile out(destination);
  if (!out.open(QIODevice::WriteOnly))
    return CopyRefused;
  // Copies in blocks of 65536 bytes, so a large file is never held in memory whole. An empty
  // source skips the loop and yields an empty destination, which counts as Copied. An empty block
  // before the end means a read error.
  while (!in.atEnd()) {
    const QByteArray block = in.read(1 << 16);
    if (block.isEmpty() || out.write(block) != block.size())
      return CopyRefused;
  }
  out.close();
  // The error is read after close because buffered bytes may reach the disk only then.
  return out.error() == QFileDevice::NoError ? Copied : CopyRefused;
}

// Runs the copy of the three import commands; true when the file is (now)
// in place, false when the source could not be read or the user declined.
bool copyIntoProject(QWidget *parent, const QString &source, const QString &destination)
{
  switch (copyChecked(source, destination)) {
  case Copied:
    return true;
  case SourceUnreadable:
    TolmMessageBox::run(TolmMessageBox::Critical, parent, QString::fromUtf8(tolmName()),
                        QStringLiteral("Open Failed"), QStringLiteral("Failed to open '") + source + QLatin1Char('\''),
                        TolmDialog::Ok | TolmDialog::DefaultButton | TolmDialog::EscapeButton);
    return false;
  case CopyRefused:
    break;
  }
  // Reached for CopyRefused only. Yes makes the function return true although nothing was copied,
  // so the caller goes on to point the project at the file already there. No is both the default
  // and the escape answer, which leaves the reference alone.
  return TolmMessageBox::run(TolmMessageBox::Warning, parent, QString::fromUtf8(tolmName()),
                             QStringLiteral("Import file"),
                             QStringLiteral("Do you wish to import the existing local file?"),
                             TolmDialog::Yes, TolmDialog::No | TolmDialog::DefaultButton | TolmDialog::EscapeButton) ==
         TolmDialog::Yes;
}

} // namespace

// ---- Dynamic folders -------------------------------------------------------

void ProjectWindow::forgetItemsBelow(ProjectItem *item)
{
  std::function<void(QTreeWidgetItem *)> forget = [&](QTreeWidgetItem *row) {
    // Children are visited before the row's own checks, so rows that aren't project items are
    // still searched for items beneath them.
    for (int i = 0; i < row->childCount(); ++i)
      forget(row->child(i));
    auto *child = ProjectItem::cast(row);
    if (!child || child == item)
      return;
    displayQueue_.removeAll(child);
    statusQueue_.removeAll(child);
    openedItems_.removeAll(child);
    if (child == activeItem_)
      activeItem_ = nullptr;
    // A record is dropped if the vanishing row is either its child or its parent, since undoing it
    // would need both.
    auto refersTo = [&](const HistoryRecord &r) { return r.childItem == child || r.parentItem == child; };
    undoHistory_.erase(std::remove_if(undoHistory_.begin(), undoHistory_.end(), refersTo), undoHistory_.end());
    redoHistory_.erase(std::remove_if(redoHistory_.begin(), redoHistory_.end(), refersTo), redoHistory_.end());
  };
  forget(item);
}

// Rebuilds a folder from its dynamic settings. The order matters: forget the rows, delete them,
// let the project system replace the nodes, then create rows for the new nodes. path is expected
// in its stored form; setDynamicFolder converts what a user typed.
void ProjectWindow::applyDynamicFolder(ProjectItem *item, const QString &path, const QString &filter, bool recurse,
                                       const QString &exclude)
{
  ProjectSystem *system = ProjectSystem::instance();
  if (!system || !item || !item->element())
    return;
  // With sorting on, the tree could reorder rows while they are being inserted. The early return
  // above comes before this line, so sorting is switched back on along every path that switches it
  // off.
  tree_->setSortingEnabled(false);
  forgetItemsBelow(item);
  // The rows go before the nodes they show.
  while (item->childCount())
    delete item->takeChild(0);
  system->setDynamicFolder(item->element(), path, filter, recurse, exclude);
  if (ProjectElement *child = ProjectSystem::firstChild(item->element()))
    addNodeItems(child, item, nullptr);
  refresh(true);
  tree_->setSortingEnabled(true);
}

// Takes a path as entered. A blank one is stored as an empty string, another is trimmed and passed
// through portablePath with the project directory as its base. A folder outside a project uses its
// own node to find that directory.
void ProjectWindow::setDynamicFolder(ProjectItem *item, const QString &path, const QString &filter, bool recurse,
                                     const QString &exclude)
{
  ProjectSystem *system = ProjectSystem::instance();
  if (!system || !item || !item->isFolder() || !item->element())
    return;
  ProjectElement *folder = item->element();
  ProjectElement *project = ProjectSystem::projectOf(folder);
  const QString stored = path.trimmed().isEmpty()
                             ? QString()
                             : portablePath(system->projectDirectory(project ? project : folder), path.trimmed(), true,
                                            nullptr, QStringList());
  applyDynamicFolder(item, stored, filter, recurse, exclude);
}

// Applies the folder's own stored attributes again, which reads the directory anew. A folder
// without a "path" attribute isn't dynamic and is left alone. The stored path goes straight to
// applyDynamicFolder, as it needs no second conversion.
void ProjectWindow::reloadDynamicFolder()
{
  ProjectItem *item = currentItem();
  if (!item || !item->isFolder() || !ProjectSystem::hasAttribute(item->element(), QStringLiteral("path")))
    return;
  ProjectElement *folder = item->element();
  // recurse counts as on for the exact text "Yes" only; a missing attribute or "yes" means off.
  applyDynamicFolder(item, ProjectSystem::attribute(folder, QStringLiteral("path")),
                     ProjectSystem::attribute(folder, QStringLiteral("filter")),
                     ProjectSystem::attribute(folder, QStringLiteral("recurse")) == QLatin1String("Yes"),
                     ProjectSystem::attribute(folder, QStringLiteral("exclude")));
}

// Removes the four attributes that make a folder dynamic but leaves its child nodes, so the files
// found last stay in the project as ordinary entries. Afterwards reloadDynamicFolder ignores the
// folder, because "path" is gone.
void ProjectWindow::convertToRegularFolder(ProjectElement *folder)
{
  for (const char *name : {"path", "filter", "recurse", "exclude"})
    ProjectSystem::removeAttribute(folder, QString::fromLatin1(name));
}

// The rows need no rebuilding here, because the nodes they show are unchanged.
void ProjectWindow::removeDynamicFolder()
{
  ProjectItem *item = currentItem();
  if (!item || !item->isFolder() || !item->element())
    return;
  convertToRegularFolder(item->element());
  refresh(true);
}

void ProjectWindow::dynamicFolderProperties()
{
  ProjectItem *item = currentItem();
  ProjectSystem *system = ProjectSystem::instance();
  if (!system || !item || !item->isFolder() || !item->element())
    return;
  // The value is declared before the editor that is given its address, so it is destroyed after
  // the editor.
  DynamicFolderPropertyValue value(system->propertyClass(QStringLiteral("path")), item->element());
  DynamicFolderEditor editor(this);
  editor.load(&value);
  runDialog(&editor);
}

// ---- Property rows -----------------------------------------------------------

bool ProjectWindow::propertyRowTarget(QTreeWidgetItem *row, ProjectElement *&node, const PropertyClass *&propertyClass,
                                      QString &configuration) const
{
  ProjectSystem *system = ProjectSystem::instance();
  if (!system || !row || row->data(0, ProjectPropertyRows::KindRole).toInt() != ProjectPropertyRows::PropertyKind ||
      !row->parent())
    return false;
  QTreeWidgetItem *parent = row->parent();
  // A row below a configuration row takes that row's text, such as "Debug"; a row below anything
  // else belongs to "Common".
  configuration = parent->data(0, ProjectPropertyRows::KindRole).toInt() == ProjectPropertyRows::ConfigurationKind
                      ? parent->text(0)
                      : QStringLiteral("Common");
  propertyClass = system->propertyClass(row->data(0, ProjectPropertyRows::ClassRole).toString());
  node = nullptr;
  // Climbs past configuration and other grouping rows to the nearest project item that has an
  // element. For file, "Debug", property this passes "Debug" and stops at the file.
  for (QTreeWidgetItem *at = parent; at && !node; at = at->parent())
    if (ProjectItem *item = ProjectItem::cast(at))
      node = item->element();
  return propertyClass && node;
}

// Edits the current row, so a caller with another row in mind must make it current first, as
// itemActivated does. Cancelling the editor leaves the property untouched.
void ProjectWindow::editProperty()
{
  ProjectElement *node = nullptr;
  const PropertyClass *propertyClass = nullptr;
  QString configuration;
  if (!propertyRowTarget(tree_->currentItem(), node, propertyClass, configuration))
    return;
  ProjectPropertyValue value(propertyClass, configuration, node);
  QString text;
  bool accepted = false;
  PropertyEditing::editPropertyValue(&value, text, accepted);
  if (!accepted)
    return;
  value.setPropertyValue(text);
  projectPropertiesChanged(node);
  tree_->viewport()->update();
  refresh(true);
}

void ProjectWindow::importFileFromProperty()
{
  ProjectElement *node = nullptr;
  const PropertyClass *propertyClass = nullptr;
  QString configuration;
  if (propertyRowTarget(tree_->currentItem(), node, propertyClass, configuration))
    importPropertyFile(node, propertyClass, configuration);
}

// ---- Batch builds ------------------------------------------------------------

bool ProjectWindow::hasBatchBuildConfigurations(ProjectItem *item) const
{
  ProjectSystem *system = ProjectSystem::instance();
  if (!system || !item || !item->element())
    return false;
  if (item->isProject())
    return !system->batchBuildConfigurations(item->element(), buildConfiguration()).isEmpty();
  if (item->isSolution())
    for (int i = 0; i < item->childCount(); ++i)
      if (hasBatchBuildConfigurations(ProjectItem::cast(item->child(i))))
        return true;
  return false;
}

// The commands stand between a ">" title and a closing "<". Without batch configurations the list
// is empty, so no empty submenu appears.
QStringList ProjectWindow::batchMenuEntries(ProjectItem *item) const
{
  if (!hasBatchBuildConfigurations(item))
    return QStringList();
  return {QStringLiteral(">Batc&h"), QStringLiteral("BatchBuildBuildSelection"),
          QStringLiteral("BatchBuildRebuildSelection"), QStringLiteral("BatchBuildCleanSelection"),
          QStringLiteral("BatchExportBuildSelection"), QStringLiteral("<")};
}

// ---- Copying and importing files ----------------------------------------

bool ProjectWindow::copyFileToProject(ProjectElement *node)
{
  ProjectSystem *system = ProjectSystem::instance();
  if (!system || !node || !ProjectSystem::isFile(node))
    return false;
  const QString configuration = buildConfiguration();
  const QString source = system->path(node, configuration).toString();
  const QString name = system->fileName(node, configuration);
  const QString destination = system->projectDirectory(node) + QLatin1Char('/') + name;
  if (!copyIntoProject(this, source, destination))
    return false;
  ProjectSystem::setFileName(node, name);
  // Paths worked out from the old name no longer hold once the node is renamed.
  system->invalidatePaths(ProjectSystem::projectOf(node));
  // A node may have no row, in which case the rename alone is enough.
  if (ProjectItem *item = itemOf(node)) {
    markItem(item, ProjectItem::StatusUpdate);
    item->relabel();
  }
  return true;
}

void ProjectWindow::copyFileLocally()
{
  ProjectSystem *system = ProjectSystem::instance();
  ProjectItem *item = currentItem();
  if (!system || !item || !item->element())
    return;
  // A single file is copied wherever it lies. For a folder the walk goes through its subfolders
  // and picks just the files outside the base directory. A failed or declined copy doesn't stop
  // the others, as the result isn't looked at.
  if (item->isFile()) {
    copyFileToProject(item->element());
  } else if (item->isFolder()) {
    const QString configuration = buildConfiguration();
    std::function<void(ProjectElement *)> walk = [&](ProjectElement *node) {
      for (ProjectElement *child = ProjectSystem::firstChild(node); child; child = ProjectSystem::nextSibling(child)) {
        if (ProjectSystem::isFile(child)) {
          if (!system->isInBaseDirectory(child, configuration))
            copyFileToProject(child);
        } else if (ProjectSystem::isFolder(child)) {
          walk(child);
        }
      }
    };
    walk(item->element());
  }
  refresh();
}

// Copies the file a property names into the project directory and points the property at the copy.
// With "$(TargetsDir)/chip/start.s" the file goes to start.s in the project directory and the
// value becomes "$(ProjectDir)/start.s"; the subdirectory is dropped.
bool ProjectWindow::importPropertyFile(ProjectElement *node, const PropertyClass *propertyClass,
                                       const QString &configuration)
{
  ProjectSystem *system = ProjectSystem::instance();
  if (!system || !node || !propertyClass)
    return false;
  const QString source =
      system->expandMacros(node, system->propertyValue(node, propertyClass, configuration), configuration);
  // An empty value names no file; going on would build a destination without a name.
  if (source.isEmpty())
    return false;
  const QString name = QFileInfo(source).fileName();
  if (!copyIntoProject(this, source, system->projectDirectory(node) + QLatin1Char('/') + name))
    return false;
  system->setPropertyValue(node, propertyClass, configuration, QStringLiteral("$(ProjectDir)/") + name);
  return true;
}

// Brings into the project what a node and its descendants take from elsewhere: files named by
// properties, include directories and file nodes. includeLocalFiles widens the file nodes from
// those starting with "$(TargetsDir)" to all outside the base directory. Single refusals don't
// stop the rest.
void ProjectWindow::importProjectFiles(ProjectElement *node, bool includeLocalFiles)
{
  ProjectSystem *system = ProjectSystem::instance();
  if (!system || !node)
    return;
  system->importPropertyGroups(node);
  SystemMacros *macros = SystemMacros::instance();
  // The children are gathered first, so changes made to the node during the import can't upset the
  // walk.
  QList<ProjectElement *> children;
  for (ProjectElement *child = ProjectSystem::firstChild(node); child; child = ProjectSystem::nextSibling(child))
    children << child;
  for (ProjectElement *child : std::as_const(children)) {
    if (ProjectSystem::isConfiguration(child)) {
      const QString configuration = ProjectSystem::nodeName(child);
      // A copy of the keys, because setPropertyValue below may change the attribute map being
      // walked.
      const QStringList names = child->attributeMap.keys();
      for (const QString &name : names) {
        const PropertyClass *c = system->propertyClass(name);
        // Attributes that aren't known properties, such as a node's name, have no class.
        if (!c)
          continue;
        // The raw value decides, since the macro prefix would be gone after expansion. An ordinary
        // path outside the project isn't imported from a property.
        if ((c->type() == PropertyClass::FileName || c->type() == PropertyClass::ProjFileName) &&
            startsWithInstallationMacro(system->propertyValue(node, c, configuration))) {
          importPropertyFile(node, c, configuration);
        } else if (name == QLatin1String("c_user_include_directories")) {
          // Include directories are a list split at ";", and each entry is judged alone. From
          // "$(TargetsDir)/chip/inc;src" the first directory tree is copied and the value becomes
          // "$(ProjectDir)/chip/inc;src". Unlike a single file, a directory keeps its
          // subdirectories.
          QStringList entries = ProjectSystem::localPropertyValue(node, c, configuration).split(QLatin1Char(';'));
          bool rewritten = false;
          for (QString &entry : entries) {
            if (!entry.startsWith(QLatin1String("$(TargetsDir)")))
              continue;
            // The source has to be expanded before the next statement overwrites the macro in
            // entry.
            const QString from = macros ? macros->expandMacros(SystemMacros::MacroMap(), entry) : entry;
            entry.replace(0, int(qstrlen("$(TargetsDir)")), QStringLiteral("$(ProjectDir)"));
            const QString to = macros ? macros->expandMacros({{QStringLiteral("ProjectDir"), system->projectDirectory(node)}},
                                                             entry, false, false)
                                      : entry;
            createDirectoryPath(to);
            copyDirectoryTree(from, to);
            rewritten = true;
          }
          // Writing back only after a change leaves other configurations' lists as they were.
          if (rewritten)
            system->setPropertyValue(node, c, configuration, entries.join(QLatin1Char(';')));
        }
      }
    } else if (ProjectSystem::isFile(child)) {
      if (ProjectSystem::fileNameText(child).startsWith(QLatin1String("$(TargetsDir)")) ||
          (includeLocalFiles && !system->isInBaseDirectory(child, QStringLiteral("Common"))))
        copyFileToProject(child);
    } else if (ProjectSystem::isFolder(child)) {
      // The attributes go first, so the folder is a regular one by the time its files are copied
      // and renamed. Its files are then imported with includeLocalFiles set even if the caller
      // passed false, because its directory may lie outside the project. Regular folders pass the
      // caller's choice on.
      if (ProjectSystem::hasAttribute(child, QStringLiteral("path"))) {
        convertToRegularFolder(child);
        importProjectFiles(child, true);
      } else {
        importProjectFiles(child, includeLocalFiles);
      }
    }
  }
}

void ProjectWindow::importPackageFiles()
{
  ProjectElement *node = currentElement();
  if (!node)
    return;
  // The question comes before any change, and No is the answer for both Enter and Escape.
  if (TolmMessageBox::run(TolmMessageBox::Warning, this, QStringLiteral("Project System"),
                          QStringLiteral("Import Files"),
                          QStringLiteral("The action will copy non-local files into the project directory and modify "
                                         "the project to break links to the packages directory.\n\nAre you sure you "
                                         "wish to do this?"),
                          TolmDialog::Yes, TolmDialog::No | TolmDialog::DefaultButton | TolmDialog::EscapeButton) !=
      TolmDialog::Yes)
    return;
  importProjectFiles(node, true);
  projectPropertiesChanged(node);
  refresh(true);
}

// Turns the current folder into a regular one and copies its outside files into the project.
// Unlike importPackageFiles it asks no question of its own up front; the copies may still ask
// about existing files.
void ProjectWindow::importDynamicFolder()
{
  ProjectItem *item = currentItem();
  if (!item || !item->isFolder() || !item->element())
    return;
  convertToRegularFolder(item->element());
  importProjectFiles(item->element(), true);
  refresh(true);
}

// ---- Drag and drop -----------------------------------------------------------

bool ProjectWindow::dropOnItem(ProjectItem *target, const QMimeData *drop)
{
  if (!target || !drop || !target->acceptsDrop())
    return false;
  if (!drop->hasFormat(QStringLiteral("text/uri-list"))) {
    // A move of the explorer's own selection: cut and paste.
    ProjectItem *selected = currentItem();
    if (!selected || !canCut())
      return false;
    // An item can't be moved onto itself or into its own descendants. The climb starts at the
    // target, so both cases are caught, and it must run before cut takes the item out.
    for (QTreeWidgetItem *at = target; at; at = at->parent())
      if (at == selected)
        return false;
    cut();
    ProjectItem *destination = target->isFile() ? ProjectItem::cast(target->parent()) : target;
    if (!destination)
      return false;
    // paste takes no argument, so the destination is handed over as the current row.
    tree_->setCurrentItem(destination);
    paste();
    return true;
  }
  ProjectItem *destination = target->isFile() ? ProjectItem::cast(target->parent()) : target;
  if (!destination || !(destination->isFolder() || destination->isProject()))
    return false;
  bool any = false;
  for (const QUrl &url : drop->urls()) {
    if (!url.isLocalFile())
      continue;
    // Cleaning strips a trailing slash; without that, fileName of "/src/drivers/" would be empty
    // and the folder would get no name instead of "drivers".
    const QString path = QDir::cleanPath(url.toLocalFile());
    const QFileInfo info(path);
    if (info.isDir()) {
      // A dropped directory becomes a dynamic folder over all its files, without subdirectories.
      // The "|=" doesn't short-circuit, so every URL is handled and one success is enough for the
      // drop to count.
      any |= addFolder(destination, info.fileName(), path, QStringLiteral("*.*"), false, QString()) != nullptr;
    } else if (info.exists()) {
      any |= addFile(destination, path, true) != nullptr;
    }
  }
  return any;
}

void ProjectWindow::itemActivated(QTreeWidgetItem *row)
{
  // A project becomes active and a property row is edited only while the
  // IDE neither builds nor debugs; file rows open at any time.
  const bool idle = !host().isIdle || host().isIdle();
  if (row && row->data(0, ProjectPropertyRows::KindRole).toInt() == ProjectPropertyRows::PropertyKind &&
      !ProjectItem::cast(row)) {
    if (!idle)
      return;
    tree_->setCurrentItem(row);
    editProperty();
    return;
  }
  // While the IDE is busy a project row does nothing at all: the return stands outside the test so
  // that it doesn't fall through to open.
  if (ProjectItem *item = ProjectItem::cast(row); item && item->isProject()) {
    if (idle)
      makeActive(item);
    return;
  }
  open();
}

// ---- Output files and dependencies -------------------------------------------

namespace {

// Gives null when there are no settings; settingOn reads that as off and dependenciesDisplay as 0.
EnvironmentPropertyValue *setting(const char *key)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  return settings ? settings->option(QString::fromLatin1(key)) : nullptr;
}

bool settingOn(const char *key)
{
  EnvironmentPropertyValue *value = setting(key);
  return value && value->toBool();
}

// "Dependencies Display": 0 none, 1 combined with the item's rows, 2 in a
// group of their own.
int dependenciesDisplay()
{
  EnvironmentPropertyValue *value = setting("Environment/Project Explorer/Dependencies Display");
  if (!value)
    return 0;
  // An empty value falls back to the class's default text.
  const QString text = value->valueText().isEmpty() && value->propertyClass()
                           ? value->propertyClass()->defaultValue()
                           : value->valueText();
  // The setting may hold a number or a name. "2" and "Separate" both give 2. An unknown name gives
  // -1 from indexOf, which callers treat like 0 because they test for values above zero.
  bool number = false;
  const int n = text.toInt(&number);
  if (number)
    return n;
  return int(QStringList{QStringLiteral("None"), QStringLiteral("Combined"), QStringLiteral("Separate")}.indexOf(text));
}

// Looks at direct children only and compares kind as well as text, so a file or folder that
// happens to be called "Output Files" isn't taken for the group.
ProjectItem *childWithText(ProjectItem *item, const QString &text, int kind)
{
  for (int i = 0; i < item->childCount(); ++i)
    if (ProjectItem *child = ProjectItem::cast(item->child(i)); child && child->kind() == kind && child->text(0) == text)
      return child;
  return nullptr;
}

} // namespace

// Clears the rows of both layouts, the generated rows directly below the item and the
// "Dependencies" group, so a change of the setting leaves nothing of the former layout.
void ProjectWindow::removeDependencyRows(ProjectItem *item)
{
  // Runs backwards because each deletion moves the later children down by one index.
  for (int i = item->childCount() - 1; i >= 0; --i)
    if (ProjectItem *child = ProjectItem::cast(item->child(i)); child && child->isGeneratedFile()) {
      openedItems_.removeAll(child);
      delete child;
    }
  delete childWithText(item, QStringLiteral("Dependencies"), ProjectItem::DependenciesKind);
}

void ProjectWindow::removeOutputFilesGroup(ProjectItem *item)
{
  if (ProjectItem *group = childWithText(item, QStringLiteral("Output Files"), ProjectItem::OutputFilesKind)) {
    // Deleting the group deletes its children too, so their pointers have to leave openedItems_
    // first.
    for (int i = 0; i < group->childCount(); ++i)
      openedItems_.removeAll(ProjectItem::cast(group->child(i)));
    delete group;
  }
}

bool ProjectWindow::showsGeneratedRows()
{
  return settingOn("Environment/Project Explorer/Show Output Files") || dependenciesDisplay() > 0 ||
         settingOn("Environment/Project Explorer/Statistics Display");
}

// Brings an item's generated rows up to date: its output path, the "Output Files" group and its
// dependencies. It needs a finished output on disk, so an item that hasn't been built shows none
// of them. The pending ChildrenUpdate flag is cleared first, as this call serves it.
void ProjectWindow::refreshChildren(ProjectItem *item)
{
  ProjectSystem *system = ProjectSystem::instance();
  if (!system || !item || !item->element())
    return;
  item->setUpdateFlags(item->updateFlags() & ~ProjectItem::ChildrenUpdate);
  ProjectElement *node = item->element();
  const QString configuration = buildConfiguration();
  const bool showOutputs = settingOn("Environment/Project Explorer/Show Output Files");
  const int dependencies = dependenciesDisplay();
  const bool statistics = settingOn("Environment/Project Explorer/Statistics Display");
  removeDependencyRows(item);
  if (!showOutputs && dependencies <= 0 && !statistics) {
    // Nothing generated is shown: the output file isn't even looked up.
    removeOutputFilesGroup(item);
    return;
  }
  // Files and projects can have an output of their own; a folder can only if it names a unity
  // build file.
  const bool qualifies =
      ProjectSystem::isFile(node) || ProjectSystem::isProject(node) ||
      (ProjectSystem::isFolder(node) &&
       !system->propertyValue(node, QStringLiteral("unity_build_file_name"), configuration).isEmpty());
  // A node that isn't compiled gets an empty path, which the check below reads as not built. With
  // only the statistics on, setting this path is all the function adds.
  if (qualifies)
    item->setItemPath(system->isCompiled(node, configuration) || ProjectSystem::isProject(node)
                          ? system->outputFileName(node, configuration, true)
                          : QString());
  const bool built = !item->itemPath().isEmpty() && QFileInfo::exists(item->itemPath());
  if (!built) {
    removeOutputFilesGroup(item);
    return;
  }
  if (showOutputs) {
    // An existing group is reused and just refilled, so it stays expanded if the user had opened
    // it.
    ProjectItem *group = childWithText(item, QStringLiteral("Output Files"), ProjectItem::OutputFilesKind);
    if (!group) {
      group = new ProjectItem(item, QStringLiteral("Output Files"), ProjectItem::OutputFilesKind);
      group->setSortGroup(99);
    }
    while (group->childCount())
      delete group->takeChild(0);
    QStringList outputs;
    system->outputFileNames(node, configuration, outputs);
    for (const QString &output : std::as_const(outputs))
      new ProjectItem(group, output, ProjectItem::GeneratedFileKind);
  } else {
    removeOutputFilesGroup(item);
  }
  // Projects list no dependencies of their own.
  if (dependencies > 0 && !ProjectSystem::isProject(node)) {
    QStringList inputs;
    system->buildDependencies(node, configuration,
                              settingOn("Environment/Build/Disable Unity Build") ? 1024 : 0, inputs);
    // Full, cleaned paths make different spellings equal, so "/p/src/../a.h" and "/p/a.h" become
    // one row once duplicates are removed.
    for (QString &input : inputs)
      input = QDir::cleanPath(QFileInfo(input).absoluteFilePath());
    inputs.sort();
    inputs.removeDuplicates();
    // Combined rows hang directly below the item; the value 2 puts them in a group. Any other
    // positive number acts like 1.
    ProjectItem *parent = item;
    if (dependencies == 2)
      parent = new ProjectItem(item, QStringLiteral("Dependencies"), ProjectItem::DependenciesKind);
    // The file itself can be among its inputs. Its path is cleaned the same way, or the comparison
    // would miss it.
    const QString own = QDir::cleanPath(system->path(node, configuration).toString());
    for (const QString &input : std::as_const(inputs))
      if (input != own)
        new ProjectItem(parent, input, ProjectItem::GeneratedFileKind);
  }
}

// Throws away what is known of a node's output, path and rows alike, and marks the item so that
// its children are worked out again later. The recursion runs over nodes, not rows, so a node
// without a row still has its children handled. Configuration nodes are skipped.
void ProjectWindow::refreshOutputFiles(ProjectElement *node, bool recursive)
{
  ProjectItem *item = itemOf(node);
  if (item) {
    item->setItemPath(QString());
    removeOutputFilesGroup(item);
    removeDependencyRows(item);
    markItem(item, ProjectItem::ChildrenUpdate);
  }
  if (recursive)
    for (ProjectElement *child = ProjectSystem::firstChild(node); child; child = ProjectSystem::nextSibling(child))
      if (!ProjectSystem::isConfiguration(child))
        refreshOutputFiles(child, true);
}

// Visits every row of the tree, passing through those that aren't project items to reach the ones
// below.
void ProjectWindow::rememberAllSizes()
{
  std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *row) {
    if (ProjectItem *item = ProjectItem::cast(row))
      item->rememberSizes();
    for (int i = 0; i < row->childCount(); ++i)
      walk(row->child(i));
  };
  for (int i = 0; i < tree_->topLevelItemCount(); ++i)
    walk(tree_->topLevelItem(i));
}

void ProjectWindow::showStatisticsColumns()
{
  const bool on = settingOn("Environment/Project Explorer/Statistics Display");
  // Relies on the size columns being numbered without a gap from CodeColumn to DataColumn.
  for (int c = ProjectItem::CodeColumn; c <= ProjectItem::DataColumn; ++c) {
    tree_->setColumnHidden(c, !on);
    // The size columns are as wide as their rows measure them (as narrow
    // as their header while no row shows) and leave the rest of the width
    // to the names.
    if (on)
      tree_->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  }
  // The header is needed as long as the sizes or the status column show; with the name column
  // alone it is hidden.
  tree_->header()->setVisible(on || !tree_->isColumnHidden(ProjectItem::StatusColumn));
  fitNameColumn();
  // Changing the setting also changes which items need an output path, so all are marked again.
  markAllItems();
  tree_->viewport()->update();
}

void ProjectWindow::markAllItems()
{
  markAllItems(ProjectItem::ChildrenUpdate | ProjectItem::LabelUpdate);
}

// Marks rows that have an element; rows without one, such as groups, are passed over, but their
// children are still visited.
void ProjectWindow::markAllItems(int flags)
{
  std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *row) {
    if (ProjectItem *item = ProjectItem::cast(row); item && item->element())
      markItem(item, flags);
    for (int i = 0; i < row->childCount(); ++i)
      walk(row->child(i));
  };
  for (int i = 0; i < tree_->topLevelItemCount(); ++i)
    walk(tree_->topLevelItem(i));
}

void ProjectWindow::buildFinished()
{
  // What a build made is read again: each node's output (a new time resets
  // its sizes, measured at the next paint) and its generated rows.
  if (!showsGeneratedRows())
    return;
  std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *row) {
    if (ProjectItem *item = ProjectItem::cast(row); item && item->element())
      markItem(item, ProjectItem::ChildrenUpdate);
    for (int i = 0; i < row->childCount(); ++i)
      walk(row->child(i));
  };
  for (int i = 0; i < tree_->topLevelItemCount(); ++i)
    walk(tree_->topLevelItem(i));
}

// Relabels at once, where markAllItems only leaves flags for later.
void ProjectWindow::relabelAllItems()
{
  std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *row) {
    if (ProjectItem *item = ProjectItem::cast(row); item && item->element())
      item->relabel();
    for (int i = 0; i < row->childCount(); ++i)
      walk(row->child(i));
  };
  for (int i = 0; i < tree_->topLevelItemCount(); ++i)
    walk(tree_->topLevelItem(i));
  tree_->viewport()->update();
}

void ProjectWindow::restarFiles()
{
  // The rows first: a new sort group moves a row among its siblings.
  QList<ProjectItem *> files;
  std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *row) {
    if (ProjectItem *item = ProjectItem::cast(row); item && item->isFile() && item->element())
      files << item;
    for (int i = 0; i < row->childCount(); ++i)
      walk(row->child(i));
  };
  for (int i = 0; i < tree_->topLevelItemCount(); ++i)
    walk(tree_->topLevelItem(i));
  for (ProjectItem *item : std::as_const(files)) {
    // Starred files get group -1 and others 1, which keeps the two apart whatever their names.
    item->setSortGroup(ProjectItem::isStarredFileName(ProjectSystem::fileNameText(item->element())) ? -1 : 1);
    item->relabel();
  }
  // Sorts by the column and direction the header shows, so the user's own choice of order is kept.
  tree_->sortItems(tree_->header()->sortIndicatorSection(), tree_->header()->sortIndicatorOrder());
  tree_->viewport()->update();
}

void ProjectWindow::sortFavoriteProperties()
{
  std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *row) {
    // Favourites get group -3 and other properties -2, both below the -1 and 1 that restarFiles
    // gives to files, so the two functions' groups don't mix.
    if (row->data(0, ProjectPropertyRows::KindRole).toInt() == ProjectPropertyRows::PropertyKind)
      row->setData(0, TolmListViewItem::SortGroupRole,
                   isFavoriteProperty(row->data(0, ProjectPropertyRows::ClassRole).toString()) ? -3 : -2);
    for (int i = 0; i < row->childCount(); ++i)
      walk(row->child(i));
  };
  for (int i = 0; i < tree_->topLevelItemCount(); ++i)
    walk(tree_->topLevelItem(i));
  // With sorting off the new groups are just stored and take effect at the next sort.
  if (tree_->isSortingEnabled())
    tree_->sortItems(tree_->header()->sortIndicatorSection(), tree_->header()->sortIndicatorOrder());
}
