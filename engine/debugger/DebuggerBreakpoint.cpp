#include "DebuggerBreakpoint.h"

DebuggerBreakpoint::~DebuggerBreakpoint() = default;
