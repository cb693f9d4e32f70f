#include "IdentifierExpression.h"

#include "ExpressionParser.h"
#include "ParserException.h"

#include <cstring>

IdentifierExpression::IdentifierExpression(const QString &name, ExpressionParser *parser)
  : m_name(name), m_latin1(name.toLatin1()), m_parser(parser), m_bound(0)
{
}

ExpressionValue IdentifierExpression::evaluate()
{
  try {
    if (m_bound != 0)
      return ExpressionValue::fromUnsigned(m_bound, 4);
    MarkerType *marker = m_parser->lookupIdentifier(m_latin1.constData());
    if (!marker)
      throw ParserException(m_name + QStringLiteral(" symbol not found"));
    return ExpressionValue::fromVarInfo(marker);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString IdentifierExpression::text() const
{
  if (m_bound != 0)
    return QStringLiteral("0x") + QString::number(m_bound, 16);
  return m_name;
}

void IdentifierExpression::bindIdentifier(const char *name, uint32_t value)
{
  if (name && std::strcmp(name, m_latin1.constData()) == 0)
    m_bound = value;
}

Expression *IdentifierExpression::duplicate() const
{
  return new IdentifierExpression(m_name, m_parser);
}

void IdentifierExpression::checkNames()
{
  // Evaluating a name only looks it up: it gives the marker of the
  // variable without reading its value.
  evaluate();
}
