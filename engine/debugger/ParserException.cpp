#include "ParserException.h"

ParserException::ParserException(const QString &message, int position)
  : HException(message), m_message(message), m_position(position)
{
}

ParserException::ParserException(const char *message, int position)
  : HException(message), m_message(QString::fromLatin1(message)), m_position(position)
{
}

ParserException::~ParserException() = default;

void ParserException::setContext(const QString &expression, int position)
{
  if (m_expression.isEmpty())
    m_expression = expression;
  if (m_position < 0)
    m_position = position;
}

QString ParserException::detailedText() const
{
  QString text = m_message;
  if (m_position >= 0)
    text += QStringLiteral(" at position %1").arg(m_position);
  if (!m_expression.isEmpty())
    text += QStringLiteral(" in '%1'").arg(m_expression);
  return text;
}
