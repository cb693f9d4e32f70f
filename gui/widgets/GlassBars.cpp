#include "GlassBars.h"

#include "PaintHelpers.h"
#include "TolmLinearGradient.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>

#include <cmath>

void paintGlassSegment(QPainter &painter, const QRect &rect, const QColor &colour) {
  if (rect.right() < rect.left())
    return;
  int fill = 55;
  if (colour == QColor(Qt::red))
    fill = 53;
  else if (colour == QColor(Qt::green))
    fill = 52;
  else if (colour == QColor(Qt::blue))
    fill = 54;
  TolmLinearGradient(fill).draw(painter, rect);
}

void paintBarFrame(QPainter &painter, int x, int y, int w, int h) {
  painter.save();
  painter.setPen(QColor(0xA3A3A3));
  painter.drawLine(x + 1, y, x + w - 2, y);
  painter.drawLine(x + 1, y + h - 1, x + w - 2, y + h - 1);
  painter.drawLine(x, y + 1, x, y + h - 2);
  painter.drawLine(x + w - 1, y + 1, x + w - 1, y + h - 2);
  painter.restore();
}

void paintProgressBar(QPainter &painter, int x, int y, int w, int h, int total, int value) {
  paintBarFrame(painter, x, y, w, h);
  const int top = y + 1, bottom = y + h - 2;
  const int iw = w - 2;
  if (total < 1 || value < 1) {
    paintGlassSegment(painter, QRect(QPoint(x + 1, top), QPoint(x + w - 2, bottom)), Qt::gray);
    return;
  }
  const unsigned d = unsigned(std::ceil(double(value) / double(total) * iw));
  paintGlassSegment(painter, QRect(QPoint(x + int(d) + 1, top), QPoint(x + w - 2, bottom)), Qt::gray);
  paintGlassSegment(painter, QRect(QPoint(x + 1, top), QPoint(x + int(d), bottom)), Qt::blue);
}

void paintSegmentedBar(QPainter &painter, int x, int y, int w, int h, unsigned total,
                       const QList<BarSegment> &segments) {
  paintBarFrame(painter, x, y, w, h);
  const int iw = w - 2;
  const int top = y + 1, bottom = y + h - 2;
  paintGlassSegment(painter, QRect(QPoint(x + 1, top), QPoint(x + w - 2, bottom)), Qt::gray);
  if (total == 0)
    return;
  for (const BarSegment &segment : segments) {
    const int left = int(std::floor(double(segment.start) / total * iw));
    const int width = int(std::ceil(double(segment.length) / total * iw));
    int right = x + left + width;
    if (left + width > iw)
      right -= 1;
    paintGlassSegment(painter, QRect(QPoint(x + left + 1, top), QPoint(right, bottom)), segment.colour);
  }
}

TolmProgressBar::TolmProgressBar(QWidget *parent, const QString &name) : QFrame(parent) {
  setObjectName(name);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFrameStyle(QFrame::NoFrame);
}

void TolmProgressBar::setTotalSteps(int total) {
  totalSteps_ = progress_ <= total ? total : -1;
  update();
}

void TolmProgressBar::setProgress(int value) {
  progress_ = value;
  update();
}

void TolmProgressBar::setProgress(int value, int total) {
  if (total != totalSteps_)
    setTotalSteps(total);
  setProgress(value);
}

void TolmProgressBar::reset() {
  progress_ = -1;
  update();
}

QSize TolmProgressBar::sizeHint() const {
  ensurePolished();
  const QFontMetrics fm(font());
  QStyleOptionProgressBar option;
  option.initFrom(this);
  const int chunk = style()->pixelMetric(QStyle::PM_ProgressBarChunkWidth, &option, this);
  const QSize size(fm.horizontalAdvance(QLatin1Char('0')) * 4 + 7 * chunk, fm.height() + 8);
  return style()->sizeFromContents(QStyle::CT_ProgressBar, &option, size, this);
}

void TolmProgressBar::paintEvent(QPaintEvent *event) {
  QFrame::paintEvent(event);
  QPainter p(this);
  const QRect r = contentsRect();
  paintProgressBar(p, r.x(), r.y(), r.width(), r.height(), totalSteps_, progress_);
}

ProgressLabel::ProgressLabel(QWidget *parent, const QString &name) : QWidget(parent) { setObjectName(name); }

int ProgressLabel::barWidth() const { return qMin(width() / 3, maxBarWidth_); }

bool ProgressLabel::updateBarWidths() {
  const int e = barWidth() - 2;
  int filled, remaining;
  if (progress_ == totalSteps_) {
    filled = e;
    remaining = 0;
  } else {
    filled = totalSteps_ > 0 ? progress_ * e / totalSteps_ : 0;
    remaining = e - filled;
  }
  const bool changed = filled != filledWidth_ || remaining != remainingWidth_;
  filledWidth_ = filled;
  remainingWidth_ = remaining;
  return changed;
}

void ProgressLabel::setMaxBarWidth(int width) {
  maxBarWidth_ = width;
  updateBarWidths();
  update();
}

void ProgressLabel::setTotalSteps(int total) {
  if (total == totalSteps_ || total < 1)
    return;
  totalSteps_ = total;
  filledWidth_ = 0;
  remainingWidth_ = 0;
  progress_ = qMin(progress_, total);
  updateBarWidths();
  update();
}

void ProgressLabel::setProgress(int value) {
  value = qMin(value, totalSteps_);
  if (value == progress_)
    return;
  progress_ = value;
  if (updateBarWidths())
    update();
}

void ProgressLabel::setText(const QString &text) {
  if (text_ == text)
    return;
  text_ = text;
  update();
}

void ProgressLabel::pushState() {
  savedStates_.append({progress_, totalSteps_, filledWidth_, remainingWidth_, text_});
}

bool ProgressLabel::popState() {
  if (savedStates_.isEmpty())
    return false;
  const State s = savedStates_.takeLast();
  progress_ = s.progress;
  totalSteps_ = s.totalSteps;
  text_ = s.text;
  // Computed afresh for the restored progress.
  filledWidth_ = remainingWidth_ = 0;
  updateBarWidths();
  update();
  return true;
}

void ProgressLabel::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  updateBarWidths();
}

void ProgressLabel::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const int b = barWidth();
  const int h = height();
  p.setPen(palette().color(QPalette::Midlight));
  p.drawRect(0, 0, b - 1, h - 1);
  if (filledWidth_ > 0)
    TolmLinearGradient(52).draw(p, QRect(QPoint(1, 1), QPoint(filledWidth_, h - 2)));
  if (remainingWidth_ != 0)
    TolmLinearGradient(55).draw(p, QRect(QPoint(filledWidth_ + 1, 1), QPoint(filledWidth_ + remainingWidth_, h - 2)));
  p.setPen(palette().color(QPalette::WindowText));
  const QString shown = elideText(text_, fontMetrics(), width() - b - 5);
  p.drawText(QRect(b + 5, 0, width() - b - 5, h), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}
