#pragma once

#include "BinaryExpression.h"

class ExpressionParser;

// left = right: stores the right value into the variable the left names.
class AssignExpression : public BinaryExpression
{
public:
  AssignExpression(Expression *left, Expression *right, ExpressionParser *parser);
  ExpressionValue evaluate() override;
  QString text() const override;

private:
  ExpressionParser *m_parser;
};
