#include "TolmLineEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>

TolmLineEdit::TolmLineEdit(QWidget *parent, const QString &name) : QLineEdit(parent) {
  setObjectName(name);
  init();
}

TolmLineEdit::TolmLineEdit(const QString &text, QWidget *parent, const QString &name) : QLineEdit(text, parent) {
  setObjectName(name);
  init();
}

void TolmLineEdit::init() {
  setDragEnabled(false);
  setMouseTracking(true);
  if (objectName().endsWith(QLatin1String(":flat"))) {
    flat_ = true;
    setFrame(false);
    setContentsMargins(1, 1, 1, 1);
  }
}

void TolmLineEdit::setPlaceholderText(const QString &text) {
  if (hint_ == text)
    return;
  hint_ = text;
  update();
}

void TolmLineEdit::setBadge(const QString &text) {
  if (text == badgeText_ && badgeGradient_.fillNumber() == 0)
    return;
  badgeText_ = text;
  badgeGradient_ = TolmLinearGradient();
  badgeHoverGradient_ = TolmLinearGradient();
  update();
}

void TolmLineEdit::setBadge(const QString &text, const TolmLinearGradient &fill) {
  if (text == badgeText_ && fill.fillNumber() == badgeGradient_.fillNumber())
    return;
  badgeText_ = text;
  badgeGradient_ = fill;
  badgeHoverGradient_ = TolmLinearGradient();
  update();
}

void TolmLineEdit::setBadge(const QString &text, const TolmLinearGradient &fill, const TolmLinearGradient &hover) {
  if (text == badgeText_ && fill.fillNumber() == badgeGradient_.fillNumber() &&
      hover.fillNumber() == badgeHoverGradient_.fillNumber())
    return;
  badgeText_ = text;
  badgeGradient_ = fill;
  badgeHoverGradient_ = hover;
  update();
}

void TolmLineEdit::setProgress(double fraction) {
  progress_ = fraction;
  update();
}

void TolmLineEdit::setPlaceholderWhenFocused(bool on) {
  if (hintWhenFocused_ == on)
    return;
  hintWhenFocused_ = on;
  update();
}

void TolmLineEdit::setBadgeWhenFocused(bool on) {
  if (badgeWhenFocused_ == on)
    return;
  badgeWhenFocused_ = on;
  update();
}

QSize TolmLineEdit::sizeHint() const {
  ensurePolished();
  const QFontMetrics fm(font());
  QStyleOptionFrame option;
  initStyleOption(&option);
  const int frame = hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this) : 1;
  const int spacing = fm.lineSpacing();
  int h = (spacing >= 15 ? spacing + 2 : 16) + 2 * frame;
  int w = fm.horizontalAdvance(QLatin1Char('x')) * widthInChars_ + 2 * frame;
  return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(w, h), this);
}

QRect TolmLineEdit::textArea() const {
  QStyleOptionFrame option;
  initStyleOption(&option);
  return style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
}

bool TolmLineEdit::showsHint() const {
  return (hintWhenFocused_ || !hasFocus()) && text().isEmpty() && !hint_.isEmpty();
}

int TolmLineEdit::hintWidth() const {
  const QFontMetrics fm(font());
  return showsHint() ? fm.horizontalAdvance(QLatin1Char(' ') + hint_) : fm.horizontalAdvance(text());
}

bool TolmLineEdit::showsBadge(int textWidth) const {
  if (!(badgeWhenFocused_ || !hasFocus()) || badgeText_.isEmpty())
    return false;
  const QFontMetrics fm(font());
  return width() - 1 >= textWidth + fm.horizontalAdvance(badgeText_ + QLatin1Char(' ')) + 20;
}

QRect TolmLineEdit::badgeRect() const {
  if (!showsBadge(hintWidth()))
    return QRect();
  const QRect area = textArea();
  if (badgeGradient_.fillNumber() == 0) {
    const QFontMetrics fm(font());
    const int w = fm.horizontalAdvance(badgeText_ + QLatin1Char(' '));
    return QRect(area.right() - w + 1, area.top(), w, area.height());
  }
  const QPixmap pm = gradientTextPixmap(badgeHoverGradient_.fillNumber() ? badgeHoverGradient_ : badgeGradient_,
                                        badgeText_, font(), 5, 0);
  const QSize size = pm.deviceIndependentSize().toSize();
  const int x = area.left() + (area.width() - 1) - size.width() - 3;
  return QRect(x, area.top() + (area.height() - size.height()) / 2, size.width(), size.height());
}

void TolmLineEdit::paintEvent(QPaintEvent *event) {
  QLineEdit::paintEvent(event);
  QPainter p(this);
  if (flat_) {
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  const QRect area = textArea();
  const QFontMetrics fm(font());
  if (showsHint()) {
    const QRect band(area.left() + 1, area.top() + (area.height() - fm.height()) / 2, area.width() - 2, fm.height());
    const QString shown = QLatin1Char(' ') + hint_;
    p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    p.drawText(band, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    if (progress_ != 0) {
      const int filled = int(progress_ * width()) - 1;
      if (filled > 0) {
        const TolmLinearGradient fill(35);
        fill.draw(p, QRect(0, 0, filled, height()));
        p.save();
        p.setClipRect(QRect(0, 0, filled, height()));
        p.setPen(fill.textColor());
        p.drawText(band, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        p.restore();
      }
    }
  }
  if (showsBadge(hintWidth())) {
    if (badgeGradient_.fillNumber() != 0) {
      const QPixmap pm = gradientTextPixmap(badgeHovered_ ? badgeHoverGradient_ : badgeGradient_, badgeText_, font(), 5, 0);
      const QSize size = pm.deviceIndependentSize().toSize();
      p.drawPixmap(area.left() + (area.width() - 1) - size.width() - 3, area.top() + (area.height() - size.height()) / 2, pm);
    } else {
      p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
      p.drawText(area, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, badgeText_ + QLatin1Char(' '));
    }
  }
}

void TolmLineEdit::focusInEvent(QFocusEvent *event) {
  const bool byMouse = event->reason() == Qt::MouseFocusReason;
  if (byMouse)
    selectAll();
  QLineEdit::focusInEvent(event);
  if (byMouse)
    selectAll();  // QLineEdit may have moved the cursor
  // Only the click that gave the focus is swallowed; after keyboard focus
  // the first click places the cursor as usual.
  focusClickPending_ = byMouse;
}

void TolmLineEdit::focusOutEvent(QFocusEvent *event) {
  update();
  QLineEdit::focusOutEvent(event);
}

void TolmLineEdit::mousePressEvent(QMouseEvent *event) {
  if (clickable() && badgeRect().contains(event->position().toPoint())) {
    event->accept();
    emit badgeClicked();
    return;
  }
  if (focusClickPending_) {
    event->accept();
    return;
  }
  QLineEdit::mousePressEvent(event);
}

void TolmLineEdit::mouseReleaseEvent(QMouseEvent *event) {
  if (focusClickPending_) {
    focusClickPending_ = false;
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
  focusClickPending_ = false;
}

void TolmLineEdit::mouseMoveEvent(QMouseEvent *event) {
  QLineEdit::mouseMoveEvent(event);
  const QRect badge = badgeRect();
  if (clickable() && badge.contains(event->position().toPoint())) {
    setCursor(Qt::ArrowCursor);
    if (!badgeHovered_) {
      badgeHovered_ = true;
      update(badge);
    }
  } else {
    setCursor(Qt::IBeamCursor);
    if (badgeHovered_) {
      badgeHovered_ = false;
      update(badge);
    }
  }
}

void TolmLineEdit::leaveEvent(QEvent *event) {
  if (badgeHovered_) {
    badgeHovered_ = false;
    update(badgeRect());
  }
  QLineEdit::leaveEvent(event);
}

TolmComboBox::TolmComboBox(bool readWrite, QWidget *parent, const QString &name) : QComboBox(parent) {
  setObjectName(name);
  setMouseTracking(true);
  if (readWrite) {
    setEditable(true);
    edit_ = new TolmLineEdit(this);
    setLineEdit(edit_);
  }
}

TolmComboBox::TolmComboBox(QWidget *parent, const QString &name) : TolmComboBox(false, parent, name) {}

void TolmComboBox::setDescription(const QString &text) {
  description_ = text;
  if (edit_)
    edit_->setPlaceholderText(text);
}

void TolmComboBox::setBadge(const QString &text, const TolmLinearGradient &fill) {
  badgeText_ = text;
  badgeGradient_ = fill;
  if (edit_)
    edit_->setBadge(text);
  update();
}

void TolmComboBox::setPlaceholderWhenFocused(bool on) {
  if (edit_)
    edit_->setPlaceholderWhenFocused(on);
}

QSize TolmComboBox::sizeHint() const {
  const QSize hint = QComboBox::sizeHint();
  if (maximumWidth() == QWIDGETSIZE_MAX)
    return hint;
  return QSize(maximumWidth(), hint.height());
}

void TolmComboBox::mouseMoveEvent(QMouseEvent *event) {
  QStyleOptionComboBox option;
  initStyleOption(&option);
  const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
  const bool over = arrow.contains(event->position().toPoint());
  if (over != arrowHovered_) {
    arrowHovered_ = over;
    update();
  }
  QComboBox::mouseMoveEvent(event);
}

void TolmComboBox::enterEvent(QEnterEvent *event) {
  update();
  QComboBox::enterEvent(event);
}

void TolmComboBox::leaveEvent(QEvent *event) {
  arrowHovered_ = false;
  update();
  QComboBox::leaveEvent(event);
}

void TolmComboBox::paintEvent(QPaintEvent *event) {
  QComboBox::paintEvent(event);
  if (isEditable() || badgeText_.isEmpty())
    return;
  QPainter p(this);
  const QRect r(QPoint(4, 2), QPoint(width() - 20, height() - 3));
  if (badgeGradient_.fillNumber() != 0) {
    const QPixmap pm = gradientTextPixmap(badgeGradient_, badgeText_, font(), 15, 0);
    const QSize size = pm.deviceIndependentSize().toSize();
    p.drawPixmap(r.left() + (r.width() - size.width()) / 2, r.top() + (r.height() - size.height()) / 2, pm);
  } else {
    p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, badgeText_);
  }
}
