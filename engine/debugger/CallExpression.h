#pragma once

#include "Expression.h"

#include <QList>

class ExpressionParser;

// callee(arguments...).
class CallExpression : public Expression
{
public:
  // Takes ownership of the callee and the arguments.
  CallExpression(Expression *callee, const QList<Expression *> &arguments, ExpressionParser *parser);
  ~CallExpression() override;
  ExpressionValue evaluate() override;
  QString text() const override;
  void checkNames() override;

  const QList<Expression *> &arguments() const { return m_arguments; }

private:
  Expression *m_callee;
  QList<Expression *> m_arguments;
  ExpressionParser *m_parser;
};
