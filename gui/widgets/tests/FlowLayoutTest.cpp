#include "BackoffTimer.h"
#include "FlowLayout.h"
#include "TestApplication.h"

#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
// A fixed-size item.
class Box : public QWidgetItem {
public:
  Box(int w, int h) : QWidgetItem(nullptr), size_(w, h) {}
  QSize sizeHint() const override { return size_; }
  QSize minimumSize() const override { return size_; }
  QSize maximumSize() const override { return size_; }
  bool isEmpty() const override { return false; }
  void setGeometry(const QRect &r) override { geometry_ = r; }
  QRect geometry() const override { return geometry_; }

private:
  QSize size_;
  QRect geometry_;
};
}  // namespace

TEST(FlowLayout, HeightsFollowTheRowBreaks) {
  testApplication();
  // Items 40x10, 30x20, 50x15, 20x10 with spacing 5.
  FlowLayout layout(5);
  auto *a = new Box(40, 10), *b = new Box(30, 20), *c = new Box(50, 15), *d = new Box(20, 10);
  layout.addItem(a);
  layout.addItem(b);
  layout.addItem(c);
  layout.addItem(d);
  EXPECT_EQ(layout.minimumSize(), QSize(50, 20));
  EXPECT_EQ(layout.sizeHint(), QSize(50, 20));
  // Width 200: one row.
  EXPECT_EQ(layout.heightForWidth(200), 20);
  // Width 125 (last column 124): a at 0, b at 45 (ends 75), c would end at
  // 80 + 50 = 130 > 124 -> row 2 at y 25; d at 55, ends 75: height 25 + 15.
  EXPECT_EQ(layout.heightForWidth(125), 40);
  // Width 60 (last column 59): a; b would end 75 -> row at 15, h 20; c ->
  // row at 40, 15; d at 55 ends 75 -> row at 60, 10: height 70.
  EXPECT_EQ(layout.heightForWidth(60), 70);
  EXPECT_EQ(layout.heightForWidth(10), 70);
  layout.setGeometry(QRect(0, 0, 125, 40));
  EXPECT_EQ(a->geometry(), QRect(0, 0, 40, 10));
  EXPECT_EQ(b->geometry(), QRect(45, 0, 30, 20));
  EXPECT_EQ(c->geometry(), QRect(0, 25, 50, 15));  // below the taller b plus spacing
  EXPECT_EQ(d->geometry(), QRect(55, 25, 20, 10));
}

TEST(FlowLayout, EmptyAndCached) {
  testApplication();
  FlowLayout empty(4);
  EXPECT_EQ(empty.heightForWidth(100), 0);
  EXPECT_EQ(empty.heightForWidth(3), 0);
  EXPECT_EQ(empty.minimumSize(), QSize(0, 0));
  EXPECT_TRUE(empty.hasHeightForWidth());
  FlowLayout layout(2);
  layout.addItem(new Box(10, 10));
  const int before = layout.trialPlacements();
  layout.heightForWidth(50);
  layout.heightForWidth(50);
  EXPECT_EQ(layout.trialPlacements(), before + 1);
  layout.heightForWidth(51);
  EXPECT_EQ(layout.trialPlacements(), before + 2);
}

TEST(FlowLayout, WidgetGrowsTallerWhenNarrower) {
  testApplication();
  QWidget panel;
  auto *layout = new FlowLayout(&panel, 0, 4);
  for (int i = 0; i < 6; ++i) {
    auto *w = new QWidget(&panel);
    w->setFixedSize(50, 20);
    layout->addWidget(w);
  }
  EXPECT_EQ(panel.heightForWidth(400), 20);
  EXPECT_EQ(panel.heightForWidth(110), 3 * 20 + 2 * 4);
}

TEST(BackoffTimer, IntervalsGrowToTheMaximumAndTouchResets) {
  testApplication();
  BackoffTimer timer(nullptr, "poll", 100, 2.0, 1000);
  QSignalSpy fired(&timer, &BackoffTimer::timeout);
  timer.touch();  // stopped: nothing
  EXPECT_FALSE(timer.isTimerRunning());
  timer.start();
  std::vector<int> waits{timer.interval()};
  for (int i = 0; i < 6; ++i) {
    timer.onTimeout();
    waits.push_back(timer.interval());
  }
  EXPECT_EQ(waits, (std::vector<int>{100, 200, 400, 800, 1000, 1000, 1000}));
  EXPECT_EQ(fired.count(), 6);
  timer.touch();
  EXPECT_EQ(timer.interval(), 100);
  timer.touch(false);
  EXPECT_EQ(timer.interval(), 1000);
  timer.stop();
  timer.onTimeout();  // a late expiry of a stopped timer does not restart it
  EXPECT_FALSE(timer.isTimerRunning());
  // A factor below 1 never goes under the minimum.
  timer.start(50, 400, false, 0.5);
  std::vector<int> down{timer.interval()};
  for (int i = 0; i < 4; ++i) {
    timer.onTimeout();
    down.push_back(timer.interval());
  }
  EXPECT_EQ(down, (std::vector<int>{400, 200, 100, 50, 50}));
  timer.stop();
}

TEST(BackoffTimer, RealExpiriesFire) {
  testApplication();
  BackoffTimer timer(nullptr, "poll", 5, 2.0, 20);
  QSignalSpy fired(&timer, &BackoffTimer::timeout);
  timer.start();
  EXPECT_TRUE(fired.wait(2000));
  EXPECT_TRUE(fired.wait(2000));
  EXPECT_EQ(timer.interval(), 20);
  timer.stop();
}

TEST(BusyCursor, NestsAndAlwaysComesBack) {
  testApplication();
  ASSERT_EQ(QApplication::overrideCursor(), nullptr);
  {
    BusyCursor outer;
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    try {
      BusyCursor inner;
      EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
      throw 1;
    } catch (int) {
    }
    ASSERT_NE(QApplication::overrideCursor(), nullptr);  // the outer scope still shows it
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // An earlier override cursor is not replaced and comes back afterwards.
  QApplication::setOverrideCursor(Qt::CrossCursor);
  {
    BusyCursor busy;
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
  QApplication::restoreOverrideCursor();
}
