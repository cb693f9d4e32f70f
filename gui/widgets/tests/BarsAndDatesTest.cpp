// The status bar's minimum display time, the scroll bar's movement signals,
// the path list editor and the date selector's keys.

#include "DateSelector.h"
#include "QPathListEdit.h"
#include "TestApplication.h"
#include "TolmScrollBar.h"
#include "TolmStatusBar.h"

#include <QApplication>
#include <QLabel>
#include <QWheelEvent>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

struct BarsTest : ::testing::Test {
  void SetUp() override { testApplication(); }
};

TEST_F(BarsTest, StatusBarKeepsAnErrorForTheMinimumTime) {
  TolmStatusBar bar;
  bar.setMinimumDisplayTime(150);
  bar.error("Build failed: 2 errors");
  EXPECT_EQ(bar.messageKind(), TolmStatusBar::Error);
  bar.showMessage("Ready");
  EXPECT_EQ(bar.messageText(), "Build failed: 2 errors") << "a plain message does not replace it at once";
  EXPECT_EQ(bar.messageKind(), TolmStatusBar::Error);
  bar.warning("Breakpoint moved");
  EXPECT_EQ(bar.messageKind(), TolmStatusBar::Warning) << "a kinded message replaces at once";
  QTest::qWait(200);
  bar.showMessage("Ready");
  EXPECT_EQ(bar.messageText(), "Ready");
  EXPECT_EQ(bar.messageKind(), TolmStatusBar::Plain);
  bar.find("3 matches");
  EXPECT_EQ(bar.messageKind(), TolmStatusBar::Find);
  bar.removeMessage();
  EXPECT_EQ(bar.messageText(), "");
}

QPoint subControlCentre(TolmScrollBar &bar, QStyle::SubControl control) {
  QStyleOptionSlider option;
  option.initFrom(&bar);
  option.orientation = bar.orientation();
  option.minimum = bar.minimum();
  option.maximum = bar.maximum();
  option.sliderPosition = bar.sliderPosition();
  option.sliderValue = bar.value();
  option.singleStep = bar.singleStep();
  option.pageStep = bar.pageStep();
  option.upsideDown = bar.invertedAppearance();
  if (bar.orientation() == Qt::Horizontal)
    option.state |= QStyle::State_Horizontal;
  return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, control, &bar).center();
}

TEST_F(BarsTest, ScrollBarMovesPastItsRange) {
  TolmScrollBar bar(Qt::Vertical);
  bar.resize(16, 200);
  bar.setRange(0, 10);
  bar.setValue(10);
  bar.show();
  QSignalSpy down(&bar, &TolmScrollBar::moveDown);
  const QPoint arrow = subControlCentre(bar, QStyle::SC_ScrollBarAddLine);
  QTest::mousePress(&bar, Qt::LeftButton, {}, arrow);
  EXPECT_EQ(down.size(), 1) << "at once";
  EXPECT_EQ(bar.repeatTimer()->interval(), 500);
  bar.repeaterTimeout();
  EXPECT_EQ(down.size(), 2);
  EXPECT_EQ(bar.repeatTimer()->interval(), 50) << "then every 50 ms";
  QTest::mouseRelease(&bar, Qt::LeftButton, {}, arrow);
  EXPECT_FALSE(bar.repeatTimer()->isActive());
  EXPECT_EQ(bar.pendingMove(), 0);

  bar.setValue(5);
  QTest::mousePress(&bar, Qt::LeftButton, {}, arrow);
  QTest::mouseRelease(&bar, Qt::LeftButton, {}, arrow);
  EXPECT_EQ(down.size(), 2) << "inside the range the bar scrolls as usual";
  EXPECT_EQ(bar.value(), 6);

  TolmScrollBar none(Qt::Vertical);
  none.resize(16, 200);
  none.setRange(0, 0);
  none.show();
  QSignalSpy downPage(&none, &TolmScrollBar::moveDownPage), upPage(&none, &TolmScrollBar::moveUpPage);
  QTest::mouseClick(&none, Qt::LeftButton, {}, QPoint(8, 150));
  QTest::mouseClick(&none, Qt::LeftButton, {}, QPoint(8, 50));
  EXPECT_EQ(downPage.size(), 1);
  EXPECT_EQ(upPage.size(), 1);
}

// With the wheel disabled the scroll bar leaves a wheel event unaccepted,
// so that the application hands it on to the parent view.
TEST_F(BarsTest, ScrollBarWithTheWheelDisabledLeavesTheWheelToItsParent) {
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "wheel enabled" : "wheel disabled");
    QWidget parent;
    parent.resize(40, 220);
    auto *bar = new TolmScrollBar(Qt::Vertical, &parent);
    bar->setGeometry(0, 0, 16, 200);
    bar->setRange(0, 100);
    bar->setSingleStep(1);
    bar->setValue(50);
    bar->setWheelEnabled(enabled);
    parent.show();
    const QPoint at(8, 100);
    QWheelEvent wheel(QPointF(at), QPointF(bar->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &wheel);
    if (enabled) {
      EXPECT_GT(bar->value(), 50) << "a notch down scrolls the bar";
      EXPECT_TRUE(wheel.isAccepted());
    } else {
      EXPECT_EQ(bar->value(), 50);
      EXPECT_FALSE(wheel.isAccepted()) << "left for the parent view";
    }
  }
}

TEST_F(BarsTest, PathListEditor) {
  QPathListEdit edit;
  edit.setPathList({});
  EXPECT_EQ(edit.textEdit()->toPlainText(), "");
  EXPECT_TRUE(edit.pathList().isEmpty());
  edit.textEdit()->setPlainText("/usr/lib/arm-none-eabi\n\n\n  \n/opt/sdk/include");
  EXPECT_EQ(edit.pathList(), (QStringList{"/usr/lib/arm-none-eabi", "  ", "/opt/sdk/include"}));
  edit.setLabelText("&Search paths:");
  EXPECT_EQ(edit.labelText(), "&Search paths:");
  EXPECT_EQ(edit.label()->buddy(), edit.textEdit());
}

TEST_F(BarsTest, DateSelectorKeys) {
  struct Case {
    QDate from;
    int key;
    Qt::KeyboardModifiers modifiers;
    QDate to;
  };
  const Case cases[] = {
      {QDate(2024, 1, 31), Qt::Key_PageDown, {}, QDate(2024, 2, 29)},
      {QDate(2023, 1, 31), Qt::Key_PageDown, {}, QDate(2023, 2, 28)},
      {QDate(2024, 2, 29), Qt::Key_PageDown, Qt::ControlModifier, QDate(2025, 2, 28)},
      {QDate(2024, 3, 31), Qt::Key_PageUp, {}, QDate(2024, 2, 29)},
      {QDate(2024, 3, 1), Qt::Key_Left, {}, QDate(2024, 2, 29)},
      {QDate(2024, 12, 31), Qt::Key_Right, {}, QDate(2025, 1, 1)},
      {QDate(2024, 3, 5), Qt::Key_Up, {}, QDate(2024, 2, 27)},
      {QDate(2024, 3, 28), Qt::Key_Down, {}, QDate(2024, 4, 4)},
      {QDate(2024, 6, 15), Qt::Key_PageUp, Qt::ControlModifier, QDate(2023, 6, 15)},
  };
  for (const Case &c : cases) {
    DateSelector s(c.from);
    QTest::keyClick(&s, Qt::Key(c.key), c.modifiers);
    EXPECT_EQ(s.selectedDate(), c.to) << c.from.toString(Qt::ISODate).toStdString() << " key " << c.key;
  }
  EXPECT_EQ(DateSelector::monthLength(1900, 2), 28);
  EXPECT_EQ(DateSelector::monthLength(2000, 2), 29);
  EXPECT_EQ(DateSelector::monthLength(2023, 11), 30);
}

TEST_F(BarsTest, DateSelectorFollowsAndScrolls) {
  DateSelector s(QDate(2024, 1, 31));
  s.setLayoutMode(0);
  s.resize(s.minimumSizeHint());
  s.show();
  ASSERT_EQ(s.rows() * s.columns(), 1);
  QTest::keyClick(&s, Qt::Key_Right);
  EXPECT_EQ(s.firstMonth(), QDate(2024, 2, 1)) << "the view follows into the next month";
  QTest::keyClick(&s, Qt::Key_Left);
  EXPECT_EQ(s.firstMonth(), QDate(2024, 1, 1));
  // The right arrow: one month at once, repeating while held.
  QTest::mousePress(&s, Qt::LeftButton, {}, s.rightArrowRect().center());
  EXPECT_EQ(s.firstMonth(), QDate(2024, 2, 1));
  EXPECT_EQ(s.scrollTimer()->interval(), 500);
  s.scroll();
  EXPECT_EQ(s.firstMonth(), QDate(2024, 3, 1));
  EXPECT_EQ(s.scrollTimer()->interval(), 100);
  QTest::mouseRelease(&s, Qt::LeftButton, {}, s.rightArrowRect().center());
  EXPECT_FALSE(s.scrollTimer()->isActive());
  QTest::mouseClick(&s, Qt::LeftButton, {}, s.leftArrowRect().center());
  EXPECT_EQ(s.firstMonth(), QDate(2024, 2, 1));
  // A bigger digit, a bigger calendar, in proportion.
  const QSize small = s.minimumSizeHint();
  const QSize digit = s.digitSize();
  QFont big = s.font();
  big.setPointSize(big.pointSize() * 2);
  s.setFont(big);
  EXPECT_GT(s.digitSize().width(), digit.width());
  EXPECT_EQ(s.minimumSizeHint().width() - 2 * s.frameWidth(), 24 * s.digitSize().width());
  EXPECT_GT(s.minimumSizeHint().height(), small.height());
}

} // namespace

namespace {
TEST(BarScreens, DateSelectorStatusBarAndPathList) {
  testApplication();
  QWidget page;
  page.resize(760, 420);
  auto *dates = new DateSelector(QDate(2026, 12, 27), &page);
  dates->setToday(QDate(2026, 12, 27));
  dates->setLayoutMode(1);
  dates->setFirstMonth(QDate(2026, 11, 1));
  dates->resize(dates->minimumSizeHint());
  dates->move(10, 10);
  auto *paths = new QPathListEdit(&page);
  paths->setLabelText("&Source search paths:");
  paths->setPathList({"/home/dev/blinky/src", "/usr/lib/arm-none-eabi/include", "/opt/cmsis/Device/ST/STM32F4xx/Include"});
  paths->setGeometry(10, dates->height() + 20, 420, 120);
  auto *bar = new TolmStatusBar(&page);
  bar->setGeometry(0, 390, 760, 26);
  bar->error("Build failed: main.c:14: 'factor' undeclared");
  page.show();
  QApplication::processEvents();
  ASSERT_TRUE(page.grab().save(screensDirectory() + "/date-selector-and-bars.png"));
}
} // namespace
