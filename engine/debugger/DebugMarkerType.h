#pragma once

#include "MarkerType.h"

#include <cstdint>

// A marker that describes a variable's place as memory of one of four
// address spaces, a register or a constant, with an offset into the located
// object and an optional bit field.  Subclasses supply the value, the
// register operations and (optionally) a space name.
class DebugMarkerType : public MarkerType
{
public:
  enum Kind : uint32_t {
    Space0 = 0,
    Space1 = 1,
    Space2 = 2,
    Space3 = 3,
    Register = 4,
    Constant = 5
  };

  DebugMarkerType();
  ~DebugMarkerType() override;

  QString text(int extraOffset) const override;
  bool equals(const MarkerType *other) const override;
  bool lessThan(const MarkerType *other) const override;

  // The name of the register a register marker designates.
  virtual QString registerName() const = 0;
  // Orders two register numbers; the default compares them unsigned.
  virtual bool registerLess(uint32_t first, uint32_t second) const;
  // A name appended to the address text ("addr:name"); default none.
  virtual QString spaceName() const;

  uint32_t kind() const { return m_kind; }
  void setKind(uint32_t kind) { m_kind = kind; }
  bool reverseBitOrder() const { return m_reverseBitOrder; }
  void setReverseBitOrder(bool reverse) { m_reverseBitOrder = reverse; }
  int addressWidth() const { return m_addressWidth; }
  void setAddressWidth(int width) { m_addressWidth = width; }
  uint64_t location() const { return m_location; }
  void setLocation(uint64_t location) { m_location = location; }
  int32_t offset() const { return m_offset; }
  void setOffset(int32_t offset) { m_offset = offset; }
  uint32_t size() const { return m_size; }
  void setSize(uint32_t size) { m_size = size; }
  int32_t bitOffset() const { return m_bitOffset; }
  void setBitOffset(int32_t bitOffset) { m_bitOffset = bitOffset; }
  int32_t bitSize() const { return m_bitSize; }
  void setBitSize(int32_t bitSize) { m_bitSize = bitSize; }

  bool isMemory() const { return m_kind <= Space3; }

private:
  uint32_t m_kind;
  bool m_reverseBitOrder;
  int m_addressWidth;
  uint64_t m_location;
  int32_t m_offset;
  uint32_t m_size;
  int32_t m_bitOffset;
  int32_t m_bitSize;
};
