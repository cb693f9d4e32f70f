#pragma once

#include "HException.h"

#include <QString>

// The one failure of expression lexing, parsing and evaluation.  The message
// is short and lower case ("divide by zero"); where the failure happened in
// a text, the parser adds the expression text and the character position so
// that a window can point at it.
class ParserException : public HException
{
public:
  explicit ParserException(const QString &message, int position = -1);
  explicit ParserException(const char *message, int position = -1);
  ~ParserException() override;

  const QString &message() const { return m_message; }

  // Character position in the expression text, -1 when not known.
  int position() const { return m_position; }
  // The expression text being parsed or evaluated; empty when not known.
  const QString &expression() const { return m_expression; }

  // Records where the failure happened; a position already known is kept.
  void setContext(const QString &expression, int position);

  // The message followed by the place: "divide by zero in '1/0'" or
  // "expression expected at position 2 in '1+'".
  QString detailedText() const;

private:
  QString m_message;
  int m_position;
  QString m_expression;
};
