/*
 * Draws a list row whose second column is a gauge instead of plain text. Callers add parts with
 * addSegment, and paintCell scales each part's start and size against the row's total to place a
 * coloured bar. The other columns are left to the base class. The row does not check parts against
 * the total or against each other.
 */
#include "MeterListViewItem.h"

#include <QPainter>
#include <QTreeWidget>

MeterListViewItem::MeterListViewItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, const QString &a,
                                     const QString &b, const QString &c, int total)
  : TolmListViewItem(parent, after, {a, b, c}), total_(total)
{
}

MeterListViewItem::MeterListViewItem(QTreeWidget *list, QTreeWidgetItem *after, const QString &a, const QString &b,
                                     const QString &c, int total)
  : TolmListViewItem(list, after, {a, b, c}), total_(total)
{
}

void MeterListViewItem::addSegment(int start, int size, const QString &name) { segments_.append({start, size, name}); }

// A plain sum, so parts that overlap are counted once for each of them.
int MeterListViewItem::used() const
{
  int sum = 0;
  for (const Segment &s : segments_)
    sum += s.size;
  return sum;
}

int MeterListViewItem::width(const QFontMetrics &metrics, int column) const
{
  if (column != 0 || !treeWidget())
    return TolmListViewItem::width(metrics, column);
  // Column 0 follows the current column width rather than its text: at 300 pixels the result is
  // 280 with the flag set and 232 without it.
  return treeWidget()->columnWidth(0) - 20 - (flag_ ? 0 : 48);
}

void MeterListViewItem::paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment)
{
  if (column != 1) {
    TolmListViewItem::paintCell(painter, palette, column, width, alignment);
    return;
  }
  const int h = treeWidget() ? treeWidget()->visualItemRect(this).height() : 18;
  painter->fillRect(QRect(0, 0, width, h), isSelected() ? palette.color(QPalette::Highlight).lighter(170)
                                                        : palette.color(QPalette::Base));
  const QRect gauge(3, 2, width - 6, h - 4);
  painter->setPen(QColor(140, 140, 140));
  painter->setBrush(QColor(245, 245, 245));
  painter->drawRect(gauge.adjusted(0, 0, -1, -1));
  // Leaves before the divisions by total_ below; such a row shows the empty frame without text.
  if (total_ <= 0)
    return;
  static const QColor colours[] = {QColor(90, 140, 210), QColor(110, 180, 110), QColor(220, 160, 60),
                                   QColor(170, 110, 190)};
  int i = 0;
  for (const Segment &s : segments_) {
    // The product is taken in 64 bits because pixels times bytes can pass the int range. With 100
    // pixels inside the frame and a total of 1000, a part at 250 of size 100 starts 25 pixels in
    // and is 10 wide.
    const int x = gauge.left() + 1 + int((long long)(gauge.width() - 2) * s.start / total_);
    // At least one pixel, so that a tiny part still shows.
    const int w = std::max(1, int((long long)(gauge.width() - 2) * s.size / total_));
    painter->fillRect(QRect(x, gauge.top() + 1, w, gauge.height() - 2), colours[i++ % 4]);
  }
  // The text over the gauge.
  QFont font = painter->font();
  font.setPointSizeF(font.pointSizeF() * 0.9);
  painter->setFont(font);
  painter->setPen(palette.color(QPalette::Text));
  painter->drawText(gauge, Qt::AlignCenter, text(1));
}
