#include "DisclosurePanel.h"
#include "TestApplication.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

TEST(DisclosurePanel, ClickingTheHeaderRevealsTheContents) {
  testApplication();
  QWidget window;
  auto *panel = new DisclosurePanel("Fin&d options:", &window);
  panel->resize(300, 200);
  window.resize(320, 220);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_TRUE(panel->contentFrame()->isHidden());
  EXPECT_TRUE(panel->disclosureWidget()->isConcealed());
  QSignalSpy revealed(panel->disclosureWidget(), &DisclosureWidget::revealed);
  QSignalSpy concealed(panel->disclosureWidget(), &DisclosureWidget::concealed);
  QTest::mouseClick(panel->disclosureWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 5));
  EXPECT_FALSE(panel->contentFrame()->isHidden());
  EXPECT_EQ(revealed.count(), 1);
  QTest::keyClick(&window, Qt::Key_D, Qt::AltModifier);
  EXPECT_TRUE(panel->contentFrame()->isHidden());
  EXPECT_EQ(concealed.count(), 1);
  // Each call emits, even without a change.
  panel->conceal();
  EXPECT_EQ(concealed.count(), 2);
}

TEST(DisclosurePanel, SecondTextTooltipsAndStrip) {
  testApplication();
  DisclosurePanel panel("Registers");
  DisclosureWidget *header = panel.disclosureWidget();
  header->label()->setSecondText("(3 changed)");
  header->setRevealTooltip("Show the registers");
  header->setConcealTooltip("Hide the registers");
  EXPECT_TRUE(header->label()->showsSecondText());
  EXPECT_EQ(header->button()->toolTip(), "Show the registers");
  header->reveal();
  EXPECT_FALSE(header->label()->showsSecondText());
  EXPECT_EQ(header->button()->toolTip(), "Hide the registers");
  panel.setGradient(TolmLinearGradient(8));
  EXPECT_FALSE(panel.sideStrip()->isHidden());
  panel.setGradient(TolmLinearGradient());
  EXPECT_TRUE(panel.sideStrip()->isHidden());
  // A follower added while revealed shows at once; a second add is ignored.
  QWidget follower;
  header->addFollower(&follower);
  header->addFollower(&follower);
  EXPECT_FALSE(follower.isHidden());
  header->conceal();
  EXPECT_TRUE(follower.isHidden());
}

TEST(DisclosureWidget, HoverStyleButtonFollowsThePointer) {
  testApplication();
  QWidget window;
  auto *header = new DisclosureWidget("Options", &window);
  window.show();
  EXPECT_TRUE(header->button()->isHidden());
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QApplication::sendEvent(header, &enter);
  EXPECT_FALSE(header->button()->isHidden());
  QCursor::setPos(window.mapToGlobal(QPoint(-50, -50)));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(header, &leave);
  EXPECT_TRUE(header->button()->isHidden());
  header->setButtonAlwaysVisible(true);
  EXPECT_FALSE(header->button()->isHidden());
}

TEST(TitleLabel, SizeHintAndPainting) {
  testApplication();
  QPixmap icon(16, 14);
  icon.fill(Qt::red);
  TitleLabel label(icon, "&Build", nullptr);
  label.setIconSpacing(4);
  const QFontMetrics fm(label.font());
  EXPECT_EQ(label.sizeHint(), QSize(16 + 4 + 6 + fm.horizontalAdvance("Build") + 2, qMax(14, fm.height())));
  label.setSecondText("(2)");
  EXPECT_EQ(label.sizeHint().width(), 16 + 4 + 6 + fm.horizontalAdvance("Build") + 2 + fm.horizontalAdvance("(2)") + 2);
  label.resize(200, 20);
  label.setGradient(TolmLinearGradient(36));
  label.setLineColor(QColor(0x00FF00));
  const QImage image = label.grab().toImage();
  EXPECT_EQ(image.pixel(1, 10) & 0xFFFFFF, 0xFF0000u);    // the icon at the left
  EXPECT_EQ(image.pixel(195, 2) & 0xFFFFFF, 0xFFD34Au);   // the gradient behind
  EXPECT_EQ(image.pixel(190, 10) & 0xFFFFFF, 0x00FF00u);  // the rule to width - 5
}
