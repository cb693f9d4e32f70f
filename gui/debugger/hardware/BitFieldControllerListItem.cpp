/*
 * Shows an enumerated field as a decimal number with the matching name as a badge, and writes a
 * new value picked from the list of names. editProperty() opens the list, setValue() turns the
 * chosen name back into its number, and commitValue() passes it to the register row. The values
 * and names are parallel lists joined by index.
 */
#include "BitFieldControllerListItem.h"

#include "BitFieldListViewItem.h"
#include "TolmLinearGradient.h"

#include <QTreeWidget>

BitFieldControllerListItem::BitFieldControllerListItem(QTreeWidgetItem *parent, int start, int size,
                                                       const QString &name, int access,
                                                       const QList<int> &enumeratorValues,
                                                       const QStringList &enumeratorNames)
  : AdornedListViewItem(parent, QStringList{name}), values_(enumeratorValues), names_(enumeratorNames)
{
  location = start;
  this->size = size;
  this->access = access;
}

void BitFieldControllerListItem::showValue(uint64_t v)
{
  showRowValue(this, this, v, QString::number(v));
}

// The field cannot be written alone: the register row merges both bit ranges into its value.
// parent() is qualified because QObject has a method of that name too.
void BitFieldControllerListItem::commitValue(uint64_t v)
{
  if (BitFieldListViewItem *reg = registerRowOf(QTreeWidgetItem::parent()))
    reg->commitField(location, size, v, start2, size2);
}

QString BitFieldControllerListItem::rowName() const
{
  return text(0);
}

QString BitFieldControllerListItem::valueName() const
{
  if (!valid)
    return QString();
  for (int i = 0; i < values_.size(); ++i)
    if (uint64_t(uint32_t(values_[i])) == value)
      return names_.value(i);
  return QString();
}

QPixmap BitFieldControllerListItem::badgePixmap(int column, int index) const
{
  if (column != 1 || index != 0)
    return QPixmap();
  const QString name = valueName();
  if (name.isEmpty())
    return QPixmap();
  QFont font = treeWidget() ? treeWidget()->font() : QFont();
  font.setPointSizeF(font.pointSizeF() * 0.9);
  return gradientTextPixmap(badgeGradient(treeWidget() && treeWidget()->hasFocus(), isSelected(), isHovered()), name,
                            font, 5, 1);
}

void BitFieldControllerListItem::createAdornments()
{
  // A read-only field gets no adornments.
  if (access == ReadOnly)
    return;
  AdornedListViewItem::createAdornments();
}

void BitFieldControllerListItem::editProperty()
{
  if (skipOnce_) {
    skipOnce_ = false;
    return;
  }
  // Stays -1, meaning no preselected name, when the value is invalid or matches no enumerator.
  int current = -1;
  for (int i = 0; i < values_.size(); ++i)
    if (valid && uint64_t(uint32_t(values_[i])) == value)
      current = i;
  showChoiceList(names_, current);
}

void BitFieldControllerListItem::setValue(const QString &text)
{
  const int i = names_.indexOf(text);
  // A text that is not among the names writes nothing, but the editor is closed all the same.
  if (i >= 0)
    commitValue(uint32_t(values_[i]));
  removeEditor();
}

QColor BitFieldControllerListItem::textColor(int column) const
{
  return valueTextColor(this, column, AdornedListViewItem::textColor(column));
}
