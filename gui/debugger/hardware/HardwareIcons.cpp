/*
 * Draws 16 by 16 pictures with QPainter instead of loading image files. chip() and eye() give the
 * register and visibility pictures, while glyph() picks a drawing by name and reuses chip() as the
 * base of some. The public functions keep what they draw in static storage, so each picture is
 * painted once, at first use.
 */
#include "HardwareIcons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace HardwareIcons
{
namespace
{
// A new pixmap has undefined contents, so it is made transparent before anything is painted on it.
QPixmap canvas(int size = 16)
{
  QPixmap p(size, size);
  p.fill(Qt::transparent);
  return p;
}

// Three pins a side at heights 4, 8 and 12, then the body over their inner ends. The half-pixel
// edges put the one pixel outline on whole pixels.
QPixmap chip(const QColor &body, const QColor &pins)
{
  QPixmap p = canvas();
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(pins, 1));
  for (int i = 0; i < 3; ++i) {
    g.drawLine(1, 4 + 4 * i, 3, 4 + 4 * i);
    g.drawLine(13, 4 + 4 * i, 15, 4 + 4 * i);
  }
  g.setPen(QPen(body.darker(150), 1));
  g.setBrush(body);
  g.drawRoundedRect(QRectF(3.5, 2.5, 9, 11), 1.5, 1.5);
  g.setPen(QPen(Qt::white, 1));
  g.drawLine(6, 6, 10, 6);
  g.drawLine(6, 9, 10, 9);
  return p;
}

QPixmap eye(bool open)
{
  QPixmap p = canvas();
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.moveTo(1.5, 8);
  path.quadTo(8, 1.5, 14.5, 8);
  path.quadTo(8, 14.5, 1.5, 8);
  g.setPen(QPen(open ? QColor(40, 90, 160) : QColor(150, 150, 150), 1.2));
  g.setBrush(open ? QColor(220, 235, 255) : QColor(235, 235, 235));
  g.drawPath(path);
  if (open) {
    g.setBrush(QColor(40, 90, 160));
    g.drawEllipse(QPointF(8, 8), 2.5, 2.5);
  } else {
    g.setPen(QPen(QColor(150, 150, 150), 1.5));
    g.drawLine(3, 13, 13, 3);
  }
  return p;
}

// A name that no branch knows ends in the letter badge with the down arrow, the same picture as
// "order", so a misspelt name still gives an icon.
QPixmap glyph(const QString &name)
{
  QPixmap p = canvas();
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  const QColor ink(50, 80, 130);
  g.setPen(QPen(ink, 1.3));
  if (name == QLatin1String("groups")) {
    g.setBrush(QColor(200, 220, 245));
    g.drawRect(QRectF(1.5, 2.5, 5, 5));
    g.drawRect(QRectF(9.5, 2.5, 5, 5));
    g.drawRect(QRectF(1.5, 9.5, 5, 5));
    g.drawRect(QRectF(9.5, 9.5, 5, 5));
  } else if (name == QLatin1String("cpu-show") || name == QLatin1String("cpu-hide")) {
    g.drawPixmap(0, 0, chip(QColor(70, 110, 170), QColor(120, 120, 120)));
    // The horizontal stroke serves both names: alone it is a red minus, and with the vertical
    // stroke added below it becomes a green plus.
    g.setPen(QPen(name == QLatin1String("cpu-show") ? QColor(30, 140, 40) : QColor(190, 40, 40), 2));
    g.drawLine(9, 12, 15, 12);
    if (name == QLatin1String("cpu-show"))
      g.drawLine(12, 9, 12, 15);
  } else if (name == QLatin1String("read")) {
    g.drawPixmap(0, 0, chip(QColor(120, 120, 140), QColor(120, 120, 120)));
    g.setPen(QPen(QColor(200, 120, 0), 2));
    g.drawLine(12, 2, 12, 9);
    g.drawPoint(12, 12);
  } else if (name == QLatin1String("refresh") || name == QLatin1String("auto-refresh")) {
    g.setPen(QPen(QColor(30, 130, 50), 2));
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock: this
    // starts at 30 degrees and spans 280, leaving a gap for the arrow head.
    g.drawArc(QRectF(3, 3, 10, 10), 30 * 16, 280 * 16);
    QPolygonF head;
    head << QPointF(10, 1) << QPointF(14, 4.5) << QPointF(9.5, 6.5);
    g.setBrush(QColor(30, 130, 50));
    g.setPen(Qt::NoPen);
    g.drawPolygon(head);
    if (name == QLatin1String("auto-refresh")) {
      g.setPen(QPen(ink, 1.2));
      g.drawLine(8, 8, 8, 5);
      g.drawLine(8, 8, 10, 9);
    }
  } else if (name == QLatin1String("memory")) {
    g.setBrush(QColor(235, 240, 250));
    g.drawRect(QRectF(2.5, 1.5, 11, 13));
    for (int i = 0; i < 4; ++i)
      g.drawLine(4, 4 + 3 * i, 12, 4 + 3 * i);
  } else if (name == QLatin1String("watch")) {
    g.setBrush(QColor(255, 250, 220));
    g.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    g.drawLine(8, 8, 8, 4);
    g.drawLine(8, 8, 11, 9);
  } else if (name == QLatin1String("properties")) {
    g.setBrush(QColor(250, 250, 250));
    g.drawRect(QRectF(2.5, 1.5, 11, 13));
    g.drawLine(5, 5, 11, 5);
    g.drawLine(5, 8, 11, 8);
    g.drawLine(5, 11, 9, 11);
  } else if (name == QLatin1String("export")) {
    g.setBrush(QColor(250, 250, 250));
    g.drawRect(QRectF(1.5, 3.5, 9, 11));
    g.setPen(QPen(QColor(30, 130, 50), 2));
    g.drawLine(7, 6, 14, 6);
    g.drawLine(11, 3, 14, 6);
    g.drawLine(11, 9, 14, 6);
  } else if (name == QLatin1String("hide")) {
    g.setPen(QPen(QColor(120, 120, 120), 1.8));
    g.drawLine(4, 4, 12, 12);
    g.drawLine(12, 4, 4, 12);
  } else if (name == QLatin1String("select")) {
    g.setPen(QPen(QColor(80, 80, 80), 1.5));
    g.drawLine(3, 5, 13, 5);
    g.drawLine(3, 8, 13, 8);
    g.drawLine(3, 11, 13, 11);
  } else {
    // radix, width, layout, order: a letter badge.
    QFont f = g.font();
    f.setPixelSize(10);
    f.setBold(true);
    g.setFont(f);
    g.setBrush(QColor(225, 232, 245));
    g.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    const QString letter = name == QLatin1String("radix")   ? QStringLiteral("0x")
                           : name == QLatin1String("width") ? QStringLiteral("8")
                           : name == QLatin1String("layout") ? QStringLiteral("A")
                                                             : QStringLiteral("\u2193");
    g.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, letter);
  }
  return p;
}
}

// The static is local on purpose: QPixmap needs a running QGuiApplication, and a pixmap at
// namespace level would be built before there is one.
QPixmap registerIcon()
{
  static const QPixmap p = chip(QColor(70, 110, 170), QColor(120, 120, 120));
  return p;
}

QPixmap changedIcon()
{
  static const QPixmap p = chip(QColor(205, 50, 40), QColor(120, 120, 120));
  return p;
}

QPixmap shownIcon()
{
  static const QPixmap p = eye(true);
  return p;
}

QPixmap notShownIcon()
{
  static const QPixmap p = eye(false);
  return p;
}

// Cached by name, so repeated calls cost a lookup and the returned QIcon shares its data with the
// cached one. Like all pixmap work this belongs on the GUI thread.
QIcon icon(const QString &name)
{
  static QHash<QString, QIcon> cache;
  auto it = cache.find(name);
  if (it == cache.end())
    it = cache.insert(name, QIcon(glyph(name)));
  return *it;
}
}
