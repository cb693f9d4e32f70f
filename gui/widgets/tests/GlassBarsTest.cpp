#include "GlassBars.h"
#include "TestApplication.h"
#include "TolmLinearGradient.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {
QImage paint(const std::function<void(QPainter &)> &f, int w = 102, int h = 10) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(qRgb(1, 2, 3));
  QPainter p(&image);
  f(p);
  return image;
}
QRgb px(const QImage &i, int x, int y) { return i.pixel(x, y) & 0xFFFFFF; }
// Row 1 of a bar 10 high: the first inner row of each glass fill (t = 0 of 8 rows).
const QRgb blueTop = 0xCEDDF0, greyTop = 0xF0F0F0, greenTop = 0xC5FFC2, redTop = 0xFFC5C2;
}  // namespace

TEST(GlassBars, ProgressBarParts) {
  testApplication();
  struct Case {
    int total, value;
    int lastBlue;  // last blue column, 0 for none
  } cases[] = {{0, 5, 0}, {100, 0, 0}, {1000, 1, 1}, {100, 50, 50}, {100, 100, 100}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.total) + "/" + std::to_string(c.value));
    const QImage image = paint([&](QPainter &p) { paintProgressBar(p, 0, 0, 102, 10, c.total, c.value); });
    EXPECT_EQ(px(image, 0, 0), 0x010203u);  // the corner stays out
    EXPECT_EQ(px(image, 1, 0), 0xA3A3A3u);
    EXPECT_EQ(px(image, 0, 5), 0xA3A3A3u);
    for (int x = 1; x <= 100; ++x)
      ASSERT_EQ(px(image, x, 1), x <= c.lastBlue ? blueTop : greyTop) << "column " << x;
  }
}

TEST(GlassBars, SegmentColoursAndOrder) {
  testApplication();
  const QImage image = paint([](QPainter &p) {
    paintSegmentedBar(p, 0, 0, 102, 10, 100,
                      {{0, 20, Qt::green}, {10, 20, Qt::red}, {50, 10, Qt::darkRed}, {90, 10, Qt::blue}});
  });
  EXPECT_EQ(px(image, 5, 1), greenTop);
  EXPECT_EQ(px(image, 15, 1), redTop);   // the later segment is on top
  EXPECT_EQ(px(image, 55, 1), greyTop);  // dark red is grey glass
  EXPECT_EQ(px(image, 95, 1), blueTop);
  EXPECT_EQ(px(image, 100, 1), blueTop);
  EXPECT_EQ(px(image, 101, 1), 0xA3A3A3u);  // the segment stops inside the frame
}

TEST(TolmProgressBar, TotalsBelowTheProgressShowNothing) {
  testApplication();
  TolmProgressBar bar;
  bar.setProgress(50);
  bar.setTotalSteps(20);
  EXPECT_EQ(bar.totalSteps(), -1);
  bar.setProgress(10, 200);
  EXPECT_EQ(bar.totalSteps(), 200);
  EXPECT_EQ(bar.progress(), 10);
  bar.reset();
  EXPECT_EQ(bar.progress(), -1);
  bar.resize(102, 12);
  EXPECT_EQ(bar.grab().toImage().pixel(5, 1) & 0xFFFFFF, greyTop);
}

TEST(ProgressLabel, BarWidthsAndClamping) {
  testApplication();
  ProgressLabel label;
  label.resize(300, 16);
  label.setTotalSteps(0);
  EXPECT_EQ(label.totalSteps(), 1);
  label.setTotalSteps(10);
  label.setProgress(3);
  // b = min(300 / 3, 150) = 100, inner 98: 3 * 98 / 10 = 29.
  EXPECT_EQ(label.filledWidth(), 29);
  EXPECT_EQ(label.remainingWidth(), 69);
  label.setProgress(25);
  EXPECT_EQ(label.progress(), 10);
  EXPECT_EQ(label.filledWidth(), 98);
  EXPECT_EQ(label.remainingWidth(), 0);
  label.setText("Loading symbols");
  const QImage image = label.grab().toImage();
  EXPECT_EQ(image.pixel(5, 1) & 0xFFFFFF, greenTop);
}
