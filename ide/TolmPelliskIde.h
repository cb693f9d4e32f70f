// The Forth console's way into the IDE: the main window's current code
// editor, its state and actions, the active debugger's innermost locals and
// the external browser.
#pragma once

#include "PelliskIdeInterface.h"

#include <QObject>
#include <QPointer>

class ScriptWindow;
class TolmWindow;

class TolmPelliskIde : public QObject, public PelliskIdeInterface
{
public:
  // Lives as long as the script window that holds the console.
  TolmPelliskIde(TolmWindow *window, ScriptWindow *scripts);

  bool editorOperation(EditorOperation operation) override;
  bool editorInsert(const QString &text) override;
  bool isDebugging() override;
  void activateAction(const QString &actionName) override;
  QString localVariablesText() override;
  void externalBrowserShowURL(const QString &url) override;
  void focusConsoleWindow() override;

  // The console page's index in the script window.
  void setPage(int page) { page_ = page; }

private:
  QPointer<TolmWindow> window_;
  QPointer<ScriptWindow> scripts_;
  int page_ = -1;
};
