#pragma once
// A check box of a Boolean value; the partial state counts as on.

#include "PropertyAcceptorInterface.h"

#include <QCheckBox>

class BooleanCheckBoxPropertyAcceptor : public QCheckBox, public PropertyAcceptorInterface
{
  Q_OBJECT
public:
  BooleanCheckBoxPropertyAcceptor(QWidget *parent, PropertyValue *value);
  void apply() override;
};
