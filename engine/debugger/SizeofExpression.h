#pragma once

#include "Expression.h"

class BaseType;
class ExpressionParser;

// sizeof expression or sizeof(type); exactly one of operand and type is set.
class SizeofExpression : public Expression
{
public:
  SizeofExpression(Expression *operand, BaseType *type, ExpressionParser *parser);
  ~SizeofExpression() override;
  ExpressionValue evaluate() override;
  QString text() const override;
  void bindIdentifier(const char *name, uint32_t value) override;
  void checkNames() override;

private:
  Expression *m_operand;
  BaseType *m_type;
  ExpressionParser *m_parser;
};
