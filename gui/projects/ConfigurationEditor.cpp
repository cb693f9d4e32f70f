#include "ConfigurationEditor.h"

#include "ProductIdentity.h"
#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "ProjectWindow.h"
#include "TolmListView.h"
#include "TolmListViewItem.h"
#include "TolmMessageBox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int NameRole = Qt::UserRole + 1;

QStringList configurations(ProjectElement *solution, bool hidden)
{
  QStringList names;
  for (auto it = ProjectSystem::configurationMap(solution).cbegin();
       it != ProjectSystem::configurationMap(solution).cend(); ++it)
    if (it.key() != QLatin1String("Common") &&
        ProjectSystem::hasAttribute(it.value(), QStringLiteral("hidden")) == hidden)
      names << it.key();
  names.sort();
  return names;
}

} // namespace

ConfigurationEditor::ConfigurationEditor(QWidget *parent, ProjectElement *solution)
  : TolmDialog(parent, QStringLiteral("ConfigurationEditor")), solution_(solution)
{
  setWindowTitle(QStringLiteral("Build Configurations"));
  auto *layout = new QVBoxLayout(this);
  auto *heading = new QLabel(QStringLiteral("Set Build Configurations"), this);
  QFont bold = heading->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.2);
  heading->setFont(bold);
  layout->addWidget(heading);
  layout->addWidget(new QLabel(QStringLiteral("Solution: ") + ProjectSystem::nodeName(solution), this));
  layout->addWidget(new QLabel(QStringLiteral("Configurations:"), this));
  list_ = new TolmListView(this, QStringLiteral("ConfigurationList"));
  list_->setHeaderLabels({QStringLiteral("Configuration")});
  list_->header()->hide();
  list_->setMinimumWidth(250);
  list_->setMinimumHeight(260);
  layout->addWidget(list_, 1);
  auto *buttons = new QHBoxLayout;
  auto button = [&](const QString &text) {
    auto *b = new QToolButton(this);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    buttons->addWidget(b);
    return b;
  };
  addPublic_ = button(QStringLiteral("Add Public..."));
  addPrivate_ = button(QStringLiteral("Add Private..."));
  rename_ = button(QStringLiteral("&Rename..."));
  remove_ = button(QStringLiteral("Remo&ve"));
  buttons->addStretch(1);
  auto *ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setAutoDefault(false);
  buttons->addWidget(ok);
  layout->addLayout(buttons);
  auto ask = [this](const QString &title) {
    return QInputDialog::getText(this, title, QStringLiteral("Configuration name:")).simplified();
  };
  connect(addPublic_, &QToolButton::clicked, this, [this, ask] {
    if (const QString name = ask(QStringLiteral("Add Public Configuration")); !name.isEmpty())
      createConfiguration(name, false);
  });
  connect(addPrivate_, &QToolButton::clicked, this, [this, ask] {
    if (const QString name = ask(QStringLiteral("Add Private Configuration")); !name.isEmpty())
      createConfiguration(name, true);
  });
  connect(rename_, &QToolButton::clicked, this, [this] {
    const QString old = currentConfiguration(nullptr);
    if (old.isEmpty())
      return;
    const QString name =
        QInputDialog::getText(this, QStringLiteral("Rename Configuration"), QStringLiteral("Configuration name:"),
                              QLineEdit::Normal, old)
            .simplified();
    if (!name.isEmpty() && name != old)
      renameConfiguration(old, name);
  });
  connect(remove_, &QToolButton::clicked, this, [this] {
    const QString name = currentConfiguration(nullptr);
    if (!name.isEmpty())
      removeConfiguration(name);
  });
  connect(ok, &QPushButton::clicked, this, &ConfigurationEditor::accept);
  connect(list_, &QTreeWidget::itemChanged, this, &ConfigurationEditor::itemChanged);
  connect(list_, &QTreeWidget::currentItemChanged, this, &ConfigurationEditor::currentChanged);
  // A double click on an inherited configuration's row toggles it, as Space
  // and a click on its box do.
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [](QTreeWidgetItem *item) {
    if ((item->flags() & Qt::ItemIsUserCheckable) && (item->flags() & Qt::ItemIsEnabled))
      item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  });
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list_, &QWidget::customContextMenuRequested, this, &ConfigurationEditor::contextMenuRequested);
  rebuild();
}

void ConfigurationEditor::fillContextMenu(QMenu &menu, QTreeWidgetItem *row)
{
  // Only a configuration's own row, enabled, under one of the two groups.
  if (!row || !row->parent() || !(row->flags() & Qt::ItemIsEnabled) || !row->data(0, NameRole).isValid())
    return;
  list_->setCurrentItem(row);
  menu.addAction(QStringLiteral("Remo&ve"), remove_, &QToolButton::click);
  menu.addAction(QStringLiteral("&Rename"), rename_, &QToolButton::click);
}

void ConfigurationEditor::contextMenuRequested(const QPoint &point)
{
  QMenu menu(this);
  fillContextMenu(menu, list_->itemAt(point));
  if (!menu.isEmpty())
    menu.exec(list_->viewport()->mapToGlobal(point));
}

void ConfigurationEditor::rebuild()
{
  rebuilding_ = true;
  list_->clear();
  auto group = [this](const QString &title) {
    auto *row = new TolmListViewItem(list_, QStringList{title});
    row->setItemStyle(TolmListViewItem::Group);
    row->setFlags(Qt::ItemIsEnabled);
    row->setExpanded(true);
    return row;
  };
  publicGroup_ = group(QStringLiteral("Public Configurations"));
  privateGroup_ = group(QStringLiteral("Private Configurations"));
  const QStringList privates = configurations(solution_, true);
  for (const QString &name : configurations(solution_, false)) {
    auto *row = new TolmListViewItem(publicGroup_, QStringList{name});
    row->setData(0, NameRole, name);
    const QStringList inherited = ProjectSystem::inheritedConfigurations(solution_, name);
    for (const QString &p : privates) {
      auto *check = new QTreeWidgetItem(row, QStringList{p});
      check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
      check->setCheckState(0, inherited.contains(p) ? Qt::Checked : Qt::Unchecked);
    }
    auto *common = new QTreeWidgetItem(row, QStringList{QStringLiteral("Common")});
    common->setFlags(Qt::ItemIsUserCheckable);
    common->setCheckState(0, Qt::Checked);
  }
  for (const QString &name : privates) {
    auto *row = new TolmListViewItem(privateGroup_, QStringList{name});
    row->setData(0, NameRole, name);
  }
  for (QTreeWidgetItem *g : {publicGroup_, privateGroup_})
    if (!g->childCount())
      (new QTreeWidgetItem(g, QStringList{QStringLiteral("(None)")}))->setFlags(Qt::NoItemFlags);
  rebuilding_ = false;
  currentChanged();
}

QStringList ConfigurationEditor::publicConfigurations() const
{
  QStringList names;
  for (int i = 0; i < publicGroup_->childCount(); ++i)
    if (publicGroup_->child(i)->data(0, NameRole).isValid())
      names << publicGroup_->child(i)->text(0);
  return names;
}

QStringList ConfigurationEditor::privateConfigurations() const
{
  QStringList names;
  for (int i = 0; i < privateGroup_->childCount(); ++i)
    if (privateGroup_->child(i)->data(0, NameRole).isValid())
      names << privateGroup_->child(i)->text(0);
  return names;
}

QString ConfigurationEditor::currentConfiguration(bool *isPrivate) const
{
  QTreeWidgetItem *row = list_->currentItem();
  if (!row || !row->data(0, NameRole).isValid())
    return QString();
  if (isPrivate)
    *isPrivate = row->parent() == privateGroup_;
  return row->data(0, NameRole).toString();
}

void ConfigurationEditor::currentChanged()
{
  const bool any = !currentConfiguration(nullptr).isEmpty();
  rename_->setEnabled(any);
  remove_->setEnabled(any);
}

bool ConfigurationEditor::createConfiguration(const QString &text, bool isPrivate)
{
  ProjectSystem *system = ProjectSystem::instance();
  const QString name = text.simplified();
  if (!system || name.isEmpty())
    return false;
  if (name == QLatin1String("Common") || ProjectSystem::configurationNode(solution_, name)) {
    TolmMessageBox::run(TolmMessageBox::Critical, this, QString::fromUtf8(tolmName()),
                        QStringLiteral("Configuration exists"),
                        QStringLiteral("The configuration '%1' already exists in solution %2")
                            .arg(name, ProjectSystem::nodeName(solution_)),
                        TolmDialog::Ok | TolmDialog::DefaultButton | TolmDialog::EscapeButton);
    return false;
  }
  ProjectElement *configuration = system->newConfiguration(solution_, name);
  if (isPrivate && configuration)
    ProjectSystem::setAttribute(configuration, QStringLiteral("hidden"), QStringLiteral("Yes"));
  rebuild();
  return configuration != nullptr;
}

bool ConfigurationEditor::renameConfiguration(const QString &oldName, const QString &text)
{
  ProjectSystem *system = ProjectSystem::instance();
  const QString name = text.simplified();
  if (!system || name.isEmpty() || name == oldName)
    return false;
  if (name == QLatin1String("Common") || ProjectSystem::configurationNode(solution_, name)) {
    TolmMessageBox::run(TolmMessageBox::Critical, this, QString::fromUtf8(tolmName()),
                        QStringLiteral("Configuration exists"),
                        QStringLiteral("The configuration '%1' already exists in solution %2")
                            .arg(name, ProjectSystem::nodeName(solution_)),
                        TolmDialog::Ok | TolmDialog::DefaultButton | TolmDialog::EscapeButton);
    return false;
  }
  const bool done = system->renameConfiguration(solution_, oldName, name);
  rebuild();
  return done;
}

bool ConfigurationEditor::removeConfiguration(const QString &name)
{
  ProjectSystem *system = ProjectSystem::instance();
  if (!system || !ProjectSystem::configurationNode(solution_, name))
    return false;
  if (debugging_ && debugging_()) {
    TolmMessageBox::run(TolmMessageBox::Critical, this, QString::fromUtf8(tolmName()),
                        QStringLiteral("Can't delete configuration"),
                        QStringLiteral("You cannot delete a configuration when debugging"),
                        TolmDialog::Ok | TolmDialog::DefaultButton | TolmDialog::EscapeButton);
    return false;
  }
  const QString kind = ProjectSystem::hasAttribute(ProjectSystem::configurationNode(solution_, name),
                                                   QStringLiteral("hidden"))
                           ? QStringLiteral("private")
                           : QStringLiteral("public");
  const int answer =
      TolmMessageBox::run(TolmMessageBox::Question, this, QString::fromUtf8(tolmName()),
                          QStringLiteral("Delete %1 configuration").arg(kind),
                          QStringLiteral("Are you sure you wish to delete the %1 configuration '%2'?").arg(kind, name),
                          TolmDialog::Ok, TolmDialog::Cancel | TolmDialog::DefaultButton | TolmDialog::EscapeButton) &
      0xff;
  if (answer != TolmDialog::Ok)
    return false;
  system->removeConfigurationEverywhere(solution_, name);
  rebuild();
  return true;
}

void ConfigurationEditor::setInherited(const QString &publicName, const QString &privateName, bool on)
{
  ProjectSystem *system = ProjectSystem::instance();
  if (!system)
    return;
  QStringList list = ProjectSystem::inheritedConfigurations(solution_, publicName);
  list.removeAll(privateName);
  if (on)
    list.append(privateName);
  system->setInheritedConfigurations(solution_, publicName, list);
  rebuild();
}

void ConfigurationEditor::itemChanged(QTreeWidgetItem *item, int)
{
  if (rebuilding_ || !item->parent() || item->parent()->parent() != publicGroup_ ||
      !(item->flags() & Qt::ItemIsEnabled))
    return;
  const QString publicName = item->parent()->data(0, NameRole).toString();
  const QString privateName = item->text(0);
  const bool on = item->checkState(0) == Qt::Checked;
  QMetaObject::invokeMethod(this, [this, publicName, privateName, on] { setInherited(publicName, privateName, on); },
                            Qt::QueuedConnection);
}

void ConfigurationEditor::accept()
{
  TolmDialog::accept();
  if (ProjectSystem *system = ProjectSystem::instance())
    emit system->configurationsChanged(solution_);
  if (ProjectWindow *explorer = ProjectWindow::instance())
    explorer->refresh(true);
}
