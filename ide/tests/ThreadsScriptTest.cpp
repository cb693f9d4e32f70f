// The Threads window of a debug session shows what the project's threads
// script lists: the script named by the project's "Threads Script File",
// held to its "Thread Maximum", once the program stops.
#include "IdeTestFixture.h"

#include "ProjectSystem.h"
#include "ThreadsWindow.h"
#include "TolmListView.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ThreadsScript : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde(recordingAnswerer(boxes_, ": ", [] { return int(TolmDialog::Yes); })));
    makeWindow();
  }
  void TearDown() override { tearDownIde(); }

  QStringList boxes_;
};

} // namespace

TEST_F(ThreadsScript, TheProjectsScriptFillsTheThreadsWindowUpToItsMaximum)
{
  open(MORVALEN_INSTALL_TREE "/samples/hello", "hello.kqp", "hello", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  // Five tasks in one queue; a refused add is listed as the script's own
  // row.
  QFile script(sample_ + "/kernel_threads.js");
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write("function init() { Threads.setColumns(\"Name\", \"State\"); }\n"
               "function update() {\n"
               "  Threads.clear();\n"
               "  Threads.newqueue(\"Ready\");\n"
               "  try {\n"
               "    for (var i = 0; i < 5; i++) Threads.add(\"task\" + i, \"ready\", 0x100 + i);\n"
               "  } catch (e) {\n"
               "    Threads.newqueue(\"Refused\");\n"
               "    Threads.add(\"at \" + i, \"\", 0);\n"
               "  }\n"
               "}\n");
  script.close();
  ProjectSystem *ps = ProjectSystem::instance();
  ps->setLocalValue(project_, "debug_threads_script", "Common", "kernel_threads.js");
  ps->setLocalValue(project_, "debug_threads_max", "Common", "3");

  window_->show();
  trigger("ShowThreadsWindow");
  auto *threads = window_->findChild<ThreadsWindow *>();
  ASSERT_NE(threads, nullptr);
  ASSERT_TRUE(startToStop()) << boxes_.join("; ").toStdString();
  // The debug layout came with the session: the window is opened in it.
  if (!threads->isVisible())
    trigger("ShowThreadsWindow");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !threads->rowTexts().isEmpty(); }, 20000))
    << threads->errors().join('\n').toStdString() << " shown " << threads->isVisible() << " columns "
    << threads->listView()->columnCount();
  EXPECT_TRUE(threads->errors().isEmpty()) << threads->errors().join('\n').toStdString();
  const QStringList expected = {"Ready | ", "  task0 | ready", "  task1 | ready", "  task2 | ready", "Refused | ",
                                "  at 3 | "};
  EXPECT_EQ(threads->rowTexts(), expected) << threads->rowTexts().join('\n').toStdString();
  window_->debugStopClicked();
}
