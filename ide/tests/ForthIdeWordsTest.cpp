// The Forth console's IDE words typed into the console of the running
// window: the editor words act on the current code editor (a string taken
// from the stack even with none), DEBUGGING? follows the debug session,
// .LOCALS lists the stopped frame's locals, the debug words run the
// session's commands and LAUNCH-BROWSER hands its address to the external
// browser.
#include "IdeTestFixture.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "FSConsole.h"
#include "Path.h"
#include "TolmCodeEdit.h"
#include "TolmWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class ForthIdeWords : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde([this](TolmMessageBox &box) {
      boxes_ << box.text();
      return int(TolmDialog::Yes);
    }));
    makeWindow();
  }
  void TearDown() override { tearDownIde(); }

  // Types the line into the console and returns what the console shows
  // after it: the line's echo, its output and the acknowledgement.
  QString type(const QString &line)
  {
    const int before = console_->text().size();
    QTest::keyClicks(console_, line);
    QTest::keyClick(console_, Qt::Key_Return);
    return console_->text().mid(before);
  }
  static QByteArray readAll(const QString &path)
  {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  FSConsole *console_ = nullptr;
  QStringList boxes_;
};

} // namespace

TEST_F(ForthIdeWords, TheWordsActOnTheEditorTheSessionAndTheBrowser)
{
  open(MORVALEN_TEST_DATA "/debugvars", "vars.kqp", "vars", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  window_->resize(1400, 900);
  window_->show();
  console_ = window_->findChild<FSConsole *>();
  ASSERT_NE(console_, nullptr);

  // Idle: not debugging; with no editor EDIT-INSERT still takes its string.
  window_->windowCloseAllClicked();
  ASSERT_EQ(window_->currentCodeEdit(false), nullptr);
  EXPECT_TRUE(type("DEBUGGING? .").contains("DEBUGGING? . 0  OK")) << console_->text().toStdString();
  EXPECT_TRUE(type("S\" abc\" EDIT-INSERT DEPTH .").contains(" 0  OK")) << console_->text().toStdString();
  EXPECT_TRUE(type("EDIT-UNDO DEPTH .").contains(" 0  OK")) << console_->text().toStdString();

  // The editor words on the current editor: the caret to the line's end,
  // the text inserted there, then undone.
  const QString source = sample_ + "/vars.c";
  const QStringList onDisk = QString::fromUtf8(readAll(source)).split('\n');
  ASSERT_GT(onDisk.size(), 2);
  TolmCodeEdit *edit = window_->openTextFile(Path(source));
  ASSERT_NE(edit, nullptr);
  ASSERT_EQ(window_->currentCodeEdit(false), edit);
  edit->documentStart();
  type("EDIT-LINE-END S\"  // typed\" EDIT-INSERT");
  QStringList lines = edit->text().split('\n');
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.first(), onDisk.first() + " // typed");
  type("EDIT-UNDO");
  EXPECT_EQ(edit->text().split('\n').first(), onDisk.first());
  // Selecting with an extend word and cutting moves the line's start to
  // the clipboard: the clipboard and what is left make the line again.
  edit->documentStart();
  type("EDIT-WORD-RIGHT-EXTEND EDIT-CUT");
  const QString cut = QApplication::clipboard()->text(), left = edit->text().split('\n').first();
  EXPECT_FALSE(cut.isEmpty());
  EXPECT_TRUE(onDisk.first().startsWith(cut.trimmed())) << cut.toStdString();
  EXPECT_EQ(cut + left, onDisk.first());
  type("EDIT-UNDO-ALL");
  EXPECT_EQ(edit->text().split('\n').first(), onDisk.first());

  // Stopped at main: debugging, the locals listed by name, a step over
  // goes to the next line of the source.
  ASSERT_TRUE(startToStop()) << boxes_.join("; ").toStdString();
  ASSERT_EQ(function(), "main");
  EXPECT_TRUE(type("DEBUGGING? .").contains("DEBUGGING? . 1  OK")) << console_->text().toStdString();
  const QString locals = type(".LOCALS");
  for (const char *name : {"base", "a", "s", "total"})
    EXPECT_TRUE(locals.contains(QString::fromLatin1(name) + "=")) << name << ": " << locals.toStdString();
  const int line = window_->stopLine();
  ASSERT_GT(line, 0);
  ASSERT_LT(line, onDisk.size());
  ASSERT_TRUE(onDisk.at(line - 1).contains("main-first")) << onDisk.at(line - 1).toStdString();
  type("DEBUG-STEP-OVER");
  ASSERT_TRUE(waitForStop());
  EXPECT_TRUE(onDisk.at(window_->stopLine() - 1).contains("int a[3]")) << window_->stopLine();
  type("DEBUG-STOP");
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state() == TolmWindow::Idle; }, 30000));
  EXPECT_TRUE(type("DEBUGGING? .").contains("DEBUGGING? . 0  OK")) << console_->text().toStdString();

  // HELP-ABOUT opens the About dialog as the command does.
  QString aboutClass;
  QTimer::singleShot(200, [&aboutClass] {
    if (QWidget *modal = QApplication::activeModalWidget()) {
      aboutClass = QString::fromLatin1(modal->metaObject()->className());
      if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
    }
  });
  type("HELP-ABOUT");
  EXPECT_EQ(aboutClass, "AboutDialog");

  // LAUNCH-BROWSER: a number is refused, an address reaches the browser.
  EXPECT_TRUE(type("5 LAUNCH-BROWSER").contains("string required")) << console_->text().toStdString();
  const QString record = root_.path() + "/browser.txt", browser = root_.path() + "/browser.sh";
  {
    QFile script(browser);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.part'\nmv '%1.part' '%1'\n").arg(record).toUtf8());
  }
  QFile::setPermissions(browser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  settings_->option("Environment/External Web Browser")->setValue(browser);
  type("S\" http://example.invalid/forth?a=1\" LAUNCH-BROWSER");
  ASSERT_TRUE(QTest::qWaitFor([&record] { return QFile::exists(record); }, 30000));
  EXPECT_EQ(QString::fromUtf8(readAll(record)).trimmed(), "http://example.invalid/forth?a=1");
}
