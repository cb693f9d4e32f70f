#pragma once

#include <cstdint>

// A cursor over the bytes of one variable in the target, read and written
// in the target's byte order.
class MemoryBlockInterface
{
public:
  virtual ~MemoryBlockInterface();

  virtual int offset() const = 0;
  virtual void setOffset(int n) = 0;
  virtual void rewind() = 0;
  virtual void skip(int n) = 0;
  // n bytes (1 to 8) at the cursor; the cursor advances by n.
  virtual uint64_t readUint(int n) = 0;
  virtual void writeUint(uint64_t value, int n) = 0;
  virtual void read(int n, void *destination) = 0;
  virtual void write(int n, const void *source) = 0;
  // n bytes as a C string of at most n - 1 characters when none of them is
  // NUL; the cursor does not move.  n <= 0 writes nothing at all.
  virtual void readString(int n, char *destination) = 0;
  // The bit field of the n-byte unit at cursor + byteOffset; bitOffset
  // counts from the unit's most significant bit.  The cursor does not move.
  virtual uint64_t readBitField(int byteOffset, int n, int bitOffset, int bitSize) = 0;
  virtual void writeBitField(uint64_t value, int byteOffset, int n, int bitOffset, int bitSize) = 0;

  // The position of a bit field in an n-byte unit: its lowest bit's shift
  // and mask; false when the field does not fit in the unit.
  static bool bitFieldPlace(int n, int bitOffset, int bitSize, int &shift, uint64_t &mask);
  // The unit u with the field replaced by value.
  static uint64_t insertBitField(uint64_t unit, uint64_t value, int shift, uint64_t mask);
};
