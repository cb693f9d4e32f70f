#include "TolmStatusBar.h"

#include <QContextMenuEvent>
#include "PaintHelpers.h"

#include <QPainter>

#include <algorithm>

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

int TolmStatusBar::messageRight() const {
  // The left edge of the leftmost field: the message ends before it.
  int r = width() - 1;
  for (QObject *object : children())
    if (auto *child = qobject_cast<QWidget *>(object); child && child->isVisible() && !child->isWindow())
      r = std::min(r, child->x());
  return r;
}

QString TolmStatusBar::shownMessage() const {
  const QString text = messageKind_ != 0 ? messageText_ : currentMessage();
  return elideText(text, fontMetrics(), std::max(0, messageRight() - 13));
}

void TolmStatusBar::paintEvent(QPaintEvent *event) {
  QStatusBar::paintEvent(event);
  const QString text = messageKind_ != 0 ? messageText_ : currentMessage();
  if (text.isEmpty())
    return;
  const int r = messageRight();
  const QString shown = shownMessage();
  // A plain message that fits is Qt's own; a longer one is shortened with
  // "..." before the fields instead of running under them.
  if (messageKind_ == 0 && shown == text)
    return;
  QPainter p(this);
  p.fillRect(QRect(0, 0, std::max(0, r - 1), height()), palette().color(QPalette::Window));
  p.fillRect(QRect(r - 5, 0, 4, height()), palette().color(QPalette::Window));
  if (r <= 4)
    return;
  if (messageKind_ != 0) {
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
    const QRect box(QPoint(1, 1), QPoint(messageKind_ == Find ? r - 5 : r - 2, height() - 2));
    p.setPen(edge);
    p.setBrush(fill);
    p.drawRoundedRect(box, 2, 2);
  }
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(QRect(8, 0, r + 2, height() - 1), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}
