#pragma once
// Edits an Integer or IntegerRange value in a spin box kept to the class's
// range, with its suffix and its special value at the minimum.

#include "PropertyEditor.h"

class QSpinBox;

class IntegerEditor : public PropertyEditor
{
  Q_OBJECT
public:
  IntegerEditor(PropertyValue *value, QWidget *parent = nullptr, const QString &name = QString());
  QString result(bool accepted) override;
  void addWidgets(QGridLayout *grid, int firstRow) override;
  QSpinBox *spinBox() const { return spin_; }

private:
  QSpinBox *spin_ = nullptr;
};
