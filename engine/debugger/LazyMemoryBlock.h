#pragma once

#include "MemoryBlockInterface.h"

class DebugExpressionParser;

// A window on target memory with no copy: every access reads or writes the
// target at once through the parser's memory operations of one space.
class LazyMemoryBlock : public MemoryBlockInterface
{
public:
  LazyMemoryBlock(DebugExpressionParser *parser, bool bigEndian, int space, uint32_t baseAddress);

  int offset() const override { return int(m_offset); }
  void setOffset(int n) override { m_offset = uint32_t(n); }
  void rewind() override { m_offset = 0; }
  void skip(int n) override { m_offset += uint32_t(n); }
  uint64_t readUint(int n) override;
  void writeUint(uint64_t value, int n) override;
  void read(int n, void *destination) override;
  void write(int n, const void *source) override;
  void readString(int n, char *destination) override;
  uint64_t readBitField(int byteOffset, int n, int bitOffset, int bitSize) override;
  void writeBitField(uint64_t value, int byteOffset, int n, int bitOffset, int bitSize) override;

  int space() const { return m_space; }
  uint32_t baseAddress() const { return m_baseAddress; }

private:
  void readAt(uint32_t address, int n, void *destination);
  void writeAt(uint32_t address, int n, const void *source);

  DebugExpressionParser *m_parser;
  bool m_bigEndian;
  int m_space;
  uint32_t m_baseAddress;
  uint32_t m_offset;
};
