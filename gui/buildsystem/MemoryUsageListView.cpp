/*
 * Opens and closes segment rows in two ways: a left press, handled after the base class has had
 * the event, and a menu built for the row under the pointer.
 */
#include "MemoryUsageListView.h"

#include "MeterListViewItem.h"
#include "TolmPopupMenu.h"

#include <QMouseEvent>

MemoryUsageListView::MemoryUsageListView(QWidget *parent, const QString &name) : TolmListView(parent, name)
{
  setSortingEnabled(false);
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
    if (TolmPopupMenu *menu = makeContextMenu(itemAt(p))) {
      // The position comes in viewport coordinates, hence the viewport maps it. exec() returns
      // only once the menu is closed, so the menu can be deleted right after it.
      menu->exec(viewport()->mapToGlobal(p));
      delete menu;
    }
  });
}

void MemoryUsageListView::mouseButtonPressed(int button, QTreeWidgetItem *item)
{
  if (button == Qt::LeftButton && item)
    item->setExpanded(!item->isExpanded());
}

void MemoryUsageListView::mousePressEvent(QMouseEvent *event)
{
  TolmListView::mousePressEvent(event);
  mouseButtonPressed(int(event->button()), itemAt(event->position().toPoint()));
}

TolmPopupMenu *MemoryUsageListView::makeContextMenu(QTreeWidgetItem *item)
{
  auto *segment = dynamic_cast<MeterListViewItem *>(item);
  // A click on empty space passes a null item, which the cast turns into null; rows without
  // children have nothing to open.
  if (!segment || segment->childCount() == 0)
    return nullptr;
  auto *menu = new TolmPopupMenu(this);
  const bool open = segment->isExpanded();
  menu->addAction(open ? QStringLiteral("&Hide Memory Sections") : QStringLiteral("&Show Memory Sections"), this,
                  [segment, open] { segment->setExpanded(!open); });
  return menu;
}
