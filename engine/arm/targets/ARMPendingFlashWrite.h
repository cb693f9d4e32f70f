// One software-breakpoint change in flash, written when the target next
// programs its flash.
#ifndef MORVALEN_ARMPENDINGFLASHWRITE_H
#define MORVALEN_ARMPENDINGFLASHWRITE_H

#include <cstdint>
#include <vector>

struct ARMPendingFlashWrite
{
  uint32_t address;
  uint32_t size;  // 2 or 4
  uint32_t value; // the halfword or word to place there
};

typedef std::vector<ARMPendingFlashWrite> ARMPendingFlashWriteList;

#endif
