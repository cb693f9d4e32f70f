#include "LazyMemoryBlock.h"

#include "DebugExpressionParser.h"
#include "Encodings.h"

#include <cstring>

LazyMemoryBlock::LazyMemoryBlock(DebugExpressionParser *parser, bool bigEndian, int space,
                                 uint32_t baseAddress)
  : m_parser(parser), m_bigEndian(bigEndian), m_space(space), m_baseAddress(baseAddress), m_offset(0)
{
}

void LazyMemoryBlock::readAt(uint32_t address, int n, void *destination)
{
  m_parser->readSpace(uint32_t(m_space), address, n, destination);
}

void LazyMemoryBlock::writeAt(uint32_t address, int n, const void *source)
{
  m_parser->writeSpace(uint32_t(m_space), address, n, source);
}

void LazyMemoryBlock::read(int n, void *destination)
{
  if (n <= 0)
    return;
  readAt(m_baseAddress + m_offset, n, destination);
  m_offset += uint32_t(n);
}

void LazyMemoryBlock::write(int n, const void *source)
{
  if (n <= 0)
    return;
  writeAt(m_baseAddress + m_offset, n, source);
  m_offset += uint32_t(n);
}

uint64_t LazyMemoryBlock::readUint(int n)
{
  if (n < 1)
    return 0;
  if (n > 8)
    n = 8;
  unsigned char bytes[8] = {};
  read(n, bytes);
  return readUintN(bytes, 0, n, m_bigEndian);
}

void LazyMemoryBlock::writeUint(uint64_t value, int n)
{
  if (n < 1)
    return;
  if (n > 8)
    n = 8;
  unsigned char bytes[8] = {};
  writeUintN(bytes, 0, value, n, m_bigEndian);
  write(n, bytes);
}

void LazyMemoryBlock::readString(int n, char *destination)
{
  if (n <= 0 || !destination)
    return;
  std::memset(destination, 0, size_t(n));
  read(n, destination);
  m_offset -= uint32_t(n);
  if (!std::memchr(destination, 0, size_t(n)))
    destination[n - 1] = 0;
}

uint64_t LazyMemoryBlock::readBitField(int byteOffset, int n, int bitOffset, int bitSize)
{
  int shift;
  uint64_t mask;
  if (!bitFieldPlace(n, bitOffset, bitSize, shift, mask))
    return 0;
  unsigned char bytes[8] = {};
  readAt(m_baseAddress + m_offset + uint32_t(byteOffset), n, bytes);
  return (readUintN(bytes, 0, n, m_bigEndian) >> shift) & mask;
}

void LazyMemoryBlock::writeBitField(uint64_t value, int byteOffset, int n, int bitOffset, int bitSize)
{
  int shift;
  uint64_t mask;
  if (!bitFieldPlace(n, bitOffset, bitSize, shift, mask))
    return;
  uint32_t address = m_baseAddress + m_offset + uint32_t(byteOffset);
  unsigned char bytes[8] = {};
  readAt(address, n, bytes);
  uint64_t unit = insertBitField(readUintN(bytes, 0, n, m_bigEndian), value, shift, mask);
  writeUintN(bytes, 0, unit, n, m_bigEndian);
  writeAt(address, n, bytes);
}
