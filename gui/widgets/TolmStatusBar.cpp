#include "TolmStatusBar.h"

#include <QContextMenuEvent>
#include <QPainter>

namespace {
int currentKind = 0;
}

TolmStatusBar::TolmStatusBar(QWidget *parent, const QString &name) : QStatusBar(parent) {
  setObjectName(name);
  connect(this, &QStatusBar::messageChanged, this, &TolmStatusBar::newText);
}

void TolmStatusBar::showKind(int kind, const QString &text) {
  currentKind = kind;
  showMessage(text);
  currentKind = 0;
}

void TolmStatusBar::error(const QString &text) { showKind(Error, text); }
void TolmStatusBar::warning(const QString &text) { showKind(Warning, text); }
void TolmStatusBar::find(const QString &text) { showKind(Find, text); }

void TolmStatusBar::removeMessage() {
  messageText_.clear();
  messageKind_ = 0;
  update();
}

void TolmStatusBar::newText(const QString &text) {
  if (inContextMenu_)
    return;
  if (currentKind != 0) {
    messageText_ = text;
    messageKind_ = currentKind;
    shownAt_.start();
  } else if (messageKind_ == 0 || !shownAt_.isValid() || shownAt_.elapsed() >= minimumDisplayTime_) {
    messageText_ = text;
    messageKind_ = 0;
  }
  update();
}

void TolmStatusBar::contextMenuEvent(QContextMenuEvent *event) {
  event->accept();
  inContextMenu_ = true;
  emit contextMenuRequested(event->globalPos());
  inContextMenu_ = false;
}

void TolmStatusBar::paintEvent(QPaintEvent *event) {
  if (messageKind_ == 0 || messageText_.isEmpty()) {
    QStatusBar::paintEvent(event);
    return;
  }
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  QColor fill, edge;
  switch (messageKind_) {
  case Error:
    fill = QColor(255, 214, 214);
    edge = QColor(192, 0, 0);
    break;
  case Warning:
    fill = QColor(255, 240, 190);
    edge = QColor(192, 128, 0);
    break;
  default:
    fill = QColor(214, 232, 255);
    edge = QColor(40, 90, 180);
    break;
  }
  const int w = fontMetrics().horizontalAdvance(messageText_) + 12;
  const QRect box(2, 2, std::min(w, width() - 4), height() - 5);
  p.setPen(edge);
  p.setBrush(fill);
  p.drawRoundedRect(box, 2, 2);
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(box.adjusted(6, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, messageText_);
}
