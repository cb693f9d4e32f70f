#pragma once

#include "BinaryExpression.h"

// left | right
class BitOrExpression : public BinaryExpression
{
public:
  BitOrExpression(Expression *left, Expression *right);
  ExpressionValue evaluate() override;
  QString text() const override;
};
