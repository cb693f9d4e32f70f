#pragma once
// An enumerated bit field: its value in decimal, the name of the value as a
// badge, and a choice list of the names to write another.

#include "AdornedListViewItem.h"
#include "BitFieldListViewItemBase.h"

#include <QList>
#include <QStringList>

class BitFieldControllerListItem : public AdornedListViewItem, public BitFieldListViewItemBase
{
  Q_OBJECT
public:
  BitFieldControllerListItem(QTreeWidgetItem *parent, int start, int size, const QString &name, int access,
                             const QList<int> &enumeratorValues, const QStringList &enumeratorNames);

  void showValue(uint64_t value) override;
  void commitValue(uint64_t value) override;
  QString rowName() const override;
  QColor textColor(int column) const override;
  QPixmap badgePixmap(int column, int index) const override;

  const QList<int> &enumeratorValues() const { return values_; }
  const QStringList &enumeratorNames() const { return names_; }
  // The name of the stored value, empty when it is none of them.
  QString valueName() const;

  void createAdornments() override;
  void editProperty() override;
  void setValue(const QString &text) override;
  // A press that only closed the choice list does not open it again.
  void skipNextEdit() { skipOnce_ = true; }

private:
  QList<int> values_;
  QStringList names_;
  bool skipOnce_ = false;
};
