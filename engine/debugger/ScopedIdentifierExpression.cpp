#include "ScopedIdentifierExpression.h"

#include "ExpressionParser.h"
#include "ParserException.h"

ScopedIdentifierExpression::ScopedIdentifierExpression(const QStringList &parts, ExpressionParser *parser)
  : m_parts(parts), m_parser(parser)
{
}

ExpressionValue ScopedIdentifierExpression::evaluate()
{
  try {
    MarkerType *marker = m_parser->lookupScoped(m_parts);
    if (!marker)
      throw ParserException(m_parts.join(QStringLiteral("::")) + QStringLiteral(" symbol not found"));
    return ExpressionValue::fromVarInfo(marker);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString ScopedIdentifierExpression::text() const
{
  return QStringLiteral("Identifier(") + m_parts.join(QStringLiteral("::")) + QLatin1Char(')');
}

Expression *ScopedIdentifierExpression::duplicate() const
{
  return new ScopedIdentifierExpression(m_parts, m_parser);
}

void ScopedIdentifierExpression::checkNames()
{
  // Evaluating a name only looks it up: it gives the marker of the
  // variable without reading its value.
  evaluate();
}
