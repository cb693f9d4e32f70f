#pragma once
// A register row of a bit-field list: reads the register through the
// derived class, shows it with the change highlight, splits it into its
// field rows and merges an edited field back before writing.

#include "BitFieldListViewItemBase.h"
#include "TolmListViewItem.h"

class BitFieldListViewItem : public TolmListViewItem, public BitFieldListViewItemBase
{
public:
  static constexpr int Type = TolmListViewItem::Type + 0x40;
  BitFieldListViewItem(QTreeWidgetItem *parent, int location, int size, const QString &name, int access);

  virtual void writeTarget(int location, int size, uint64_t value) = 0;
  virtual bool readTarget(int location, int size, uint64_t &value) = 0;
  void showValue(uint64_t value) override;
  virtual QString valueText() const;
  virtual uint64_t parseValue(const QString &text) const;
  void commitValue(uint64_t value) override;
  QString rowName() const override;

  // Reads and shows the register and its fields; a write-only or
  // read-sensitive register only when forced.
  void refreshValue(bool force);
  // Merges a field value into the register and writes it.
  void commitField(int start, int size, uint64_t value, int start2, int size2);

  QPixmap badgePixmap(int column, int index) const override;
  QColor textColor(int column) const override;
};

// The register row a field row belongs to, or null.
BitFieldListViewItem *registerRowOf(QTreeWidgetItem *item);
// A row of the bit-field family, or null.
BitFieldListViewItemBase *bitFieldRow(QTreeWidgetItem *item);
// The text colour of a value: the list's text colour, white on the change
// highlight.
QColor valueTextColor(const TolmListViewItem *row, int column, const QColor &base);
// Shows a value in a row with the change highlight of the debugger windows.
void showRowValue(TolmListViewItem *row, BitFieldListViewItemBase *base, uint64_t value, const QString &text);
