#include "AssignExpression.h"

#include "ExpressionParser.h"
#include "ParserException.h"

AssignExpression::AssignExpression(Expression *left, Expression *right, ExpressionParser *parser)
  : BinaryExpression(left, right), m_parser(parser)
{
}

ExpressionValue AssignExpression::evaluate()
{
  try {
    ExpressionValue target = m_left->evaluate();
    MarkerType *marker = target.varInfo();
    if (!marker)
      throw ParserException("bad expression type");
    ExpressionValue value = m_right->evaluate();
    if (MarkerType *source = value.varInfo())
      value = m_parser->valueOf(source);
    return m_parser->assign(marker, value);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString AssignExpression::text() const
{
  return QLatin1Char('(') + m_left->text() + QLatin1Char('=') + m_right->text() + QLatin1Char(')');
}
