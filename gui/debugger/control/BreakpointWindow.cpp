/*
 * Shows the breakpoint list as a tree of groups with their entries beneath, and turns menu,
 * toolbar and dialog input into operations on that list. The rows only point into the list: when
 * it signals a change, refreshRows() throws them away and builds new ones. A command usually reads
 * the current row, changes its entry and passes it on, through changeState() and setBreakpoints()
 * or through reapply(). As reapply() may replace the entry, the pointer it returns is the one to
 * select. The breakpoint dialogs run through a replaceable runner, with symbols loaded around them
 * while no debugging is in progress.
 */
#include "BreakpointWindow.h"

#include "BreakpointDialogs.h"
#include "ControlIcons.h"
#include "PropertyValueList.h"
#include "SimplePropertiesDialog.h"
#include "SymbolicDebuggerInterface.h"
#include "DebugWindowHost.h"
#include "TolmListView.h"
#include "TolmMessageBox.h"
#include "TolmPopupMenu.h"
#include "WidgetStrip.h"

#include <QAction>
#include <QInputDialog>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
// One runner shared by all windows. While it is empty, runDialog() executes the dialog itself.
BreakpointWindow::DialogRunner &dialogRunner()
{
  static BreakpointWindow::DialogRunner r;
  return r;
}

// Null by default, in which case deleteBreakpointGroup() asks with a message box.
BreakpointWindow::Confirmer &confirmer()
{
  static BreakpointWindow::Confirmer c = nullptr;
  return c;
}
} // namespace

// Text, icon and bold state are taken once, at construction, so a changed entry looks different
// only after refreshRows() has made a new row. Bold marks the entry at which the target stopped.
BreakpointListItem::BreakpointListItem(QTreeWidgetItem *parent, BreakpointEntry *entry)
  : TolmListViewItem(parent, {entry->columnText()}, RttiType), entry_(entry)
{
  setPixmap(0, ControlIcons::breakpoint(entry->state, entry->isTrace()));
  setBold(entry->current);
}

BreakpointGroupItem::BreakpointGroupItem(QTreeWidget *parent, BreakpointGroup *group)
  : TolmListViewItem(parent, {group->name}, RttiType), group_(group)
{
  setItemStyle(Title);
  setPixmap(0, ControlIcons::group(group->exceptionGroup));
}

void BreakpointWindow::setConfirmer(Confirmer c) { confirmer() = c; }

// The order matters: the actions come first, because the icons and the tool strip look them up by
// name, and the signals are connected before the first fill of the tree.
BreakpointWindow::BreakpointWindow(DebugWindowHost *host, QWidget *parent)
  : TolmDockWindow(QStringLiteral("&Breakpoints"), QStringLiteral("BreakpointsWindow"), parent,
                   QStringLiteral("$ide_breakpoint_window")),
    host_(host), list_(new BreakpointList(host, this)), properties_(std::make_unique<BreakpointProperties>())
{
  setObjectName(QStringLiteral("BreakpointsWindow"));
  view_ = new TolmListView(this, QStringLiteral("BreakpointList"));
  view_->setHeaderLabels({QString()});
  view_->header()->hide();
  view_->setEmptyText(QStringLiteral("No breakpoints"));
  view_->setRootIsDecorated(false);
  view_->setContextMenuPolicy(Qt::CustomContextMenu);

  QAction *source = makeAction(QStringLiteral("BreakpointNewSourceCodeBreakpoint"),
                               QStringLiteral("New &Source Code Breakpoint..."), &BreakpointWindow::newSourceCodeBreakpoint);
  QAction *function = makeAction(QStringLiteral("BreakpointNewFunctionBreakpoint"),
                                 QStringLiteral("New &Function Breakpoint..."), &BreakpointWindow::newFunctionBreakpoint);
  QAction *data = makeAction(QStringLiteral("BreakpointNewDataBreakpoint"), QStringLiteral("New &Data Breakpoint..."),
                             &BreakpointWindow::newDataBreakpoint);
  // Made without a slot and connected by hand in the next statement.
  makeAction(QStringLiteral("EditBreakpoint"), QStringLiteral("Edit Breakpoint"), nullptr);
  connect(actions_[QStringLiteral("EditBreakpoint")], &QAction::triggered, this, [this] { editBreakpoint(); });
  makeAction(QStringLiteral("ResetIgnoreCount"), QStringLiteral("Reset Ignore Count"),
             &BreakpointWindow::resetIgnoreCount);
  makeAction(QStringLiteral("BreakpointToggleEnable"), QStringLiteral("&Enable/Disable Breakpoint"),
             &BreakpointWindow::toggleBreakpointEnable);
  makeAction(QStringLiteral("BreakpointDelete"), QStringLiteral("&Delete Breakpoint"),
             &BreakpointWindow::deleteBreakpoint);
  makeAction(QStringLiteral("EditDelete"), QStringLiteral("&Delete"), &BreakpointWindow::deleteBreakpoint);
  QAction *go = makeAction(QStringLiteral("breakpoint-go-to-source"), QStringLiteral("Go To Source Code"),
                           &BreakpointWindow::goToSource);
  makeAction(QStringLiteral("BreakpointDeleteAll"), QStringLiteral("Delete &All Breakpoints"),
             &BreakpointWindow::deleteAllBreakpoints);
  makeAction(QStringLiteral("BreakpointDisableAll"), QStringLiteral("D&isable All Breakpoints"),
             &BreakpointWindow::disableAllBreakpoints);
  makeAction(QStringLiteral("BreakpointEnableAll"), QStringLiteral("E&nable All Breakpoints"),
             &BreakpointWindow::enableAllBreakpoints);
  makeAction(QStringLiteral("BreakpointEnableGroup"), QStringLiteral("&Enable Breakpoint Group"),
             &BreakpointWindow::enableBreakpointGroup);
  makeAction(QStringLiteral("BreakpointDisableGroup"), QStringLiteral("&Disable Breakpoint Group"),
             &BreakpointWindow::disableBreakpointGroup);
  makeAction(QStringLiteral("BreakpointDeleteGroup"), QStringLiteral("De&lete Breakpoint Group"),
             &BreakpointWindow::deleteBreakpointGroup);
  makeAction(QStringLiteral("SetActiveGroup"), QStringLiteral("Set as &Active Group"),
             &BreakpointWindow::setActiveGroup);
  QAction *group = makeAction(QStringLiteral("BreakpointNewGroup"), QStringLiteral("New Breakpoint &Group..."), nullptr);
  connect(group, &QAction::triggered, this, [this] { newBreakpointGroup(); });
  makeAction(QStringLiteral("SetIgnoreCount"), QStringLiteral("Set Ignore Count"), nullptr);
  connect(actions_[QStringLiteral("SetIgnoreCount")], &QAction::triggered, this, [this] { setIgnoreCount(); });
  QAction *properties = makeAction(QStringLiteral("BreakpointProperties"), QStringLiteral("Pr&operties"),
                                   &BreakpointWindow::breakpointProperties);
  // Disabled until a breakpoint row becomes current; the currentItemChanged connection below keeps
  // it in step. Rows of exceptions leave it disabled.
  properties->setEnabled(false);
  Q_UNUSED(group);

  static const struct
  {
    const char *name;
    int state;
    bool trace;
  } pictures[] = {{"BreakpointToggleEnable", 3, false}, {"BreakpointDelete", 4, false},
                  {"BreakpointDeleteAll", 4, true},     {"BreakpointDisableAll", 3, true},
                  {"BreakpointEnableAll", 2, true},     {"BreakpointProperties", 2, false}};
  // Each name in the table must belong to an action made above, since the result of the lookup is
  // used unchecked.
  for (const auto &p : pictures)
    actions_[QLatin1String(p.name)]->setIcon(QIcon(ControlIcons::breakpoint(p.state, p.trace)));
  go->setIcon(QIcon(ControlIcons::currentLocation()));
  actions_[QStringLiteral("BreakpointNewGroup")]->setIcon(QIcon(ControlIcons::group(false)));

  WidgetStrip *strip = toolStrip();
  // The button takes its icon, tooltip and enabled state from the action, so disabling the action
  // greys the button as well.
  auto button = [&](QAction *a) {
    auto *b = new QToolButton(strip);
    b->setDefaultAction(a);
    b->setAutoRaise(true);
    b->setObjectName(a->objectName() + QStringLiteral(":flat"));
    strip->addWidget(b);
    return b;
  };
  auto *newButton = new QToolButton(strip);
  newButton->setObjectName(QStringLiteral("BreakpointNew:flat"));
  newButton->setIcon(QIcon(ControlIcons::newBreakpoint()));
  newButton->setToolTip(QStringLiteral("New Breakpoint"));
  newButton->setAutoRaise(true);
  // The button has no action of its own: a press opens the menu with the three kinds of new
  // breakpoint.
  newButton->setPopupMode(QToolButton::InstantPopup);
  auto *newMenu = new QMenu(newButton);
  newMenu->addAction(source);
  newMenu->addAction(function);
  newMenu->addAction(data);
  newButton->setMenu(newMenu);
  strip->addWidget(newButton);
  strip->addSeparator();
  button(actions_[QStringLiteral("BreakpointToggleEnable")]);
  button(actions_[QStringLiteral("BreakpointDelete")]);
  strip->addSeparator();
  button(go);
  strip->addSeparator();
  button(actions_[QStringLiteral("BreakpointDeleteAll")]);
  button(actions_[QStringLiteral("BreakpointDisableAll")]);
  button(actions_[QStringLiteral("BreakpointEnableAll")]);
  strip->addSeparator();
  button(actions_[QStringLiteral("BreakpointNewGroup")]);
  strip->addSeparator();
  button(properties);
  strip->addStretch();

  mainLayout()->addWidget(view_, 100);
  setFocusProxy(view_);

  connect(list_, &BreakpointList::changed, this, &BreakpointWindow::refreshRows);
  connect(list_, &BreakpointList::entrySelected, this, &BreakpointWindow::selectEntry);
  // The clicked item is ignored, because doubleClicked() works on the current row.
  connect(view_, &QTreeWidget::itemDoubleClicked, this, [this] { doubleClicked(); });
  connect(view_, &QWidget::customContextMenuRequested, this, &BreakpointWindow::contextMenuRequested);
  connect(view_, &QTreeWidget::currentItemChanged, this,
          [this, properties] { properties->setEnabled(currentEntry() && currentEntry()->isBreakpoint); });
  // The exception groups belong to the current debugger, so they are brought up to date when it
  // connects and when it disconnects. With a null host neither signal is connected.
  if (host) {
    connect(host, &DebugWindowHost::onConnect, this, &BreakpointWindow::updateExceptions);
    connect(host, &DebugWindowHost::onDisconnect, this, &BreakpointWindow::updateExceptions);
  }
  // The changed() signal was connected only just now, so entries already in the list need this
  // first fill.
  refreshRows();
}

BreakpointWindow::~BreakpointWindow()
{
  // The rows point into the list: they go first.
  view_->clear();
}

QString BreakpointWindow::defaultDockSite(const QString &) const { return QStringLiteral("DockRightMiddle"); }

// Creates an action owned by the window and registers it under its name, by which the tool strip
// and the context menus find it. The tooltip is the text without mnemonic and dots: "New &Data
// Breakpoint..." gives "New Data Breakpoint". With a null slot the caller makes the connection.
QAction *BreakpointWindow::makeAction(const QString &name, const QString &text, void (BreakpointWindow::*slot)())
{
  auto *a = new QAction(text, this);
  a->setObjectName(name);
  a->setToolTip(QString(text).remove(QLatin1Char('&')).remove(QStringLiteral("...")));
  if (slot)
    connect(a, &QAction::triggered, this, slot);
  actions_[name] = a;
  return a;
}

QAction *BreakpointWindow::action(const QString &name) const { return actions_.value(name); }

// Null both without a current row and on a group's title, since the cast fails in either case. At
// most one of currentEntry() and currentGroup() is non-null at a time.
BreakpointEntry *BreakpointWindow::currentEntry() const
{
  if (auto *item = dynamic_cast<BreakpointListItem *>(view_->currentItem()))
    return item->entry();
  return nullptr;
}

BreakpointGroup *BreakpointWindow::currentGroup() const
{
  if (auto *item = dynamic_cast<BreakpointGroupItem *>(view_->currentItem()))
    return item->group();
  return nullptr;
}

void BreakpointWindow::refreshRows()
{
  // A call that arrives during a rebuild returns at once, so the tree is never cleared while the
  // loop below is still filling it.
  if (rebuilding_)
    return;
  rebuilding_ = true;
  // Read before clear() destroys the rows that hold these pointers. Afterwards they are only
  // compared, never dereferenced, so it doesn't matter if the entry or group has been deleted in
  // the meantime.
  BreakpointEntry *current = currentEntry();
  BreakpointGroup *currentG = currentGroup();
  view_->clear();
  QTreeWidgetItem *select = nullptr;
  for (BreakpointGroup *g : list_->orderedGroups()) {
    auto *groupItem = new BreakpointGroupItem(view_, g);
    // Bold marks the active group. While none has been chosen, the user group with the default
    // name is marked instead.
    groupItem->setBold(g == list_->rawActiveGroup() || (!list_->rawActiveGroup() && g->name == BreakpointList::defaultGroupName() && !g->exceptionGroup));
    groupItem->setHidden(g->hidden);
    if (g == currentG)
      select = groupItem;
    for (const auto &e : g->entries) {
      auto *row = new BreakpointListItem(groupItem, e.get());
      row->setToolTip(0, e->description(list_->debugger()));
      if (e.get() == current)
        select = row;
    }
    // New items start collapsed, so each rebuild opens every group, including one the user had
    // closed.
    groupItem->setExpanded(true);
  }
  // Stays null when the former row's entry or group is no longer in the list; nothing is selected
  // here then.
  if (select)
    view_->setCurrentItem(select);
  rebuilding_ = false;
}

// Rebuilds first, so that an entry added or replaced a moment ago has a row to find. If no row
// matches, the selection stays as refreshRows() restored it.
void BreakpointWindow::selectEntry(BreakpointEntry *entry)
{
  refreshRows();
  for (QTreeWidgetItem *item : view_->allItems())
    if (auto *row = dynamic_cast<BreakpointListItem *>(item))
      if (row->entry() == entry) {
        view_->setCurrentItem(row);
        view_->scrollToItem(row);
      }
}

// Gives the visible rows as plain text, entries indented by two spaces and bold rows marked. A
// bold group "A" with a plain entry "x" yields "A [b]" and "  x".
QStringList BreakpointWindow::rowTexts() const
{
  QStringList rows;
  for (QTreeWidgetItem *item : view_->allItems()) {
    // A child's own hidden flag stays false when only its group is hidden, so the parent is
    // checked too.
    if (item->isHidden() || (item->parent() && item->parent()->isHidden()))
      continue;
    // Relies on every row being a TolmListViewItem, which holds for both kinds that refreshRows()
    // creates.
    auto *t = static_cast<TolmListViewItem *>(item);
    rows << QString(item->parent() ? 2 : 0, QLatin1Char(' ')) + item->text(0) + (t->isBold() ? QStringLiteral(" [b]") : QString());
  }
  return rows;
}

void BreakpointWindow::updateExceptions() { list_->updateExceptions(); }

void BreakpointWindow::goToSource()
{
  BreakpointEntry *e = currentEntry();
  if (!e || !e->isBreakpoint || !e->expression.isEmpty() || e->line == 0 || !QFileInfo::exists(e->file.toString()))
    return;
  emit openSourceFile(e->file, e->line);
}

// Entries that aren't breakpoints have no source to show, so a double click switches them on or
// off instead.
void BreakpointWindow::doubleClicked()
{
  BreakpointEntry *e = currentEntry();
  if (!e)
    return;
  if (e->isBreakpoint)
    goToSource();
  else
    toggleBreakpointEnable();
}

void BreakpointWindow::toggleBreakpointEnable()
{
  BreakpointEntry *e = currentEntry();
  if (!e)
    return;
  // Any state other than disabled becomes disabled; only a disabled entry is enabled. The new
  // state reaches the debugger through setBreakpoints(), which re-applies the whole list.
  list_->changeState(e, e->state == BreakpointDisabled ? BreakpointEnabled : BreakpointDisabled);
  list_->setBreakpoints();
}

// Entries that aren't breakpoints can be disabled but not deleted. The entry is only marked here,
// and setBreakpoints() acts on the mark, so the pointer must not be used after that call.
void BreakpointWindow::deleteBreakpoint()
{
  BreakpointEntry *e = currentEntry();
  if (!e || !e->isBreakpoint)
    return;
  list_->changeState(e, BreakpointDeleted);
  list_->setBreakpoints();
}

void BreakpointWindow::disableAllBreakpoints() { list_->setAllStates(BreakpointDisabled); }
void BreakpointWindow::enableAllBreakpoints() { list_->setAllStates(BreakpointEnabled); }
void BreakpointWindow::deleteAllBreakpoints() { list_->setAllStates(BreakpointDeleted); }
// The group commands are offered on a group's title row, which contextMenuRequested() has made
// current before the menu opens.
void BreakpointWindow::disableBreakpointGroup() { list_->setGroupState(currentGroup(), BreakpointDisabled); }
void BreakpointWindow::enableBreakpointGroup() { list_->setGroupState(currentGroup(), BreakpointEnabled); }

// Steps over visible rows, group titles included; on a title goToSource() does nothing, as there
// is no current entry. Without a current row it starts at the first group, and on the last row it
// stays where it is.
void BreakpointWindow::nextBreakpoint()
{
  QTreeWidgetItem *item = view_->currentItem();
  QTreeWidgetItem *next = item ? view_->itemBelow(item) : view_->topLevelItem(0);
  if (next)
    view_->setCurrentItem(next);
  goToSource();
}

void BreakpointWindow::previousBreakpoint()
{
  QTreeWidgetItem *item = view_->currentItem();
  QTreeWidgetItem *previous = item ? view_->itemAbove(item) : nullptr;
  // With no row above, or no current row, the title of the last group is taken.
  if (!previous && view_->topLevelItemCount() > 0)
    previous = view_->topLevelItem(view_->topLevelItemCount() - 1);
  if (previous)
    view_->setCurrentItem(previous);
  goToSource();
}

// Ignores an empty name. The new group becomes the active one, so breakpoints added without an
// explicit group go there. selectGroup() searches the existing rows without rebuilding, so the
// list's changed() signal must already have created the new row.
void BreakpointWindow::newBreakpointGroup(const QString &name)
{
  if (name.isEmpty())
    return;
  BreakpointGroup *g = list_->createGroup(name);
  list_->setActiveGroup(g);
  selectGroup(g);
}

void BreakpointWindow::selectGroup(BreakpointGroup *group)
{
  for (QTreeWidgetItem *item : view_->allItems())
    if (auto *row = dynamic_cast<BreakpointGroupItem *>(item))
      if (row->group() == group)
        view_->setCurrentItem(row);
}

void BreakpointWindow::deleteBreakpointGroup()
{
  BreakpointGroup *g = currentGroup();
  if (!g)
    return;
  const QString text = QStringLiteral("Delete breakpoint group '") + g->name + QStringLiteral("'?");
  bool yes = false;
  // An installed confirmer replaces the message box entirely, so the question can be answered
  // without showing a window.
  if (confirmer())
    yes = confirmer()(this, text);
  else
    yes = TolmMessageBox::run(2, this, QStringLiteral("Breakpoints"), QStringLiteral("Confirm delete"), text,
                              3, 4 | 0x100 | 0x200) == 3;
  if (yes)
    list_->deleteGroup(g);
}

void BreakpointWindow::setActiveGroup()
{
  // An exception group can't become active, because new breakpoints are added to the active group
  // by default.
  if (BreakpointGroup *g = currentGroup())
    if (!g->exceptionGroup)
      list_->setActiveGroup(g);
}

// Builds the menu for a group, an entry or, with null, the empty area; the caller must delete it.
// The actions are the window's own, shared with the tool strip, and they work on the current row
// rather than on the item passed in.
TolmPopupMenu *BreakpointWindow::makeContextMenu(QTreeWidgetItem *item)
{
  auto *menu = new TolmPopupMenu(this);
  auto add = [&](const char *name) { menu->addAction(actions_.value(QLatin1String(name))); };
  if (!item) {
    add("BreakpointNewGroup");
  } else if (auto *g = dynamic_cast<BreakpointGroupItem *>(item)) {
    add("BreakpointEnableGroup");
    add("BreakpointDisableGroup");
    // The exception groups come from the debugger, so they offer neither activation nor deletion.
    if (!g->group()->exceptionGroup) {
      menu->appendSeparator();
      add("SetActiveGroup");
      menu->appendSeparator();
      add("BreakpointNewGroup");
      add("BreakpointDeleteGroup");
    }
  } else if (auto *row = dynamic_cast<BreakpointListItem *>(item)) {
    add("BreakpointToggleEnable");
    // An entry that isn't a breakpoint gets the enable/disable command alone.
    if (row->entry()->isBreakpoint) {
      menu->appendSeparator();
      add("EditDelete");
      menu->appendSeparator();
      if (row->entry()->expression.isEmpty()) {
        add("breakpoint-go-to-source");
        menu->appendSeparator();
      }
      add("BreakpointNewGroup");
      menu->appendSeparator();
      add("BreakpointDeleteAll");
      add("BreakpointEnableAll");
      add("BreakpointDisableAll");
      menu->appendSeparator();
      add("EditBreakpoint");
      // Set each time the menu is built for a breakpoint, because the debugger may have come or
      // gone since the last one.
      actions_.value(QStringLiteral("EditBreakpoint"))->setEnabled(list_->debugger() != nullptr);
      add("SetIgnoreCount");
      // Offered just when there is a count to start over: 5 adds the command, 0 leaves it out.
      if (row->entry()->ignoreCount != 0)
        add("ResetIgnoreCount");
      menu->appendSeparator();
      add("BreakpointProperties");
    }
  }
  return menu;
}

void BreakpointWindow::contextMenuRequested(const QPoint &position)
{
  QTreeWidgetItem *item = view_->itemAt(position);
  // Selected before the menu runs, since the commands read the current row. Without this they
  // would act on the row selected earlier.
  if (item)
    view_->setCurrentItem(item);
  TolmPopupMenu *menu = makeContextMenu(item);
  // exec() returns only after the menu has closed, so the menu can be deleted right after it.
  if (!menu->actions().isEmpty())
    menu->exec(view_->viewport()->mapToGlobal(position));
  delete menu;
}

void BreakpointWindow::setDialogRunner(DialogRunner runner) { dialogRunner() = std::move(runner); }

int BreakpointWindow::runDialog(QDialog *dialog) { return dialogRunner() ? dialogRunner()(dialog) : dialog->exec(); }

// Loads the executable's symbols for a dialog while no debugging is in progress; during debugging
// the debugger's symbols are left alone. The name is kept in dialogSymbols_ so that
// unloadDialogSymbols() undoes exactly this load. Each call must be paired with an unload, also
// when the dialog is cancelled.
void BreakpointWindow::loadDialogSymbols()
{
  SymbolicDebuggerInterface *d = list_->debugger();
  if (list_->isDebugging() || !d || !executable_)
    return;
  dialogSymbols_ = executable_();
  if (!dialogSymbols_.isEmpty())
    d->loadSymbols(dialogSymbols_, true);
}

void BreakpointWindow::unloadDialogSymbols()
{
  if (SymbolicDebuggerInterface *d = list_->debugger())
    if (!dialogSymbols_.isEmpty())
      d->unloadSymbols(dialogSymbols_);
  // Cleared even when the debugger has gone, so a second call does nothing. An empty name means
  // that nothing was loaded.
  dialogSymbols_.clear();
}

void BreakpointWindow::newSourceCodeBreakpoint()
{
  // The empty path skips the search for an existing entry and leaves the dialog without a preset
  // file and line.
  editBreakpoint(Path(), -1);
  emit list_->breakpointsApplied();
}

void BreakpointWindow::newBreakpointGroup()
{
  QInputDialog dialog(this);
  dialog.setWindowTitle(QStringLiteral("New Breakpoint Group"));
  dialog.setLabelText(QStringLiteral("Group name:"));
  if (runDialog(&dialog) == QDialog::Accepted)
    newBreakpointGroup(dialog.textValue());
}

void BreakpointWindow::setIgnoreCount()
{
  BreakpointEntry *e = currentEntry();
  if (!e || !e->isBreakpoint)
    return;
  QInputDialog dialog(this);
  dialog.setWindowTitle(QStringLiteral("Breakpoint"));
  dialog.setLabelText(QStringLiteral("Ignore Count:"));
  dialog.setInputMode(QInputDialog::IntInput);
  // The range is set before the value, because QInputDialog limits integers to 0..99 by default: a
  // stored count of 250 would otherwise be cut to 99.
  dialog.setIntRange(0, 2147483647);
  dialog.setIntStep(1);
  dialog.setIntValue(e->ignoreCount);
  if (runDialog(&dialog) == QDialog::Accepted)
    setIgnoreCount(dialog.intValue());
}

void BreakpointWindow::editBreakpoint(const Path &file, int line)
{
  // A breakpoint that already exists at the position is edited rather than added a second time.
  if (!file.isEmpty())
    if (BreakpointEntry *e = list_->findEntry(file, line)) {
      edit(e);
      return;
    }
  loadDialogSymbols();
  SourceCodeBreakpointDialog dialog(list_->debugger(), this);
  if (!file.isEmpty()) {
    dialog.edit()->setText(file.toString());
    dialog.lineCombo()->setEditText(QString::number(line));
  }
  const int answer = runDialog(&dialog);
  // Placed before the check of the answer, so that cancelling unloads the symbols too. What is
  // read from the dialog below is only the content of its controls.
  unloadDialogSymbols();
  if (answer != QDialog::Accepted)
    return;
  auto entry = std::make_unique<BreakpointEntry>(true);
  entry->file = Path(dialog.edit()->text());
  entry->line = dialog.lineCombo()->currentText().toInt();
  entry->useHardware = dialog.hardwareCheck()->isChecked();
  entry->hardwareBreakpoint = dialog.hardwareCombo()->currentText();
  entry->action = dialog.actionCombo()->currentText();
  // The list takes ownership here; from now on only the returned pointer may be used.
  BreakpointEntry *e = list_->addEntry(std::move(entry));
  list_->changeState(e, BreakpointEnabled);
  selectEntry(e);
  // Makes the margins and the call stack repaint, so the new mark appears.
  emit list_->breakpointsApplied();
}

void BreakpointWindow::newFunctionBreakpoint() { newExpressionBreakpoint(true); }
void BreakpointWindow::newDataBreakpoint() { newExpressionBreakpoint(false); }
// Opens the function form of the dialog with the expression filled in; nothing is set until the
// user accepts.
void BreakpointWindow::setExpressionBreakpoint(const QString &expression) { newExpressionBreakpoint(true, expression); }

void BreakpointWindow::newExpressionBreakpoint(bool function, const QString &expression)
{
  loadDialogSymbols();
  ExpressionBreakpointDialog dialog(list_->debugger(), function, this);
  if (!expression.isEmpty())
    dialog.edit()->setText(expression);
  const int answer = runDialog(&dialog);
  unloadDialogSymbols();
  // An empty expression counts as a cancel: other code, such as edit() and the context menu, tells
  // the two kinds of breakpoint apart by this field, so such an entry would be taken for one of
  // file and line.
  if (answer != QDialog::Accepted || dialog.edit()->text().isEmpty())
    return;
  auto entry = std::make_unique<BreakpointEntry>(true);
  entry->expression = dialog.edit()->text();
  entry->useHardware = dialog.hardwareCheck()->isChecked();
  entry->hardwareBreakpoint = dialog.hardwareCombo()->currentText();
  entry->action = dialog.actionCombo()->currentText();
  entry->functionBreakpoint = function;
  const QString trigger = dialog.triggerCombo()->currentText();
  // "Default" is stored as an empty trigger, and edit() leaves the dialog's own preset in place
  // for an empty one.
  entry->trigger = trigger == QLatin1String("Default") ? QString() : trigger;
  BreakpointEntry *e = list_->addEntry(std::move(entry));
  list_->changeState(e, BreakpointEnabled);
  selectEntry(e);
}

void BreakpointWindow::editBreakpoint()
{
  if (BreakpointEntry *e = currentEntry())
    if (e->isBreakpoint)
      edit(e);
}

// Fills the dialog that fits the entry, writes the accepted values back and re-applies the entry.
// The entry is not touched before the dialog is accepted, so cancelling leaves it as it was.
void BreakpointWindow::edit(BreakpointEntry *e)
{
  loadDialogSymbols();
  // Unloads the symbols on every way out, including both early returns. As it is destroyed last,
  // the symbols are still loaded while the dialogs exist and while reapply() runs.
  struct Unload
  {
    BreakpointWindow *w;
    ~Unload() { w->unloadDialogSymbols(); }
  } unload{this};
  if (!e->expression.isEmpty()) {
    ExpressionBreakpointDialog dialog(list_->debugger(), e->functionBreakpoint, this);
    dialog.edit()->setText(e->expression);
    if (!e->trigger.isEmpty())
      dialog.triggerCombo()->setCurrentText(e->trigger);
    if (!e->action.isEmpty())
      dialog.actionCombo()->setCurrentText(e->action);
    dialog.hardwareCheck()->setChecked(e->useHardware);
    if (e->useHardware) {
      dialog.actionChanged(e->action);
      dialog.hardwareCombo()->setCurrentText(e->hardwareBreakpoint);
    }
    if (runDialog(&dialog) != QDialog::Accepted)
      return;
    e->useHardware = dialog.hardwareCheck()->isChecked();
    e->hardwareBreakpoint = dialog.hardwareCombo()->currentText();
    e->action = dialog.actionCombo()->currentText();
    const QString trigger = dialog.triggerCombo()->currentText();
    e->trigger = trigger == QLatin1String("Default") ? QString() : trigger;
    e->expression = dialog.edit()->text();
  } else {
    SourceCodeBreakpointDialog dialog(list_->debugger(), this);
    dialog.edit()->setText(e->file.toString());
    dialog.lineCombo()->setEditText(QString::number(e->line));
    if (!e->action.isEmpty())
      dialog.actionCombo()->setCurrentText(e->action);
    dialog.hardwareCheck()->setChecked(e->useHardware);
    if (e->useHardware && !e->hardwareBreakpoint.isEmpty()) {
      const int at = dialog.hardwareCombo()->findText(e->hardwareBreakpoint);
      // findText() gives -1 for a unit the dialog doesn't offer. Setting that index would empty
      // the combo box, so the dialog's own choice is kept instead.
      if (at >= 0)
        dialog.hardwareCombo()->setCurrentIndex(at);
    }
    if (runDialog(&dialog) != QDialog::Accepted)
      return;
    e->file = Path(dialog.edit()->text());
    e->line = dialog.lineCombo()->currentText().toInt();
    e->useHardware = dialog.hardwareCheck()->isChecked();
    e->hardwareBreakpoint = dialog.hardwareCombo()->currentText();
    e->action = dialog.actionCombo()->currentText();
  }
  // reapply() may put a copy in the entry's place, so its result is selected and e is not used
  // again.
  selectEntry(list_->reapply(e));
}

void BreakpointWindow::setIgnoreCount(int count)
{
  BreakpointEntry *e = currentEntry();
  if (!e || !e->isBreakpoint || count < 0)
    return;
  e->ignoreCount = count;
  selectEntry(list_->reapply(e));
}

// Leaves ignoreCount unchanged: applying the entry again is the whole reset.
void BreakpointWindow::resetIgnoreCount()
{
  BreakpointEntry *e = currentEntry();
  if (e && e->isBreakpoint)
    selectEntry(list_->reapply(e));
}

void BreakpointWindow::breakpointProperties()
{
  BreakpointEntry *e = currentEntry();
  if (!e || !e->isBreakpoint)
    return;
  // Declared before the dialog, which works on it through a pointer, so that it is destroyed after
  // the dialog. Edited values write straight into the entry, which is why there is no answer to
  // check below.
  PropertyValueList values;
  properties_->build(e, list_->debugger(), values);
  if (values.isEmpty())
    return;
  SimplePropertiesDialog dialog(QStringLiteral("Set breakpoint properties"), this, &values);
  dialog.setWindowTitle(QStringLiteral("Breakpoint Properties"));
  runDialog(&dialog);
  // However the dialog closed, the entry is applied as it now is.
  selectEntry(list_->reapply(e));
}
