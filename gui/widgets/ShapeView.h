#pragma once
// A view of a shape canvas: paints it double-buffered and lets the user
// select and move shapes, drag their handles and draw connection curves
// from one shape's anchor to another's.

#include <QFrame>
#include <utility>

class ShapeCanvas;
class ShapeObject;
class ShapeObjectBezierCurve;

class ShapeView : public QFrame {
  Q_OBJECT
public:
  explicit ShapeView(ShapeCanvas *canvas, QWidget *parent = nullptr);
  ~ShapeView() override;
  ShapeObject *selectedShape() const { return selected_; }
  void setSelectedShape(ShapeObject *shape);
  std::pair<ShapeObject *, int> findHandleAt(const QPoint &point, int kindMask) const;
  bool showAnchors() const { return showAnchors_; }
  // Drops every pointer to a shape that leaves the canvas.
  void forgetShape(ShapeObject *shape);
  // Drops all shape pointers (the canvas was cleared).
  void resetShapes();
  static double anchorDirection(int handleIndex);

signals:
  void shapeSelected(ShapeObject *shape);

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  // Tab toggles the anchors instead of moving the focus.
  bool focusNextPrevChild(bool next) override;

private:
  void dragStep(const QPoint &p);

  ShapeObject *selected_ = nullptr;
  ShapeObject *pressed_ = nullptr;
  int pressedHandle_ = -1;
  bool dragging_ = false;
  bool showAnchors_ = true;
  QPoint lastMouse_, dragReference_, pressPosition_;
  ShapeObjectBezierCurve *newCurve_ = nullptr;
  ShapeObject *source_ = nullptr;
  ShapeObject *target_ = nullptr;
  int targetHandle_ = -1;
  ShapeCanvas *canvas_;
};
