#pragma once

#include "BinaryExpression.h"

class ExpressionParser;

// left.member and left->member.
class DotExpression : public BinaryExpression
{
public:
  DotExpression(Expression *left, Expression *right, ExpressionParser *parser);
  ExpressionValue evaluate() override;
  QString text() const override;
  void checkNames() override;
  Expression *duplicate() const override;

private:
  ExpressionParser *m_parser;
};
