#include "TolmFrame.h"

#include <QPainter>
#include <QSizeGrip>

TolmFrame::TolmFrame(QWidget *parent, const QString &name) : QFrame(parent) {
  setObjectName(name);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  if (QVariant c = property("frameColor"); c.isValid())
    frameColour_ = c.value<QColor>();
}

void TolmFrame::setFrameColor(const QColor &colour) {
  frameColour_ = colour;
  update();
}

void TolmFrame::addSizeGrip() {
  if (corner_)
    return;
  auto *grip = new QSizeGrip(this);
  grip->resize(grip->sizeHint());
  grip->move(width() - grip->width(), height() - grip->height());
  grip->raise();
  grip->show();
  corner_ = grip;
}

void TolmFrame::resizeEvent(QResizeEvent *event) {
  QFrame::resizeEvent(event);
  if (corner_)
    corner_->move(width() - corner_->width(), height() - corner_->height());
}

void TolmFrame::paintEvent(QPaintEvent *) {
  // The customizer may have given a frame colour through the GUI description.
  QColor colour = frameColour_;
  if (!colour.isValid()) {
    const QVariant styled = property("frameColor");
    colour = styled.isValid() ? styled.value<QColor>() : palette().color(QPalette::Mid);
  }
  const int style = frameStyle();
  if (style == 0)
    return;
  QPainter p(this);
  p.setPen(colour);
  if (style == (QFrame::HLine | QFrame::Plain)) {
    const QRect c = contentsRect();
    p.drawLine(c.left(), c.height() / 2, c.right() + 1, c.height() / 2);
    return;
  }
  p.drawRect(0, 0, width() - 1, height() - 1);
}

TolmWidgetStack::TolmWidgetStack(QWidget *parent, const QString &name) : QStackedWidget(parent) {
  setObjectName(name);
}

void TolmWidgetStack::paintEvent(QPaintEvent *event) { QFrame::paintEvent(event); }

QPixmap disabledIconPixmap(const QPixmap &pixmap, const QColor &dark) {
  if (pixmap.isNull())
    return QPixmap();
  const QImage source = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  QImage result(source.size(), QImage::Format_ARGB32);
  const QRgb ink = dark.rgb() | 0xFF000000u;
  for (int y = 0; y < source.height(); ++y)
    for (int x = 0; x < source.width(); ++x) {
      const QRgb pixel = source.pixel(x, y);
      const QRgb rgb = pixel & 0xFFFFFF;
      const bool keep = qAlpha(pixel) == 255 && rgb != 0xFFFFFF && rgb != 0xC0C0C0;
      result.setPixel(x, y, keep ? ink : 0);
    }
  QPixmap out = QPixmap::fromImage(result);
  out.setDevicePixelRatio(pixmap.devicePixelRatio());
  return out;
}
