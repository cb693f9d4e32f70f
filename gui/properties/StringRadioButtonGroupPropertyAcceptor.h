#pragma once
// A titled group of radio buttons, one per value of an enumeration.

#include "PropertyAcceptorInterface.h"

#include <QGroupBox>

class QButtonGroup;

class StringRadioButtonGroupPropertyAcceptor : public QGroupBox, public PropertyAcceptorInterface
{
  Q_OBJECT
public:
  StringRadioButtonGroupPropertyAcceptor(QWidget *parent, PropertyValue *value, bool vertical);
  QButtonGroup *buttons() const { return group_; }
  void apply() override;

private:
  QButtonGroup *group_;
};
