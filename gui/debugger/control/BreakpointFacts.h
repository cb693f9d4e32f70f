#pragma once
// What the breakpoint windows read of a debugger's breakpoint object: the
// debuggers' breakpoints of the target layer carry their address, extent,
// running count and permanence; a breakpoint of another kind answers with
// neutral values.

#include <QString>

#include <cstdint>

class DebuggerBreakpoint;

namespace BreakpointFacts
{
// True when the breakpoint is in place in the target.
bool isSet(const DebuggerBreakpoint *breakpoint);
// Why it is not in place; empty when it is.
QString message(const DebuggerBreakpoint *breakpoint);
int currentCount(const DebuggerBreakpoint *breakpoint);
QString description(const DebuggerBreakpoint *breakpoint);
QString addressText(const DebuggerBreakpoint *breakpoint);
uint32_t size(const DebuggerBreakpoint *breakpoint);
uint32_t address(const DebuggerBreakpoint *breakpoint);
bool isPermanent(const DebuggerBreakpoint *breakpoint);
// Called when a breakpoint that is already set is enabled again.
void refresh(DebuggerBreakpoint *breakpoint);
} // namespace BreakpointFacts
