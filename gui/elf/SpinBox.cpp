/*
 * Keeps checking, parsing and display of a QSpinBox in the same base, base_, so that text it shows
 * can be read back.
 */
#include "SpinBox.h"

#include "BaseValidator.h"

SpinBox::SpinBox(int base, QWidget *parent) : QSpinBox(parent)
{
  setBase(base);
}

void SpinBox::setBase(int base)
{
  // An unsupported base such as 37 falls back to 16.
  base_ = base >= 2 && base <= 36 ? base : 16;
  setDisplayIntegerBase(base_);
}

QValidator::State SpinBox::validate(QString &text, int &position) const
{
  QString body = text;
  if (!prefix().isEmpty() && body.startsWith(prefix()))
    body = body.mid(prefix().size());
  const BaseValidator v(minimum(), maximum(), base_);
  return v.validate(body, position);
}

int SpinBox::valueFromText(const QString &text) const
{
  // The text can arrive with the prefix, which toInt would reject.
  QString body = text;
  if (!prefix().isEmpty() && body.startsWith(prefix()))
    body = body.mid(prefix().size());
  return body.toInt(nullptr, base_);
}

QString SpinBox::textFromValue(int value) const
{
  return QString::number(value, base_).toUpper();
}
