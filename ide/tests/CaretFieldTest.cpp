// The status bar's caret field tells where the caret of the current editor
// is, and is empty while no editor has a caret: before the first editor
// opens, once the last one is closed, after the solution is closed.
#include "CodeEdit.h"
#include "IdeTestFixture.h"
#include "TolmCodeEdit.h"
#include "TolmWindow.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class CaretField : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde(recordingAnswerer(boxes_, "|", [] { return int(TolmDialog::No); })));
    makeWindow();
    window_->setPerspective("Standard");
    sample_ = root_.filePath("my example");
    ASSERT_EQ(QProcess::execute("cp", {"-r", QStringLiteral(MORVALEN_INSTALL_TREE "/samples/hello"), sample_}), 0);
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  }
  void TearDown() override { tearDownIde(); }

  QStringList boxes_;
  QString sample_;
};

TEST_F(CaretField, IsEmptyWhileNoEditorHasACaret)
{
  QLabel *place = window_->statusItem("Show Caret Pos");
  ASSERT_NE(place, nullptr);
  // A new window, then a solution opened: no editor yet.
  EXPECT_EQ(place->text(), QString());
  ASSERT_TRUE(window_->openSolution(sample_ + "/hello.kqp"));
  QApplication::processEvents();
  ASSERT_EQ(window_->currentCodeEdit(true), nullptr);
  EXPECT_EQ(place->text(), QString());

  const struct
  {
    const char *what, *command;
  } cases[] = {{"the editor closed by File > Close", "FileClose"},
               {"the solution closed by File > Close Solution", "FileCloseSolution"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    if (!window_->isSolutionLoaded())
      ASSERT_TRUE(window_->openSolution(sample_ + "/hello.kqp"));
    TolmCodeEdit *code = window_->openTextFile(Path(sample_ + "/main.c"));
    ASSERT_NE(code, nullptr);
    window_->focusEdit(code);
    code->setFocus();
    // The caret moved by the keyboard: line 3, column 2.
    code->documentStart();
    QTest::keyClick(code, Qt::Key_Down);
    QTest::keyClick(code, Qt::Key_Down);
    QTest::keyClick(code, Qt::Key_Right);
    QApplication::processEvents();
    window_->updateEditInfo();
    ASSERT_EQ(place->text(), "Ln 3 Col 2");
    trigger(c.command);
    QApplication::processEvents();
    ASSERT_EQ(window_->currentCodeEdit(true), nullptr);
    EXPECT_EQ(place->text(), QString());
  }
}

} // namespace

// The insert mode field tells how the current editor types (Insert switches
// it) and is empty while no editor is open, like the caret's.
TEST_F(CaretField, InsertModeIsEmptyWhileNoEditorIsOpen)
{
  QLabel *mode = window_->statusItem("Show Insert Mode");
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->text(), QString());
  ASSERT_TRUE(window_->openSolution(sample_ + "/hello.kqp"));
  QApplication::processEvents();
  ASSERT_EQ(window_->currentCodeEdit(true), nullptr);
  EXPECT_EQ(mode->text(), QString());

  const struct
  {
    const char *what, *command;
  } cases[] = {{"the editor closed by File > Close", "FileClose"},
               {"the solution closed by File > Close Solution", "FileCloseSolution"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    if (!window_->isSolutionLoaded())
      ASSERT_TRUE(window_->openSolution(sample_ + "/hello.kqp"));
    TolmCodeEdit *code = window_->openTextFile(Path(sample_ + "/main.c"));
    ASSERT_NE(code, nullptr);
    window_->focusEdit(code);
    code->setFocus();
    QApplication::processEvents();
    window_->updateEditInfo();
    ASSERT_EQ(mode->text(), code->isOverwrite() ? "OVR" : "INS");
    const QString before = mode->text();
    QTest::keyClick(code, Qt::Key_Insert);
    QApplication::processEvents();
    window_->updateEditInfo();
    EXPECT_NE(mode->text(), before);
    EXPECT_EQ(mode->text(), code->isOverwrite() ? "OVR" : "INS");
    trigger(c.command);
    QApplication::processEvents();
    ASSERT_EQ(window_->currentCodeEdit(true), nullptr);
    EXPECT_EQ(mode->text(), QString());
  }
}
