#include "TolmLabel.h"

#include "PaintHelpers.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

TolmLabel::TolmLabel(QWidget *parent, const QString &name) : QLabel(parent) { setObjectName(name); }

TolmLabel::TolmLabel(const QString &text, QWidget *parent, const QString &name) : QLabel(text, parent) {
  setObjectName(name);
}

void TolmLabel::setGradient(const TolmLinearGradient &gradient) {
  gradient_ = gradient;
  update();
}

void TolmLabel::paintEvent(QPaintEvent *event) {
  if (gradient_.fillNumber() != 0) {
    QPainter p(this);
    gradient_.drawHorizontal(p, contentsRect());
  }
  QLabel::paintEvent(event);
  if (frameShape() == QFrame::Box && frameShadow() == QFrame::Plain && lineWidth() > 0) {
    // The plain box is drawn over in the mid colour.
    QPainter p(this);
    const QRect r = frameRect();
    for (int i = 0; i < lineWidth(); ++i) {
      p.setPen(palette().color(QPalette::Mid));
      p.drawRect(r.adjusted(i, i, -i - 1, -i - 1));
    }
  }
}

void TolmLabel::mouseDoubleClickEvent(QMouseEvent *event) {
  event->accept();
  emit doubleClicked();
}

void TolmLabel::contextMenuEvent(QContextMenuEvent *event) {
  event->accept();
  emit contextMenuRequested(event->globalPos());
}

TextIconLabel::TextIconLabel(QWidget *parent, const QString &name) : TolmLabel(parent, name) {
  boldFont_ = font();
  boldFont_.setWeight(QFont::Bold);
}

void TextIconLabel::setPixmap(int index, const QPixmap &pixmap) {
  if (index < 0 || index >= pairs)
    return;
  pixmaps_[index] = pixmap;
  updateGeometry();
  update();
}

void TextIconLabel::setText(int index, const QString &text) {
  if (index < 0 || index >= pairs || texts_[index] == text)
    return;
  texts_[index] = text;
  if (minimumWidth() != maximumWidth())
    updateGeometry();
  update();
}

void TextIconLabel::setBold(int index, bool bold) {
  if (index < 0 || index >= pairs || bold_[index] == bold)
    return;
  bold_[index] = bold;
  updateGeometry();
  update();
}

QSize TextIconLabel::sizeHint() const {
  int w = leftMargin_ + 4, h = -1;
  bool first = true;
  for (int i = 0; i < pairs; ++i) {
    if (!pixmaps_[i].isNull()) {
      const QSize s = pixmaps_[i].deviceIndependentSize().toSize();
      w += s.width() + (first ? 0 : iconSpacing_);
      h = qMax(h, s.height());
      first = false;
    }
    if (!texts_[i].isEmpty()) {
      w += QFontMetrics(bold_[i] ? boldFont_ : font()).horizontalAdvance(texts_[i]) + 2;
      h = qMax(h, QFontMetrics(font()).height());
      first = false;
    }
  }
  return QSize(w, h + 2 * verticalMargin_);
}

void TextIconLabel::paintEvent(QPaintEvent *) {
  QPainter p(this);
  if (gradient().fillNumber() != 0)
    gradient().drawHorizontal(p, contentsRect());
  p.setPen(palette().color(QPalette::WindowText));
  int x = leftMargin_;
  for (int i = 0; i < pairs; ++i) {
    const QSize iconSize = pixmaps_[i].deviceIndependentSize().toSize();
    if (iconPlacement_ == 1) {
      if (!pixmaps_[i].isNull()) {
        p.drawPixmap(x, (height() - iconSize.height()) / 2, pixmaps_[i]);
        x += iconSize.width();
      }
      x += iconSpacing_;
    }
    if (!texts_[i].isEmpty()) {
      const QFont &f = bold_[i] ? boldFont_ : font();
      p.setFont(f);
      p.drawText(QRect(x, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, texts_[i]);
      x += QFontMetrics(f).horizontalAdvance(texts_[i]) + 2;
    }
    if (iconPlacement_ == 2 && !pixmaps_[i].isNull())
      p.drawPixmap(width() - 1 - iconSize.width() - 4, (height() - iconSize.height()) / 2, pixmaps_[i]);
  }
}

PlainLinkButton::PlainLinkButton(QWidget *parent, const QString &text, const QString &secondary, double fontScale)
    : QToolButton(parent), linkText_(text), secondaryText_(secondary) {
  init(fontScale);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  setToolTip(QString());
}

PlainLinkButton::PlainLinkButton(QWidget *parent, const QString &text, const QObject *receiver, double fontScale,
                                 const char *slot)
    : QToolButton(parent), linkText_(text) {
  init(fontScale);
  if (receiver && slot)
    connect(this, SIGNAL(clicked()), receiver, slot);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

PlainLinkButton::PlainLinkButton(QWidget *parent, const QString &text, const Bookmark &bookmark, double fontScale)
    : QToolButton(parent), linkText_(text), bookmark_(bookmark) {
  init(fontScale);
  setToolTip(QString());
}

void PlainLinkButton::init(double fontScale) {
  setCursor(Qt::PointingHandCursor);
  setAutoRaise(true);
  setAttribute(Qt::WA_Hover, true);
  if (fontScale != 1.0) {
    QFont f = font();
    f.setPointSize(qMax(1, int(f.pointSizeF() * fontScale)));
    setFont(f);
  }
}

QSize PlainLinkButton::minimumSizeHint() const {
  const QFontMetrics fm(font());
  const int h = fm.lineSpacing() > 15 ? fm.lineSpacing() + 2 : 18;
  return QSize(fm.horizontalAdvance(linkText_), h);
}

int PlainLinkButton::paintLink(QPainter &p, const QRect &r) {
  QFont f = font();
  const bool hovered = underMouse();
  f.setUnderline(hovered);
  p.setFont(f);
  p.setPen(hovered ? QColor(0, 102, 204) : QColor(0, 0, 128));
  const QFontMetrics fm(f);
  const QString shown = elideText(linkText_, fm, r.width());
  p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
  return fm.horizontalAdvance(shown);
}

void PlainLinkButton::paintEvent(QPaintEvent *) {
  QPainter p(this);
  if (autoFillBackground())
    p.fillRect(rect(), palette().color(QPalette::Base));
  paintLink(p, QRect(0, 0, width(), height()));
}

void PlainLinkButton::mousePressEvent(QMouseEvent *event) {
  pressPos_ = event->position().toPoint();
  QToolButton::mousePressEvent(event);
}

LinkButton::LinkButton(QWidget *parent, const QString &text, const QString &secondary, double fontScale,
                       const QPixmap &icon)
    : PlainLinkButton(parent, text, secondary, fontScale), icon_(icon) {}

LinkButton::LinkButton(QWidget *parent, const QString &text, const QObject *receiver, double fontScale,
                       const char *slot, const QPixmap &icon)
    : PlainLinkButton(parent, text, receiver, fontScale, slot), icon_(icon) {}

QSize LinkButton::minimumSizeHint() const {
  const QFontMetrics fm(font());
  const int h = fm.lineSpacing() > 15 ? fm.lineSpacing() + 2 : 18;
  return QSize(icon_.deviceIndependentSize().toSize().width() + qMin(fm.horizontalAdvance(linkText_), 50) + 15, h);
}

void LinkButton::paintEvent(QPaintEvent *) {
  QPainter p(this);
  if (autoFillBackground())
    p.fillRect(rect(), palette().color(QPalette::Base));
  const QSize iconSize = icon_.deviceIndependentSize().toSize();
  if (!icon_.isNull())
    p.drawPixmap(5, (height() - iconSize.height()) / 2, icon_);
  const int left = iconSize.width() + 10;
  const QSize trailingSize = trailing_.deviceIndependentSize().toSize();
  const int right = trailing_.isNull() ? width() - 6 : width() - 1 - trailingSize.width() - 10;
  const QRect r(QPoint(left, 0), QPoint(right, height() - 1));
  const int drawn = paintLink(p, r);
  if (!trailing_.isNull())
    p.drawPixmap(r.left() + drawn + 20, (height() - trailingSize.height()) / 2, trailing_);
}

PixmapLabel::PixmapLabel(QWidget *parent) : QWidget(parent) {}

void PixmapLabel::setText(const QString &text) {
  if (text_ == text)
    return;
  text_ = text;
  update();
}

void PixmapLabel::setSpacing(int spacing) {
  if (spacing_ == spacing)
    return;
  spacing_ = spacing;
  update();
}

void PixmapLabel::setMargin(int margin) {
  if (margin_ == margin)
    return;
  margin_ = margin;
  update();
}

QSize PixmapLabel::sizeHint() const {
  const QFontMetrics fm(font());
  const QSize ps = pixmap_.deviceIndependentSize().toSize();
  int w = ps.width() + 2 * margin_ + (pixmap_.isNull() ? 0 : spacing_) + fm.horizontalAdvance(text_);
  return QSize(w, qMax(ps.height(), fm.lineSpacing()));
}

void PixmapLabel::paintEvent(QPaintEvent *) {
  QPainter p(this);
  int x = margin_;
  if (!pixmap_.isNull()) {
    p.drawPixmap(x, 0, pixmap_);
    x += pixmap_.deviceIndependentSize().toSize().width() + spacing_;
  }
  QFont f = font();
  f.setUnderline(hovered_);
  p.setFont(f);
  p.setPen(palette().color(QPalette::Link));
  const QString shown = elideText(text_, QFontMetrics(f), width() - margin_ - x);
  p.drawText(QRect(QPoint(x, 0), QPoint(width() - 1 - margin_, height() - 1)),
             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void PixmapLabel::mousePressEvent(QMouseEvent *event) {
  event->accept();
  if (event->button() == Qt::LeftButton)
    emit linkClicked(link_);
}

void PixmapLabel::enterEvent(QEnterEvent *) {
  hovered_ = true;
  update();
  emit linkHighlighted(link_);
}

void PixmapLabel::leaveEvent(QEvent *) {
  hovered_ = false;
  update();
  emit linkHighlighted(QString());
}

void PixmapLabel::contextMenuEvent(QContextMenuEvent *event) {
  event->accept();
  emit contextMenuRequested(event->globalPos());
}
