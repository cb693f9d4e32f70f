#pragma once

#include "BinaryExpression.h"

// left & right
class BitAndExpression : public BinaryExpression
{
public:
  BitAndExpression(Expression *left, Expression *right);
  ExpressionValue evaluate() override;
  QString text() const override;
};
