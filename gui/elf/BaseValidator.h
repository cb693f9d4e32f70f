#pragma once
// An integer validator in any number base from 2 to 36 (any other base is
// 16): empty is intermediate, a text that does not read in the base is
// invalid, a value outside the range is intermediate.

#include <QIntValidator>

class BaseValidator : public QIntValidator
{
public:
  BaseValidator(int bottom, int top, int base, QObject *parent = nullptr);
  State validate(QString &text, int &position) const override;
  int base() const { return base_; }

private:
  int base_;
};
