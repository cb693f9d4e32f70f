/*
 * Shows the target's registers as a tree of groups, registers and bit fields, next to a pop-up
 * panel of group switches and a flat search list. Starting or switching a project leads to
 * rebuild, which saves the old tree into the current display state, picks or makes the state named
 * after the project, and replays its visible paths, open nodes and radixes. Showing or hiding, be
 * it from a switch, a row button, a menu or a search hit, goes through setGroupState, which keeps
 * switches and stored group states in step with the tree. Rows are remembered by path, so the
 * saved state survives the deletion of the row objects.
 */
#include "RegistersWindow.h"

#include "BitFieldControllerListItem.h"
#include "BitFieldListViewItem.h"
#include "DebugWindowHost.h"
#include "HardwareIcons.h"
#include "MemoryWindow.h"
#include "PeripheralGroupLayout.h"
#include "ProjectSystem.h"
#include "PropertyClass.h"
#include "PropertyValueList.h"
#include "SimplePropertiesDialog.h"
#include "SimplePropertyValue.h"
#include "Radix.h"
#include "RegisterGroupListItem.h"
#include "RegistersWindowListView.h"
#include "RegistersWindowListViewItem.h"
#include "SearchBox.h"
#include "SymbolicDebuggerInterface.h"
#include "WidgetStrip.h"
#include "TolmAction.h"
#include "TolmLineEdit.h"
#include "TolmListViewItem.h"
#include "TolmPopupMenu.h"
#include "WidgetStrip.h"

#include <QActionGroup>
#include <QDomDocument>
#include <QDomElement>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>

namespace
{
// A function-local static exists from its first use on, whatever the order of static
// initialisation. One handler serves all windows; while it is empty, locateMemory turns to a
// memory window instead.
std::function<void(uint32_t, uint32_t)> &locateHandler()
{
  static std::function<void(uint32_t, uint32_t)> h;
  return h;
}
// Shared by all windows as well, but with no fallback: without a handler addToWatch has no effect.
std::function<void(const QString &, const QString &)> &watchHandler()
{
  static std::function<void(const QString &, const QString &)> h;
  return h;
}
// When set, this receives the label and value rows and the modal dialog of properties() is not
// opened.
std::function<void(const QList<QPair<QString, QString>> &)> &propertiesHandler()
{
  static std::function<void(const QList<QPair<QString, QString>> &)> h;
  return h;
}

// Joins the first-column texts from the top row down, so register R0 of group CPU gives CPU/R0 and
// a field below it gives a third part. findPath splits at the slash again, so the scheme needs
// names without one.
QString pathOf(QTreeWidgetItem *item)
{
  QString path = item->text(0);
  for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
    path = p->text(0) + QLatin1Char('/') + path;
  return path;
}

QFrame *separatorLine(QFrame::Shape shape)
{
  auto *line = new QFrame;
  line->setFrameShape(shape);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}
}

void RegistersWindow::setLocateMemoryHandler(std::function<void(uint32_t, uint32_t)> handler)
{
  locateHandler() = std::move(handler);
}
void RegistersWindow::setAddToWatchHandler(std::function<void(const QString &, const QString &)> handler)
{
  watchHandler() = std::move(handler);
}
void RegistersWindow::setPropertiesHandler(std::function<void(const QList<QPair<QString, QString>> &)> handler)
{
  propertiesHandler() = std::move(handler);
}

// Goes from lists and menus to actions, then to the strip and the context menu, because each step
// uses pointers made by the one before. Every action must be made through makeAction, or action()
// will not find it later.
RegistersWindow::RegistersWindow(DebugWindowHost *host, const QString &caption, QWidget *parent,
                                 const QString &name)
  : DisplayWindow(host, caption, name, parent, QStringLiteral("$ide_register_window"))
{
  registerList_ = new RegistersWindowListView(host);
  resultsList_ = new TolmListView;
  resultsList_->setColumnCount(2);
  resultsList_->setHeaderLabels(QStringList{QStringLiteral("Register"), QStringLiteral("Group")});
  resultsList_->setEmptyText(QStringLiteral("No results"));
  resultsList_->setRootIsDecorated(false);

  groupsMenu_ = new TolmPopupMenu(this, QStringLiteral("register-groups"));
  contextMenu_ = new TolmPopupMenu(this, QStringLiteral("register-context"));

  TolmAction *showCPU = makeAction("Show CPU Registers", "&Show CPU registers", "Show all CPU register groups",
                                   "cpu-show", false);
  TolmAction *hideCPU = makeAction("Hide CPU Registers", "&Hide CPU registers", "Hide all CPU register groups",
                                   "cpu-hide", false);
  TolmAction *binary = makeAction("Binary", "&Binary", "Show the selected item as binary.", nullptr, true);
  TolmAction *octal = makeAction("Octal", "&Octal", "Show the selected item as octal.", nullptr, true);
  TolmAction *unsignedAction =
      makeAction("Unsigned", "&Unsigned", "Show as the selected item as unsigned decimal.", nullptr, true);
  TolmAction *hexadecimal =
      makeAction("Hexadecimal", "&Hexadecimal", "Show the selected item as hexadecimal.", nullptr, true);
  TolmAction *decimal = makeAction("Decimal", "&Decimal", "Show the selected item as decimal.", nullptr, true);
  TolmAction *character =
      makeAction("Character", "&Character", "Show the selected item as a character.", nullptr, true);
  TolmAction *force =
      makeAction("Force Read", "Force &Read", "Read the register overriding the access property.", "read", false);
  TolmAction *refreshAction = makeAction("Refresh", "Re&fresh", "Refresh the register group.", "refresh", false);
  TolmAction *locate = makeAction("Locate Memory", "Locate Memor&y", "Locate the memory window to selected register.",
                                  "memory", false);
  TolmAction *watch =
      makeAction("Add To Watch", "Add To &Watch", "Add register to the active watch window.", "watch", false);
  TolmAction *props =
      makeAction("Properties", "Pr&operties", "Focus properties in Properties Window.", "properties", false);
  TolmAction *exportAction = makeAction("Export as Text", "Export as Text",
                                        "Exports the contents of the Registers window to a new text editor", "export",
                                        false);
  // makeAction only drops the spaces, which would give RegistersExportasText, so the name is set
  // by hand. This has to come before addButton, which copies it.
  exportAction->setObjectName(QStringLiteral("RegistersExportAsText"));
  radixGroup_ = new QActionGroup(this);
  radixGroup_->setExclusive(true);
  for (TolmAction *a : {binary, octal, unsignedAction, hexadecimal, decimal, character})
    radixGroup_->addAction(a);
  // These act on the current row and there is none yet; selectionChanged enables them according to
  // the kind of row.
  for (TolmAction *a : {force, refreshAction, locate, watch, props})
    a->setEnabled(false);

  connect(showCPU, &QAction::triggered, this, &RegistersWindow::showCPURegistersGroup);
  connect(hideCPU, &QAction::triggered, this, &RegistersWindow::hideCPURegistersGroup);
  connect(binary, &QAction::toggled, this, &RegistersWindow::showAsBinary);
  connect(octal, &QAction::toggled, this, &RegistersWindow::showAsOctal);
  connect(unsignedAction, &QAction::toggled, this, &RegistersWindow::showAsUnsigned);
  connect(hexadecimal, &QAction::toggled, this, &RegistersWindow::showAsHexadecimal);
  connect(decimal, &QAction::toggled, this, &RegistersWindow::showAsDecimal);
  connect(character, &QAction::toggled, this, &RegistersWindow::showAsAscii);
  connect(force, &QAction::triggered, this, &RegistersWindow::forceRead);
  connect(refreshAction, &QAction::triggered, this, &RegistersWindow::refreshGroup);
  connect(locate, &QAction::triggered, this, &RegistersWindow::locateMemory);
  connect(watch, &QAction::triggered, this, &RegistersWindow::addToWatch);
  connect(props, &QAction::triggered, this, &RegistersWindow::properties);
  connect(exportAction, &QAction::triggered, this, &RegistersWindow::exportAsText);

  // The tool strip.
  WidgetStrip *strip = toolStrip();
  groupsButton_ = new QToolButton;
  groupsButton_->setObjectName(QStringLiteral("register-groups-button:flat"));
  groupsButton_->setText(QStringLiteral("Groups"));
  groupsButton_->setIcon(HardwareIcons::icon(QStringLiteral("groups")));
  groupsButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  groupsButton_->setAutoRaise(true);
  groupsButton_->setToolTip(QStringLiteral("Groups"));
  groupsButton_->setStatusTip(QStringLiteral("Select the register groups to display"));
  groupsButton_->setPopupMode(QToolButton::InstantPopup);
  groupsButton_->setMenu(groupsMenu_);
  strip->addWidget(groupsButton_);
  // The button's object name is the action's name plus ":flat" and is read once, so the action
  // must already have its final name.
  auto addButton = [strip](QAction *a) {
    auto *b = new QToolButton;
    b->setDefaultAction(a);
    b->setAutoRaise(true);
    b->setObjectName(a->objectName() + QStringLiteral(":flat"));
    strip->addWidget(b);
  };
  addButton(showCPU);
  addButton(hideCPU);
  strip->addSeparator();
  addButton(force);
  addButton(refreshAction);
  strip->addSeparator();
  addButton(locate);
  addButton(watch);
  strip->addSeparator();
  addButton(props);
  strip->addStretch(100);
  addButton(exportAction);
  strip->addSeparator();
  searchBox_ = new SearchBox(nullptr, QStringLiteral("register-search:flat"));
  searchBox_->setPlaceholderText(QStringLiteral("Search Registers"));
  searchBox_->setMinimumWidth(160);
  strip->addWidget(searchBox_);
  connect(searchBox_->lineEdit(), &QLineEdit::textChanged, this, &RegistersWindow::filterTextChanged);

  // The context menu.
  for (TolmAction *a : {binary, octal, decimal, hexadecimal, unsignedAction, character})
    contextMenu_->addAction(a);
  contextMenu_->addSeparator();
  contextMenu_->addAction(force);
  contextMenu_->addAction(refreshAction);
  contextMenu_->addSeparator();
  contextMenu_->addAction(locate);
  contextMenu_->addAction(watch);
  contextMenu_->addSeparator();
  contextMenu_->addAction(props);

  stack_ = new QStackedWidget;
  stack_->addWidget(registerList_);
  stack_->addWidget(resultsList_);
  mainLayout()->addWidget(stack_, 100);
  setStateList(registerList_, QStringLiteral("No registers selected"));
  registerList_->setSorting(-1);
  registerList_->setContextMenuPolicy(Qt::CustomContextMenu);
  registerList_->setColumnWidth(0, 200);
  registerList_->setRootIsDecorated(false);

  connect(resultsList_, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem *item) {
    selectListViewItemPressed(item);
  });
  connect(registerList_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem *current) { selectionChanged(current); });
  // For a scroll area the position comes in viewport coordinates, which is what itemAt expects;
  // the global point must therefore be mapped from the viewport and not from the list itself.
  connect(registerList_, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
    onRightButtonPressed(registerList_->itemAt(pos), registerList_->viewport()->mapToGlobal(pos), 0);
  });

  // Without groups there is nothing to select or show; rebuild enables the three and reset
  // disables them again.
  groupsButton_->setEnabled(false);
  showCPU->setEnabled(false);
  hideCPU->setEnabled(false);
}

// A dying tree can still report a change of its current item, and the slot would then use actions_
// and radixGroup_ when they are already destroyed. Cutting the connections first keeps such late
// signals away from this object.
RegistersWindow::~RegistersWindow()
{
  // The lists go with the child widgets, after this window's own part.
  registerList_->disconnect(this);
  resultsList_->disconnect(this);
  searchBox_->lineEdit()->disconnect(this);
}

// The object name is "Registers" plus the text without its spaces, so "Force Read" becomes
// RegistersForceRead. The text is also stored as the tool tip, one of the two things action()
// compares. A null icon name picks the constructor without an icon.
TolmAction *RegistersWindow::makeAction(const QString &text, const QString &menuText, const QString &statusTip,
                                        const char *icon, bool toggle)
{
  QString name = text;
  name.remove(QLatin1Char(' '));
  auto *a = icon ? new TolmAction(text, HardwareIcons::icon(QLatin1String(icon)), menuText, QKeySequence(), this,
                                  QStringLiteral("Registers") + name, toggle)
                 : new TolmAction(text, menuText, QKeySequence(), this, QStringLiteral("Registers") + name, toggle);
  a->setStatusTip(statusTip);
  a->setToolTip(text);
  actions_ << a;
  return a;
}

// Gives null when neither label nor tool tip matches. The callers here use the result directly, so
// a text changed in the constructor has to change in each lookup too.
TolmAction *RegistersWindow::action(const QString &text) const
{
  for (TolmAction *a : actions_)
    if (a->labelText() == text || a->toolTip() == text)
      return a;
  return nullptr;
}

QString RegistersWindow::defaultDockSite(const QString &perspective) const
{
  if (perspective == QLatin1String("Debug") && caption() == QLatin1String("Registers 1"))
    return QStringLiteral("^DockRightBottom");
  return QStringLiteral("DockRightBottom");
}

// Registers are read only from a connected and stopped target that has a debugger. In any other
// state the rows stay in place and are not reread, and just the state text is brought up to date.
void RegistersWindow::updateDisplay()
{
  setStateList(registerList_, QStringLiteral("No registers selected"));
  showStateText();
  if (host() && host()->isTargetConnected() && host()->state() == DebugWindowHost::Stopped &&
      host()->currentDebugger())
    registerList_->refreshAll();
}

// Gives one "name=value" line for each second-level row, in tree order. Group titles and bit
// fields are left out.
QStringList RegistersWindow::textLines() const
{
  QStringList lines;
  for (int i = 0; i < registerList_->topLevelItemCount(); ++i) {
    QTreeWidgetItem *group = registerList_->topLevelItem(i);
    for (int j = 0; j < group->childCount(); ++j)
      lines << group->child(j)->text(0) + QLatin1Char('=') + group->child(j)->text(1);
  }
  return lines;
}

QString RegistersWindow::projectName(ProjectElement *project) const
{
  return project ? ProjectSystem::nodeName(project) : QString();
}

void RegistersWindow::start(ProjectElement *project, const QString &configuration)
{
  DisplayWindow::start(project, configuration);
  // A state made here is marked new, so that rebuild fills it with the debugger's default groups.
  // The name is set before switched() runs, because rebuild looks the state up by name and would
  // otherwise not find this one.
  if (!current_) {
    states_.push_back(std::make_unique<RegisterDisplayState>());
    // The vector holds unique pointers, so this raw pointer stays valid when states_ grows and its
    // storage moves.
    current_ = states_.back().get();
    current_->name = projectName(project);
    newState_ = true;
  } else if (current_->name.isEmpty()) {
    current_->name = projectName(project);
  }
  switched(project, configuration);
}

void RegistersWindow::switched(ProjectElement *project, const QString &)
{
  rebuild(project);
}

void RegistersWindow::reset()
{
  DisplayWindow::reset();
  // The state is read from the rows, so it has to be captured before they are cleared. An empty
  // tree is not captured: captureState first clears the saved lists, and calling it twice in a row
  // would wipe what the first call stored.
  if (current_ && registerList_->topLevelItemCount() > 0)
    captureState();
  registerList_->clear();
  resultsList_->clear();
  // This only forgets the pointers. The switches themselves belong to the panel in the groups menu
  // and go when buildPanel clears that menu.
  sliders_.clear();
  groupStates_.clear();
  groupsButton_->setEnabled(false);
  action(QStringLiteral("Show CPU Registers"))->setEnabled(false);
  action(QStringLiteral("Hide CPU Registers"))->setEnabled(false);
}

// The blank in the prefix matters: "CPU" and "CPU Control" count as CPU groups, while "CPUID" does
// not.
bool RegistersWindow::isCPUGroup(const QString &name)
{
  return name == QLatin1String("CPU") || name.startsWith(QLatin1String("CPU "));
}

// Descends one level per path part and takes the first row with that text on each level; a missing
// part ends the walk with null. Splitting always yields at least one part, so parts[0] exists even
// for an empty path.
QTreeWidgetItem *RegistersWindow::findPath(const QString &path) const
{
  const QStringList parts = path.split(QLatin1Char('/'));
  QTreeWidgetItem *row = nullptr;
  for (int i = 0; i < registerList_->topLevelItemCount(); ++i)
    if (registerList_->topLevelItem(i)->text(0) == parts[0]) {
      row = registerList_->topLevelItem(i);
      break;
    }
  for (int p = 1; row && p < parts.size(); ++p) {
    QTreeWidgetItem *next = nullptr;
    for (int i = 0; i < row->childCount(); ++i)
      if (row->child(i)->text(0) == parts[p]) {
        next = row->child(i);
        break;
      }
    row = next;
  }
  return row;
}

// Replaces the lists of the current state with what the tree shows now: open rows, radixes and
// shown registers, each stored as paths. Values are not saved. It must run while current_ still
// points to the state these rows belong to.
void RegistersWindow::captureState()
{
  if (!current_)
    return;
  current_->clearLists();
  for (QTreeWidgetItem *item : registerList_->allItems()) {
    const QString path = pathOf(item);
    if (item->isExpanded() && item->childCount() > 0)
      current_->openNodes << path;
    // A radix without a list gives null and is skipped. Hexadecimal needs no replay, since every
    // row starts with 16; rebuild sets only 10, 11, 8, 2 and 1.
    if (auto *radix = dynamic_cast<Radix *>(item))
      if (QStringList *list = current_->radixList(radix->radix()))
        *list << path;
    if (registerRowOf(item) && !item->isHidden())
      current_->visibleNodes << path;
  }
}

// Swaps the whole tree to the display state of a project. The old rows are captured first and
// current_ changes only after that; the other way round, one project's registers would be saved
// under the name of another.
void RegistersWindow::rebuild(ProjectElement *project)
{
  // Clearing a non-empty search emits textChanged, and filterTextChanged then brings the register
  // tree back to the front.
  searchBox_->lineEdit()->clear();
  if (registerList_->topLevelItemCount() > 0)
    captureState();
  const QString name = projectName(project);
  RegisterDisplayState *state = nullptr;
  for (auto &s : states_)
    if (s->name == name) {
      state = s.get();
      break;
    }
  if (!state) {
    // An unnamed current state, for example one set up before the project was known, is taken over
    // and named instead of being left behind beside a second one.
    if (current_ && current_->name.isEmpty()) {
      state = current_;
      state->name = name;
    } else {
      states_.push_back(std::make_unique<RegisterDisplayState>());
      state = states_.back().get();
      state->name = name;
      newState_ = true;
    }
  }
  current_ = state;
  registerList_->clear();
  resultsList_->clear();
  sliders_.clear();
  groupStates_.clear();

  SymbolicDebuggerInterface *debugger = host() ? host()->currentDebugger() : nullptr;
  QStringList cpuGroups, peripheralGroups;
  if (debugger) {
    cpuGroups = debugger->registerGroups();
    peripheralGroups = debugger->peripheralGroups();
  }
  if (newState_ && debugger) {
    // Turns the debugger's flags for a group into saved paths, as if the user had chosen them. A
    // visible group CPU with R0 and R1 adds CPU/R0 and CPU/R1; an open one adds CPU to the open
    // nodes. Existing states skip this, so the user's own choice is not mixed with the defaults.
    auto defaults = [this](const QString &group, bool visible, bool open,
                           const std::vector<RegisterViewDescription> *registers) {
      if (visible && registers)
        for (const RegisterViewDescription &r : *registers)
          current_->visibleNodes << group + QLatin1Char('/') + r.name;
      if (open)
        current_->openNodes << group;
    };
    for (const QString &g : cpuGroups) {
      bool visible = false, open = false;
      debugger->registerGroupFlags(g, visible, open);
      defaults(g, visible, open, debugger->registersOfGroup(g));
    }
    for (const QString &g : peripheralGroups) {
      bool visible = false, open = false;
      debugger->peripheralGroupFlags(g, visible, open);
      defaults(g, visible, open, debugger->registersOfPeripheralGroup(g));
    }
  }
  // The panel has to exist before any register is shown, because setGroupState looks up the
  // switches made here, and buildPanel sets all group states back to 0.
  buildPanel(cpuGroups, peripheralGroups);
  groupsButton_->setEnabled(true);
  action(QStringLiteral("Show CPU Registers"))->setEnabled(true);
  action(QStringLiteral("Hide CPU Registers"))->setEnabled(true);

  registerList_->suspendSorting();
  const QStringList visible = current_->visibleNodes;
  for (const QString &path : visible) {
    // Only paths of the form group/register are replayed. A register the debugger does not know is
    // dropped quietly, since findDescription gives null for it.
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.size() == 2)
      showRegister(parts[0], parts[1]);
  }
  // groupRow expands each title row it makes, so all are closed first and then just the saved ones
  // are opened.
  for (int i = 0; i < registerList_->topLevelItemCount(); ++i)
    registerList_->topLevelItem(i)->setExpanded(false);
  for (const QString &path : current_->openNodes)
    if (QTreeWidgetItem *row = findPath(path))
      row->setExpanded(true);
  registerList_->resumeSorting();
  // Radixes come last because they are set on the rows themselves. A path whose row does not exist
  // gives null from findPath, the cast passes that null on, and the entry is skipped.
  const std::pair<QStringList *, int> radixes[] = {{&current_->decimalNodes, 10},
                                                   {&current_->unsignedNodes, 11},
                                                   {&current_->octalNodes, 8},
                                                   {&current_->binaryNodes, 2},
                                                   {&current_->asciiNodes, 1}};
  for (const auto &entry : radixes)
    for (const QString &path : *entry.first)
      if (auto *radix = dynamic_cast<Radix *>(findPath(path)))
        radix->setRadix(entry.second);
  newState_ = false;
  invalidate();
}

// Makes the content of the groups menu from scratch: one vertical strip of switches for each
// layout column, with lines between columns and before the positions the layout marks. Each switch
// is entered in sliders_ under its group name, which is also the text sliderClicked reads back.
void RegistersWindow::buildPanel(const QStringList &cpuGroups, const QStringList &peripheralGroups)
{
  // The menu owns the widget action of the previous panel, so clearing it deletes that action and
  // the old switches with it.
  groupsMenu_->clear();
  auto *scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  auto *inner = new QWidget;
  auto *row = new QHBoxLayout(inner);
  row->setContentsMargins(5, 5, 5, 5);
  row->setSpacing(8);
  QStringList sorted = peripheralGroups;
  PeripheralGroupLayout::sortNames(sorted);
  const QList<PeripheralGroupLayout::Column> columns =
      PeripheralGroupLayout::columns(cpuGroups, PeripheralGroupLayout::formRuns(sorted));
  QList<CheckSlider *> all;
  for (int c = 0; c < columns.size(); ++c) {
    if (c > 0)
      row->addWidget(separatorLine(QFrame::VLine));
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    const PeripheralGroupLayout::Column &col = columns[c];
    for (int i = 0; i < col.switches.size(); ++i) {
      if (col.separatorsBefore.contains(i))
        column->addWidget(separatorLine(QFrame::HLine));
      auto *slider = new CheckSlider(col.switches[i]);
      connect(slider, &QAbstractButton::clicked, this, &RegistersWindow::sliderClicked);
      sliders_[col.switches[i]] = slider;
      groupStates_[col.switches[i]] = 0;
      column->addWidget(slider);
      all << slider;
    }
    column->addStretch(100);
    row->addLayout(column);
  }
  // All switches get the width of the widest one, so that they line up within and across the
  // columns.
  int widest = 0;
  for (CheckSlider *s : all)
    widest = std::max(widest, s->sizeHint().width());
  for (CheckSlider *s : all)
    s->setMinimumWidth(widest);
  scroll->setWidget(inner);
  QSize size = inner->sizeHint();
  const QScreen *screen = QGuiApplication::primaryScreen();
  const int screenHeight = screen ? screen->availableGeometry().height() : 1024;
  // On a screen 1024 high, a panel of 1006 or more is cut to 1005 and scrolls. The scroll bar then
  // takes room from the content, so the width grows by the bar's own width to spare a second,
  // horizontal bar.
  if (size.height() >= screenHeight - 18) {
    size.setHeight(screenHeight - 19);
    size.setWidth(size.width() + scroll->verticalScrollBar()->sizeHint().width());
  }
  scroll->setFixedSize(size);
  // A menu holds actions and not widgets; the widget action carries the panel into it and takes
  // ownership of the scroll area.
  auto *holder = new QWidgetAction(groupsMenu_);
  holder->setDefaultWidget(scroll);
  groupsMenu_->addAction(holder);
  panel_ = inner;
}

// Looks for a title row by name and makes it only if asked. A top-level row of another type with
// the same name gives null in both cases.
RegisterGroupListItem *RegistersWindow::groupRow(const QString &name, bool create)
{
  for (int i = 0; i < registerList_->topLevelItemCount(); ++i)
    if (registerList_->topLevelItem(i)->text(0) == name)
      return dynamic_cast<RegisterGroupListItem *>(registerList_->topLevelItem(i));
  if (!create)
    return nullptr;
  RegisterGroupListItem *row = RegisterGroupListItem::findOrCreate(registerList_, name);
  row->setExpanded(true);
  QToolButton *hide = row->button(RegisterGroupListItem::HideButton);
  // The slots learn only which button sent the signal, so the group name travels with the button
  // as a property. The connections are made just for a new row; an existing row returns earlier
  // and is never connected twice.
  hide->setProperty("group", name);
  hide->setToolTip(QStringLiteral("Hide Group"));
  connect(hide, &QToolButton::clicked, this, &RegistersWindow::hideGroupSlot);
  QToolButton *select = row->button(RegisterGroupListItem::SelectButton);
  select->setProperty("group", name);
  select->setToolTip(QStringLiteral("Select Registers"));
  connect(select, &QToolButton::clicked, this, &RegistersWindow::showGroupSlot);
  registerList_->schedulePlaceGroupButtons();
  return row;
}

// A register that is already shown is left untouched, so showing a partly shown group adds the
// missing ones and keeps the radix and open state of the rest.
void RegistersWindow::addRegisterRow(RegisterGroupListItem *row, const RegisterViewDescription &d)
{
  for (int i = 0; i < row->childCount(); ++i)
    if (row->child(i)->text(0) == d.name)
      return;
  // The location is converted to int here, so an address such as 0xE0000000 is passed as a
  // negative number. Code that needs the address casts it back to unsigned before use.
  BitFieldListViewItem *reg =
      registerList_->addRegister(row, int(d.location), d.name, d.description, d.access, int(d.size), d.bitFields);
  if (reg) {
    reg->isRegisterNumber = d.isRegisterNumber;
    reg->isFloatingPoint = d.isFloatingPoint;
  }
}

// The state is 0 when no register of the group is shown, 1 when all are and 2 when some are. The
// caller must have changed the tree already, since the title row is looked up afresh and is absent
// for a hidden group.
void RegistersWindow::setGroupState(const QString &group, int state)
{
  groupStates_[group] = state;
  if (CheckSlider *s = sliders_.value(group))
    s->setState(state);
  RegisterGroupListItem *row = groupRow(group, false);
  if (row && (state == 1 || state == 2)) {
    QToolButton *select = row->button(RegisterGroupListItem::SelectButton);
    if (!select->menu()) {
      // Made once per title row, when its first registers appear, and still empty: registerMenu
      // fills it each time it is about to open. Its object name is the group, which
      // registerPopupMenuAboutToShow and registerToggled read back.
      auto *menu = new TolmPopupMenu(select, group);
      menu->setObjectName(group);
      select->setMenu(menu);
      select->setPopupMode(QToolButton::InstantPopup);
      connect(menu, &QMenu::aboutToShow, this, &RegistersWindow::registerPopupMenuAboutToShow);
    }
  }
  registerList_->schedulePlaceGroupButtons();
}

// Searches the CPU groups first, so a group and register known to both lists resolve to the CPU
// one. groupSize becomes the length of the list with the match, or 0 if there is none. The result
// points into the debugger's own list and is not a copy to keep.
const RegisterViewDescription *RegistersWindow::findDescription(const QString &group, const QString &name,
                                                                 int &groupSize) const
{
  SymbolicDebuggerInterface *debugger = host() ? host()->currentDebugger() : nullptr;
  groupSize = 0;
  if (!debugger)
    return nullptr;
  for (const std::vector<RegisterViewDescription> *list :
       {debugger->registersOfGroup(group), debugger->registersOfPeripheralGroup(group)}) {
    if (!list)
      continue;
    for (const RegisterViewDescription &d : *list)
      if (d.name == name) {
        groupSize = int(list->size());
        return &d;
      }
  }
  return nullptr;
}

void RegistersWindow::showRegister(const QString &group, const QString &name)
{
  int groupSize = 0;
  const RegisterViewDescription *d = findDescription(group, name, groupSize);
  if (!d)
    return;
  RegisterGroupListItem *row = groupRow(group, true);
  addRegisterRow(row, *d);
  // In a group of 16 registers, showing the 15th leaves the state at 2 and showing the 16th makes
  // it 1.
  setGroupState(group, row->childCount() >= groupSize ? 1 : 2);
}

void RegistersWindow::hideRegister(const QString &group, const QString &name)
{
  RegisterGroupListItem *row = groupRow(group, false);
  if (!row)
    return;
  for (int i = 0; i < row->childCount(); ++i)
    if (row->child(i)->text(0) == name) {
      // Deleting the item also takes it out of its parent, so the later indexes shift and the loop
      // must end here. The child count below is already the new one.
      delete row->child(i);
      break;
    }
  int state = 2;
  if (row->childCount() == 0) {
    // A title row without registers is not kept. It has to go before setGroupState, which looks
    // the row up again by name.
    delete row;
    state = 0;
  }
  setGroupState(group, state);
}

void RegistersWindow::showGroup(const QString &name)
{
  SymbolicDebuggerInterface *debugger = host() ? host()->currentDebugger() : nullptr;
  if (!debugger)
    return;
  for (const std::vector<RegisterViewDescription> *list :
       {debugger->registersOfGroup(name), debugger->registersOfPeripheralGroup(name)}) {
    // A name normally belongs to just one of the two kinds of group. The list that does not know
    // it is skipped before groupRow is called, so no empty title row is made for it.
    if (!list || list->empty())
      continue;
    RegisterGroupListItem *row = groupRow(name, true);
    for (const RegisterViewDescription &d : *list)
      addRegisterRow(row, d);
    setGroupState(name, row->childCount() >= int(list->size()) ? 1 : 2);
    row->setSortGroup(-1);
    // New rows have no value yet. On a stopped target they are read at once; otherwise they wait
    // for a later refresh. The host cannot be null at this point, since the debugger was obtained
    // through it.
    if (host()->state() == DebugWindowHost::Stopped)
      row->refresh();
  }
}

// Deleting the title row takes its registers with it. Deleting null does nothing, so hiding a
// hidden group just sets its state to 0 again.
void RegistersWindow::hideGroup(const QString &name)
{
  delete groupRow(name, false);
  setGroupState(name, 0);
}

void RegistersWindow::sliderClicked()
{
  auto *s = qobject_cast<CheckSlider *>(sender());
  if (!s)
    return;
  const QString name = s->text();
  // Only a fully shown group is hidden. States 0 and 2 both lead to showGroup, so a click on a
  // partly shown group completes it first and a second click hides it.
  if (groupStates_.value(name) == 1)
    hideGroup(name);
  else
    showGroup(name);
  // showGroup returns without touching the switch when there is no debugger, so the switch is
  // always set back to the stored state.
  s->setState(groupStates_.value(name));
  updateResultIcons();
}

void RegistersWindow::hideGroupSlot()
{
  if (QObject *s = sender())
    hideGroup(s->property("group").toString());
}

void RegistersWindow::showGroupSlot()
{
  if (QObject *s = sender())
    showGroup(s->property("group").toString());
}

void RegistersWindow::showCPURegistersGroup()
{
  for (auto it = groupStates_.begin(); it != groupStates_.end(); ++it)
    if (isCPUGroup(it.key()) && it.value() != 1)
      showGroup(it.key());
  updateResultIcons();
}

void RegistersWindow::hideCPURegistersGroup()
{
  // The names are copied first because hideGroup writes to groupStates_ while the loop runs.
  const QStringList names = groupStates_.keys();
  for (const QString &name : names)
    if (isCPUGroup(name) && groupStates_.value(name) == 1)
      hideGroup(name);
  updateResultIcons();
}

// Refills the register menu of a group from the debugger's list, ticking what the tree shows at
// this moment. It gives null when the group has no title row or its button has no menu yet.
TolmPopupMenu *RegistersWindow::registerMenu(const QString &group)
{
  RegisterGroupListItem *row = groupRow(group, false);
  if (!row)
    return nullptr;
  auto *menu = qobject_cast<TolmPopupMenu *>(row->button(RegisterGroupListItem::SelectButton)->menu());
  if (!menu)
    return nullptr;
  menu->clear();
  SymbolicDebuggerInterface *debugger = host() ? host()->currentDebugger() : nullptr;
  const std::vector<RegisterViewDescription> *list =
      debugger ? debugger->registersOfPeripheralGroup(group) : nullptr;
  if (list && !list->empty()) {
    QAction *title = menu->addAction(group + QStringLiteral(" Registers"));
    // A disabled action cannot be triggered, so the heading never reaches registerToggled as if it
    // were a register name.
    title->setEnabled(false);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    QStringList names;
    for (const RegisterViewDescription &d : *list)
      names << d.name;
    names.sort();
    for (const QString &n : names) {
      QAction *a = menu->addAction(n);
      a->setCheckable(true);
      const bool shown = isRegisterShown(group, n);
      a->setChecked(shown);
      a->setIcon(shown ? HardwareIcons::shownIcon() : HardwareIcons::notShownIcon());
    }
    // This runs each time the menu opens. Without the unique connection, the third opening would
    // call registerToggled three times for a single click.
    connect(menu, &QMenu::triggered, this, &RegistersWindow::registerToggled, Qt::UniqueConnection);
  }
  // A triggered action carries just the register's name; registerToggled takes the group from the
  // menu remembered here.
  lastRegisterMenu_ = menu;
  return menu;
}

void RegistersWindow::registerPopupMenuAboutToShow()
{
  if (auto *menu = qobject_cast<TolmPopupMenu *>(sender()))
    registerMenu(menu->objectName());
}

void RegistersWindow::registerToggled(QAction *a)
{
  if (!lastRegisterMenu_ || !a)
    return;
  const QString group = lastRegisterMenu_->objectName();
  const QString name = a->text();
  // The action's check has already flipped: it now tells the wanted state.
  if (a->isChecked())
    showRegister(group, name);
  else
    hideRegister(group, name);
  updateResultIcons();
}

// Asks the tree itself, because the group states tell only none, all or some and cannot answer for
// one register.
bool RegistersWindow::isRegisterShown(const QString &group, const QString &name) const
{
  return findPath(group + QLatin1Char('/') + name) != nullptr;
}

// Empty text brings the tree back but leaves the result rows in place for the next search. Any
// other text shows the result list and hides the rows that do not match.
void RegistersWindow::filterTextChanged(const QString &text)
{
  if (text.isEmpty()) {
    stack_->setCurrentWidget(registerList_);
    return;
  }
  const bool wasShown = stack_->currentWidget() == resultsList_;
  stack_->setCurrentWidget(resultsList_);
  SymbolicDebuggerInterface *debugger = host() ? host()->currentDebugger() : nullptr;
  // The list is filled once, on leaving the tree with no rows there, and later keystrokes only
  // filter it. rebuild and reset clear it, so the next search collects the groups of the project
  // then in use.
  if (!wasShown && resultsList_->topLevelItemCount() == 0 && debugger) {
    for (const QString &group : debugger->peripheralGroups()) {
      const std::vector<RegisterViewDescription> *list = debugger->registersOfPeripheralGroup(group);
      if (!list)
        continue;
      for (const RegisterViewDescription &d : *list) {
        // Register name first, then group: updateResultIcons and selectListViewItemPressed read
        // the columns in this order.
        auto *row = new TolmListViewItem(resultsList_, QStringList{d.name, group});
        row->setMonospace(true);
      }
    }
  }
  updateResultIcons();
  for (int i = 0; i < resultsList_->topLevelItemCount(); ++i) {
    auto *row = static_cast<TolmListViewItem *>(resultsList_->topLevelItem(i));
    // The search ignores case and matches anywhere in the name. Typing "dr" finds GPIO_IDR at
    // position 6, and two characters from there are marked.
    const int at = row->text(0).indexOf(text, 0, Qt::CaseInsensitive);
    row->setHidden(at < 0);
    if (at >= 0)
      row->setMatch(at, int(text.size()), QColor(255, 200, 0));
    else
      row->clearMatch();
  }
}

// Has to run after each change to the shown registers while results may be visible, because the
// icons are set from the tree here and do not follow it on their own.
void RegistersWindow::updateResultIcons()
{
  for (int i = 0; i < resultsList_->topLevelItemCount(); ++i) {
    // The static cast holds because filterTextChanged is the one place that adds rows to this
    // list, and it adds only this type.
    auto *row = static_cast<TolmListViewItem *>(resultsList_->topLevelItem(i));
    row->setPixmap(0, isRegisterShown(row->text(1), row->text(0)) ? HardwareIcons::shownIcon()
                                                                  : HardwareIcons::notShownIcon());
  }
}

// Pressing a hit toggles its register in the tree behind the list. The search stays open, so
// several registers can be picked one after another.
void RegistersWindow::selectListViewItemPressed(QTreeWidgetItem *item)
{
  if (!item)
    return;
  if (isRegisterShown(item->text(1), item->text(0)))
    hideRegister(item->text(1), item->text(0));
  else
    showRegister(item->text(1), item->text(0));
  updateResultIcons();
}

void RegistersWindow::popUpRegisterGroupsMenu()
{
  groupsButton_->showMenu();
}

// Fits the actions to the kind of row: a register, a bit field, a group title, or none at all when
// the tree is cleared. A null item simply fails the casts.
void RegistersWindow::selectionChanged(QTreeWidgetItem *item)
{
  auto *radix = dynamic_cast<Radix *>(item);
  BitFieldListViewItem *reg = registerRowOf(item);
  const bool group = dynamic_cast<RegisterGroupListItem *>(item) != nullptr;
  if (radix) {
    const int r = radix->radix();
    const char *text = r == 2 ? "Binary" : r == 8 ? "Octal" : r == 10 ? "Decimal" : r == 11 ? "Unsigned"
                                                                         : r == 1 ? "Character" : "Hexadecimal";
    // Ticking an action would emit toggled and set a radix, though the user only moved to another
    // row. With the signals blocked the group cannot untick the others either, so each action is
    // given its check explicitly.
    const QSignalBlocker block(radixGroup_);
    for (QAction *a : radixGroup_->actions()) {
      const QSignalBlocker b(a);
      a->setChecked(static_cast<TolmAction *>(a)->labelText() == QLatin1String(text));
    }
  }
  for (QAction *a : radixGroup_->actions())
    a->setEnabled(radix != nullptr);
  action(QStringLiteral("Force Read"))->setEnabled(reg != nullptr);
  action(QStringLiteral("Refresh"))->setEnabled(group);
  // For such a register the location is a number and not a memory address, so there is nothing to
  // locate or to cast in a watch expression.
  action(QStringLiteral("Locate Memory"))->setEnabled(reg && !reg->isRegisterNumber);
  action(QStringLiteral("Add To Watch"))->setEnabled(reg && !reg->isRegisterNumber);
  action(QStringLiteral("Properties"))->setEnabled(!group);
}

void RegistersWindow::onRightButtonPressed(QTreeWidgetItem *item, const QPoint &point, int)
{
  if (!item)
    return;
  // Making the row current runs selectionChanged first, so the ticks and enabled actions already
  // belong to this row when the menu opens. The menu's slots also work on the current item.
  registerList_->setCurrentItem(item);
  contextMenu_->removeAccels();
  contextMenu_->popup(point);
}

// In the exclusive group a change from hexadecimal to binary makes two calls, one with off for 16
// and one with on for 2. Only the second may act, or the order of the calls would decide the
// radix.
void RegistersWindow::setRadixOfCurrent(int radix, bool on)
{
  if (!on)
    return;
  if (auto *r = dynamic_cast<Radix *>(registerList_->currentItem()))
    r->setRadix(radix);
}

void RegistersWindow::showAsBinary(bool on) { setRadixOfCurrent(2, on); }
void RegistersWindow::showAsOctal(bool on) { setRadixOfCurrent(8, on); }
void RegistersWindow::showAsDecimal(bool on) { setRadixOfCurrent(10, on); }
void RegistersWindow::showAsUnsigned(bool on) { setRadixOfCurrent(11, on); }
void RegistersWindow::showAsHexadecimal(bool on) { setRadixOfCurrent(16, on); }
void RegistersWindow::showAsAscii(bool on) { setRadixOfCurrent(1, on); }

// Passes true where the group refresh passes false: the register is read even if its access
// property would keep it out of a normal refresh.
void RegistersWindow::forceRead()
{
  if (BitFieldListViewItem *reg = registerRowOf(registerList_->currentItem()))
    reg->refreshValue(true);
}

// When a title row is current, only its registers are reread; otherwise the whole list is.
void RegistersWindow::refreshGroup()
{
  if (auto *group = dynamic_cast<RegisterGroupListItem *>(registerList_->currentItem()))
    group->refresh();
  else
    registerList_->refreshAll();
}

void RegistersWindow::locateMemory()
{
  BitFieldListViewItem *reg = registerRowOf(registerList_->currentItem());
  if (!reg || reg->isRegisterNumber)
    return;
  // A handler, if set, takes precedence and no memory window is touched. With neither a handler
  // nor a memory window the call does nothing.
  if (locateHandler()) {
    locateHandler()(uint32_t(reg->location), uint32_t(reg->size));
  } else if (MemoryWindow *memory = MemoryWindow::mostRecent()) {
    // The most recently updated memory window shows the register.
    memory->update(unsigned(reg->location), unsigned(reg->size));
    memory->showWindow();
  }
}

void RegistersWindow::addToWatch()
{
  BitFieldListViewItem *reg = registerRowOf(registerList_->currentItem());
  if (!reg || reg->isRegisterNumber)
    return;
  SymbolicDebuggerInterface *debugger = host() ? host()->currentDebugger() : nullptr;
  QString cast;
  // The debugger's access size is tested first, so a register of that size is watched as plain
  // unsigned. If that size is 4, a 4-byte register at 0x40000000 gives "*(unsigned *)0x40000000";
  // if it is 2, the same register falls through to unsigned long.
  if (debugger && reg->size == debugger->accessSizeFor(0))
    cast = QStringLiteral("*(unsigned *)0x");
  else if (reg->size == 2)
    cast = QStringLiteral("*(unsigned short *)0x");
  else if (reg->size == 4)
    cast = QStringLiteral("*(unsigned long *)0x");
  else if (reg->size == 1)
    cast = QStringLiteral("*(unsigned char *)0x");
  else
    cast = QStringLiteral("*(unsigned *)0x");
  if (watchHandler())
    watchHandler()(cast + QString::number(uint32_t(reg->location), 16), reg->rowName());
}

// Gives label and value rows for the current item. For a bit field its own rows come first and
// those of its register follow, so "(Name)" appears twice; properties() relies on that second one
// to find the border. A row that is neither gives an empty list.
QList<QPair<QString, QString>> RegistersWindow::propertyRows() const
{
  QList<QPair<QString, QString>> rows;
  QTreeWidgetItem *item = registerList_->currentItem();
  BitFieldListViewItem *reg = registerRowOf(item);
  if (!reg) {
    BitFieldListViewItemBase *field = bitFieldRow(item);
    if (!field)
      return rows;
    rows << qMakePair(QStringLiteral("(Name)"), field->rowName());
    if (!field->description.isEmpty())
      rows << qMakePair(QStringLiteral("Description"), field->description);
    rows << qMakePair(QStringLiteral("Bit Offset"), QString::number(field->location));
    // The width is the sum of both size members, so 5 and 3 are shown as 8.
    rows << qMakePair(QStringLiteral("Bit Size"), QString::number(field->size + field->size2));
    reg = registerRowOf(item->parent());
    if (!reg)
      return rows;
  }
  rows << qMakePair(QStringLiteral("(Name)"), reg->rowName());
  if (!reg->description.isEmpty())
    rows << qMakePair(QStringLiteral("Description"), reg->description);
  // A register known by number has no address row, so consumers must go by the labels and not by
  // fixed positions.
  if (!reg->isRegisterNumber)
    rows << qMakePair(QStringLiteral("Address"), QStringLiteral("0x") + QString::number(uint32_t(reg->location), 16));
  rows << qMakePair(QStringLiteral("Size"), QString::number(reg->size));
  rows << qMakePair(QStringLiteral("Access"), BitFieldListViewItemBase::accessText(reg->access));
  return rows;
}

namespace
{
// The property classes of the properties dialog, made once for all windows:
// the register's on page "Register Properties", the field's on page
// "BitField Properties", in the order of the rows.
const PropertyClass *propertyClassFor(bool field, int index)
{
  struct Definition
  {
    const char *name, *shortText, *longText;
  };
  // The entries must keep the order of registerLabels in properties(), and the field entries that
  // of fieldLabels, because the position of a label there is the index used here.
  static const Definition registerDefinitions[] = {
      {"name", "(Name)", "The name of the register."},
      {"description", "Description", "The description of the register."},
      {"address", "Address", "The address of the register."},
      {"size", "Size", "The size of the register."},
      {"access", "Access", "Access the debugger has to the register."}};
  static const Definition fieldDefinitions[] = {{"name", "(Name)", "The name of the bitfield."},
                                                {"description", "Description", "The description of the bitfield."},
                                                {"bitoffset", "Bit Offset", "The bit offset of the bitfield."},
                                                {"bitsize", "Bit Size", "The number of bits in the bitfield."}};
  // Built on the first call and kept until the program ends, so the pointers handed out stay valid
  // for every property value that refers to them.
  static const std::vector<std::unique_ptr<PropertyClass>> classes = [] {
    std::vector<std::unique_ptr<PropertyClass>> c;
    for (const Definition &d : registerDefinitions)
      c.push_back(std::make_unique<PropertyClass>(QLatin1String(d.name), PropertyClass::String,
                                                  QStringLiteral("Register Properties"), QString(),
                                                  QLatin1String(d.shortText), QLatin1String(d.longText)));
    for (const Definition &d : fieldDefinitions)
      c.push_back(std::make_unique<PropertyClass>(QLatin1String(d.name), PropertyClass::String,
                                                  QStringLiteral("BitField Properties"), QString(),
                                                  QLatin1String(d.shortText), QLatin1String(d.longText)));
    return c;
  }();
  // Register classes take entries 0 to 4 and field classes 5 to 8, so field index 2, the bit
  // offset, is entry 7. The 5 is the number of register definitions and has to change with them.
  const size_t at = size_t(field ? 5 + index : index);
  return at < classes.size() ? classes[at].get() : nullptr;
}
}

void RegistersWindow::properties()
{
  const QList<QPair<QString, QString>> rows = propertyRows();
  if (rows.isEmpty())
    return;
  if (propertiesHandler()) {
    propertiesHandler()(rows);
    return;
  }
  // The rows in order: the field's (when a field is current), then the
  // register's; each row's label picks its class.
  PropertyValueList values;
  // The rows are not empty here, so if the current item is no register it must be a bit field.
  bool field = registerRowOf(registerList_->currentItem()) == nullptr;
  const QStringList registerLabels{"(Name)", "Description", "Address", "Size", "Access"};
  const QStringList fieldLabels{"(Name)", "Description", "Bit Offset", "Bit Size"};
  bool seenFieldEnd = false;
  for (const auto &row : rows) {
    // The first "(Name)" comes while values is still empty and opens the field part. With a name,
    // an offset and a size collected, the next "(Name)" finds three values and starts the register
    // part, which uses the other labels and classes.
    if (field && !seenFieldEnd && row.first == QLatin1String("(Name)") && values.size() > 0)
      seenFieldEnd = true;
    const bool inField = field && !seenFieldEnd;
    const int index = int((inField ? fieldLabels : registerLabels).indexOf(row.first));
    if (const PropertyClass *c = propertyClassFor(inField, index))
      values.appendUnique(new SimplePropertyValue(c, row.second));
  }
  // The dialog works on values through a pointer. Since values is declared earlier it is destroyed
  // later and outlives the dialog.
  SimplePropertiesDialog dialog(QStringLiteral("Register Properties"), this, &values);
  dialog.setWindowTitle(QStringLiteral("Set register properties"));
  dialog.exec();
}

void RegistersWindow::exportAsText()
{
  exportListAsText(registerList_);
}

void RegistersWindow::resetSession()
{
  states_.clear();
  // current_ points into states_ and would dangle after the clear. With it null, the next start
  // makes a fresh state with the debugger's defaults.
  current_ = nullptr;
  newState_ = true;
}

// Writes the states as reset or rebuild last captured them and does not read the tree itself, so
// the capture has to come first.
void RegistersWindow::saveSession(QDomDocument &document, QDomElement &element) const
{
  for (const auto &s : states_)
    element.appendChild(s->toElement(document));
}

// Adds one state per child element behind those already there, so resetSession should run before
// it. The first state becomes current until rebuild picks one by project name.
void RegistersWindow::restoreSession(const QDomElement &element)
{
  for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
    states_.push_back(std::make_unique<RegisterDisplayState>(RegisterDisplayState::fromElement(e)));
  current_ = states_.empty() ? nullptr : states_.front().get();
  // A restored state already holds the user's choice, even an empty one, so the default groups
  // must not be added to it. A project without a saved state still gets them, as rebuild sets the
  // flag when it makes a state.
  newState_ = false;
}
