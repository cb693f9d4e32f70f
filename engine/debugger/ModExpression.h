#pragma once

#include "BinaryExpression.h"

// left % right
class ModExpression : public BinaryExpression
{
public:
  ModExpression(Expression *left, Expression *right);
  ExpressionValue evaluate() override;
  QString text() const override;
};
