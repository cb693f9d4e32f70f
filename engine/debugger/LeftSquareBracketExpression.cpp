#include "LeftSquareBracketExpression.h"

#include "ExpressionParser.h"
#include "ParserException.h"

#include <memory>

LeftSquareBracketExpression::LeftSquareBracketExpression(Expression *left, Expression *index,
                                                         ExpressionParser *parser)
  : BinaryExpression(left, index), m_parser(parser)
{
}

ExpressionValue LeftSquareBracketExpression::evaluate()
{
  try {
    ExpressionValue object = m_left->evaluate();
    MarkerType *marker = object.varInfo();
    if (!marker)
      throw ParserException("bad expression type");
    ExpressionValue index = m_right->evaluate();
    if (MarkerType *indexMarker = index.varInfo())
      index = m_parser->valueOf(indexMarker);
    if (!index.isInteger())
      throw ParserException("bad index type");
    return m_parser->index(marker, int32_t(uint32_t(uint64_t(index.toInt64()))));
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString LeftSquareBracketExpression::text() const
{
  return m_left->text() + QLatin1Char('[') + m_right->text() + QLatin1Char(']');
}

Expression *LeftSquareBracketExpression::duplicate() const
{
  std::unique_ptr<Expression> left(m_left->duplicate());
  std::unique_ptr<Expression> right(m_right->duplicate());
  return new LeftSquareBracketExpression(left.release(), right.release(), m_parser);
}
