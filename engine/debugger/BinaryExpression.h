#pragma once

#include "Expression.h"

// A node with two operands.  The operator nodes derived from it combine the
// operands' values with the ExpressionValue operation of the same name.
class BinaryExpression : public Expression
{
public:
  BinaryExpression(Expression *left, Expression *right);
  ~BinaryExpression() override;
  void bindIdentifier(const char *name, uint32_t value) override;
  void checkNames() override;

  Expression *left() const { return m_left; }
  Expression *right() const { return m_right; }

protected:
  // "(" left, the name, right ")".
  QString operatorText(const char *name) const;

  Expression *m_left;
  Expression *m_right;
};
