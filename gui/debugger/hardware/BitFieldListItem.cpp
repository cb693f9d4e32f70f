/*
 * Shows a numeric field as padded hexadecimal and passes edited values, cut to the field's width,
 * to the register row.
 */
#include "BitFieldListItem.h"

#include "BitFieldListViewItem.h"
#include "BitFieldValue.h"

BitFieldListItem::BitFieldListItem(QTreeWidgetItem *parent, int start, int size, const QString &name, int access)
  : TolmListViewItem(parent, QStringList{name}, Type)
{
  location = start;
  this->size = size;
  this->access = access;
}

void BitFieldListItem::showValue(uint64_t v)
{
  const uint64_t before = value;
  // valueText() reads the member, so the new value is put there for the call and the old one
  // restored; showRowValue() then still finds the previous value in the row.
  value = v;
  const QString text = valueText();
  value = before;
  showRowValue(this, this, v, text);
}

QString BitFieldListItem::rowName() const
{
  return text(0);
}

QString BitFieldListItem::valueText() const
{
  const int width = size + size2;
  // Rounded up to whole digits: 6 bits take 2, 10 bits take 3.
  const int digits = width / 4 + (width % 4 ? 1 : 0);
  return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

void BitFieldListItem::commitValue(uint64_t v)
{
  const int width = size + size2;
  // Bits beyond the combined width of both ranges are dropped, so the row shows what was
  // committed.
  v &= BitFieldValue::mask(width);
  if (BitFieldListViewItem *reg = registerRowOf(parent()))
    reg->commitField(location, size, v, start2, size2);
  showValue(v);
}

QColor BitFieldListItem::textColor(int column) const
{
  return valueTextColor(this, column, TolmListViewItem::textColor(column));
}
