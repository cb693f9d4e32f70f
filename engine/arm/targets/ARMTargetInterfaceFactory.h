#pragma once

#include "TargetInterfaceFactory.h"

// The kinds of connection an ARM project can use, in the order the user
// sees them, made by class name.  The ARM kinds get the project helper
// functions also as ARM helper functions; the serial loader only the
// target ones.  (The debug-adapter kinds join as their interfaces exist.)
class ARMTargetInterfaceFactory : public TargetInterfaceFactory
{
public:
  explicit ARMTargetInterfaceFactory(TargetInterfaceHelperFunctions *helper);

  TargetInterface *create(const char *className) override;
};
