// The main window's side of the code editors: the execution line of the
// stopped program in the editor of its file, and what the method and
// include searches ask of the loaded solution (which files are in it, where
// an included file is, how to open a place).

#include "TolmWindow.h"

#include "BreakpointWindow.h"
#include "CodeEditFindMethodDialog.h"
#include "QuickWatchDialog.h"
#include "WatchWindow.h"
#include "MethodMatcher.h"
#include "ProjectSystem.h"
#include "StandardProjectSystem.h"
#include "TolmCodeEdit.h"

#include <QFileInfo>
#include <QPointer>

namespace {
bool sameEditorFile(const QString &a, const QString &b)
{
  if (a.isEmpty() || b.isEmpty())
    return false;
  if (a == b)
    return true;
  const QFileInfo fa(a), fb(b);
  return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}
} // namespace

void TolmWindow::showExecutionLine()
{
  const bool stopped = state() == Stopped && stopLine() > 0;
  const QString file = stopped ? stopFile() : QString();
  for (TolmCodeEdit *edit : codeEditors())
    edit->setExecutionLine(stopped && sameEditorFile(edit->filePath(), file) ? stopLine() - 1 : -1);
}

void TolmWindow::installEditorHooks()
{
  QPointer<TolmWindow> window(this);
  // A file of the loaded solution is indexed as it is; any other file has
  // no index data.
  MethodMatcher::setCompileArguments([window](const QString &path) {
    ProjectSystem *system = ProjectSystem::instance();
    if (!window || !system || !system->solution() || path.isEmpty())
      return QStringList();
    if (!system->findNodeByPath(system->solution(), window->buildConfiguration(), Path(path)))
      return QStringList();
    return QStringList{path};
  });
  CodeEditFindMethodDialog::setIncludeFinder([window](const QString &name, bool, const QString &directory) {
    auto *system = dynamic_cast<StandardProjectSystem *>(ProjectSystem::instance());
    if (!window || !system || !system->solution() || !window->isSolutionLoaded())
      return QString();
    return system->findIncludeFile(directory, name, window->activeProject(), window->buildConfiguration());
  });
  // The editor's debugger commands on the word at its caret.
  TolmCodeEdit::services().debugCommand = [window](const QString &command, const QString &word, const QString &file,
                                                   int line) {
    if (!window)
      return;
    if (command == QLatin1String("quickWatch")) {
      QuickWatchDialog dialog(window->debugWindowHost(), window, file, line);
      if (!word.isEmpty())
        dialog.evaluate(word);
      if (TolmCodeEdit::services().runDialog)
        TolmCodeEdit::services().runDialog(&dialog);
      else
        dialog.exec();
      return;
    }
    if (command == QLatin1String("editBreakpoint")) {
      if (BreakpointWindow *breakpoints = window->breakpointWindow())
        breakpoints->editBreakpoint(Path(file), line);
      return;
    }
    if (command == QLatin1String("setExpressionBreakpoint")) {
      if (BreakpointWindow *breakpoints = window->breakpointWindow())
        breakpoints->setExpressionBreakpoint(word);
      return;
    }
    WatchWindow *watch = WatchWindow::activeWatchWindow();
    if (!watch)
      for (WatchWindow *w : window->findChildren<WatchWindow *>())
        if (w->actionName() == QLatin1String("Watch1Window"))
          watch = w;
    if (!watch)
      return;
    if (command == QLatin1String("addToWatch")) {
      watch->addWatch(file, line, word, word);
      if (window->state() == TolmWindow::Running || window->state() == TolmWindow::Stopped)
        watch->showWindow();
    } else if (command == QLatin1String("removeFromWatch")) {
      watch->removeWatch(word);
    }
  };
  CodeEditFindMethodDialog::setPlaceOpener([window](const QString &path, int line, const QString &select) {
    if (!window)
      return;
    if (TolmCodeEdit *edit = window->openFileAtLine(Path(path), 0, line))
      if (!select.isEmpty())
        edit->gotoLineAndSelect(line, select);
  });
}
