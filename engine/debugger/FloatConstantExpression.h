#pragma once

#include "ConstantExpression.h"

// A fractional literal.
class FloatConstantExpression : public ConstantExpression
{
public:
  explicit FloatConstantExpression(const ExpressionValue &value);
};
