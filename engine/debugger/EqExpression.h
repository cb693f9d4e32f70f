#pragma once

#include "BinaryExpression.h"

// left == right
class EqExpression : public BinaryExpression
{
public:
  EqExpression(Expression *left, Expression *right);
  ExpressionValue evaluate() override;
  QString text() const override;
};
