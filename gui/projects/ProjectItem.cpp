/*
 * Implements the rows of the project tree, the view that holds them and the data object of their
 * drags. A row made for a project element takes its kind, sort group, label and picture from that
 * element in setUp() and relabel(); a row made from a text or path has no element and keeps what
 * its constructor set. Rows that take part in source control are also listed in a process-wide
 * index by repository path, which must follow the path stored in each row's record. Object sizes
 * are worked out lazily when a size cell is painted and compared with remembered ones to show
 * growth or shrinkage. Display options are read from one shared cache that readDisplayOptions()
 * fills, so a changed setting shows in labels and badges after that call and a relabel or repaint.
 */
#include "ProjectItem.h"

#include "PunctuationProvider.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "ProjectElement.h"
#include "ProjectIcons.h"
#include "ProjectSystem.h"
#include "ProjectWindow.h"
#include "PendingChangesWindow.h"
#include "PropertyWindowServices.h"
#include "SourceCodeControlSystem.h"
#include "TextHelpers.h"
#include "TolmLinearGradient.h"
#include "Wildcards.h"

#include <QBrush>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>

namespace {

// Null when there are no settings yet or the lookup yields none; callers test for it and fall back
// to a default.
EnvironmentPropertyValue *option(const char *key)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  return settings ? settings->option(QString::fromLatin1(key)) : nullptr;
}

QPixmap fileIcon(const QString &name)
{
  // Lower-casing makes "MAIN.C" count as a source file; suffix() takes what follows the last dot,
  // so "a.b.cpp" gives "cpp".
  const QString suffix = QFileInfo(name).suffix().toLower();
  if (suffix == "c" || suffix == "cpp" || suffix == "cc" || suffix == "s" || suffix == "asm" || suffix == "cxx")
    return ProjectIcons::pixmap(ProjectIcons::SourceFile);
  if (suffix == "h" || suffix == "hpp" || suffix == "hh")
    return ProjectIcons::pixmap(ProjectIcons::HeaderFile);
  return ProjectIcons::pixmap(ProjectIcons::File);
}

} // namespace

ProjectItem::ProjectItem(QTreeWidget *tree, QTreeWidgetItem *after, ProjectElement *node)
  : TolmListViewItem(tree, after, QStringList(), Type), element_(node)
{
  setUp();
}

ProjectItem::ProjectItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, ProjectElement *node)
  : TolmListViewItem(parent, after, QStringList(), Type), element_(node)
{
  setUp();
}

// setUp() isn't called here because it reads the element. A generated file keeps its full path for
// pathString() and shows just the file name; other kinds show the given text unchanged.
ProjectItem::ProjectItem(QTreeWidgetItem *parent, const QString &textOrPath, int kind)
  : TolmListViewItem(parent, QStringList(), Type), kind_(kind)
{
  if (kind == GeneratedFileKind) {
    path_ = textOrPath;
    displayName_ = QFileInfo(textOrPath).fileName();
    setText(0, displayName_);
    setPixmap(0, fileIcon(displayName_));
  } else {
    setText(0, textOrPath);
    setPixmap(0, ProjectIcons::pixmap(kind == PropertyKind ? ProjectIcons::Property : ProjectIcons::GroupClosed));
  }
}

static void forgetSourceControlPath(ProjectItem *item);

// Both the element and the index hold plain pointers to this row, so both must be cleared before
// it goes. A row in the NotControllable state was already taken out of the index when it got that
// state.
ProjectItem::~ProjectItem()
{
  detachFromNode();
  if (sourceControl_.state != SourceControl::NotControllable)
    forgetSourceControlPath(this);
}

void ProjectItem::detachFromNode()
{
  // The element may meanwhile point to a newer row made for it; the comparison keeps that link
  // intact.
  if (element_ && ProjectSystem::nodeItem(element_) == this)
    ProjectSystem::setNodeItem(element_, nullptr);
}

// ---- Source control --------------------------------------------------------

namespace
{
// Repository path to the rows showing it. A path can have several rows, for instance when two
// projects contain the same file. The index doesn't own the rows.
QMap<QString, QList<ProjectItem *>> &sourceControlIndex()
{
  static QMap<QString, QList<ProjectItem *>> index;
  return index;
}
int appliedStatuses = 0;

// Resolves symbolic links, so that a root and a file reached by different routes can be compared.
// canonicalFilePath() is empty for a file that doesn't exist, hence the fallback to the absolute
// path.
QString canonical(const QString &path)
{
  const QString c = QFileInfo(path).canonicalFilePath();
  return c.isEmpty() ? QFileInfo(path).absoluteFilePath() : c;
}
} // namespace

static void forgetSourceControlPath(ProjectItem *item)
{
  // An item is listed only under the path its record holds.
  auto &index = sourceControlIndex();
  const auto it = index.find(item->sourceControl().repositoryPath);
  if (it == index.end())
    return;
  it->removeAll(item);
  if (it->isEmpty())
    index.erase(it);
}

// Creates an empty list for a path not yet known, and the reference lets the caller change the
// index. For a mere lookup use firstItemForPath(), which adds nothing and treats an empty list
// like a missing one.
QList<ProjectItem *> &ProjectItem::itemsForPath(const QString &repositoryPath)
{
  return sourceControlIndex()[repositoryPath];
}

ProjectItem *ProjectItem::firstItemForPath(const QString &repositoryPath)
{
  const auto it = sourceControlIndex().constFind(repositoryPath);
  return it == sourceControlIndex().cend() || it->isEmpty() ? nullptr : it->first();
}

// Clears the index but not the paths in the rows' records. Setting a row to Unknown lists it again
// even if its path is unchanged, because the list itself is checked for the row.
void ProjectItem::clearSourceControlIndex() { sourceControlIndex().clear(); }
int ProjectItem::appliedStatusCount() { return appliedStatuses; }

// The single place where a row's source-control state changes: it settles the state, the index
// entry and the record's fields, then refreshes the label, the status picture and the pending
// changes window. Without a connection, or for a row that can't carry a state, whatever is passed
// becomes NotControllable. Unknown is the state that works out the repository path; Controlled and
// NotControlled reuse the path found then.
void ProjectItem::setSourceControlState(int state)
{
  ProjectWindow *window = ProjectWindow::instance();
  const bool connected = window && window->sourceControlConnected() && !window->sourceControlRoot().isEmpty();
  SourceControlRecord &r = sourceControl_;
  r.state = canCarrySourceControlState() && connected ? state : int(SourceControl::NotControllable);
  // Reaching Unknown implies a connection, and so a window, which is why window is used below
  // without a further test.
  if (r.state == SourceControl::Unknown) {
    QString relative;
    QString file = pathString();
    // pathString() gives a solution's bare "file_name" attribute, so its full path is asked of the
    // project system instead.
    if (kind_ == SolutionKind)
      if (ProjectSystem *system = ProjectSystem::instance())
        file = system->path(element_, QStringLiteral("Common")).absFilePath();
    if (file.isEmpty() ||
        !SourceControl::relativeRepositoryPath(canonical(window->sourceControlRoot()), canonical(file), relative)) {
      r.state = SourceControl::NotControllable;
    } else {
      // Must come before the new path is stored: the old index entry is found through the path
      // still in the record. The other order would leave this row listed under its former path.
      if (relative != r.repositoryPath)
        forgetSourceControlPath(this);
      r.repositoryPath = relative;
      QList<ProjectItem *> &list = itemsForPath(relative);
      if (!list.contains(this))
        list.append(this);
    }
  }
  // Also reached when the path lookup above failed. Here too the index entry goes before the path
  // is cleared.
  if (r.state == SourceControl::NotControllable) {
    forgetSourceControlPath(this);
    r.repositoryPath.clear();
  }
  // Details from the provider are kept for a controlled row alone, so a row that leaves that state
  // doesn't show an old revision or author.
  if (r.state != SourceControl::Controlled) {
    r.flags = 0;
    r.providerStatus.clear();
    r.localRevision.clear();
    r.remoteRevision.clear();
    r.lastAuthor.clear();
  }
  // The text, the label's overlay and the status icon are built from state and flags, so both must
  // be final by now.
  r.statusText = SourceControl::statusText(r.state, r.flags);
  relabel();
  setPixmap(StatusColumn, SourceControlPictures::statusIcon(r.state, r.flags));
  if (PendingChangesWindow *pending = PendingChangesWindow::instance())
    pending->updatePendingItem(r);
}

// The fields are filled in before the state is set, because setSourceControlState() draws the row
// and passes the record on. A status without the Reported flag means the provider doesn't control
// the file; the old details are then cleared by that call. The counter goes up for reported
// statuses only.
void ProjectItem::applyProviderStatus(const SourceCodeControlStatus &status)
{
  if (status.flags & SourceControlFlags::Reported) {
    sourceControl_.flags = status.flags;
    sourceControl_.providerStatus = status.providerStatus;
    sourceControl_.localRevision = status.localRevision;
    sourceControl_.remoteRevision = status.remoteRevision;
    sourceControl_.lastAuthor = status.lastAuthor;
    ++appliedStatuses;
    setSourceControlState(SourceControl::Controlled);
  } else {
    setSourceControlState(SourceControl::NotControlled);
  }
}

// Collects the facts the command rules need and leaves the decision to
// SourceControl::commandApplies(). A row whose status is still Unknown accepts no command.
bool ProjectItem::sourceControlCommandApplies(int command) const
{
  ProjectWindow *window = ProjectWindow::instance();
  if (!window || !window->sourceControlConnected())
    return false;
  const int state = sourceControl_.state, flags = sourceControl_.flags;
  if (state == SourceControl::NotControllable || state == SourceControl::Unknown)
    return false;
  // The provider is asked about locking for Lock and Unlock alone; other commands pass false.
  bool locking = false;
  if (command == SourceControl::Lock || command == SourceControl::Unlock)
    if (SourceCodeControlSystemProviderInterface *provider = window->sourceControlProvider())
      locking = provider->lockingAvailable(command, sourceControl_.repositoryPath);
  // The disk is looked at just for adding an uncontrolled file; in other cases existence doesn't
  // matter and true is passed.
  const bool exists = state == SourceControl::NotControlled && command == SourceControl::Add
                          ? QFileInfo::exists(pathString())
                          : true;
  return SourceControl::commandApplies(command, state, flags, exists, locking);
}

// Gathers the rows below item, not item itself, at any depth. It descends through rows that don't
// qualify too, since a project or folder may hold files that do. The map has one entry per
// repository path: if two rows share a path, the one visited later replaces the earlier.
void ProjectItem::collectControlledItems(QTreeWidgetItem *item, QMap<QString, ProjectItem *> &map)
{
  for (int i = 0; item && i < item->childCount(); ++i) {
    QTreeWidgetItem *child = item->child(i);
    if (ProjectItem *p = cast(child); p && p->canCarrySourceControlState() &&
                                      p->sourceControl_.state != SourceControl::NotControllable)
      map.insert(p->sourceControl_.repositoryPath, p);
    collectControlledItems(child, map);
  }
}

bool ProjectItem::isStarredFileName(const QString &name)
{
  EnvironmentPropertyValue *starred = option("Environment/Project Explorer/Starred File Names");
  if (!starred)
    return false;
  // Blank entries in the list are skipped so they can't take part in the matching.
  for (const QString &pattern : starred->stringListValue())
    if (!pattern.isEmpty() && wildcardSearch(pattern, name))
      return true;
  return false;
}

// The kind must be known before relabel(), which chooses text and picture by it. Solutions and
// projects take their sort group from the "order" attribute if there is one, folders get 0,
// starred files -1 and other files 1. An "order" that isn't a number counts as 0.
void ProjectItem::setUp()
{
  ProjectElement *node = element_;
  if (ProjectSystem::isSolution(node) || ProjectSystem::isProject(node)) {
    kind_ = ProjectSystem::isSolution(node) ? SolutionKind : ProjectKind;
    if (ProjectSystem::hasAttribute(node, QStringLiteral("order")))
      setSortGroup(ProjectSystem::attribute(node, QStringLiteral("order")).toInt());
  } else if (ProjectSystem::isFolder(node)) {
    kind_ = FolderKind;
    setSortGroup(0);
  } else {
    kind_ = FileKind;
    setSortGroup(isStarredFileName(ProjectSystem::fileNameText(node)) ? -1 : 1);
  }
  relabel();
  // Files can't be renamed in place; solutions, projects and folders can.
  if (kind_ == SolutionKind || kind_ == ProjectKind || kind_ == FolderKind)
    setFlags(flags() | Qt::ItemIsEditable);
  // Every row made for an element gets both flags; whether a drop is really taken is decided by
  // dropTarget() and the window.
  setFlags(flags() | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
  updateFlags_ = ChildrenUpdate | LabelUpdate;
}

namespace {

// A solution's or project's name between the quotation marks the build log
// uses too.
QString quotedName(const QString &name)
{
  const PunctuationProvider &marks = PunctuationProvider::global();
  return marks.openingSingleQuote() + name + marks.closingSingleQuote();
}

} // namespace

// Builds the text and picture afresh from the element, so it can be called after any change. The
// picture goes through fixed steps: base picture, overlay, greying, source-control mark. Greying
// after the overlay dims the overlay as well, while the source-control mark goes on last and keeps
// its colours. Rows without an element are left alone.
void ProjectItem::relabel()
{
  if (!element_)
    return;
  displayName_ = ProjectSystem::nodeName(element_);
  ProjectSystem *system = ProjectSystem::instance();
  QPixmap icon;
  switch (kind_) {
  case SolutionKind:
    setText(0, QStringLiteral("Solution ") + quotedName(displayName_));
    icon = ProjectIcons::pixmap(ProjectSystem::isImported(element_) ? ProjectIcons::ImportedSolution
                                                                    : ProjectIcons::Solution);
    break;
  case ProjectKind: {
    setText(0, QStringLiteral("Project ") + quotedName(displayName_));
    icon = ProjectIcons::pixmap(ProjectIcons::Project);
    if (system) {
      // A project made for another platform than the current one is greyed; one with no platform
      // set is not.
      const QString platform = system->propertyValue(element_, QStringLiteral("Platform"), QStringLiteral("Common"));
      if (!platform.isEmpty() && platform != system->platform())
        icon = ProjectIcons::disabled(icon);
    }
    break;
  }
  case FolderKind:
    setText(0, displayName_);
    // The picture depends on the expansion state at this moment, so a folder needs a relabel after
    // it is opened or closed.
    icon = ProjectIcons::pixmap(isExpanded() ? ProjectIcons::FolderOpen : ProjectIcons::FolderClosed);
    break;
  default:
    setText(0, displayName_);
    icon = isStarredFileName(displayName_) ? ProjectIcons::pixmap(ProjectIcons::Star) : fileIcon(displayName_);
    break;
  }
  const DisplayOptions &shown = displayOptions();
  // A folder with a non-empty "path" attribute is one filled from a directory on disk.
  const auto isDynamicFolder = [](const ProjectElement *node) {
    return node && ProjectSystem::isFolder(node) && !ProjectSystem::attribute(node, QStringLiteral("path")).isEmpty();
  };
  if (kind_ == FileKind && system) {
    // For a file in a dynamic folder the first branch is taken even when the dynamic overlay is
    // switched off, so such a file never gets the non-local mark instead.
    if (isDynamicFolder(ProjectSystem::parent(element_))) {
      if (shown.dynamicOverlay)
        icon = ProjectIcons::withOverlay(icon, ProjectIcons::DynamicOverlay);
    } else if (shown.nonLocalOverlay &&
               !system->isInBaseDirectory(element_, PropertyWindowServices::buildConfiguration())) {
      icon = ProjectIcons::withOverlay(icon, ProjectIcons::NonLocalOverlay);
    }
  }
  const bool dynamicFolder = kind_ == FolderKind && isDynamicFolder(element_);
  if (dynamicFolder && shown.dynamicOverlay)
    icon = ProjectIcons::withOverlay(icon, ProjectIcons::DynamicOverlay);
  // A dynamic folder is left out of the exclusion check; its files are checked one by one like
  // others.
  if ((kind_ == FileKind || (kind_ == FolderKind && !dynamicFolder)) && system &&
      system->propertyValue(element_, QStringLiteral("build_exclude_from_build"),
                            PropertyWindowServices::buildConfiguration()) == QLatin1String("Yes"))
    icon = ProjectIcons::disabled(icon);
  // The source-control status marks the picture only when asked for.
  setPixmap(0, shown.sourceControlAnnotation
                   ? SourceControlPictures::withOverlay(icon, sourceControl_.state, sourceControl_.flags)
                   : icon);
}

// Relabels the files from first to its last sibling and, through the recursion, those in folders
// among them. Siblings before first stay untouched, so pass the first child to cover a whole
// level. Folders are entered but not relabelled themselves.
void ProjectItem::relabelTree(QTreeWidgetItem *first)
{
  if (!first)
    return;
  QTreeWidgetItem *parent = first->parent();
  const int count = parent ? parent->childCount() : first->treeWidget()->topLevelItemCount();
  const int start = parent ? parent->indexOfChild(first) : first->treeWidget()->indexOfTopLevelItem(first);
  for (int i = start; i < count; ++i) {
    auto *item = static_cast<ProjectItem *>(parent ? parent->child(i) : first->treeWidget()->topLevelItem(i));
    if (item->type() != Type)
      continue;
    if (item->isFile())
      item->relabel();
    if (item->isFolder() && item->childCount())
      relabelTree(item->child(0));
  }
}

// Puts the bare name in place of "Solution 'x'" or "Project 'x'", so the editor doesn't offer the
// prefix and quotes as part of the name. relabel() brings the decorated text back.
void ProjectItem::startRename()
{
  if (kind_ == SolutionKind || kind_ == ProjectKind)
    setText(0, displayName_);
}

// Empty for projects, folders and rows without an element, except generated files. A solution
// yields its "file_name" attribute as stored, which need not be absolute; a file's path is
// resolved for the active build configuration.
QString ProjectItem::pathString() const
{
  if (kind_ == GeneratedFileKind)
    return path_;
  ProjectSystem *system = ProjectSystem::instance();
  if (!system || !element_ || !(kind_ == FileKind || kind_ == SolutionKind))
    return QString();
  if (kind_ == SolutionKind)
    return ProjectSystem::attribute(element_, QStringLiteral("file_name"));
  return system->absoluteFilePath(element_, PropertyWindowServices::buildConfiguration());
}

// Leaves out the quotation marks that relabel() puts round a project's name, so they don't
// influence the order.
QString ProjectItem::key(int column) const
{
  if (kind_ == ProjectKind)
    return QStringLiteral("Project %1").arg(displayName_);
  return text(column);
}

// Projects and folders come before solutions whatever their sort groups. Rows of the same group
// are compared by key in the user's locale, with the result reduced to -1, 0 or 1; the rest is
// left to the base class.
int ProjectItem::compare(const QTreeWidgetItem *other, int column) const
{
  if (other->type() == Type) {
    const auto *o = static_cast<const ProjectItem *>(other);
    const bool solution = kind_ == SolutionKind, otherSolution = o->kind_ == SolutionKind;
    if ((kind_ == ProjectKind || kind_ == FolderKind) && otherSolution)
      return -1;
    if (solution && (o->kind_ == ProjectKind || o->kind_ == FolderKind))
      return 1;
    if (sortGroup() == o->sortGroup() && column == 0) {
      const int c = QString::localeAwareCompare(key(0), o->key(0));
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
  }
  return TolmListViewItem::compare(other, column);
}

ProjectListView::ProjectListView(QWidget *parent) : TolmListView(parent)
{
  setHeaderLabels({QStringLiteral("Project Items")});
  header()->hide();
  setDragEnabled(true);
  setAcceptDrops(true);
  // Drag events arrive at the viewport of a scroll area, so it has to accept drops as well as the
  // view.
  viewport()->setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DragDrop);
}

ProjectItemDrag::ProjectItemDrag(const QString &text) : text_(text) {}

QStringList ProjectItemDrag::formats() const { return {QString::fromLatin1(format)}; }

bool ProjectItemDrag::hasFormat(const QString &mimeType) const
{
  return mimeType == QLatin1String("tarvik.project.xml") || mimeType == QLatin1String("text/plain");
}

// Both accepted types get the same UTF-8 bytes; another type gets an invalid variant, which means
// no data.
QVariant ProjectItemDrag::retrieveData(const QString &mimeType, QMetaType) const
{
  if (mimeType == QLatin1String(format) || hasFormat(mimeType))
    return text_.toUtf8();
  return QVariant();
}

// Null over empty space and over rows that refuse drops; the drag handlers treat the two alike.
ProjectItem *ProjectListView::dropTarget(const QPoint &point) const
{
  ProjectItem *item = ProjectItem::cast(itemAt(point));
  return item && item->acceptsDrop() ? item : nullptr;
}

// Replaces the base class's handling, which would remove the dragged rows after a move. Here the
// result of exec() is not used: the change is left to the window that handles the drop. Rows
// without an element can't be dragged.
void ProjectListView::startDrag(Qt::DropActions)
{
  ProjectItem *item = ProjectItem::cast(currentItem());
  if (!item || !item->element())
    return;
  auto *drag = new QDrag(this);
  drag->setMimeData(new ProjectItemDrag);
  drag->setPixmap(item->icon(0).pixmap(16, 16));
  drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

namespace {

bool isOurs(const QMimeData *data, const QObject *source, const QObject *view)
{
  // URLs are welcome from any source, such as a file manager, but a dragged project item only from
  // this very view; an item dragged from another project view is refused.
  return data && (data->hasUrls() || (qobject_cast<const ProjectItemDrag *>(data) && source == view));
}

} // namespace

// On entry just the kind of data counts, not the row, since the pointer may still move to a row
// that takes the drop.
void ProjectListView::dragEnterEvent(QDragEnterEvent *event)
{
  if (isOurs(event->mimeData(), event->source(), this))
    event->acceptProposedAction();
  else
    event->ignore();
}

void ProjectListView::dragMoveEvent(QDragMoveEvent *event)
{
  if (isOurs(event->mimeData(), event->source(), this) && dropTarget(event->position().toPoint()))
    event->acceptProposedAction();
  else
    event->ignore();
}

// Tests target and data again and never calls the base class, which would move tree rows by
// itself. The proposed action is accepted only if the window reports success.
void ProjectListView::dropEvent(QDropEvent *event)
{
  ProjectItem *target = dropTarget(event->position().toPoint());
  ProjectWindow *window = ProjectWindow::instance();
  if (!target || !window || !isOurs(event->mimeData(), event->source(), this)) {
    event->ignore();
    return;
  }
  if (window->dropOnItem(target, event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

// ---- Output file and size columns --------------------------------------------

namespace {

// Empty until setObjectFileSizer() is called; computeSizes() tests for that and then treats the
// sizes as unavailable.
ProjectItem::ObjectFileSizer &objectFileSizer()
{
  static ProjectItem::ObjectFileSizer sizer;
  return sizer;
}

// A missing option counts as off.
bool optionOn(const char *key)
{
  EnvironmentPropertyValue *value = option(key);
  return value && value->toBool();
}

} // namespace

void ProjectItem::setObjectFileSizer(ObjectFileSizer sizer) { objectFileSizer() = std::move(sizer); }

// Sets the object file whose sizes the row shows. The modification time is kept along with the
// path, so a rebuild that writes the same file again still discards the sizes. The remembered
// sizes survive a change of file, which is what makes a difference visible; an empty path clears
// both sets. If nothing changed, no repaint is asked for.
void ProjectItem::setItemPath(const QString &path)
{
  if (!path.isEmpty()) {
    const QDateTime time = QFileInfo(path).lastModified();
    if (path == itemPath_ && time == itemPathTime_)
      return;
    itemPath_ = path;
    itemPathTime_ = time;
    sizes_[0] = sizes_[1] = sizes_[2] = 0;
    // 0 means not yet computed, 1 tried without result, 2 known.
    sizesState_ = 0;
  } else {
    if (itemPath_.isEmpty())
      return;
    itemPath_.clear();
    itemPathTime_ = QDateTime();
    for (int i = 0; i < 3; ++i)
      sizes_[i] = previousSizes_[i] = 0;
    sizesState_ = previousSizesState_ = 0;
  }
  emitDataChanged();
}

void ProjectItem::setSizes(quint32 code, quint32 data, quint32 readOnlyData)
{
  sizes_[0] = code;
  sizes_[1] = data;
  sizes_[2] = readOnlyData;
  sizesState_ = 2;
}

// Does its work once per object file: any state but 0 returns at once, so calling it for each
// painted cell is cheap. With the statistics display off, both sets become known zeros and the
// sizer isn't called.
void ProjectItem::computeSizes()
{
  if (sizesState_ != 0)
    return;
  if (!optionOn("Environment/Project Explorer/Statistics Display")) {
    for (int i = 0; i < 3; ++i)
      sizes_[i] = previousSizes_[i] = 0;
    sizesState_ = previousSizesState_ = 2;
    return;
  }
  quint32 code = 0, data = 0, readOnly = 0;
  if (!itemPath_.isEmpty() && objectFileSizer() && objectFileSizer()(itemPath_, code, data, readOnly)) {
    setSizes(code, data, readOnly);
    return;
  }
  // State 1 keeps a failed read from being repeated at each repaint. setItemPath() returns it to 0
  // when the path or the file's time changes.
  sizes_[0] = sizes_[1] = sizes_[2] = 0;
  sizesState_ = 1;
}

// Takes the current sizes as the basis for later differences, so it has to run before a build
// replaces them. Sizes that aren't known leave the older basis in place.
void ProjectItem::rememberSizes()
{
  if (sizesState_ != 2)
    return;
  for (int i = 0; i < 3; ++i)
    previousSizes_[i] = sizes_[i];
  previousSizesState_ = 2;
}

// Read-only data is counted in exactly one column. With code 100, data 20 and read-only data 30,
// the columns show 130 and 20 if it counts as code, otherwise 100 and 50.
void ProjectItem::columnValues(const quint32 (&sizes)[3], quint32 &code, quint32 &data) const
{
  if (displayOptions().readOnlyDataAsCode) {
    code = sizes[0] + sizes[2];
    data = sizes[1];
  } else {
    code = sizes[0];
    data = sizes[1] + sizes[2];
  }
}

// Shows the difference from the remembered size if both are known and differ, otherwise the
// current size. For example, 1000 remembered and 1200 now gives "+200", while 1200 and 1200 gives
// "1,200" or its formatted equivalent. Another column, or the display switched off, gives a null
// string, which data() turns into no value.
QString ProjectItem::sizeText(int column)
{
  if ((column != CodeColumn && column != DataColumn) ||
      !optionOn("Environment/Project Explorer/Statistics Display"))
    return QString();
  computeSizes();
  quint32 current[2], previous[2];
  columnValues(sizes_, current[0], current[1]);
  columnValues(previousSizes_, previous[0], previous[1]);
  const int i = column - CodeColumn;
  qint64 shown = current[i];
  QString sign;
  if (sizesState_ == 2 && previousSizesState_ == 2 && current[i] != previous[i]) {
    // Widened before subtracting: as quint32, 1000 - 1200 would wrap to 4294967096.
    const qint64 difference = qint64(current[i]) - qint64(previous[i]);
    sign = difference > 0 ? QStringLiteral("+") : QStringLiteral("-");
    shown = difference > 0 ? difference : -difference;
  }
  // Zero is shown as blanks, which covers a size that couldn't be read as well as a real zero.
  if (shown == 0)
    return QStringLiteral("   ");
  QString number;
  if (optionOn("Environment/Project Explorer/Statistics Format")) {
    EnvironmentPropertyValue *unit = option("Environment/Size Display Unit");
    number = formatSize(unsigned(shown), unit ? unit->intValue() : 1, QStringLiteral("byte"), QStringLiteral("B"),
                        true, true);
  } else {
    number = formatSignedThousands(int(shown), false);
  }
  return QLatin1Char(' ') + sign + number + QLatin1Char(' ');
}

// Red for growth, green for shrinkage, blue for no change or nothing to compare with. It calls
// computeSizes() itself, so it doesn't depend on the text having been asked for first.
QColor ProjectItem::sizeColor(int column)
{
  computeSizes();
  if (sizesState_ != 2 || previousSizesState_ != 2)
    return QColor(0, 0, 160);
  quint32 current[2], previous[2];
  columnValues(sizes_, current[0], current[1]);
  columnValues(previousSizes_, previous[0], previous[1]);
  const int i = column - CodeColumn;
  if (current[i] > previous[i])
    return QColor(255, 0, 0);
  if (current[i] < previous[i])
    return QColor(0, 160, 0);
  return QColor(0, 0, 160);
}

// Computing sizes on demand changes the row's cached values, hence the const_cast in this const
// method. Rows without an element leave these columns to the base class.
QVariant ProjectItem::data(int column, int role) const
{
  if ((column == CodeColumn || column == DataColumn) && element_) {
    auto *self = const_cast<ProjectItem *>(this);
    if (role == Qt::DisplayRole) {
      const QString text = self->sizeText(column);
      return text.isNull() ? QVariant() : QVariant(text);
    }
    if (role == Qt::ForegroundRole && optionOn("Environment/Project Explorer/Statistics Display"))
      return QBrush(self->sizeColor(column));
    if (role == Qt::TextAlignmentRole)
      return int(Qt::AlignRight | Qt::AlignVCenter);
  }
  return TolmListViewItem::data(column, role);
}

// A fixed sample text sets the width, so measuring a column doesn't make each row read its object
// file.
int ProjectItem::width(const QFontMetrics &metrics, int column) const
{
  if (column == CodeColumn || column == DataColumn)
    return QFontMetrics(cellFont(column)).horizontalAdvance(QStringLiteral("10,000,000")) + 10;
  return TolmListViewItem::width(metrics, column);
}

// Size cells are coloured by their change first; node colours apply to column 0 alone. Files and
// other kinds not named here keep the base class's colour.
QColor ProjectItem::textColor(int column) const
{
  if ((column == CodeColumn || column == DataColumn) && element_ &&
      optionOn("Environment/Project Explorer/Statistics Display"))
    return const_cast<ProjectItem *>(this)->sizeColor(column);
  if (column == 0 && displayOptions().colorNodes) {
    switch (kind_) {
    case SolutionKind:
    case FolderKind: return QColor(0, 0, 160);
    case ProjectKind: return QColor(160, 0, 0);
    case PropertyKind:
    case PropertiesGroupKind:
    case DependenciesKind:
    case ConfigurationGroupKind:
    case OutputFilesKind: return QColor(0, 128, 0);
    default: break;
    }
  }
  return TolmListViewItem::textColor(column);
}

// One set shared by all rows, so painting many rows needn't look each option up by name.
ProjectItem::DisplayOptions &ProjectItem::displayOptions()
{
  static DisplayOptions options;
  return options;
}

void ProjectItem::readDisplayOptions()
{
  DisplayOptions &o = displayOptions();
  o.colorNodes = optionOn("Environment/Project Explorer/Color Nodes");
  o.countFiles = optionOn("Environment/Project Explorer/Count Files");
  o.countProjects = optionOn("Environment/Project Explorer/Count Projects");
  o.showModifiedProperties = optionOn("Environment/Project Explorer/Show Modified Properties");
  o.readOnlyDataAsCode = optionOn("Environment/Project Explorer/Statistics Read-Only Data Handling");
  o.sourceControlColumn = optionOn("Environment/Project Explorer/Show Source Control Column");
  o.dynamicOverlay = optionOn("Environment/Project Explorer/Show Dynamic Overlay");
  o.nonLocalOverlay = optionOn("Environment/Project Explorer/Show Non-Local Overlay");
  o.sourceControlAnnotation = optionOn("Environment/Project Explorer/Show Source Control Annotation");
  EnvironmentPropertyValue *display = option("Environment/Project Explorer/Properties Display");
  o.propertiesDisplay = display ? display->intValue() : 0;
  o.commonPropertiesDisplay = optionOn("Environment/Project Explorer/Common Properties Display");
  EnvironmentPropertyValue *favourites = option("Environment/Project Explorer/Favorite Properties");
  o.favoriteProperties = favourites ? favourites->stringListValue() : QStringList();
}

// A configuration always counts by its attributes other than "Name", so one that merely exists
// isn't a modification. Only configurations directly under the node are looked at.
bool ProjectItem::hasPropertiesSet(const ProjectElement *node)
{
  for (ProjectElement *child = ProjectSystem::firstChild(node); child; child = ProjectSystem::nextSibling(child))
    if (ProjectSystem::isConfiguration(child))
      for (auto it = child->attributeMap.constBegin(); it != child->attributeMap.constEnd(); ++it)
        if (it.key() != QLatin1String("Name"))
          return true;
  return false;
}

// Counts direct children only: a file in a subfolder isn't part of the outer folder's number. A
// folder with three files and changed properties reads "3 files, modified properties"; with no
// files, just "modified properties". A count of zero adds nothing, and an empty text means no
// badge. Solutions show their project count and ignore modified properties.
QString ProjectItem::badgeText() const
{
  if (!element_)
    return QString();
  auto counted = [](int n, const char *one, const char *many) {
    return n == 1 ? QString::fromLatin1(one) : QString::fromLatin1(many).arg(n);
  };
  auto countChildren = [this](bool (*test)(const ProjectElement *)) {
    int n = 0;
    for (ProjectElement *child = ProjectSystem::firstChild(element_); child; child = ProjectSystem::nextSibling(child))
      if (test(child))
        ++n;
    return n;
  };
  const DisplayOptions &shown = displayOptions();
  const bool modified = shown.showModifiedProperties && hasPropertiesSet(element_);
  QString text;
  if (kind_ == SolutionKind) {
    if (shown.countProjects)
      if (const int n = countChildren(&ProjectSystem::isProject))
        text = counted(n, "1 project", "%1 projects");
    return text;
  }
  if (kind_ == FolderKind && shown.countFiles) {
    if (const int n = countChildren(&ProjectSystem::isFile))
      text = counted(n, "1 file", "%1 files");
    if (modified)
      text += text.isEmpty() ? QStringLiteral("modified properties") : QStringLiteral(", modified properties");
    return text;
  }
  if ((kind_ == FileKind || kind_ == FolderKind) && modified)
    text = QStringLiteral("modified properties");
  return text;
}

// A row has at most one badge, index 0 in column 0; a null pixmap means there is none.
QPixmap ProjectItem::badgePixmap(int column, int index) const
{
  if (column != 0 || index != 0)
    return QPixmap();
  const QString text = badgeText();
  if (text.isEmpty())
    return QPixmap();
  // The badge is set in nine tenths of the tree's font size, so 10 points become 9. A row not in a
  // tree uses the default font and counts as having no focus.
  QFont font = treeWidget() ? treeWidget()->font() : QFont();
  font.setPointSizeF(font.pointSizeF() * 0.9);
  return gradientTextPixmap(badgeGradient(treeWidget() && treeWidget()->hasFocus(), isSelected(), isHovered()), text,
                            font, 5, 1);
}
