#include "TargetRegisterInterface.h"

TargetRegisterInterface::~TargetRegisterInterface() = default;
