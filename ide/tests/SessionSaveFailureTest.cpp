// A session file that cannot be written, met through Save All and Exit: the
// question's Retry writes it once the way is clear, Ignore goes on without
// it, Cancel keeps the IDE open.  A directory stands in the file's place,
// which no user (root included) can open for writing; xmllint judges the
// file written.
#include "GUIBuilder.h"
#include "IdeTestSupport.h"
#include "TolmMessageBox.h"
#include "TolmWindow.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>

#include <functional>

#include <gtest/gtest.h>

namespace {
class SessionSaveFailure : public SampleSolutionTest
{
protected:
  // Boxes are recorded as caption, heading and text; each is answered by
  // the next of the answers, which may also act first.
  void answerWith(std::function<int()> answer)
  {
    TolmMessageBox::setAnswerer([this, answer](TolmMessageBox &box) {
      shown << box.windowTitle() + "|" + box.text();
      return answer();
    });
  }
  QStringList shown;
};
} // namespace

TEST_F(SessionSaveFailure, RetryIgnoreAndCancelOfASessionFileThatCannotBeWritten)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  const QString session = TolmWindow::sessionFilePath(solution_);
  ASSERT_FALSE(session.isEmpty());
  QFile::remove(session);
  ASSERT_TRUE(QDir().mkpath(session));
  const QString text = "Morvalen for ARM|Cannot open " + session + " for writing.";
  auto *saveAll = qobject_cast<QAction *>(GUIBuilder::findObject(QStringLiteral("FileSaveAll")));
  ASSERT_NE(saveAll, nullptr);
  QSignalSpy messages(window_, &TolmWindow::message);

  // Retry, after the directory is gone: the second attempt writes the file.
  answerWith([&] {
    QDir(session).removeRecursively();
    return int(TolmDialog::Retry);
  });
  saveAll->trigger();
  ASSERT_EQ(shown, QStringList{text});
  ASSERT_GE(messages.count(), 1);
  EXPECT_EQ(messages.first().first().toString(), "Cannot save session file");
  ASSERT_TRUE(QFileInfo(session).isFile());
  EXPECT_EQ(QProcess::execute("xmllint", {"--noout", session}), 0);

  // Ignore: asked once, nothing written, the IDE goes on.
  ASSERT_TRUE(QFile::remove(session));
  ASSERT_TRUE(QDir().mkpath(session));
  shown.clear();
  answerWith([] { return int(TolmDialog::Ignore); });
  saveAll->trigger();
  EXPECT_EQ(shown, QStringList{text});
  EXPECT_TRUE(QFileInfo(session).isDir());
  EXPECT_TRUE(window_->isSolutionLoaded());

  // Cancel while exiting: the exit stops and the window stays.
  window_->show();
  shown.clear();
  answerWith([] { return int(TolmDialog::Cancel); });
  EXPECT_FALSE(window_->close());
  EXPECT_EQ(shown, QStringList{text});
  EXPECT_TRUE(window_->isVisible());
  EXPECT_TRUE(window_->isSolutionLoaded());
  QDir(session).removeRecursively();
  TolmMessageBox::setAnswerer({});
}
