#include "DebuggerBreakpoint.h"

DebuggerBreakpoint::DebuggerBreakpoint() = default;
DebuggerBreakpoint::~DebuggerBreakpoint() = default;
