#include "TolmLinearGradient.h"
#include "TestApplication.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Paints the gradient with draw() over the whole of a w x h image that starts
// out in a colour no fill uses.
QImage painted(const TolmLinearGradient &g, int w, int h, bool horizontal = false) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(qRgb(1, 2, 3));
  QPainter p(&image);
  if (horizontal)
    g.drawHorizontal(p, QRect(0, 0, w, h));
  else
    g.draw(p, QRect(0, 0, w, h));
  return image;
}

QRgb rgb(const QImage &image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

// The row colour of a two-stop interpolation, computed as the row walk
// defines it: t = row / height, channel = a + (b - a) * t, truncated.
QRgb expectedRow(QRgb a, QRgb b, int row, int height) {
  const float t = float(row) / float(height);
  auto ch = [&](int ca, int cb) { return int(ca + (cb - ca) * t); };
  return qRgb(ch(qRed(a), qRed(b)), ch(qGreen(a), qGreen(b)), ch(qBlue(a), qBlue(b))) & 0xFFFFFF;
}

}  // namespace

TEST(TolmLinearGradient, TwoStopFillsGiveTheInterpolatedRowColours) {
  struct Case {
    int fill;
    QRgb top, bottom;
  } cases[] = {{1, 0xF2B1B1, 0xE56A6F}, {8, 0xB7C9EE, 0x769DDA}, {15, 0x5B5B5B, 0x070707},
               {25, 0xA44F79, 0x82375F}, {28, 0xDCEBFC, 0xC1DBFC}, {44, 0x084173, 0x18799C}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.fill);
    const QImage image = painted(TolmLinearGradient(c.fill), 4, 20);
    for (int y = 0; y < 20; ++y)
      EXPECT_EQ(rgb(image, 2, y), expectedRow(c.top, c.bottom, y, 20)) << "row " << y;
    EXPECT_EQ(rgb(image, 0, 0), c.top);               // t = 0 is the first stop exactly
    EXPECT_NE(rgb(image, 0, 19), c.bottom);           // the last row never reaches t = 1
  }
}

TEST(TolmLinearGradient, GlassFillsJumpBetweenCloseStops) {
  // 100 rows: row 40 has t = 0.40 (still the upper half), row 41 t = 0.41.
  struct Case {
    int fill;
    QRgb at0, at40, at41;
  } cases[] = {{52, 0xC5FFC2, 0x8EDC98, 0x22CF1D},
               {53, 0xFFC5C2, 0xF9A083, 0xE41707},
               {54, 0xCEDDF0, 0x92BCED, 0x549CE6},
               {55, 0xF0F0F0, 0xD1D1D1, 0xBDB5BD}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.fill);
    const QImage image = painted(TolmLinearGradient(c.fill), 3, 100);
    EXPECT_EQ(rgb(image, 1, 0), c.at0);
    // t = 0.40 lies between the stop at 0 and the stop at 0.4: within a few
    // steps of the 0.4 colour but computed from float, so compare channels.
    const QRgb r40 = rgb(image, 1, 40);
    EXPECT_NEAR(qRed(r40), qRed(c.at40), 1);
    EXPECT_NEAR(qGreen(r40), qGreen(c.at40), 1);
    EXPECT_NEAR(qBlue(r40), qBlue(c.at40), 1);
    const QRgb r41 = rgb(image, 1, 41);
    EXPECT_NEAR(qRed(r41), qRed(c.at41), 1);
    EXPECT_NEAR(qGreen(r41), qGreen(c.at41), 1);
    EXPECT_NEAR(qBlue(r41), qBlue(c.at41), 1);
    // The jump: rows 40 and 41 differ by much more than rows 39 and 40.
    const QRgb r39 = rgb(image, 1, 39);
    const int small = std::abs(qGreen(r40) - qGreen(r39)) + std::abs(qRed(r40) - qRed(r39)) +
                      std::abs(qBlue(r40) - qBlue(r39));
    const int jump = std::abs(qGreen(r41) - qGreen(r40)) + std::abs(qRed(r41) - qRed(r40)) +
                     std::abs(qBlue(r41) - qBlue(r40));
    EXPECT_GT(jump, 10 * std::max(small, 1));
  }
  // Fill 50 jumps between 0.49 and 0.5: in 100 rows, row 49 is #9CCCEF, row 50 #5AAEE6.
  const QImage sky = painted(TolmLinearGradient(50), 2, 100);
  EXPECT_EQ(rgb(sky, 0, 49), 0x9CCCEFu);
  EXPECT_EQ(rgb(sky, 0, 50), 0x5AAEE6u);
}

TEST(TolmLinearGradient, EmptyAndSingleStopFills) {
  for (int fill : {0, 26, 58}) {
    SCOPED_TRACE(fill);
    TolmLinearGradient g(fill);
    EXPECT_TRUE(g.stops().isEmpty());
    const QImage image = painted(g, 5, 5);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x)
        ASSERT_EQ(rgb(image, x, y), 0x000000u);
  }
  const QImage yellow = painted(TolmLinearGradient(36), 5, 6);
  for (int y = 0; y < 6; ++y)
    EXPECT_EQ(rgb(yellow, 2, y), 0xFFD34Au);
  // Fill 29: white with a frame all round, whatever the flags.
  const QImage framed = painted(TolmLinearGradient(29), 6, 6);
  EXPECT_EQ(rgb(framed, 2, 2), 0xFFFFFFu);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(rgb(framed, i, 0), 0x7DA2CEu);
    EXPECT_EQ(rgb(framed, i, 5), 0x7DA2CEu);
    EXPECT_EQ(rgb(framed, 0, i), 0x7DA2CEu);
    EXPECT_EQ(rgb(framed, 5, i), 0x7DA2CEu);
  }
}

TEST(TolmLinearGradient, EdgeFlagsChooseTheEdgeLines) {
  struct Case {
    int fill;
    bool left, right, top, bottom;
  } cases[] = {{1, false, false, false, false},
               {1 | 0xF00, true, true, true, true},
               {1 | 0x200, false, false, false, true},
               {1 | 0x100, false, false, true, false},
               {1 | 0x400, true, false, false, false},
               {1 | 0x800, false, true, false, false},
               {39 | 0xE00, false, false, true, false},   // fill 39: top only, whatever the flags
               {27, true, true, true, true}};
  const QRgb red = 0xA71D23;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.fill);
    const QImage image = painted(TolmLinearGradient(c.fill), 8, 8);
    const QRgb edge = (c.fill & 0xFF) == 1 ? red : (c.fill & 0xFF) == 39 ? 0xFFDA75 : 0xB8D6FB;
    EXPECT_EQ(rgb(image, 0, 4) == edge, c.left);
    EXPECT_EQ(rgb(image, 7, 4) == edge, c.right);
    EXPECT_EQ(rgb(image, 4, 0) == edge, c.top);
    EXPECT_EQ(rgb(image, 4, 7) == edge, c.bottom);
    EXPECT_NE(rgb(image, 4, 4), edge);
  }
  // Later lines cover earlier ones at the corners: right is drawn last.
  TolmLinearGradient mixed;
  mixed.addStop(Qt::white, 0);
  mixed.setEdgeColors(0x400, Qt::red);
  mixed.setEdgeColors(0x200, Qt::green);
  mixed.setEdgeColors(0x100, Qt::blue);
  mixed.setEdgeColors(0x800, Qt::yellow);
  const QImage corners = painted(mixed, 6, 6);
  EXPECT_EQ(rgb(corners, 0, 5), 0x00FF00u);  // bottom over left
  EXPECT_EQ(rgb(corners, 0, 0), 0x0000FFu);  // top over left
  EXPECT_EQ(rgb(corners, 5, 0), 0xFFFF00u);  // right over top
  EXPECT_EQ(rgb(corners, 5, 5), 0xFFFF00u);  // right over bottom
}

TEST(TolmLinearGradient, SetFillKeepsWhatTheNewRowDoesNotSet) {
  TolmLinearGradient g(1 | 0xF00);
  EXPECT_EQ(g.textColor(), QColor(0xFFFFFF));
  g.setFill(8);
  EXPECT_EQ(g.fill(), 8);
  EXPECT_EQ(g.leftEdge(), QColor(0xA71D23));
  EXPECT_EQ(g.bottomEdge(), QColor(0xA71D23));
  EXPECT_EQ(g.textColor(), QColor(0xFFFFFF));
  EXPECT_EQ(g.stops().value(0.0f), QColor(0xB7C9EE));
  const QImage image = painted(g, 6, 6);
  EXPECT_EQ(rgb(image, 0, 3), 0xA71D23u);
  EXPECT_EQ(rgb(image, 3, 5), 0xA71D23u);
  TolmLinearGradient fresh;
  EXPECT_EQ(fresh.fill(), 0);
  EXPECT_FALSE(fresh.textColor().isValid());
  EXPECT_FALSE(fresh.leftEdge().isValid());
}

TEST(TolmLinearGradient, StopsAreSharedUntilChanged) {
  TolmLinearGradient a(5);
  a.addStop(Qt::red, 1.0f);  // replaces the colour at 1
  EXPECT_EQ(a.stops().size(), 2);
  EXPECT_EQ(a.stops().value(1.0f), QColor(Qt::red));
  TolmLinearGradient b = a;
  EXPECT_TRUE(a == b);
  b.addStop(Qt::blue, 0.5f);
  EXPECT_EQ(a.stops().size(), 2);
  EXPECT_EQ(b.stops().size(), 3);
  EXPECT_FALSE(a == b);
  // Equality ignores edges and the fill number but not the text colour.
  TolmLinearGradient c = a;
  c.setEdgeColors(0xF00, Qt::black);
  EXPECT_TRUE(a == c);
  c.setTextColor(Qt::green);
  EXPECT_FALSE(a == c);
}

TEST(TolmLinearGradient, OneRowIsTheFirstStopAndHorizontalWalksColumns) {
  const QImage row = painted(TolmLinearGradient(8), 5, 1);
  EXPECT_EQ(rgb(row, 3, 0), 0xB7C9EEu);
  const QImage columns = painted(TolmLinearGradient(1 | 0xF00), 10, 3, true);
  for (int x = 0; x < 10; ++x)
    EXPECT_EQ(rgb(columns, x, 1), expectedRow(0xF2B1B1, 0xE56A6F, x, 10));
  EXPECT_NE(rgb(columns, 0, 0), 0xA71D23u);  // no edge lines
  // An empty rectangle: draw still draws the edges, drawHorizontal nothing.
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(qRgb(1, 2, 3));
  {
    QPainter p(&image);
    TolmLinearGradient(1 | 0xF00).drawHorizontal(p, QRect(2, 0, 0, 4));
  }
  EXPECT_EQ(rgb(image, 2, 1), 0x010203u);
}

TEST(TolmLinearGradient, PaletteNames) {
  EXPECT_EQ(TolmLinearGradient::paletteName(1), "Red");
  EXPECT_EQ(TolmLinearGradient::paletteName(12 | 0xF00), "Dark Steel");
  EXPECT_EQ(TolmLinearGradient::paletteName(25), "Dark Maroon");
  EXPECT_EQ(TolmLinearGradient::paletteName(27), "");
  EXPECT_EQ(TolmLinearGradient::fillForName("Dark Teal"), 21);
  EXPECT_EQ(TolmLinearGradient::fillForName("Mauve"), 0);
}

TEST(TolmLinearGradient, RoundedImagesCutTheCorners) {
  testApplication();
  const QImage image = roundedGradientImage(TolmLinearGradient(8 | 0xF00), 10, 8);
  ASSERT_TRUE(image.hasAlphaChannel());
  for (QPoint p : {QPoint(0, 0), QPoint(0, 1), QPoint(1, 0), QPoint(0, 7), QPoint(1, 7), QPoint(0, 6),
                   QPoint(9, 0), QPoint(8, 0), QPoint(9, 1), QPoint(9, 7), QPoint(8, 7), QPoint(9, 6)})
    EXPECT_EQ(qAlpha(image.pixel(p)), 0) << p.x() << "," << p.y();
  for (QPoint p : {QPoint(1, 1), QPoint(1, 6), QPoint(8, 1), QPoint(8, 6)})
    EXPECT_EQ(image.pixel(p), 0xFF28518Eu);
  EXPECT_EQ(qAlpha(image.pixel(4, 4)), 255);
  EXPECT_EQ(image.pixel(2, 0), 0xFF28518Eu);

  QFont font;
  font.setPixelSize(11);
  const QPixmap text = gradientTextPixmap(TolmLinearGradient(2 | 0xF00), "Build", font, 5, 0);
  const QFontMetrics metrics(font);
  EXPECT_EQ(text.width(), metrics.boundingRect("Build").width() + 10);
  EXPECT_EQ(text.height(), metrics.height());
  font.setStyleStrategy(QFont::NoAntialias);
  const QPixmap centred = centredTextGradientPixmap(TolmLinearGradient(9), 40, 16, "A", font);
  EXPECT_EQ(centred.size(), QSize(40, 16));
  // The text is written in the fill's white text colour somewhere in the middle.
  const QImage ci = centred.toImage();
  bool white = false;
  for (int y = 2; y < 14; ++y)
    for (int x = 14; x < 26; ++x)
      white |= (ci.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
  EXPECT_TRUE(white);
}

TEST(TolmLinearGradient, LetterBadgeWidthsAndGlyphs) {
  testApplication();
  const int a = letterGlyphWidth('A'), b = letterGlyphWidth('B'), c = letterGlyphWidth('C');
  EXPECT_GT(a, 0);
  EXPECT_EQ(letterGlyphWidth('a'), 0);
  const QPixmap badge = letterBadgePixmap(TolmLinearGradient(23), "AB C");
  EXPECT_EQ(badge.width(), 8 + (a + 2) + (b + 2) + 4 + (c + 2));
  EXPECT_EQ(badge.height(), 13);
  EXPECT_EQ(letterBadgePixmap(TolmLinearGradient(23), "Ab1C").width(), 8 + (a + 2) + (c + 2));
  // A's top row is ".#." at x = 5: its ink is the fill's white text at (6, 4).
  const QImage image = badge.toImage();
  EXPECT_EQ(image.pixel(6, 4), 0xFFFFFFFFu);
  EXPECT_NE(image.pixel(5, 4), 0xFFFFFFFFu);
  for (int x = 0; x < 26; ++x)
    EXPECT_GE(letterGlyphWidth(QChar('A' + x)), 3);
}
