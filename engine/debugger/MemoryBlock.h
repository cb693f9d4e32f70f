#pragma once

#include "MemoryBlockInterface.h"

#include <vector>

// A copy of a variable's bytes.  Accesses outside the copy do nothing:
// reads give 0 and the cursor stays where it is.
class MemoryBlock : public MemoryBlockInterface
{
public:
  MemoryBlock(int size, bool bigEndian);

  int offset() const override { return m_cursor; }
  void setOffset(int n) override { m_cursor = n; }
  void rewind() override { m_cursor = 0; }
  void skip(int n) override { m_cursor += n; }
  uint64_t readUint(int n) override;
  void writeUint(uint64_t value, int n) override;
  void read(int n, void *destination) override;
  void write(int n, const void *source) override;
  void readString(int n, char *destination) override;
  uint64_t readBitField(int byteOffset, int n, int bitOffset, int bitSize) override;
  void writeBitField(uint64_t value, int byteOffset, int n, int bitOffset, int bitSize) override;

  int size() const { return int(m_buffer.size()); }
  unsigned char *data() { return m_buffer.data(); }
  const unsigned char *data() const { return m_buffer.data(); }
  bool bigEndian() const { return m_bigEndian; }

private:
  // True when n bytes at cursor + extra lie inside the buffer.
  bool fits(long extra, long n) const;

  std::vector<unsigned char> m_buffer;
  int m_cursor;
  bool m_bigEndian;
};
