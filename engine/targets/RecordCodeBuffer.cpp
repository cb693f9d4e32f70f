#include "RecordCodeBuffer.h"

RecordCodeBuffer::RecordCodeBuffer(const QString &path) : CodeBuffer(path, false)
{
}

RecordCodeBuffer::~RecordCodeBuffer() = default;

void RecordCodeBuffer::setAddress(uint32_t address)
{
  if (address == currentAddress)
    return;
  flush();
  currentAddress = address;
  startAddress = address;
}

void RecordCodeBuffer::putByte(unsigned char byte)
{
  record[(currentAddress - startAddress) & 15] = byte;
  ++currentAddress;
  // A record also ends where the address wraps past 0xFFFFFFFF, so that no
  // record runs off the top of the address space.
  if (currentAddress - startAddress >= 16 || currentAddress == 0 || endsRecordAt(currentAddress))
    flush();
}

bool RecordCodeBuffer::endsRecordAt(uint32_t) const
{
  return false;
}

void RecordCodeBuffer::flush()
{
  if (startAddress == currentAddress)
    return;
  writeRecord(startAddress, record, int(currentAddress - startAddress));
  startAddress = currentAddress;
}

void RecordCodeBuffer::writeHexByte(unsigned char byte)
{
  static const char digits[] = "0123456789ABCDEF";
  out.put(digits[byte >> 4]);
  out.put(digits[byte & 15]);
}
