#pragma once
// The main window of the host variant: projects build with the host's own
// GCC, and the debugger is a stub that is never connected, so every debug
// command is accepted and nothing leaves the idle state.

#include "TolmWindow.h"

#include <memory>

class GCCProjectSystem;
class GDBSarnelDebugger;

class GCCSarnelWindow : public TolmWindow
{
  Q_OBJECT
public:
  GCCSarnelWindow(GUIBuilder *builder, const QString &templatesFile, QWidget *parent = nullptr);
  ~GCCSarnelWindow() override;

  // The window's debugger, the same for the whole run.
  GDBSarnelDebugger *activeDebugger() const { return debugger_.get(); }
  GCCProjectSystem *projectSystem() const { return projects_; }

  bool okToStopDebugging() override { return true; }
  // Host programs carry no ARM attributes to list.
  void describeObjectFile(ElfFile &, QStringList &) override {}
  void debugStart(ProjectElement *, const QString &, int) override {}
  void stopDebugging() override {}
  void debugRestartClicked() override {}
  int frameCount() const override { return 0; }
  // The stub is the IDE's debugger for the whole run.
  SymbolicDebuggerInterface *currentDebugger() const override;
  // The plain explorer: host projects have no target to program.
  ProjectWindow *createProjectExplorer() override;

private:
  GCCProjectSystem *projects_;
  std::unique_ptr<GDBSarnelDebugger> debugger_;
};
