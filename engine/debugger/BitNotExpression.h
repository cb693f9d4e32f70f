#pragma once

#include "UnaryExpression.h"

// ~operand
class BitNotExpression : public UnaryExpression
{
public:
  explicit BitNotExpression(Expression *operand);
  ExpressionValue evaluate() override;
  QString text() const override;
};
