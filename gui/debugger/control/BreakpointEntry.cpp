/*
 * Gives a breakpoint entry its row text and links it to the objects that debuggers hold for it. An
 * entry keeps one list of debugger and breakpoint pairs, so lookups name the debugger they mean.
 */
#include "BreakpointEntry.h"

#include "BreakpointFacts.h"

BreakpointEntry::BreakpointEntry(bool breakpoint) : isBreakpoint(breakpoint) {}

// The unnamed int only tells this apart from the ordinary copy constructor. Members not listed
// keep their defaults, so the group stays null until addEntry sets it.
BreakpointEntry::BreakpointEntry(const BreakpointEntry &o, int)
  : isBreakpoint(true), ignoreCount(o.ignoreCount), file(o.file), line(o.line), useHardware(o.useHardware),
    functionBreakpoint(o.functionBreakpoint), expression(o.expression), action(o.action), trigger(o.trigger),
    hardwareBreakpoint(o.hardwareBreakpoint)
{
}

// BreakpointList::findExpressionEntry compares against this whole text, so changing the format
// changes what it finds.
QString BreakpointEntry::columnText() const
{
  QString text;
  if (!expression.isEmpty())
    text = expression;
  else if (file.isEmpty())
    text = disassemblyFile();
  else
    text = QStringLiteral("%1, line %2").arg(file.fileName()).arg(line);
  if (useHardware) {
    if (!action.isEmpty())
      text += QStringLiteral(" - ") + action;
    if (!hardwareBreakpoint.isEmpty())
      text += QStringLiteral(" - ") + hardwareBreakpoint;
  }
  return text;
}

DebuggerBreakpoint *BreakpointEntry::liveBreakpoint(SymbolicDebuggerInterface *debugger) const
{
  if (!debugger)
    return nullptr;
  for (const auto &pair : debuggerBreakpoints)
    if (pair.first == debugger)
      return pair.second;
  return nullptr;
}

void BreakpointEntry::dropPair(SymbolicDebuggerInterface *debugger)
{
  for (int i = 0; i < debuggerBreakpoints.size(); ++i)
    if (debuggerBreakpoints[i].first == debugger) {
      // Only the pair goes; setState has the debugger delete the breakpoint first.
      debuggerBreakpoints.removeAt(i);
      return;
    }
}

QString BreakpointEntry::description(SymbolicDebuggerInterface *debugger) const
{
  DebuggerBreakpoint *b = liveBreakpoint(debugger);
  if (b && BreakpointFacts::isSet(b))
    return BreakpointFacts::description(b);
  return reason;
}
