/*
 * Paints the debugger's small pictures with QPainter, so no image files are loaded. The drawing
 * functions start from a transparent 16 by 16 canvas, directly or through breakpoint(), and use
 * fixed coordinates on it; nothing is cached, so each call paints anew. combine() works pixel by
 * pixel instead and accepts pictures of other sizes. QPixmap needs a QGuiApplication, so one must
 * exist first.
 */
#include "ControlIcons.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace
{
constexpr int side = 16;

QPixmap canvas()
{
  QPixmap p(side, side);
  // A new QPixmap has undefined contents, so without this fill the unpainted parts would show
  // garbage.
  p.fill(Qt::transparent);
  return p;
}

// The shape is symmetric about y = 8, the middle of the canvas. The outline is a darker shade of
// the fill, so a caller picks one colour.
void arrow(QPainter &painter, const QColor &fill)
{
  QPainterPath path;
  path.moveTo(2, 5);
  path.lineTo(8, 5);
  path.lineTo(8, 1.5);
  path.lineTo(14.5, 8);
  path.lineTo(8, 14.5);
  path.lineTo(8, 11);
  path.lineTo(2, 11);
  path.closeSubpath();
  painter.setPen(QPen(fill.darker(160), 1));
  painter.setBrush(fill);
  painter.drawPath(path);
}
} // namespace

namespace ControlIcons
{
QPixmap breakpoint(int state, bool trace)
{
  if (state < 2 || state > 4)
    return QPixmap();
  QPixmap p = canvas();
  QPainter painter(&p);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor red(200, 30, 30), blue(40, 90, 200);
  const QColor colour = trace ? blue : red;
  const QRectF box(2.5, 2.5, 11, 11);
  QPainterPath shape;
  if (trace) {
    shape.moveTo(8, 1.5);
    shape.lineTo(14.5, 8);
    shape.lineTo(8, 14.5);
    shape.lineTo(1.5, 8);
    shape.closeSubpath();
  } else {
    shape.addEllipse(box);
  }
  // State 3 is hollow, a white body with a coloured rim. States 2 and 4 share the gradient body;
  // the cross of state 4 has to be drawn after the shape or it would be covered.
  if (state == 3) {
    painter.setPen(QPen(colour, 1.5));
    painter.setBrush(Qt::white);
  } else {
    painter.setPen(QPen(colour.darker(150), 1));
    QRadialGradient g(6, 6, 9);
    g.setColorAt(0, colour.lighter(160));
    g.setColorAt(1, colour);
    painter.setBrush(g);
  }
  painter.drawPath(shape);
  if (state == 4) {
    painter.setPen(QPen(QColor(255, 210, 0), 2));
    painter.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
    painter.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
  }
  return p;
}

QPixmap group(bool exceptionGroup)
{
  QPixmap p = canvas();
  QPainter painter(&p);
  painter.setRenderHint(QPainter::Antialiasing);
  if (exceptionGroup) {
    QPainterPath t;
    t.moveTo(8, 1.5);
    t.lineTo(15, 14.5);
    t.lineTo(1, 14.5);
    t.closeSubpath();
    painter.setPen(QPen(QColor(150, 100, 0), 1));
    painter.setBrush(QColor(250, 200, 40));
    painter.drawPath(t);
    painter.setPen(QPen(Qt::black, 1.6));
    painter.drawLine(QPointF(8, 6), QPointF(8, 10.5));
    painter.drawPoint(QPointF(8, 12.8));
  } else {
    painter.setPen(QPen(QColor(150, 110, 30), 1));
    painter.setBrush(QColor(240, 200, 100));
    painter.drawRoundedRect(QRectF(1.5, 4.5, 13, 9.5), 1.5, 1.5);
    painter.drawRect(QRectF(1.5, 2.5, 5.5, 2));
  }
  return p;
}

QPixmap newBreakpoint()
{
  QPixmap p = breakpoint(2);
  QPainter painter(&p);
  painter.setPen(QPen(Qt::white, 2));
  painter.drawLine(8, 5, 8, 11);
  painter.drawLine(5, 8, 11, 8);
  return p;
}

QPixmap currentLocation()
{
  QPixmap p = canvas();
  QPainter painter(&p);
  painter.setRenderHint(QPainter::Antialiasing);
  arrow(painter, QColor(250, 220, 40));
  return p;
}

QPixmap selectedFrame()
{
  QPixmap p = canvas();
  QPainter painter(&p);
  painter.setRenderHint(QPainter::Antialiasing);
  arrow(painter, QColor(60, 180, 80));
  return p;
}

QPixmap blank() { return canvas(); }

QPixmap combine(const QPixmap &overlay, const QPixmap &background, int flags)
{
  const QImage over = overlay.toImage().convertToFormat(QImage::Format_ARGB32);
  QImage back = background.toImage().convertToFormat(QImage::Format_ARGB32);
  const int w = std::max(over.width(), back.width()), h = std::max(over.height(), back.height());
  QImage result(w, h, QImage::Format_ARGB32);
  result.fill(Qt::transparent);
  for (int y = 0; y < back.height(); ++y)
    for (int x = 0; x < back.width(); ++x) {
      const QRgb c = back.pixel(x, y);
      // A partly transparent background pixel, such as an antialiased edge, becomes clear instead
      // of being blended, so each result pixel ends up either opaque or empty.
      result.setPixel(x, y, qAlpha(c) == 255 ? c : qRgba(0, 0, 0, 0));
    }
  // Left wins over right and top over bottom if both flags are set. An overlay 8 wide on a
  // background 16 wide starts at x = 0 for left, 8 for right and 4 when centred.
  const int ox = (flags & 0x1) ? 0 : (flags & 0x2) ? w - over.width() : (w - over.width()) / 2;
  const int oy = (flags & 0x10) ? 0 : (flags & 0x20) ? h - over.height() : (h - over.height()) / 2;
  const bool alpha = overlay.hasAlphaChannel();
  for (int y = 0; y < over.height(); ++y)
    for (int x = 0; x < over.width(); ++x) {
      const QRgb c = over.pixel(x, y);
      // Without an alpha channel the overlay covers its whole rectangle; with one, the background
      // shows wherever the overlay is not fully opaque.
      if (!alpha)
        result.setPixel(ox + x, oy + y, c | 0xFF000000u);
      else if (qAlpha(c) == 255)
        result.setPixel(ox + x, oy + y, c);
    }
  return QPixmap::fromImage(result);
}
} // namespace ControlIcons
