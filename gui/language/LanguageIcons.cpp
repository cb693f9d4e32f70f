#include "LanguageIcons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace
{
void badge(QPainter &p, const QColor &fill, const QString &letter)
{
  QRectF r(1.5, 1.5, 13, 13);
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, fill.lighter(140));
  g.setColorAt(1, fill);
  p.setPen(QPen(fill.darker(150), 1));
  p.setBrush(g);
  p.drawRoundedRect(r, 3, 3);
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(10);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(r, Qt::AlignCenter, letter);
}

QPixmap draw(LanguageIcons::Glyph glyph, bool local)
{
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  using namespace LanguageIcons;
  switch (glyph) {
  case Function:
    badge(p, QColor(128, 64, 170), QStringLiteral("f"));
    break;
  case Variable:
    badge(p, QColor(30, 110, 200), QStringLiteral("v"));
    break;
  case Section: {
    p.setPen(QPen(QColor(150, 80, 20), 1));
    p.setBrush(QColor(235, 150, 60));
    p.drawRect(QRectF(1.5, 3.5, 13, 4));
    p.drawRect(QRectF(1.5, 8.5, 13, 4));
    break;
  }
  case Label:
    badge(p, QColor(40, 140, 70), QStringLiteral("L"));
    break;
  case Equate:
    badge(p, QColor(110, 110, 110), QStringLiteral("="));
    break;
  case SourceFile:
  case Page: {
    QPainterPath path;
    path.moveTo(3.5, 1.5);
    path.lineTo(10.5, 1.5);
    path.lineTo(13.5, 4.5);
    path.lineTo(13.5, 14.5);
    path.lineTo(3.5, 14.5);
    path.closeSubpath();
    p.setPen(QPen(QColor(90, 100, 120), 1));
    p.setBrush(Qt::white);
    p.drawPath(path);
    p.setPen(QPen(glyph == Page ? QColor(40, 90, 180) : QColor(150, 160, 175), 1));
    for (int y = 6; y <= 12; y += 2)
      p.drawLine(QPointF(5.5, y + 0.5), QPointF(11.5, y + 0.5));
    break;
  }
  case Folder: {
    p.setPen(QPen(QColor(170, 130, 40), 1));
    p.setBrush(QColor(250, 210, 100));
    QPainterPath path;
    path.moveTo(1.5, 3.5);
    path.lineTo(6.5, 3.5);
    path.lineTo(8, 5);
    path.lineTo(14.5, 5);
    path.lineTo(14.5, 13.5);
    path.lineTo(1.5, 13.5);
    path.closeSubpath();
    p.drawPath(path);
    break;
  }
  case Class:
    badge(p, QColor(200, 120, 20), QStringLiteral("C"));
    break;
  case Structure:
    badge(p, QColor(20, 140, 140), QStringLiteral("S"));
    break;
  case Typedef:
    badge(p, QColor(90, 120, 60), QStringLiteral("T"));
    break;
  case Directive:
    badge(p, QColor(120, 120, 140), QStringLiteral("#"));
    break;
  case Define:
    badge(p, QColor(150, 50, 80), QStringLiteral("D"));
    break;
  case Include:
    badge(p, QColor(70, 90, 150), QStringLiteral("I"));
    break;
  case CommentTag:
    badge(p, QColor(210, 170, 0), QStringLiteral("!"));
    break;
  case AccessSection:
    p.setPen(QPen(QColor(80, 80, 80), 1.5));
    p.drawLine(QPointF(3, 5), QPointF(13, 5));
    p.drawLine(QPointF(3, 8), QPointF(13, 8));
    p.drawLine(QPointF(3, 11), QPointF(10, 11));
    break;
  case Task:
    p.setPen(QPen(QColor(30, 130, 60), 2));
    p.drawLine(QPointF(3, 8), QPointF(7, 12));
    p.drawLine(QPointF(7, 12), QPointF(13, 3));
    break;
  case Phantom:
    p.setPen(QPen(QColor(160, 160, 160), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
    break;
  case Reference:
    p.setPen(QPen(QColor(30, 110, 200), 1.5));
    p.setBrush(QColor(200, 225, 250));
    p.drawEllipse(QRectF(3, 3, 10, 10));
    break;
  case Declaration:
    p.setPen(QPen(QColor(128, 64, 170), 1.5));
    p.setBrush(QColor(230, 210, 245));
    p.drawRect(QRectF(3, 3, 10, 10));
    break;
  }
  if (local) {
    // A padlock at the bottom right.
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(10, 8, 4, 5), 0, 180 * 16);
    p.setBrush(QColor(240, 200, 60));
    p.drawRect(QRectF(9.5, 10.5, 5, 4));
  }
  return pm;
}
} // namespace

QIcon LanguageIcons::icon(Glyph glyph, bool local)
{
  static QHash<int, QIcon> cache;
  const int key = glyph * 2 + (local ? 1 : 0);
  auto it = cache.find(key);
  if (it == cache.end())
    it = cache.insert(key, QIcon(draw(glyph, local)));
  return *it;
}
