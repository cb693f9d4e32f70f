// A new user's debug session of the example on the ARM simulator: the
// windows that show the stopped target.  The expected values come from the
// program as arm-none-eabi-readelf and gdb-multiarch see it.
#include "ETMWindow.h"
#include "IdeTestFixture.h"
#include "TolmListView.h"
#include "TolmWindow.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class NewUserDebugRoad : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde(recordingAnswerer(questions_, ": ", [] { return int(TolmDialog::Yes); })));
    makeWindow();
  }
  void TearDown() override
  {
    if (window_ && window_->state() != TolmWindow::Idle && window_->state() != TolmWindow::NoState)
      window_->debugStopClicked();
    tearDownIde();
  }
  // The example's program on the simulator, stopped at main, the window
  // shown at 1280x800.
  void startHello()
  {
    open(MORVALEN_INSTALL_TREE "/samples/hello", "hello.kqp", "hello", "Debug");
    ASSERT_FALSE(HasFatalFailure());
    window_->resize(1280, 800);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    ASSERT_TRUE(startToStop()) << questions_.join("; ").toStdString();
    ASSERT_EQ(function(), "main");
  }

  QStringList questions_;
};

} // namespace

// View > ETM Registers while the program stands at main: the simulator
// has no trace hardware, so the list is empty and says so, not
// "Running...", and its heading reads "Name" whole.
TEST_F(NewUserDebugRoad, TheETMWindowOfAStoppedTargetSaysItHasNoRegisters)
{
  ASSERT_NO_FATAL_FAILURE(startHello());
  trigger("ShowETMWindow");
  ETMWindow *etm = ETMWindow::instance();
  ASSERT_NE(etm, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([etm] { return etm->isVisible(); }, 10000));
  QApplication::processEvents();
  TolmListView *list = etm->listView();
  EXPECT_EQ(list->topLevelItemCount(), 0);
  EXPECT_EQ(list->emptyText(), "No ETM Registers");
  // Each heading is whole in its column.
  QHeaderView *header = list->header();
  for (int column = 0; column < list->columnCount(); ++column) {
    const QString heading = list->headerItem()->text(column);
    SCOPED_TRACE(heading.toStdString());
    EXPECT_GE(header->sectionSize(column), header->fontMetrics().horizontalAdvance(heading));
  }
  // After a step (the target ran, then stopped again), the same.
  trigger("Debug.StepOver");
  ASSERT_TRUE(waitForStop());
  QApplication::processEvents();
  EXPECT_EQ(list->emptyText(), "No ETM Registers");
}
