#include "ARMArch5SoftwareBreakpoint.h"

ARMArch5SoftwareBreakpoint::~ARMArch5SoftwareBreakpoint() = default;
