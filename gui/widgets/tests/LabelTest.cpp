#include "TestApplication.h"
#include "TolmLabel.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

TEST(TolmLabel, GradientBehindTextAndSignals) {
  testApplication();
  QWidget window;
  TolmLabel label("Registers", &window);
  label.resize(80, 20);
  label.setGradient(TolmLinearGradient(36));
  EXPECT_EQ(label.grab().toImage().pixel(79, 19) & 0xFFFFFF, 0xFFD34Au);
  label.setFrameStyle(QFrame::Box | QFrame::Plain);
  label.setLineWidth(1);
  EXPECT_EQ(label.grab().toImage().pixel(40, 0) & 0xFFFFFF, label.palette().color(QPalette::Mid).rgb() & 0xFFFFFF);
  QSignalSpy doubles(&label, &TolmLabel::doubleClicked);
  QTest::mouseDClick(&label, Qt::LeftButton);
  EXPECT_EQ(doubles.count(), 1);
}

TEST(TextIconLabel, SizeHintAndIgnoredIndices) {
  testApplication();
  TextIconLabel label;
  QPixmap icon(16, 12);
  icon.fill(Qt::red);
  label.setPixmap(0, icon);
  label.setText(0, "r0");
  label.setPixmap(1, icon);
  label.setText(1, "sp");
  label.setBold(1, true);
  label.setIconSpacing(3);
  label.setText(20, "ignored");
  QFont bold = label.font();
  bold.setWeight(QFont::Bold);
  const QFontMetrics fm(label.font()), bm(bold);
  const int expected = 2 + 4 + 16 + fm.horizontalAdvance("r0") + 2 + 16 + 3 + bm.horizontalAdvance("sp") + 2;
  EXPECT_EQ(label.sizeHint().width(), expected);
  EXPECT_EQ(label.sizeHint().height(), qMax(12, fm.height()));
  label.setVerticalMargin(2);
  EXPECT_EQ(label.sizeHint().height(), qMax(12, fm.height()) + 4);
}

TEST(LinkButtons, SizesAndColours) {
  testApplication();
  QWidget window;
  PlainLinkButton plain(&window, "Open the project", "secondary");
  const QFontMetrics fm(plain.font());
  const int h = fm.lineSpacing() > 15 ? fm.lineSpacing() + 2 : 18;
  EXPECT_EQ(plain.sizeHint(), QSize(fm.horizontalAdvance("Open the project"), h));
  EXPECT_TRUE(plain.autoRaise());
  EXPECT_EQ(plain.cursor().shape(), Qt::PointingHandCursor);
  QPixmap icon(16, 16);
  icon.fill(Qt::green);
  LinkButton link(&window, "A rather long link text", "", 1.0, icon);
  EXPECT_EQ(link.sizeHint().width(), 16 + qMin(fm.horizontalAdvance("A rather long link text"), 50) + 15);
  plain.resize(plain.sizeHint());
  const QImage image = plain.grab().toImage();
  bool navy = false;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      navy |= (image.pixel(x, y) & 0xFFFFFF) == 0x000080u;
  EXPECT_TRUE(navy);
}

TEST(PixmapLabel, ClicksAndHighlights) {
  testApplication();
  QWidget window;
  PixmapLabel label(&window);
  label.setText("Datasheet");
  label.setLink("https://example.invalid/datasheet");
  label.resize(120, 20);
  QSignalSpy clicked(&label, &PixmapLabel::linkClicked);
  QSignalSpy highlighted(&label, &PixmapLabel::linkHighlighted);
  QTest::mouseClick(&label, Qt::RightButton);
  EXPECT_EQ(clicked.count(), 0);
  QTest::mouseClick(&label, Qt::LeftButton);
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(clicked.at(0).at(0).toString(), "https://example.invalid/datasheet");
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(&label, &enter);
  EXPECT_TRUE(label.isHovered());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&label, &leave);
  EXPECT_FALSE(label.isHovered());
  ASSERT_EQ(highlighted.count(), 2);
  EXPECT_EQ(highlighted.at(1).at(0).toString(), "");
  EXPECT_EQ(label.sizeHint().width(), 4 + QFontMetrics(label.font()).horizontalAdvance("Datasheet"));
}
