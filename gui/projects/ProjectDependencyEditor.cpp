#include "ProjectDependencyEditor.h"

#include "BatchBuildConfigurationsEditor.h"
#include "DynamicFolderEditor.h"
#include "FilterEditor.h"
#include "InheritedConfigurationEditor.h"

#include "ProjectElement.h"
#include "ProjectIcons.h"
#include "ProjectPropertyValue.h"
#include "ProjectSystem.h"
#include "PropertyClass.h"
#include "PropertyWindowServices.h"
#include "TolmListView.h"
#include "TolmListViewItem.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

// A row that shows its disabled state in grey text.
class DependencyRow : public TolmListViewItem
{
public:
  using TolmListViewItem::TolmListViewItem;
  QColor textColor(int column) const override
  {
    return isDisabled() ? QColor(140, 140, 140) : TolmListViewItem::textColor(column);
  }
};

} // namespace

ProjectDependencyEditor::ProjectDependencyEditor(QWidget *parent)
  : PropertyEditor(nullptr, parent, QStringLiteral("ProjectDependencyEditor"))
{
}

ProjectDependencyEditor::~ProjectDependencyEditor()
{
  // The list outlives this part of the dialog and still signals while it
  // is cleared.
  if (list_) {
    list_->removeEventFilter(this);
    disconnect(list_, nullptr, this, nullptr);
  }
}

void ProjectDependencyEditor::load(PropertyValue *value)
{
  PropertyEditor::load(value);
  auto *projectValue = dynamic_cast<ProjectPropertyValue *>(value);
  node_ = projectValue ? dynamic_cast<ProjectElement *>(projectValue->node()) : nullptr;
  configuration_ = projectValue ? projectValue->configuration() : QString();
  if (configuration_.isEmpty())
    configuration_ = QStringLiteral("Common");
  if (!built_) {
    built_ = true;
    setUp(false);
    setCaption(QStringLiteral("Project Dependencies"));
  }
  refreshList();
}

void ProjectDependencyEditor::addWidgets(QGridLayout *grid, int row)
{
  grid->addWidget(new QLabel(QStringLiteral("Dependencies:"), mainFrame()), row, 0, 1, 2);
  list_ = new TolmListView(mainFrame(), QStringLiteral("DependencyList"));
  list_->setHeaderLabels({QStringLiteral("Dependencies")});
  list_->header()->hide();
  list_->setMinimumSize(450, 200);
  list_->setRootIsDecorated(false);
  list_->setSorting(0, true);
  grid->addWidget(list_, row + 1, 0, 1, 2);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  up_ = new QPushButton(QStringLiteral("Move &Up"), mainFrame());
  down_ = new QPushButton(QStringLiteral("Move &Down"), mainFrame());
  buttons->addWidget(up_);
  buttons->addSpacing(10);
  buttons->addWidget(down_);
  grid->addLayout(buttons, row + 2, 0, 1, 2);
  connect(up_, &QPushButton::clicked, this, &ProjectDependencyEditor::buildEarlier);
  connect(down_, &QPushButton::clicked, this, &ProjectDependencyEditor::buildLater);
  connect(list_, &QTreeWidget::currentItemChanged, this, &ProjectDependencyEditor::updateButtons);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, &ProjectDependencyEditor::doubleClicked);
  list_->installEventFilter(this);
}

void ProjectDependencyEditor::doubleClicked(QTreeWidgetItem *item)
{
  if (auto *row = dynamic_cast<TolmListViewItem *>(item); row && row->isCheckable() && !row->isDisabled())
    row->setChecked(!row->isChecked());
}

bool ProjectDependencyEditor::eventFilter(QObject *watched, QEvent *event)
{
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Space && modifiers == Qt::NoModifier) {
      doubleClicked(list_->currentItem());
      return true;
    }
    if (modifiers == Qt::AltModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
      key->key() == Qt::Key_Up ? buildEarlier() : buildLater();
      return true;
    }
  }
  return PropertyEditor::eventFilter(watched, event);
}

void ProjectDependencyEditor::refreshList()
{
  ProjectSystem *system = ProjectSystem::instance();
  if (!list_)
    return;
  list_->clear();
  if (!system || !node_) {
    updateButtons();
    return;
  }
  int group = 0;
  QString current = ProjectSystem::localPropertyValue(node_, system->propertyClass(QStringLiteral("project_dependencies")),
                                                      configuration_);
  current.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
  QStringList listed;
  ProjectElement *solution = ProjectSystem::solutionOf(node_);
  for (const QString &name : current.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    if (!ProjectSystem::findProject(solution, name) || listed.contains(name))
      continue;
    auto *row = new DependencyRow(list_, QStringList{name});
    row->setPixmap(0, ProjectIcons::pixmap(ProjectIcons::Project));
    row->setSortGroup(group++);
    row->setCheckable(true);
    row->setChecked(true);
    listed << name;
  }
  const QMap<QString, ProjectElement *> projects =
      system->solution() ? system->solution()->projects : QMap<QString, ProjectElement *>();
  for (auto it = projects.cbegin(); it != projects.cend(); ++it) {
    ProjectElement *project = it.value();
    if (project == node_)
      continue;
    const ProjectSystem::NodeList closure = system->dependencyClosure(project, configuration_);
    if (closure.contains(node_)) {
      auto *row = new DependencyRow(list_, QStringList{it.key() + QStringLiteral(" (would cause cycle)")});
      row->setPixmap(0, ProjectIcons::disabled(ProjectIcons::pixmap(ProjectIcons::Project)));
      row->setSortGroup(group++);
      row->setDisabled(true);
      continue;
    }
    if (listed.contains(it.key()))
      continue;
    auto *row = new DependencyRow(list_, QStringList{it.key()});
    row->setPixmap(0, ProjectIcons::pixmap(ProjectIcons::Project));
    row->setSortGroup(group++);
    row->setCheckable(true);
    row->setChecked(false);
  }
  if (!list_->topLevelItemCount())
    (new DependencyRow(list_, QStringList{QStringLiteral("(None)")}))->setDisabled(true);
  list_->setSorting(0, true);
  updateButtons();
}

QString ProjectDependencyEditor::result(bool accepted)
{
  if (!accepted || !list_)
    return value() ? value()->propertyValue() : QString();
  QList<TolmListViewItem *> rows;
  for (int i = 0; i < list_->topLevelItemCount(); ++i)
    if (auto *row = dynamic_cast<TolmListViewItem *>(list_->topLevelItem(i)); row && row->isChecked())
      rows << row;
  std::sort(rows.begin(), rows.end(), [](auto *a, auto *b) { return a->sortGroup() < b->sortGroup(); });
  QStringList names;
  for (TolmListViewItem *row : rows)
    names << row->text(0);
  return names.join(QLatin1Char(';'));
}

void ProjectDependencyEditor::swapWith(int offset)
{
  auto *row = dynamic_cast<TolmListViewItem *>(list_->currentItem());
  if (!row || row->isDisabled())
    return;
  const int index = list_->indexOfTopLevelItem(row);
  auto *other = dynamic_cast<TolmListViewItem *>(list_->topLevelItem(index + offset));
  if (!other)
    return;
  const int group = row->sortGroup();
  row->setSortGroup(other->sortGroup());
  other->setSortGroup(group);
  list_->setSorting(0, true);
  list_->setCurrentItem(row);
  updateButtons();
}

void ProjectDependencyEditor::buildEarlier() { swapWith(-1); }
void ProjectDependencyEditor::buildLater() { swapWith(1); }

void ProjectDependencyEditor::updateButtons()
{
  if (!up_)
    return;
  QTreeWidgetItem *row = list_->currentItem();
  const int index = row ? list_->indexOfTopLevelItem(row) : -1;
  up_->setEnabled(row && index > 0);
  down_->setEnabled(row && index + 1 < list_->topLevelItemCount());
}

void installProjectPropertyEditors()
{
  PropertyWindowServices::setEditorFactory([](const PropertyClass *c, QWidget *parent) -> PropertyEditor * {
    if (!c)
      return nullptr;
    const QString name = c->name();
    if (name == QLatin1String("project_dependencies"))
      return new ProjectDependencyEditor(parent);
    if (name == QLatin1String("batch_build_configurations"))
      return new BatchBuildConfigurationsEditor(parent);
    if (name == QLatin1String("inherited_configurations"))
      return new InheritedConfigurationEditor(parent);
    // Two classes are named "filter" (a folder's filter for new files and a
    // dynamic folder's file patterns) and the registry answers the name with
    // one of them for both kinds of folder: the filter editor edits either
    // value as text, the dynamic folder's other settings open its editor.
    if (name == QLatin1String("filter"))
      return new FilterEditor(parent);
    if (name == QLatin1String("path") || name == QLatin1String("recurse") || name == QLatin1String("exclude"))
      return new DynamicFolderEditor(parent);
    return nullptr;
  });
}
