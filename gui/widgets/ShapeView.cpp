#include "ShapeView.h"

#include "ShapeCanvas.h"
#include "ShapeObject.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <cmath>

ShapeView::ShapeView(ShapeCanvas *canvas, QWidget *parent) : QFrame(parent), canvas_(canvas) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFrameStyle(0);
  setFocusPolicy(Qt::ClickFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  if (canvas_)
    canvas_->addView(this);
}

ShapeView::~ShapeView() {
  if (canvas_)
    canvas_->removeView(this);
}

double ShapeView::anchorDirection(int i) {
  const int r = i % 4;
  switch (r) {
  case 0: return 1.57079632675;
  case 1: return 3.1415926535;
  case 2: return 4.71238898025;
  case 3: return 6.283185307;
  default: return 0;
  }
}

void ShapeView::setSelectedShape(ShapeObject *shape) {
  if (shape == selected_)
    return;
  selected_ = shape;
  update();
  emit shapeSelected(shape);
}

void ShapeView::forgetShape(ShapeObject *shape) {
  if (selected_ == shape)
    selected_ = nullptr;
  if (pressed_ == shape) {
    pressed_ = nullptr;
    pressedHandle_ = -1;
  }
  if (newCurve_ == shape)
    newCurve_ = nullptr;
  if (source_ == shape)
    source_ = nullptr;
  if (target_ == shape) {
    target_ = nullptr;
    targetHandle_ = -1;
  }
}

void ShapeView::resetShapes() {
  selected_ = pressed_ = source_ = target_ = nullptr;
  newCurve_ = nullptr;
}

std::pair<ShapeObject *, int> ShapeView::findHandleAt(const QPoint &p, int mask) const {
  if (!canvas_)
    return {nullptr, -1};
  const QList<ShapeObject *> &objects = canvas_->objects();
  for (int k = int(objects.size()) - 1; k >= 0; --k) {
    ShapeObject *s = objects.at(k);
    if (s->rtti() == 1026)
      continue;
    for (int i = 0; i < s->handleCount(); ++i) {
      const ShapeHandle h = s->handle(i);
      if (!(mask & (1 << (h.kind & 0xff))))
        continue;
      if (p.x() >= h.x - 5 && p.x() <= h.x + 5 && p.y() >= h.y - 5 && p.y() <= h.y + 5)
        return {s, i};
    }
  }
  return {nullptr, -1};
}

void ShapeView::paintEvent(QPaintEvent *) {
  QPixmap buffer(size());
  buffer.fill(palette().color(QPalette::Base));
  {
    QPainter p(&buffer);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (canvas_) {
      for (ShapeObject *s : canvas_->objects())
        if (auto *curve = qobject_cast<ShapeObjectBezierCurve *>(s)) {
          QPen pen = curve->pen();
          pen.setColor(curve->isStartConnected() && curve->isEndConnected() ? Qt::black : Qt::red);
          curve->setPenQuietly(pen);
        }
      for (ShapeObject *s : canvas_->objects()) {
        s->paint(&p);
        if (showAnchors_)
          s->drawHandles(&p, 1 << ShapeObject::Anchor);
      }
      if (selected_)
        selected_->drawHandles(&p, -1);
    }
  }
  QPainter w(this);
  const int f = frameWidth();
  w.drawPixmap(f, f, buffer, f, f, width(), height());
}

void ShapeView::mousePressEvent(QMouseEvent *event) {
  setFocus();
  const QPoint p = event->position().toPoint();
  pressPosition_ = p;
  dragging_ = false;
  const auto [shape, index] = findHandleAt(p, -1);
  pressed_ = shape;
  pressedHandle_ = index;
  if (shape) {
    setSelectedShape(shape);
    return;
  }
  if (canvas_) {
    const QList<ShapeObject *> &objects = canvas_->objects();
    for (int k = int(objects.size()) - 1; k >= 0; --k) {
      ShapeObject *s = objects.at(k);
      if (s->rtti() == 1026 || !s->contains(p))
        continue;
      setSelectedShape(s);
      if (s->isMovable()) {
        pressed_ = s;
        pressedHandle_ = -1;
        dragReference_ = p;
      }
      return;
    }
  }
  setSelectedShape(nullptr);
}

void ShapeView::mouseMoveEvent(QMouseEvent *event) {
  lastMouse_ = event->position().toPoint();
  dragStep(lastMouse_);
}

void ShapeView::mouseReleaseEvent(QMouseEvent *event) {
  dragStep(event->position().toPoint());
  newCurve_ = nullptr;
  pressed_ = nullptr;
  target_ = nullptr;
  dragging_ = false;
}

void ShapeView::keyPressEvent(QKeyEvent *event) {
  switch (event->key()) {
  case Qt::Key_Tab:
    showAnchors_ = !showAnchors_;
    update();
    break;
  case Qt::Key_Left:
    if (selected_)
      selected_->stepDown();
    break;
  case Qt::Key_Right:
    if (selected_)
      selected_->stepUp();
    break;
  default:
    event->ignore();
    return;
  }
  if (dragging_)
    dragStep(lastMouse_);
}

bool ShapeView::focusNextPrevChild(bool) { return false; }
void ShapeView::dragStep(const QPoint &p) {
  if (pressed_) {
    const QPoint d = p - pressPosition_;
    if (std::abs(d.x()) + std::abs(d.y()) <= 10 && !dragging_)
      return;
  } else if (!dragging_) {
    return;
  }
  if (!pressed_)
    return;
  dragging_ = true;
  const ShapeHandle pressedHandle = pressedHandle_ >= 0 ? pressed_->handle(pressedHandle_) : ShapeHandle();
  if (pressedHandle_ >= 0 && (pressedHandle.kind & 0xff) == ShapeObject::Anchor) {
    if (!newCurve_) {
      newCurve_ = new ShapeObjectBezierCurve(canvas_);
      newCurve_->setMovable(false);
      newCurve_->connectHandle(0, pressed_, pressedHandle_);
      newCurve_->moveHandle(3, p);
      source_ = pressed_;
    }
    newCurve_->moveHandle(3, p);
    setSelectedShape(newCurve_);
    const auto [shape, index] = findHandleAt(p, 1 << ShapeObject::Anchor);
    target_ = shape;
    targetHandle_ = index;
    if (!shape || shape == newCurve_) {
      newCurve_->moveHandle(3, p);
      newCurve_->setText(QString());
      target_ = nullptr;
      targetHandle_ = -1;
    } else {
      newCurve_->connectHandle(3, shape, index);
    }
    // Control points keep the connections: they are offsets from the ends.
    const QPoint S = newCurve_->handle(0).point(), E = newCurve_->handle(3).point();
    const int L = int(std::hypot(double(E.x() - S.x()), double(E.y() - S.y())) / 5 + 20);
    const double a = anchorDirection(pressedHandle_);
    const double b = target_ ? anchorDirection(targetHandle_) : std::atan2(double(E.y() - S.y()), double(E.x() - S.x()));
    ShapeObject *startShape = newCurve_->connectedShape(0);
    const int startIndex = newCurve_->connectedIndex(0);
    ShapeObject *endShape = newCurve_->connectedShape(3);
    const int endIndex = newCurve_->connectedIndex(3);
    newCurve_->moveHandle(1, QPoint(int(S.x() - std::cos(a) * L), int(S.y() - std::sin(a) * L)));
    newCurve_->moveHandle(2, QPoint(int(E.x() - std::cos(b) * L), int(E.y() - std::sin(b) * L)));
    newCurve_->connectHandle(0, startShape, startIndex);
    if (endShape)
      newCurve_->connectHandle(3, endShape, endIndex);
    update();
    return;
  }
  if (pressedHandle_ >= 0) {
    pressed_->moveHandle(pressedHandle_, p);
    auto *curve = qobject_cast<ShapeObjectBezierCurve *>(pressed_);
    if (curve && (pressed_->handle(pressedHandle_).kind & 0xff) == ShapeObject::EndPoint) {
      const auto [shape, index] = findHandleAt(p, 1 << ShapeObject::Anchor);
      curve->connectHandle(pressedHandle_, shape, shape ? index : -1);
      if (pressedHandle_ == 3 && !shape)
        curve->setText(QString());
      else if (shape) {
        const QPoint S = curve->handle(0).point(), E = curve->handle(3).point();
        const int L = int(std::hypot(double(E.x() - S.x()), double(E.y() - S.y())) / 5 + 20);
        const double a = anchorDirection(index);
        if (pressedHandle_ == 3)
          curve->moveHandle(2, QPoint(int(E.x() - std::cos(a) * L), int(E.y() - std::sin(a) * L)));
        else
          curve->moveHandle(1, QPoint(int(S.x() - std::cos(a) * L), int(S.y() - std::sin(a) * L)));
        curve->connectHandle(pressedHandle_, shape, index);
      }
    }
    update();
    return;
  }
  const QPoint d = p - dragReference_;
  pressed_->setX(pressed_->x() + d.x());
  pressed_->setY(pressed_->y() + d.y());
  dragReference_ = p;
  update();
}
