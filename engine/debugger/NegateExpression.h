#pragma once

#include "UnaryExpression.h"

// -operand
class NegateExpression : public UnaryExpression
{
public:
  explicit NegateExpression(Expression *operand);
  ExpressionValue evaluate() override;
  QString text() const override;
};
