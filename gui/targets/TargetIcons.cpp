#include "TargetIcons.h"

#include <QPainter>
#include <QPainterPath>

QPixmap TargetIcons::target(bool connected)
{
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // The board with its chip and pins.
  p.setPen(QColor(0x2E, 0x5A, 0x2E));
  p.setBrush(QColor(0x4E, 0x8E, 0x4A));
  p.drawRoundedRect(QRectF(1.5, 3.5, 13, 10), 1.5, 1.5);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x30, 0x30, 0x34));
  p.drawRect(QRectF(5, 6, 6, 5));
  p.setBrush(QColor(0xD8, 0xC0, 0x60));
  for (int i = 0; i < 3; ++i) {
    p.drawRect(QRectF(5.5 + 2 * i, 4.5, 1, 1.5));
    p.drawRect(QRectF(5.5 + 2 * i, 11, 1, 1.5));
  }
  // The lamp: green when connected, grey otherwise.
  p.setPen(QColor(0x20, 0x20, 0x20));
  p.setBrush(connected ? QColor(0x40, 0xE0, 0x40) : QColor(0xA0, 0xA0, 0xA0));
  p.drawEllipse(QRectF(11, 0.5, 4.5, 4.5));
  return pixmap;
}

QPixmap TargetIcons::favourite()
{
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath star;
  for (int i = 0; i < 10; ++i) {
    const double r = i % 2 ? 3.0 : 7.2;
    const double a = -M_PI / 2 + i * M_PI / 5;
    const QPointF point(8 + r * std::cos(a), 8.4 + r * std::sin(a));
    if (i == 0)
      star.moveTo(point);
    else
      star.lineTo(point);
  }
  star.closeSubpath();
  p.setPen(QColor(0xB0, 0x80, 0x10));
  p.setBrush(QColor(0xFF, 0xCC, 0x30));
  p.drawPath(star);
  return pixmap;
}
