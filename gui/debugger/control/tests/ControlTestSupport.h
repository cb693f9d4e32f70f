/*
 * Stands in for the main window and the debugger, so that a control window can be tested without a
 * target. A test hands a debugger to FakeHost, and the window reaches it through
 * currentDebugger(); RecordingDebugger then appends a text to its calls for each breakpoint set,
 * refused or deleted. Its answers are steered by filling refuse, unset or stoppedAt before the
 * call in question. Changing a field notifies nobody, so the test itself has to ask the window to
 * update.
 */
#pragma once
// What the tests of the control windows share: a main window side that a
// test drives (state, connection, current debugger and frame) and a
// debugger that records the breakpoint calls it receives.

#include "DebugWindowHost.h"
#include "DebuggerBreakpoint.h"
#include "DebuggerBreakpointFailure.h"
#include "FakeSymbolicDebugger.h"

#include <QStringList>

#include <map>
#include <memory>
#include <vector>

class FakeHost : public DebugWindowHost
{
public:
  bool connected = false;
  int currentState = Idle;
  SymbolicDebuggerInterface *debuggerObject = nullptr;
  int frameIndex = -1;
  QStringList editorLines;

  bool isTargetConnected() const override { return connected; }
  int state() const override { return currentState; }
  SymbolicDebuggerInterface *currentDebugger() const override { return debuggerObject; }
  int currentCallFrame() const override { return frameIndex; }
  void openTextInNewEditor(const QString &, const QStringList &lines) override { editorLines = lines; }

  // Debugging the debugger, stopped.
  void debug(SymbolicDebuggerInterface *d)
  {
    // Leaves frameIndex as it is, so a test that needs a current frame sets it separately. The
    // debugger is only pointed to and has to outlive its use by the host.
    connected = true;
    currentState = Stopped;
    debuggerObject = d;
  }
};

class NeutralDebugger : public SymbolicDebuggerInterface
{
public:
  FAKE_DEBUGGER_NEUTRAL_OPERATIONS
  FAKE_DEBUGGER_NEUTRAL_MEMORY
  FAKE_DEBUGGER_NEUTRAL_LISTING
};

// Records "line file:N hw unit", "expr E trigger", "delete N" (N the
// order of the set call that made the breakpoint) and the exception calls.
class RecordingDebugger : public NeutralDebugger
{
public:
  QStringList calls;
  // Lines whose breakpoints the debugger refuses, with the reason.
  std::map<int, QString> refuse;
  // Lines whose breakpoint comes back not set.
  std::set<int> unset;
  // Owns the breakpoints until the debugger is destroyed, deleted ones included. Their addresses
  // are therefore never reused, and neither are the numbers keyed by them.
  std::vector<std::unique_ptr<DebuggerBreakpoint>> made;
  std::map<DebuggerBreakpoint *, int> numbers;
  std::map<QString, bool> exceptions;
  std::set<DebuggerBreakpoint *> stoppedAt;

  DebuggerBreakpoint *make(const QString &call)
  {
    made.push_back(std::make_unique<DebuggerBreakpoint>());
    // Taken after the push, so the first breakpoint is number 1.
    numbers[made.back().get()] = int(made.size());
    calls << call;
    return made.back().get();
  }
  DebuggerBreakpoint *setLineBreakpoint(const QString &, const QString &file, int line, int count, bool hw, int,
                                        const QString &, const QString &unit) override
  {
    // Decided before make(): a refusal is recorded but gets no number.
    if (refuse.count(line)) {
      calls << QStringLiteral("refused %1").arg(line);
      throw DebuggerBreakpointFailure(refuse[line].toStdString());
    }
    DebuggerBreakpoint *b = make(QStringLiteral("line %1:%2%3%4%5")
                                     .arg(Path(file).fileName())
                                     .arg(line)
                                     .arg(hw ? QStringLiteral(" hw") : QString())
                                     .arg(unit.isEmpty() ? QString() : QStringLiteral(" ") + unit)
                                     .arg(count ? QStringLiteral(" count %1").arg(count) : QString()));
    if (unset.count(line))
      b->enabled = 0;
    return b;
  }
  DebuggerBreakpoint *setExpressionBreakpoint(const EvaluationContext &, const QString &expression,
                                              const QString &trigger, int, bool hw, int, const QString &,
                                              const QString &unit) override
  {
    return make(QStringLiteral("expr %1%2%3%4")
                    .arg(expression)
                    .arg(trigger.isEmpty() ? QString() : QStringLiteral(" ") + trigger)
                    .arg(hw ? QStringLiteral(" hw") : QString())
                    .arg(unit.isEmpty() ? QString() : QStringLiteral(" ") + unit));
  }
  // The object stays in made; only the record tells of the deletion.
  void deleteBreakpoint(DebuggerBreakpoint *b) override { calls << QStringLiteral("delete %1").arg(numbers[b]); }
  QStringList exceptionGroups() override { return {QStringLiteral("V7M Exceptions")}; }
  QStringList exceptionNames(const QString &) override
  {
    return {QStringLiteral("HardFault"), QStringLiteral("BusFault"), QStringLiteral("Reset")};
  }
  // A fixed answer for the initial state. What enableException() switches is kept in exceptions
  // and does not change it.
  bool isExceptionEnabled(const QString &name) override { return name == QLatin1String("HardFault"); }
  void enableException(const QString &name, bool on) override
  {
    exceptions[name] = on;
    calls << QStringLiteral("exception %1 %2").arg(name).arg(on ? QStringLiteral("on") : QStringLiteral("off"));
  }
  std::set<DebuggerBreakpoint *> refreshTargetState() override { return stoppedAt; }
};
