/*
 * Parses the text as a 64-bit integer before comparing it with the int range, so a value too large
 * for int is still intermediate.
 */
#include "BaseValidator.h"

BaseValidator::BaseValidator(int bottom, int top, int base, QObject *parent)
  : QIntValidator(bottom, top, parent), base_(base >= 2 && base <= 36 ? base : 16)
{
}

QValidator::State BaseValidator::validate(QString &text, int &) const
{
  if (text.isEmpty())
    return Intermediate;
  bool ok = false;
  const qlonglong v = text.toLongLong(&ok, base_);
  if (!ok)
    return Invalid;
  if (v < bottom() || v > top())
    return Intermediate;
  return Acceptable;
}
