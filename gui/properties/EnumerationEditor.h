#pragma once
// Chooses one of the values of a Boolean or an Enumeration without labels
// in a combo box; an editable class also takes typed text.  A text that is
// none of the values of a fixed choice is refused.

#include "PropertyEditor.h"

class TolmComboBox;

class EnumerationEditor : public PropertyEditor
{
  Q_OBJECT
public:
  EnumerationEditor(PropertyValue *value, QWidget *parent = nullptr, const QString &name = QString());
  QString result(bool accepted) override;
  void addWidgets(QGridLayout *grid, int firstRow) override;
  TolmComboBox *comboBox() const { return combo_; }

protected:
  QString refusal() override;

private:
  TolmComboBox *combo_ = nullptr;
};
