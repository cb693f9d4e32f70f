#include "MemoryUsageWindow.h"

#include "OutputWindow.h"
#include "TextHelpers.h"
#include "TolmLinearGradient.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

MeterListViewItem::MeterListViewItem(QTreeWidget *list, const QString &name) : TolmListViewItem(list), name_(name)
{
  setText(0, name);
}

MeterListViewItem::MeterListViewItem(QTreeWidgetItem *parent, const QString &name)
  : TolmListViewItem(parent), name_(name)
{
  setText(0, name);
}

void MeterListViewItem::updateHeight()
{
  const QFontMetrics fm(treeWidget() ? treeWidget()->font() : QApplication::font());
  setRowHeight(2 * fm.height() + 30);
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
  const double scale = capacity_ ? double(bar.width() - 2) / double(capacity_) : 0;
  for (const Band &b : bands_) {
    const int x0 = bar.left() + 1 + int(double(qMin(b.offset, capacity_)) * scale);
    const int x1 = bar.left() + 1 + int(double(qMin(b.offset + b.length, capacity_)) * scale);
    QLinearGradient g(0, bar.top(), 0, bar.bottom());
    g.setColorAt(0, b.colour.lighter(140));
    g.setColorAt(1, b.colour);
    p->fillRect(QRect(x0, bar.top() + 1, qMax(1, x1 - x0), bar.height() - 2), g);
  }
  p->setPen(pal.color(QPalette::Dark).darker(150));
  p->drawText(QRect(x, fm.height() + 26, w - x - 4, fm.height()), Qt::AlignLeft | Qt::AlignTop, usage_);
}

MemoryUsageWindow::MemoryUsageWindow(QWidget *parent, std::function<QString()> executable)
  : TolmDockWindow(QStringLiteral("M&emory Usage"), QStringLiteral("MemoryUsageWindow"), parent,
                   QStringLiteral("$ide_memory_usage_window")),
    executable_(std::move(executable))
{
  list_ = new TolmListView(this, QStringLiteral("memory-usage-list-view"));
  list_->setColumnCount(1);
  list_->setHeaderLabels({QStringLiteral("Gauge")});
  list_->setHeaderHidden(true);
  list_->setRootIsDecorated(false);
  list_->setEmptyText(QStringLiteral("No usage information"));
  list_->setUniformRowHeights(false);
  mainLayout()->addWidget(list_);
}

QString MemoryUsageWindow::defaultDockSite(const QString &perspective) const
{
  return perspective == QLatin1String("Standard") ? QStringLiteral("*DockRightTop") : QStringLiteral("DockRightTop");
}

QString MemoryUsageWindow::sizeText(quint64 bytes) { return formatMegaSize(unsigned(bytes), 0, true); }

void MemoryUsageWindow::invalidate()
{
  upToDate_ = false;
  if (isVisible())
    refreshIfNeeded();
}

void MemoryUsageWindow::refreshIfNeeded()
{
  if (upToDate_)
    return;
  fill();
  upToDate_ = true;
}

void MemoryUsageWindow::showEvent(QShowEvent *event)
{
  TolmDockWindow::showEvent(event);
  refreshIfNeeded();
}

void MemoryUsageWindow::fill()
{
  QStringList open;
  for (int i = 0; i < list_->topLevelItemCount(); ++i)
    if (list_->topLevelItem(i)->isExpanded())
      open << static_cast<MeterListViewItem *>(list_->topLevelItem(i))->name();
  const int scroll = list_->verticalScrollBar()->value();
  list_->setUpdatesEnabled(false);
  list_->clear();
  QList<SegmentInformation> segments;
  QList<SectionInformation> sections;
  QString error;
  const QString file = executable_ ? executable_() : QString();
  if (!file.isEmpty() && readMemoryUsage(file, segments, sections, error)) {
    for (const SegmentUsage &u : placeSections(segments, sections)) {
      const quint64 size = u.segment.size;
      QStringList names;
      for (const SectionInformation &c : u.sections)
        names << c.name;
      auto *row = new MeterListViewItem(list_, names.isEmpty() ? u.segment.name : names.join(QLatin1Char(' ')));
      const QString usage = u.used > size ? sizeText(u.used - size) + QStringLiteral(" over ") + sizeText(size)
                                          : sizeText(size - u.used) + QStringLiteral(" free of ") + sizeText(size);
      row->setTexts(addressRangeText(u.segment.start, u.segment.size), usage);
      row->setCapacity(u.capacity);
      for (const SectionInformation &c : u.sections) {
        const quint64 offset = c.start - u.segment.start;
        if (offset >= u.capacity)
          continue;
        const quint64 inside = qMin<quint64>(u.capacity - offset, c.size);
        auto *child = new MeterListViewItem(row, c.name);
        child->setTexts(addressRangeText(c.start, c.size),
                        sizeText(c.size) + QStringLiteral(" used of ") + sizeText(u.capacity));
        child->setCapacity(u.capacity);
        for (MeterListViewItem *r : {row, child}) {
          r->addBand(offset, inside, QColor(60, 170, 60));
          if (c.size > inside)
            r->addBand(offset + inside, c.size - inside, QColor(200, 40, 40));
        }
        row->setSegmentRow(true);
      }
      row->setExpanded(open.contains(row->name()));
    }
  }
  list_->verticalScrollBar()->setValue(scroll);
  list_->setUpdatesEnabled(true);
  list_->viewport()->update();
}
