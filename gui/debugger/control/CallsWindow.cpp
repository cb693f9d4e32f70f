/*
 * Shows the call stack as a list and lets the user pick a frame, open its source or toggle a
 * breakpoint on its line. updateDisplay() rebuilds the rows from CallStackModel whenever the
 * program is stopped, and decorate() gives each row its icon from the frame index, the selection
 * and the breakpoint list. Each row item carries its CallStackRow, which the commands read from
 * the current item. Choosing a frame only emits a signal; selectFrame() is what moves the mark.
 * Settings are kept in one struct that steers both the columns shown and the text built.
 */
#include "CallsWindow.h"

#include "BreakpointList.h"
#include "ControlIcons.h"
#include "DebugWindowHost.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "TolmListView.h"
#include "TolmPopupMenu.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QVBoxLayout>

#include <algorithm>

CallsWindow::CallsWindow(DebugWindowHost *host, QWidget *parent)
  : DisplayWindow(host, QStringLiteral("&Call Stack"), QStringLiteral("CallsWindow"), parent,
                  QStringLiteral("$ide_calls_window"), QPixmap(), false)
{
  // These two actions belong to the window and are put into each context menu, so they outlive the
  // menus that get deleted after use.
  goToSourceAction = new QAction(QStringLiteral("&Go To Source Code"), this);
  goToSourceAction->setObjectName(QStringLiteral("CallWindowGoToSourceAction"));
  goToSourceAction->setIcon(QIcon(ControlIcons::currentLocation()));
  connect(goToSourceAction, &QAction::triggered, this, &CallsWindow::goToSource);
  switchToFrameAction = new QAction(QStringLiteral("&Switch To Frame"), this);
  switchToFrameAction->setObjectName(QStringLiteral("CallWindowSwitchToFrameAction"));
  switchToFrameAction->setIcon(QIcon(ControlIcons::selectedFrame()));
  connect(switchToFrameAction, &QAction::triggered, this, &CallsWindow::switchToFrame);

  list_ = new TolmListView(this, QStringLiteral("CallStack"));
  list_->setHeaderLabels(CallStackModel::columnTitles());
  list_->setRootIsDecorated(false);
  list_->setAllColumnsShowFocus(true);
  list_->setSortingEnabled(false);
  list_->setEmptyText(QStringLiteral("No calls"));
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  list_->headerItem()->setTextAlignment(CallStackModel::FrameSize, Qt::AlignRight | Qt::AlignVCenter);
  list_->headerItem()->setTextAlignment(CallStackModel::StackUsed, Qt::AlignRight | Qt::AlignVCenter);
  mainLayout()->addWidget(list_, 100);
  setStateList(list_, QStringLiteral("No selected context"));
  setFocusProxy(list_);
  // The viewport, not the list, is the area the columns must fit, so its resize events are the
  // ones watched in eventFilter().
  list_->viewport()->installEventFilter(this);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { switchToFrame(); });
  connect(list_, &QTreeWidget::itemActivated, this, [this] { switchToFrame(); });
  connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
    QTreeWidgetItem *item = list_->itemAt(p);
    if (!item)
      return;
    // The menu's commands work on the current item, so the row under the pointer has to become
    // current before the menu opens.
    list_->setCurrentItem(item);
    TolmPopupMenu *menu = makeContextMenu(item);
    menu->exec(list_->viewport()->mapToGlobal(p));
    // exec() returns once the menu is closed, and makeContextMenu() leaves the menu to its caller.
    delete menu;
  });
  if (EnvironmentSettings *environment = EnvironmentSettings::instance())
    settingsConnection_ = environment->connectSettingChanged([this](const QString &key) { settingChanged(key); });
  // Settings come first, because setUpColumns() hides columns according to them.
  readSettings();
  setUpColumns();
}

CallsWindow::~CallsWindow()
{
  // The registered callback captures this window, so it has to be removed before the window is
  // gone. A negative id means there is nothing to remove.
  if (EnvironmentSettings *environment = EnvironmentSettings::instance())
    if (settingsConnection_ >= 0)
      environment->disconnectSettingChanged(settingsConnection_);
}

// An option that does not exist leaves its field as it was, so the defaults of the struct hold
// until a setting is found. pastMain is not read here; it changes only through the context menu
// and survives a re-read.
void CallsWindow::readSettings()
{
  EnvironmentSettings *environment = EnvironmentSettings::instance();
  if (!environment)
    return;
  auto flag = [environment](const char *key, bool &out) {
    if (EnvironmentPropertyValue *v = environment->option(QLatin1String(key)))
      out = v->toBool();
  };
  CallStackModel::Settings &s = settings_;
  flag("Environment/Call Stack/Show Parameter Names", s.parameterNames);
  flag("Environment/Call Stack/Show Parameter Values", s.parameterValues);
  flag("Environment/Call Stack/Show Parameter Types", s.parameterTypes);
  flag("Environment/Call Stack/Show Call Location", s.callLocation);
  flag("Environment/Call Stack/Show Call Address", s.callAddress);
  flag("Environment/Call Stack/Most Recent At Top", s.mostRecentAtTop);
  flag("Environment/Call Stack/Show Stack Pointer", s.stackPointer);
  flag("Environment/Call Stack/Show Stack Usage", s.stackUsage);
  flag("Environment/Call Stack/Show Stack Usage In Bytes", s.stackUsageInBytes);
  flag("Environment/Call Stack/Show Cumulative Stack Usage", s.cumulativeUsage);
  flag("Environment/Call Stack/Show Cumulative Stack Usage In Bytes", s.cumulativeUsageInBytes);
  flag("Environment/Debugger/Display Char Ptr As String", s.charPointerAsString);
  // The parameters are shown in the radix the variable windows use by default.
  if (EnvironmentPropertyValue *v = environment->option(QStringLiteral("Environment/Debugger/Default Variable Display Mode"))) {
    const QString mode = v->valueText();
    // 11 and 1 are display mode codes rather than number bases. A text that matches none of the
    // names ends up as 8.
    s.radix = mode.isEmpty() || mode == QLatin1String("Hexadecimal") ? 16
              : mode == QLatin1String("Decimal")                    ? 10
              : mode == QLatin1String("Binary")                     ? 2
              : mode == QLatin1String("Unsigned Decimal")           ? 11
              : mode == QLatin1String("ASCII")                      ? 1
                                                                     : 8;
  }
}

QString CallsWindow::defaultDockSite(const QString &perspective) const
{
  return perspective == QLatin1String("Debug") ? QStringLiteral("*DockBottomRight") : QStringLiteral("DockBottomRight");
}

// The list may be null, in which case the rows show no breakpoint icons. When breakpoints are
// applied only the icons are redone; the rows and their texts stay.
void CallsWindow::setBreakpointList(BreakpointList *list)
{
  breakpoints_ = list;
  if (list)
    connect(list, &BreakpointList::breakpointsApplied, this, [this] {
      for (int i = 0; i < list_->topLevelItemCount(); ++i)
        decorate(static_cast<CallStackItem *>(list_->topLevelItem(i)));
    });
}

void CallsWindow::start(ProjectElement *, const QString &) {}

void CallsWindow::reset() { list_->clear(); }

void CallsWindow::clear() { list_->clear(); }

// Frame 0 takes the current location icon even when it is also selected; the selected icon is for
// outer frames. An enabled breakpoint on the row's line is drawn over either one, or shown alone
// on other rows. A row without a file keeps the blank icon, having no line to look up.
void CallsWindow::decorate(CallStackItem *item)
{
  const CallStackRow &r = item->row;
  QPixmap icon = ControlIcons::blank();
  if (!r.file.isEmpty()) {
    bool trace = false;
    const bool b = breakpoints_ && breakpoints_->breakpointState(r.file, r.line, trace) == BreakpointEnabled;
    // Built once, on the first row that has a file, and shared by all later calls.
    static const QPixmap current = ControlIcons::currentLocation(), selected = ControlIcons::selectedFrame(),
                         breakpoint = ControlIcons::breakpoint(BreakpointEnabled),
                         currentOver = ControlIcons::combine(current, breakpoint),
                         selectedOver = ControlIcons::combine(selected, breakpoint);
    if (r.frameIndex == 0)
      icon = b ? currentOver : current;
    else if (r.selected)
      icon = b ? selectedOver : selected;
    else if (b)
      icon = breakpoint;
  }
  item->setPixmap(0, icon);
}

// In states other than running and stopped the list is left untouched. While the program runs the
// old rows are cleared and none are added, as they would describe a stack that has moved on.
void CallsWindow::updateDisplay()
{
  DebugWindowHost *h = host();
  if (!h || (h->state() != DebugWindowHost::Running && h->state() != DebugWindowHost::Stopped))
    return;
  showStateText();
  list_->clear();
  if (h->state() != DebugWindowHost::Stopped)
    return;
  SymbolicDebuggerInterface *debugger = h->currentDebugger();
  // A negative current frame counts as frame 0.
  for (const CallStackRow &r : CallStackModel::build(debugger, std::max(0, h->currentCallFrame()), settings_)) {
    auto *item = new CallStackItem(list_, r);
    // Hidden columns get their text too, so showing one later needs no new text.
    for (int c = 0; c < CallStackModel::ColumnCount; ++c)
      item->setText(c, CallStackModel::text(r, c, debugger, settings_));
    item->setTextAlignment(CallStackModel::FrameSize, Qt::AlignRight | Qt::AlignVCenter);
    item->setTextAlignment(CallStackModel::StackUsed, Qt::AlignRight | Qt::AlignVCenter);
    decorate(item);
  }
  // Runs after the last row, since the widths are taken from the contents.
  fitColumns();
}

// Sizes the visible columns to their contents, then takes any excess width from the function
// column alone.
void CallsWindow::fitColumns()
{
  int total = 0;
  for (int c = 0; c < CallStackModel::ColumnCount; ++c)
    if (!list_->isColumnHidden(c)) {
      list_->resizeColumnToContents(c);
      total += list_->columnWidth(c);
    }
  const int room = list_->viewport()->width();
  const int function = CallStackModel::Function;
  if (total <= room || list_->isColumnHidden(function))
    return;
  const int others = total - list_->columnWidth(function);
  // Never narrower than half the list (or its text, when that is less).
  const int least = std::min(list_->columnWidth(function), room / 2);
  // With a function column of 400 and 300 for the others, a room of 640 leaves it 340. A room of
  // 500 would leave 200, so the lower limit of 250 applies and the columns stay wider than the
  // view.
  list_->setColumnWidth(function, std::max(least, room - others));
}

// The event is only observed and goes on to the base class. An empty list is skipped, having no
// contents to fit.
bool CallsWindow::eventFilter(QObject *watched, QEvent *event)
{
  if (watched == list_->viewport() && event->type() == QEvent::Resize && list_->topLevelItemCount())
    fitColumns();
  return DisplayWindow::eventFilter(watched, event);
}

// Gives the visible cells of each row, joined by " | ". Trimming drops the blank that the size
// texts end with.
QStringList CallsWindow::rowTexts() const
{
  QStringList rows;
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    QStringList cells;
    for (int c = 0; c < CallStackModel::ColumnCount; ++c)
      if (!list_->isColumnHidden(c))
        cells << list_->topLevelItem(i)->text(c).trimmed();
    rows << cells.join(QStringLiteral(" | "));
  }
  return rows;
}

// The item is not used: the commands act on the current row, which the caller sets beforehand. The
// caller also deletes the menu, and the two actions created here go with it.
TolmPopupMenu *CallsWindow::makeContextMenu(QTreeWidgetItem *)
{
  auto *menu = new TolmPopupMenu(this);
  menu->addAction(goToSourceAction);
  menu->addAction(switchToFrameAction);
  menu->appendSeparator();
  QAction *toggle = menu->addAction(QIcon(ControlIcons::breakpoint(BreakpointEnabled)), QStringLiteral("Toggle &Breakpoint"));
  toggle->setObjectName(QStringLiteral("BreakpointToggle"));
  connect(toggle, &QAction::triggered, this, &CallsWindow::toggleBreakpoint);
  menu->appendSeparator();
  QAction *pastMain = menu->addAction(QStringLiteral("Show Frames Past &Main"));
  pastMain->setObjectName(QStringLiteral("CallWindowShowFramesPastMain"));
  pastMain->setCheckable(true);
  pastMain->setChecked(settings_.pastMain);
  // Connected after the check mark is set, so that preparing the menu does not call the slot.
  connect(pastMain, &QAction::toggled, this, &CallsWindow::setShowFramesPastMain);
  return menu;
}

void CallsWindow::setShowFramesPastMain(bool on)
{
  if (settings_.pastMain == on)
    return;
  settings_.pastMain = on;
  if (host() && host()->state() == DebugWindowHost::Stopped) {
    // Read before the rebuild and applied after it, because updateDisplay() clears the list and
    // with it the current row. When the program is not stopped the new value just waits for the
    // next display.
    const int selected = host()->currentCallFrame();
    updateDisplay();
    selectFrame(selected);
  }
}

// Compares frame indexes, not row positions: with three frames and the outermost on top, frame 0
// is in row 2. Every row is visited so that the previous one loses its mark. An index that has no
// row leaves the current item alone.
void CallsWindow::selectFrame(int index)
{
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    auto *item = static_cast<CallStackItem *>(list_->topLevelItem(i));
    item->row.selected = item->row.frameIndex == index;
    decorate(item);
    if (item->row.selected)
      list_->setCurrentItem(item);
  }
}

// Only announces the choice; the row's mark and icon change when selectFrame() is called.
void CallsWindow::switchToFrame()
{
  if (auto *item = static_cast<CallStackItem *>(list_->currentItem()))
    emit frameSelected(item->row.frameIndex);
}

void CallsWindow::goToSource()
{
  auto *item = static_cast<CallStackItem *>(list_->currentItem());
  if (item && !item->row.file.isEmpty())
    emit openSourceFile(item->row.file, item->row.line);
}

void CallsWindow::toggleBreakpoint()
{
  auto *item = static_cast<CallStackItem *>(list_->currentItem());
  // A row without a file has no source line to put a breakpoint on. The icon follows later,
  // through the breakpointsApplied connection.
  if (item && !item->row.file.isEmpty() && breakpoints_)
    breakpoints_->toggleBreakpoint(item->row.file, item->row.line);
}

// The function column has no setting and is not hidden here, which leaves fitColumns() a column to
// narrow.
void CallsWindow::setUpColumns()
{
  const CallStackModel::Settings &s = settings_;
  list_->header()->setVisible(s.callLocation || s.callAddress || s.stackUsage || s.cumulativeUsage);
  list_->setColumnHidden(CallStackModel::CallAddress, !s.callAddress);
  list_->setColumnHidden(CallStackModel::File, !s.callLocation);
  list_->setColumnHidden(CallStackModel::StackPointer, !s.stackPointer);
  list_->setColumnHidden(CallStackModel::FrameSize, !s.stackUsage);
  list_->setColumnHidden(CallStackModel::StackUsed, !s.cumulativeUsage);
}

// Call stack settings match by prefix, the display mode by its full key. The parameter texts are
// already built into the rows with their radix, so a change needs a full rebuild, done only while
// there are frames to show.
void CallsWindow::settingChanged(const QString &key)
{
  if (!key.startsWith(QLatin1String("Environment/Call Stack")) &&
      key != QLatin1String("Environment/Debugger/Default Variable Display Mode"))
    return;
  readSettings();
  setUpColumns();
  if (host() && host()->state() == DebugWindowHost::Stopped)
    updateDisplay();
}
