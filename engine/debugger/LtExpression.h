#pragma once

#include "BinaryExpression.h"

// left < right
class LtExpression : public BinaryExpression
{
public:
  LtExpression(Expression *left, Expression *right);
  ExpressionValue evaluate() override;
  QString text() const override;
};
