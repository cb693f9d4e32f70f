/*
 * Stores the texts, capacity and bands of one row and paints them as a gauge in column 0, leaving
 * other columns to the base class. Callers fill in the data first; paintCell() then scales the
 * band offsets and lengths from bytes to pixels by the capacity. updateHeight() and width() repeat
 * the fixed distances used in paintCell(), so a change to the layout there has to be made in all
 * three.
 */
#include "MeterListViewItem.h"

#include "TolmLinearGradient.h"

#include <QApplication>
#include <QPainter>
#include <QTreeWidget>

MeterListViewItem::MeterListViewItem(QTreeWidget *list, const QString &name) : TolmListViewItem(list), name_(name)
{
  setText(0, name);
}

MeterListViewItem::MeterListViewItem(QTreeWidgetItem *parent, const QString &name)
  : TolmListViewItem(parent), name_(name)
{
  setText(0, name);
}

MeterListViewItem::MeterListViewItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, const QString &name,
                                     const QString &range, const QString &usage, quint64 capacity)
  : TolmListViewItem(parent, after, {name}), name_(name), range_(range), usage_(usage), capacity_(capacity)
{
}

MeterListViewItem::MeterListViewItem(QTreeWidget *list, QTreeWidgetItem *after, const QString &name,
                                     const QString &range, const QString &usage, quint64 capacity)
  : TolmListViewItem(list, after, {name}), name_(name), range_(range), usage_(usage), capacity_(capacity)
{
}

void MeterListViewItem::addBand(quint64 offset, quint64 length, const QColor &colour, const QString &name)
{
  bands_.append({offset, length, colour, name});
}

void MeterListViewItem::addSegment(quint64 start, quint64 size, const QString &name)
{
  static const QColor colours[] = {QColor(90, 140, 210), QColor(110, 180, 110), QColor(220, 160, 60),
                                   QColor(170, 110, 190)};
  // The colour follows from the number of bands already present, those from addBand() included:
  // the fifth band takes the first colour again.
  addBand(start, size, colours[bands_.size() % 4], name);
}

quint64 MeterListViewItem::used() const
{
  quint64 sum = 0;
  // Plain sum of the lengths: overlapping bands count twice, and parts beyond the capacity count
  // too.
  for (const Band &b : bands_)
    sum += b.length;
  return sum;
}

void MeterListViewItem::updateHeight()
{
  const QFontMetrics fm(treeWidget() ? treeWidget()->font() : QApplication::font());
  // The bar starts 4 pixels below the name and is 20 high, so it ends at one text height plus 24;
  // 2 pixels of margin make 26. With a usage text, its line starts at that 26, which gives two
  // text heights plus 28.
  setRowHeight(usage_.isEmpty() ? fm.height() + 26 : 2 * fm.height() + 28);
}

int MeterListViewItem::width(const QFontMetrics &metrics, int column) const
{
  if (column != 0 || !treeWidget())
    return TolmListViewItem::width(metrics, column);
  // 48 is the difference between the left edges 50 and 2 that paintCell() uses. In a column 300
  // wide a segment row reports 280 and any other row 232.
  return treeWidget()->columnWidth(0) - 20 - (segment_ ? 0 : 48);
}

void MeterListViewItem::paintCell(QPainter *p, const QPalette &pal, int column, int w, int alignment)
{
  if (column != 0) {
    TolmListViewItem::paintCell(p, pal, column, w, alignment);
    return;
  }
  const int h = height();
  if (isHovered())
    TolmLinearGradient(TolmLinearGradient::ListFace).draw(*p, QRect(0, 0, w, h));
  else
    p->fillRect(QRect(0, 0, w, h), pal.base());
  const QFontMetrics fm(treeWidget() ? treeWidget()->font() : QApplication::font());
  if (segment_) {
    // The memory icon: a chip.
    p->setPen(QColor(80, 90, 110));
    p->setBrush(QColor(120, 135, 160));
    p->drawRect(8, h / 2 - 8, 22, 16);
    for (int x = 10; x < 30; x += 4) {
      p->drawLine(x, h / 2 - 11, x, h / 2 - 8);
      p->drawLine(x, h / 2 + 8, x, h / 2 + 11);
    }
    if (childCount() > 0) {
      p->setBrush(QColor(110, 110, 120));
      QPolygon tri;
      // The triangle points down when the row is open and right when it is closed.
      if (isExpanded())
        tri << QPoint(40, h - 14) << QPoint(48, h - 14) << QPoint(44, h - 10);
      else
        tri << QPoint(42, h - 16) << QPoint(46, h - 12) << QPoint(42, h - 8);
      p->drawPolygon(tri);
    }
  }
  const int x = segment_ ? 50 : 2;
  p->setPen(pal.text().color());
  QFont bold = p->font();
  bold.setBold(segment_);
  p->setFont(bold);
  p->drawText(QRect(x, 2, w - x - 21, fm.height()), Qt::AlignLeft | Qt::AlignTop, name_);
  p->setFont(treeWidget() ? treeWidget()->font() : QApplication::font());
  p->setPen(pal.color(QPalette::Dark).darker(150));
  if (!range_.isEmpty())
    p->drawText(QRect(x, 2, w - x - 21, fm.height()), Qt::AlignRight | Qt::AlignTop, range_);
  // The gauge.
  const QRect bar(x, fm.height() + 4, qMax(20, w - 70), 20);
  p->setPen(QColor(164, 191, 229));
  p->setBrush(QColor(246, 248, 252));
  p->drawRect(bar.adjusted(0, 0, -1, -1));
  // Two pixels go to the frame. A bar 202 wide with capacity 1000 gives 0.2 pixels per byte;
  // capacity 0 gives scale 0 instead of a division by zero.
  const double scale = capacity_ ? double(bar.width() - 2) / double(capacity_) : 0;
  for (const Band &b : bands_) {
    // Both ends are held to the capacity. At 0.2 pixels per byte, a band at 250 of length 500 runs
    // from pixel 50 to 150 inside the frame.
    const int x0 = bar.left() + 1 + int(double(qMin(b.offset, capacity_)) * scale);
    const int x1 = bar.left() + 1 + int(double(qMin(b.offset + b.length, capacity_)) * scale);
    QLinearGradient g(0, bar.top(), 0, bar.bottom());
    g.setColorAt(0, b.colour.lighter(140));
    g.setColorAt(1, b.colour);
    // At least one pixel wide, so tiny bands still show, and so does a band that lies wholly
    // beyond the capacity, as a line at the right end.
    p->fillRect(QRect(x0, bar.top() + 1, qMax(1, x1 - x0), bar.height() - 2), g);
  }
  p->setPen(pal.color(QPalette::Dark).darker(150));
  p->drawText(QRect(x, fm.height() + 26, w - x - 4, fm.height()), Qt::AlignLeft | Qt::AlignTop, usage_);
}
