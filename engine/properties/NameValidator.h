#pragma once

#include <QString>

// The base of the engine's text validators.  The states and the validate
// and fix-up calls are those of Qt's QValidator, so the window layer wraps a
// validator in a QValidator that forwards both calls.
class NameValidator
{
public:
  enum State
  {
    Invalid = 0,      // the keystroke is refused
    Intermediate = 1, // accepted while typing; the dialog's OK stays off
    Acceptable = 2
  };

  explicit NameValidator(const QString &objectName = QString());
  virtual ~NameValidator();

  // The cursor position is never changed.
  virtual State validate(QString &text, int &position) const = 0;
  virtual void fixup(QString &text) const;

  const QString &objectName() const { return objectName_; }

private:
  QString objectName_;
};
