#include "DotExpression.h"

#include "ExpressionParser.h"
#include "IdentifierExpression.h"
#include "ParserException.h"
#include "ScopedIdentifierExpression.h"

#include <memory>

DotExpression::DotExpression(Expression *left, Expression *right, ExpressionParser *parser)
  : BinaryExpression(left, right), m_parser(parser)
{
}

ExpressionValue DotExpression::evaluate()
{
  try {
    ExpressionValue object = m_left->evaluate();
    MarkerType *marker = object.varInfo();
    if (!marker)
      throw ParserException("bad expression type");
    if (auto *identifier = dynamic_cast<IdentifierExpression *>(m_right))
      return m_parser->member(marker, identifier->latin1Name().constData());
    if (auto *scoped = dynamic_cast<ScopedIdentifierExpression *>(m_right))
      return m_parser->scopedMember(marker, scoped->parts());
    return ExpressionValue();
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString DotExpression::text() const
{
  return QLatin1Char('(') + m_left->text() + QLatin1Char('.') + (m_right ? m_right->text() : QString()) +
         QLatin1Char(')');
}

Expression *DotExpression::duplicate() const
{
  std::unique_ptr<Expression> left(m_left->duplicate());
  std::unique_ptr<Expression> right(m_right ? m_right->duplicate() : nullptr);
  return new DotExpression(left.release(), right.release(), m_parser);
}

void DotExpression::checkNames()
{
  // The right operand is a member name, known only from the left's type.
  if (m_left)
    m_left->checkNames();
}
