#pragma once

#include "Expression.h"

class ExpressionParser;

// addressof("file", line): the address of the code of a source line.
class AddressofLineExpression : public Expression
{
public:
  AddressofLineExpression(const QString &fileName, int line, ExpressionParser *parser);
  ExpressionValue evaluate() override;
  QString text() const override;

private:
  QString m_fileName;
  int m_line;
  ExpressionParser *m_parser;
};
