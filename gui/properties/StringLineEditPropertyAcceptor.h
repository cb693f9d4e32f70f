#pragma once
// A flat line edit of a text value.

#include "PropertyAcceptorInterface.h"

#include "TolmLineEdit.h"

class StringLineEditPropertyAcceptor : public TolmLineEdit, public PropertyAcceptorInterface
{
  Q_OBJECT
public:
  StringLineEditPropertyAcceptor(QWidget *parent, PropertyValue *value);
  void apply() override;
};
