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

namespace {
// Puts the caret of the focused editor at a column of its first line with
// the keys: Ctrl+Home, then Right.
void caretToColumn(QWidget *edit, int line, int column)
{
  QTest::keyClick(edit, Qt::Key_Home, Qt::ControlModifier);
  for (int i = 0; i < line; ++i)
    QTest::keyClick(edit, Qt::Key_Down);
  for (int i = 0; i < column; ++i)
    QTest::keyClick(edit, Qt::Key_Right);
}

void invoke(QObject *edit, const char *slot)
{
  ASSERT_TRUE(QMetaObject::invokeMethod(edit, slot)) << slot;
}
} // namespace

// The moves without a code of their own record the code of the move they
// follow: the word-end moves those of wordLeft() and wordRight(), the
// no-wrap character moves those of charLeft() and charRight().  Recorded,
// they move by their own rules; played back, by the rules of the code's
// slot, without extending.
TEST_F(MacroRecording, WordEndAndNoWrapMovesPlayBackAsTheMovesOfTheirCodes)
{
  struct Case {
    const char *name;
    QString text;
    int line, column;
    QList<const char *> moves;   // each followed by typing its letter
    QString recordedText, playedText;
  };
  const QList<Case> cases = {
      // From the 'b' of "bar": onto the second 'o', where X goes in front
      // of it; played back wordLeft() goes to the start of "foo".  Then
      // the right word-end move selects "o " while recording (Y replaces
      // it) and only moves when played (Y goes before "bar").
      {"word ends", "foo bar baz", 0, 4, {"wordLeftEnd", "wordRightEndExtend"}, "foXYbar baz", "Xfoo Ybar baz"},
      // From the blank before "c": over the signs and the blank before
      // them onto the 'b'; played back wordLeft() stops just after it.
      {"word end over signs", "a b += c", 0, 6, {"wordLeftEnd"}, "a Xb += c", "a bX += c"},
      // Column 0: the no-wrap move stays; charLeft() wraps to the line above.
      {"no wrap left", "ab\ncd", 1, 0, {"charLeftNoWrap"}, "ab\nXcd", "abX\ncd"},
      // The end of a line: the no-wrap move stays; charRight() goes on to
      // the next line.
      {"no wrap right", "ab\ncd", 0, 2, {"charRightNoWrap"}, "abX\ncd", "ab\nXcd"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TolmCodeEdit *recorded = editor(c.text);
    TolmCodeEdit *played = editor(c.text);
    ASSERT_TRUE(recorded && played);
    focus(recorded);
    caretToColumn(recorded, c.line, c.column);
    trigger("MacroStartRecording");
    const char letters[] = "XYZ";
    for (int i = 0; i < c.moves.size(); ++i) {
      invoke(recorded, c.moves[i]);
      QTest::keyClicks(recorded, QString(QChar(letters[i])));
    }
    trigger("MacroStopRecording");
    EXPECT_EQ(recorded->text(), c.recordedText);
    for (const auto &entry : MacroRecorder::macro())
      EXPECT_TRUE(entry.first == 125 || entry.first == 48 || entry.first == 50 || entry.first == 52 ||
                  entry.first == 54)
          << entry.first;

    focus(played);
    caretToColumn(played, c.line, c.column);
    trigger("MacroPlayRecording");
    EXPECT_EQ(played->text(), c.playedText);
  }
}

// The word deletion of the Edit commands: the word at the caret, or the
// next one when the caret stands on blanks, or the single sign there; it
// records its own step, so playing it deletes the word at the new caret.
TEST_F(MacroRecording, DeleteWordTakesTheWordAtTheCaretAndPlaysBack)
{
  struct Case {
    const char *name;
    int column;
    QString after;
  };
  const QString text = QStringLiteral("int count = 0;");
  const QList<Case> cases = {
      {"inside the word", 6, "int  = 0;"},
      {"at the word's start", 4, "int  = 0;"},
      {"on the blank before it", 3, "int  = 0;"},
      {"on a sign", 10, "int count  0;"},
  };
  QAction *deleteWord = command("EditDeleteWord");
  ASSERT_NE(deleteWord, nullptr);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TolmCodeEdit *edit = editor(text);
    ASSERT_NE(edit, nullptr);
    focus(edit);
    caretToColumn(edit, 0, c.column);
    deleteWord->trigger();
    EXPECT_EQ(edit->text(), c.after);
  }

  // Recorded at "count" and played at the start of another line: "int" goes.
  TolmCodeEdit *recorded = editor(text);
  TolmCodeEdit *played = editor(text);
  ASSERT_TRUE(recorded && played);
  focus(recorded);
  caretToColumn(recorded, 0, 6);
  trigger("MacroStartRecording");
  deleteWord->trigger();
  trigger("MacroStopRecording");
  EXPECT_EQ(recorded->text(), "int  = 0;");
  focus(played);
  caretToColumn(played, 0, 0);
  trigger("MacroPlayRecording");
  EXPECT_EQ(played->text(), " count = 0;");
}

// Swap Anchors puts the caret at the other end of the selection and keeps
// the selected text, so that extending goes on from the other end.
TEST_F(MacroRecording, SwapAnchorsExtendsFromTheOtherEnd)
{
  TolmCodeEdit *edit = editor(QStringLiteral("alpha beta"));
  ASSERT_NE(edit, nullptr);
  focus(edit);
  caretToColumn(edit, 0, 0);
  QTest::keyClick(edit, Qt::Key_End, Qt::ShiftModifier);
  ASSERT_EQ(edit->document()->selectedText(), "alpha beta");
  QAction *swap = command("EditSwapAnchors");
  ASSERT_NE(swap, nullptr);
  swap->trigger();
  EXPECT_EQ(edit->document()->caret(), CodeBufferPosition(0, 0));
  EXPECT_EQ(edit->document()->selectedText(), "alpha beta");
  QTest::keyClick(edit, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(edit->document()->selectedText(), "lpha beta");
  // Without a selection nothing moves.
  QTest::keyClick(edit, Qt::Key_End);
  swap->trigger();
  EXPECT_EQ(edit->document()->caret(), CodeBufferPosition(0, 10));
  EXPECT_FALSE(edit->document()->hasSelection());
}
