#pragma once

#include "BinaryExpression.h"

// left * right
class MultiplyExpression : public BinaryExpression
{
public:
  MultiplyExpression(Expression *left, Expression *right);
  ExpressionValue evaluate() override;
  QString text() const override;
};
