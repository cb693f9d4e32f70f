#pragma once

#include "ConstantExpression.h"

// A string literal, without its quotes.
class StringConstantExpression : public ConstantExpression
{
public:
  explicit StringConstantExpression(const ExpressionValue &value);
};
