#include "PunctuationProvider.h"

QString PunctuationProvider::openingSingleQuote() const
{
  return m_typographic ? QString(QChar(0x2018)) : QStringLiteral("'");
}

QString PunctuationProvider::closingSingleQuote() const
{
  return m_typographic ? QString(QChar(0x2019)) : QStringLiteral("'");
}

QString PunctuationProvider::openingDoubleQuote() const
{
  return m_typographic ? QString(QChar(0x201C)) : QStringLiteral("\"");
}

QString PunctuationProvider::closingDoubleQuote() const
{
  return m_typographic ? QString(QChar(0x201D)) : QStringLiteral("\"");
}

QString PunctuationProvider::dash() const
{
  return m_typographic ? QString(QChar(0x2014)) : QStringLiteral("--");
}

QString PunctuationProvider::doubleQuoted(const QString &text) const
{
  return openingDoubleQuote() + text + closingDoubleQuote();
}

QString PunctuationProvider::singleQuoted(const QString &text) const
{
  return openingSingleQuote() + text + closingSingleQuote();
}

QString PunctuationProvider::dashJoined(const QString &left, const QString &right) const
{
  return left + dash() + right;
}

QString PunctuationProvider::quoted(const QString &text) const
{
  return singleQuoted(text);
}

PunctuationProvider &PunctuationProvider::global()
{
  static PunctuationProvider provider;
  return provider;
}

void PunctuationProvider::setPlainPunctuation()
{
  global().setTypographic(false);
}

QString repeatedChar(QChar c, int n)
{
  if (n <= 0)
    return QString();
  // Doubling keeps the copies logarithmic in n.
  QString text(c);
  while (text.size() * 2 < n)
    text += text;
  text += text.left(n - text.size());
  return text;
}
