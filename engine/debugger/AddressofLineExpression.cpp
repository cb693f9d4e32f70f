#include "AddressofLineExpression.h"

#include "ExpressionParser.h"
#include "ParserException.h"

AddressofLineExpression::AddressofLineExpression(const QString &fileName, int line, ExpressionParser *parser)
  : m_fileName(fileName), m_line(line), m_parser(parser)
{
}

ExpressionValue AddressofLineExpression::evaluate()
{
  try {
    return m_parser->addressOfLine(m_fileName, m_line);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString AddressofLineExpression::text() const
{
  return QStringLiteral("addressof(\"") + m_fileName + QStringLiteral("\", ") + QString::number(m_line) +
         QLatin1Char(')');
}
