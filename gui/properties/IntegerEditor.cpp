#include "IntegerEditor.h"

#include "PropertyClass.h"
#include "PropertyValue.h"

#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

#include <climits>

IntegerEditor::IntegerEditor(PropertyValue *value, QWidget *parent, const QString &name)
    : PropertyEditor(value, parent, name)
{
  setUp(false);
}

void IntegerEditor::addWidgets(QGridLayout *grid, int row)
{
  grid->addWidget(new QLabel(labelText(), mainFrame()), row, 0);
  spin_ = new QSpinBox(mainFrame());
  spin_->setObjectName(QStringLiteral("integer-spin-box"));
  spin_->setMinimumWidth(130);
  const PropertyClass *c = value() ? value()->propertyClass() : nullptr;
  if (c && c->type() == PropertyClass::IntegerRange)
    spin_->setRange(c->minimum(), c->maximum());
  else
    spin_->setRange(INT_MIN, INT_MAX);
  spin_->setSingleStep(1);
  if (c && !c->suffix().isEmpty())
    spin_->setSuffix(QLatin1Char(' ') + c->suffix());
  if (c && !c->specialValue().isEmpty())
    spin_->setSpecialValueText(c->specialValue());
  if (value())
    spin_->setValue(value()->intValue());
  grid->addWidget(spin_, row, 1);
  spin_->setFocus();
}

QString IntegerEditor::result(bool)
{
  return QString::number(spin_->value());
}
