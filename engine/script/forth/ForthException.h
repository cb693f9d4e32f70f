// The error of the Forth interpreter: a throw code and an optional message.
#pragma once

#include <QString>

class ForthException
{
public:
  ForthException(int code, const QString &message = QString()) : code(code), message(message) {}

  // The text shown to the user: the code's text, ": " and the message.
  QString errorText() const;
  // The code's own text from the table (empty for codes not in it).
  static QString codeText(int code);

  int code;
  QString message;
};
