#pragma once

#include "Expression.h"

#include <QByteArray>

class ExpressionParser;

// A name, looked up by the parser when evaluated, unless a value has been
// bound to it.
class IdentifierExpression : public Expression
{
public:
  IdentifierExpression(const QString &name, ExpressionParser *parser);
  ExpressionValue evaluate() override;
  QString text() const override;
  void bindIdentifier(const char *name, uint32_t value) override;
  void checkNames() override;
  Expression *duplicate() const override;

  const QString &name() const { return m_name; }
  const QByteArray &latin1Name() const { return m_latin1; }
  uint64_t boundValue() const { return m_bound; }

private:
  QString m_name;
  QByteArray m_latin1;
  ExpressionParser *m_parser;
  uint64_t m_bound;  // 0 = not bound
};
