#include "FlowLayout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget *parent, int margin, int spacing, const QString &name) : QLayout(parent) {
  setObjectName(name);
  setContentsMargins(margin, margin, margin, margin);
  setSpacing(spacing);
}

FlowLayout::FlowLayout(QLayout *parentLayout, int spacing, const QString &name) : QLayout() {
  setObjectName(name);
  setSpacing(spacing);
  if (parentLayout)
    parentLayout->addItem(this);
}

FlowLayout::FlowLayout(int spacing, const QString &name) : QLayout() {
  setObjectName(name);
  setSpacing(spacing);
}

FlowLayout::~FlowLayout() {
  while (QLayoutItem *item = takeAt(0))
    delete item;
}

void FlowLayout::addItem(QLayoutItem *item) {
  items_.append(item);
  cachedWidth_ = 0;
  invalidate();
}

QLayoutItem *FlowLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size())
    return nullptr;
  cachedWidth_ = 0;
  return items_.takeAt(index);
}

QSize FlowLayout::minimumSize() const {
  QSize size(0, 0);
  for (const QLayoutItem *item : items_)
    size = size.expandedTo(item->minimumSize());
  return size;
}

void FlowLayout::setGeometry(const QRect &rect) {
  QLayout::setGeometry(rect);
  place(rect, false);
}

int FlowLayout::heightForWidth(int width) const {
  if (width == cachedWidth_ && width != 0)
    return cachedHeight_;
  ++trials_;
  cachedHeight_ = place(QRect(0, 0, width, 0), true);
  cachedWidth_ = width;
  return cachedHeight_;
}

int FlowLayout::place(const QRect &rect, bool trial) const {
  int x = rect.left(), y = rect.top(), h = 0;
  const int s = qMax(0, spacing());
  for (QLayoutItem *item : items_) {
    const QSize size = item->sizeHint();
    int next = x + size.width() + s;
    if (x + size.width() > rect.right() && h > 0) {
      x = rect.left();
      y = y + h + s;
      next = x + size.width() + s;
      h = 0;
    }
    if (!trial)
      item->setGeometry(QRect(QPoint(x, y), size));
    x = next;
    h = qMax(h, size.height());
  }
  return y + h - rect.top();
}
