#include "HexBuffer.h"

HexBuffer::HexBuffer(const QString &path) : RecordCodeBuffer(path)
{
}

HexBuffer::~HexBuffer() = default;

void HexBuffer::writeRecord(uint32_t address, const unsigned char *bytes, int count)
{
  for (int i = 3; i >= 0; --i)
    writeHexByte((unsigned char)(address >> (8 * i)));
  for (int i = 0; i < count; ++i)
  {
    out << ' ';
    writeHexByte(bytes[i]);
  }
  out << '\n';
}

void HexBuffer::finish(uint32_t)
{
  flush();
  out.flush();
}
