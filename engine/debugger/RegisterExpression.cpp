#include "RegisterExpression.h"

#include "ExpressionParser.h"
#include "ParserException.h"

RegisterExpression::RegisterExpression(const QString &name, ExpressionParser *parser)
  : m_name(name), m_latin1(name.toLatin1()), m_parser(parser)
{
}

ExpressionValue RegisterExpression::evaluate()
{
  try {
    MarkerType *marker = m_parser->lookupRegister(m_latin1.constData());
    if (!marker)
      throw ParserException("unknown register");
    return ExpressionValue::fromVarInfo(marker);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString RegisterExpression::text() const
{
  return QStringLiteral("Identifier(") + m_name + QLatin1Char(')');
}

void RegisterExpression::checkNames()
{
  // Evaluating a name only looks it up: it gives the marker of the
  // variable without reading its value.
  evaluate();
}
