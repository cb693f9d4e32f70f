#pragma once

#include <QVector>

#include <cstdint>

// A value during evaluation and the contents of a variable: a scalar, an
// integer array or a Boolean array (0 or 1 in each element).  The elements
// are implicitly shared and copied on write.
struct STAPLValue
{
  enum Kind { Scalar = 0, IntegerArray = 1, BooleanArray = 2 };

  int kind = Scalar;
  int32_t scalar = 0;
  QVector<int32_t> data;

  static STAPLValue makeScalar(int32_t v)
  {
    STAPLValue r;
    r.scalar = v;
    return r;
  }
  static STAPLValue makeArray(int kind, const QVector<int32_t> &data)
  {
    STAPLValue r;
    r.kind = kind;
    r.data = data;
    return r;
  }
};
