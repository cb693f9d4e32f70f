#include "PropertyCheckBox.h"

#include "EnvironmentPropertyValue.h"
#include "PropertyClass.h"
#include "TextHelpers.h"

PropertyCheckBox::PropertyCheckBox(EnvironmentPropertyValue *value, const QString &text, QWidget *parent)
    : QCheckBox(text, parent), value_(value)
{
  if (value && value->propertyClass() && !value->propertyClass()->description().isEmpty())
    setWhatsThis(safeRichText(value->propertyClass()->description()));
  connect(this, &QCheckBox::stateChanged, this, &PropertyCheckBox::stateChanged);
  if (value)
    connection_ = value->connectChanged([this](EnvironmentPropertyValue *) { propertyChanged(); });
  propertyChanged();
}

PropertyCheckBox::~PropertyCheckBox()
{
  if (value_ && connection_ >= 0)
    value_->disconnectChanged(connection_);
}

void PropertyCheckBox::stateChanged(int state)
{
  if (value_)
    value_->setValue(state != Qt::Unchecked);
}

void PropertyCheckBox::propertyChanged()
{
  const bool blocked = blockSignals(true);
  setChecked(value_ && value_->toBool());
  blockSignals(blocked);
}
