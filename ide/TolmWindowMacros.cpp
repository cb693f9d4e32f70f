// Keyboard macros of the main window: starting, pausing, stopping,
// cancelling and playing the one keystroke recording that the code
// editors fill.  The recorder keeps the state and the recorded commands;
// the main window keeps its five commands in step with it and moves the
// Start shortcut to Stop while a recording runs, so that the same key ends
// it.

#include "CodeEdit.h"
#include "FrameHelpers.h"
#include "GUIBuilder.h"
#include "TolmWindow.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QSignalBlocker>

#include <initializer_list>

namespace {

QAction *macroCommand(const char *name) { return qobject_cast<QAction *>(GUIBuilder::findObject(name)); }

// The code editor that has the keyboard focus (or holds the focused
// widget), or null: the recorder works in code editors only.
CodeEdit *focusedCodeEditor()
{
  for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
    if (w->inherits("CodeEdit"))
      return qobject_cast<CodeEdit *>(w);
  return nullptr;
}

void enableMacroCommands(std::initializer_list<const char *> names, bool on)
{
  for (const char *name : names)
    if (QAction *a = macroCommand(name))
      a->setEnabled(on);
}

// The pause toggle shows the recorder's state without running its slot.
void showPaused(bool paused)
{
  if (QAction *pause = macroCommand("MacroPauseRecording")) {
    const QSignalBlocker block(pause);
    pause->setChecked(paused);
  }
}

// Back to idle: Start and Play on, the others off, the shortcut on Start.
void showIdle()
{
  showPaused(false);
  enableMacroCommands({"MacroStartRecording", "MacroPlayRecording"}, true);
  enableMacroCommands({"MacroPauseRecording", "MacroStopRecording", "MacroCancelRecording"}, false);
  QAction *start = macroCommand("MacroStartRecording");
  QAction *stop = macroCommand("MacroStopRecording");
  if (start && stop && !stop->shortcut().isEmpty()) {
    start->setShortcut(stop->shortcut());
    stop->setShortcut(QKeySequence());
  }
}

} // namespace

void TolmWindow::startRecording()
{
  // A recording already running (or paused) is not started again: that
  // would also take the moved shortcut off Stop.
  if (!focusedCodeEditor() || MacroRecorder::state() != MacroRecorder::Idle)
    return;
  enableMacroCommands({"MacroStartRecording", "MacroPlayRecording"}, false);
  enableMacroCommands({"MacroPauseRecording", "MacroStopRecording", "MacroCancelRecording"}, true);
  showPaused(false);
  QAction *start = macroCommand("MacroStartRecording");
  QAction *stop = macroCommand("MacroStopRecording");
  if (start && stop) {
    recordShortcut_ = start->shortcut();
    stop->setShortcut(recordShortcut_);
    start->setShortcut(QKeySequence());
  }
  MacroRecorder::start();
}

void TolmWindow::pauseRecording(bool on)
{
  if (focusedCodeEditor()) {
    if (on)
      MacroRecorder::pause();
    else
      MacroRecorder::resume();
  }
  // Outside a code editor, or with no recording, the toggle goes back to
  // what the recorder is doing.
  showPaused(MacroRecorder::state() == MacroRecorder::Paused);
}

void TolmWindow::stopRecording()
{
  // Ending a recording works wherever the focus is, so that a recording
  // never stays on because the focus moved to another window.
  showIdle();
  MacroRecorder::stop();
}

void TolmWindow::cancelRecording()
{
  showIdle();
  MacroRecorder::cancel();
}

void TolmWindow::playRecording()
{
  if (CodeEdit *edit = focusedCodeEditor())
    edit->playRecording();
}
