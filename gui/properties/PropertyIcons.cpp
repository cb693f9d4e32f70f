#include "PropertyIcons.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>

namespace {
QPixmap draw(const std::function<void(QPainter &)> &paint)
{
  QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  paint(p);
  p.end();
  return QPixmap::fromImage(image);
}

const QColor ink(52, 72, 110);
const QColor paper(214, 226, 243);
} // namespace

QPixmap PropertyIcons::group()
{
  static const QPixmap icon = draw([](QPainter &p) {
    p.setPen(QColor(94, 120, 160));
    p.setBrush(paper);
    p.drawRoundedRect(QRectF(2.5, 4.5, 11, 8), 1.5, 1.5);
    p.setBrush(QColor(160, 186, 222));
    p.drawRect(QRectF(2.5, 3.5, 5, 2));
  });
  return icon;
}

QPixmap PropertyIcons::favorite()
{
  static const QPixmap icon = draw([](QPainter &p) {
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
      const double r = i % 2 ? 3.0 : 7.0;
      const double a = -M_PI / 2 + i * M_PI / 5;
      star << QPointF(8 + r * std::cos(a), 8.5 + r * std::sin(a));
    }
    p.setPen(QColor(190, 130, 20));
    p.setBrush(QColor(250, 200, 60));
    p.drawPolygon(star);
  });
  return icon;
}

QPixmap PropertyIcons::publicConfiguration()
{
  static const QPixmap icon = draw([](QPainter &p) {
    p.setPen(QColor(40, 110, 60));
    p.setBrush(QColor(150, 210, 160));
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    p.drawLine(QPointF(2.5, 8), QPointF(13.5, 8));
    p.drawEllipse(QRectF(5.5, 2.5, 5, 11));
  });
  return icon;
}

QPixmap PropertyIcons::privateConfiguration()
{
  static const QPixmap icon = draw([](QPainter &p) {
    p.setPen(QColor(120, 90, 30));
    p.setBrush(QColor(240, 210, 130));
    p.drawRoundedRect(QRectF(3.5, 7.5, 9, 6.5), 1, 1);
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(5, 2.5, 6, 9), 0, 180 * 16);
  });
  return icon;
}

QPixmap PropertyIcons::categorized()
{
  static const QPixmap icon = draw([](QPainter &p) {
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRect(QRectF(2, 2, 5, 3));
    p.drawRect(QRectF(2, 9, 5, 3));
    p.setBrush(QColor(120, 140, 175));
    p.drawRect(QRectF(8, 6, 6, 1.5));
    p.drawRect(QRectF(8, 13, 6, 1.5));
  });
  return icon;
}

QPixmap PropertyIcons::alphabetic()
{
  static const QPixmap icon = draw([](QPainter &p) {
    QFont font;
    font.setPixelSize(8);
    font.setBold(true);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(QRect(0, 0, 10, 8), Qt::AlignCenter, QStringLiteral("A"));
    p.drawText(QRect(0, 8, 10, 8), Qt::AlignCenter, QStringLiteral("Z"));
    p.drawLine(QPointF(12.5, 2), QPointF(12.5, 13));
    p.drawLine(QPointF(10.5, 11), QPointF(12.5, 13.5));
    p.drawLine(QPointF(14.5, 11), QPointF(12.5, 13.5));
  });
  return icon;
}

QPixmap PropertyIcons::favoritesGroup()
{
  return favorite();
}

QPixmap PropertyIcons::description()
{
  static const QPixmap icon = draw([](QPainter &p) {
    p.setPen(QColor(94, 120, 160));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
    p.setPen(ink);
    for (int y = 5; y <= 11; y += 2)
      p.drawLine(QPointF(4.5, y + 0.5), QPointF(y == 11 ? 9 : 11.5, y + 0.5));
  });
  return icon;
}

QPixmap PropertyIcons::propertiesWindow()
{
  static const QPixmap icon = draw([](QPainter &p) {
    p.setPen(QColor(94, 120, 160));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.setBrush(paper);
    p.drawRect(QRectF(1.5, 2.5, 5, 11));
    p.setPen(ink);
    for (int y = 5; y <= 11; y += 3)
      p.drawLine(QPointF(8, y + 0.5), QPointF(13, y + 0.5));
  });
  return icon;
}
