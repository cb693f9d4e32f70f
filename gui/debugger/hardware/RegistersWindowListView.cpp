#include "RegistersWindowListView.h"

#include "RegistersWindowBitFieldListItem.h"
#include "RegistersWindowListViewItem.h"

#include "PaintHelpers.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>

RegistersWindowListView::RegistersWindowListView(DebugWindowHost *host, QWidget *parent)
  : BitFieldListView(parent), host_(host)
{
  setDisplayFlags(displayFlags() | ColumnLines);
}

BitFieldListViewItem *RegistersWindowListView::createRegisterItem(QTreeWidgetItem *parent, int location, int size,
                                                                  const QString &name, int access)
{
  return new RegistersWindowListViewItem(host_, parent, location, size, name, access);
}

QTreeWidgetItem *RegistersWindowListView::createBitFieldItem(BitFieldListViewItem *parent, int start, int size,
                                                             const QString &name, int access)
{
  return new RegistersWindowBitFieldListItem(parent, start, size, name, access);
}

bool RegistersWindowListView::viewportEvent(QEvent *event)
{
  const bool handled = BitFieldListView::viewportEvent(event);
  // The visible width changes with the list's size and with its scroll bars.
  if (event->type() == QEvent::Resize)
    fitColumns();
  return handled;
}

void RegistersWindowListView::fitColumns()
{
  // A value as the rows show it: "0x" and eight digits in the fixed-pitch
  // font, with the cell's margins and a digit to spare.
  const int pointSize = font().pointSize() > 0 ? font().pointSize() : 9;
  QFont fixed = findFixedPitchFont(pointSize);
  fixed.setPointSize(pointSize);
  const int value = QFontMetrics(fixed).horizontalAdvance(QStringLiteral("0x000000000")) + 12;
  // The names: 200 pixels when there is room, never less than a group's
  // indentation and a few characters.
  const int least = indentation() + fontMetrics().horizontalAdvance(QStringLiteral("MMMMMM"));
  const int name = qBound(least, viewport()->width() - value, 200);
  if (header()->sectionSize(0) != name)
    setColumnWidth(0, name);
  if (header()->count() > 1)
    setColumnWidth(1, qMax(value, viewport()->width() - name));
}
