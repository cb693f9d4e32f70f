/*
 * Shows a solution's configurations as a tree of two groups and lets the user add, rename, remove
 * and link them. Edits go to ProjectSystem at once, not on OK, and rebuild() then makes the rows
 * afresh, so a row pointer must not be kept across an edit. A name edit starts in startRename()
 * and ends when the delegate closes its editor; finishPendingRename() then passes the row through
 * renameEnded() and itemRenamed() to the create or rename call. Closing with OK settles an open
 * rename and announces the configurations.
 */
#include "ConfigurationEditor.h"

#include "ProductIdentity.h"
#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "ProjectWindow.h"
#include "TitleItemWithButtons.h"
#include "TolmListView.h"
#include "TolmListViewItem.h"
#include "TolmMessageBox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Tells the rows apart. It holds the stored name on a configuration's row and an empty but valid
// string on a new row not yet named; it is unset on group titles, check rows and "(None)".
constexpr int NameRole = Qt::UserRole + 1;

// A configuration is private when it has the "hidden" attribute: pass true for those, false for
// the public ones. Common is in neither list, so rebuild() adds its row by hand.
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
  buttons->addStretch(1);
  auto *ok = new QPushButton(QStringLiteral("OK"), this);
  // Push buttons in a dialog are auto-default, so Enter pressed in the list could click OK and
  // close the dialog.
  ok->setAutoDefault(false);
  buttons->addWidget(ok);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &ConfigurationEditor::accept);
  connect(list_, &QTreeWidget::itemChanged, this, &ConfigurationEditor::itemChanged);
  connect(list_, &QTreeWidget::currentItemChanged, this, &ConfigurationEditor::currentChanged);
  // A double click on an inherited configuration's row toggles it, as Space
  // and a click on its box do.
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [](QTreeWidgetItem *item) {
    // Common's row is checkable but disabled, so both flags are tested. The new check state raises
    // itemChanged, which is what stores it.
    if ((item->flags() & Qt::ItemIsUserCheckable) && (item->flags() & Qt::ItemIsEnabled))
      item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  });
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list_, &QWidget::customContextMenuRequested, this, &ConfigurationEditor::contextMenuRequested);
  // An in-place rename ends when its editor closes: Escape abandons it,
  // anything else keeps the text (already in the row).  The rows are
  // rebuilt once the view is done with the editor.
  connect(list_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
          [this](QWidget *editor, QAbstractItemDelegate::EndEditHint hint) {
            // The row under the editor: another rename may have begun.
            QTreeWidgetItem *row = editor ? list_->itemAt(editor->geometry().center()) : nullptr;
            // The editor is a child of the viewport, so its geometry is already in the coordinates
            // itemAt() takes.
            if (!row || !row->data(0, NameRole).isValid())
              return;
            pendingRename_ = row;
            pendingRenameOk_ = hint != QAbstractItemDelegate::RevertModelCache;
            QMetaObject::invokeMethod(this, &ConfigurationEditor::finishPendingRename, Qt::QueuedConnection);
          });
  rebuild();
}

QToolButton *ConfigurationEditor::groupButton(const QString &toolTip, const QString &text,
                                              void (ConfigurationEditor::*slot)())
{
  auto *button = new QToolButton(list_->viewport());
  button->setText(text);
  button->setToolTip(toolTip);
  button->setAutoRaise(true);
  button->setFixedSize(20, 20);
  connect(button, &QToolButton::clicked, this, slot);
  return button;
}

// Settles an open rename now instead of in the queued call, so that the caller goes on with the
// tree in its final state.
void ConfigurationEditor::endOpenRename()
{
  // The current row's editor, when its rename is open.
  if (QWidget *editor = list_->indexWidget(list_->currentIndex())) {
    // Commit comes first: it copies the typed text into the row, and closing drops the editor that
    // holds it.
    emit list_->itemDelegate()->commitData(editor);
    // This runs the constructor's closeEditor handler directly, so pendingRename_ is set before
    // finishPendingRename() is called below. NoHint differs from RevertModelCache, so the text is
    // kept.
    emit list_->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
  finishPendingRename();
}

void ConfigurationEditor::finishPendingRename()
{
  // Taken and cleared before use, because renameEnded() can show a message box or delete the row.
  // A queued call that arrives after a direct one then finds null and does nothing.
  QTreeWidgetItem *row = pendingRename_;
  pendingRename_ = nullptr;
  if (row)
    renameEnded(row, pendingRenameOk_);
}

void ConfigurationEditor::createPublicConfiguration()
{
  // A rename still open ends first.
  endOpenRename();
  // publicGroup_ is read only after endOpenRename(), which may have rebuilt the tree and replaced
  // the group rows.
  auto *row = new TolmListViewItem(publicGroup_, QStringList{QString()});
  // The empty name makes itemRenamed() create a configuration rather than rename one.
  row->setData(0, NameRole, QString());
  startRename(row);
}

void ConfigurationEditor::createPrivateConfiguration()
{
  endOpenRename();
  // Nothing on the row itself says private; itemRenamed() works that out from the group it sits
  // in.
  auto *row = new TolmListViewItem(privateGroup_, QStringList{QString()});
  row->setData(0, NameRole, QString());
  startRename(row);
}

void ConfigurationEditor::renameConfiguration()
{
  QTreeWidgetItem *row = list_->currentItem();
  if (row && row->data(0, NameRole).isValid() && !row->data(0, NameRole).toString().isEmpty())
    startRename(row);
}

void ConfigurationEditor::startRename(QTreeWidgetItem *row)
{
  // editItem() opens an editor only on an editable row. The flag is lent for this one edit and
  // renameEnded() takes it back.
  row->setFlags(row->flags() | Qt::ItemIsEditable | Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  list_->scrollToItem(row);
  // The row has to be current, since endOpenRename() finds the open editor through the current
  // index.
  list_->setCurrentItem(row);
  list_->editItem(row, 0);
}

void ConfigurationEditor::renameEnded(QTreeWidgetItem *row, bool ok)
{
  row->setFlags(row->flags() & ~Qt::ItemIsEditable);
  const QString stored = row->data(0, NameRole).toString();
  // Blank text counts as abandoned, like Escape: typing two spaces over "Debug" puts "Debug" back.
  // An abandoned new row is only hidden and stays in the tree until the next rebuild().
  if (ok && !row->text(0).trimmed().isEmpty()) {
    itemRenamed(row);
    return;
  }
  // Nothing named: a configuration keeps its name, a new row goes.
  if (!stored.isEmpty())
    row->setText(0, stored);
  else
    row->setHidden(true);
  // This path does not rebuild, so the remove buttons are brought up to date here.
  currentChanged();
}

void ConfigurationEditor::itemRenamed(QTreeWidgetItem *row)
{
  const QString stored = row->data(0, NameRole).toString();
  // Outer spaces go and inner runs become one: "  My   Build " is taken as "My Build".
  const QString name = row->text(0).simplified();
  // Worked out before the calls below, which can rebuild the tree and delete the row.
  const bool isPrivate = row->parent() == privateGroup_;
  // Each shows why when nothing changes; the rows show the solution again.
  if (stored.isEmpty()) {
    if (!createConfiguration(name, isPrivate))
      rebuild();
  } else if (name != stored) {
    if (!renameConfiguration(stored, name))
      rebuild();
  } else {
    // Only the spacing differed, as in "Debug " for "Debug", so the solution is left alone and the
    // row gets its stored text back.
    rebuild();
  }
}

void ConfigurationEditor::removeConfiguration()
{
  const QString name = currentConfiguration(nullptr);
  if (!name.isEmpty())
    removeConfiguration(name);
}

void ConfigurationEditor::fillContextMenu(QMenu &menu, QTreeWidgetItem *row)
{
  // Only a configuration's own row, enabled, under one of the two groups.
  if (!row || !row->parent() || !(row->flags() & Qt::ItemIsEnabled) || !row->data(0, NameRole).isValid())
    return;
  // Both actions work on the current row, so the clicked row must become current first.
  list_->setCurrentItem(row);
  menu.addAction(QStringLiteral("Remo&ve"), this, qOverload<>(&ConfigurationEditor::removeConfiguration));
  menu.addAction(QStringLiteral("&Rename"), this, qOverload<>(&ConfigurationEditor::renameConfiguration));
}

void ConfigurationEditor::contextMenuRequested(const QPoint &point)
{
  QMenu menu(this);
  // Over empty space itemAt() gives null, the menu stays empty and is not shown.
  fillContextMenu(menu, list_->itemAt(point));
  if (!menu.isEmpty())
    menu.exec(list_->viewport()->mapToGlobal(point));
}

void ConfigurationEditor::rebuild()
{
  // Mutes itemChanged() and currentChanged() while the rows are replaced; setting a check state
  // below raises the same signal as a user's click and would otherwise be stored as an edit.
  rebuilding_ = true;
  // clear() deletes the row this may point to, and a finishPendingRename() still queued must not
  // touch it.
  pendingRename_ = nullptr;
  list_->clear();
  auto group = [this](const QString &title, int sortGroup, QToolButton *add, QToolButton *remove) {
    auto *row = new TitleItemWithButtons(list_, QStringList{title});
    row->setSortGroup(sortGroup);
    row->setFlags(Qt::ItemIsEnabled);
    row->setExpanded(true);
    // Right to left: remove at the row's end, add before it.
    row->addButton(remove);
    row->addButton(add);
    return row;
  };
  addPublic_ = groupButton(QStringLiteral("Add Public Configuration"), QStringLiteral("+"),
                           &ConfigurationEditor::createPublicConfiguration);
  // removeConfiguration is overloaded; qOverload<>() picks the one without arguments, which acts
  // on the current row.
  removePublic_ = groupButton(QStringLiteral("Remove Public Configuration"), QString(QChar(0x2212)),
                              qOverload<>(&ConfigurationEditor::removeConfiguration));
  addPrivate_ = groupButton(QStringLiteral("Add Private Configuration"), QStringLiteral("+"),
                            &ConfigurationEditor::createPrivateConfiguration);
  removePrivate_ = groupButton(QStringLiteral("Remove Private Configuration"), QString(QChar(0x2212)),
                               qOverload<>(&ConfigurationEditor::removeConfiguration));
  publicGroup_ = group(QStringLiteral("Public Configurations"), 0, addPublic_, removePublic_);
  privateGroup_ = group(QStringLiteral("Private Configurations"), 1, addPrivate_, removePrivate_);
  const QStringList privates = configurations(solution_, true);
  for (const QString &name : configurations(solution_, false)) {
    auto *row = new TolmListViewItem(publicGroup_, QStringList{name});
    row->setData(0, NameRole, name);
    const QStringList inherited = ProjectSystem::inheritedConfigurations(solution_, name);
    // Each private configuration gets a check row, inherited or not: with privates "A" and "B" and
    // an inherited list of just "B", A is unticked and B ticked.
    for (const QString &p : privates) {
      auto *check = new QTreeWidgetItem(row, QStringList{p});
      check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
      check->setCheckState(0, inherited.contains(p) ? Qt::Checked : Qt::Unchecked);
    }
    auto *common = new QTreeWidgetItem(row, QStringList{QStringLiteral("Common")});
    // Without ItemIsEnabled the tick is shown but can't be changed.
    common->setFlags(Qt::ItemIsUserCheckable);
    common->setCheckState(0, Qt::Checked);
  }
  for (const QString &name : privates) {
    auto *row = new TolmListViewItem(privateGroup_, QStringList{name});
    row->setData(0, NameRole, name);
  }
  // The "(None)" row has no name in NameRole, which keeps it out of publicConfigurations() and
  // privateConfigurations().
  for (QTreeWidgetItem *g : {publicGroup_, privateGroup_})
    if (!g->childCount())
      (new QTreeWidgetItem(g, QStringList{QStringLiteral("(None)")}))->setFlags(Qt::NoItemFlags);
  // Lowered before currentChanged(), which returns early while it is set and here gives the new
  // remove buttons their first state.
  rebuilding_ = false;
  currentChanged();
}

// Reads the rows, not the solution. Hidden rows are abandoned new ones and an empty stored name is
// a row still being named, so both are skipped.
QStringList ConfigurationEditor::publicConfigurations() const
{
  QStringList names;
  for (int i = 0; i < publicGroup_->childCount(); ++i)
    if (const QTreeWidgetItem *row = publicGroup_->child(i);
        !row->isHidden() && !row->data(0, NameRole).toString().isEmpty())
      names << row->text(0);
  return names;
}

QStringList ConfigurationEditor::privateConfigurations() const
{
  QStringList names;
  for (int i = 0; i < privateGroup_->childCount(); ++i)
    if (const QTreeWidgetItem *row = privateGroup_->child(i);
        !row->isHidden() && !row->data(0, NameRole).toString().isEmpty())
      names << row->text(0);
  return names;
}

// Returns an empty string when no stored configuration is current, a new row included. *isPrivate
// is left untouched if the current row has no NameRole, so callers must give it a value first.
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
  // The remove button of the group the current configuration is in (the
  // buttons are made again while the rows are).
  if (rebuilding_ || !removePublic_ || !removePrivate_)
    return;
  bool isPrivate = false;
  // With a private configuration current, only the private group's button is enabled; on a group
  // title the name is empty and both are disabled.
  const bool any = !currentConfiguration(&isPrivate).isEmpty();
  removePublic_->setEnabled(any && !isPrivate);
  removePrivate_->setEnabled(any && isPrivate);
}

bool ConfigurationEditor::createConfiguration(const QString &text, bool isPrivate)
{
  ProjectSystem *system = ProjectSystem::instance();
  const QString name = text.simplified();
  if (!system || name.isEmpty())
    return false;
  // Common has no row of its own in either group, so its name is refused here explicitly.
  if (name == QLatin1String("Common") || ProjectSystem::configurationNode(solution_, name)) {
    TolmMessageBox::run(TolmMessageBox::Critical, this, QString::fromUtf8(tolmName()),
                        QStringLiteral("Configuration exists"),
                        QStringLiteral("The configuration '%1' already exists in solution %2")
                            .arg(name, ProjectSystem::nodeName(solution_)),
                        TolmDialog::Ok | TolmDialog::DefaultButton | TolmDialog::EscapeButton);
    return false;
  }
  // The attribute must be set before rebuild(), which sorts the rows into groups by it; otherwise
  // a new private configuration would appear as public.
  ProjectElement *configuration = system->newConfiguration(solution_, name);
  if (isPrivate && configuration)
    ProjectSystem::setAttribute(configuration, QStringLiteral("hidden"), QStringLiteral("Yes"));
  rebuild();
  return configuration != nullptr;
}

// Refusals return before rebuild(), leaving the edited text in the row; itemRenamed() rebuilds
// when it gets false.
bool ConfigurationEditor::renameConfiguration(const QString &oldName, const QString &text)
{
  ProjectSystem *system = ProjectSystem::instance();
  const QString name = text.simplified();
  // An unchanged name stops here, as the lookup below would find the configuration itself and
  // report a clash.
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
  // The callback may be unset, in which case deletion is not held back by debugging.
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
  // Cancel is both the default and the escape button, so deleting takes a deliberate OK. Only the
  // low byte of the answer is compared.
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
  // Removing first keeps a name from being listed twice and puts a ticked one last: "A", "B" with
  // A switched on again becomes "B", "A".
  list.removeAll(privateName);
  if (on)
    list.append(privateName);
  system->setInheritedConfigurations(solution_, publicName, list);
  rebuild();
}

void ConfigurationEditor::itemChanged(QTreeWidgetItem *item, int)
{
  // Only check rows sit two levels below publicGroup_. Text and flag changes on configuration
  // rows, which renaming causes, are one level up and ignored.
  if (rebuilding_ || !item->parent() || item->parent()->parent() != publicGroup_ ||
      !(item->flags() & Qt::ItemIsEnabled))
    return;
  // The values are copied out and the store is queued because setInherited() rebuilds the tree,
  // which deletes this item while its own change signal is still being delivered.
  const QString publicName = item->parent()->data(0, NameRole).toString();
  const QString privateName = item->text(0);
  const bool on = item->checkState(0) == Qt::Checked;
  QMetaObject::invokeMethod(this, [this, publicName, privateName, on] { setInherited(publicName, privateName, on); },
                            Qt::QueuedConnection);
}

void ConfigurationEditor::accept()
{
  // A name still being typed counts as entered.
  endOpenRename();
  TolmDialog::accept();
  // Sent on each OK, whether or not anything was changed.
  if (ProjectSystem *system = ProjectSystem::instance())
    emit system->configurationsChanged(solution_);
  if (ProjectWindow *explorer = ProjectWindow::instance())
    explorer->refresh(true);
}
