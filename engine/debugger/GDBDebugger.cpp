#include "GDBDebugger.h"

GDBDebugger::GDBDebugger() = default;

GDBDebugger::~GDBDebugger() = default;
