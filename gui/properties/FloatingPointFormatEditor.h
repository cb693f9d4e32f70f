#pragma once
// Chooses a printf floating-point format: the conversion (%g, %f or %e)
// and the precision (1 to 12), given back as "%.<precision><letter>".

#include "PropertyEditor.h"

class TolmComboBox;

class FloatingPointFormatEditor : public PropertyEditor
{
  Q_OBJECT
public:
  FloatingPointFormatEditor(PropertyValue *value, QWidget *parent = nullptr, const QString &name = QString());
  void load(PropertyValue *value) override;
  QString result(bool accepted) override;
  // Shows a format text.
  void loadText(const QString &text);
  TolmComboBox *formatCombo() const { return format_; }
  TolmComboBox *precisionCombo() const { return precision_; }

private:
  TolmComboBox *format_ = nullptr;
  TolmComboBox *precision_ = nullptr;
};
