#include "AddressofExpression.h"

#include "ExpressionParser.h"
#include "ParserException.h"

AddressofExpression::AddressofExpression(Expression *operand, ExpressionParser *parser)
  : m_operand(operand), m_parser(parser)
{
}

AddressofExpression::~AddressofExpression()
{
  delete m_operand;
}

ExpressionValue AddressofExpression::evaluate()
{
  try {
    ExpressionValue value = m_operand->evaluate();
    MarkerType *marker = value.varInfo();
    if (!marker)
      throw ParserException("cannot take address of a constant");
    return m_parser->addressOf(marker);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString AddressofExpression::text() const
{
  return QLatin1Char('&') + m_operand->text();
}

void AddressofExpression::bindIdentifier(const char *name, uint32_t value)
{
  m_operand->bindIdentifier(name, value);
}

void AddressofExpression::checkNames()
{
  if (m_operand)
    m_operand->checkNames();
}
