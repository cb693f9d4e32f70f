// Keyboard macros in the main window: keys typed into one code editor are
// recorded through the window's commands and played back into another
// editor, where they must give the text the same keys give when typed there
// directly.  Pausing leaves keys out, cancelling throws the recording away,
// and the five commands are enabled (and the Start key moved to Stop) to
// match what the recorder is doing.

#include "EnvironmentSettings.h"
#include "FrameHelpers.h"
#include "GUIBuilder.h"
#include "IdeTestSupport.h"
#include "TolmCodeEdit.h"
#include "TolmMessageBox.h"
#include "TolmWindow.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class MacroRecording : public ::testing::Test
{
protected:
  void SetUp() override
  {
    testApplication();
    MacroRecorder::cancel();
    before_ = EnvironmentSettings::rootUserDirectory();
    EnvironmentSettings::setRootUserDirectory(root_.path());
    settings_ = std::make_unique<EnvironmentSettings>(new NoSaving);
    settings_->setSaveEnabled(false);
    settings_->defineSettings();
    ASSERT_TRUE(builder_.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
    window_ = makeMainWindow(builder_);
    window_->setPerspective("Standard");
    window_->show();
    window_->activateWindow();
    QApplication::setActiveWindow(window_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_, 30000));
    other_ = new QLineEdit(window_->centralWidget());
    other_->show();
  }
  void TearDown() override
  {
    MacroRecorder::cancel();
    TolmMessageBox::setAnswerer({});
    delete window_;
    settings_.reset();
    EnvironmentSettings::setRootUserDirectory(before_);
  }

  static QAction *command(const char *name) { return qobject_cast<QAction *>(GUIBuilder::findObject(name)); }
  static void trigger(const char *name)
  {
    QAction *a = command(name);
    ASSERT_NE(a, nullptr) << name;
    a->trigger();
  }

  // A new untitled code editor holding the text, with the caret at its start.
  TolmCodeEdit *editor(const QString &text)
  {
    const int before = int(window_->codeEditors().size());
    window_->newBlankFile();
    EXPECT_EQ(window_->codeEditors().size(), before + 1);
    TolmCodeEdit *edit = window_->codeEditors().value(before);
    if (edit)
      edit->setText(text);
    return edit;
  }

  // The editor is brought to the front of its window group first.
  void focus(QWidget *w)
  {
    if (w->inherits("CodeEdit"))
      window_->focusEdit(w);
    else
      w->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([w] { return QApplication::focusWidget() == w; }, 30000))
        << "the focus went to "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
  }

  // Which of the five commands are enabled, in the menu's order.
  static QString enabled()
  {
    QString s;
    for (const char *name : {"MacroStartRecording", "MacroPauseRecording", "MacroStopRecording",
                             "MacroCancelRecording", "MacroPlayRecording"})
      s += command(name) && command(name)->isEnabled() ? '1' : '0';
    return s;
  }

  QTemporaryDir root_;
  QString before_;
  std::unique_ptr<EnvironmentSettings> settings_;
  GUIBuilder builder_;
  TolmWindow *window_ = nullptr;
  QLineEdit *other_ = nullptr;
};

// Typing, cursor moves, a new line and (when asked) a find of the word at
// the caret, then more typing.
void typeKeys(QWidget *edit, bool find)
{
  QTest::keyClicks(edit, "int");
  QTest::keyClick(edit, Qt::Key_Left);
  QTest::keyClick(edit, Qt::Key_Left);
  QTest::keyClicks(edit, "x");
  QTest::keyClick(edit, Qt::Key_End);
  QTest::keyClick(edit, Qt::Key_Return);
  QTest::keyClicks(edit, "count");
  if (find)
    QTest::keyClick(edit, Qt::Key_F3, Qt::ControlModifier);
  QTest::keyClicks(edit, "Y");
  QTest::keyClick(edit, Qt::Key_Down);
  QTest::keyClick(edit, Qt::Key_Backspace);
}

const QString kStart = QStringLiteral(" count = 0;\nfirst count\nsecond\n");

} // namespace

TEST_F(MacroRecording, PlayedKeysGiveWhatTheKeysTypedDirectlyGive)
{
  TolmCodeEdit *recorded = editor(kStart);
  TolmCodeEdit *played = editor(kStart);
  TolmCodeEdit *direct = editor(kStart);
  TolmCodeEdit *directWithFind = editor(kStart);
  ASSERT_TRUE(recorded && played && direct && directWithFind);

  focus(recorded);
  trigger("MacroStartRecording");
  EXPECT_EQ(MacroRecorder::state(), MacroRecorder::Recording);
  typeKeys(recorded, true);
  trigger("MacroStopRecording");
  EXPECT_EQ(MacroRecorder::state(), MacroRecorder::Idle);

  // Recording changes nothing in what the keys do.
  focus(directWithFind);
  typeKeys(directWithFind, true);
  EXPECT_EQ(recorded->text(), directWithFind->text());
  // The find did move the caret there (the Y replaced the found word).
  EXPECT_NE(recorded->text(), kStart);

  focus(direct);
  typeKeys(direct, false);
  focus(played);
  trigger("MacroPlayRecording");
  // A find is not an editing command and is not recorded: playback gives
  // what the other keys give.
  EXPECT_EQ(played->text(), direct->text());
  EXPECT_EQ(played->document()->caret(), direct->document()->caret());
  EXPECT_NE(played->text(), kStart);
  EXPECT_NE(played->text(), recorded->text());

  // Every recorded step is a typed text or a command of the table.
  int typed = 0;
  for (const auto &entry : MacroRecorder::macro())
    typed += entry.first == 125;
  EXPECT_EQ(typed, 3 + 1 + 5 + 1);

  // The recording stays for playing again, into the same editor too.
  const QString once = played->text();
  trigger("MacroPlayRecording");
  EXPECT_NE(played->text(), once);
  typeKeys(direct, false);
  EXPECT_EQ(played->text(), direct->text());
}

TEST_F(MacroRecording, PauseLeavesKeysOutAndCancelDiscardsTheRecording)
{
  TolmCodeEdit *first = editor(QString());
  TolmCodeEdit *second = editor(QString());
  TolmCodeEdit *third = editor(QString());
  ASSERT_TRUE(first && second && third);
  QAction *pause = command("MacroPauseRecording");
  ASSERT_NE(pause, nullptr);
  const QKeySequence key = command("MacroStartRecording")->shortcut();
  EXPECT_EQ(key, QKeySequence(QStringLiteral("Ctrl+Shift+R")));
  EXPECT_EQ(enabled(), "10001");

  // Outside a code editor the recording does not start.
  focus(other_);
  trigger("MacroStartRecording");
  EXPECT_EQ(MacroRecorder::state(), MacroRecorder::Idle);
  EXPECT_EQ(enabled(), "10001");

  focus(first);
  trigger("MacroStartRecording");
  EXPECT_EQ(enabled(), "01110");
  EXPECT_EQ(command("MacroStopRecording")->shortcut(), key);
  EXPECT_TRUE(command("MacroStartRecording")->shortcut().isEmpty());
  // Starting again while recording changes nothing, the key stays on Stop.
  window_->startRecording();
  EXPECT_EQ(command("MacroStopRecording")->shortcut(), key);

  QTest::keyClicks(first, "ab");
  trigger("MacroPauseRecording");
  EXPECT_TRUE(pause->isChecked());
  EXPECT_EQ(MacroRecorder::state(), MacroRecorder::Paused);
  QTest::keyClicks(first, "cd");
  trigger("MacroPauseRecording");
  EXPECT_FALSE(pause->isChecked());
  EXPECT_EQ(MacroRecorder::state(), MacroRecorder::Recording);
  QTest::keyClicks(first, "ef");
  // The toggle outside a code editor goes back and leaves the recording on.
  focus(other_);
  trigger("MacroPauseRecording");
  EXPECT_FALSE(pause->isChecked());
  EXPECT_EQ(MacroRecorder::state(), MacroRecorder::Recording);
  // Stopping while paused keeps the recording and gives Start its key back.
  focus(first);
  trigger("MacroPauseRecording");
  ASSERT_EQ(MacroRecorder::state(), MacroRecorder::Paused);
  trigger("MacroStopRecording");
  EXPECT_EQ(MacroRecorder::state(), MacroRecorder::Idle);
  EXPECT_FALSE(pause->isChecked());
  EXPECT_EQ(enabled(), "10001");
  EXPECT_EQ(command("MacroStartRecording")->shortcut(), key);
  EXPECT_TRUE(command("MacroStopRecording")->shortcut().isEmpty());
  EXPECT_EQ(first->text(), QStringLiteral("abcdef"));

  // Playing needs a code editor with the focus.
  focus(other_);
  trigger("MacroPlayRecording");
  EXPECT_EQ(second->text(), QString());
  EXPECT_EQ(other_->text(), QString());
  focus(second);
  trigger("MacroPlayRecording");
  EXPECT_EQ(second->text(), QStringLiteral("abef"));

  // A cancelled recording is gone: playing it again adds nothing.
  trigger("MacroStartRecording");
  EXPECT_EQ(enabled(), "01110");
  QTest::keyClicks(second, "gh");
  trigger("MacroCancelRecording");
  EXPECT_EQ(MacroRecorder::state(), MacroRecorder::Idle);
  EXPECT_TRUE(MacroRecorder::macro().isEmpty());
  EXPECT_EQ(enabled(), "10001");
  EXPECT_EQ(command("MacroStartRecording")->shortcut(), key);
  EXPECT_TRUE(command("MacroStopRecording")->shortcut().isEmpty());
  focus(third);
  trigger("MacroPlayRecording");
  EXPECT_EQ(third->text(), QString());
  EXPECT_EQ(second->text(), QStringLiteral("abefgh"));

  // A recording can be stopped from outside a code editor.
  focus(third);
  trigger("MacroStartRecording");
  QTest::keyClicks(third, "z");
  focus(other_);
  trigger("MacroStopRecording");
  EXPECT_EQ(MacroRecorder::state(), MacroRecorder::Idle);
  EXPECT_EQ(enabled(), "10001");
  focus(first);
  trigger("MacroPlayRecording");
  EXPECT_EQ(first->text(), QStringLiteral("abcdefz"));
}

TEST_F(MacroRecording, TheStartKeyStartsAndTheSameKeyStops)
{
  TolmCodeEdit *edit = editor(QString());
  ASSERT_NE(edit, nullptr);
  focus(edit);
  QTest::keyClick(edit, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(MacroRecorder::state(), MacroRecorder::Recording);
  QTest::keyClicks(edit, "key");
  QTest::keyClick(edit, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(MacroRecorder::state(), MacroRecorder::Idle);
  EXPECT_EQ(enabled(), "10001");
  // Ctrl+Shift+P plays the recording.
  QTest::keyClick(edit, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(edit->text(), QStringLiteral("keykey"));
}
