#pragma once

#include "NameValidator.h"

// A Java class name: mode 0 a simple name, 1 a simple or qualified name,
// 2 or more a qualified name of at least two parts.
class JavaClassNameValidator : public NameValidator
{
public:
  JavaClassNameValidator(const QString &objectName = QString(), int mode = 1);
  State validate(QString &text, int &position) const override;

  int mode() const { return mode_; }
  void setMode(int mode) { mode_ = mode; }

  static bool isKeyword(const QString &word);

private:
  int mode_;
};
