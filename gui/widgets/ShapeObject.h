#pragma once
// Diagram shapes for state-chart style drawings: boxes, diamonds, ovals
// (states), crosses and stars, lines and Bezier curves (transitions) whose
// ends attach to other shapes' handles. Shapes register with a canvas and
// are drawn by its views; geometry is in integer canvas pixels.

#include <QBrush>
#include <QColor>
#include <QList>
#include <QObject>
#include <QPen>
#include <QPoint>
#include <QUuid>

class QDomDocument;
class QDomNode;
class QPainter;
class ShapeCanvas;

struct ShapeHandle {
  int x = 0, y = 0;
  int kind = 12;
  QPoint point() const { return QPoint(x, y); }
};

class ShapeObject : public QObject {
  Q_OBJECT
public:
  enum HandleKind { TopMiddle = 0, BottomMiddle, LeftMiddle, RightMiddle, TopLeft, TopRight, BottomLeft,
                    BottomRight, Parameter, EndPoint, ControlPoint, Anchor, NoHandle };

  explicit ShapeObject(ShapeCanvas *canvas);
  ~ShapeObject() override;

  virtual void setSize(int width, int height);
  virtual void setMovable(bool on) { movable_ = on; }
  virtual void setUserFlag(bool on) { userFlag_ = on; }
  virtual void save(QDomDocument &document, QDomNode &parent);
  virtual void setX(int x);
  virtual void setY(int y);
  virtual void setPen(const QPen &pen);
  virtual void setBrush(const QBrush &brush);
  virtual QPoint pos() const { return QPoint(x_, y_); }
  virtual void setShadowColor(const QColor &colour);
  virtual void setFillColor(const QColor &colour);
  virtual void setUserValue(double value);
  virtual void setPenColor(const QColor &colour);
  virtual void setPenWidth(int width);
  virtual void setPenStyle(int style);
  virtual int rtti() const { return 1024; }
  virtual bool contains(const QPoint &point) const;
  virtual void drawHandle(QPainter *painter, const ShapeHandle &handle) const;
  virtual void drawHandles(QPainter *painter, int kindMask) const;
  virtual void moveHandle(int, const QPoint &) {}
  virtual void connectHandle(int, ShapeObject *, int) {}
  virtual void paint(QPainter *) const {}
  virtual void addChild(ShapeObject *child);
  virtual int handleCount() const = 0;
  virtual ShapeHandle handle(int index) const = 0;
  virtual void stepDown() {}
  virtual void stepUp() {}
  virtual void forgetShape(ShapeObject *) {}

  ShapeCanvas *canvas() const { return canvas_; }
  QUuid id() const { return id_; }
  // For documents made in code with known identifiers.
  void setId(const QUuid &id) { id_ = id; }
  int x() const { return x_; }
  int y() const { return y_; }
  int width() const { return width_; }
  int height() const { return height_; }
  QPoint centre() const { return QPoint(x_ + width_ / 2, y_ + height_ / 2); }
  QString text() const { return text_; }
  void setText(const QString &text);
  QPen pen() const { return pen_; }
  QBrush brush() const { return brush_; }
  QColor shadowColor() const { return shadowColour_; }
  QColor fillColor() const { return fillColour_; }
  bool isMovable() const { return movable_; }
  ShapeObject *parentShape() const { return parent_; }
  const QList<ShapeObject *> &children() const { return children_; }
  double userValue() const { return userValue_; }
  int userNumber() const { return userNumber_; }
  void setUserNumber(int n) { userNumber_ = n; }
  void notify();
  // Sets the pen without repainting the views (used while painting).
  void setPenQuietly(const QPen &pen) { pen_ = pen; }

protected:
  // Fills the outline moved by (5, 5) in the shadow colour, then draws it.
  void paintPolygon(QPainter *painter, const QPolygon &outline) const;
  void detachCanvas() { canvas_ = nullptr; }
  friend class ShapeCanvas;

  ShapeCanvas *canvas_;
  QUuid id_;
  QList<ShapeObject *> children_;
  bool movable_ = true;
  bool userFlag_ = true;
  double userValue_ = 0;
  QColor shadowColour_, fillColour_;
  QPen pen_;
  QBrush brush_;
  int width_ = 0, height_ = 0;
  QString text_;
  int x_ = 0, y_ = 0;
  ShapeObject *parent_ = nullptr;
  int userNumber_ = 0;
};

class ShapeRectangle : public ShapeObject {
  Q_OBJECT
public:
  explicit ShapeRectangle(ShapeCanvas *canvas);
  ShapeRectangle(int x, int y, int width, int height, ShapeCanvas *canvas);
  int handleCount() const override { return 8; }
  ShapeHandle handle(int index) const override;
  void paint(QPainter *painter) const override;
};

class ShapeDiamond : public ShapeRectangle {
  Q_OBJECT
public:
  using ShapeRectangle::ShapeRectangle;
  ShapeHandle handle(int index) const override;
  void paint(QPainter *painter) const override;
  static QPolygon outline(int x, int y, int w, int h);
};

class ShapeOval : public ShapeObject {
  Q_OBJECT
public:
  explicit ShapeOval(ShapeCanvas *canvas);
  ShapeOval(int x, int y, int width, int height, ShapeCanvas *canvas);
  int handleCount() const override { return 4; }
  ShapeHandle handle(int index) const override;
  void paint(QPainter *painter) const override;
  void save(QDomDocument &document, QDomNode &parent) override;
  void setStart(int flag);
  int start() const { return start_; }

private:
  int start_ = 0;
};

class ShapePage : public ShapeObject {
  Q_OBJECT
public:
  explicit ShapePage(ShapeCanvas *canvas);
  ShapePage(int x, int y, int width, int height, ShapeCanvas *canvas);
  int rtti() const override { return 1026; }
  int handleCount() const override { return 0; }
  ShapeHandle handle(int) const override { return ShapeHandle(); }
  void paint(QPainter *painter) const override;
  // The grid spacing: a fortieth of the width (0 below 40 pixels).
  int gridSpacing() const { return width_ / 40; }
};

class ShapeStar : public ShapeObject {
  Q_OBJECT
public:
  explicit ShapeStar(ShapeCanvas *canvas);
  ShapeStar(int x, int y, int width, int height, int points, ShapeCanvas *canvas);
  // The box's eight handles and the inner-radius handle 8.
  int handleCount() const override { return 9; }
  ShapeHandle handle(int index) const override;
  void moveHandle(int index, const QPoint &point) override;
  void paint(QPainter *painter) const override;
  QPolygon vertices() const;
  double innerRatio() const { return innerRatio_; }

private:
  int points_ = 5;
  double innerRatio_ = 0.3;
};

class ShapeCross : public ShapeObject {
  Q_OBJECT
public:
  explicit ShapeCross(ShapeCanvas *canvas);
  ShapeCross(int x, int y, int width, int height, ShapeCanvas *canvas);
  int handleCount() const override { return 10; }
  ShapeHandle handle(int index) const override;
  void moveHandle(int index, const QPoint &point) override;
  void paint(QPainter *painter) const override;
  QPolygon outline() const;
  double armWidth() const { return armWidth_; }
  double armHeight() const { return armHeight_; }

private:
  double armWidth_ = 0, armHeight_ = 0;
};

class ShapeObjectBezierCurve : public ShapeObject {
  Q_OBJECT
public:
  explicit ShapeObjectBezierCurve(ShapeCanvas *canvas);
  int handleCount() const override { return 4; }
  ShapeHandle handle(int index) const override;
  void moveHandle(int index, const QPoint &point) override;
  void connectHandle(int index, ShapeObject *other, int otherIndex) override;
  void forgetShape(ShapeObject *shape) override;
  bool contains(const QPoint &point) const override;
  void paint(QPainter *painter) const override;
  void drawHandles(QPainter *painter, int kindMask) const override;
  void save(QDomDocument &document, QDomNode &parent) override;
  void stepDown() override { setCaptionPos(captionPos_ - 1); }
  void stepUp() override { setCaptionPos(captionPos_ + 1); }
  void setCaptionPos(int n);
  int captionPos() const { return captionPos_; }
  // The curve point at t by de Casteljau's construction in integers.
  QPoint pointAt(double t) const;
  ShapeObject *connectedShape(int index) const;
  int connectedIndex(int index) const;
  bool isStartConnected() const { return connections_[0].shape != nullptr; }
  bool isEndConnected() const { return connections_[3].shape != nullptr; }

private:
  struct Connection {
    ShapeObject *shape = nullptr;
    int index = -1;
  };
  QPoint start_, end_;
  QPoint startControl_, endControl_;
  Connection connections_[4];
  int captionPos_ = 25;
};
