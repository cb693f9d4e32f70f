#pragma once

#include "BaseType.h"

class Expression;

// An array of an element type; the element count is an expression.  Owns
// both.
class ArrayType : public BaseType
{
public:
  ArrayType(BaseType *element, Expression *count);
  ~ArrayType() override;
  ArrayType(const ArrayType &) = delete;
  ArrayType &operator=(const ArrayType &) = delete;

  QString text() const override;
  BaseType *element() const { return m_element; }
  Expression *count() const { return m_count; }

private:
  BaseType *m_element;
  Expression *m_count;
};
