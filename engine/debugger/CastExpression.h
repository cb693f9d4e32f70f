#pragma once

#include "Expression.h"

class BaseType;
class ExpressionParser;

// (type) operand.
class CastExpression : public Expression
{
public:
  CastExpression(BaseType *type, Expression *operand, ExpressionParser *parser);
  ~CastExpression() override;
  ExpressionValue evaluate() override;
  QString text() const override;
  void bindIdentifier(const char *name, uint32_t value) override;
  void checkNames() override;

  BaseType *type() const { return m_type; }

private:
  BaseType *m_type;
  Expression *m_operand;
  ExpressionParser *m_parser;
};
