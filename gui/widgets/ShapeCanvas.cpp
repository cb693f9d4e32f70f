#include "ShapeCanvas.h"

#include "ShapeObject.h"
#include "ShapeView.h"

ShapeCanvas::ShapeCanvas(QObject *parent) : QObject(parent) {}

ShapeCanvas::~ShapeCanvas() {
  for (ShapeObject *s : objects_)
    s->detachCanvas();
  for (ShapeView *v : views_)
    v->resetShapes();
}

void ShapeCanvas::addObject(ShapeObject *shape) {
  if (!objects_.contains(shape))
    objects_.append(shape);
}

void ShapeCanvas::removeObject(ShapeObject *shape) {
  const QList<ShapeObject *> all = objects_;
  for (ShapeObject *s : all)
    s->forgetShape(shape);
  objects_.removeAll(shape);
  // No view keeps a pointer to a shape that is gone.
  for (ShapeView *v : views_)
    v->forgetShape(shape);
  updateViews();
}

void ShapeCanvas::addView(ShapeView *view) { views_.append(view); }
void ShapeCanvas::removeView(ShapeView *view) { views_.removeAll(view); }

void ShapeCanvas::updateViews() {
  for (ShapeView *v : views_)
    v->update();
}

void ShapeCanvas::clear() {
  while (!objects_.isEmpty()) {
    ShapeObject *s = objects_.takeLast();
    // Children go with their parent; skip a shape already taken with one.
    if (!s->parentShape())
      delete s;
    else
      s->detachCanvas();
  }
  objects_.clear();
  for (ShapeView *v : views_)
    v->resetShapes();
}
