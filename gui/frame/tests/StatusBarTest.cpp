// The status bar's important messages and the progress label's bar.
#include "FrameTestSupport.h"
#include "GlassBars.h"
#include "TolmStatusBar.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(TolmStatusBar, AnErrorStaysUntilTheTimeoutHasPassed)
{
  testApplication();
  QDateTime now = QDateTime(QDate(2026, 1, 5), QTime(10, 0, 0));
  TolmStatusBar::setClock([&] { return now; });
  const int timeout = TolmStatusBar::errorTimeout();
  ASSERT_GT(timeout, 0);
  TolmStatusBar bar;
  EXPECT_EQ(bar.objectName(), "TolmStatusBar");
  bar.error("Build failed");
  EXPECT_EQ(bar.kind(), TolmStatusBar::Error);
  EXPECT_EQ(bar.text(), "Build failed");

  // An ordinary message at once: the error stays.
  bar.showMessage("Ready");
  EXPECT_EQ(bar.kind(), TolmStatusBar::Error);
  EXPECT_EQ(bar.text(), "Build failed");
  now = now.addSecs(timeout - 1);
  bar.showMessage("Still ready");
  EXPECT_EQ(bar.kind(), TolmStatusBar::Error);
  // note() is plain and does not restart the time-out.
  bar.note("A note");
  EXPECT_EQ(bar.kind(), TolmStatusBar::Error);
  now = now.addSecs(1);
  bar.showMessage("Ready again");
  EXPECT_EQ(bar.kind(), TolmStatusBar::Plain);
  EXPECT_EQ(bar.text(), "Ready again");

  // A warning, then an error: the error replaces it at once.
  bar.warning("Low memory");
  EXPECT_EQ(bar.kind(), TolmStatusBar::Warning);
  bar.error("Out of memory");
  EXPECT_EQ(bar.kind(), TolmStatusBar::Error);
  EXPECT_EQ(bar.text(), "Out of memory");
  bar.find("3 matches");
  EXPECT_EQ(bar.kind(), TolmStatusBar::Find);

  // While the context menu signal runs, messages are not recorded.
  QSignalSpy menu(&bar, &TolmStatusBar::contextMenuRequested);
  bool recordedInMenu = false;
  QObject::connect(&bar, &TolmStatusBar::contextMenuRequested, [&] {
    bar.error("inside the menu");
    recordedInMenu = bar.text() == "inside the menu";
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(105, 205));
  QApplication::sendEvent(&bar, &event);
  EXPECT_EQ(menu.count(), 1);
  EXPECT_EQ(menu.at(0).at(0).toPoint(), QPoint(105, 205));
  EXPECT_FALSE(recordedInMenu);

  bar.removeMessage();
  EXPECT_TRUE(bar.text().isNull());
  TolmStatusBar::setClock(nullptr);
}

TEST(TolmStatusBar, PicturesOfTheMessageKinds)
{
  testApplication();
  TolmStatusBar::setClock(nullptr);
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
  EXPECT_EQ(bar.kind(), TolmStatusBar::Find);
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
