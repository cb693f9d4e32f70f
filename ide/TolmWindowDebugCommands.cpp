// The main window's commands at a break that work on a place rather than
// on the program as a whole: choosing the call frame shown (up, down),
// running to the caret's line, making the caret's line the next statement,
// and switching between the source and the disassembly.
#include "TolmWindow.h"

#include "DebuggerBreakpoint.h"
#include "DebuggerBreakpointFailure.h"
#include "DisassemblyCodeEdit2.h"
#include "DisassemblyWindow.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "EvaluationContext.h"
#include "Frame.h"
#include "SymbolicDebuggerInterface.h"
#include "TolmCodeEdit.h"
#include "TolmDebugSession.h"

#include <QApplication>
#include <QFileInfo>
#include <QStatusBar>
#include <QTextBlock>

namespace {

bool settingOn(const char *key, bool fallback)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *v = settings ? settings->option(QString::fromLatin1(key)) : nullptr;
  return v && !v->valueText().isEmpty() ? v->toBool() : fallback;
}

DisassemblyWindow *disassemblyWindow(const TolmWindow *w)
{
  return w->findChild<DisassemblyWindow *>();
}

// The disassembly listing when it has the keyboard focus, else null.
DisassemblyCodeEdit *focusedDisassembly(const TolmWindow *w)
{
  DisassemblyWindow *window = disassemblyWindow(w);
  if (!window || !window->isVisible())
    return nullptr;
  QWidget *focus = QApplication::focusWidget();
  return focus && (focus == window->view() || window->view()->isAncestorOf(focus)) ? window->view() : nullptr;
}

// The address of the listing's caret line, noAddress when the line holds
// no instruction.
uint32_t caretAddress(SymbolicDebuggerInterface *d, DisassemblyCodeEdit *view)
{
  return d->disassemblyAddressOf(view->document()->caret().line + 1);
}

// The address of a file listing's caret line, noAddress when the line has
// none.
uint32_t fileListingCaretAddress(DisassemblyCodeEdit2 *listing)
{
  const qint64 at = listing->lineAddress(listing->document()->caret().line);
  return at < 0 ? SymbolicDebuggerInterface::noAddress : uint32_t(at);
}

// The address frame index stands at.
uint32_t framePC(SymbolicDebuggerInterface *d, int index)
{
  QString function, returnType, file;
  int line = 0;
  uint32_t pc = 0, sp = 0;
  d->describeFrame(d->frame(index), function, returnType, file, line, pc, sp);
  return pc;
}

// The program the debugger has loaded whose line table names the source
// file (empty: the debugger's search over all of them).
QString sourcePath(TolmCodeEdit *edit) { return QFileInfo(edit->path()).absoluteFilePath(); }

} // namespace

void TolmWindow::selectFrame(int index)
{
  setCurrentCallFrame(index);
  updateDebugState();
  updateDebugActions();
  if (index != -1)
    emit_invalidateDisplayWindows();
}

void TolmWindow::debugFrameUpClicked()
{
  if (state() != Stopped || currentCallFrame() < 0 || currentCallFrame() + 1 >= frameCount())
    return;
  selectFrame(currentCallFrame() + 1);
}

void TolmWindow::debugFrameDownClicked()
{
  if (state() != Stopped || currentCallFrame() <= 0)
    return;
  selectFrame(currentCallFrame() - 1);
}

void TolmWindow::liftRunToBreakpoint()
{
  DebugFields *f = debugFields();
  if (f->runToBreakpoint && f->runToDebugger && f->runToDebugger == currentDebugger()) {
    try {
      f->runToDebugger->deleteBreakpoint(f->runToBreakpoint);
    } catch (const DebuggerBreakpointFailure &) {
      // The target lost it already.
    }
  }
  f->runToBreakpoint = nullptr;
  f->runToDebugger = nullptr;
}

void TolmWindow::debugRunToClicked()
{
  SymbolicDebuggerInterface *d = currentDebugger();
  if (!d || state() != Stopped)
    return;
  DisassemblyCodeEdit *listing = focusedDisassembly(this);
  TolmCodeEdit *edit = listing ? nullptr : currentCodeEdit(false);
  if (!listing && !edit)
    return;
  // A listing of a file runs to the address of its caret line.
  auto *fileListing = qobject_cast<DisassemblyCodeEdit2 *>(edit);
  liftRunToBreakpoint();
  DebugFields *f = debugFields();
  DebuggerBreakpoint *placed = nullptr;
  try {
    if (listing || fileListing) {
      const uint32_t address = listing ? caretAddress(d, listing) : fileListingCaretAddress(fileListing);
      if (address == SymbolicDebuggerInterface::noAddress)
        return;
      EvaluationContext context;
      placed = d->setExpressionBreakpoint(context, QStringLiteral("0x") + QString::number(address, 16),
                                          QStringLiteral("Execute"), 0, false, 0, QStringLiteral("Stop"), QString());
    } else {
      placed = d->setLineBreakpoint(QString(), sourcePath(edit), edit->document()->caret().line + 1, 0, false, 0,
                                    QStringLiteral("Stop"), QString());
    }
  } catch (const DebuggerBreakpointFailure &failure) {
    displayError(QString::fromStdString(failure.message));
    setState(Stopped);
    return;
  }
  if (!placed)
    return;
  // The breakpoint goes at the next stop, whatever stops the program.
  f->runToBreakpoint = placed;
  f->runToDebugger = d;
  debugContinueClicked();
}

void TolmWindow::debugSetNextStatementClicked()
{
  SymbolicDebuggerInterface *d = currentDebugger();
  if (!d || state() != Stopped)
    return;
  DisassemblyCodeEdit *listing = focusedDisassembly(this);
  TolmCodeEdit *edit = listing ? nullptr : currentCodeEdit(false);
  bool moved = false;
  if (auto *fileListing = qobject_cast<DisassemblyCodeEdit2 *>(edit)) {
    // A listing of a file: the address of its caret line.
    const uint32_t address = fileListingCaretAddress(fileListing);
    moved = address != SymbolicDebuggerInterface::noAddress && d->setPC(address, 0);
  } else if (listing) {
    const uint32_t address = caretAddress(d, listing);
    moved = address != SymbolicDebuggerInterface::noAddress && d->setPC(address, 0);
  } else if (edit) {
    moved = d->setPCToLine(sourcePath(edit), edit->document()->caret().line + 1, 0);
    if (!moved)
      statusBar()->showMessage(tr("No code at line %1 of %2")
                                 .arg(edit->document()->caret().line + 1)
                                 .arg(QFileInfo(edit->path()).fileName()));
  }
  if (!moved)
    return;
  selectFrame(0);
  // A hidden listing only takes note; it lists the new pc when shown.
  if (DisassemblyWindow *window = disassemblyWindow(this))
    if (d->frameCount() > 0)
      window->showAddress(window->view(), framePC(d, 0), true);
}

void TolmWindow::debugSwitchDebugModeClicked()
{
  DisassemblyWindow *window = disassemblyWindow(this);
  if (!window)
    return;
  if (focusedDisassembly(this)) {
    if (settingOn("Environment/Debugger/Close Disassembly On Mode Switch", true))
      window->hideWindow();
    if (TolmCodeEdit *edit = currentCodeEdit(false))
      edit->setFocus();
    selectFrame(currentCallFrame() < 0 ? 0 : currentCallFrame());
    return;
  }
  window->showWindow();
  SymbolicDebuggerInterface *d = currentDebugger();
  if (d && state() == Stopped && d->frameCount() > 0) {
    const int index = qBound(0, currentCallFrame(), d->frameCount() - 1);
    window->showAddress(window->view(), framePC(d, index), true);
  }
  window->focusWindow();
  window->view()->setFocus();
}
