#include "TolmScrollBar.h"

#include <QMouseEvent>
#include <QStyleOptionSlider>

TolmScrollBar::TolmScrollBar(Qt::Orientation orientation, QWidget *parent, const QString &name)
    : QScrollBar(orientation, parent) {
  setObjectName(name);
  repeatTimer_ = new QTimer(this);
  connect(repeatTimer_, &QTimer::timeout, this, &TolmScrollBar::repeaterTimeout);
}

void TolmScrollBar::emitMove() {
  switch (pendingMove_) {
  case 1: emit moveDown(); break;
  case 2: emit moveUp(); break;
  case 3: emit moveLeft(); break;
  case 4: emit moveRight(); break;
  case 5: emit moveDownPage(); break;
  case 6: emit moveUpPage(); break;
  case 7: emit moveLeftPage(); break;
  case 8: emit moveRightPage(); break;
  default: break;
  }
}

void TolmScrollBar::mousePressEvent(QMouseEvent *event) {
  QStyleOptionSlider option;
  initStyleOption(&option);
  const QPoint at = event->position().toPoint();
  const QStyle::SubControl control = style()->hitTestComplexControl(QStyle::CC_ScrollBar, &option, at, this);
  const bool vertical = orientation() == Qt::Vertical;
  int code = 0;
  if (control == QStyle::SC_ScrollBarSubLine && value() == minimum())
    code = vertical ? 2 : 3;
  else if (control == QStyle::SC_ScrollBarAddLine && value() == maximum())
    code = vertical ? 1 : 4;
  else if (minimum() == maximum() && control != QStyle::SC_ScrollBarSubLine && control != QStyle::SC_ScrollBarAddLine &&
           control != QStyle::SC_None)
    code = vertical ? (at.y() > height() / 2 ? 5 : 6) : (at.x() > width() / 2 ? 8 : 7);
  if (code) {
    pendingMove_ = code;
    emitMove();
    repeatTimer_->start(500);
  }
  QScrollBar::mousePressEvent(event);
}

void TolmScrollBar::repeaterTimeout() {
  repeatTimer_->setInterval(50);
  emitMove();
}

void TolmScrollBar::mouseReleaseEvent(QMouseEvent *event) {
  if (pendingMove_) {
    repeatTimer_->stop();
    pendingMove_ = 0;
  }
  QScrollBar::mouseReleaseEvent(event);
}

void TolmScrollBar::wheelEvent(QWheelEvent *event) {
  if (wheelEnabled_)
    QScrollBar::wheelEvent(event);
  else
    event->ignore();
}
