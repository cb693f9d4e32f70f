// What the console's IDE words need of the IDE: the current code editor, the
// debugger state, the main window's actions, the locals of the innermost
// frame and the external browser. The IDE installs its implementation.
#pragma once

#include <QString>

class PelliskIdeInterface
{
public:
  // The code editor operations the editor words call.
  enum EditorOperation
  {
    ScrollUp,
    ScrollDown,
    CharLeft,
    CharLeftExtend,
    CharRight,
    CharRightExtend,
    WordLeft,
    WordLeftExtend,
    WordRight,
    WordRightExtend,
    LineStartToggle,
    LineStartToggleExtend,
    LineEnd,
    LineEndExtend,
    PageUp,
    PageUpExtend,
    PageDown,
    PageDownExtend,
    Undo,
    Redo,
    UndoAll,
    RedoAll,
    Cut,
    Copy,
    Paste,
    FindIncremental,
    FindDialog
  };

  virtual ~PelliskIdeInterface() {}
  // False when no code editor is current; the operation is then not done.
  virtual bool editorOperation(EditorOperation operation) = 0;
  virtual bool editorInsert(const QString &text) = 0;
  // True while a debugged program runs or is stopped.
  virtual bool isDebugging() = 0;
  // Activates the main window's action of that object name.
  virtual void activateAction(const QString &actionName) = 0;
  // The locals of the innermost frame as text (radix 10, floats "%g"), or
  // an empty text without an active debugger.
  virtual QString localVariablesText() = 0;
  virtual void externalBrowserShowURL(const QString &url) = 0;
  // Shows and focuses the window that holds the console.
  virtual void focusConsoleWindow() = 0;
};
