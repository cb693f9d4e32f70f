/*
 * Connects a locate field, a listing view, the breakpoint list and the host's current debugger.
 * Text entered in the field is evaluated to an address for the view to show; the view's signals
 * then bring the name of the caret's place back into the field. The debugger is fetched from the
 * host at each use and can be null. Lines of the view's caret and lineAddress are 0-based, those
 * of the breakpoint methods and of the debugger 1-based, hence the steps of one between them.
 */
#include "DisassemblyWindow.h"

#include "BreakpointEntry.h"
#include "BreakpointList.h"
#include "Frame.h"

#include "DebugWindowHost.h"
#include "DisassemblyCodeEdit2.h"
#include "EvaluationContext.h"
#include "GUIBuilder.h"
#include "ExpressionValue.h"
#include "ParserException.h"
#include "SymbolicDebuggerInterface.h"
#include "TolmLineEdit.h"
#include "WidgetStrip.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QFontDatabase>
#include <QMenu>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

DisassemblyWindow::DisassemblyWindow(DebugWindowHost *host, QWidget *parent)
  : TolmDockWindow(QStringLiteral("Disassembly"), QStringLiteral("DisassemblyWindow"), parent,
                   QStringLiteral("$ide_disassembly_window")),
    host_(host)
{
  setObjectName(QStringLiteral("DisassemblyWindow"));
  WidgetStrip *strip = toolStrip();
  locate_ = new TolmLineEdit(strip, QStringLiteral("DisassemblyLocateEdit:flat"));
  locate_->setPlaceholderText(QStringLiteral("Location"));
  locate_->setClearButtonEnabled(true);
  strip->addWidget(locate_, 1);
  view_ = new DisassemblyCodeEdit(this);
  view_->setHost(host_);
  mainLayout()->addWidget(view_, 100);
  // Focus given to the window goes to the listing, not to the field.
  setFocusProxy(view_);
  connect(locate_, &QLineEdit::returnPressed, this, &DisassemblyWindow::locate);
  // The field names where the listing's caret is.
  connect(view_, &CodeEdit::finished, this, &DisassemblyWindow::updateLocation);
  connect(view_, &DisassemblyCodeEdit::caretLineChanged, this, &DisassemblyWindow::updateLocation);
  connect(view_, &DisassemblyCodeEdit::edgeReached, this, &DisassemblyWindow::extendListing);
  connect(view_, &DisassemblyCodeEdit::contextMenuWanted, this, [this](const QPoint &at) {
    // exec returns once the menu is closed, so the menu can be deleted at the end of the handler
    // instead of piling up under its parent.
    std::unique_ptr<QMenu> menu(contextMenu(this));
    if (menu)
      menu->exec(at);
  });
  view_->setBreakpointHandlers([this](int line, bool *trace) { return breakpointState(line, trace); },
                               [this](int line, int state) { setBreakpointState(line, state); });
  // The execution point goes when the program runs on or the session ends.
  if (host_) {
    connect(host_, &DebugWindowHost::startingExecution, view_, &DisassemblyCodeEdit::forgetProgramCounter);
    connect(host_, &DebugWindowHost::stoppingDebugger, view_, &DisassemblyCodeEdit::forgetProgramCounter);
  }
}

void DisassemblyWindow::setBreakpointList(BreakpointList *list)
{
  // Without this a former list would go on repainting the view, and setting the same list twice
  // would repaint it twice per change. The pointer is already null if the old list has been
  // destroyed.
  if (breakpoints_)
    QObject::disconnect(breakpoints_.data(), nullptr, view_, nullptr);
  breakpoints_ = list;
  if (list) {
    connect(list, &BreakpointList::changed, view_, qOverload<>(&QWidget::update));
    connect(list, &BreakpointList::breakpointsApplied, view_, qOverload<>(&QWidget::update));
  }
  view_->update();
}

int DisassemblyWindow::breakpointState(int line, bool *trace) const
{
  if (trace)
    *trace = false;
  // Tested before the address, so without a debugger even a line that has no address gives 1 and
  // not -1.
  if (!host_ || !host_->currentDebugger())
    return 1;
  // The signed 64-bit type leaves room for a negative "no address" beside the whole 32-bit range:
  // 0x80000000 stays positive here.
  const qint64 at = view_->lineAddress(line - 1);
  if (at < 0)
    return -1;
  const uint32_t address = uint32_t(at);
  if (!breakpoints_)
    return 1;
  bool traced = false;
  // The list is searched by expression, so this text must be built just as setBreakpointState
  // builds it, or the margin would miss the breakpoints set from it.
  const int state = breakpoints_->expressionBreakpointState(DisassemblyCodeEdit2::addressExpression(address), traced);
  if (trace)
    *trace = traced;
  return state;
}

void DisassemblyWindow::setBreakpointState(int line, int state)
{
  const qint64 at = view_->lineAddress(line - 1);
  if (!breakpoints_ || !host_ || !host_->currentDebugger() || at < 0)
    return;
  const uint32_t address = uint32_t(at);
  // Kept under the listing's name, so that "Clear Disassembly Breakpoints
  // On Debug Stop" finds them.
  breakpoints_->setBreakpoint(Path(BreakpointEntry::disassemblyFile()), -1, DisassemblyCodeEdit2::addressExpression(address),
                              BreakpointState(state));
  view_->update();
}

void DisassemblyWindow::toggleBreakpoint() { toggleBreakpoint(view_->document()->caret().line + 1); }

void DisassemblyWindow::toggleBreakpoint(int line)
{
  const int state = breakpointState(line);
  if (state == -1)
    return;
  // States 2, 3 and 4 all count as a breakpoint being there, so a disabled or failed one is
  // deleted, not enabled. State 1 gets a new enabled one.
  setBreakpointState(line, state >= 2 && state <= 4 ? BreakpointDeleted : BreakpointEnabled);
}

QMenu *DisassemblyWindow::contextMenu(QWidget *parent)
{
  SymbolicDebuggerInterface *d = host_ ? host_->currentDebugger() : nullptr;
  if (!d)
    return nullptr;
  auto *menu = new QMenu(parent);
  // Adds an application action found by name and skips a name that yields none. The menu does not
  // own such an action, so deleting the menu leaves it alive.
  auto shared = [menu](const char *name) {
    if (auto *action = qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(name))))
      menu->addAction(action);
  };
  shared("BreakpointToggle");
  if (host_->state() == DebugWindowHost::Stopped) {
    shared("Debug.RunToCursor");
    shared("Debug.SetNextStatement");
  }
  const QStringList modes = d->disassemblyModes();
  if (!modes.isEmpty()) {
    QMenu *sub = menu->addMenu(QStringLiteral("Disassembl&y Mode"));
    // Action groups are exclusive by default, so checking one mode unchecks the others.
    auto *group = new QActionGroup(sub);
    const QString current = d->disassemblyMode();
    for (int i = 0; i < modes.size(); ++i) {
      QAction *mode = sub->addAction(modes[i]);
      mode->setCheckable(true);
      mode->setChecked(modes[i] == current);
      group->addAction(mode);
      // The index is captured by value, because changeMode takes the position in the debugger's
      // list and the loop variable is gone when the action fires.
      connect(mode, &QAction::triggered, this, [this, i] { changeMode(i); });
    }
  }
  menu->addAction(QStringLiteral("Refresh"), this, &DisassemblyWindow::refreshDisassembly);
  return menu;
}

void DisassemblyWindow::changeMode(int index) { view_->changeMode(index); }

void DisassemblyWindow::refreshDisassembly() { view_->refreshDisassembly(); }

void DisassemblyWindow::extendListing(bool up)
{
  if (view_->extendListing(up, true))
    updateLocation();
}

QString DisassemblyWindow::defaultDockSite(const QString &perspective) const
{
  return perspective == QLatin1String("Debug") ? QStringLiteral("*DockLeftTop") : QStringLiteral("DockLeftTop");
}

void DisassemblyWindow::updateLocation()
{
  SymbolicDebuggerInterface *d = host_ ? host_->currentDebugger() : nullptr;
  if (!d)
    return;
  // The first line with an address from the caret line down.
  const int lines = view_->lineCount();
  uint32_t address = SymbolicDebuggerInterface::noAddress;
  for (int line = view_->document()->caret().line + 1; line <= lines; ++line)
    if ((address = d->disassemblyAddressOf(line)) != SymbolicDebuggerInterface::noAddress)
      break;
  if (address == SymbolicDebuggerInterface::noAddress)
    return;
  QString name;
  uint32_t start = 0;
  // A function is preferred to a data symbol. An empty name, or a start beyond the address, whose
  // unsigned offset would wrap round, falls back to the plain hexadecimal address.
  if ((!d->functionAt(address, name, start) && !d->dataSymbolAt(address, name, start)) || name.isEmpty() ||
      start > address) {
    locate_->setText(QStringLiteral("0x") + QString::number(address, 16));
    return;
  }
  // A Thumb function's value has bit 0 set; its code starts at the even
  // address.
  if (!(address & 1u) && (start & 1u))
    start &= ~1u;
  // For address 0x8000104 and a start of 0x8000101, made even above, the field reads the name and
  // " + 0x4". At the start itself it is the name alone.
  locate_->setText(address == start ? name : name + QStringLiteral(" + 0x") + QString::number(address - start, 16));
}

void DisassemblyWindow::showAddress(DisassemblyCodeEdit *view, uint32_t address, bool pcKnown)
{
  if (view)
    view->showAddress(address, pcKnown);
}

void DisassemblyWindow::locate()
{
  const QString text = locate_->text().simplified();
  SymbolicDebuggerInterface *d = host_ ? host_->currentDebugger() : nullptr;
  if (!text.isEmpty() && d) {
    EvaluationContext context;
    // A frame is given only while the program is stopped and a call frame is current; otherwise
    // the context keeps its default one.
    if (host_->state() == DebugWindowHost::Stopped && host_->currentCallFrame() >= 0)
      context.frame = d->frame(host_->currentCallFrame());
    try {
      ExpressionValue value;
      // The raw bits are cut to 32, so 0x108000000 is shown as 0x8000000. The false says that this
      // address is not known to be the program counter.
      if (d->evaluate(context, text, value))
        showAddress(view_, uint32_t(value.toRawBits()), false);
    } catch (const ParserException &) {
      // Not an address: the view stays as it was.
    }
  }
  // Done whether or not the text gave an address: the selected text is replaced by the next entry,
  // and the keys go to the listing again.
  locate_->selectAll();
  view_->setFocus();
}
