/*
 * Keeps a row's state and the look of its Value column in step: emptying, marking and colouring
 * all work on the state field and the style of column 1.
 */
#include "VariableViewItem.h"

#include <QApplication>
#include <QPalette>

VariableViewItem::VariableViewItem(QTreeWidget *parent, QTreeWidgetItem *after) : TolmListViewItem(parent, after)
{
  setMonospace(true);
}

VariableViewItem::VariableViewItem(QTreeWidgetItem *parent, QTreeWidgetItem *after) : TolmListViewItem(parent, after)
{
  setMonospace(true);
}

void VariableViewItem::empty()
{
  for (int c = 1; c < 5; ++c)
    setText(c, QString());
  state = Unchanged;
  value = ExpressionValue();
  previousValue = ExpressionValue();
  radix = -1;
  fileContext = Path();
  lineContext = 0;
  expression.clear();
  bitSize = 0;
  typeText.clear();
  byteSize = 0;
  isPointer = isArray = false;
  displayMode = 0;
  elementCount = 0;
  nextField.clear();
  age = 0;
  setColumnStyle(1, 0);
}

void VariableViewItem::markChanged()
{
  // The walk goes up to the top-level row, so a changed member shows even while its parents are
  // collapsed. A row with no value text gets style 0, which leaves no highlighted blank cell.
  for (VariableViewItem *row = this; row; row = row->parentRow()) {
    row->state = Changed;
    row->setColumnStyle(1, row->text(1).isEmpty() ? 0 : ChangedStyle);
  }
}

void VariableViewItem::markUnchanged()
{
  state = Unchanged;
  setColumnStyle(1, 0);
}

QColor VariableViewItem::textColor(int column) const
{
  // Selected rows and rows in the Error state take the colour of the base class.
  if (column == 1 && state != Error && !isSelected()) {
    const QTreeWidget *list = treeWidget();
    return (list ? list->palette() : QApplication::palette()).color(QPalette::Text);
  }
  return TolmListViewItem::textColor(column);
}
