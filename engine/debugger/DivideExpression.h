#pragma once

#include "BinaryExpression.h"

// left / right
class DivideExpression : public BinaryExpression
{
public:
  DivideExpression(Expression *left, Expression *right);
  ExpressionValue evaluate() override;
  QString text() const override;
};
