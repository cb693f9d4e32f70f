#include "Checksums.h"

namespace {

struct CrcTable
{
  uint32_t entry[256];
  CrcTable()
  {
    for (uint32_t i = 0; i < 256; ++i)
    {
      uint32_t c = i << 24;
      for (int bit = 0; bit < 8; ++bit)
        c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : (c << 1);
      entry[i] = c;
    }
  }
};

const CrcTable crcTable;

} // namespace

uint32_t crc32(const void *data, unsigned long length)
{
  const unsigned char *p = static_cast<const unsigned char *>(data);
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned long i = 0; i < length; ++i)
    crc = crcTable.entry[(p[i] ^ (crc >> 24)) & 0xFF] ^ (crc << 8);
  return ~crc;
}
