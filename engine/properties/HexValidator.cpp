/*
 * Upper-cases hexadecimal text and checks its characters and byte count; fix-up regroups the
 * digits into spaced pairs.
 */
#include "HexValidator.h"

namespace {
bool isHexDigit(QChar c)
{
  // Lower-case digits fail here, so callers upper-case the text first.
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
         (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// The digits of the text, white space dropped.
QString hexDigits(const QString &text)
{
  QString digits;
  for (QChar c : text)
    if (!c.isSpace())
      digits += c;
  return digits;
}
} // namespace

HexValidator::HexValidator(int byteLimit, const QString &objectName)
  : NameValidator(objectName), byteLimit_(byteLimit)
{
}

NameValidator::State HexValidator::validate(QString &text, int &) const
{
  text = text.toUpper();
  if (text.isEmpty())
    return Intermediate;
  for (QChar c : text)
    if (!isHexDigit(c) && !c.isSpace())
      return Invalid;
  // Bytes are pairs of digits, as fix-up pairs them.
  int bytes = (hexDigits(text).size() + 1) / 2;
  // A lone digit counts as a whole byte: "ABC" makes 2 bytes, so a limit of 1 refuses it.
  if (byteLimit_ != -1 && bytes > byteLimit_)
    return Invalid;
  return Acceptable;
}

void HexValidator::fixup(QString &text) const
{
  QString digits = hexDigits(text.toUpper());
  // The last digit keeps its low place: "ABC" becomes "AB0C", then "AB 0C " with a trailing blank.
  if (digits.size() % 2)
    digits.insert(digits.size() - 1, QLatin1Char('0'));
  QString fixed;
  for (int i = 0; i < digits.size(); i += 2)
    fixed += digits.mid(i, 2) + QLatin1Char(' ');
  text = fixed;
}
