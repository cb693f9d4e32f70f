#pragma once

#include "Expression.h"

class ExpressionParser;

// &operand.
class AddressofExpression : public Expression
{
public:
  AddressofExpression(Expression *operand, ExpressionParser *parser);
  ~AddressofExpression() override;
  ExpressionValue evaluate() override;
  QString text() const override;
  void bindIdentifier(const char *name, uint32_t value) override;
  void checkNames() override;

private:
  Expression *m_operand;
  ExpressionParser *m_parser;
};
