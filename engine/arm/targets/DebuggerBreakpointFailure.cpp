#include "DebuggerBreakpointFailure.h"

DebuggerBreakpointFailure::DebuggerBreakpointFailure(const std::string &reason) : message(reason)
{
}
