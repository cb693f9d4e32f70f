#include "IntelHexBuffer.h"

IntelHexBuffer::IntelHexBuffer(const QString &path) : RecordCodeBuffer(path)
{
}

IntelHexBuffer::~IntelHexBuffer() = default;

bool IntelHexBuffer::endsRecordAt(uint32_t address) const
{
  // No data record spans a 64 KiB boundary.
  return (address & 0xFFFF) == 0;
}

void IntelHexBuffer::writeSumByte(unsigned char byte)
{
  sum = (unsigned char)(sum + byte);
  writeHexByte(byte);
}

void IntelHexBuffer::writeRecord(uint32_t address, const unsigned char *bytes, int count)
{
  uint32_t upper = address >> 16;
  if (upper != upperHalf)
  {
    sum = 0;
    out << ':';
    writeSumByte(0x02);
    writeSumByte(0x00);
    writeSumByte(0x00);
    writeSumByte(0x04);
    writeSumByte((unsigned char)(upper >> 8));
    writeSumByte((unsigned char)upper);
    writeHexByte((unsigned char)(0 - sum));
    out << '\n';
    upperHalf = upper;
  }
  sum = 0;
  out << ':';
  writeSumByte((unsigned char)count);
  writeSumByte((unsigned char)(address >> 8));
  writeSumByte((unsigned char)address);
  writeSumByte(0x00);
  for (int i = 0; i < count; ++i)
    writeSumByte(bytes[i]);
  writeHexByte((unsigned char)(0 - sum));
  out << '\n';
}

void IntelHexBuffer::finish(uint32_t)
{
  flush();
  out << ":00000001FF\n";
  out.flush();
}
