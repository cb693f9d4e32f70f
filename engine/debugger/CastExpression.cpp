#include "CastExpression.h"

#include "BaseType.h"
#include "ExpressionParser.h"
#include "ParserException.h"

CastExpression::CastExpression(BaseType *type, Expression *operand, ExpressionParser *parser)
  : m_type(type), m_operand(operand), m_parser(parser)
{
}

CastExpression::~CastExpression()
{
  delete m_type;
  delete m_operand;
}

ExpressionValue CastExpression::evaluate()
{
  try {
    ExpressionValue value = m_operand->evaluate();
    return m_parser->cast(m_type, value);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString CastExpression::text() const
{
  return QStringLiteral("((") + m_type->text() + QLatin1Char(')') + m_operand->text() + QLatin1Char(')');
}

void CastExpression::bindIdentifier(const char *name, uint32_t value)
{
  m_operand->bindIdentifier(name, value);
}

void CastExpression::checkNames()
{
  if (m_operand)
    m_operand->checkNames();
}
