#pragma once

#include "BinaryExpression.h"

// left ^ right
class BitXorExpression : public BinaryExpression
{
public:
  BitXorExpression(Expression *left, Expression *right);
  ExpressionValue evaluate() override;
  QString text() const override;
};
