#include "ForwardBackBox.h"

#include "GuiText.h"
#include "TolmLineEdit.h"
#include "TolmToolButton.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {
// A small arrow in grey, blue while the pointer is over the button.
QIcon arrowIcon(bool forward) {
  QIcon icon;
  for (const auto &[mode, colour] : {std::pair{QIcon::Normal, QColor(110, 110, 110)},
                                     std::pair{QIcon::Active, QColor(40, 100, 200)}}) {
    QImage image(12, 12, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    QPolygonF arrow;
    if (forward)
      arrow << QPointF(3, 1.5) << QPointF(9.5, 6) << QPointF(3, 10.5);
    else
      arrow << QPointF(9, 1.5) << QPointF(2.5, 6) << QPointF(9, 10.5);
    p.drawPolygon(arrow);
    p.end();
    icon.addPixmap(QPixmap::fromImage(image), mode);
  }
  return icon;
}

// The filter states: a funnel, crossed out while excluding.
QIcon filterIcon(bool flipped) {
  QImage image(12, 12, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(flipped ? QColor(40, 120, 60) : QColor(170, 50, 40));
  p.drawPolygon(QPolygonF() << QPointF(1, 1.5) << QPointF(11, 1.5) << QPointF(7, 6.5) << QPointF(7, 10.5)
                            << QPointF(5, 11) << QPointF(5, 6.5));
  if (!flipped) {
    p.setPen(QPen(QColor(170, 50, 40), 1.5));
    p.drawLine(QPointF(1, 11), QPointF(11, 1));
  }
  p.end();
  return QIcon(QPixmap::fromImage(image));
}

TolmToolButton *smallButton(QWidget *parent, const QString &name, const QString &tip) {
  auto *b = new TolmToolButton(parent, name);
  b->setAutoRaise(true);
  b->setFixedSize(16, 16);
  b->setIconSize(QSize(12, 12));
  b->setFocusPolicy(Qt::NoFocus);
  b->setToolTip(tip);
  return b;
}

void paintPlainBox(QFrame *frame) {
  QPainter p(frame);
  p.setPen(frame->palette().color(QPalette::Mid));
  for (int i = 0; i < frame->lineWidth(); ++i)
    p.drawRect(frame->rect().adjusted(i, i, -i - 1, -i - 1));
}

QHBoxLayout *boxRow(QFrame *frame, TolmLineEdit *edit) {
  frame->setFrameStyle(QFrame::Box | QFrame::Plain);
  frame->setLineWidth(1);
  frame->setBackgroundRole(QPalette::Base);
  frame->setAutoFillBackground(true);
  frame->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  auto *row = new QHBoxLayout(frame);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(0);
  edit->setFrame(false);
  row->addWidget(edit, 100);
  row->addSpacing(2);
  frame->setFocusProxy(edit);
  return row;
}
}  // namespace

ForwardBackBox::ForwardBackBox(QWidget *parent, const QString &name) : QFrame(parent) {
  setObjectName(name);
  edit_ = new TolmLineEdit(this);
  QHBoxLayout *row = boxRow(this, edit_);
  back_ = smallButton(this, QStringLiteral("back-toolbutton-no-background"), QStringLiteral("Back"));
  back_->setIcon(arrowIcon(false));
  row->addWidget(back_, 0);
  row->addSpacing(2);
  forward_ = smallButton(this, QStringLiteral("forward-toolbutton-no-background"), QStringLiteral("Forward"));
  forward_->setIcon(arrowIcon(true));
  row->addWidget(forward_, 0);
  row->addSpacing(3);
  connect(back_, &QToolButton::clicked, this, &ForwardBackBox::backClicked);
  connect(forward_, &QToolButton::clicked, this, &ForwardBackBox::forwardClicked);
  connect(edit_, &TolmLineEdit::badgeClicked, this, &ForwardBackBox::badgeClicked);
  if (!name.isEmpty())
    setPlaceholderText(guiText(guiKeyOf(name) + QStringLiteral(".description")));
}

void ForwardBackBox::setPlaceholderText(const QString &text) { edit_->setPlaceholderText(text); }

void ForwardBackBox::clearAndFocus() {
  edit_->clear();
  edit_->setFocus();
}

void ForwardBackBox::paintEvent(QPaintEvent *) { paintPlainBox(this); }

TraceFilterBox::TraceFilterBox(QWidget *parent, const QString &name) : QFrame(parent) {
  setObjectName(name);
  edit_ = new TolmLineEdit(this);
  QHBoxLayout *row = boxRow(this, edit_);
  button_ = smallButton(this, QStringLiteral("clear-toolbutton-no-background"),
                        QStringLiteral("Include/Exclude Symbols"));
  row->addWidget(button_, 0);
  row->addSpacing(2);
  connect(button_, &QToolButton::clicked, this, &TraceFilterBox::flipFilter);
  connect(edit_, &TolmLineEdit::badgeClicked, this, &TraceFilterBox::badgeClicked);
  flipped_ = false;
  flipFilter();
}

void TraceFilterBox::flipFilter() {
  flipped_ = !flipped_;
  button_->setIcon(filterIcon(flipped_));
  emit filterFlipped();
}

void TraceFilterBox::paintEvent(QPaintEvent *) { paintPlainBox(this); }

void TraceFilterBox::setBadge(const QString &text) { edit_->setBadge(text); }
