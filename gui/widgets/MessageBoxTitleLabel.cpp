#include "MessageBoxTitleLabel.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

MessageBoxTitleLabel::MessageBoxTitleLabel(const QString &text, QWidget *parent, bool bold)
    : TolmLabel(text, parent) {
  setIndent(20);
  QFont f = font();
  f.setPointSize(int(f.pointSize() * 1.5));
  f.setWeight(bold ? QFont::Bold : QFont::Normal);
  setFont(f);
  setMinimumHeight(int(QFontMetrics(f).height() * 2.5));
}

void MessageBoxTitleLabel::setGradient(const TolmLinearGradient &gradient) {
  gradient_ = gradient;
  QPalette pal = palette();
  if (gradient.textColor().isValid()) {
    pal.setColor(QPalette::Text, gradient.textColor());
    pal.setColor(QPalette::WindowText, gradient.textColor());
  }
  setPalette(pal);
  setAutoFillBackground(false);
  update();
}

void MessageBoxTitleLabel::setPixmap(const QPixmap &pixmap) {
  pixmap_ = pixmap;
  setIndent(pixmap.deviceIndependentSize().toSize().width() + 20);
  updateGeometry();
  update();
}

QSize MessageBoxTitleLabel::minimumSizeHint() const {
  QSize s = QLabel::minimumSizeHint();
  if (s.width() >= 0)
    s.rwidth() += indent();
  return s;
}

void MessageBoxTitleLabel::paintEvent(QPaintEvent *event) {
  {
    QPainter p(this);
    if (gradient_.fillNumber() != 0)
      gradient_.drawHorizontal(p, contentsRect());
    if (!pixmap_.isNull()) {
      const QSize ps = pixmap_.deviceIndependentSize().toSize();
      p.drawPixmap(10, (height() - ps.height()) / 2, pixmap_);
    }
  }
  QLabel::paintEvent(event);
}
