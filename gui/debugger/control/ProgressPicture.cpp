/*
 * Draws a text as a progress badge by making it twice, in a done style and a remaining style, and
 * joining the two at the fraction. Both badges have the same size and centring, so the letters
 * line up across the join.
 */
#include "ProgressPicture.h"

#include <QApplication>
#include <QFontMetrics>

#include <algorithm>
#include <QFontMetrics>
#include <QPainter>

namespace
{
QImage badge(const QString &text, const QSize &size, const QColor &fill, const QColor &ink)
{
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(fill.darker(130), 1));
  painter.setBrush(fill);
  // The half-pixel inset puts the one-pixel outline on whole pixels; a radius of half the height
  // makes the ends round.
  painter.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), size.height() / 2.0,
                          size.height() / 2.0);
  painter.setPen(ink);
  painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, text);
  return image;
}
} // namespace

namespace ProgressPicture
{
QImage make(const QString &text, double fraction, int *split)
{
  const QFontMetrics metrics(QApplication::font());
  const QSize size(metrics.horizontalAdvance(text) + 2 * metrics.height(), metrics.height() + 8);
  const QImage done = badge(text, size, QColor(70, 130, 200), Qt::white);
  const QImage rest = badge(text, size, QColor(225, 230, 238), QColor(60, 60, 60));
  // A fraction outside 0 to 1 is clamped: on a badge 200 wide, 0.25 gives 50 and 1.5 gives 200.
  const int x = int(size.width() * std::clamp(fraction, 0.0, 1.0));
  QImage joined = rest;
  QPainter painter(&joined);
  // Source mode replaces the pixels, alpha included; blending would let the lower badge show
  // through the soft edges.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(QRect(0, 0, x, size.height()), done, QRect(0, 0, x, size.height()));
  if (split)
    *split = x;
  return joined;
}
} // namespace ProgressPicture
