// The status bar's important messages and the progress label's bar.
#include "FrameTestSupport.h"
#include "GlassBars.h"
#include "TolmStatusBar.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(TolmStatusBar, AnErrorStaysUntilTheTimeoutHasPassed)
{
  testApplication();
  TolmStatusBar bar(nullptr, "TolmStatusBar");
  bar.setMinimumDisplayTime(300);
  bar.error("Build failed");
  EXPECT_EQ(bar.messageKind(), TolmStatusBar::Error);
  EXPECT_EQ(bar.messageText(), "Build failed");
  // An ordinary message at once: the error stays.
  bar.showMessage("Ready");
  EXPECT_EQ(bar.messageKind(), TolmStatusBar::Error);
  EXPECT_EQ(bar.messageText(), "Build failed");
  // After the time-out an ordinary message replaces it.
  QTest::qWait(400);
  bar.showMessage("Ready again");
  EXPECT_EQ(bar.messageKind(), TolmStatusBar::Plain);
  // A warning, then an error: the error replaces it at once.
  bar.warning("Low memory");
  EXPECT_EQ(bar.messageKind(), TolmStatusBar::Warning);
  bar.error("Out of memory");
  EXPECT_EQ(bar.messageKind(), TolmStatusBar::Error);
  EXPECT_EQ(bar.messageText(), "Out of memory");
  bar.find("3 matches");
  EXPECT_EQ(bar.messageKind(), TolmStatusBar::Find);
  QSignalSpy menu(&bar, &TolmStatusBar::contextMenuRequested);
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(105, 205));
  QApplication::sendEvent(&bar, &event);
  ASSERT_EQ(menu.count(), 1);
  EXPECT_EQ(menu.at(0).at(0).toPoint(), QPoint(105, 205));
}

TEST(TolmStatusBar, PicturesOfTheMessageKinds)
{
  testApplication();
  QWidget holder;
  TolmStatusBar bar(&holder);
  bar.resize(700, 24);
  bar.addPermanentWidget(new QLabel("Ln 12, Col 4"));
  holder.resize(700, 24);
  holder.show();
  for (auto [kind, name] : {std::pair{0, "error"}, std::pair{1, "warning"}, std::pair{2, "find"}}) {
    if (kind == 0)
      bar.error("error: main.c:12: 'x' undeclared (first use in this function)");
    else if (kind == 1)
      bar.warning("warning: unused variable 'count'");
    else
      bar.find("Found 3 matches of \"count\"");
    QApplication::processEvents();
    QDir().mkpath(QStringLiteral(MORVALEN_BUILD_DIR "/screens"));
    bar.grab().save(QStringLiteral(MORVALEN_BUILD_DIR "/screens/statusbar-%1.png").arg(name));
  }
  EXPECT_EQ(bar.messageKind(), TolmStatusBar::Find);
}

TEST(ProgressLabel, BarWidthsStepsAndNestedStates)
{
  testApplication();
  ProgressLabel label;
  label.resize(600, 20);
  EXPECT_EQ(label.maxBarWidth(), 150);
  label.setTotalSteps(120);
  label.setProgress(60);
  EXPECT_EQ(label.filledWidth(), 74);
  EXPECT_EQ(label.remainingWidth(), 74);

  // A total below 1 is ignored; progress above the total fills the bar.
  label.setTotalSteps(0);
  EXPECT_EQ(label.totalSteps(), 120);
  label.setProgress(500);
  EXPECT_EQ(label.progress(), 120);
  EXPECT_EQ(label.filledWidth(), 148);
  EXPECT_EQ(label.remainingWidth(), 0);

  // A narrow label: a third of its width.
  ProgressLabel narrow;
  narrow.resize(300, 20);
  narrow.setTotalSteps(4);
  narrow.setProgress(1);
  EXPECT_EQ(narrow.filledWidth(), 98 / 4);
  EXPECT_EQ(narrow.remainingWidth(), 98 - 98 / 4);

  label.setTotalSteps(10);
  label.setProgress(3);
  label.setText("Building main.c");
  label.pushState();
  label.setTotalSteps(50);
  label.setProgress(40);
  label.setText("Linking");
  EXPECT_TRUE(label.popState());
  EXPECT_EQ(label.text(), "Building main.c");
  EXPECT_EQ(label.progress(), 3);
  EXPECT_EQ(label.totalSteps(), 10);
  EXPECT_FALSE(label.popState());
  label.incrementProgress();
  label.incrementProgress(2);
  EXPECT_EQ(label.progress(), 6);

  label.setText("Compiling a source file whose name is far too long to be shown in full beside the bar.c");
  label.show();
  QDir().mkpath(QStringLiteral(MORVALEN_BUILD_DIR "/screens"));
  label.grab().save(QStringLiteral(MORVALEN_BUILD_DIR "/screens/progress-label.png"));
}
