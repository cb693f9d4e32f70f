// What a debug session's start does with the user's settings, on the
// example program that writes through debug I/O on the simulator: the
// Debug Terminal is cleared at each run only while "Clear Debug Terminal On
// Run" (set in Tools > Options) is on, and a start-up completion point the
// debugger cannot place is reported while the session still starts.  The
// line counted is the program's own greeting, as its source spells it.
#include "IdeTestFixture.h"
#include "OptionsDialogDriver.h"
#include "ProjectSystem.h"
#include "TargetIOServerWindow.h"
#include "TolmWindow.h"

#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const char greeting[] = "Hello from the Cortex-M3 example, through debug I/O";

class DebugStartOptions : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde(recordingAnswerer(boxes, ": ", [] { return int(TolmDialog::Yes); })));
    makeWindow();
    open(MORVALEN_INSTALL_TREE "/samples/hello", "hello.kqp", "hello_debugio", "DebugIO");
    ASSERT_FALSE(HasFatalFailure());
    window_->resize(1400, 900);
    window_->show();
  }

  void TearDown() override
  {
    if (window_ && window_->currentDebugger())
      window_->debugStopClicked();
    tearDownIde();
  }

  // From idle to the stop at main, then on until the program has ended.
  bool runToEnd()
  {
    if (!startToStop())
      return false;
    window_->debugGoClicked();
    return QTest::qWaitFor([this] { return window_->state() == TolmWindow::Idle; }, 60000);
  }

  QStringList boxes;
};

} // namespace

TEST_F(DebugStartOptions, TheDebugTerminalIsClearedAtEachRunOnlyWhileTheOptionIsOn)
{
  struct Case
  {
    const char *value;
    int greetings; // after two runs
  } cases[] = {{"No", 2}, {"Yes", 1}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.value);
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Environment/Clear Debug Terminal On Run", k.value}}));
    ASSERT_TRUE(runToEnd()) << boxes.join("; ").toStdString();
    auto *terminal = window_->findChild<TargetIOServerWindow *>();
    ASSERT_NE(terminal, nullptr);
    ASSERT_TRUE(runToEnd()) << boxes.join("; ").toStdString();
    EXPECT_EQ(terminal->text().count(greeting), k.greetings) << terminal->text().toStdString();
    terminal->clear();
  }
}

TEST_F(DebugStartOptions, AStartupCompletionPointThatCannotBeSetIsReportedAndTheSessionStarts)
{
  ProjectSystem::instance()->setLocalValue(project_, "debug_startup_completion_point", "Common",
                                           "no_such_function_in_the_program");
  QStringList shown;
  QObject::connect(window_->statusBar(), &QStatusBar::messageChanged, window_,
                   [&shown](const QString &text) { shown << text; });
  ASSERT_TRUE(startToStop()) << boxes.join("; ").toStdString();
  EXPECT_EQ(function(), "main");
  const QString all = shown.join("\n") + "\n" + boxes.join("\n");
  EXPECT_TRUE(all.contains("Failed to set startup completion breakpoint: ")) << all.toStdString();
  window_->debugStopClicked();

  // A point the program has: nothing to report.
  ProjectSystem::instance()->setLocalValue(project_, "debug_startup_completion_point", "Common", "main");
  shown.clear();
  boxes.clear();
  ASSERT_TRUE(startToStop()) << boxes.join("; ").toStdString();
  EXPECT_EQ(function(), "main");
  const QString none = shown.join("\n") + "\n" + boxes.join("\n");
  EXPECT_FALSE(none.contains("Failed to set")) << none.toStdString();
}
