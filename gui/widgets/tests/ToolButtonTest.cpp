#include "PaintHelpers.h"
#include "TestApplication.h"
#include "TolmToolButton.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {
struct Counts {
  int clicked = 0, shift = 0;
};

struct Fixture {
  QWidget window;
  TolmToolButton *button;
  Counts counts;
  Fixture() {
    window.resize(100, 60);
    button = new TolmToolButton(&window);
    button->setGeometry(10, 10, 30, 24);
    QObject::connect(button, &QToolButton::clicked, [this] { ++counts.clicked; });
    QObject::connect(button, &TolmToolButton::shiftClicked, [this] { ++counts.shift; });
    window.show();
  }
};
}  // namespace

TEST(TolmToolButton, ModifierClicksEmitShiftClickedOnly) {
  testApplication();
  struct Case {
    const char *what;
    Qt::KeyboardModifiers pressMods, releaseMods;
    QPoint release;
    int clicked, shift;
  } cases[] = {
      {"plain click", Qt::NoModifier, Qt::NoModifier, QPoint(15, 12), 1, 0},
      {"shift click", Qt::ShiftModifier, Qt::ShiftModifier, QPoint(15, 12), 0, 1},
      {"control click", Qt::ControlModifier, Qt::ControlModifier, QPoint(15, 12), 0, 1},
      {"shift press, release outside", Qt::ShiftModifier, Qt::ShiftModifier, QPoint(-20, -20), 0, 0},
      {"shift press, plain release", Qt::ShiftModifier, Qt::NoModifier, QPoint(15, 12), 0, 0},
      {"plain press, shift release", Qt::NoModifier, Qt::ShiftModifier, QPoint(15, 12), 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    QTest::mousePress(f.button, Qt::LeftButton, c.pressMods, QPoint(15, 12));
    EXPECT_EQ(f.button->isDown(), c.pressMods == Qt::NoModifier);
    QTest::mouseRelease(f.button, Qt::LeftButton, c.releaseMods, c.release);
    EXPECT_EQ(f.counts.clicked, c.clicked);
    EXPECT_EQ(f.counts.shift, c.shift);
    EXPECT_FALSE(f.button->isDown() && c.releaseMods != Qt::NoModifier);
  }
}

TEST(TolmToolButton, RightPressSwitchesAToggleButtonOn) {
  testApplication();
  Fixture f;
  f.button->setCheckable(true);
  QTest::mousePress(f.button, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseRelease(f.button, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_TRUE(f.button->isChecked());
  QTest::mousePress(f.button, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseRelease(f.button, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_TRUE(f.button->isChecked());
  EXPECT_EQ(f.counts.clicked, 0);
  // A plain button ignores the right press.
  Fixture g;
  QTest::mousePress(g.button, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_FALSE(g.button->isChecked());
}

TEST(TolmToolButton, TextButtonsBuildTheirPicturesFromTheGradients) {
  testApplication();
  QWidget window;
  QFont font;
  font.setPixelSize(11);
  TolmToolButton button(TolmLinearGradient(13 | 0xF00), TolmLinearGradient(2 | 0xF00), "Build", &window, font);
  EXPECT_EQ(button.objectName(), "tool-no-background");
  EXPECT_TRUE(button.autoRaise());
  EXPECT_FALSE(button.iconsDirty());
  EXPECT_TRUE(button.toolTip().isEmpty());
  const QSize expected = gradientTextPixmap(TolmLinearGradient(13 | 0xF00), "Build", font, 5, 0).size();
  EXPECT_EQ(button.iconSize(), expected);
  const QImage normal = button.icon().pixmap(expected, QIcon::Normal, QIcon::Off).toImage();
  const QImage hover = button.icon().pixmap(expected, QIcon::Active, QIcon::Off).toImage();
  EXPECT_EQ(normal.pixel(2, 0) & 0xFFFFFF, 0x4F4F4Fu);  // the grey fill's edge
  EXPECT_EQ(hover.pixel(2, 0) & 0xFFFFFF, 0xAD4D0Du);   // the orange fill's edge

  // An equal gradient changes nothing; a different one marks the pictures
  // dirty but the face stays until a rebuild.
  const qint64 before = button.icon().cacheKey();
  button.setHoverGradient(TolmLinearGradient(2 | 0xF00));
  EXPECT_FALSE(button.iconsDirty());
  button.setHoverGradient(TolmLinearGradient(5 | 0xF00));
  EXPECT_TRUE(button.iconsDirty());
  EXPECT_EQ(button.icon().cacheKey(), before);
  button.setGradients(TolmLinearGradient(13 | 0xF00), TolmLinearGradient(5 | 0xF00));
  EXPECT_FALSE(button.iconsDirty());
  EXPECT_NE(button.icon().cacheKey(), before);
  // A text change rebuilds: the hover gradient has a fill.
  const qint64 rebuilt = button.icon().cacheKey();
  button.setTextLabel("Rebuild");
  EXPECT_NE(button.icon().cacheKey(), rebuilt);
  EXPECT_GT(button.iconSize().width(), expected.width());

  // A plain button's label change leaves its icon set alone.
  TolmToolButton plain(&window);
  const qint64 plainKey = plain.icon().cacheKey();
  plain.setTextLabel("Other");
  EXPECT_EQ(plain.icon().cacheKey(), plainKey);
  EXPECT_EQ(plain.toolTip(), "Other");
}

TEST(ClipboardToolButton, ShowsAtMostThreeNonEmptyLines) {
  testApplication();
  ClipboardToolButton button;
  button.setClipText("one\n\ntwo\nthree\nfour\nfive");
  EXPECT_EQ(button.shownLines(), QStringList({"one", "two", "three"}));
  button.setClipText("\n\nonly\n");
  EXPECT_EQ(button.shownLines(), QStringList({"only"}));
}
