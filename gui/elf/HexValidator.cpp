/*
 * Checks hexadecimal text while it is typed and tidies it in fixup; validate also turns the
 * caller's text to upper case.
 */
#include "HexValidator.h"

#include <QRegularExpression>

HexValidator::HexValidator(int maximumBytes, QObject *parent) : QValidator(parent), maximumBytes_(maximumBytes) {}

int HexValidator::byteCount(const QString &text)
{
  // Each group rounds up to whole bytes: "1 234" counts 1 + 2 = 3.
  int bytes = 0;
  for (const QString &group : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
    bytes += (int(group.size()) + 1) / 2;
  return bytes;
}

QValidator::State HexValidator::validate(QString &text, int &position) const
{
  text = text.toUpper();
  if (text.isEmpty() && position == 0)
    return Intermediate;
  static const QRegularExpression bad(QStringLiteral("[^0-9A-F\\s]"));
  if (text.contains(bad))
    return Invalid;
  if (maximumBytes_ < 0)
    return Acceptable;
  // Too many bytes is Invalid, not Intermediate, so a line edit refuses the extra digit.
  return byteCount(text) <= maximumBytes_ ? Acceptable : Invalid;
}

void HexValidator::fixup(QString &text) const
{
  QString digits = text.toUpper();
  digits.remove(QRegularExpression(QStringLiteral("\\s")));
  // An odd last digit gets a zero before it: "123" becomes "1203", then "12 03".
  if (digits.size() % 2)
    digits.insert(digits.size() - 1, QLatin1Char('0'));
  QString out;
  for (int i = 0; i < digits.size(); i += 2) {
    if (i)
      out += QLatin1Char(' ');
    out += digits.mid(i, 2);
  }
  text = out;
}
