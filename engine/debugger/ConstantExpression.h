#pragma once

#include "Expression.h"

// A literal value.  The integer, fractional and string literal nodes derived
// from it differ only in what the parser stores in them; a copy is a plain
// constant.
class ConstantExpression : public Expression
{
public:
  explicit ConstantExpression(const ExpressionValue &value);
  ExpressionValue evaluate() override;
  QString text() const override;
  Expression *duplicate() const override;

  const ExpressionValue &value() const { return m_value; }

private:
  ExpressionValue m_value;
};
