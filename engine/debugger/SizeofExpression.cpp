#include "SizeofExpression.h"

#include "BaseType.h"
#include "ExpressionParser.h"
#include "ParserException.h"

SizeofExpression::SizeofExpression(Expression *operand, BaseType *type, ExpressionParser *parser)
  : m_operand(operand), m_type(type), m_parser(parser)
{
}

SizeofExpression::~SizeofExpression()
{
  delete m_operand;
  delete m_type;
}

ExpressionValue SizeofExpression::evaluate()
{
  try {
    if (m_operand) {
      ExpressionValue value = m_operand->evaluate();
      MarkerType *marker = value.varInfo();
      if (!marker)
        throw ParserException("cannot determine sizeof of a constant");
      return m_parser->sizeofVariable(marker);
    }
    return m_parser->sizeofType(m_type);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString SizeofExpression::text() const
{
  if (m_operand)
    return QStringLiteral("sizeof ") + m_operand->text();
  return QStringLiteral("sizeof(") + (m_type ? m_type->text() : QString()) + QLatin1Char(')');
}

void SizeofExpression::bindIdentifier(const char *name, uint32_t value)
{
  if (m_operand)
    m_operand->bindIdentifier(name, value);
}

void SizeofExpression::checkNames()
{
  if (m_operand)
    m_operand->checkNames();
}
