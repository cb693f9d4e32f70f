#pragma once

#include "BinaryExpression.h"

// left >= right
class GeExpression : public BinaryExpression
{
public:
  GeExpression(Expression *left, Expression *right);
  ExpressionValue evaluate() override;
  QString text() const override;
};
