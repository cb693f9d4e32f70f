#pragma once
// Hexadecimal byte strings written with a "0x" prefix, at most a number of
// bytes (-1 for no limit).

#include <QValidator>

class PrefixedHexValidator : public QValidator
{
public:
  explicit PrefixedHexValidator(int maximumBytes = -1, QObject *parent = nullptr);
  State validate(QString &text, int &position) const override;
  void fixup(QString &text) const override;

private:
  int maximumBytes_;
};
