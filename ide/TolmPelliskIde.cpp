#include "TolmPelliskIde.h"

#include "GUIBuilder.h"
#include "HException.h"
#include "ScriptWindow.h"
#include "SymbolicDebuggerInterface.h"
#include "TextVariableView.h"
#include "TolmCodeEdit.h"
#include "TolmWindow.h"

#include <QAction>

TolmPelliskIde::TolmPelliskIde(TolmWindow *window, ScriptWindow *scripts)
    : QObject(scripts), window_(window), scripts_(scripts)
{
}

bool TolmPelliskIde::editorOperation(EditorOperation operation)
{
  TolmCodeEdit *edit = window_ ? window_->currentCodeEdit(false) : nullptr;
  if (!edit)
    return false;
  // In the order of the operations' enumeration.
  static void (CodeEdit::*const operations[])() = {
    &CodeEdit::scrollUp,      &CodeEdit::scrollDown,       &CodeEdit::charLeft,
    &CodeEdit::charLeftExtend, &CodeEdit::charRight,       &CodeEdit::charRightExtend,
    &CodeEdit::wordLeft,      &CodeEdit::wordLeftExtend,   &CodeEdit::wordRight,
    &CodeEdit::wordRightExtend, &CodeEdit::lineStartToggle, &CodeEdit::lineStartToggleExtend,
    &CodeEdit::lineEnd,       &CodeEdit::lineEndExtend,    &CodeEdit::pageUp,
    &CodeEdit::pageUpExtend,  &CodeEdit::pageDown,         &CodeEdit::pageDownExtend,
    &CodeEdit::undo,          &CodeEdit::redo,             &CodeEdit::undoAll,
    &CodeEdit::redoAll,       &CodeEdit::cut,              &CodeEdit::copy,
    &CodeEdit::paste,         &CodeEdit::findIncremental,  &CodeEdit::findDialog,
  };
  static_assert(sizeof(operations) / sizeof(operations[0]) == FindDialog + 1, "one slot for each editor operation");
  (edit->*operations[operation])();
  return true;
}

bool TolmPelliskIde::editorInsert(const QString &text)
{
  TolmCodeEdit *edit = window_ ? window_->currentCodeEdit(false) : nullptr;
  if (!edit)
    return false;
  edit->insertAsPaste(text);
  return true;
}

bool TolmPelliskIde::isDebugging()
{
  const int state = window_ ? window_->state() : TolmWindow::NoState;
  return state == TolmWindow::Running || state == TolmWindow::Stopped;
}

void TolmPelliskIde::activateAction(const QString &actionName)
{
  auto *action = qobject_cast<QAction *>(GUIBuilder::findObject(actionName));
  if (!action)
    throw HException(QStringLiteral("No command named %1").arg(actionName));
  // As choosing it would: a disabled command does nothing.
  if (action->isEnabled())
    action->trigger();
}

QString TolmPelliskIde::localVariablesText()
{
  SymbolicDebuggerInterface *debugger = window_ ? window_->currentDebugger() : nullptr;
  if (!debugger || !window_ || window_->state() != TolmWindow::Stopped)
    return QString();
  Frame *frame = debugger->frame(0);
  if (!frame)
    return QString();
  TextVariableView view(10, 0, false, true, true, true, "%g", true, false, false);
  debugger->locals(frame, &view);
  return view.text();
}

void TolmPelliskIde::externalBrowserShowURL(const QString &url)
{
  if (window_)
    window_->externalBrowserShowURL(url);
}

void TolmPelliskIde::focusConsoleWindow()
{
  if (!scripts_)
    return;
  scripts_->showWindow();
  if (page_ >= 0)
    scripts_->raiseWidget(page_);
}
