#include "DatasheetPane.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

DatasheetPane::DatasheetPane(QWidget *parent) : QAbstractScrollArea(parent)
{
  setFrameShape(QFrame::NoFrame);
  setBackgroundRole(QPalette::Base);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  setFocusPolicy(Qt::StrongFocus);
  small_ = QFont(font().family(), 6);
  text_ = QFont(QStringLiteral("Arial"), 9);
  text_.setFamilies({QStringLiteral("Arial"), QStringLiteral("helvetica"), QStringLiteral("Courier New"),
                     QStringLiteral("courier")});
  heading_ = QFont(QStringLiteral("Arial"), 10);
  heading_.setFamilies({QStringLiteral("Arial"), QStringLiteral("helvetica")});
}

void DatasheetPane::setContent(int height, const Painter &painter)
{
  height_ = height;
  painter_ = painter;
  updateScrollBar();
  viewport()->update();
}

void DatasheetPane::updateScrollBar()
{
  QScrollBar *bar = verticalScrollBar();
  const int page = viewport()->height();
  bar->setPageStep(page);
  bar->setSingleStep(QFontMetrics(text_).height());
  bar->setRange(0, qMax(0, height_ - page));
}

void DatasheetPane::resizeEvent(QResizeEvent *event)
{
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBar();
}

void DatasheetPane::paintEvent(QPaintEvent *)
{
  if (!painter_)
    return;
  QPainter p(viewport());
  const int y = verticalScrollBar()->value();
  p.translate(0, -y);
  painter_(p, QRect(0, y, viewport()->width(), viewport()->height()));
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
