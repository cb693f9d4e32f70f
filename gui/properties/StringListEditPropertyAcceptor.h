#pragma once
// A text field of a string list, one item a line; blank lines are dropped.

#include "PropertyAcceptorInterface.h"

#include <QTextEdit>

class StringListEditPropertyAcceptor : public QTextEdit, public PropertyAcceptorInterface
{
  Q_OBJECT
public:
  StringListEditPropertyAcceptor(QWidget *parent, PropertyValue *value);
  void apply() override;
};
