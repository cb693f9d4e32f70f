#pragma once
// What a debugger window sees of the main window: the signals of the debug
// session (target connection, debugger start, switch and stop, execution,
// the invalidation at each stop), the target predicate, the IDE's state,
// the current debugger and a new untitled text editor.  The main window
// owns one and emits its signals; tests use a fake.

#include "ProjectElement.h"

#include <QObject>
#include <QString>
#include <QStringList>

class SymbolicDebuggerInterface;

class DebugWindowHost : public QObject
{
  Q_OBJECT
public:
  // The IDE's states, as the main window numbers them.
  enum State { Idle = 0, Building = 1, Running = 2, Stopped = 3 };

  explicit DebugWindowHost(QObject *parent = nullptr) : QObject(parent) {}

  virtual bool isTargetConnected() const = 0;
  virtual int state() const = 0;
  // Null while nothing is debugged.
  virtual SymbolicDebuggerInterface *currentDebugger() const = 0;
  // The selected call frame of the stopped program, -1 for none.
  virtual int currentCallFrame() const { return -1; }
  // Opens a new untitled text editor named by the pattern (a "%1" becomes
  // the first free number; a pattern without one is the name) holding the
  // lines, one per editor line.
  virtual void openTextInNewEditor(const QString &namePattern, const QStringList &lines) = 0;
  // Shows an error in the main window's status bar.
  virtual void showError(const QString &) {}

signals:
  void onConnect();
  void onDisconnect();
  void startingDebugger(ProjectElement *project, const QString &configuration);
  void switchingDebugger(ProjectElement *project, const QString &configuration);
  void stoppingDebugger();
  void startingExecution();
  void invalidateDisplayWindows();
  void invalidateMemoryWindows();
};
