#include "HIOInterface.h"

#include "HException.h"

HIOInterface::~HIOInterface() = default;

int HIOInterface::readAll(void *buffer, int count)
{
  if (read(buffer, count) != count)
    throw HException("hardware error: target JTAG adapter data link read timed out");
  return count;
}

int HIOInterface::writeAll(const void *buffer, int count)
{
  if (write(buffer, count) != count)
    throw HException("write timed out");
  return count;
}

int readExact(HIOInterface &link, void *buffer, int count)
{
  return link.readAll(buffer, count);
}

int writeExact(HIOInterface &link, const void *buffer, int count)
{
  return link.writeAll(buffer, count);
}
