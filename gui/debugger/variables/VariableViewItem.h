#pragma once
// One row of a variable view: a variable, a member, an element or a watch,
// with its value before the last change, its display choices and the
// state the last listing left it in.

#include "ExpressionValue.h"
#include "Path.h"
#include "TolmListViewItem.h"

#include <QObject>

class VariableViewItem : public QObject, public TolmListViewItem
{
  Q_OBJECT
public:
  enum State { Unchanged = 0, Changed = 1, Stale = 2, Error = 3 };
  // The style of a changed row's Value column.
  static constexpr int ChangedStyle = 0x0F10;

  VariableViewItem(QTreeWidget *parent, QTreeWidgetItem *after);
  VariableViewItem(QTreeWidgetItem *parent, QTreeWidgetItem *after);

  VariableViewItem *parentRow() const { return dynamic_cast<VariableViewItem *>(QTreeWidgetItem::parent()); }
  // Empties the row for reuse.
  void empty();
  // Marks the row changed (and every enclosing row), or unchanged.
  void markChanged();
  void markUnchanged();
  // Names and values in the text colour; an error message, the address,
  // size and type columns subdued.
  QColor textColor(int column) const override;

  int state = Unchanged;
  ExpressionValue value;
  ExpressionValue previousValue;
  int radix = -1;
  Path fileContext;
  int lineContext = 0;
  QString expression;
  int bitSize = 0;
  QString typeText;
  unsigned byteSize = 0;
  bool isPointer = false;
  bool isArray = false;
  int displayMode = 0;
  unsigned elementCount = 0;
  // The name of the next-pointer field of a list display, empty for none.
  QString nextField;
  int age = 0;
};
