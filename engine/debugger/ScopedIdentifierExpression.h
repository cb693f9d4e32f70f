#pragma once

#include "Expression.h"

#include <QStringList>

class ExpressionParser;

// A name with scopes, a::b::c or ::a.
class ScopedIdentifierExpression : public Expression
{
public:
  ScopedIdentifierExpression(const QStringList &parts, ExpressionParser *parser);
  ExpressionValue evaluate() override;
  QString text() const override;
  void checkNames() override;
  Expression *duplicate() const override;

  const QStringList &parts() const { return m_parts; }

private:
  QStringList m_parts;
  ExpressionParser *m_parser;
};
