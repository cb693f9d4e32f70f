#pragma once
// Hexadecimal byte strings: digits and white space, at most a number of
// bytes (-1 for no limit); fixup lays the text out as blank-separated pairs.

#include <QValidator>

class HexValidator : public QValidator
{
public:
  explicit HexValidator(int maximumBytes = -1, QObject *parent = nullptr);
  State validate(QString &text, int &position) const override;
  void fixup(QString &text) const override;
  // The bytes the text stands for (pairs of digits, blanks between bytes).
  static int byteCount(const QString &text);

protected:
  int maximumBytes_;
};

// The 16-byte identifiers of applications.
class AIDValidator : public HexValidator
{
public:
  explicit AIDValidator(QObject *parent = nullptr) : HexValidator(16, parent) {}
};
