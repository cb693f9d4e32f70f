#pragma once

#include "UnaryExpression.h"

// !operand
class LogicalNotExpression : public UnaryExpression
{
public:
  explicit LogicalNotExpression(Expression *operand);
  ExpressionValue evaluate() override;
  QString text() const override;
};
