#include "ARMSimulatorRegisterFile.h"

ARMSimulatorRegisterFile::ARMSimulatorRegisterFile(bool armState_) : value(), armState(armState_)
{
}

int ARMSimulatorRegisterFile::bankedIndex(uint32_t r) const
{
  if (!armState)
    return r <= 16 ? (int)r : -1;
  const uint32_t mode = value[16] & 0x1F;
  if (r < 8 || r == 15 || r == 16)
    return (int)r;
  if (r <= 12)
    return mode == 0x11 ? (int)(r + 9) : (int)r;
  switch (mode) {
  case 0x11: return r == 13 ? 22 : r == 14 ? 23 : 24;
  case 0x12: return (int)(31 + r - 13);
  case 0x13: return (int)(25 + r - 13);
  case 0x16: return (int)(37 + r - 13);
  case 0x17: return (int)(28 + r - 13);
  case 0x1B: return (int)(34 + r - 13);
  default: return r == 17 ? -1 : (int)r;
  }
}

uint32_t ARMSimulatorRegisterFile::registerValue(uint32_t r) const
{
  const int i = bankedIndex(r);
  return i < 0 ? 0 : value[i];
}

void ARMSimulatorRegisterFile::setRegisterValue(uint32_t r, uint32_t v)
{
  const int i = bankedIndex(r);
  if (i < 0)
    return;
  value[i] = v;
  if (!armState && r == 13)
    value[(value[19] & 0x02000000u) ? 18 : 17] = v;
}
