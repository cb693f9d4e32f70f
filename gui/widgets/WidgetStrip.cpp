#include "WidgetStrip.h"

#include "TolmMacStyle.h"

#include <QPainter>
#include <QStyleOption>
#include <QStylePainter>

WidgetStrip::WidgetStrip(QWidget *parent, const QString &name) : TolmFrame(parent, name) {
  setFrameStyle(QFrame::NoFrame);
  newRow();
}

void WidgetStrip::newRow() {
  if (!outer_) {
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    outer_->setSpacing(0);
  }
  row_ = new QHBoxLayout;
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(0);
  row_->setAlignment(Qt::AlignLeft);
  outer_->addLayout(row_, 0);
}

int WidgetStrip::rowCount() const { return outer_ ? outer_->count() : 0; }

void WidgetStrip::addWidget(QWidget *widget, int stretch, Qt::Alignment alignment) {
  row_->addWidget(widget, stretch, alignment);
}

void WidgetStrip::addSeparator() {
  if (qobject_cast<TolmMacStyle *>(style()))
    return;
  addWidget(new WidgetStripSeparator(this));
}

void WidgetStrip::addSpacing(int size) { row_->addSpacing(size); }
void WidgetStrip::addStretch(int stretch) { row_->addStretch(stretch); }
void WidgetStrip::addLayout(QLayout *layout) { row_->addLayout(layout, 0); }
void WidgetStrip::addItem(QLayoutItem *item) { row_->addItem(item); }

void WidgetStrip::setMargin(int margin) { outer_->setContentsMargins(margin, margin, margin, margin); }

WidgetStripSeparator::WidgetStripSeparator(WidgetStrip *strip, const QString &name) : QWidget(strip) {
  setObjectName(name);
  setEnabled(false);
  setBackgroundRole(strip->backgroundRole());
  setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
}

QSize WidgetStripSeparator::sizeHint() const {
  return QSize(style()->pixelMetric(QStyle::PM_ToolBarSeparatorExtent, nullptr, this), 0);
}

void WidgetStripSeparator::paintEvent(QPaintEvent *) {
  QPainter p(this);
  QStyleOption option;
  option.initFrom(this);
  option.state |= QStyle::State_Horizontal;
  style()->drawPrimitive(QStyle::PE_IndicatorToolBarSeparator, &option, &p, this);
}

namespace {
QIcon signIcon(bool plus) {
  QImage image(9, 9, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setPen(QColor(0x404040));
  p.drawLine(1, 4, 7, 4);
  if (plus)
    p.drawLine(4, 1, 4, 7);
  p.end();
  return QIcon(QPixmap::fromImage(image));
}
}  // namespace

TolmSlider::TolmSlider(QWidget *parent, const QString &name) : WidgetStrip(parent, name) {
  setBackgroundRole(QPalette::Base);
  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setBackgroundRole(QPalette::Base);
  decrement_ = new QToolButton(this);
  increment_ = new QToolButton(this);
  decrement_->setIcon(signIcon(false));
  increment_->setIcon(signIcon(true));
  for (QToolButton *b : {decrement_, increment_}) {
    b->setAutoRepeat(true);
    b->setAutoRaise(true);
    b->setBackgroundRole(QPalette::Base);
    b->setIconSize(QSize(9, 9));
  }
  connect(decrement_, &QToolButton::clicked, slider_, [this] { slider_->triggerAction(QAbstractSlider::SliderSingleStepSub); });
  connect(increment_, &QToolButton::clicked, slider_, [this] { slider_->triggerAction(QAbstractSlider::SliderSingleStepAdd); });
  addWidget(decrement_);
  addSpacing(2);
  addWidget(slider_, 1);
  addSpacing(2);
  addWidget(increment_);
}

CheckSlider::CheckSlider(QWidget *parent, const QString &name) : QToolButton(parent) {
  setObjectName(name);
  setAutoRaise(true);
}

CheckSlider::CheckSlider(const QString &text, QWidget *parent, const QString &name) : CheckSlider(parent, name) {
  setText(text);
}

void CheckSlider::setState(int state) {
  if (state_ == state)
    return;
  state_ = state;
  update();
}

QPixmap CheckSlider::stateImage(int state) {
  // A small sliding switch: knob right and green when on, centred and
  // amber when partial, left and grey when off.
  QImage image(24, 12, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor track = state == 1 ? QColor(0x6ECA62) : state == 2 ? QColor(0xFFD34A) : QColor(0xC8C8C8);
  p.setPen(track.darker(140));
  p.setBrush(track);
  p.drawRoundedRect(QRectF(0.5, 0.5, 23, 11), 5.5, 5.5);
  const qreal knob = state == 1 ? 12.5 : state == 2 ? 6.5 : 0.5;
  p.setPen(QColor(0x808080));
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(knob, 0.5, 11, 11));
  p.end();
  return QPixmap::fromImage(image);
}

QSize CheckSlider::sizeHint() const {
  const QFontMetrics fm(font());
  return QSize(fm.horizontalAdvance(text()) + 2 * stateImage(1).width() + 30, fm.height() + 8);
}

void CheckSlider::paintEvent(QPaintEvent *) {
  QStylePainter p(this);
  QStyleOptionToolButton option;
  initStyleOption(&option);
  option.text.clear();
  option.icon = QIcon();
  p.drawComplexControl(QStyle::CC_ToolButton, option);
  const QPixmap image = stateImage(state_);
  p.drawPixmap(width() - 1 - image.width() - 15, (height() - image.height()) / 2, image);
  p.setPen(palette().color(QPalette::Text));
  p.drawText(QRect(QPoint(14, 0), QPoint(width() + 11, height() - 1)), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}
