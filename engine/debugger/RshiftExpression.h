#pragma once

#include "BinaryExpression.h"

// left >> right
class RshiftExpression : public BinaryExpression
{
public:
  RshiftExpression(Expression *left, Expression *right);
  ExpressionValue evaluate() override;
  QString text() const override;
};
