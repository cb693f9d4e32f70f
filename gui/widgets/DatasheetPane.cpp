#include "DatasheetPane.h"

#include "TolmLinearGradient.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

#include <algorithm>

DatasheetPane::DatasheetPane(QWidget *parent) : QAbstractScrollArea(parent)
{
  setFrameShape(QFrame::NoFrame);
  setBackgroundRole(QPalette::Base);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  setFocusPolicy(Qt::StrongFocus);
  bitFont = QFont(font().family(), 6);
  fieldFont = QFont(QStringLiteral("Arial"), 9);
  fieldFont.setFamilies({QStringLiteral("Arial"), QStringLiteral("helvetica"), QStringLiteral("Courier New"),
                         QStringLiteral("courier")});
  nameFont = QFont(QStringLiteral("Arial"), 10);
  nameFont.setFamilies({QStringLiteral("Arial"), QStringLiteral("helvetica")});
}

QList<DatasheetPane::Cell> DatasheetPane::cells(const DatasheetRow &row)
{
  QList<Cell> result;
  const int count = std::clamp(row.bitCount, 0, 32);
  for (int e = 0; e < count;) {
    const int b = count - e - 1;
    // A field must cover at least its own bit and stay inside the register.
    const int w = std::clamp(row.fieldWidth[b], 1, count - e);
    result << Cell{e, w, b, row.fieldNameWidth[b] + 9 >= row.cellWidth * w};
    e += w;
  }
  return result;
}

void DatasheetPane::setContentsHeight(int height)
{
  contentsHeight_ = height;
  updateScrollBars();
  viewport()->update();
}

void DatasheetPane::setContent(int height, const Painter &painter)
{
  painter_ = painter;
  setContentsHeight(height);
}

void DatasheetPane::updateScrollBars()
{
  QScrollBar *bar = verticalScrollBar();
  bar->setPageStep(viewport()->height());
  bar->setSingleStep(QFontMetrics(fieldFont).height());
  bar->setRange(0, std::max(0, contentsHeight_ - viewport()->height()));
}

void DatasheetPane::resizeEvent(QResizeEvent *event)
{
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBars();
}

void DatasheetPane::paintEvent(QPaintEvent *event)
{
  QPainter p(viewport());
  const int dy = verticalScrollBar()->value();
  const int dx = horizontalScrollBar()->value();
  p.translate(-dx, -dy);
  const QRect r = event->rect().translated(dx, dy);
  if (painter_)
    painter_(p, r);
  else
    drawContents(&p, r.x(), r.y(), r.width(), r.height());
}

void DatasheetPane::keyPressEvent(QKeyEvent *event)
{
  QScrollBar *bar = verticalScrollBar();
  switch (event->key()) {
  case Qt::Key_Home: bar->setValue(bar->minimum()); break;
  case Qt::Key_End: bar->setValue(bar->maximum()); break;
  case Qt::Key_Up: bar->setValue(bar->value() - bar->singleStep()); break;
  case Qt::Key_Down: bar->setValue(bar->value() + bar->singleStep()); break;
  case Qt::Key_PageUp: bar->setValue(bar->value() - bar->pageStep()); break;
  case Qt::Key_PageDown: bar->setValue(bar->value() + bar->pageStep()); break;
  default: event->ignore(); return;
  }
  event->accept();
}

void DatasheetPane::drawContents(QPainter *p, int x, int y, int width, int height)
{
  p->fillRect(x, y, width, height, palette().color(QPalette::Base));
  TolmLinearGradient fieldFill(0x0F1C);
  TolmLinearGradient reservedFill(0x0F21);
  const QColor fieldText(64, 64, 64);
  const QFontMetrics nameMetrics(nameFont);
  const QFontMetrics bitMetrics(bitFont);
  for (const DatasheetRow &row : rows) {
    if (row.top < y - row.cellHeight - 40 || row.top > y + height + 40)
      continue;
    // The name box and the access badge.
    const int boxRight = nameMetrics.horizontalAdvance(row.name) + 59;
    const QRect box(QPoint(20, row.top), QPoint(boxRight, row.top + nameMetrics.height() + 1));
    fieldFill.draw(*p, box);
    p->setFont(nameFont);
    p->setPen(fieldText);
    p->drawText(box, Qt::AlignCenter, row.name);
    if (!row.access.isEmpty() && row.access != QLatin1String("ReadWrite") &&
        row.access != QLatin1String("Read/Write")) {
      QFont badgeFont = p->font();
      badgeFont.setPointSizeF(badgeFont.pointSizeF() * 0.8);
      const QPixmap badge =
          gradientTextPixmap(TolmLinearGradient(0x0F01), row.access, badgeFont, 5, 1);
      const int bh = int(badge.deviceIndependentSize().height());
      p->drawPixmap(box.width() + 31, box.center().y() - bh / 2, badge);
    }
    // The strip, most significant bit first.
    const int stripTop = row.top + nameMetrics.height();
    for (const Cell &c : cells(row)) {
      const int left = row.cellWidth * c.position + 20;
      const int right = row.cellWidth * (c.position + c.width) + 20;
      const QRect cell(QPoint(left, stripTop), QPoint(right, stripTop + row.cellHeight));
      const QString &name = row.fieldName[c.highBit];
      (name.isEmpty() ? reservedFill : fieldFill).draw(*p, cell);
      p->setPen(fieldText);
      for (int i = c.position + 1; i < c.position + c.width; ++i) {
        const int tx = row.cellWidth * i + 10;
        p->drawLine(tx, cell.bottom() - 5, tx, cell.bottom());
      }
      if (!name.isEmpty()) {
        p->setFont(fieldFont);
        if (!c.rotated) {
          p->drawText(cell, Qt::AlignCenter, name);
        } else {
          p->save();
          p->translate(cell.center());
          p->rotate(90);
          p->drawText(QRect(-cell.height() / 2, -cell.width() / 2, cell.height(), cell.width()), Qt::AlignCenter,
                      name);
          p->restore();
        }
      }
      p->setFont(bitFont);
      const QRect numbers = cell.translated(2, row.cellHeight - bitMetrics.height());
      p->drawText(numbers, Qt::AlignLeft | Qt::AlignTop, QString::number(c.highBit));
      if (c.width > 1)
        p->drawText(numbers.translated(-4, 0), Qt::AlignRight | Qt::AlignTop,
                    QString::number(c.highBit - c.width + 1));
    }
  }
}
