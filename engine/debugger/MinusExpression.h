#pragma once

#include "BinaryExpression.h"

// left - right
class MinusExpression : public BinaryExpression
{
public:
  MinusExpression(Expression *left, Expression *right);
  ExpressionValue evaluate() override;
  QString text() const override;
};
