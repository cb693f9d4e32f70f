#pragma once
// A spin box of an integer value within its class's range, with the
// class's suffix and special value; with base 16 it shows and takes
// hexadecimal numbers ("0x" before the digits).

#include "PropertyAcceptorInterface.h"

#include <QSpinBox>

class IntegerSpinBoxPropertyAcceptor : public QSpinBox, public PropertyAcceptorInterface
{
  Q_OBJECT
public:
  IntegerSpinBoxPropertyAcceptor(QWidget *parent, PropertyValue *value, int base = 10);
  void apply() override;
  int base() const { return displayIntegerBase(); }
};
