// A traced long operation (its text marked with a leading "$") shows its
// progress in the Trace and Execution Count windows' empty lists as well as
// in the status bar; an operation that is not traced leaves them alone.
#include "ExecutionCountWindow.h"
#include "GUIBuilder.h"
#include "IdeTestFixture.h"
#include "ProgressPicture.h"
#include "TolmListView.h"
#include "TolmWindow.h"
#include "TraceWindow.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

class TracedProgress : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    setUpIde([](TolmMessageBox &) { return int(TolmDialog::Ok); });
    makeWindow();
  }
  void TearDown() override { tearDownIde(); }
};

TEST_F(TracedProgress, TheTraceAndExecutionCountWindowsShowATracedOperation)
{
  auto *trace = qobject_cast<TraceWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_trace_window")));
  auto *counts =
    qobject_cast<ExecutionCountWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_execution_count_window")));
  ASSERT_NE(trace, nullptr);
  ASSERT_NE(counts, nullptr);
  trace->show();
  counts->show();
  QApplication::processEvents();

  // Not traced: the lists keep what they had.
  const QImage traceBefore = trace->listView()->emptyPixmap().toImage();
  const QImage countsBefore = counts->listView()->emptyPixmap().toImage();
  window_->displayProgress2(0, 4, "Downloading", nullptr, nullptr);
  window_->displayProgress2(1, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(trace->listView()->emptyPixmap().toImage(), traceBefore);
  EXPECT_EQ(counts->listView()->emptyPixmap().toImage(), countsBefore);
  window_->displayProgress2(-1, 0, nullptr, nullptr, nullptr);

  // Traced: each step shows the operation's text, without its mark, split
  // at the share done.
  window_->displayProgress2(0, 4, "$Tracing", nullptr, nullptr);
  for (int done : {1, 3}) {
    window_->displayProgress2(done, 0, nullptr, nullptr, nullptr);
    // The picture as a list holds it, through a pixmap.
    const QImage want = QPixmap::fromImage(ProgressPicture::make(QStringLiteral("Tracing"), done / 4.0)).toImage();
    EXPECT_EQ(trace->listView()->emptyPixmap().toImage(), want) << done;
    EXPECT_EQ(counts->listView()->emptyPixmap().toImage(), want) << done;
  }
  window_->displayProgress2(4, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(TolmWindow::progressLabel(), nullptr);
}

} // namespace
