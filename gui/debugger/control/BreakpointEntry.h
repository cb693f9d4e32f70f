#pragma once
// One entry of the breakpoint list: a breakpoint the user set (source line,
// function, data, expression or disassembly address) or a processor
// exception the debugger can catch, its state and the breakpoints that
// debuggers hold for it.

#include "Path.h"

#include <QList>
#include <QPair>
#include <QString>

class BreakpointGroup;
class DebuggerBreakpoint;
class SymbolicDebuggerInterface;

// 1 deleted (also "no entry there"), 2 enabled, 3 disabled, 4 failed.
using BreakpointState = int;
enum : int { BreakpointDeleted = 1, BreakpointEnabled = 2, BreakpointDisabled = 3, BreakpointFailed = 4 };

class BreakpointEntry
{
public:
  // An empty entry of the kind (true: breakpoint, false: exception).
  explicit BreakpointEntry(bool isBreakpoint = true);
  // A copy: a breakpoint in state 2 with the other's settings and no
  // debugger breakpoints.
  BreakpointEntry(const BreakpointEntry &other, int);

  static QString disassemblyFile() { return QStringLiteral("disassembly"); }

  // The row text: the expression, else "disassembly" without a file, else
  // "name, line N"; with hardware, the action and the unit appended.
  QString columnText() const;
  bool isTrace() const { return action.contains(QLatin1String("Trace")); }
  // The live breakpoint's description when it is set, else the reason.
  QString description(SymbolicDebuggerInterface *debugger) const;
  DebuggerBreakpoint *liveBreakpoint(SymbolicDebuggerInterface *debugger) const;
  void dropPair(SymbolicDebuggerInterface *debugger);

  bool isBreakpoint = true;
  BreakpointState state = BreakpointEnabled;
  int ignoreCount = 0;
  QList<QPair<SymbolicDebuggerInterface *, DebuggerBreakpoint *>> debuggerBreakpoints;
  bool current = false;
  QString reason;
  Path file;
  int line = -1;
  bool useHardware = false;
  bool permanent = false;
  bool functionBreakpoint = false;
  QString expression;
  QString action;
  QString trigger;
  QString hardwareBreakpoint;

  BreakpointGroup *group = nullptr;
};
