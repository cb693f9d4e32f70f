#pragma once

#include "Expression.h"

#include <QByteArray>

class ExpressionParser;

// @name: a register of the target.
class RegisterExpression : public Expression
{
public:
  RegisterExpression(const QString &name, ExpressionParser *parser);
  ExpressionValue evaluate() override;
  QString text() const override;
  void checkNames() override;

  const QString &name() const { return m_name; }

private:
  QString m_name;
  QByteArray m_latin1;
  ExpressionParser *m_parser;
};
