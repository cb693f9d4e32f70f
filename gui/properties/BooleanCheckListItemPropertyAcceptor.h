#pragma once
// A check-box row of a list of options, bound to a Boolean value.

#include "PropertyAcceptorInterface.h"

#include <QTreeWidgetItem>

class BooleanCheckListItemPropertyAcceptor : public QTreeWidgetItem, public PropertyAcceptorInterface
{
public:
  BooleanCheckListItemPropertyAcceptor(QTreeWidget *parent, const QString &text, PropertyValue *value);
  BooleanCheckListItemPropertyAcceptor(QTreeWidgetItem *parent, const QString &text, PropertyValue *value);
  bool isOn() const { return checkState(0) == Qt::Checked; }
  void setOn(bool on) { setCheckState(0, on ? Qt::Checked : Qt::Unchecked); }
  void apply() override;

private:
  void init(const QString &text);
};
