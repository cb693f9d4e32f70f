#pragma once

#include "BinaryExpression.h"

// left + right
class PlusExpression : public BinaryExpression
{
public:
  PlusExpression(Expression *left, Expression *right);
  ExpressionValue evaluate() override;
  QString text() const override;
};
