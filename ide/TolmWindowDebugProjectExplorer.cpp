// The Project Explorer's memory commands: what they ask of the main window.
#include "TolmWindow.h"

#include "LoadFileList.h"
#include "OutputWindow.h"
#include "Path.h"
#include "ProjectSystem.h"
#include "SarnelProjectWindow.h"
#include "TolmDebugSession.h"

// Creates the explorer and gives it a set of callbacks through which it reaches the target, the
// session and the editor. The callbacks hold the main window's pointer, so they may be called only
// while that window exists.
ProjectWindow *TolmWindow::createProjectExplorer()
{
  // The ARM explorer, with the target's memory and programming commands.
  auto *explorer = new SarnelProjectWindow(this);
  connectTargetProjectExplorer(explorer);
  return explorer;
}

void TolmWindow::connectTargetProjectExplorer(SarnelProjectWindow *explorer)
{
  SarnelProjectWindow::TargetHost host;
  // Asked anew at each call, so the explorer follows a change of target without being given a new
  // host.
  host.targetInterface = [this] { return targetInterface(); };
  host.isIdle = [this] { return state() == Idle; };
  host.openTextFile = [this](const QString &path) { openTextFile(Path(path)); };
  host.openFile = [this](const QString &path) { openFile(Path(path)); };
  host.checkProjectBuilt = [this](ProjectElement *project, const QString &configuration) {
    return checkProjectBuilt(project, configuration);
  };
  host.loadProjectFiles = [this](ProjectElement *project, const QString &configuration, LoadFileList &list) {
    DebugFields *f = debugFields();
    // Set before each load, so that loadProjectFiles runs with the present project system.
    f->setProjectSystem(ProjectSystem::instance());
    f->loadProjectFiles(project, configuration, list);
  };
  // Counterpart of loadProjectFiles: the list goes back to the same debug fields that filled it.
  host.releaseLoadFiles = [this](LoadFileList &list) { debugFields()->releaseLoadFiles(list); };
  host.showTargetLog = [this] {
    if (OutputWindow *output = outputWindow()) {
      output->showLog(QStringLiteral("&Target"));
      output->showWindow();
    }
  };
  host.invalidateMemoryWindows = [this] { emit_invalidateMemoryWindows(); };
  explorer->setTargetHost(std::move(host));
}
