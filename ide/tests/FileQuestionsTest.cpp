// The file layer's questions reach the user in the IDE's message box: Save
// As over an existing file asks once whether to replace it, No leaves the
// file as it was and Yes replaces it; a new name asks nothing.
#include "CodeEdit.h"
#include "FileUtilities.h"
#include "IdeTestSupport.h"
#include "SarnelStartup.h"
#include "TolmCodeEdit.h"
#include "TolmWindow.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QByteArray bytesOf(const QString &path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

class FileQuestions : public SampleSolutionTest
{
protected:
  void SetUp() override
  {
    SampleSolutionTest::SetUp();
    warning_ = messageWarningHook;
    critical_ = messageCriticalHook;
    installFileQuestions();
  }
  void TearDown() override
  {
    messageWarningHook = warning_;
    messageCriticalHook = critical_;
    CodeEdit::setFileChooser(nullptr);
    SampleSolutionTest::TearDown();
  }
  FileMessageHook warning_ = nullptr, critical_ = nullptr;
};

TEST_F(FileQuestions, SaveAsOverAnExistingFileAsksOnceInTheIdesMessageBox)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  TolmCodeEdit *code = window_->openTextFile(Path(file("stats.c")));
  ASSERT_NE(code, nullptr);
  const QString other = file("other.c");
  {
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("int other;\n");
  }
  CodeEdit::setFileChooser([&](bool, const QString &, QWidget *) { return other; });
  answers_ = {int(TolmDialog::No)};
  EXPECT_FALSE(code->saveAs());
  ASSERT_EQ(boxes_.size(), 1) << boxes_.join('\n').toStdString();
  EXPECT_TRUE(boxes_[0].contains("already exists")) << boxes_[0].toStdString();
  EXPECT_TRUE(boxes_[0].contains("Do you want to replace it?")) << boxes_[0].toStdString();
  EXPECT_EQ(bytesOf(other), QByteArray("int other;\n"));
  EXPECT_EQ(code->filePath().toString(), file("stats.c"));

  boxes_.clear();
  answers_ = {int(TolmDialog::Yes)};
  EXPECT_TRUE(code->saveAs());
  EXPECT_EQ(boxes_.size(), 1) << boxes_.join('\n').toStdString();
  EXPECT_EQ(bytesOf(other), bytesOf(file("stats.c")));
  EXPECT_EQ(code->filePath().toString(), other);

  // A new name asks nothing.
  boxes_.clear();
  const QString fresh = file("fresh.c");
  CodeEdit::setFileChooser([&](bool, const QString &, QWidget *) { return fresh; });
  EXPECT_TRUE(code->saveAs());
  EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();
  EXPECT_EQ(bytesOf(fresh), bytesOf(other));
}

} // namespace
