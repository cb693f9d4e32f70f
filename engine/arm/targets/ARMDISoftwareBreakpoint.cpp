#include "ARMDISoftwareBreakpoint.h"

ARMDISoftwareBreakpoint::~ARMDISoftwareBreakpoint() = default;
