#pragma once
// A spin box of an integer value within its class's range, with the
// class's suffix and special value.  It edits decimal numbers; an IntegerHex
// value is stored in its hexadecimal form by the value's integer write.

#include "PropertyAcceptorInterface.h"

#include <QSpinBox>

class IntegerSpinBoxPropertyAcceptor : public QSpinBox, public PropertyAcceptorInterface
{
  Q_OBJECT
public:
  IntegerSpinBoxPropertyAcceptor(QWidget *parent, PropertyValue *value, int base = 10);
  void apply() override;
};
