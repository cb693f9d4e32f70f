#pragma once

#include "HexValidator.h"

// An application identifier: at most 16 hexadecimal bytes.
class AIDValidator : public HexValidator
{
public:
  explicit AIDValidator(const QString &objectName = QString());
};
