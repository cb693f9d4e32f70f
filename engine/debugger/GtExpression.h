#pragma once

#include "BinaryExpression.h"

// left > right
class GtExpression : public BinaryExpression
{
public:
  GtExpression(Expression *left, Expression *right);
  ExpressionValue evaluate() override;
  QString text() const override;
};
