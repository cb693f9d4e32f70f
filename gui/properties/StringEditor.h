#pragma once
// Edits a String or IntegerHex value in one line.

#include "PropertyEditor.h"

class TolmLineEdit;

class StringEditor : public PropertyEditor
{
  Q_OBJECT
public:
  StringEditor(PropertyValue *value, QWidget *parent = nullptr, const QString &name = QString());
  QString result(bool accepted) override;
  void addWidgets(QGridLayout *grid, int firstRow) override;
  TolmLineEdit *lineEdit() const { return edit_; }

protected:
  // Without a label (the serial-port editor).
  StringEditor(PropertyValue *value, QWidget *parent, const QString &name, bool withLabel);

private:
  TolmLineEdit *edit_ = nullptr;
  bool withLabel_ = true;
};
