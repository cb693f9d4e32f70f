#pragma once
// A spin box that counts in a number base from 2 to 36 (any other is 16).

#include <QSpinBox>

class SpinBox : public QSpinBox
{
  Q_OBJECT
public:
  explicit SpinBox(int base = 16, QWidget *parent = nullptr);
  void setBase(int base);
  int base() const { return base_; }

protected:
  QValidator::State validate(QString &text, int &position) const override;
  int valueFromText(const QString &text) const override;
  QString textFromValue(int value) const override;

private:
  int base_ = 16;
};
