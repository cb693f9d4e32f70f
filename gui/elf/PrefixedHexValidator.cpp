/*
 * Accepts hexadecimal text with or without the prefix, leaving digits and the byte limit to a
 * plain HexValidator.
 */
#include "PrefixedHexValidator.h"

#include "HexValidator.h"

PrefixedHexValidator::PrefixedHexValidator(int maximumBytes, QObject *parent)
  : QValidator(parent), maximumBytes_(maximumBytes)
{
}

QValidator::State PrefixedHexValidator::validate(QString &text, int &position) const
{
  text = text.toUpper();
  if (text.isEmpty() && position == 0)
    return Intermediate;
  const HexValidator plain(maximumBytes_);
  const int xs = int(text.count(QLatin1Char('X')));
  if (xs == 0)
    return plain.validate(text, position);
  if (xs > 1)
    return Invalid;
  // A misplaced X, as in "1X" or "X12", stays Intermediate so that typing can go on.
  if (text.indexOf(QLatin1Char('X')) != 1 || text[0] != QLatin1Char('0'))
    return Intermediate;
  QString rest = text.mid(2);
  // The digits are checked without the prefix, so the position moves back by two, but not below
  // zero.
  int restPosition = std::max(0, position - 2);
  const State state = plain.validate(rest, restPosition);
  text = QStringLiteral("0x") + rest;
  if (rest.isEmpty())
    return Intermediate;
  return state == Acceptable ? Acceptable : Invalid;
}

void PrefixedHexValidator::fixup(QString &text) const
{
  text = text.toUpper();
  // Dropping the X first treats both forms alike: "0X1F" becomes "01F", then "0x1F".
  text.remove(QLatin1Char('X'));
  if (text.startsWith(QLatin1Char('0')))
    text.insert(1, QLatin1Char('x'));
  else
    text.prepend(QStringLiteral("0x"));
}
