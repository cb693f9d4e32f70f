#pragma once

#include "NameValidator.h"

// Hexadecimal byte pairs separated by blanks, at most the byte limit of
// them (-1 for no limit).  Validation upper-cases the text; fix-up puts one
// blank after every two digits and a "0" before a final lone digit.
class HexValidator : public NameValidator
{
public:
  explicit HexValidator(int byteLimit = -1, const QString &objectName = QString());
  State validate(QString &text, int &position) const override;
  void fixup(QString &text) const override;

  int byteLimit() const { return byteLimit_; }

private:
  int byteLimit_;
};
