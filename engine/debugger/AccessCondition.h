#pragma once

#include <cstdint>

// One term of a data-breakpoint expression: an access to a variable's
// place, optionally compared with a constant under a mask.
struct AccessCondition
{
  enum Comparison { Access = 0, NotAccess = 1, Equal = 2, NotEqual = 3, GreaterOrEqual = 4, LessOrEqual = 5,
                    Greater = 6, Less = 7 };

  int comparison = Access;
  bool isRegister = false;
  uint32_t location = 0;  // an address, or a register number
  uint32_t size = 0;
  uint32_t value = 0;
  uint32_t mask = 0xFFFFFFFFu;
};
