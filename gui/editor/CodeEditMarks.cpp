#include "CodeEditMarks.h"

#include "TolmLinearGradient.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace CodeEditMarks {

namespace {

const QColor breakpointRed(0xc8, 0x1e, 0x1e);
const QColor breakpointFill(0xe0, 0x32, 0x32);
const QColor invalidFill(0xd0, 0xa0, 0xa0);
const QColor invalidEdge(0x90, 0x60, 0x60);
const QColor errorFill(0xd8, 0x1e, 0x1e);
const QColor warningFill(0xf5, 0xc2, 0x11);
const QColor arrowFill(0xf2, 0xe0, 0x28);
const QColor arrowEdge(0x6a, 0x5a, 0x00);
const QColor placeFill(0x9a, 0xa4, 0xb0);

QPainterPath breakpointShape(bool diamond, const QRectF &box) {
  QPainterPath shape;
  if (diamond) {
    shape.moveTo(box.center().x(), box.top());
    shape.lineTo(box.right(), box.center().y());
    shape.lineTo(box.center().x(), box.bottom());
    shape.lineTo(box.left(), box.center().y());
    shape.closeSubpath();
  } else {
    shape.addEllipse(box);
  }
  return shape;
}

QPixmap draw(Icon icon) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box(1.5, 1.5, 13, 13);
  switch (icon) {
  case BreakpointEnabled:
  case TraceEnabled:
  case BreakpointDisabled:
  case TraceDisabled:
  case BreakpointInvalid:
  case TraceInvalid: {
    const bool diamond = icon == TraceEnabled || icon == TraceDisabled || icon == TraceInvalid;
    const QPainterPath shape = breakpointShape(diamond, box);
    if (icon == BreakpointEnabled || icon == TraceEnabled) {
      // A lit ball: lighter towards the top left, the plain fill at the centre.
      QRadialGradient g(box.center(), 8, box.center() - QPointF(3, 3));
      g.setColorAt(0, QColor(0xf4, 0x8a, 0x8a));
      g.setColorAt(0.45, breakpointFill);
      g.setColorAt(1, breakpointRed);
      p.setBrush(g);
      p.setPen(QPen(breakpointRed.darker(130), 1));
      p.drawPath(shape);
      // The centre keeps the plain fill so that the kind can be told apart.
      p.setPen(Qt::NoPen);
      p.setBrush(breakpointFill);
      p.drawEllipse(box.center(), 2.5, 2.5);
    } else if (icon == BreakpointDisabled || icon == TraceDisabled) {
      // Disabled: the outline only.
      p.setBrush(Qt::white);
      p.setPen(QPen(breakpointRed, 1.5));
      p.drawPath(shape);
    } else {
      // One the target can't hold: greyed, with a bar through it.
      p.setBrush(invalidFill);
      p.setPen(QPen(invalidEdge, 1));
      p.drawPath(shape);
      p.setPen(QPen(invalidEdge, 1.5));
      p.drawLine(QPointF(box.left() + 2.5, box.center().y() + 0.5), QPointF(box.right() - 2.5, box.center().y() + 0.5));
    }
    break;
  }
  case Place:
    p.setPen(Qt::NoPen);
    p.setBrush(placeFill);
    p.drawEllipse(QPointF(8, 8), 2, 2);
    break;
  case Error: {
    p.setBrush(errorFill);
    p.setPen(QPen(errorFill.darker(140), 1));
    p.drawEllipse(box);
    // A white cross, leaving the fill at its quarters.
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
    p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    break;
  }
  case Warning: {
    QPainterPath t;
    t.moveTo(8, 1.5);
    t.lineTo(15, 14.5);
    t.lineTo(1, 14.5);
    t.closeSubpath();
    p.setBrush(warningFill);
    p.setPen(QPen(warningFill.darker(170), 1));
    p.drawPath(t);
    // The exclamation mark, in two pieces.
    p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8.5, 5.5), QPointF(8.5, 9.5));
    p.drawPoint(QPointF(8.5, 12.5));
    break;
  }
  case ExecutionArrow: {
    QPainterPath a;
    a.moveTo(1.5, 5.5);
    a.lineTo(8.5, 5.5);
    a.lineTo(8.5, 1.5);
    a.lineTo(15, 8);
    a.lineTo(8.5, 14.5);
    a.lineTo(8.5, 10.5);
    a.lineTo(1.5, 10.5);
    a.closeSubpath();
    p.setBrush(arrowFill);
    p.setPen(QPen(arrowEdge, 1));
    p.drawPath(a);
    break;
  }
  case IconCount:
    break;
  }
  return pm;
}

} // namespace

const QPixmap &pixmap(Icon icon) {
  static QPixmap pixmaps[IconCount];
  static bool made = false;
  if (!made) {
    for (int i = 0; i < IconCount; ++i) pixmaps[i] = draw(Icon(i));
    made = true;
  }
  static const QPixmap none;
  return icon >= 0 && icon < IconCount ? pixmaps[icon] : none;
}

QColor centreColour(Icon icon) {
  switch (icon) {
  case BreakpointEnabled:
  case TraceEnabled:
    return breakpointFill;
  case BreakpointDisabled:
  case TraceDisabled:
    return Qt::white;
  case BreakpointInvalid:
  case TraceInvalid:
    return invalidEdge;
  case Place:
    return placeFill;
  case Error:
    return Qt::white;
  case Warning:
    return Qt::black;
  case ExecutionArrow:
    return arrowFill;
  default:
    return QColor();
  }
}

QPixmap bookmarkSwatch(int fill) {
  static QHash<int, QPixmap> swatches;
  auto it = swatches.find(fill);
  if (it == swatches.end()) it = swatches.insert(fill, roundedGradientPixmap(TolmLinearGradient(fill), 16, 16));
  return *it;
}

QPixmap fitted(const QPixmap &icon, int height) {
  if (icon.height() <= height || height < 1) return icon;
  static QHash<QPair<qint64, int>, QPixmap> cache;
  const QPair<qint64, int> key(icon.cacheKey(), height);
  auto it = cache.find(key);
  if (it == cache.end())
    it = cache.insert(key, icon.scaled(height, height, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  return *it;
}

} // namespace CodeEditMarks
