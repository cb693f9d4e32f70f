#pragma once

#include "BaseType.h"

// One of the C integer types, signed or unsigned.
class SimpleType : public BaseType
{
public:
  enum Kind { Char = 0, Short = 1, Int = 2, Long = 3, LongLong = 4 };

  SimpleType(int kind, bool isUnsigned);
  QString text() const override;

  int kind() const { return m_kind; }
  bool isUnsigned() const { return m_unsigned; }
  void setUnsigned(bool isUnsigned) { m_unsigned = isUnsigned; }

private:
  int m_kind;
  bool m_unsigned;
};
