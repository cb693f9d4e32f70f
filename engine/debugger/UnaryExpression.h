#pragma once

#include "Expression.h"

// A node with one operand; the base of the operator nodes -x, ~x and !x.
class UnaryExpression : public Expression
{
public:
  explicit UnaryExpression(Expression *operand);
  ~UnaryExpression() override;
  void bindIdentifier(const char *name, uint32_t value) override;
  void checkNames() override;

  Expression *operand() const { return m_operand; }

protected:
  // The name, "(", the operand, ")".
  QString operatorText(const char *name) const;

  Expression *m_operand;
};
