#pragma once
// A combo box of the values of an enumeration; a text that is none of
// them shows the first.

#include "PropertyAcceptorInterface.h"

#include "TolmLineEdit.h"

class StringComboBoxPropertyAcceptor : public TolmComboBox, public PropertyAcceptorInterface
{
  Q_OBJECT
public:
  StringComboBoxPropertyAcceptor(QWidget *parent, PropertyValue *value);
  void apply() override;
};
