/*
 * Here the pointer's position drives the selection instead of clicks: each move over a row
 * reselects from the top down, and a left release reports the row under the pointer.
 */
#include "QMyListBox.h"

#include <QMenu>
#include <QMouseEvent>

QMyListBox::QMyListBox(QWidget *parent) : QListWidget(parent)
{
  // Without tracking, Qt sends moves only while a button is held, so plain hovering would select
  // nothing.
  setMouseTracking(true);
  setSelectionMode(QAbstractItemView::MultiSelection);
  setMinimumWidth(220);
}

void QMyListBox::mousePressEvent(QMouseEvent *event) { event->accept(); }

void QMyListBox::mouseMoveEvent(QMouseEvent *event)
{
  const QModelIndex index = indexAt(event->position().toPoint());
  if (!index.isValid())
    return;
  const int row = index.row();
  // Moving to row 2 selects rows 0 to 2 and clears the rest.
  for (int i = 0; i < count(); ++i)
    item(i)->setSelected(i <= row);
  emit hoveredRow(row);
}

void QMyListBox::mouseReleaseEvent(QMouseEvent *event)
{
  if (event->button() != Qt::LeftButton)
    return;
  const QModelIndex index = indexAt(event->position().toPoint());
  if (!index.isValid())
    return;
  emit selected(index.row());
  // The drop-down the list lives in closes once a row is chosen.
  if (isVisible())
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
      if (auto *menu = qobject_cast<QMenu *>(w)) {
        menu->close();
        break;
      }
}
