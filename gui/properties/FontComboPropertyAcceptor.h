#pragma once
// A font family chooser and a point-size box for a font value; stores the
// font's text form.

#include "PropertyAcceptorInterface.h"

#include <QFrame>

class FontCombo;
class QSpinBox;

class FontComboPropertyAcceptor : public QFrame, public PropertyAcceptorInterface
{
  Q_OBJECT
public:
  FontComboPropertyAcceptor(QWidget *parent, PropertyValue *value);
  FontCombo *fontCombo() const { return combo_; }
  QSpinBox *sizeBox() const { return size_; }
  void apply() override;

private:
  FontCombo *combo_;
  QSpinBox *size_;
};
