#pragma once

#include "BinaryExpression.h"

// left || right (both operands are evaluated)
class LogicalOrExpression : public BinaryExpression
{
public:
  LogicalOrExpression(Expression *left, Expression *right);
  ExpressionValue evaluate() override;
  QString text() const override;
};
