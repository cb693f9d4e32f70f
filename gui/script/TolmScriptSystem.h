#pragma once
// The IDE's script system: one context shared by the nested runs of an
// outermost run, the main window's script objects defined in it, the run
// and stop actions switched while a script runs, and errors shown in a
// message box with a "Go To" button for the failing line.

#include "MVSysESClass.h"
#include "ScriptSystem.h"

#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QWidget;
class ESContext;
class ESValue;
class MyESContext;
class ScriptApprovalHook;

class TolmScriptSystem : public ScriptSystem {
  Q_OBJECT
public:
  // Defines the main window's script objects in a new context.
  using ContextInitialiser = std::function<void(ESContext *context)>;
  // Opens a file at a line (counted from 0) for "Go To".
  using Locator = std::function<void(const QString &fileName, int line, const QString &title)>;

  static constexpr int RecursionLimit = 5;

  explicit TolmScriptSystem(QWidget *mainWindow = nullptr, QObject *parent = nullptr);
  ~TolmScriptSystem() override;

  void setContextInitialiser(ContextInitialiser initialiser) { initialiser_ = std::move(initialiser); }
  void setLocator(Locator locator) { locator_ = std::move(locator); }
  void setActions(QAction *runScript, QAction *stopScript);
  void setInstallDirectory(const QString &directory) { installDirectory_ = directory; }
  // Asked before a script from a solution or a package changes files or
  // runs programs; with none such operations are refused.
  void setSolutionApprovalHook(ScriptApprovalHook *hook) { solutionApproval_ = hook; }

  bool run(const QString &source, bool processEvents, const QString &fileName) override;
  QStringList evaluate(const QString &source, bool processEvents, const QString &fileName) override;
  bool isRunning() const override { return depth_ > 0; }
  bool stopRequested() const override { return stop_; }
  int nestingDepth() const { return depth_; }
  ESContext *context() const;

  // A project or target script from a solution file or a package: MVSys's
  // file and program operations go through the solution approval hook.
  QStringList evaluateFromSolution(const QString &source, const QString &fileName);

  // The run-script command: a ".fs" file runs through the Forth engine, any
  // other through JavaScript, each under the file's own name. False when
  // the file cannot be read or the script failed (reported to the user).
  bool runFile(const QString &path, bool processEvents = true);

  // The MVSys class of the script contexts.
  MVSysESClass &mvsys() { return mvsys_; }

public slots:
  void requestStop() override { stop_ = true; }

private:
  class RefuseAll;
  void enterRun(bool processEvents);
  void leaveRun();
  bool runText(const QString &source, bool processEvents, QStringList *output, const QString &fileName);
  void reportError(const ESValue &value, const QString &fileName);
  void showBox(const QString &heading, const QString &text, bool goTo, const QString &fileName, int line,
               const QString &title);

  QPointer<QWidget> mainWindow_;
  int depth_ = 0;
  bool stop_ = false;
  std::unique_ptr<MyESContext> context_;
  ContextInitialiser initialiser_;
  Locator locator_;
  QPointer<QAction> runAction_, stopAction_;
  QString installDirectory_;
  MVSysESClass mvsys_;
  ScriptApprovalHook *solutionApproval_ = nullptr;
  std::unique_ptr<RefuseAll> refuseAll_;
  std::unique_ptr<ScriptApprovalHook> approveAll_;
};
