#pragma once

#include "BinaryExpression.h"

// left <= right
class LeExpression : public BinaryExpression
{
public:
  LeExpression(Expression *left, Expression *right);
  ExpressionValue evaluate() override;
  QString text() const override;
};
