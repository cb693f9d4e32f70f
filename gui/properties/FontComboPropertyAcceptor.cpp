#include "FontComboPropertyAcceptor.h"

#include "FontCombo.h"
#include "PropertyValue.h"

#include <QFont>
#include <QHBoxLayout>
#include <QSpinBox>

FontComboPropertyAcceptor::FontComboPropertyAcceptor(QWidget *parent, PropertyValue *value)
    : QFrame(parent), PropertyAcceptorInterface(value)
{
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(5);
  combo_ = new FontCombo(this, QStringLiteral("font-combo"));
  row->addWidget(combo_, 100);
  size_ = new QSpinBox(this);
  size_->setRange(6, 36);
  size_->setSuffix(QStringLiteral(" pt"));
  row->addWidget(size_);
  QFont fallback(QStringLiteral("Courier New"));
  fallback.setFamilies({QStringLiteral("Courier New"), QStringLiteral("courier")});
  QFont font;
  font.fromString(value ? value->fontValue(fallback.toString()) : fallback.toString());
  const int at = combo_->findText(font.family());
  if (at >= 0)
    combo_->setCurrentIndex(at);
  else
    combo_->setEditText(font.family());
  size_->setValue(font.pointSize() > 0 ? font.pointSize() : 10);
}

void FontComboPropertyAcceptor::apply()
{
  if (!value_)
    return;
  QFont font(combo_->currentText());
  font.setPointSize(size_->value());
  value_->setFontValue(font.toString());
}
