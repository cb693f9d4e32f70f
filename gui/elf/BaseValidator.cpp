#include "BaseValidator.h"

BaseValidator::BaseValidator(int bottom, int top, int base, QObject *parent)
  : QIntValidator(bottom, top, parent), base_(base >= 2 && base <= 36 ? base : 16)
{
}

QValidator::State BaseValidator::validate(QString &text, int &) const
{
  if (text.isEmpty())
    return Intermediate;
  // A text is read as a signed 32-bit number: one that does not fit is no
  // number at all and cannot be typed.
  bool ok = false;
  const int v = text.toInt(&ok, base_);
  if (!ok)
    return Invalid;
  if (v < bottom() || v > top())
    return Intermediate;
  return Acceptable;
}
