/*
 * Declares a field row that takes its tree behaviour from one base and its bit range, access and
 * value from the other.
 */
#pragma once
// A plain numeric bit field under its register row.

#include "BitFieldListViewItemBase.h"
#include "TolmListViewItem.h"

class BitFieldListItem : public TolmListViewItem, public BitFieldListViewItemBase
{
public:
  static constexpr int Type = TolmListViewItem::Type + 0x41;
  BitFieldListItem(QTreeWidgetItem *parent, int start, int size, const QString &name, int access);

  void showValue(uint64_t value) override;
  QString rowName() const override;
  QColor textColor(int column) const override;
  // Virtual, so that a subclass can format the value differently.
  virtual QString valueText() const;
  void commitValue(uint64_t value) override;
};
