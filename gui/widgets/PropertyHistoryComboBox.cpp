#include "PropertyHistoryComboBox.h"

#include "EnvironmentPropertyValue.h"

PropertyHistoryComboBox::PropertyHistoryComboBox(EnvironmentPropertyValue *value, QWidget *parent,
                                                 bool allowEmpty, const QString &name)
    : TolmComboBox(true, parent, name), value_(value), allowEmpty_(allowEmpty)
{
  setInsertPolicy(QComboBox::InsertAtTop);
  setDuplicatesEnabled(false);
  if (value)
    connection_ = value->connectChanged([this](EnvironmentPropertyValue *) { propertyChanged(); });
  propertyChanged();
}

PropertyHistoryComboBox::~PropertyHistoryComboBox()
{
  if (value_ && connection_ >= 0)
    value_->disconnectChanged(connection_);
}

void PropertyHistoryComboBox::propertyChanged()
{
  clear();
  if (!value_)
    return;
  const QStringList items = value_->stringListValue(allowEmpty_);
  addItems(items);
  if (!items.isEmpty())
    setCurrentIndex(0);
}
