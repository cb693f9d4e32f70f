#pragma once
// A line edit of an integer value's text, stored back unchanged.

#include "PropertyAcceptorInterface.h"

#include <QLineEdit>

class IntegerLineEditPropertyAcceptor : public QLineEdit, public PropertyAcceptorInterface
{
  Q_OBJECT
public:
  IntegerLineEditPropertyAcceptor(QWidget *parent, PropertyValue *value);
  void apply() override;
};
