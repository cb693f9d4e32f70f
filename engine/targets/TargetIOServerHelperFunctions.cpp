#include "TargetIOServerHelperFunctions.h"

TargetIOServerHelperFunctions::~TargetIOServerHelperFunctions() = default;

bool TargetIOServerHelperFunctions::allowsHostCommands()
{
  return false;
}
