#include "ListViewPrinter.h"

#include "PageSizes.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace {
int depthOf(QTreeWidgetItem *item) {
  int d = 0;
  for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
    ++d;
  return d;
}
} // namespace

ListViewPrinter::ListViewPrinter() {
  font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(8);
}

void ListViewPrinter::beginPrinting(PrintDescription &d) {
  if (!d.painter)
    return;
  d.painter->setFont(font);
  const QFontMetrics m = d.painter->fontMetrics();
  lineHeight_ = std::max(1, m.lineSpacing());
  ascent_ = m.ascent();
}

void ListViewPrinter::setPageLayout(PrintDescription &d) {
  description = d;
  if (lineHeight_ <= 0)
    lineHeight_ = 1;
  // A printable area lower than one line still prints one line a page.
  linesPerPage_ = std::max(1, (d.bottom - d.top + 1) / lineHeight_);
  rowCount = 0;
  maximumDepth = 0;
  columnWidths.clear();
  if (!listView)
    return;
  // Every column is measured, however many there are.
  for (int i = 0; i < listView->columnCount(); ++i)
    columnWidths.append(0);
  for (QTreeWidgetItemIterator it(listView); *it; ++it) {
    ++rowCount;
    maximumDepth = std::max(maximumDepth, depthOf(*it));
    for (int i = 0; i < columnWidths.size(); ++i)
      columnWidths[i] = std::max(columnWidths[i], int((*it)->text(i).size()));
  }
}

int ListViewPrinter::pageCount() {
  if (linesPerPage_ <= 0)
    return 0;
  return (rowCount + linesPerPage_ - 1) / linesPerPage_;
}

QString ListViewPrinter::formatRow(QTreeWidgetItem *item) const {
  QString line;
  const int depth = depthOf(item);
  for (int i = 0; i < columnWidths.size(); ++i) {
    QString s = item->text(i).leftJustified(columnWidths.at(i), QLatin1Char(' '));
    if (i == 0)
      s = QString(4 * depth, QLatin1Char(' ')) + s + QString(4 * (maximumDepth - depth), QLatin1Char(' '));
    line += s + QStringLiteral("    ");
  }
  return line;
}

void ListViewPrinter::printPage(int page) {
  if (!listView || !description.painter)
    return;
  QPainter *p = description.painter;
  p->setPen(Qt::black);
  p->setFont(font);
  QTreeWidgetItemIterator it(listView);
  for (int skip = page * linesPerPage_; skip > 0 && *it; --skip)
    ++it;
  // Each baseline sits an ascent below its line's top, so the first row is
  // inside the page.
  for (int r = 0; r < linesPerPage_ && *it; ++r, ++it)
    p->drawText(0, r * lineHeight_ + ascent_, formatRow(*it));
}

bool printDocument(PrintInterface *document, QPrinter *printer, int pageSizeIndex, bool landscape, int leftMargin,
                   int rightMargin, int topMargin, int bottomMargin) {
  printer->setPageSize(QPageSize(PageSizes::pageSizeId(pageSizeIndex)));
  printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer->setFullPage(true);
  printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  QPainter painter;
  if (!painter.begin(printer))
    return false;
  PrintDescription d;
  d.painter = &painter;
  d.metrics = printer;
  d.document = document;
  document->beginPrinting(d);
  layOutPrintDescription(d, pageSizeIndex, landscape, leftMargin, rightMargin, topMargin, bottomMargin,
                         printer->logicalDpiX(), printer->logicalDpiY());
  document->setPageLayout(d);
  const int pages = document->pageCount();
  for (int page = 0; page < pages; ++page) {
    painter.save();
    painter.translate(d.left, d.top);
    document->printPage(page);
    painter.restore();
    if (page + 1 < pages)
      printer->newPage();
  }
  document->endPrinting();
  painter.end();
  return true;
}
