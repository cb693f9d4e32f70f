#pragma once
// A plain-text field of a text value.

#include "PropertyAcceptorInterface.h"

#include <QTextEdit>

class StringTextEditPropertyAcceptor : public QTextEdit, public PropertyAcceptorInterface
{
  Q_OBJECT
public:
  StringTextEditPropertyAcceptor(QWidget *parent, PropertyValue *value);
  void apply() override;
};
