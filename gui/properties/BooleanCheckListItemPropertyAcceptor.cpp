#include "BooleanCheckListItemPropertyAcceptor.h"

#include "PropertyValue.h"

BooleanCheckListItemPropertyAcceptor::BooleanCheckListItemPropertyAcceptor(QTreeWidget *parent,
                                                                           const QString &text, PropertyValue *value)
    : QTreeWidgetItem(parent), PropertyAcceptorInterface(value)
{
  init(text);
}

BooleanCheckListItemPropertyAcceptor::BooleanCheckListItemPropertyAcceptor(QTreeWidgetItem *parent,
                                                                           const QString &text, PropertyValue *value)
    : QTreeWidgetItem(parent), PropertyAcceptorInterface(value)
{
  init(text);
}

void BooleanCheckListItemPropertyAcceptor::init(const QString &text)
{
  setText(0, text);
  setFlags(flags() | Qt::ItemIsUserCheckable);
  setOn(value_ && value_->toBool());
}

void BooleanCheckListItemPropertyAcceptor::apply()
{
  if (value_)
    value_->setValue(isOn());
}
