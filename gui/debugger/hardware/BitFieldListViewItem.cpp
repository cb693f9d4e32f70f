/*
 * Turns a register's raw value into a highlighted row with one child row per bit field, and takes
 * edits back the other way. refreshValue reads through the derived class's readTarget, shows the
 * whole value, then hands each field row its extracted bits. An edited field returns through
 * commitField, which merges it and leaves the writing and showing to commitValue. The highlight
 * and the merge both rest on the value and valid members, so a new value goes in through
 * showValue.
 */
#include "BitFieldListViewItem.h"

#include "BitFieldValue.h"
#include "HardwareIcons.h"
#include "TolmLinearGradient.h"
#include "TolmListView.h"

#include <QFont>
#include <QTreeWidget>

namespace
{
constexpr int changedFill = 0x0F10;
}

BitFieldListViewItem *registerRowOf(QTreeWidgetItem *item)
{
  return dynamic_cast<BitFieldListViewItem *>(item);
}

BitFieldListViewItemBase *bitFieldRow(QTreeWidgetItem *item)
{
  return dynamic_cast<BitFieldListViewItemBase *>(item);
}

QColor valueTextColor(const TolmListViewItem *row, int column, const QColor &base)
{
  // Only column 1 of an unselected row departs from base, so a selected row keeps its usual text
  // colour.
  if (column != 1 || row->isSelected())
    return base;
  if (row->columnFill(1) != 0)
    return QColor(Qt::white);
  const QTreeWidget *list = row->treeWidget();
  return list ? list->palette().color(QPalette::Text) : base;
}

void showRowValue(TolmListViewItem *row, BitFieldListViewItemBase *base, uint64_t value, const QString &text)
{
  // The first value a row gets is no change, so a row not yet valid stays plain. After that, 5
  // followed by 5 clears the highlight and 5 followed by 6 sets it.
  if (!base->valid || value == base->value) {
    row->setPixmap(0, HardwareIcons::registerIcon());
    row->setColumnFill(1, 0);
  } else {
    row->setPixmap(0, HardwareIcons::changedIcon());
    row->setColumnFill(1, changedFill);
  }
  base->value = value;
  base->valid = true;
  row->setText(1, text);
}

BitFieldListViewItem::BitFieldListViewItem(QTreeWidgetItem *parent, int location, int size, const QString &name,
                                           int access)
  : TolmListViewItem(parent, QStringList{name}, Type)
{
  this->location = location;
  this->size = size;
  this->access = access;
}

void BitFieldListViewItem::showValue(uint64_t v)
{
  // The text is made from the new value, the highlight from the old one.
  const uint64_t before = value;
  value = v;
  const QString text = valueText();
  // showRowValue compares v with value, so the old one has to be back by then; otherwise no change
  // would show.
  value = before;
  showRowValue(this, this, v, text);
}

QString BitFieldListViewItem::valueText() const
{
  if (size > 4)
    return QString::asprintf("0x%016llX", static_cast<unsigned long long>(value));
  return QString::asprintf("0x%08X", unsigned(uint32_t(value)));
}

uint64_t BitFieldListViewItem::parseValue(const QString &text) const
{
  bool ok = false;
  const QString t = text.trimmed();
  uint64_t v = t.toULongLong(&ok, 0);
  if (ok)
    return v;
  // What a C number reader reaches before the first character it cannot read.
  int i = 0;
  int base = 10;
  if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    base = 16;
    i = 2;
  } else if (t.startsWith(QLatin1Char('0'))) {
    base = 8;
  }
  v = 0;
  for (; i < t.size(); ++i) {
    // Each character is read as a hex digit and then held against base, which serves all three
    // bases: 12g4 gives 12, 0x1Fz gives 31, and 089 gives 0 because 8 is no octal digit.
    const int d = QString(t[i]).toInt(&ok, 16);
    if (!ok || d >= base)
      break;
    v = v * uint64_t(base) + uint64_t(d);
  }
  return v;
}

void BitFieldListViewItem::commitValue(uint64_t v)
{
  if (access != ReadOnly)
    writeTarget(location, size, v);
  // These two kinds are not read back, so the value given is shown as it is. The others are read
  // again, to show what the target holds after the write.
  if (access == WriteOnly || access == ReadSensitive)
    showValue(v);
  else
    refreshValue(false);
}

QString BitFieldListViewItem::rowName() const
{
  return text(0);
}

void BitFieldListViewItem::refreshValue(bool force)
{
  if (!force && (access == WriteOnly || access == ReadSensitive))
    return;
  uint64_t v = 0;
  // A failed read leaves the row and its fields with their last values and highlight.
  if (!readTarget(location, size, v))
    return;
  showValue(v);
  for (int i = 0; i < childCount(); ++i) {
    QTreeWidgetItem *child = this->child(i);
    BitFieldListViewItemBase *field = bitFieldRow(child);
    if (!field)
      continue;
    field->showValue(BitFieldValue::extract(v, field->location, field->size, field->start2, field->size2));
  }
}

void BitFieldListViewItem::commitField(int start, int fieldSize, uint64_t v, int fieldStart2, int fieldSize2)
{
  // The merge starts from the value shown last, not from a fresh read, cut to its low 32 bits for
  // a register of up to four bytes.
  const uint64_t current = size > 4 ? value : uint64_t(uint32_t(value));
  commitValue(BitFieldValue::merge(current, start, fieldSize, v, fieldStart2, fieldSize2));
}

QPixmap BitFieldListViewItem::badgePixmap(int column, int index) const
{
  if (column != 0 || index != 0)
    return QPixmap();
  QString text;
  switch (access) {
  case ReadOnly:
    text = QStringLiteral("Read-Only");
    break;
  case WriteOnly:
    text = QStringLiteral("Write-Only");
    break;
  case ReadSensitive:
    text = QStringLiteral("Read-Sensitive");
    break;
  default:
    return QPixmap();
  }
  QFont font = treeWidget() ? treeWidget()->font() : QFont();
  font.setPointSizeF(font.pointSizeF() * 0.9);
  return gradientTextPixmap(badgeGradient(treeWidget() && treeWidget()->hasFocus(), isSelected(), isHovered()), text,
                            font, 5, 1);
}

QColor BitFieldListViewItem::textColor(int column) const
{
  return valueTextColor(this, column, TolmListViewItem::textColor(column));
}
