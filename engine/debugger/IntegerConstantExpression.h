#pragma once

#include "ConstantExpression.h"

// An integer literal.
class IntegerConstantExpression : public ConstantExpression
{
public:
  explicit IntegerConstantExpression(const ExpressionValue &value);
};
