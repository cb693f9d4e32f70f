/*
 * Rebuilds the gauge list from the paths that the two callbacks return. invalidate() clears
 * upToDate_ and refills at once only when the window is visible; otherwise showEvent() does so
 * later through refreshIfNeeded(). fill() throws away the old rows and makes a parent row per
 * placed segment with child rows for its sections. It does not touch upToDate_, so calling it
 * directly leaves the window marked as it was.
 */
#include "MemoryUsageWindow.h"

#include "OutputWindow.h"
#include "TextHelpers.h"
#include "TolmLinearGradient.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

MemoryUsageWindow::MemoryUsageWindow(QWidget *parent, std::function<QString()> executable)
  : TolmDockWindow(QStringLiteral("M&emory Usage"), QStringLiteral("MemoryUsageWindow"), parent,
                   QStringLiteral("$ide_memory_usage_window")),
    executable_(std::move(executable))
{
  list_ = new MemoryUsageListView(this, QStringLiteral("memory-usage-list-view"));
  list_->setColumnCount(1);
  list_->setHeaderLabels({QStringLiteral("Gauge")});
  list_->setHeaderHidden(true);
  list_->setRootIsDecorated(false);
  list_->setEmptyText(QStringLiteral("No usage information"));
  // Rows differ in height: MeterListViewItem adds a text line when there is a usage text.
  list_->setUniformRowHeights(false);
  mainLayout()->addWidget(list_);
  setFocusProxy(list_);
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
  // Set even if fill() found no executable or could not read it, so the next attempt waits for
  // another invalidate().
  upToDate_ = true;
}

void MemoryUsageWindow::showEvent(QShowEvent *event)
{
  TolmDockWindow::showEvent(event);
  refreshIfNeeded();
}

void MemoryUsageWindow::fill()
{
  // The rows are about to be destroyed, so the open ones are remembered by name, along with the
  // scroll position.
  QStringList open;
  for (int i = 0; i < list_->topLevelItemCount(); ++i)
    if (list_->topLevelItem(i)->isExpanded())
      open << static_cast<MeterListViewItem *>(list_->topLevelItem(i))->name();
  const int scroll = list_->verticalScrollBar()->value();
  list_->setUpdatesEnabled(false);
  list_->clear();
  QList<SegmentInformation> segments;
  QList<SectionInformation> sections;
  QList<QPair<quint64, quint64>> loaded;
  QString error;
  // Calling an empty std::function throws, so an unset callback counts as an empty path.
  const QString file = executable_ ? executable_() : QString();
  const QString map = memoryMap_ ? memoryMap_() : QString();
  if (!file.isEmpty() && readMemoryUsage(file, segments, sections, error, map, nullptr, &loaded)) {
    for (const SegmentUsage &u : placeSections(segments, sections, loaded)) {
      const quint64 size = u.segment.size;
      QStringList names;
      for (const SectionInformation &c : u.sections)
        names << c.name;
      // A segment of the memory map by its name; one of the executable's
      // by the sections it holds.
      auto *row = new MeterListViewItem(list_, u.segment.named || names.isEmpty() ? u.segment.name
                                                                                 : names.join(QLatin1Char(' ')));
      // The larger value comes first in each subtraction, as the sizes are unsigned. With 1536
      // bytes used of 1024 the text reports 512 over, with 1000 used it reports 24 free.
      const QString usage = u.used > size ? sizeText(u.used - size) + QStringLiteral(" over ") + sizeText(size)
                                          : sizeText(size - u.used) + QStringLiteral(" free of ") + sizeText(size);
      row->setTexts(addressRangeText(u.segment.start, u.segment.size), usage);
      row->setCapacity(u.capacity);
      for (const SectionInformation &c : u.sections) {
        const quint64 offset = c.start - u.segment.start;
        // A section that begins at or beyond the capacity has no place on the gauge and gets no
        // child row, though its name may still be part of the row's title.
        if (offset >= u.capacity)
          continue;
        // Splits a section at the segment's end. With capacity 256, offset 192 and size 128, 64
        // bytes go into the green band and the other 64 into a red band that starts at 256.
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
        // Reached only after a child row was made, so a segment without one is painted without the
        // chip icon and the indent.
        row->setSegmentRow(true);
      }
      row->setExpanded(open.contains(row->name()));
    }
  }
  list_->verticalScrollBar()->setValue(scroll);
  list_->setUpdatesEnabled(true);
  list_->viewport()->update();
}
