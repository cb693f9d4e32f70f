#pragma once

#include "BinaryExpression.h"

// left && right (both operands are evaluated)
class LogicalAndExpression : public BinaryExpression
{
public:
  LogicalAndExpression(Expression *left, Expression *right);
  ExpressionValue evaluate() override;
  QString text() const override;
};
