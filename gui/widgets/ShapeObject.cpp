#include "ShapeObject.h"

#include "ShapeCanvas.h"

#include <QApplication>
#include <QDomDocument>
#include <QPainter>
#include <QToolTip>

#include <cmath>

namespace {
const double Pi = 3.14159265358979;

ShapeHandle at(int x, int y, int kind) { return ShapeHandle{x, y, kind}; }

ShapeHandle boxHandle(int index, int X, int Y, int W, int H) {
  switch (index) {
  case 0: return at(X, Y, 4);
  case 1: return at(X, Y + H, 6);
  case 2: return at(X + W, Y, 5);
  case 3: return at(X + W, Y + H, 7);
  case 4: return at(X + W / 2, Y, 11);
  case 5: return at(X + W, Y + H / 2, 3);
  case 6: return at(X + W / 2, Y + H, 1);
  case 7: return at(X, Y + H / 2, 2);
  default: return at(0, 0, 12);
  }
}

void arrowHead(QPainter *p, const QPoint &from, const QPoint &end, const QColor &colour, bool winding) {
  const double t = std::atan2(double(end.y() - from.y()), double(end.x() - from.x())) + Pi;
  QPolygon head;
  head << end << end + QPoint(int(10 * std::cos(t - 0.4)), int(10 * std::sin(t - 0.4)))
       << end + QPoint(int(10 * std::cos(t + 0.4)), int(10 * std::sin(t + 0.4)));
  p->setBrush(colour);
  p->drawPolygon(head, winding ? Qt::WindingFill : Qt::OddEvenFill);
}
} // namespace

// ---- ShapeObject ---------------------------------------------------------

ShapeObject::ShapeObject(ShapeCanvas *canvas) : canvas_(canvas), id_(QUuid::createUuid()) {
  if (canvas_)
    canvas_->addObject(this);
  brush_ = QBrush(Qt::white);
}

ShapeObject::~ShapeObject() {
  if (canvas_)
    canvas_->removeObject(this);
  const QList<ShapeObject *> kids = children_;
  children_.clear();
  qDeleteAll(kids);
}

void ShapeObject::notify() {
  if (canvas_)
    canvas_->updateViews();
}

void ShapeObject::setSize(int width, int height) {
  width_ = width;
  height_ = height;
  notify();
}

void ShapeObject::save(QDomDocument &, QDomNode &) {}

void ShapeObject::setX(int x) {
  const int dx = x - x_;
  x_ = x;
  for (ShapeObject *c : children_)
    c->setX(c->x() + dx);
  notify();
}

void ShapeObject::setY(int y) {
  const int dy = y - y_;
  y_ = y;
  for (ShapeObject *c : children_)
    c->setY(c->y() + dy);
  notify();
}

void ShapeObject::setPen(const QPen &pen) {
  pen_ = pen;
  notify();
}

void ShapeObject::setBrush(const QBrush &brush) {
  brush_ = brush;
  notify();
}

static bool differs(const QColor &a, const QColor &b) {
  return a.isValid() != b.isValid() || (a.isValid() && a.rgb() != b.rgb());
}

void ShapeObject::setShadowColor(const QColor &colour) {
  if (differs(colour, shadowColour_)) {
    shadowColour_ = colour;
    notify();
  }
}

void ShapeObject::setFillColor(const QColor &colour) {
  if (differs(colour, fillColour_)) {
    fillColour_ = colour;
    setBrush(QBrush(colour));
  }
}

void ShapeObject::setUserValue(double value) {
  userValue_ = value;
  notify();
}

void ShapeObject::setPenColor(const QColor &colour) {
  if (pen_.color() != colour)
    pen_.setColor(colour);
  notify();
}

void ShapeObject::setPenWidth(int width) {
  if (pen_.width() != width) {
    pen_.setWidth(width);
    notify();
  }
}

void ShapeObject::setPenStyle(int style) {
  if (int(pen_.style()) != style) {
    pen_.setStyle(Qt::PenStyle(style));
    notify();
  }
}

void ShapeObject::setText(const QString &text) {
  text_ = text;
  notify();
}

bool ShapeObject::contains(const QPoint &p) const {
  return p.x() >= x_ && p.x() <= x_ + width_ - 1 && p.y() >= y_ && p.y() <= y_ + height_ - 1;
}

void ShapeObject::addChild(ShapeObject *child) {
  children_.append(child);
  child->parent_ = this;
}

void ShapeObject::drawHandle(QPainter *p, const ShapeHandle &h) const {
  p->save();
  const int x = h.x, y = h.y;
  switch (h.kind & 0xff) {
  case 8:
    p->fillRect(x - 3, y - 3, 7, 7, Qt::green);
    p->setPen(Qt::black);
    for (const QPoint d : {QPoint(-2, -1), QPoint(-2, 1), QPoint(-1, -2), QPoint(-1, 0), QPoint(-1, 2), QPoint(0, -1),
                           QPoint(0, 1), QPoint(1, -2), QPoint(1, 0), QPoint(1, 2), QPoint(2, -1), QPoint(2, 1)})
      p->drawPoint(x + d.x(), y + d.y());
    break;
  case 9:
    p->setPen(Qt::black);
    p->setBrush(Qt::green);
    p->drawRect(x - 3, y - 3, 6, 6);
    p->drawLine(x - 1, y, x + 1, y);
    p->drawLine(x, y - 1, x, y + 1);
    break;
  case 10:
    p->setPen(Qt::black);
    p->setBrush(Qt::green);
    p->drawEllipse(x - 3, y - 3, 6, 6);
    break;
  case 11:
    p->setPen(Qt::blue);
    p->drawLine(x + 2, y - 2, x - 2, y + 2);
    p->drawLine(x - 2, y - 2, x + 2, y + 2);
    p->setPen(Qt::white);
    p->drawLine(x - 3, y - 2, x + 2, y + 3);
    p->drawLine(x - 2, y - 3, x + 3, y + 2);
    p->drawLine(x + 3, y - 2, x - 2, y + 3);
    p->drawLine(x + 2, y - 3, x - 3, y + 2);
    break;
  default:
    p->setPen(Qt::black);
    p->setBrush(Qt::green);
    p->drawRect(x - 3, y - 3, 6, 6);
    break;
  }
  p->restore();
}

void ShapeObject::drawHandles(QPainter *p, int mask) const {
  for (int i = 0; i < handleCount(); ++i) {
    const ShapeHandle h = handle(i);
    if (mask & (1 << (h.kind & 0xff)))
      drawHandle(p, h);
  }
}

void ShapeObject::paintPolygon(QPainter *p, const QPolygon &outline) const {
  p->save();
  if (shadowColour_.isValid()) {
    p->setPen(Qt::NoPen);
    p->setBrush(shadowColour_);
    p->drawPolygon(outline.translated(5, 5), Qt::WindingFill);
  }
  p->setPen(pen_);
  p->setBrush(brush_);
  p->drawPolygon(outline, Qt::WindingFill);
  p->restore();
}

// ---- rectangle, diamond, oval, page ----------------------------------------

ShapeRectangle::ShapeRectangle(ShapeCanvas *canvas) : ShapeObject(canvas) {}
ShapeRectangle::ShapeRectangle(int x, int y, int w, int h, ShapeCanvas *canvas) : ShapeObject(canvas) {
  x_ = x;
  y_ = y;
  width_ = w;
  height_ = h;
}

ShapeHandle ShapeRectangle::handle(int index) const { return boxHandle(index, x_, y_, width_, height_); }

void ShapeRectangle::paint(QPainter *p) const {
  QPolygon outline;
  outline << QPoint(x_, y_) << QPoint(x_ + width_ - 1, y_) << QPoint(x_ + width_ - 1, y_ + height_ - 1)
          << QPoint(x_, y_ + height_ - 1);
  paintPolygon(p, outline);
}

ShapeHandle ShapeDiamond::handle(int index) const {
  ShapeHandle h = boxHandle(index, x_, y_, width_, height_);
  if (index == 4)
    h.kind = 0;
  return h;
}

QPolygon ShapeDiamond::outline(int X, int Y, int W, int H) {
  QPolygon o;
  o << QPoint(X + W / 2, Y) << QPoint(X + W, Y + H / 2) << QPoint(X + W / 2, Y + H) << QPoint(X, Y + H / 2);
  return o;
}

void ShapeDiamond::paint(QPainter *p) const { paintPolygon(p, outline(x_, y_, width_, height_)); }

ShapeOval::ShapeOval(ShapeCanvas *canvas) : ShapeObject(canvas) { pen_ = QPen(Qt::gray, 3, Qt::DashLine); }
ShapeOval::ShapeOval(int x, int y, int w, int h, ShapeCanvas *canvas) : ShapeObject(canvas) {
  x_ = x;
  y_ = y;
  width_ = w;
  height_ = h;
  pen_ = QPen(Qt::gray, 3, Qt::DashLine);
}

ShapeHandle ShapeOval::handle(int index) const {
  return index >= 0 && index < 4 ? boxHandle(index, x_, y_, width_, height_) : ShapeHandle();
}

void ShapeOval::paint(QPainter *p) const {
  p->save();
  if (shadowColour_.isValid()) {
    p->setPen(Qt::NoPen);
    p->setBrush(shadowColour_);
    p->drawEllipse(x_ + 5, y_ + 5, width_, height_);
  }
  p->setPen(pen_);
  p->setBrush(brush_);
  p->drawEllipse(x_, y_, width_, height_);
  p->restore();
}

void ShapeOval::setStart(int flag) {
  start_ = flag;
  setPenColor(flag ? QColor(0x00, 0xc0, 0x00) : QColor(Qt::gray));
}

void ShapeOval::save(QDomDocument &doc, QDomNode &parent) {
  QDomElement e = doc.createElement(QStringLiteral("state"));
  e.setAttribute(QStringLiteral("id"), id_.toString());
  e.setAttribute(QStringLiteral("x"), x_);
  e.setAttribute(QStringLiteral("y"), y_);
  e.setAttribute(QStringLiteral("width"), width_);
  e.setAttribute(QStringLiteral("height"), height_);
  e.setAttribute(QStringLiteral("start"), start_);
  parent.appendChild(e);
  for (ShapeObject *c : children_) {
    QDomElement child = doc.createElement(QStringLiteral("child"));
    child.setAttribute(QStringLiteral("source"), id_.toString());
    child.setAttribute(QStringLiteral("target"), c->id().toString());
    parent.appendChild(child);
  }
}

ShapePage::ShapePage(ShapeCanvas *canvas) : ShapeObject(canvas) {}
ShapePage::ShapePage(int x, int y, int w, int h, ShapeCanvas *canvas) : ShapeObject(canvas) {
  x_ = x;
  y_ = y;
  width_ = w;
  height_ = h;
}

void ShapePage::paint(QPainter *p) const {
  p->save();
  p->fillRect(x_ + 4, y_ + 3, width_, height_, Qt::lightGray);
  p->fillRect(x_, y_, width_, height_, Qt::white);
  const int s = gridSpacing();
  p->setPen(QPen(Qt::lightGray, 0, Qt::DotLine));
  if (s > 0) {
    // A page narrower than 40 pixels has no grid.
    for (int i = 0; i < 40; ++i)
      p->drawLine(x_ + i * s, y_, x_ + i * s, y_ + height_ - 1);
    for (int i = 0; i < height_ / s; ++i)
      p->drawLine(x_, y_ + i * s, x_ + width_ - 1, y_ + i * s);
  }
  p->setPen(QPen(Qt::black));
  p->setBrush(Qt::NoBrush);
  p->drawRect(x_, y_, width_, height_);
  p->restore();
}

// ---- star and cross ----------------------------------------------------------

ShapeStar::ShapeStar(ShapeCanvas *canvas) : ShapeObject(canvas) {}
ShapeStar::ShapeStar(int x, int y, int w, int h, int points, ShapeCanvas *canvas)
    : ShapeObject(canvas), points_(points), innerRatio_(0.3) {
  x_ = x;
  y_ = y;
  width_ = w;
  height_ = h;
}

QPolygon ShapeStar::vertices() const {
  QPolygon v;
  if (points_ <= 0)
    return v;
  const double step = 6.283185307 / (2 * points_);
  const QPoint c = centre();
  for (int i = 0; i < 2 * points_; ++i) {
    const double t = i * step;
    const double f = i % 2 == 0 ? 1.0 : innerRatio_;
    v << QPoint(c.x() + int(f * width_ * 0.5 * std::sin(t)), c.y() + int(-f * height_ * 0.5 * std::cos(t)));
  }
  return v;
}

ShapeHandle ShapeStar::handle(int index) const {
  if (index == 8) {
    const QPolygon v = vertices();
    return v.size() > 1 ? ShapeHandle{v.at(1).x(), v.at(1).y(), 8} : ShapeHandle();
  }
  return boxHandle(index, x_, y_, width_, height_);
}

void ShapeStar::moveHandle(int index, const QPoint &p) {
  if (index != 8 || points_ <= 0 || width_ <= 0)
    return;
  const double d = p.x() - x_ - width_ / 2;
  innerRatio_ = std::max(0.0, 2 * d / std::sin(6.283185307 / (2 * points_))) / width_;
  notify();
}

void ShapeStar::paint(QPainter *p) const {
  if (points_ > 0)
    paintPolygon(p, vertices());
}

ShapeCross::ShapeCross(ShapeCanvas *canvas) : ShapeObject(canvas) {}
ShapeCross::ShapeCross(int x, int y, int w, int h, ShapeCanvas *canvas) : ShapeObject(canvas) {
  x_ = x;
  y_ = y;
  width_ = w;
  height_ = h;
  armWidth_ = w / 3;
  armHeight_ = h / 3;
}

ShapeHandle ShapeCross::handle(int index) const {
  const int kinds[8] = {4, 6, 5, 7, 0, 3, 1, 2};
  if (index >= 0 && index < 8) {
    ShapeHandle h = boxHandle(index, x_, y_, width_, height_);
    h.kind = kinds[index];
    return h;
  }
  if (index == 8)
    return ShapeHandle{int(x_ + (width_ - armWidth_) * 0.5), y_, 8};
  if (index == 9)
    return ShapeHandle{x_, int(y_ + (height_ - armHeight_) * 0.5), 8};
  return ShapeHandle();
}

void ShapeCross::moveHandle(int index, const QPoint &p) {
  if (index == 8) {
    const int x = std::clamp(p.x(), x_, x_ + width_ / 2);
    armWidth_ = width_ - (x - x_) * 2;
  } else if (index == 9) {
    const int y = std::clamp(p.y(), y_, y_ + height_ / 2);
    armHeight_ = height_ - (y - y_) * 2;
  } else {
    return;
  }
  notify();
}

QPolygon ShapeCross::outline() const {
  const double a = (width_ - armWidth_) * 0.5, b = (height_ - armHeight_) * 0.5;
  const int W = width_, H = height_;
  QPolygon o;
  o << QPoint(0, int(b)) << QPoint(int(a), int(b)) << QPoint(int(a), 0) << QPoint(int(W - 1 - a), 0)
    << QPoint(int(W - 1 - a), int(b)) << QPoint(W - 1, int(b)) << QPoint(W - 1, int(H - 1 - b))
    << QPoint(int(W - 1 - a), int(H - 1 - b)) << QPoint(int(W - 1 - a), H - 1) << QPoint(int(a), H - 1)
    << QPoint(int(a), int(H - 1 - b)) << QPoint(0, int(H - 1 - b));
  return o.translated(x_, y_);
}

void ShapeCross::paint(QPainter *p) const { paintPolygon(p, outline()); }

// ---- Bezier curve --------------------------------------------------------------

ShapeObjectBezierCurve::ShapeObjectBezierCurve(ShapeCanvas *canvas) : ShapeObject(canvas) {}

ShapeObject *ShapeObjectBezierCurve::connectedShape(int index) const {
  return index >= 0 && index < 4 ? connections_[index].shape : nullptr;
}
int ShapeObjectBezierCurve::connectedIndex(int index) const {
  return index >= 0 && index < 4 ? connections_[index].index : -1;
}

ShapeHandle ShapeObjectBezierCurve::handle(int index) const {
  switch (index) {
  case 0:
    if (connections_[0].shape)
      return ShapeHandle{connections_[0].shape->handle(connections_[0].index).x,
                         connections_[0].shape->handle(connections_[0].index).y, 9};
    return ShapeHandle{start_.x(), start_.y(), 9};
  case 1: {
    const ShapeHandle h = handle(0);
    return ShapeHandle{h.x + startControl_.x(), h.y + startControl_.y(), 10};
  }
  case 2: {
    const ShapeHandle h = handle(3);
    return ShapeHandle{h.x + endControl_.x(), h.y + endControl_.y(), 10};
  }
  case 3:
    if (connections_[3].shape)
      return ShapeHandle{connections_[3].shape->handle(connections_[3].index).x,
                         connections_[3].shape->handle(connections_[3].index).y, 9};
    return ShapeHandle{end_.x(), end_.y(), 9};
  default:
    return ShapeHandle();
  }
}

void ShapeObjectBezierCurve::moveHandle(int index, const QPoint &p) {
  if (index < 0 || index > 3)
    return;
  connections_[index] = Connection{nullptr, 0};
  switch (index) {
  case 0: start_ = p; break;
  case 3: end_ = p; break;
  case 1: startControl_ = p - handle(0).point(); break;
  case 2: endControl_ = p - handle(3).point(); break;
  }
  notify();
}

void ShapeObjectBezierCurve::connectHandle(int index, ShapeObject *other, int otherIndex) {
  if (index < 0 || index > 3)
    return;
  connections_[index] = Connection{other, otherIndex};
  notify();
}

void ShapeObjectBezierCurve::forgetShape(ShapeObject *shape) {
  for (int i : {0, 3})
    if (connections_[i].shape == shape)
      connections_[i].shape = nullptr;
}

void ShapeObjectBezierCurve::setCaptionPos(int n) {
  n = std::clamp(n, 1, 50);
  if (n != captionPos_) {
    captionPos_ = n;
    notify();
  }
}

QPoint ShapeObjectBezierCurve::pointAt(double t) const {
  QPoint P[4] = {handle(0).point(), handle(1).point(), handle(2).point(), handle(3).point()};
  for (int pass = 3; pass > 0; --pass)
    for (int j = 0; j < pass; ++j)
      P[j] = QPoint(int((1 - t) * P[j].x() + t * P[j + 1].x()), int((1 - t) * P[j].y() + t * P[j + 1].y()));
  return P[0];
}

bool ShapeObjectBezierCurve::contains(const QPoint &point) const {
  for (int k = 0; k < 50; ++k) {
    const QPoint p = pointAt(k / 50.0);
    if (point.x() >= p.x() - 10 && point.x() <= p.x() + 9 && point.y() >= p.y() - 10 && point.y() <= p.y() + 9)
      return true;
  }
  return false;
}

void ShapeObjectBezierCurve::paint(QPainter *p) const {
  p->save();
  p->setPen(pen_);
  p->setBrush(brush_);
  QPoint previous = handle(0).point();
  QPoint caption = previous;
  for (int i = 1; i <= 50; ++i) {
    const QPoint q = pointAt(i / 50.0);
    p->drawLine(previous, q);
    previous = q;
    if (i == captionPos_)
      caption = q;
  }
  if (width_ > 0 && height_ > 0)
    paintPolygon(p, ShapeDiamond::outline(x_, y_, width_, height_));
  arrowHead(p, handle(2).point(), handle(3).point(), pen_.color(), false);
  const QRect bounds = p->fontMetrics().boundingRect(QRect(0, 0, 200, 200), Qt::AlignLeft | Qt::AlignTop, text_);
  const QRect box(caption.x() - bounds.width() / 2, caption.y() - bounds.height() / 2, bounds.width(),
                  bounds.height());
  p->fillRect(box, QToolTip::palette().color(QPalette::Active, QPalette::ToolTipBase));
  p->setPen(Qt::lightGray);
  p->setBrush(Qt::NoBrush);
  p->drawRect(box);
  p->setPen(Qt::black);
  p->drawText(box, Qt::AlignLeft | Qt::AlignTop, text_);
  p->restore();
}

void ShapeObjectBezierCurve::drawHandles(QPainter *p, int mask) const {
  p->save();
  p->setPen(QPen(Qt::green, 0, Qt::DotLine));
  p->drawLine(handle(1).point(), handle(0).point());
  p->drawLine(handle(2).point(), handle(3).point());
  p->restore();
  ShapeObject::drawHandles(p, mask);
}

void ShapeObjectBezierCurve::save(QDomDocument &doc, QDomNode &parent) {
  QDomElement e = doc.createElement(QStringLiteral("bezier"));
  e.setAttribute(QStringLiteral("id"), id_.toString());
  e.setAttribute(QStringLiteral("x"), x_);
  e.setAttribute(QStringLiteral("y"), y_);
  e.setAttribute(QStringLiteral("startx"), handle(0).x);
  e.setAttribute(QStringLiteral("starty"), handle(0).y);
  e.setAttribute(QStringLiteral("endx"), handle(3).x);
  e.setAttribute(QStringLiteral("endy"), handle(3).y);
  e.setAttribute(QStringLiteral("captionpos"), captionPos_);
  e.setAttribute(QStringLiteral("startcontrolx"), handle(1).x);
  e.setAttribute(QStringLiteral("startcontroly"), handle(1).y);
  e.setAttribute(QStringLiteral("endcontrolx"), handle(2).x);
  e.setAttribute(QStringLiteral("endcontroly"), handle(2).y);
  parent.appendChild(e);
  for (int i : {0, 3}) {
    if (!connections_[i].shape)
      continue;
    QDomElement c = doc.createElement(QStringLiteral("connect"));
    c.setAttribute(QStringLiteral("source"), id_.toString());
    c.setAttribute(QStringLiteral("sourceindex"), i);
    c.setAttribute(QStringLiteral("target"), connections_[i].shape->id().toString());
    c.setAttribute(QStringLiteral("targetindex"), connections_[i].index);
    parent.appendChild(c);
  }
}
