#include "ProjectItem.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "ProjectElement.h"
#include "ProjectIcons.h"
#include "ProjectSystem.h"
#include "PropertyWindowServices.h"
#include "Wildcards.h"

#include <QFileInfo>
#include <QHeaderView>

namespace {

EnvironmentPropertyValue *option(const char *key)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  return settings ? settings->option(QString::fromLatin1(key)) : nullptr;
}

QPixmap fileIcon(const QString &name)
{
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

ProjectItem::~ProjectItem()
{
  detachFromNode();
}

void ProjectItem::detachFromNode()
{
  if (element_ && ProjectSystem::nodeItem(element_) == this)
    ProjectSystem::setNodeItem(element_, nullptr);
}

bool ProjectItem::isStarredFileName(const QString &name)
{
  EnvironmentPropertyValue *starred = option("Environment/Project Explorer/Starred File Names");
  if (!starred)
    return false;
  for (const QString &pattern : starred->stringListValue())
    if (!pattern.isEmpty() && wildcardSearch(pattern, name))
      return true;
  return false;
}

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
  if (kind_ == SolutionKind || kind_ == ProjectKind || kind_ == FolderKind)
    setFlags(flags() | Qt::ItemIsEditable);
  setFlags(flags() | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
  updateFlags_ = ChildrenUpdate | LabelUpdate;
}

void ProjectItem::relabel()
{
  if (!element_)
    return;
  displayName_ = ProjectSystem::nodeName(element_);
  ProjectSystem *system = ProjectSystem::instance();
  QPixmap icon;
  switch (kind_) {
  case SolutionKind:
    setText(0, QStringLiteral("Solution '%1'").arg(displayName_));
    icon = ProjectIcons::pixmap(ProjectSystem::isImported(element_) ? ProjectIcons::ImportedSolution
                                                                    : ProjectIcons::Solution);
    break;
  case ProjectKind: {
    setText(0, QStringLiteral("Project '%1'").arg(displayName_));
    icon = ProjectIcons::pixmap(ProjectIcons::Project);
    if (system) {
      const QString platform = system->propertyValue(element_, QStringLiteral("Platform"), QStringLiteral("Common"));
      if (!platform.isEmpty() && platform != system->platform())
        icon = ProjectIcons::disabled(icon);
    }
    break;
  }
  case FolderKind:
    setText(0, displayName_);
    icon = ProjectIcons::pixmap(isExpanded() ? ProjectIcons::FolderOpen : ProjectIcons::FolderClosed);
    break;
  default:
    setText(0, displayName_);
    icon = isStarredFileName(displayName_) ? ProjectIcons::pixmap(ProjectIcons::Star) : fileIcon(displayName_);
    break;
  }
  if ((kind_ == FileKind || kind_ == FolderKind) && system &&
      system->propertyValue(element_, QStringLiteral("build_exclude_from_build"),
                            PropertyWindowServices::buildConfiguration()) == QLatin1String("Yes"))
    icon = ProjectIcons::disabled(icon);
  setPixmap(0, icon);
}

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

void ProjectItem::startRename()
{
  if (kind_ == SolutionKind || kind_ == ProjectKind)
    setText(0, displayName_);
}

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

QString ProjectItem::key(int column) const
{
  if (kind_ == ProjectKind)
    return QStringLiteral("Project %1").arg(displayName_);
  return text(column);
}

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
}
