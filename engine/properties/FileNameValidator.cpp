/*
 * Accepts or refuses a file name by looking at each character, leaving the text and the cursor
 * position as they were.
 */
#include "FileNameValidator.h"

FileNameValidator::FileNameValidator(const QString &objectName) : NameValidator(objectName)
{
}

NameValidator::State FileNameValidator::validate(QString &text, int &) const
{
  if (text.trimmed().isEmpty())
    return Intermediate;
  for (QChar c : text) {
    // isLetter takes letters of any script, while digits must be ASCII.
    if (c.isLetter() || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
      continue;
    if (c == QLatin1Char(' ') || c == QLatin1Char('.') || c == QLatin1Char('_') ||
        c == QLatin1Char('-'))
      continue;
    return Invalid;
  }
  return Acceptable;
}
