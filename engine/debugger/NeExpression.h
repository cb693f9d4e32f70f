#pragma once

#include "BinaryExpression.h"

// left != right
class NeExpression : public BinaryExpression
{
public:
  NeExpression(Expression *left, Expression *right);
  ExpressionValue evaluate() override;
  QString text() const override;
};
