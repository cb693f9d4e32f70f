#pragma once

#include "BinaryExpression.h"

class ExpressionParser;

// left[index]; *p is p[0].
class LeftSquareBracketExpression : public BinaryExpression
{
public:
  LeftSquareBracketExpression(Expression *left, Expression *index, ExpressionParser *parser);
  ExpressionValue evaluate() override;
  QString text() const override;
  Expression *duplicate() const override;

private:
  ExpressionParser *m_parser;
};
