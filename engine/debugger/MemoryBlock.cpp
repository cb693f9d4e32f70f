#include "MemoryBlock.h"

#include "Encodings.h"

#include <cstring>

MemoryBlock::MemoryBlock(int size, bool bigEndian)
  : m_buffer(size_t(size > 0 ? size : 0), 0), m_cursor(0), m_bigEndian(bigEndian)
{
}

bool MemoryBlock::fits(long extra, long n) const
{
  long start = long(m_cursor) + extra;
  return n >= 0 && start >= 0 && start + n <= long(m_buffer.size());
}

uint64_t MemoryBlock::readUint(int n)
{
  if (n < 1 || n > 8 || !fits(0, n))
    return 0;
  uint64_t value = readUintN(m_buffer.data(), m_cursor, n, m_bigEndian);
  m_cursor += n;
  return value;
}

void MemoryBlock::writeUint(uint64_t value, int n)
{
  if (n < 1 || n > 8 || !fits(0, n))
    return;
  writeUintN(m_buffer.data(), m_cursor, value, n, m_bigEndian);
  m_cursor += n;
}

void MemoryBlock::read(int n, void *destination)
{
  if (n <= 0 || !fits(0, n))
    return;
  std::memcpy(destination, m_buffer.data() + m_cursor, size_t(n));
  m_cursor += n;
}

void MemoryBlock::write(int n, const void *source)
{
  if (n <= 0 || !fits(0, n))
    return;
  std::memcpy(m_buffer.data() + m_cursor, source, size_t(n));
  m_cursor += n;
}

void MemoryBlock::readString(int n, char *destination)
{
  if (n <= 0 || !destination)
    return;
  std::memset(destination, 0, size_t(n));
  if (!fits(0, n))
    return;
  std::memcpy(destination, m_buffer.data() + m_cursor, size_t(n));
  if (!std::memchr(destination, 0, size_t(n)))
    destination[n - 1] = 0;
}

uint64_t MemoryBlock::readBitField(int byteOffset, int n, int bitOffset, int bitSize)
{
  int shift;
  uint64_t mask;
  if (!bitFieldPlace(n, bitOffset, bitSize, shift, mask) || !fits(byteOffset, n))
    return 0;
  uint64_t unit = readUintN(m_buffer.data(), long(m_cursor) + byteOffset, n, m_bigEndian);
  return (unit >> shift) & mask;
}

void MemoryBlock::writeBitField(uint64_t value, int byteOffset, int n, int bitOffset, int bitSize)
{
  int shift;
  uint64_t mask;
  if (!bitFieldPlace(n, bitOffset, bitSize, shift, mask) || !fits(byteOffset, n))
    return;
  long at = long(m_cursor) + byteOffset;
  uint64_t unit = readUintN(m_buffer.data(), at, n, m_bigEndian);
  writeUintN(m_buffer.data(), at, insertBitField(unit, value, shift, mask), n, m_bigEndian);
}
