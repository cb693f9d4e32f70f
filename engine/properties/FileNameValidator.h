#pragma once

#include "NameValidator.h"

// A file name without a path: letters, digits, " ", ".", "_" and "-".
class FileNameValidator : public NameValidator
{
public:
  explicit FileNameValidator(const QString &objectName = QString());
  State validate(QString &text, int &position) const override;
};
