#pragma once
// The shapes of one diagram, in painting order, and the views showing it.

#include <QList>
#include <QObject>

class ShapeObject;
class ShapeView;

class ShapeCanvas : public QObject {
  Q_OBJECT
public:
  explicit ShapeCanvas(QObject *parent = nullptr);
  ~ShapeCanvas() override;
  void addObject(ShapeObject *shape);
  void removeObject(ShapeObject *shape);
  void addView(ShapeView *view);
  void removeView(ShapeView *view);
  void updateViews();
  void clear();
  const QList<ShapeObject *> &objects() const { return objects_; }
  const QList<ShapeView *> &views() const { return views_; }

private:
  QList<ShapeObject *> objects_;
  QList<ShapeView *> views_;
};
