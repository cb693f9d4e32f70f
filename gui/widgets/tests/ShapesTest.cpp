// Shapes, their canvas and views: handles, geometry, dragging and drawing
// connections with the mouse, and the saved XML.

#include "ShapeCanvas.h"
#include "ShapeObject.h"
#include "ShapeView.h"
#include "TestApplication.h"

#include <QDomDocument>
#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

struct ShapesTest : ::testing::Test {
  void SetUp() override { testApplication(); }
};

// Counts repaints requested of a view.
class CountingView : public ShapeView {
public:
  using ShapeView::ShapeView;
  int paints = 0;

protected:
  void paintEvent(QPaintEvent *e) override {
    ++paints;
    ShapeView::paintEvent(e);
  }
};

TEST_F(ShapesTest, HandlesAndOutlines) {
  ShapeRectangle r(10, 20, 100, 50, nullptr);
  ShapeDiamond d(10, 20, 100, 50, nullptr);
  EXPECT_EQ(r.handle(4).point(), QPoint(60, 20));
  EXPECT_EQ(r.handle(4).kind, ShapeObject::Anchor);
  EXPECT_EQ(d.handle(4).point(), QPoint(60, 20));
  EXPECT_EQ(d.handle(4).kind, ShapeObject::TopMiddle);
  EXPECT_EQ(r.handle(3).point(), QPoint(110, 70));
  EXPECT_EQ(r.handle(9).kind, ShapeObject::NoHandle);

  ShapeStar square(0, 0, 100, 100, 5, nullptr);
  const QPolygon v = square.vertices();
  ASSERT_EQ(v.size(), 10);
  EXPECT_EQ(v[0], QPoint(50, 0));
  EXPECT_EQ(v[1], QPoint(50 + int(0.3 * 50 * std::sin(M_PI / 5)), 50 - int(0.3 * 50 * std::cos(M_PI / 5))));
  EXPECT_EQ(v[1], QPoint(58, 38));
  ShapeStar wide(0, 0, 200, 100, 5, nullptr);
  EXPECT_EQ(wide.vertices()[0], QPoint(100, 0));
  EXPECT_EQ(wide.vertices()[2], QPoint(195, 35));

  ShapeCross cross(0, 0, 90, 60, nullptr);
  EXPECT_EQ(cross.armWidth(), 30);
  EXPECT_EQ(cross.handle(8).point(), QPoint(30, 0));
  cross.moveHandle(8, QPoint(40, 5));
  EXPECT_EQ(cross.armWidth(), 10);
  cross.moveHandle(8, QPoint(400, 5));
  EXPECT_EQ(cross.armWidth(), 90 - 45 * 2) << "clamped to half the width";

  // A page narrower than 40 pixels draws without a grid (and without a
  // division by zero).
  ShapePage page(0, 0, 30, 30, nullptr);
  EXPECT_EQ(page.gridSpacing(), 0);
  QImage image(60, 60, QImage::Format_RGB32);
  QPainter p(&image);
  page.paint(&p);
}

TEST_F(ShapesTest, CurveCaptionFillAndConnections) {
  ShapeCanvas canvas;
  CountingView view(&canvas);
  view.resize(300, 200);
  view.show();
  QApplication::processEvents();
  auto *curve = new ShapeObjectBezierCurve(&canvas);
  for (int n : {0, -5, 1}) {
    curve->setCaptionPos(n);
    EXPECT_EQ(curve->captionPos(), 1);
  }
  curve->setCaptionPos(80);
  EXPECT_EQ(curve->captionPos(), 50);
  QApplication::processEvents();
  const int before = view.paints;
  curve->setCaptionPos(50);
  QApplication::processEvents();
  EXPECT_EQ(view.paints, before) << "the same position repaints nothing";

  auto *rect = new ShapeRectangle(10, 20, 100, 50, &canvas);
  rect->setFillColor(QColor(255, 255, 153));
  EXPECT_EQ(rect->brush().color(), QColor(255, 255, 153));
  QApplication::processEvents();
  const int afterFill = view.paints;
  rect->setFillColor(QColor(255, 255, 153));
  QApplication::processEvents();
  EXPECT_EQ(view.paints, afterFill);

  curve->moveHandle(0, QPoint(5, 5));
  curve->connectHandle(0, rect, 4);
  EXPECT_EQ(curve->handle(0).point(), QPoint(60, 20));
  rect->setX(30);
  EXPECT_EQ(curve->handle(0).point(), QPoint(80, 20)) << "the start follows the handle";
  view.setSelectedShape(rect);
  delete rect;
  EXPECT_EQ(curve->handle(0).point(), QPoint(5, 5)) << "back to its own start point";
  EXPECT_EQ(view.selectedShape(), nullptr) << "the view forgets a deleted shape";
  QApplication::processEvents(); // paints without touching the deleted shape
  canvas.clear();
}

TEST_F(ShapesTest, DragMovesPastTheThresholdAndFollows) {
  ShapeCanvas canvas;
  ShapeView view(&canvas);
  ShapeView second(&canvas);
  view.resize(400, 300);
  view.show();
  auto *rect = new ShapeRectangle(20, 20, 100, 50, &canvas);
  QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(50, 40));
  EXPECT_EQ(view.selectedShape(), rect);
  QTest::mouseMove(&view, QPoint(56, 44));
  EXPECT_EQ(rect->pos(), QPoint(20, 20)) << "10 pixels do not move";
  QTest::mouseMove(&view, QPoint(57, 44));
  EXPECT_EQ(rect->pos(), QPoint(27, 24)) << "11 do, from the press point on";
  QTest::mouseMove(&view, QPoint(150, 140));
  QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(150, 140));
  EXPECT_EQ(rect->pos(), QPoint(120, 120));
  EXPECT_EQ(canvas.views().size(), 2);
  canvas.clear();
}

TEST_F(ShapesTest, DrawingAConnectionBetweenAnchors) {
  ShapeCanvas canvas;
  ShapeView view(&canvas);
  view.resize(500, 300);
  view.show();
  auto *a = new ShapeRectangle(20, 40, 100, 50, &canvas);
  auto *b = new ShapeRectangle(250, 150, 100, 50, &canvas);
  QTest::mousePress(&view, Qt::LeftButton, {}, a->handle(4).point());
  QTest::mouseMove(&view, QPoint(150, 100));
  QTest::mouseMove(&view, b->handle(4).point() + QPoint(2, 1));
  QTest::mouseRelease(&view, Qt::LeftButton, {}, b->handle(4).point() + QPoint(2, 1));
  ASSERT_EQ(canvas.objects().size(), 3);
  auto *curve = qobject_cast<ShapeObjectBezierCurve *>(canvas.objects().last());
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->connectedShape(0), a);
  EXPECT_EQ(curve->connectedShape(3), b);
  EXPECT_EQ(curve->handle(3).point(), QPoint(300, 150)) << "the end snaps to the anchor";
  EXPECT_FALSE(curve->isMovable());
  // Both anchors are top-middle: the curve leaves and enters upwards.
  EXPECT_LT(curve->handle(1).y, curve->handle(0).y);
  EXPECT_LT(curve->handle(2).y, curve->handle(3).y);

  // A curve released on empty space stays free.
  auto *c = new ShapeRectangle(20, 200, 80, 40, &canvas);
  QTest::mousePress(&view, Qt::LeftButton, {}, c->handle(4).point());
  QTest::mouseMove(&view, QPoint(200, 260));
  QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(200, 260));
  auto *loose = qobject_cast<ShapeObjectBezierCurve *>(canvas.objects().last());
  ASSERT_NE(loose, curve);
  EXPECT_FALSE(loose->isEndConnected());
  EXPECT_EQ(loose->handle(3).point(), QPoint(200, 260));
  // Tab hides the anchors; Right moves the caption of the selected curve.
  QTest::keyClick(&view, Qt::Key_Tab);
  EXPECT_FALSE(view.showAnchors());
  view.setSelectedShape(curve);
  QTest::keyClick(&view, Qt::Key_Right);
  EXPECT_EQ(curve->captionPos(), 26);
  view.grab().save(screensDirectory() + "/shape-view.png");
  canvas.clear();
  EXPECT_TRUE(canvas.objects().isEmpty());
  EXPECT_EQ(view.selectedShape(), nullptr);
}

// Element names and attribute maps in document order.
QStringList describe(const QDomElement &root) {
  QStringList out;
  for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
    QStringList attributes;
    const QDomNamedNodeMap map = e.attributes();
    for (int i = 0; i < map.count(); ++i)
      attributes.append(map.item(i).nodeName() + "=" + map.item(i).nodeValue());
    attributes.sort();
    out.append(e.tagName() + " " + attributes.join(' '));
  }
  return out;
}

TEST_F(ShapesTest, SavedChartEqualsTheGoldenFile) {
  ShapeCanvas canvas;
  auto uuid = [](int n) { return QUuid(QString("{00000000-0000-4000-8000-%1}").arg(n, 12, 10, QChar('0'))); };
  auto *idle = new ShapeOval(40, 60, 120, 60, &canvas);
  idle->setId(uuid(1));
  idle->setStart(1);
  auto *inner = new ShapeOval(60, 70, 30, 20, &canvas);
  inner->setId(uuid(2));
  auto *other = new ShapeRectangle(0, 0, 10, 10, &canvas);
  other->setId(uuid(3));
  idle->addChild(inner);
  idle->addChild(other);
  auto *running = new ShapeRectangle(280, 160, 100, 40, &canvas);
  running->setId(uuid(4));
  auto *curve = new ShapeObjectBezierCurve(&canvas);
  curve->setId(uuid(10));
  // From the state's top-right corner to the top-middle anchor of the box,
  // the control points 53 pixels above each end.
  curve->connectHandle(0, idle, 2);
  curve->connectHandle(3, running, 4);
  curve->moveHandle(1, QPoint(160, 7));
  curve->moveHandle(2, QPoint(330, 107));
  QDomDocument doc;
  QDomElement root = doc.createElement("chart");
  doc.appendChild(root);
  idle->save(doc, root);
  inner->save(doc, root);
  other->save(doc, root); // a rectangle writes nothing
  curve->save(doc, root);

  QFile golden(QStringLiteral(MORVALEN_TEST_DATA "/data/statechart.xml"));
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
  QDomDocument expected;
  ASSERT_TRUE(expected.setContent(&golden));
  EXPECT_EQ(describe(root), describe(expected.documentElement())) << doc.toString().toStdString();
  EXPECT_EQ(idle->pen().color(), QColor(0x00, 0xc0, 0x00));
  canvas.clear();
}

} // namespace

namespace {
TEST(ShapeScreens, StateChartOnAPage) {
  testApplication();
  ShapeCanvas canvas;
  ShapeView view(&canvas);
  view.resize(560, 360);
  new ShapePage(10, 10, 520, 320, &canvas);
  auto *idle = new ShapeOval(40, 60, 120, 60, &canvas);
  idle->setStart(1);
  idle->setShadowColor(QColor(200, 200, 200));
  auto *run = new ShapeRectangle(330, 50, 140, 60, &canvas);
  run->setFillColor(QColor(204, 255, 204));
  run->setShadowColor(QColor(200, 200, 200));
  auto *fault = new ShapeDiamond(330, 220, 140, 80, &canvas);
  fault->setFillColor(QColor(255, 204, 153));
  auto *star = new ShapeStar(60, 210, 80, 80, 5, &canvas);
  star->setFillColor(QColor(255, 255, 153));
  auto *go = new ShapeObjectBezierCurve(&canvas);
  go->connectHandle(0, idle, 2);
  go->connectHandle(3, run, 4);
  go->moveHandle(1, QPoint(220, 20));
  go->moveHandle(2, QPoint(400, 10));
  go->setText("go");
  auto *trap = new ShapeObjectBezierCurve(&canvas);
  trap->connectHandle(0, run, 6);
  trap->moveHandle(3, QPoint(400, 215));
  trap->setText("HardFault");
  view.setSelectedShape(go);
  view.show();
  QApplication::processEvents();
  ASSERT_TRUE(view.grab().save(screensDirectory() + "/shape-state-chart.png"));
  canvas.clear();
}
} // namespace
