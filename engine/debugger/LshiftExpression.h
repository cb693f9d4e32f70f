#pragma once

#include "BinaryExpression.h"

// left << right
class LshiftExpression : public BinaryExpression
{
public:
  LshiftExpression(Expression *left, Expression *right);
  ExpressionValue evaluate() override;
  QString text() const override;
};
