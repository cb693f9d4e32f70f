/*
 * Paints the 16 by 16 row pictures with QPainter instead of loading image files. pixmap() is the
 * cached way in: it calls draw() the first time a picture is asked for and keeps the result for
 * the life of the process. disabled() and withOverlay() derive new pixmaps from a finished picture
 * and don't cache them, so a caller may chain them, for instance mark a picture and then grey the
 * result.
 */
#include "ProjectIcons.h"

#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

namespace {

// Half-pixel coordinates put the centre of a one-pixel pen on a pixel centre, which keeps the
// antialiased straight edges sharp. Whole-number coordinates would smear such an edge over two
// pixel rows.
QPixmap draw(ProjectIcons::Icon icon)
{
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor outline(70, 80, 100);
  switch (icon) {
  case ProjectIcons::Solution:
  case ProjectIcons::ImportedSolution: {
    const QColor fill = icon == ProjectIcons::Solution ? QColor(120, 90, 200) : QColor(150, 150, 170);
    p.setPen(outline);
    p.setBrush(fill.lighter(140));
    // The paler square goes first so that the second one, up and to the right, overlaps it.
    p.drawRoundedRect(QRectF(1.5, 4.5, 9, 9), 1.5, 1.5);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(5.5, 1.5, 9, 9), 1.5, 1.5);
    break;
  }
  case ProjectIcons::Project: {
    p.setPen(QColor(40, 90, 40));
    p.setBrush(QColor(110, 180, 90));
    p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
    p.setPen(Qt::white);
    p.drawLine(QPointF(4, 6), QPointF(12, 6));
    p.drawLine(QPointF(4, 9), QPointF(10, 9));
    break;
  }
  case ProjectIcons::FolderClosed:
  case ProjectIcons::FolderOpen:
  case ProjectIcons::GroupClosed:
  case ProjectIcons::GroupOpen: {
    // Groups and folders share one shape and differ in colour; closed and open differ in the front
    // flap drawn below.
    const bool group = icon == ProjectIcons::GroupClosed || icon == ProjectIcons::GroupOpen;
    const bool open = icon == ProjectIcons::FolderOpen || icon == ProjectIcons::GroupOpen;
    const QColor fill = group ? QColor(150, 200, 150) : QColor(240, 200, 90);
    p.setPen(fill.darker(170));
    p.setBrush(fill.darker(110));
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6, 3.5);
    back.lineTo(7.5, 5);
    back.lineTo(14.5, 5);
    back.lineTo(14.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(fill);
    if (open) {
      // The open flap is a slanted quadrilateral that leaves part of the back visible; the closed
      // one is a plain rectangle over the lower part.
      QPainterPath front;
      front.moveTo(3.5, 7.5);
      front.lineTo(15.5, 7.5);
      front.lineTo(13.5, 13.5);
      front.lineTo(1.5, 13.5);
      front.closeSubpath();
      p.drawPath(front);
    } else {
      p.drawRect(QRectF(1.5, 6.5, 13, 7));
    }
    break;
  }
  case ProjectIcons::File:
  case ProjectIcons::SourceFile:
  case ProjectIcons::HeaderFile: {
    QPainterPath page;
    page.moveTo(3.5, 1.5);
    page.lineTo(10, 1.5);
    page.lineTo(13.5, 5);
    page.lineTo(13.5, 14.5);
    page.lineTo(3.5, 14.5);
    page.closeSubpath();
    p.setPen(QColor(110, 120, 140));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.drawLine(QPointF(10, 1.5), QPointF(10, 5));
    p.drawLine(QPointF(10, 5), QPointF(13.5, 5));
    // Source and header pages carry a letter, a plain file gets three grey text lines at y = 7, 9
    // and 11.
    if (icon != ProjectIcons::File) {
      QFont f = p.font();
      f.setPixelSize(7);
      f.setBold(true);
      p.setFont(f);
      p.setPen(icon == ProjectIcons::SourceFile ? QColor(30, 90, 200) : QColor(170, 60, 160));
      p.drawText(QRectF(3.5, 6, 10, 8), Qt::AlignCenter, icon == ProjectIcons::SourceFile ? "c" : "h");
    } else {
      p.setPen(QColor(170, 175, 190));
      for (int y = 7; y <= 12; y += 2)
        p.drawLine(QPointF(5.5, y), QPointF(11.5, y));
    }
    break;
  }
  case ProjectIcons::Star: {
    QPainterPath star;
    // Ten corners, 36 degrees apart, starting straight up: even ones lie 7 from the centre (8,
    // 8.5), odd ones 3. So i = 0 gives (8, 1.5), a tip, and i = 1 gives about (9.8, 6.1), a notch.
    for (int i = 0; i < 10; ++i) {
      const double r = i % 2 ? 3.0 : 7.0;
      const double a = -M_PI / 2 + i * M_PI / 5;
      const QPointF pt(8 + r * std::cos(a), 8.5 + r * std::sin(a));
      i ? star.lineTo(pt) : star.moveTo(pt);
    }
    star.closeSubpath();
    p.setPen(QColor(190, 140, 0));
    p.setBrush(QColor(255, 210, 40));
    p.drawPath(star);
    break;
  }
  case ProjectIcons::Configuration: {
    // Three sliders on a panel.
    p.setPen(QColor(80, 100, 140));
    p.setBrush(QColor(225, 232, 245));
    p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
    // The x centre of each knob; the rows lie at y = 5.5, 8.5 and 11.5.
    const double knobs[3] = {5, 10, 7};
    for (int i = 0; i < 3; ++i) {
      const double y = 5.5 + 3 * i;
      p.setPen(QColor(120, 135, 165));
      p.drawLine(QPointF(3.5, y), QPointF(12.5, y));
      p.setPen(QColor(40, 70, 140));
      p.setBrush(QColor(70, 120, 210));
      p.drawRect(QRectF(knobs[i] - 1, y - 1.5, 2, 3));
    }
    break;
  }
  case ProjectIcons::Property: {
    p.setPen(QColor(60, 110, 60));
    p.setBrush(QColor(200, 230, 190));
    p.drawRoundedRect(QRectF(2.5, 3.5, 11, 9), 1.5, 1.5);
    p.drawLine(QPointF(5, 6.5), QPointF(11, 6.5));
    p.drawLine(QPointF(5, 9.5), QPointF(9, 9.5));
    break;
  }
  }
  return pm;
}

} // namespace

QPixmap ProjectIcons::pixmap(Icon icon)
{
  static QHash<int, QPixmap> cache;
  auto it = cache.find(icon);
  // The hash hands out implicitly shared copies, so painting on a returned pixmap detaches it and
  // leaves the cached one as it was.
  if (it == cache.end())
    it = cache.insert(icon, draw(icon));
  return *it;
}

QPixmap ProjectIcons::disabled(const QPixmap &pixmap)
{
  return QIcon(pixmap).pixmap(pixmap.size(), QIcon::Disabled);
}

QPixmap ProjectIcons::withOverlay(const QPixmap &pixmap, Overlay overlay)
{
  // A null picture is replaced by the plain file page, so there is something to paint on.
  QPixmap pm = pixmap.isNull() ? ProjectIcons::pixmap(File) : pixmap;
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // Drawn in the 16-pixel grid of the pictures whatever their size.
  p.scale(pm.width() / (16.0 * pm.devicePixelRatio()), pm.height() / (16.0 * pm.devicePixelRatio()));
  if (overlay == DynamicOverlay) {
    // A green disc with two white arcs at the bottom right: the contents
    // come and go with the directory.
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(QColor(30, 150, 60));
    p.drawEllipse(QPointF(11.5, 11.5), 4.2, 4.2);
    p.setPen(QPen(Qt::white, 1.1));
    p.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree: the arcs run from 30 to 150 and from 210 to 330
    // degrees, leaving a gap on either side.
    p.drawArc(QRectF(9.3, 9.3, 4.4, 4.4), 30 * 16, 120 * 16);
    p.drawArc(QRectF(9.3, 9.3, 4.4, 4.4), 210 * 16, 120 * 16);
  } else {
    // A blue square with a white arrow leaving it at the bottom left: the
    // file lies elsewhere.
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(QColor(40, 100, 200));
    p.drawRect(QRectF(0.5, 8.5, 7, 7));
    p.setPen(QPen(Qt::white, 1.2));
    p.drawLine(QPointF(2.5, 13.5), QPointF(5.5, 10.5));
    p.drawLine(QPointF(3.5, 10.5), QPointF(5.5, 10.5));
    p.drawLine(QPointF(5.5, 10.5), QPointF(5.5, 12.5));
  }
  return pm;
}
