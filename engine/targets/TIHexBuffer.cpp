#include "TIHexBuffer.h"

#include <cstdio>

TIHexBuffer::TIHexBuffer(const QString &path) : RecordCodeBuffer(path)
{
}

TIHexBuffer::~TIHexBuffer() = default;

void TIHexBuffer::writeRecord(uint32_t address, const unsigned char *bytes, int count)
{
  if (!havePreviousEnd || address != previousEnd)
  {
    // Four digits up to 0xFFFF, five up to 0xFFFFF; a higher address keeps
    // all its digits rather than being cut to 20 bits, which would place the
    // data elsewhere.
    char text[16];
    std::snprintf(text, sizeof text, address <= 0xFFFF ? "@%04X\n" : "@%05X\n", unsigned(address));
    out << text;
  }
  for (int i = 0; i < count; ++i)
  {
    if (i)
      out << ' ';
    writeHexByte(bytes[i]);
  }
  out << '\n';
  previousEnd = address + uint32_t(count);
  havePreviousEnd = true;
}

void TIHexBuffer::finish(uint32_t)
{
  flush();
  out << "q\n";
  out.flush();
}
