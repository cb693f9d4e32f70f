#include "ForthException.h"

#include <cstdio>

namespace {
struct CodeText
{
  int code;
  const char *text;
};

const CodeText codeTexts[] = {
  {-3, "stack underflow"},
  {-4, "stack overflow"},
  {-5, "return stack overflow"},
  {-6, "return stack underflow"},
  {-7, "loop stack overflow"},
  {-8, "dictionary overflow"},
  {-9, "invalid address"},
  {-10, "divide by zero"},
  {-12, "argument type mismatch"},
  {-13, "undefined word"},
  {-14, "interpreting a compile-only word"},
  {-16, "attempt to use zero-length string as a name"},
  {-17, "string buffer overflow"},
  {-20, "write error"},
  {-21, "unsupported operation"},
  {-22, "control structure mismatch"},
  {-23, "misaligned address"},
  {-24, "invalid argument"},
  {-25, "return stack imbalance"},
  {-26, "loop parameters unavailable"},
  {-27, "invalid recursion"},
  {-28, "user interrupt"},
  {-30, "olsolescent feature"},
  {-31, ">BODY error"},
  {-36, "invalid file position"},
  {-37, "file I/O exception"},
  {-38, "non-existent file"},
  {-39, "unexpected EOF"},
  {-49, "search order overflow"},
  {-50, "search order underflow"},
  {-53, "exception stack overflow"},
  {-57, "receive/transmit exception"},
  {-256, "no current definition"},
  {-257, "LEAVE not in DO"},
  {-264, "no DO loop"},
  {-265, "host execution of this word not supported"},
  {-266, "invalid wordlist"},
  {-267, "unimplemented word"},
  {-268, "no store method defined"},
  {-269, "out of context"},
  {-270, "sealed definition"},
};
} // namespace

QString ForthException::codeText(int code)
{
  for (const CodeText &c : codeTexts)
    if (c.code == code)
      return QString::fromLatin1(c.text);
  return QString();
}

QString ForthException::errorText() const
{
  QString text;
  if (code == -1 || code == -2) {
    if (message.isEmpty())
      return QStringLiteral("abort thrown");
    return message;
  }
  bool known = false;
  for (const CodeText &c : codeTexts)
    if (c.code == code) {
      text = QString::fromLatin1(c.text);
      known = true;
    }
  if (!known) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%ld THROW undefined", long(code));
    text = QString::fromLatin1(buffer);
  }
  if (!message.isEmpty()) {
    if (!text.isEmpty())
      text += QStringLiteral(": ");
    text += message;
  }
  return text;
}
