#include "HDataLink.h"

HDataLink::~HDataLink() = default;

void HDataLink::flush()
{
}

void HDataLink::setTimeouts(int readMs, int writeMs)
{
  readTimeout = readMs;
  writeTimeout = writeMs;
}

void HDataLink::setTimeout(int ms)
{
  setTimeouts(ms, ms);
}
