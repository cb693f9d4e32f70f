#include "TargetIOServerTerminalInterface.h"

TargetIOServerTerminalInterface::~TargetIOServerTerminalInterface() = default;
